/*
 * Exercises a query object that takes SQL with named parameters, hands the database a positional
 * form and walks the result with a cursor. The usual path is to fill SQL(), give each parameter a
 * value, then call Open and read fields, or call ExecSQL for a statement that writes. A missing
 * connection, a parameter without a value, an unknown name and a database error all reach the
 * caller as Erro.
 */
#include "base/erro.h"
#include "data/querybdedbexpress.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

TEST(QueryBdeDbExpress, ConexaoAusenteOuInvalida) {
    try {
        // The braces matter: with parentheses this line would declare a function instead of
        // building an object.
        TQueryBdeDbExpress q{QSqlDatabase()};
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Objeto de conexão não informado"));
    }
    // A connection name without a registered connection gives an invalid object.
    QSqlDatabase invalida = QSqlDatabase::database(QStringLiteral("nao-existe"), false);
    EXPECT_FALSE(invalida.isValid());
    EXPECT_THROW(TQueryBdeDbExpress{invalida}, Erro);
}

TEST(QueryBdeDbExpress, ConverteParametrosForaDeTextosEComentarios) {
    // The list nomes has one entry for each question mark, in order and spelled as in the SQL. A
    // name used twice is listed twice, so ":A OR B = :A" gives two marks and {"A", "A"}. Colons
    // inside quotes or comments, as in '12:30', stay untouched.
    struct Caso { const char* sql; const char* convertido; QStringList nomes; };
    const Caso casos[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b"}},
        {"SELECT ':X', \"C:Y\" FROM T WHERE A = :A", "SELECT ':X', \"C:Y\" FROM T WHERE A = ?", {"A"}},
        {"SELECT 'it''s :X' FROM T WHERE A=:A1", "SELECT 'it''s :X' FROM T WHERE A=?", {"A1"}},
        {"SELECT 1 -- :X\nFROM T /* :Y */ WHERE A = :A OR B = :A", "SELECT 1 -- :X\nFROM T /* :Y */ WHERE A = ? OR B = ?", {"A", "A"}},
        {"SELECT '12:30' FROM T", "SELECT '12:30' FROM T", {}},
    };
    for (const Caso& c : casos) {
        const auto p = TQueryBdeDbExpress::converteParaPosicional(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.convertido)) << c.sql;
        EXPECT_EQ(p.nomes, c.nomes) << c.sql;
    }
}

TEST(QueryBdeDbExpress, AbrePercorreEReabre) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20));"
                                 "INSERT INTO T VALUES (1, 'um'); INSERT INTO T VALUES (2, 'dois');"
                                 "INSERT INTO T VALUES (3, 'três')"));
    TQueryBdeDbExpress q(banco.db());
    // The parameter appears as :MIN and :min but counts as one, listed under its first spelling. A
    // value set through either spelling serves both places.
    q.SQL() << QStringLiteral("SELECT ID, NOME FROM T") << QStringLiteral("WHERE ID >= :MIN OR NOME = :min ORDER BY ID");
    EXPECT_EQ(q.Params(), QStringList{QStringLiteral("MIN")});
    EXPECT_THROW(q.Open(), Erro);  // a parameter without a value
    q.ParamByName(QStringLiteral("min")) = 2;
    q.Open();
    EXPECT_FALSE(q.IsEmpty());
    QStringList nomes;
    // With the value 2 the rows 2 and 3 match by ID, and no NOME equals it.
    for (; !q.Eof(); q.Next()) nomes << q.FieldByName(QStringLiteral("nome")).toString();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("dois"), QStringLiteral("três")}));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("ID")).isNull());  // past the last row
    // First brings the cursor back from past the end to the row with ID 2.
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).toInt(), 2);
    EXPECT_THROW(q.FieldByName(QStringLiteral("NAO_HA")), Erro);
    EXPECT_THROW(q.ParamByName(QStringLiteral("NAO_HA")), Erro);

    // A new value takes effect at the next Open. No row has an ID of 99 or more, so the result is
    // empty and Eof holds from the start.
    q.ParamByName(QStringLiteral("MIN")) = 99;
    q.Open();  // runs the statement again
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
}

TEST(QueryBdeDbExpress, ExecSqlGravaValoresVinculados) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE T (ID BIGINT, NOME VARCHAR(40))"));
    TQueryBdeDbExpress q(banco.db());
    q.SQL() << QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)");
    // Pasted into the statement, this text would close the literal and start a DELETE. As a bound
    // value it must come back unchanged. The ID of 5000000000 lies above the 32-bit limit of
    // 2147483647, so a narrowing on the way would show.
    const QString perigoso = QStringLiteral("x'); DELETE FROM T; --");
    q.defineParametros({{QStringLiteral("ID"), qlonglong(5000000000LL)}, {QStringLiteral("NOME"), perigoso}});
    EXPECT_EQ(q.ExecSQL(), 1);
    TQueryBdeDbExpress l(banco.db());
    l.SQL() << QStringLiteral("SELECT ID, NOME FROM T");
    l.Open();
    EXPECT_EQ(l.FieldByName(QStringLiteral("ID")).toLongLong(), 5000000000LL);
    EXPECT_EQ(l.FieldByName(QStringLiteral("NOME")).toString(), perigoso);
}

TEST(QueryBdeDbExpress, ErroDoBancoChegaAoChamador) {
    BancoTeste banco;
    TQueryBdeDbExpress q(banco.db());
    q.SQL() << QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE");
    EXPECT_THROW(q.Open(), Erro);
    // A failed Open must not leave the query marked as open.
    EXPECT_FALSE(q.Active());
}

// CHAR values are padded by characters, not bytes: "ã" takes two bytes in UTF-8 but still gets two
// blanks to fill CHAR(3). FieldByName and registro have to agree on this.
TEST(QueryBdeDbExpress, CampoCharTemALarguraDeclarada) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE C (UM CHAR(1), TRES CHAR(3), V VARCHAR(5));"
                                 "INSERT INTO C VALUES ('S', 'ã', 'ab  ')"));
    TQueryBdeDbExpress q(banco.db());
    q.SQL() << QStringLiteral("SELECT UM, TRES, V FROM C");
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("UM")).toString(), QStringLiteral("S"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TRES")).toString(), QStringLiteral("ã  "));
    EXPECT_EQ(q.registro().value(QStringLiteral("TRES")).toString(), QStringLiteral("ã  "));
    EXPECT_EQ(q.FieldByName(QStringLiteral("V")).toString(), QStringLiteral("ab  "));  // VARCHAR keeps its blanks
}
