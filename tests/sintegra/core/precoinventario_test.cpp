// The inventory's prices stored for the SPED Fiscal, on a real database:
// every product's last price of the branch, materials left out, batches of
// 500 that stay when a later row fails.

#include "sintegra/core/precoinventario.h"

#include "data/conexao.h"
#include "support/bancoteste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Code and price are what the tests vary; the date and the quantity of 1 are fixed.
TRegistro74 registro74(const QString& codigo, double preco) {
    TRegistro74 r;
    r.DataInventario = QDate(2024, 1, 31);
    r.CodProd = codigo;
    r.Quantidade = 1;
    r.Preco = preco;
    return r;
}

// Gives one text per COMPPROD row, "company product price", in a fixed order so that whole lists
// can be compared. A NULL price shows as "-", which keeps a row never priced apart from one priced
// at zero.
QStringList precos(BancoTeste& banco) {
    QSqlDatabase db = banco.db();
    QSqlQuery q(db);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(
        q.exec(QStringLiteral("SELECT CODEMPRESA, CODPROD, PRECOINVETARIOSINTEGRA FROM COMPPROD "
                              "ORDER BY CODEMPRESA, CODPROD, CODGRADE")));
    QStringList r;
    while (q.next())
        r << QStringLiteral("%1 %2 %3")
                 .arg(q.value(0).toString(), q.value(1).toString(),
                      q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
    return r;
}

TEST(PrecoInventario, UltimoPrecoDaFilialSemMateriais) {
    BancoTeste banco;
    // One row for each rule: a product of the branch, a material (M20) of the same branch, and the
    // same product in branch 02, which must stay without a price.
    banco.executa(
        QStringLiteral("INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '10', '000');"
                       "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', 'M20', '000');"
                       "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('02', '10', '000')"));
    // Product 10 comes twice, 2.125 and then 2.5, and the later one must be what is stored.
    TTabela74 tabela;
    tabela.Adiciona(registro74(QStringLiteral("10"), 2.125));
    tabela.Adiciona(registro74(QStringLiteral("M20"), 1.5));
    tabela.Adiciona(registro74(QStringLiteral("10"), 2.5));
    QSqlDatabase db = banco.db();
    QStringList vistos;
    // The callback sees each record of the table, the material and the repeated product included,
    // although M20 gets no price.
    GravaPrecosInventario(db, QStringLiteral("01"), tabela, [&](const TRegistro74& r) { vistos << r.CodProd; });
    EXPECT_EQ(vistos, (QStringList{"10", "10", "M20"}));  // the table's order
    EXPECT_EQ(precos(banco), (QStringList{"01 10 2.5", "01 M20 -", "02 10 -"}));
    // The function must end its own transaction before it returns.
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
}

// Statements with ';' inside (blocks, triggers), run whole.
void executaInteiro(BancoTeste& banco, const QString& sql) {
    QSqlDatabase db = banco.db();
    QSqlQuery q(db);
    // A fatal assertion leaves this helper and not the test that called it.
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
}

TEST(PrecoInventario, FalhaGuardaOsLotesAnterioresELevantaOErro) {
    BancoTeste banco;
    // Codes run from 000001 to 000600, padded with zeros so that their text order is also their
    // number order.
    executaInteiro(
        banco,
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 600) DO BEGIN "
                       "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', LPAD(:I, 6, '0'), '000'); "
                       "I = I + 1; END END"));
    executaInteiro(banco, QStringLiteral("CREATE EXCEPTION E_PRECO_RECUSADO 'Preço recusado.'"));
    // The exception has to exist before the trigger that names it. The trigger fires on updates,
    // so the 600 inserts above are not touched by it, and it refuses row 550, inside the second
    // batch.
    executaInteiro(banco, QStringLiteral("CREATE TRIGGER T_PRECO_RECUSADO FOR COMPPROD BEFORE UPDATE AS BEGIN "
                                         "IF (NEW.CODPROD = '000550') THEN EXCEPTION E_PRECO_RECUSADO; END"));
    TTabela74 tabela;
    // The same six-digit codes as the rows inserted above; product i gets price i.
    for (int i = 1; i <= 600; ++i) tabela.Adiciona(registro74(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), i));
    QSqlDatabase db = banco.db();
    try {
        GravaPrecosInventario(db, QStringLiteral("01"), tabela);
        // Reached when nothing was thrown, which is itself the failure.
        ADD_FAILURE() << "sem erro";
    } catch (const std::exception& e) {
        // The prefix alone is checked, since the rest carries the database's own text.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Problemas ao Atualizar o Preco Sintegra: ")))
            << e.what();
    }
    // The transaction of the failed batch must be closed too, not left open on the connection.
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT COUNT(*), MAX(CODPROD) FROM COMPPROD WHERE PRECOINVETARIOSINTEGRA IS NOT NULL")));
    ASSERT_TRUE(q.next());
    // Rows 1 to 500 were committed as the first batch. Rows 501 to 549 had been updated before 550
    // failed, and go back with it. With unique padded codes, a count of 500 and a highest code of
    // 000500 mean exactly the first batch.
    EXPECT_EQ(q.value(0).toInt(), 500);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("000500"));
}

}  // namespace
