// The fiscal alert's tables on a real database, and the dates of the monthly
// reminder.

#include "base/erro.h"
#include "sintegra/core/alertafiscal.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

// Runs the fiscal alert's DAOs against a BancoTeste database and compares the monthly reminder's
// period with a table of dates. The table tests each open a database of their own, so keys and
// rows do not pass from one to another; they put rows in by SQL or through Insere and read them
// back through Busca or BuscaTodos. The date test needs no database: CalculaAlertaMensal gets the
// start day, the start month and today as arguments, and its result is asked for the month, the
// two limits and whether the reminder shows.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Company 01 has two rows, 7 and 9, so a lookup has to choose between them. Company 02 has the
// lowest ID of all, 3, so a lookup that forgot the company would return that row instead of 7.
const QString kConfiguracoes = QStringLiteral(
    "INSERT INTO CONFIGURAALERTAFISCAL (ID, CODEMPRESA, ATIVO, ALERTASINTEGRA, DIAINICIOALERTA, MESANOINICIOALERTA,"
    " OPCAOENVIO, NOMEREMETENTE, EMAILORIGEM, SERVIDORSMTP, AUTENTICADO, USUARIOEMAIL, SENHAEMAIL, CRIPTOGRAFIASSL)"
    " VALUES (7, '01', 1, 1, 10, '01/2024', 0, 'Loja', 'loja@exemplo.com.br', 'smtp.exemplo.com.br', 1,"
    " '097098099', '049050051', 1);"
    "INSERT INTO CONFIGURAALERTAFISCAL (ID, CODEMPRESA, ATIVO) VALUES (9, '01', 0);"
    "INSERT INTO CONFIGURAALERTAFISCAL (ID, CODEMPRESA, ATIVO) VALUES (3, '02', 1)");

}  // namespace

TEST(AlertaFiscalTabelas, ConfiguracaoDaEmpresaPrimeiraLinhaPorId) {
    BancoTeste banco;
    banco.executa(kConfiguracoes);
    TConfiguraalertafiscalDAO dao(banco.db());
    const auto c = dao.Busca(QStringLiteral("01"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Id, 7);
    EXPECT_EQ(c->Codempresa, "01");
    EXPECT_EQ(c->Ativo, 1);
    EXPECT_EQ(c->Alertasintegra, 1);
    EXPECT_EQ(c->Diainicioalerta, 10);
    EXPECT_EQ(c->Mesanoinicioalerta, "01/2024");
    EXPECT_EQ(c->Opcaoenvio, 0);
    EXPECT_EQ(c->Nomeremetente, "Loja");
    EXPECT_EQ(c->Emailorigem, "loja@exemplo.com.br");
    EXPECT_EQ(c->Servidorsmtp, "smtp.exemplo.com.br");
    EXPECT_EQ(c->Autenticado, 1);
    // The user and password columns come back as the text that was stored; the lookup does not
    // convert them.
    EXPECT_EQ(c->Usuarioemail, "097098099");
    EXPECT_EQ(c->Senhaemail, "049050051");
    EXPECT_EQ(c->Criptografiassl, 1);

    EXPECT_EQ(dao.Busca(QStringLiteral("02"))->Id, 3);
    EXPECT_FALSE(dao.Busca(QStringLiteral("03")));
    // The code is a value, never part of the statement.
    EXPECT_FALSE(dao.Busca(QStringLiteral("01' OR '1' = '1")));

    // A new record is all zeros and empty texts.
    const TConfiguraalertafiscal vazio;
    // The object above is const and has no initializer, which compiles only while the type itself
    // gives its members their starting values.
    EXPECT_EQ(vazio.Id, 0);
    EXPECT_TRUE(vazio.Codempresa.isEmpty());
}

// A database without the alert's tables counts as one without data: the single-row lookups give an
// empty result, the list lookups an empty list, and none of them throws.
TEST(AlertaFiscalTabelas, SemAsTabelasNadaENenhumErro) {
    BancoTeste banco;
    banco.executa(QStringLiteral("DROP TABLE CONFIGURAALERTAFISCAL;DROP TABLE USUARIOALERTAFISCAL;"
                                 "DROP TABLE LOGALERTAFISCAL"));
    EXPECT_FALSE(TConfiguraalertafiscalDAO(banco.db()).Busca(QStringLiteral("01")));
    EXPECT_TRUE(TUsuarioalertafiscalDAO(banco.db()).Busca(1).empty());
    EXPECT_TRUE(TUsuarioalertafiscalDAO(banco.db()).BuscaTodos().empty());
    EXPECT_FALSE(TLogalertafiscalDAO(banco.db()).Busca(QStringLiteral("01"), QStringLiteral("02/2024")));
}

// The rows go in as 5 then 2, so returning them in insertion order would put BIA first and fail.
// User 3 belongs to configuration 8: he is left out of Busca(7) but counted in the three of
// BuscaTodos.
TEST(AlertaFiscalTabelas, UsuariosDaConfiguracaoEmOrdem) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (5, 7, 'BIA');"
        "INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (2, 7, 'ANA');"
        "INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (3, 8, 'CAIO')"));
    TUsuarioalertafiscalDAO dao(banco.db());
    const TColUsuarioalertafiscal u = dao.Busca(7);
    // A fatal check, because the lines below index u[0] and u[1].
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0].Usuario, "ANA");
    EXPECT_EQ(u[0].Id, 2);
    EXPECT_EQ(u[0].Id_configuraalertafiscal, 7);
    EXPECT_EQ(u[1].Usuario, "BIA");
    EXPECT_TRUE(dao.Busca(99).empty());
    EXPECT_EQ(dao.BuscaTodos().size(), 3u);
}

// The record keeps Id 0, which asks Insere for a key from the generator. In a new database the two
// inserts get 1 and 2.
TEST(AlertaFiscalTabelas, LogGanhaChaveDoGeradorEGuardaOMinuto) {
    BancoTeste banco;
    TLogalertafiscalDAO dao(banco.db());
    TLogalertafiscal log;
    log.Codempresa = QStringLiteral("01");
    log.Mesano = QStringLiteral("02/2024");
    log.Usuario = QStringLiteral("ANA");
    // The 59 seconds show that the time is cut to the minute and not rounded: 14:05:59 has to come
    // back as 14:05:00, not as 14:06:00.
    log.Datahora = QDateTime(QDate(2024, 3, 12), QTime(14, 5, 59));
    log.Enviouemail = 1;
    log.Alertasintegra = 1;
    EXPECT_TRUE(dao.Insere(log));
    log.Mesano = QStringLiteral("03/2024");
    log.Enviouemail = 0;
    EXPECT_TRUE(dao.Insere(log));   // ID 0 again: the next key

    const auto fev = dao.Busca(QStringLiteral("01"), QStringLiteral("02/2024"));
    ASSERT_TRUE(fev);
    EXPECT_EQ(fev->Id, 1);
    EXPECT_EQ(fev->Usuario, "ANA");
    EXPECT_EQ(fev->Datahora, QDateTime(QDate(2024, 3, 12), QTime(14, 5, 0)));
    EXPECT_EQ(fev->Enviouemail, 1);
    EXPECT_EQ(fev->Alertasintegra, 1);
    const auto mar = dao.Busca(QStringLiteral("01"), QStringLiteral("03/2024"));
    ASSERT_TRUE(mar);
    EXPECT_EQ(mar->Id, 2);
    EXPECT_EQ(mar->Enviouemail, 0);
    // Company and month must both match: each of these two lookups has one half of an existing key
    // and finds nothing.
    EXPECT_FALSE(dao.Busca(QStringLiteral("02"), QStringLiteral("02/2024")));
    EXPECT_FALSE(dao.Busca(QStringLiteral("01"), QStringLiteral("04/2024")));
}

TEST(AlertaFiscalTabelas, FalhaAoInserirDizAClasseEOMotivo) {
    BancoTeste banco;
    TLogalertafiscalDAO dao(banco.db());
    TLogalertafiscal log;
    // An Id other than 0 is stored as given, so inserting the record twice collides on key 4.
    log.Id = 4;
    log.Codempresa = QStringLiteral("01");
    ASSERT_TRUE(dao.Insere(log));
    try {
        dao.Insere(log);   // the same key
        FAIL() << "não levantou";
    } catch (const Erro& e) {
        // Just the beginning is compared, since what follows "Motivo: " is the reason of the
        // failure itself. The carriage return is part of the message.
        EXPECT_TRUE(e.mensagem().startsWith(
            QStringLiteral("Ocorreu um erro ao tentar inserir os dados da TLogalertafiscalDAO.\rMotivo: ")))
            << e.what();
    }
}

// ---- Dates of the reminder ----------------------------------------------------------------------------

TEST(AlertaFiscalDatas, TabelaDeDias) {
    // The reference is the month before the one in which the period starts, so a start on
    // 10/01/2024 refers to 12/2023. In these rows fim is inicio plus one month, less a day: 31/03
    // plus a month is 30/04, which gives 29/04. After a shortened start this leaves days outside
    // any period: 29/02 ends on 28/03 and the next start is 31/03, so on 29/03 a period is still
    // returned but mostra is false.
    const struct {
        int dia;
        const char* mesAno;
        QDate hoje;
        const char* referencia;   // nullptr: no reminder applies
        QDate inicio, fim;
        bool mostra;
    } casos[] = {
        // Start day 10: February from 10 March to 9 April.
        {10, "01/2024", QDate(2024, 3, 10), "02/2024", QDate(2024, 3, 10), QDate(2024, 4, 9), true},
        {10, "01/2024", QDate(2024, 4, 9), "02/2024", QDate(2024, 3, 10), QDate(2024, 4, 9), true},
        {10, "01/2024", QDate(2024, 4, 10), "03/2024", QDate(2024, 4, 10), QDate(2024, 5, 9), true},
        {10, "01/2024", QDate(2024, 3, 9), "01/2024", QDate(2024, 2, 10), QDate(2024, 3, 9), true},
        {10, "01/2024", QDate(2024, 1, 10), "12/2023", QDate(2024, 1, 10), QDate(2024, 2, 9), true},
        {10, "01/2024", QDate(2024, 1, 9), nullptr, {}, {}, false},   // before the start date
        {10, " 1/2024 ", QDate(2024, 3, 10), "02/2024", QDate(2024, 3, 10), QDate(2024, 4, 9), true},
        // Start day 31: the days a month lacks are its last day.
        {31, "01/2024", QDate(2024, 3, 29), "01/2024", QDate(2024, 2, 29), QDate(2024, 3, 28), false},
        {31, "01/2024", QDate(2024, 3, 31), "02/2024", QDate(2024, 3, 31), QDate(2024, 4, 29), true},
        {31, "01/2024", QDate(2024, 4, 29), "02/2024", QDate(2024, 3, 31), QDate(2024, 4, 29), true},
        {31, "01/2024", QDate(2024, 4, 30), "03/2024", QDate(2024, 4, 30), QDate(2024, 5, 29), true},
        {31, "01/2024", QDate(2024, 2, 29), "01/2024", QDate(2024, 2, 29), QDate(2024, 3, 28), true},
        {31, "01/2024", QDate(2024, 2, 28), "12/2023", QDate(2024, 1, 31), QDate(2024, 2, 28), true},
        {31, "12/2024", QDate(2025, 1, 1), "11/2024", QDate(2024, 12, 31), QDate(2025, 1, 30), true},
        {31, "02/2024", QDate(2024, 2, 29), "01/2024", QDate(2024, 2, 29), QDate(2024, 3, 28), true},
        {31, "02/2024", QDate(2024, 2, 28), nullptr, {}, {}, false},  // the start date is 29/02/2024
        // A start that gives no date: no reminder, and no error.
        {0, "01/2024", QDate(2024, 3, 10), nullptr, {}, {}, false},
        {10, "13/2024", QDate(2024, 3, 10), nullptr, {}, {}, false},
        {10, "00/2024", QDate(2024, 3, 10), nullptr, {}, {}, false},
        {10, "2024-01", QDate(2024, 3, 10), nullptr, {}, {}, false},
        {10, "", QDate(2024, 3, 10), nullptr, {}, {}, false},
    };
    for (const auto& c : casos) {
        // The rows share the checks below, so the trace is what tells which one failed.
        SCOPED_TRACE(QStringLiteral("dia %1 desde %2, hoje %3")
                         .arg(c.dia)
                         .arg(QLatin1String(c.mesAno), c.hoje.toString(QStringLiteral("dd/MM/yyyy")))
                         .toStdString());
        const auto a = CalculaAlertaMensal(c.dia, QLatin1String(c.mesAno), c.hoje);
        // For these rows the result itself must be empty, which differs from a period that exists
        // but does not show today.
        if (!c.referencia) {
            EXPECT_FALSE(a);
            continue;
        }
        ASSERT_TRUE(a);
        EXPECT_EQ(a->MesAno(), QLatin1String(c.referencia));
        EXPECT_EQ(a->Inicio, c.inicio);
        EXPECT_EQ(a->Fim, c.fim);
        EXPECT_EQ(a->Mostra(c.hoje), c.mostra);
    }
}
