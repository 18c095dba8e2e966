// The writer on Firebird's own API against the program's Qt connections:
// the same values bound through QSqlQuery and through the writer must leave
// the same rows (texts, numbers rounded to their scale, dates, nulls, and
// values of one type bound to a column of another); a failed row leaves
// nothing written; rows are seen by other connections only once confirmed.
// And the forced writes a tool turns off while it fills a database.

#include "base/erro.h"
#include "data/firebird.h"
#include "data/gravadorfirebird.h"
#include "support/bancoteste.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <vector>

namespace {

const char* kTabela =
    "CREATE TABLE T (ID INTEGER, NOME VARCHAR(40), SIGLA CHAR(3), VALOR NUMERIC(15,2), PRECO NUMERIC(15,4), "
    "TAXA NUMERIC(5,2), MIUDO NUMERIC(3,1), QTDE DOUBLE PRECISION, FRACAO FLOAT, CONTA SMALLINT, NUMERO INTEGER, "
    "GRANDE BIGINT, DIA DATE, MOMENTO TIMESTAMP, HORA TIME, SIM BOOLEAN)";
const char* kInsere = "INSERT INTO T (ID, NOME, SIGLA, VALOR, PRECO, TAXA, MIUDO, QTDE, FRACAO, CONTA, NUMERO, GRANDE, "
                      "DIA, MOMENTO, HORA, SIM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

qint64 umValor(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

qint64 escritaForcada(QSqlDatabase db) {
    return umValor(db, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
}

}  // namespace

TEST(GravadorFirebird, GravaAsMesmasLinhasQueAConexaoDoPrograma) {
    BancoTeste banco;
    banco.executa(QString::fromLatin1(kTabela));
    using V = QVariant;
    const std::vector<std::vector<QVariant>> linhas = {
        // Halves at every scale (Qt rounds the double up, the engine would
        // round its own way), accents in and out of the WIN1252 range.
        {QStringLiteral("Ação São João «€» “aspas” – Œuvre"), QStringLiteral("ção"), 2.675, 1.00005, 17.995, 1.25, 0.1,
         V(0.1f), 7, 1102, V(qint64(9007199254740993)), QDate(2024, 2, 29),
         QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)), QTime(13, 45, 10, 5), true},
        {QString(QLatin1String("")), QStringLiteral("S"), -0.005, -123456789.12345, 0, -1.25, 1e15, V(-2.5f), -3, -1,
         V(qint64(-1)), QDate(1858, 11, 17), QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QTime(0, 0), false},
        // Nulls of every kind: a null text is NULL, an empty one is not.
        {QString(), V(), V(QMetaType(QMetaType::Double)), V(), V(), V(), V(), V(), V(), V(), V(), QDate(), QDateTime(),
         QTime(), V()},
        // A value of one type into a column of another, as QVariant converts it.
        {18.0, 7, QStringLiteral("12.345"), V(qint64(3)), QStringLiteral("99.994"), QStringLiteral("3"), 2.6, 1,
         QStringLiteral("2"), 2.5, QStringLiteral("42"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QDate(2024, 3, 1),
         QDateTime(QDate(2024, 3, 1), QTime(7, 30)), QStringLiteral("true")},
        {QStringLiteral("  espaços  "), QStringLiteral("ABC"), 99999999999.99, 0.00005, 999.99, 99.95, 333.333, V(1e-7f),
         32767, 2147483647, V(qint64(-9223372036854775807LL)), QDate(2099, 12, 31),
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999)), QTime(23, 59, 59, 999), 1},
    };

    QSqlQuery qt(banco.db());
    ASSERT_TRUE(qt.prepare(QString::fromLatin1(kInsere)));
    firebird::TGravador gravador(banco.db());
    firebird::TComandoGravador g = gravador.Prepara(QString::fromLatin1(kInsere));
    ASSERT_EQ(g.Parametros(), 16);
    for (size_t i = 0; i < linhas.size(); ++i) {
        qt.addBindValue(static_cast<int>(i + 1));
        g.Liga(0, static_cast<int>(i + 101));
        for (size_t c = 0; c < linhas[i].size(); ++c) {
            qt.addBindValue(linhas[i][c]);
            g.Liga(static_cast<int>(c + 1), linhas[i][c]);
        }
        ASSERT_TRUE(qt.exec()) << qt.lastError().text().toStdString();
        g.Executa();
    }
    gravador.Termina();
    EXPECT_EQ(gravador.Execucoes(), static_cast<qint64>(linhas.size()));

    QSqlQuery doQt(banco.db()), doGravador(banco.db());
    ASSERT_TRUE(doQt.exec(QStringLiteral("SELECT * FROM T WHERE ID < 100 ORDER BY ID")));
    ASSERT_TRUE(doGravador.exec(QStringLiteral("SELECT * FROM T WHERE ID > 100 ORDER BY ID")));
    int n = 0;
    while (doQt.next()) {
        ASSERT_TRUE(doGravador.next());
        ++n;
        for (int c = 1; c < doQt.record().count(); ++c) {
            SCOPED_TRACE(QStringLiteral("linha %1, coluna %2").arg(n).arg(doQt.record().fieldName(c)).toStdString());
            const QVariant esperado = firebird::valor(doQt, c), gravado = firebird::valor(doGravador, c);
            EXPECT_EQ(gravado.isNull(), esperado.isNull());
            EXPECT_EQ(gravado.metaType(), esperado.metaType());
            EXPECT_EQ(gravado.toString(), esperado.toString());
            if (esperado.metaType().id() == QMetaType::Double) {
                EXPECT_EQ(gravado.toDouble(), esperado.toDouble());   // bit for bit
            }
        }
    }
    EXPECT_FALSE(doGravador.next());
    EXPECT_EQ(n, static_cast<int>(linhas.size()));
}

TEST(GravadorFirebird, LinhaRecusadaNaoDeixaNadaGravado) {
    BancoTeste banco;
    banco.executa(QString::fromLatin1(kTabela));
    const QString insere = QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)");
    {
        // Longer than the column's bytes: refused before it goes anywhere.
        firebird::TGravador gravador(banco.db());
        firebird::TComandoGravador g = gravador.Prepara(insere);
        g.Liga(0, 1).Liga(1, QStringLiteral("curto")).Executa();
        EXPECT_THROW(g.Liga(1, QString(200, QLatin1Char('x'))), Erro);
    }
    {
        // Longer than the column's characters: the engine refuses it, and the
        // writer says so at the next call, naming the statement.
        firebird::TGravador gravador(banco.db());
        firebird::TComandoGravador g = gravador.Prepara(insere);
        g.Liga(0, 2).Liga(1, QStringLiteral("antes")).Executa();
        g.Liga(0, 3).Liga(1, QString(41, QLatin1Char('y'))).Executa();
        try {
            gravador.Termina();
            FAIL() << "a linha recusada pelo banco passou";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String("INSERT INTO T"))) << e.mensagem().toStdString();
        }
    }
    EXPECT_EQ(umValor(banco.db(), QStringLiteral("SELECT COUNT(*) FROM T")), 0);
}

TEST(GravadorFirebird, ConfirmaMostraAsLinhasAosOutros) {
    BancoTeste banco;
    banco.executa(QString::fromLatin1(kTabela));
    const auto contagem = [&banco] { return umValor(banco.db(), QStringLiteral("SELECT COUNT(*) FROM T")); };
    {
        firebird::TGravador gravador(banco.db());
        firebird::TComandoGravador g = gravador.Prepara(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        for (int i = 1; i <= 5000; ++i) g.Liga(0, i).Executa();
        EXPECT_EQ(contagem(), 0);
        gravador.Confirma();
        EXPECT_EQ(contagem(), 5000);
        for (int i = 5001; i <= 6000; ++i) g.Liga(0, i).Executa();
        // Sees the rows written before it, in the writer's transaction.
        firebird::TComandoGravador u = gravador.Prepara(QStringLiteral("UPDATE T SET NOME = ? WHERE ID = ?"));
        u.Liga(0, QStringLiteral("última")).Liga(1, 6000).Executa();
        gravador.Termina();
        EXPECT_THROW(g.Executa(), Erro);   // nothing after the end
    }
    EXPECT_EQ(contagem(), 6000);
    EXPECT_EQ(umValor(banco.db(), QStringLiteral("SELECT COUNT(*) FROM T WHERE NOME = 'última' AND ID = 6000")), 1);
    {
        // Left without Termina: what was not confirmed goes.
        firebird::TGravador gravador(banco.db());
        firebird::TComandoGravador g = gravador.Prepara(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        g.Liga(0, 7000).Executa();
        gravador.Confirma();
        g.Liga(0, 7001).Executa();
    }
    EXPECT_EQ(contagem(), 6001);
}

// A database made from the scripts waits for the disk at every page, as a
// new database does; a tool turns that off while it fills the database, and
// on again once nothing has it open.
TEST(GravadorFirebird, EscritaForcadaDesligadaEReligada) {
    BancoTeste banco;
    const QString nome = firebird::novoNomeConexao(QStringLiteral("escrita"));
    {
        QSqlDatabase db = firebird::configura(nome, {banco.caminho(), QStringLiteral("SYSDBA"), QString()});
        firebird::TSemEscritaForcada semEspera(db);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        EXPECT_EQ(escritaForcada(db), 0);
        db.close();
        semEspera.Termina();
    }
    QSqlDatabase::removeDatabase(nome);
    EXPECT_EQ(escritaForcada(banco.db()), 1);
}
