/*
 * Writes rows to Firebird and reads them back to check text encoding, CHAR widths, stored column
 * lists and the page fetch count, and checks path parsing without a database. Each database test
 * builds its own BancoTeste, creates its tables through executa and queries through db(), so none
 * relies on rows left by another. ASSERT guards steps the later ones need, such as next() before a
 * value is read, while EXPECT lets the remaining comparisons run.
 */
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "data/gravadorfirebird.h"
#include "data/leitorfirebird.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(Firebird, TextoAcentuadoVoltaIntactoDoBanco) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(40))"));
    QSqlDatabase db = banco.db();
    // The euro sign, ‰, Œ and š have one byte in Windows-1252 but none in Latin-1, so a Latin-1
    // conversion would fail here even though "Ação" passes.
    const QStringList textos = {QStringLiteral("Ação"), QStringLiteral("São Paulo"), QStringLiteral("€"),
                                QStringLiteral("Ñandú «ß» ‰ Œ š")};
    for (int i = 0; i < textos.size(); ++i) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)")));
        // The list position becomes the ID, so ORDER BY ID below returns the rows in the order of
        // textos.
        q.addBindValue(i);
        q.addBindValue(textos[i]);
        ASSERT_TRUE(q.exec());
    }
    QSqlQuery q(db);
    // OCTET_LENGTH counts bytes, not characters: "Ação" must give 4, where UTF-8 would give 6.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NOME, OCTET_LENGTH(NOME) FROM T ORDER BY ID")));
    for (const QString& esperado : textos) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), esperado);
        // Stored as single Windows-1252 bytes.
        EXPECT_EQ(q.value(1).toInt(), esperado.size());
    }
}

TEST(Firebird, InterpretaCaminho) {
    struct Caso { const char* caminho; const char* host; int porta; const char* arquivo; };
    const Caso casos[] = {
        {"/dados/veltrax.fdb", "", -1, "/dados/veltrax.fdb"},
        {"servidor:/dados/veltrax.fdb", "servidor", -1, "/dados/veltrax.fdb"},
        {"servidor/3051:/dados/v.fdb", "servidor", 3051, "/dados/v.fdb"},
        {"C:\\Veltrax\\dados.fdb", "", -1, "C:\\Veltrax\\dados.fdb"},
        {"192.168.0.10:C:\\Veltrax\\dados.fdb", "192.168.0.10", -1, "C:\\Veltrax\\dados.fdb"},
    };
    for (const Caso& c : casos) {
        const auto l = firebird::interpretaCaminho(QString::fromUtf8(c.caminho));
        EXPECT_EQ(l.host, QString::fromUtf8(c.host)) << c.caminho;
        EXPECT_EQ(l.porta, c.porta) << c.caminho;
        EXPECT_EQ(l.arquivo, QString::fromUtf8(c.arquivo)) << c.caminho;
    }
}

TEST(Firebird, CharVoltaComSuaLargura) {
    BancoTeste banco;
    // 'ão' fills two of the three characters of B, so one blank is due on reading; the two blanks
    // in V are part of its value.
    banco.executa(QStringLiteral("CREATE TABLE C (A CHAR(1), B CHAR(3), V VARCHAR(5));"
                                 "INSERT INTO C VALUES ('S', 'ão', 'x  ')"));
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT A, B, V FROM C")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(firebird::valor(q, 0).toString(), QStringLiteral("S"));
    EXPECT_EQ(firebird::valor(q, QStringLiteral("B")).toString(), QStringLiteral("ão "));  // padded to its own width only
    const QSqlRecord r = firebird::registro(q);
    EXPECT_EQ(r.value(QStringLiteral("A")).toString(), QStringLiteral("S"));
    EXPECT_EQ(r.value(QStringLiteral("V")).toString(), QStringLiteral("x  "));  // VARCHAR untouched
}

// The columns of a statement are read from the driver once per connection
// and text; the rows read through them are those of QSqlQuery::record(),
// and a table changed in between is seen after LimpaCacheCatalogo.
TEST(Firebird, ColunasGuardadasPorConexaoETexto) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE N (ID INTEGER, VALOR NUMERIC(15,2), NOME CHAR(2));"
                                 "INSERT INTO N VALUES (1, 12.34, 'A');"
                                 "INSERT INTO N VALUES (2, NULL, NULL)"));
    // Both passes use the same text, so the second meets columns already stored. SELECT * lets the
    // column count change later without changing that text.
    const QString sql = QStringLiteral("SELECT * FROM N ORDER BY ID");
    for (int vez = 0; vez < 2; ++vez) {
        QSqlQuery q(banco.db());
        ASSERT_TRUE(q.exec(sql));
        EXPECT_EQ(firebird::estrutura(q).count(), 3);
        ASSERT_TRUE(q.next());
        const QSqlRecord r = firebird::registroPelas(q, firebird::estrutura(q));
        EXPECT_EQ(r.value(QStringLiteral("ID")).toInt(), 1);
        EXPECT_DOUBLE_EQ(r.value(QStringLiteral("VALOR")).toDouble(), 12.34);
        EXPECT_EQ(r.value(QStringLiteral("NOME")).toString(), QStringLiteral("A "));  // CHAR(2)
        EXPECT_EQ(r, firebird::registro(q));
        EXPECT_EQ(firebird::valorBruto(q, QStringLiteral("VALOR")), q.value(QStringLiteral("VALOR")));
        EXPECT_EQ(firebird::indice(q, QStringLiteral("NOME")), 2);
        EXPECT_EQ(firebird::indice(q, QStringLiteral("NADA")), -1);
        ASSERT_TRUE(q.next());
        // A null CHAR must stay null and not turn into a string of blanks.
        const QSqlRecord nulos = firebird::registroPelas(q, firebird::estrutura(q));
        EXPECT_EQ(nulos, firebird::registro(q));
        EXPECT_TRUE(nulos.isNull(QStringLiteral("VALOR")));
        EXPECT_TRUE(nulos.isNull(QStringLiteral("NOME")));
    }
    banco.executa(QStringLiteral("ALTER TABLE N ADD EXTRA INTEGER"));
    // The text is unchanged, so without this call the three stored columns would still be used and
    // EXTRA would be missed.
    LimpaCacheCatalogo(banco.db());
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(sql));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(firebird::registroPelas(q, firebird::estrutura(q)).count(), 4);
}

// The page fetches of a database count what every connection of the program
// asks of it, the bulk reader's own attachment too: the benchmark compares
// runs by them.
TEST(Firebird, PaginasBuscadasContamTodasAsConexoes) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(40))"));
    QSqlDatabase db = banco.db();
    {
        firebird::TGravador gravador(db);
        auto g = gravador.Prepara(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)"));
        for (int i = 0; i < 20000; ++i) g.Liga(0, i).Liga(1, QStringLiteral("linha %1").arg(i)).Executa();
        gravador.Termina();
    }
    // Taken after the writing has ended, so the difference below leaves out the inserts.
    const qint64 antes = firebird::paginasBuscadas(db);
    ASSERT_GT(antes, 0);
    EXPECT_EQ(firebird::paginasBuscadas(db), antes);   // asking fetches nothing
    {
        firebird::TLeitor leitor(db);
        auto q = leitor.Prepara(QStringLiteral("SELECT * FROM T"));
        q.Executa();
        int linhas = 0;
        while (q.Proxima()) ++linhas;
        // Makes sure the whole table was read, since the comparison below counts on one fetch or
        // more for each of the 20000 rows.
        ASSERT_EQ(linhas, 20000);
    }
    // Each row is fetched from its data page at least.
    EXPECT_GT(firebird::paginasBuscadas(db) - antes, 20000);
    // cloneDatabase copies the settings without opening the connection; -1 tells "no count" apart
    // from a count of zero.
    QSqlDatabase fechada = QSqlDatabase::cloneDatabase(db, QStringLiteral("paginas-fechada"));
    EXPECT_EQ(firebird::paginasBuscadas(fechada), -1);
}
