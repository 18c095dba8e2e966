// The invoice look-ups of the stages against a real database: products (read
// once per run), and the outgoing invoice's complement, items, totals, the
// customer state's rule, the IPI base check and the import-order check.

#include "support/modulosintegra.h"

#include <QSqlField>
#include <gtest/gtest.h>

namespace {

struct Modulo : ModuloSintegra {
    explicit Modulo(const QString& dados) : ModuloSintegra(dados, {.mostraMensagens = true}) {}
};

const QString kProdutos = QStringLiteral(
    "INSERT INTO PRODUTO (CODPROD, ALIQICMSREG00) VALUES ('000010', 18);"
    "INSERT INTO PRODUTO (CODPROD, ALIQICMSREG00) VALUES ('000020', NULL);"
    "INSERT INTO TANQUES (CODTANQUE, CODPROD, CODTABSEF) VALUES ('T1', '000010', '08512')");

}  // namespace

TEST(SintegraConsultasNotas, ProdutosLidosUmaVezPorExecucao) {
    Modulo m(kProdutos);
    EXPECT_EQ(m->VerificaProduto("000010"), "000010");
    EXPECT_EQ(m->VerificaProduto("999999"), "P00001");
    EXPECT_EQ(m->Mensagens(), QStringList{"Produto 999999 Não Encontrado !!!\rSera gerado como PRODUTO AVULSO"});
    EXPECT_EQ(m->CodigoTabSef("000010"), "08512");
    EXPECT_TRUE(m->CodigoTabSef("000020").isEmpty());
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("000010"), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("000020"), 0);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("999999"), 0);

    // Within the run the answers are those first read...
    m.banco.executa(QStringLiteral(
        "DELETE FROM TANQUES; UPDATE PRODUTO SET ALIQICMSREG00 = 7; DELETE FROM PRODUTO WHERE CODPROD = '000010'"));
    EXPECT_EQ(m->VerificaProduto("000010"), "000010");
    EXPECT_EQ(m->CodigoTabSef("000010"), "08512");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("000020"), 0);
    // ... and a new run reads them again.
    m->LimpaTabelas();
    EXPECT_EQ(m->VerificaProduto("000010"), "P00001");
    EXPECT_TRUE(m->CodigoTabSef("000010").isEmpty());
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("000020"), 7);
}

namespace {

const QString kSaida = QStringLiteral(
    "INSERT INTO ESTADOS (ESTADO, DESCABATEICMS) VALUES ('RJ', 1);"
    "INSERT INTO ESTADOS (ESTADO, DESCABATEICMS) VALUES ('SP', 0);"
    "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
    "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C2', 'SP');"
    "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('060', '1');"
    "INSERT INTO PRODUTO (CODPROD, SUBSTRIB, SUBSTRIBSAIDA, LUCROSUBSTRIB) VALUES ('P1', 'S', 'S', 35);"
    "INSERT INTO PARANF (CALCBASEICMSIMPORTACAO) VALUES (2);"
    // Invoice 500 kept under the letter form of its series ("1" -> "01").
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '500', '01', 'C1');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, QTDEUNIDPADRAO, PRECOUNIT,"
    " DESCONTOVLR, TOTDESCITEM, DESCRATEADO, TOTALRATEADO, ALIQICM, CODTRIBUT)"
    " VALUES ('01', '500', '01', 2, 'P1', 4, 2, 10, 0.5, 0, NULL, 38, 0, '060');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, QTDEUNIDPADRAO, PRECOUNIT,"
    " DESCONTOVLR, TOTDESCITEM, DESCRATEADO, TOTALRATEADO, ALIQICM, CODTRIBUT)"
    " VALUES ('01', '500', '01', 1, 'P9', 3, 0, 5, 1, 2.5, 1, 12.5, 18, '999');"
    // Invoice 600 of an older database, under the series as typed; same
    // number of another branch.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '600', '1', 'C2');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
    " VALUES ('01', '600', '1', 1, 'P1', 1, 7);"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('02', '500', '01', 'C2');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, TOTALRATEADO)"
    " VALUES ('02', '500', '01', 1, 'P1', 1, 7, 1000);"
    "INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, CGCCPF, INSCEST, ESTADO)"
    " VALUES ('01', '500', '01', 'Destinatário', '12345678000195', 'ISENTO', 'RJ');"
    "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '500', '01', '56', '77');"
    "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '600', '01', '51', '78')");

}  // namespace
