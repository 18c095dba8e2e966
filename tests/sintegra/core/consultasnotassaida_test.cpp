// Look-ups of the outgoing invoice stage: items under either form of the
// series, the IPI base check, product and state answers kept for the run,
// the series code of electronic invoices, the blank CFOP warning.

#include "base/erro.h"
#include "sintegra/core/converteserie.h"
#include "sintegra/core/etapanotassaida.h"
#include "support/modulosintegra.h"

#include <gtest/gtest.h>

namespace {

struct Modulo : ModuloSintegra {
    explicit Modulo(const QString& dados = QString()) : ModuloSintegra(dados, {.mostraMensagens = true}) {}
};

}  // namespace

TEST(SintegraConsultasSaida, ItensPelaSerieNormalizadaOuComoEsta) {
    Modulo m(QStringLiteral(
        "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('40', '0');"
        "INSERT INTO PRODUTO (CODPROD, SUBSTRIBSAIDA, SUBSTRIB, LUCROSUBSTRIB) VALUES ('100', 'S', 'N', 30);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODTRIBUT, QUANTIDADE, PRECOUNIT, QTDEUNIDPADRAO,"
        " DESCONTOVLR, DESCRATEADO) VALUES ('01', '000001', '01', '100', '40', 12, 1.5, 2, 0.1, 0.3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, QUANTIDADE, PRECOUNIT, TOTDESCITEM)"
        " VALUES ('01', '000001', '01', '999', 2, 10, 4);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('01', '000002', '1', '100', 1, 5);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('02', '000001', '01', '100', 1, 5)"));
    const auto itens = m->AbreItensNfSaida("000001", "1");
    ASSERT_EQ(itens.size(), 2u);
    const QSqlRecord& a = itens[0];
    EXPECT_DOUBLE_EQ(a.value("TOTAL").toDouble(), 18);
    EXPECT_DOUBLE_EQ(a.value("PRECOUNIDPADRAO").toDouble(), 9);
    EXPECT_DOUBLE_EQ(a.value("TOTDESC").toDouble(), 1.5);   // 0.1 x 12 + 0.3
    EXPECT_EQ(a.value("ISENTOOUTRAS").toString(), "0");
    EXPECT_EQ(a.value("SUBSTRIBSAIDA").toString(), "S");
    EXPECT_EQ(a.value("PRODUTOSUBSTRIB").toString(), "N");
    EXPECT_DOUBLE_EQ(a.value("PRODUTOLUCROSUBSTRIB").toDouble(), 30);
    const QSqlRecord& b = itens[1];
    EXPECT_DOUBLE_EQ(b.value("PRECOUNIDPADRAO").toDouble(), 10);
    EXPECT_DOUBLE_EQ(b.value("TOTDESC").toDouble(), 4);
    EXPECT_TRUE(b.value("ISENTOOUTRAS").isNull());

    // Stored under the series as typed: found in the same read.
    EXPECT_EQ(m->AbreItensNfSaida("000002", "1").size(), 1u);
    EXPECT_TRUE(m->AbreItensNfSaida("000003", "1").empty());
    EXPECT_TRUE(m->NotaSaidaTemItens("000002", "1"));
    EXPECT_FALSE(m->NotaSaidaTemItens("000001", "1"));   // as stored only
}

// An invoice of series "1" is not the invoice of series "01": each look-up
// of an invoice finds that invoice, whichever form of the series it keeps.
TEST(SintegraConsultasSaida, SerieComoANotaGuarda) {
    Modulo m(QStringLiteral(
        // Invoice 000005 twice: series "1" (customer in RJ, with its one item
        // and its printer order) and series "01" (customer in SP, two items).
        "INSERT INTO ESTADOS (ESTADO, DESCABATEICMS) VALUES ('RJ', 1);"
        "INSERT INTO ESTADOS (ESTADO, DESCABATEICMS) VALUES ('SP', 0);"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C2', 'SP');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000005', '1', 'C1');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000005', '01', 'C2');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000005', '1', 1, 'A', 1, 5, 1, 2);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000005', '01', 1, 'B', 1, 7, 1, 3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('01', '000005', '01', 2, 'C', 1, 7);"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000005', '1', 'A', '56');"
        // Invoice 000006 of series "1" whose items and order the suite keeps
        // under the normal form "01".
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000006', '1', 'C1');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000006', '01', 1, 'D', 1, 9, 1, 4);"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000006', '01', 'B', '56')"));
    struct Caso {
        const char *numero, *serie;
        QStringList produtos;
        bool abate, pedido;
        double desonerado;
    };
    const Caso casos[] = {
        {"000005", "1", {"A"}, true, true, 2},
        {"000005", "01", {"B", "C"}, false, false, 3},
        {"000006", "1", {"D"}, true, true, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + " " + c.serie);
        QStringList produtos;
        for (const QSqlRecord& r : m->AbreItensNfSaida(c.numero, c.serie)) produtos << r.value("CODPROD").toString();
        produtos.sort();
        EXPECT_EQ(produtos, c.produtos);
        EXPECT_EQ(m->DescAbateICMSEstado(c.numero, c.serie), c.abate);
        EXPECT_EQ(m->NotaPedidoImportacao("01", c.numero, c.serie), c.pedido);
        EXPECT_DOUBLE_EQ(m->TotalIcmsDesonerado("01", c.numero, c.serie), c.desonerado);
    }
}

TEST(SintegraConsultasSaida, BaseDeIPIConfere) {
    Modulo m;
    m->UsarIPI = true;
    // Total 230 = goods 200 + IPI 20 + freight 10 (no IPI on the freight).
    const QSqlRecord nota = registro({{"GERALIVROIPI", "1"}, {"TOTALIPI", 20.0}, {"TOTALNF", 230.0},
                                      {"TOTALICMSSUBSTRIB", 0.0}, {"OUTRASDESPESAS", 0.0},
                                      {"OUTRASDESPESASTRIBUTADAS", "N"}, {"FRETE", 10.0}, {"IPIINCIDEFRETE", "N"},
                                      {"BASEIPI", 200.0}});
    const QSqlRecord comDesconto = registro({{"TOTDESC", 5.0}});
    EXPECT_TRUE(m->BaseIPIConfere(nota, comDesconto));
    QSqlRecord maior = nota;
    maior.setValue("BASEIPI", 200.01);
    EXPECT_FALSE(m->BaseIPIConfere(maior, comDesconto));
    EXPECT_TRUE(m->BaseIPIConfere(maior, registro({{"TOTDESC", 0.0}})));
    QSqlRecord semLivro = maior;
    semLivro.setValue("GERALIVROIPI", "2");
    EXPECT_TRUE(m->BaseIPIConfere(semLivro, comDesconto));
    m->UsarIPI = false;
    EXPECT_TRUE(m->BaseIPIConfere(maior, comDesconto));
}

TEST(SintegraConsultasSaida, ProdutosEEstadosGuardadosNaExecucao) {
    Modulo m(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD, ALIQICMSREG00) VALUES ('100', 18);"
        "INSERT INTO TANQUES (CODTANQUE, CODPROD, CODTABSEF) VALUES ('T1', '100', '00123');"
        "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('RJ', 12);"
        "INSERT INTO ESTADOS (ESTADO) VALUES ('MG');"
        "INSERT INTO PARANF (CALCBASEICMSIMPORTACAO) VALUES (NULL);"
        "INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S')"));
    EXPECT_EQ(m->VerificaProduto("100"), "100");
    EXPECT_EQ(m->VerificaProduto("x'1"), "P00001");
    EXPECT_EQ(m->Mensagens(), QStringList{"Produto x'1 Não Encontrado !!!\rSera gerado como PRODUTO AVULSO"});
    EXPECT_EQ(m->CodigoTabSef("100"), "00123");
    EXPECT_EQ(m->CodigoTabSef("200"), "");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("100"), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("200"), 0);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("RJ"), 12);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("MG"), 0);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("  "), 0);
    EXPECT_EQ(m->CalcBaseICMSImportacao(), 0);
    EXPECT_TRUE(m->UsaICMSFreteEstado());

    // Asked again in the run: from what was kept, not from the database.
    m.banco.executa(QStringLiteral("DELETE FROM TANQUES; DELETE FROM PRODUTO; DELETE FROM ESTADOS"));
    EXPECT_EQ(m->VerificaProduto("100"), "100");
    EXPECT_EQ(m->CodigoTabSef("100"), "00123");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("100"), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("RJ"), 12);
    // A new run asks anew.
    m->LimpaTabelas();
    EXPECT_EQ(m->VerificaProduto("100"), "P00001");
    EXPECT_EQ(m->CodigoTabSef("100"), "");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("RJ"), 0);
}

TEST(SintegraConsultasSaida, ComplementoPedidoEAbatimentoDoEstado) {
    Modulo m(QStringLiteral(
        "INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, CGCCPF, INSCEST, ESTADO)"
        " VALUES ('01', '000001', '01', 'Outro', '1', 'ISENTO', 'RJ');"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000001', '01', 'A', '56');"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000002', '01', 'A', '51');"
        "INSERT INTO ESTADOS (ESTADO, DESCABATEICMS) VALUES ('RJ', 1);"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C2', 'SP');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000001', '01', 'C1');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000002', '1', 'C1');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000003', '01', 'C2')"));
    const auto c = m->BuscaComplNf("01", "000001", "01");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->value("NOME").toString(), "Outro");
    EXPECT_EQ(c->value("ESTADO").toString(), "RJ");
    EXPECT_FALSE(m->BuscaComplNf("01", "000002", "01").has_value());
    EXPECT_TRUE(m->NotaPedidoImportacao("01", "000001", "1"));   // the series normalised
    EXPECT_TRUE(m->NotaPedidoImportacao("01", "000001", "01"));
    EXPECT_FALSE(m->NotaPedidoImportacao("01", "000002", "1"));
    // The invoice's row under its series as it keeps it.
    EXPECT_TRUE(m->DescAbateICMSEstado("000001", "01"));
    EXPECT_TRUE(m->DescAbateICMSEstado("000002", "1"));
    EXPECT_FALSE(m->DescAbateICMSEstado("000003", "01"));
    EXPECT_FALSE(m->DescAbateICMSEstado("000004", "01"));
}

// The stage reads the period's invoices once and takes each invoice's items,
// orders, relieved ICMS and alternate recipient by number and series, with
// the rules of the look-ups of one invoice above.
TEST(SintegraConsultasSaida, NotasDoPeriodoPelaSerieComoANotaGuarda) {
    Modulo m(QStringLiteral(
        "INSERT INTO CDOPERC (CODOPER) VALUES (1);"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C2', 'SP');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000005', '1', 'C1', 1, '2024-02-10');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000005', '01', 'C2', 1, '2024-02-10');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000005', '1', 1, 'A', 1, 5, 1, 2);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000005', '01', 1, 'B', 1, 7, 1, 3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('01', '000005', '01', 2, 'C', 1, 7);"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000005', '1', 'A', '56');"
        "INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, CGCCPF, INSCEST, ESTADO)"
        " VALUES ('01', '000005', '01', 'Outro', '1', 'ISENTO', 'MG');"
        // Items and order kept under the normal form "01" of series "1".
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000006', '1', 'C1', 1, '2024-02-11');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000006', '01', 1, 'D', 1, 9, 1, 4);"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000006', '01', 'B', '56');"
        // An order of another type, and items of another branch.
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000007', '01', 'C2', 1, '2024-02-12');"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000007', '01', 'C', '51');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('02', '000007', '01', 1, 'E', 1, 5)"));
    m->DataInicial = QStringLiteral("01/02/2024");
    m->DataFinal = QStringLiteral("29/02/2024");
    sintegra::TNotasSaidaPeriodo notas;
    notas.Le(*m.dm);
    ASSERT_EQ(notas.Cabecalhos().size(), 4u);
    struct Caso {
        const char *numero, *serie;
        QStringList produtos;
        bool temItens, pedido;
        double desonerado;
        const char* complemento;
    };
    const Caso casos[] = {
        {"000005", "1", {"A"}, true, true, 2, nullptr},
        {"000005", "01", {"B", "C"}, true, false, 3, "MG"},
        {"000006", "1", {"D"}, false, true, 4, nullptr},
        {"000007", "01", {}, false, false, 0, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + " " + c.serie);
        const auto itens = notas.Itens(c.numero, c.serie);
        QStringList produtos;
        for (const sintegra::TItemNotaSaida* i : itens) produtos << i->CodProd;
        produtos.sort();
        EXPECT_EQ(produtos, c.produtos);
        EXPECT_EQ(notas.TemItens(c.numero, c.serie), c.temItens);   // as stored only
        EXPECT_EQ(notas.PedidoImportacao(c.numero, c.serie), c.pedido);
        EXPECT_DOUBLE_EQ(sintegra::TNotasSaidaPeriodo::IcmsDesonerado(itens), c.desonerado);
        const sintegra::TComplementoNotaSaida* complemento = notas.Complemento(c.numero, c.serie);
        if (c.complemento) {
            ASSERT_NE(complemento, nullptr);
            EXPECT_EQ(complemento->Estado, c.complemento);
            EXPECT_EQ(complemento->Nome, "Outro");
        } else {
            EXPECT_EQ(complemento, nullptr);
        }
    }
    // Series "1" with the order under "01": also found as "01".
    EXPECT_TRUE(notas.PedidoImportacao("000006", "01"));
}

TEST(SintegraConsultasSaida, SerieDaNotaEletronica) {
    const std::pair<const char*, const char*> casos[] = {
        {"91", "901"}, {"95", "905"}, {"910", "901"}, {"1", ""}, {"12", ""}, {"", ""}, {"9", ""}};
    for (const auto& [serie, esperado] : casos)
        EXPECT_EQ(TClassGerarXmlNfe::ConverteSerie(serie), QString::fromLatin1(esperado)) << serie;
}

TEST(SintegraConsultasSaida, CfopEmBranco) {
    Modulo m;
    m->NotaNumero = "000123";
    for (const char* cfop : {"5102", "5102/", "", " / ", "/"}) m->VerificaCFOPNota(cfop);
    EXPECT_EQ(m->Mensagens(), QStringList{"Atenção!!!\rO CFOP da nota 000123 está em branco."});
}
