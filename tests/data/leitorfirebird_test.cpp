// The reader on Firebird's own API against what the program's Qt
// connections read from the same rows: texts (accented, CHAR at its width,
// also as bytes seen in place),
// numbers of every kind and scale, dates and nulls must come out the same;
// bound values never change the statement; every statement sees the state
// of the database when the reader was opened.

#include "base/erro.h"
#include "data/firebird.h"
#include "data/leitorfirebird.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The columns cover different storage as well as different types: under dialect 3 Firebird keeps
// NUMERIC(5,2) in a 32-bit integer and NUMERIC(15,n) in a 64-bit one, each with its own scale to
// apply.
const char* kTabela =
    "CREATE TABLE T (ID INTEGER, NOME VARCHAR(40), SIGLA CHAR(3), VALOR NUMERIC(15,2), PRECO NUMERIC(15,4), "
    "TAXA NUMERIC(5,2), QTDE DOUBLE PRECISION, CONTA SMALLINT, GRANDE BIGINT, DIA DATE, MOMENTO TIMESTAMP)";

}  // namespace

TEST(LeitorFirebird, LeOsMesmosValoresQueAConexaoDoPrograma) {
    BancoTeste banco;
    banco.executa(QString::fromLatin1(kTabela));
    // The values sit on edges. 2.675 and -0.005 have one decimal more than VALOR keeps, so the
    // server rounds them on the way in. 9007199254740993 is 2^53 + 1, which no double can hold.
    // 1858-11-17 is day zero of Firebird's date count. Row 2 has an empty text where row 3 has a
    // null, and 'ão' is shorter than its CHAR(3).
    banco.executa(QStringLiteral(
        "INSERT INTO T VALUES (1, 'Ação São João «€»', 'ão', 2.675, 1.0050, 17.99, 0.1, 7, 9007199254740993, "
        "'2024-02-29', '2024-02-29 23:59:58.123');"
        "INSERT INTO T VALUES (2, '', 'S', -0.005, -123456789.1234, 0, 1e15, -3, -1, '1858-11-17', '2000-01-01 00:00:00');"
        "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO T VALUES (4, '  espaços  ', 'ABC', 99999999999.99, 0.0001, 100, 333.333, 0, 0, '2099-12-31', NULL)"));
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM T ORDER BY ID")));

    // The reader must be opened after the inserts, since it would not see rows committed later.
    firebird::TLeitor leitor(banco.db());
    firebird::TConsultaLeitor l = leitor.Prepara(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    l.Executa();
    int linhas = 0;
    // The Qt query drives the loop and the reader must keep step. A reader with too few rows stops
    // at the assertion below, and one with too many is caught by the Proxima after the loop.
    while (q.next()) {
        ASSERT_TRUE(l.Proxima());
        ++linhas;
        ASSERT_EQ(l.Colunas(), q.record().count());
        for (int c = 0; c < l.Colunas(); ++c) {
            const QVariant qt = firebird::valor(q, c);
            SCOPED_TRACE(QStringLiteral("linha %1, coluna %2").arg(linhas).arg(l.NomeColuna(c)).toStdString());
            EXPECT_EQ(l.Nulo(c), qt.isNull());
            EXPECT_EQ(l.Texto(c), qt.toString());
            // For a null the text and the bytes must both be empty; the number and date reads are
            // left out, as there is no value to compare.
            if (qt.isNull()) {
                EXPECT_TRUE(l.Bytes(c).isEmpty());
                continue;
            }
            EXPECT_EQ(QString::fromUtf8(l.Bytes(c)), l.Texto(c));   // the text seen in place
            const int tipo = qt.metaType().id();
            // Integers are compared as doubles too. For 2^53 + 1 both sides have to land on the
            // same neighbour, 9007199254740992.
            if (tipo == QMetaType::Double || tipo == QMetaType::Int || tipo == QMetaType::LongLong) {
                EXPECT_EQ(l.Numero(c), qt.toDouble());   // bit for bit: the rounding downstream depends on it
            }
            if (tipo == QMetaType::QDate || tipo == QMetaType::QDateTime) {
                EXPECT_EQ(l.Data(c), qt.toDate());
            }
            if (tipo == QMetaType::QDateTime) {
                EXPECT_EQ(l.DataHora(c), qt.toDateTime());
            }
        }
    }
    EXPECT_FALSE(l.Proxima());
    // Without this count the test would pass even if both sides had returned no rows.
    EXPECT_EQ(linhas, 4);
}

TEST(LeitorFirebird, ValoresLigadosNaoMudamOComando) {
    BancoTeste banco;
    banco.executa(QString::fromLatin1(kTabela));
    banco.executa(QStringLiteral("INSERT INTO T (ID, NOME, DIA) VALUES (1, 'O''Brien; DROP TABLE T', '2024-02-01');"
                                 "INSERT INTO T (ID, NOME, DIA) VALUES (2, 'Ação', '2024-03-01')"));
    firebird::TLeitor leitor(banco.db());
    // Prepared once and run again with new values for each case below.
    auto q = leitor.Prepara(QStringLiteral("SELECT ID FROM T WHERE NOME = ? AND DIA BETWEEN ? AND ? AND ID >= ?"));
    struct Caso {
        QString nome;
        QDate de, ate;
        qint64 id;
        QList<qint64> esperado;
    };
    const QString longo(10000, QLatin1Char('x'));
    // The first text holds a quote and a DROP, and must match row 1 as plain data. In the third
    // case row 2, dated 2024-03-01, falls one day after the upper limit of 2024-02-29. The fourth
    // would return both rows if its text became part of the statement.
    const Caso casos[] = {
        {QStringLiteral("O'Brien; DROP TABLE T"), QDate(2024, 2, 1), QDate(2024, 2, 29), 0, {1}},
        {QStringLiteral("Ação"), QDate(2024, 2, 1), QDate(2024, 3, 31), 1, {2}},
        {QStringLiteral("Ação"), QDate(2024, 2, 1), QDate(2024, 2, 29), 0, {}},
        {QStringLiteral("' OR 1=1 --"), QDate(2000, 1, 1), QDate(2100, 1, 1), 0, {}},
    };
    for (const Caso& c : casos) {
        // Parameters are numbered from zero, in the order of the question marks.
        q.Liga(0, c.nome).Liga(1, c.de).Liga(2, c.ate).Liga(3, c.id).Executa();
        QList<qint64> ids;
        while (q.Proxima()) ids << q.Inteiro(0);
        EXPECT_EQ(ids, c.esperado) << c.nome.left(30).toStdString();
    }
    // One for each case run above; preparing the statement does not count.
    EXPECT_EQ(leitor.Execucoes(), 4);
    // A text longer than the column it is compared with is refused, not cut.
    q.Liga(0, longo).Liga(1, QDate(2000, 1, 1)).Liga(2, QDate(2100, 1, 1)).Liga(3, qint64(0));
    // NOME holds 40 characters and the text has 10000. Binding it stands outside the check, so the
    // refusal has to come from Executa.
    EXPECT_THROW(q.Executa(), Erro);
    // The table is still there.
    QSqlQuery contagem(banco.db());
    // Counted through the program's connection, because the reader is tied to the state at its
    // opening and could not show a later change.
    ASSERT_TRUE(contagem.exec(QStringLiteral("SELECT COUNT(*) FROM T")));
    ASSERT_TRUE(contagem.next());
    EXPECT_EQ(contagem.value(0).toInt(), 2);
}

TEST(LeitorFirebird, LeOEstadoDoBancoDeQuandoFoiAberto) {
    BancoTeste banco;
    banco.executa(QString::fromLatin1(kTabela));
    banco.executa(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    firebird::TLeitor leitor(banco.db());
    // A new statement is prepared on each call, so an unchanged count comes from the reader and
    // not from a reused statement. The -1 stands for no row, a result COUNT(*) cannot give.
    auto contagem = [&leitor] {
        auto q = leitor.Prepara(QStringLiteral("SELECT COUNT(*) FROM T"));
        q.Executa();
        return q.Proxima() ? q.Inteiro(0) : -1;
    };
    EXPECT_EQ(contagem(), 1);
    banco.executa(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));   // committed by another attachment
    EXPECT_EQ(contagem(), 1);
    // Opened after the commit, the second reader counts 2. This proves that the row was there
    // while the first one still answered 1.
    firebird::TLeitor outro(banco.db());
    auto q = outro.Prepara(QStringLiteral("SELECT COUNT(*) FROM T"));
    q.Executa();
    ASSERT_TRUE(q.Proxima());
    EXPECT_EQ(q.Inteiro(0), 2);
}

TEST(LeitorFirebird, ErrosSaemTraduzidos) {
    BancoTeste banco;
    firebird::TLeitor leitor(banco.db());
    try {
        // The error is expected from Prepara itself, before anything is executed.
        leitor.Prepara(QStringLiteral("SELECT X FROM TABELA_QUE_NAO_EXISTE"));
        FAIL() << "preparou um comando sobre uma tabela que não existe";
    } catch (const Erro& e) {
        EXPECT_FALSE(e.mensagem().contains(QLatin1String("Table unknown"), Qt::CaseInsensitive))
            << e.mensagem().toStdString();
    }
    {
        // The clone keeps the settings of a working connection and changes just the database name,
        // so the missing file is what makes the opening fail. The block ends its life before
        // removeDatabase, which Qt requires to be called with no copy of the connection left.
        QSqlDatabase semBanco = QSqlDatabase::cloneDatabase(banco.db(), QStringLiteral("leitor-sem-banco"));
        semBanco.setDatabaseName(banco.pasta() + QStringLiteral("/nao-existe.fdb"));
        EXPECT_THROW(firebird::TLeitor{semBanco}, Erro);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("leitor-sem-banco"));
}

TEST(LeitorFirebird, ColunaForaDaConsultaOuSemLinhaEErro) {
    BancoTeste banco;
    firebird::TLeitor leitor(banco.db());
    // RDB$DATABASE is Firebird's one-row system table, so this gives exactly one row with columns
    // 0 and 1.
    firebird::TConsultaLeitor q = leitor.Prepara(QStringLiteral("SELECT 1, 'a' FROM RDB$DATABASE"));
    q.Executa();
    // A read that raises nothing comes back as "sem erro" and so shows up as a mismatch instead of
    // going unnoticed.
    const auto mensagem = [&](const std::function<void()>& le) {
        try {
            le();
        } catch (const Erro& e) {
            return e.mensagem();
        }
        return QStringLiteral("sem erro");
    };
    // Executa alone does not place the reader on a row; the first Proxima does.
    EXPECT_EQ(mensagem([&] { (void)q.Texto(0); }), QStringLiteral("Leitura de coluna sem linha corrente."));
    ASSERT_TRUE(q.Proxima());
    EXPECT_EQ(q.Inteiro(0), 1);
    EXPECT_EQ(QString::fromUtf8(q.Bytes(1)), QStringLiteral("a"));
    // The nearest indexes on either side of the valid 0 and 1.
    for (int c : {-1, 2})
        for (const std::function<void()>& le : std::initializer_list<std::function<void()>>{
                 [&] { (void)q.Numero(c); }, [&] { (void)q.Bytes(c); }, [&] { (void)q.Nulo(c); }})
            EXPECT_EQ(mensagem(le), QStringLiteral("Coluna %1 inexistente na consulta.").arg(c));
    EXPECT_FALSE(q.Proxima());
    // Once Proxima has returned false the last row can no longer be read, and the message is the
    // same as before the first row.
    EXPECT_EQ(mensagem([&] { (void)q.Numero(0); }), QStringLiteral("Leitura de coluna sem linha corrente."));
}
