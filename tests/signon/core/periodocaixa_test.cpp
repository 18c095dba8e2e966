#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/conexao.h"
#include "signon/core/periodocaixa.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

class PeriodoCaixaTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('01', 'Matriz', 'S');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('02', 'Filial', 'S');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('03', 'Fechada', 'N');"
            "INSERT INTO SALDOST (CODEMPRESA, DATASALDO, SALDOINICIAL) VALUES ('01', '2024-01-01', 'S')"));
        db = banco.db();
    }
    void paraCxa(const char* perLancAut, int antes, int depois) {
        banco.executa(QStringLiteral("INSERT INTO PARACXA (PERLANCAUT, DIASANTERIORES, DIASPOSTERIORES) VALUES ('%1', %2, %3)")
                          .arg(QLatin1String(perLancAut))
                          .arg(antes)
                          .arg(depois));
    }
    // CODEMPRESA -> (DATAINI, DATAFIM)
    std::map<QString, std::pair<QDate, QDate>> periodos() {
        std::map<QString, std::pair<QDate, QDate>> r;
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT CODEMPRESA, DATAINI, DATAFIM FROM PERICXA"));
        while (q.next()) r[q.value(0).toString()] = {q.value(1).toDate(), q.value(2).toDate()};
        return r;
    }
    void atualiza(const QString& dataMov) {
        PAtualizaPeriodoCaixa(db, QStringLiteral("01"), dataMov, [this](const QString& m) { alertas << m; });
    }

    BancoTeste banco;
    ConexaoPrograma programa{banco};
    QSqlDatabase db;
    QStringList alertas;
};

}  // namespace

TEST_F(PeriodoCaixaTest, PeriodoEmVoltaDaDataBase) {
    paraCxa("N", 0, 0);  // not automatic: the movement date is the base
    TPeriodoLanCxaBO& bo = TPeriodoLanCxaBO::getInstancia();
    const struct {
        const char* data;
        int antes, depois;
        QDate ini, fim;
    } casos[] = {
        {"10/03/2024", 2, 5, QDate(2024, 3, 8), QDate(2024, 3, 15)},
        {"10/03/2024", 0, 0, QDate(2024, 3, 10), QDate(2024, 3, 10)},
        {"01/03/2024", 1, 30, QDate(2024, 2, 29), QDate(2024, 3, 31)},
    };
    for (const auto& c : casos) {
        banco.executa(QStringLiteral("DELETE FROM PERICXA"));
        bo.AtualizaPeriodo(db, QStringLiteral("01"), QString::fromLatin1(c.data), QStringLiteral("I"), c.antes, c.depois);
        const auto p = periodos();
        ASSERT_EQ(p.size(), 1u) << c.data;
        EXPECT_EQ(p.at(QStringLiteral("01")), std::make_pair(c.ini, c.fim)) << c.data;
    }
    // Update: only the dates change; an unknown operation writes nothing.
    bo.AtualizaPeriodo(db, QStringLiteral("01"), QStringLiteral("20/03/2024"), QStringLiteral(" A "), 1, 1);
    EXPECT_EQ(periodos().at(QStringLiteral("01")), std::make_pair(QDate(2024, 3, 19), QDate(2024, 3, 21)));
    bo.AtualizaPeriodo(db, QStringLiteral("01"), QStringLiteral("01/01/2025"), QStringLiteral("X"), 1, 1);
    EXPECT_EQ(periodos().at(QStringLiteral("01")), std::make_pair(QDate(2024, 3, 19), QDate(2024, 3, 21)));
}

TEST_F(PeriodoCaixaTest, LancamentoAutomaticoUsaADataDoServidor) {
    paraCxa("S", 2, 5);
    EXPECT_TRUE(TPeriodoLanCxaBO::getInstancia().LancamentoAutomatico(db));
    TPeriodoLanCxaBO::getInstancia().AtualizaPeriodo(db, QStringLiteral("01"), QStringLiteral("10/03/2020"),
                                                     QStringLiteral("I"), 2, 5);
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(periodos().at(QStringLiteral("01")), std::make_pair(hoje.addDays(-2), hoje.addDays(5)));
}

TEST_F(PeriodoCaixaTest, ErrosDoObjetoDeNegocioComSuasMensagens) {
    paraCxa("N", 0, 0);
    TPeriodoLanCxaBO::getInstancia().AtualizaPeriodo(db, QStringLiteral("01"), QStringLiteral("10/03/2024"),
                                                     QStringLiteral("I"), 0, 0);
    try {  // the same branch again: the primary key refuses it
        TPeriodoLanCxaBO::getInstancia().AtualizaPeriodo(db, QStringLiteral("01"), QStringLiteral("10/03/2024"),
                                                         QStringLiteral("I"), 0, 0);
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral(
            "Não foi possível atualizar as inf. de 'Dia Anter./Post.' de Caixa.\r"
            "Ocorreu um erro ao tentar inserir os dados da TPericxaDao.\rMotivo: ")))
            << e.what();
        EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("\rErro")));
    }
    banco.executa(QStringLiteral("DROP TABLE PARACXA"));
    try {
        TPeriodoLanCxaBO::getInstancia().LancamentoAutomatico(db);
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(
            QStringLiteral("Não foi possível buscar a inf. de\rPeriodo de Lancamento de CXA Automático.\r")));
    }
}

TEST_F(PeriodoCaixaTest, LoginMoveOPeriodoDeTodasAsFiliaisAtivasNumaTransacao) {
    paraCxa("S", 1, 2);
    banco.executa(QStringLiteral("INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('02', '2020-01-01', '2020-01-02')"));
    const QDate mov(2024, 3, 10);
    atualiza(dia(mov));
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(QLatin1Char('|')).toStdString();
    const auto p = periodos();
    // Every active branch from the movement date (the logged one too, last);
    // the closed branch gets none.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.at(QStringLiteral("01")), std::make_pair(QDate(2024, 3, 9), QDate(2024, 3, 12)));
    EXPECT_EQ(p.at(QStringLiteral("02")), std::make_pair(QDate(2024, 3, 9), QDate(2024, 3, 12)));
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
}

TEST_F(PeriodoCaixaTest, SemColunaTipoDoctosFSoAFilialLogadaPelaDataDoServidor) {
    paraCxa("S", 1, 2);
    banco.executa(QStringLiteral("ALTER TABLE PARACAD DROP TIPODOCTOSF"));
    LimpaCacheCatalogo();
    atualiza(QStringLiteral("10/03/2024"));
    const auto p = periodos();
    ASSERT_EQ(p.size(), 1u);
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(p.at(QStringLiteral("01")), std::make_pair(hoje.addDays(-1), hoje.addDays(2)));
}

TEST_F(PeriodoCaixaTest, DataAntesDoInicioDoPeriodoNaoMudaNada) {
    paraCxa("S", 1, 2);
    banco.executa(QStringLiteral(
        "INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('01', '2024-03-05', '2024-03-20');"
        "INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('02', '2020-01-01', '2020-01-02')"));
    const auto antes = periodos();
    atualiza(QStringLiteral("04/03/2024"));
    EXPECT_EQ(periodos(), antes);
    EXPECT_TRUE(alertas.isEmpty());
}

TEST_F(PeriodoCaixaTest, SemLancamentoAutomaticoOuSemParametroNadaMuda) {
    paraCxa("N", 1, 2);
    atualiza(QStringLiteral("10/03/2024"));
    EXPECT_TRUE(periodos().empty());
    EXPECT_TRUE(alertas.isEmpty());

    banco.executa(QStringLiteral("DROP TABLE PARACXA"));
    atualiza(QStringLiteral("10/03/2024"));
    EXPECT_EQ(alertas, QStringList{QStringLiteral("Atenção!!! Executar a atualização da base de dados.")});
}

TEST_F(PeriodoCaixaTest, FilialSemSaldoInicialAvisaESegue) {
    paraCxa("S", 0, 0);
    banco.executa(QStringLiteral("DELETE FROM SALDOST"));
    atualiza(QStringLiteral("10/03/2024"));
    EXPECT_EQ(alertas, QStringList{QStringLiteral(
                           "Atenção!!! O saldo de caixa desta filial não foi encontrado. Efetuar seu cadastramento.")});
    EXPECT_EQ(periodos().size(), 2u);
}

TEST_F(PeriodoCaixaTest, FalhaDesfazTodosOsPeriodosDoLogin) {
    paraCxa("S", 1, 2);
    // The second branch's period cannot be written: nothing of this login stays.
    banco.executa(QStringLiteral(
        "INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('01', '2024-01-01', '2024-01-31');"
        "ALTER TABLE PERICXA ADD CONSTRAINT CK_TESTE CHECK (CODEMPRESA <> '02')"));
    const auto antes = periodos();
    atualiza(QStringLiteral("10/03/2024"));
    ASSERT_EQ(alertas.size(), 1);
    EXPECT_TRUE(alertas[0].startsWith(QString(27, QLatin1Char(' ')) +
                                      QStringLiteral("Atenção!!!\r\rNão foi possível atualizar o período de lançamento do "
                                                     "caixa.\rFinalize e acesse novamente o sistema.\rSe esta mensagem "
                                                     "persistir, avise o suporte\r")))
        << alertas[0].toStdString();
    EXPECT_EQ(periodos(), antes);  // the logged branch's period was rolled back too
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
}
