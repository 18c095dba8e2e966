/*
 * Exercises TGenericDAO in both directions against a real test database: rows become model objects
 * through buscaRegistro, and model objects fill the named parameters of a query through
 * preencheParametros. What joins the two sides is the name, a column or parameter being matched to
 * the Q_PROPERTY of the same name whatever its case. A DAO needs its entity class, table and
 * connection set before use, which a small subclass does here for most tests. The text of the
 * search is also checked alone, without a database.
 */
#include "base/erro.h"
#include "data/genericdao.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

namespace {

// Has one property for each column type the mapping must convert. The initial values matter,
// because a null column leaves them as they are.
class TRegistroTeste : public TModelo {
    Q_OBJECT
    Q_PROPERTY(QString CodEmpresa MEMBER CodEmpresa)
    Q_PROPERTY(QString Nome MEMBER Nome)
    Q_PROPERTY(int Qtde MEMBER Qtde)
    Q_PROPERTY(qlonglong Grande MEMBER Grande)
    Q_PROPERTY(double Valor MEMBER Valor)
    Q_PROPERTY(QDateTime Data MEMBER Data)
    Q_PROPERTY(bool Ativo MEMBER Ativo)
public:
    QString CodEmpresa;
    QString Nome;
    int Qtde = 0;
    qlonglong Grande = 0;
    double Valor = 0;
    QDateTime Data;
    bool Ativo = false;
};

class TRegistroDao : public TGenericDAO {
public:
    // The table name can be replaced so that a test can pass an empty or unknown one and provoke
    // the errors.
    TRegistroDao(const QSqlDatabase& db, const QString& tabela = QStringLiteral("REGISTRO")) {
        ClasseEntidade = classe<TRegistroTeste>();
        Tabela = tabela;
        Conexao = db;
    }
};

// SEM_PROPRIEDADE has no matching property in TRegistroTeste: a search must load the row and pass
// over that column.
const char* kTabela =
    "CREATE TABLE REGISTRO (CODEMPRESA VARCHAR(10), NOME VARCHAR(40), QTDE INTEGER, GRANDE BIGINT,"
    " VALOR NUMERIC(15,2), DATA TIMESTAMP, ATIVO SMALLINT, SEM_PROPRIEDADE VARCHAR(10))";

}  // namespace

// The condition may come with or without its own WHERE. If its first word is WHERE, after blanks
// and in either case, it goes in as written; otherwise " WHERE " is put in front; an empty one
// adds no third line.
TEST(GenericDAO, LinhasDaBusca) {
    struct Caso { const char* condicao; QStringList linhas; };
    // The trailing spaces are part of the expected text, as the lines are compared exactly.
    const QString l1 = QStringLiteral("SELECT *       ");
    const QString l2 = QStringLiteral("  FROM PARANF");
    const Caso casos[] = {
        {"", {l1, l2}},
        {"CodEmpresa = :COD", {l1, l2, QStringLiteral(" WHERE CodEmpresa = :COD")}},
        {"where CodEmpresa = '01'", {l1, l2, QStringLiteral("where CodEmpresa = '01'")}},
        {"   WHERE\tX = 1", {l1, l2, QStringLiteral("   WHERE\tX = 1")}},
        // WHERE inside a value, or as part of a name, is not the condition's WHERE.
        {"Obs = 'VER WHERE'", {l1, l2, QStringLiteral(" WHERE Obs = 'VER WHERE'")}},
        {"WHERE_X = 1", {l1, l2, QStringLiteral(" WHERE WHERE_X = 1")}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TGenericDAO::linhasBusca(QStringLiteral("PARANF"), QString::fromUtf8(c.condicao)), c.linhas) << c.condicao;
}

TEST(GenericDAO, BuscaRegistroMontaEntidade) {
    BancoTeste banco;
    // The first row fills every column, with a GRANDE too big for 32 bits; the second has only its
    // key, so its other columns are null.
    banco.executa(QString::fromUtf8(kTabela) +
                  QStringLiteral(";INSERT INTO REGISTRO VALUES ('01', 'Loja WHERE Centro', 7, 5000000000, 12.34,"
                                 " '2024-03-05 14:07:09', 1, 'ignorada');"
                                 "INSERT INTO REGISTRO (CODEMPRESA) VALUES ('02')"));
    TRegistroDao dao(banco.db());

    // The value itself contains WHERE, so the search works only if the condition still receives a
    // WHERE of its own.
    auto r = dao.buscaRegistroComo<TRegistroTeste>(QStringLiteral("NOME = 'Loja WHERE Centro'"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CodEmpresa, QStringLiteral("01"));
    EXPECT_EQ(r->Qtde, 7);
    EXPECT_EQ(r->Grande, 5000000000LL);
    EXPECT_DOUBLE_EQ(r->Valor, 12.34);
    EXPECT_EQ(r->Data, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(r->Ativo);

    // Bound values; null columns keep the empty value.
    r = dao.buscaRegistroComo<TRegistroTeste>(QStringLiteral("where CODEMPRESA = :COD"), {{QStringLiteral("COD"), QStringLiteral("02")}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Nome.isEmpty());
    EXPECT_EQ(r->Qtde, 0);
    EXPECT_FALSE(r->Data.isValid());

    // The parameter is compared as one value, quotes included, and no row has that code. Were it
    // pasted into the SQL text, its OR would be true for every row and an object would come back.
    EXPECT_FALSE(dao.buscaRegistro(QStringLiteral("CODEMPRESA = :COD"), {{QStringLiteral("COD"), QStringLiteral("x' OR '1'='1")}}));
}

TEST(GenericDAO, BuscaRegistroFalhas) {
    BancoTeste banco;
    banco.executa(QString::fromUtf8(kTabela));
    TRegistroDao vazia(banco.db());
    EXPECT_FALSE(vazia.buscaRegistro(QString()));  // an empty table: no object, no error

    // A null QString must be passed on purpose, since leaving the argument out would select
    // REGISTRO.
    TRegistroDao semTabela(banco.db(), QString());
    try {
        semTabela.buscaRegistro(QString());
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Entidade não definida."));
    }
    TRegistroDao inexistente(banco.db(), QStringLiteral("NAO_EXISTE"));
    try {
        inexistente.buscaRegistro(QString());
        FAIL();
    } catch (const Erro& e) {
        // Only the fixed start, which names the table, is compared; e.what() is printed if it
        // differs.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível retornar o registro da tabela NAO_EXISTE. ")))
            << e.what();
    }
}

// Fills an INSERT from a model, runs it and reads the row back with a plain query instead of the
// DAO, because the DAO gives the same empty property for a null column and for an empty one.
TEST(GenericDAO, PreencheParametrosGravaValores) {
    BancoTeste banco;
    banco.executa(QString::fromUtf8(kTabela));
    TRegistroDao dao(banco.db());

    struct Caso { QDateTime data; QVariant esperado; };
    // The first case loses its 870 milliseconds and is stored as 14:07:09. An invalid esperado
    // means that the column must be null.
    const Caso casos[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 870)), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {QDateTime(), QVariant()},                                        // empty date -> null
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QVariant()},        // day 0 -> null
    };
    int n = 0;
    for (const Caso& c : casos) {
        TRegistroTeste m;
        // Each round gets its own key, 1 to 3, so that the SELECT below finds the row just
        // written.
        m.CodEmpresa = QString::number(++n);
        // Empty but not null: a default QString would be null and would not test the same thing.
        m.Nome = QStringLiteral("");
        m.Grande = 9000000000LL;  // above 32 bits
        m.Ativo = true;
        m.Valor = 1.5;
        m.Data = c.data;
        TQueryBdeDbExpress q(banco.db());
        q.SQL() << QStringLiteral("INSERT INTO REGISTRO (CODEMPRESA, NOME, QTDE, GRANDE, VALOR, DATA, ATIVO)")
                << QStringLiteral("VALUES (:CODEMPRESA, :NOME, :QTDE, :GRANDE, :VALOR, :DATA, :ATIVO)");
        EXPECT_FALSE(dao.preencheParametros(q, m));
        q.ExecSQL();

        TQueryBdeDbExpress l(banco.db());
        l.SQL() << QStringLiteral("SELECT * FROM REGISTRO WHERE CODEMPRESA = :C");
        l.ParamByName(QStringLiteral("C")) = m.CodEmpresa;
        l.Open();
        EXPECT_FALSE(l.FieldByName(QStringLiteral("NOME")).isNull());  // empty text stays empty, not null
        EXPECT_EQ(l.FieldByName(QStringLiteral("GRANDE")).toLongLong(), 9000000000LL);
        EXPECT_EQ(l.FieldByName(QStringLiteral("ATIVO")).toInt(), 1);
        const QVariant data = l.FieldByName(QStringLiteral("DATA"));
        if (c.esperado.isValid()) EXPECT_EQ(data.toDateTime(), c.esperado.toDateTime());
        else EXPECT_TRUE(data.isNull());
    }
}

TEST(GenericDAO, ParametroSemPropriedadeEhErro) {
    BancoTeste banco;
    TRegistroDao dao(banco.db());
    TRegistroTeste m;
    TQueryBdeDbExpress q(banco.db());
    // RDB$DATABASE is Firebird's own system table, so no table has to be created. The error must
    // come while the parameters are filled, as the query is never run.
    q.SQL() << QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE 1 = :NAO_EXISTE");
    EXPECT_THROW(dao.preencheParametros(q, m), Erro);
}

namespace {
// Observacao is an ordinary QString although its column is a text BLOB, so the conversion is left
// to the DAO and the query.
class TPedidoTeste : public TModelo {
    Q_OBJECT
    Q_PROPERTY(int Id MEMBER Id)
    Q_PROPERTY(QString Observacao MEMBER Observacao)
public:
    int Id = 0;
    QString Observacao;
};
}  // namespace

TEST(GenericDAO, ParametroBlobNomeado) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE PEDIDOTESTE (ID INTEGER, OBSERVACAO BLOB SUB_TYPE TEXT)"));
    // Uses TGenericDAO directly: its three public fields are all the setup it needs, and no
    // subclass is required.
    TGenericDAO dao;
    dao.ClasseEntidade = TGenericDAO::classe<TPedidoTeste>();
    dao.Tabela = QStringLiteral("PEDIDOTESTE");
    dao.Conexao = banco.db();
    TPedidoTeste m;
    m.Id = 1;
    // 27 characters repeated 200 times make 5400, with accents and a long dash, so both a cut and
    // a wrong encoding would show in the comparison.
    m.Observacao = QStringLiteral("Entregar após às 14h — ação").repeated(200);
    TQueryBdeDbExpress q(banco.db());
    q.SQL() << QStringLiteral("INSERT INTO PEDIDOTESTE (ID, OBSERVACAO) VALUES (:ID, :OBSERVACAO)");
    dao.preencheParametros(q, m);
    q.ExecSQL();
    auto lido = dao.buscaRegistroComo<TPedidoTeste>(QStringLiteral("ID = 1"));
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Observacao, m.Observacao);
}

#include "genericdao_test.moc"
