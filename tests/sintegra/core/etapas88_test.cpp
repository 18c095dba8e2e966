// The gathering of the 88 registers: a month without incoming or outgoing
// invoices (88SME, 88SMS), the products' bar codes (88EAN), the products
// returned from fiscal-printer sales (88DV), the substitution-tax stock and
// the entries behind it (88STES, 88STITNF), and the same two registers of
// the Minas Gerais decree.

#include "base/datas.h"
#include "base/erro.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/etapasgeracao.h"
#include "support/modulosintegra.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TOpcoesGeracao opcoes() { return opcoesDoPeriodo(); }

QString filial(const char* estado = "SP") {
    return QStringLiteral(
               "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, ESTADO) "
               "VALUES ('01', 'Loja', '12345678000195', '110042490114', '%1');"
               "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('SP', 18);")
        .arg(QLatin1String(estado));
}

// A stock movement (the customer's order as its document, when given).
QString movimento(const char* empresa, const char* produto, const char* dia, int sequencia, const char* tipo,
                  double anterior, double quantidade, const char* pedido = nullptr) {
    return QStringLiteral(
               "INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, "
               "QUANTIDADE, PRECOMEDIO, PRECOCUSTO, TIPOAGENTE, DOCUMENTO) "
               "VALUES ('%1', '%2', '001', '%3', %4, '%5', %6, %7, 10, 10, %8, %9);")
        .arg(QLatin1String(empresa), QLatin1String(produto), QLatin1String(dia))
        .arg(sequencia)
        .arg(QLatin1String(tipo))
        .arg(anterior)
        .arg(quantidade)
        .arg(pedido ? QStringLiteral("'C'") : QStringLiteral("NULL"),
             pedido ? QStringLiteral("'%1'").arg(QLatin1String(pedido)) : QStringLiteral("NULL"));
}

using Modulo = ModuloSintegra;

QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

TEST(SintegraRegistros88Reunidos, OrdemDasEtapas) {
    TOpcoesGeracao o = opcoes();
    o.reg88SME = o.reg88SMS = o.reg88EAN = o.reg88DV = o.reg88STETSTITNF = true;
    o.GNRE = true;
    EXPECT_EQ(EtapasDaExecucao(o), (QStringList{"VerificaCRZZerado", "GeraRegistro55", "VerificaSemEntradas",
                                                "VerificaSemSaidas", "VerificaCodigoBarras", "VerificaDevolucoes",
                                                "VerificaEstoqueST"}));
    // The MG decree gathers 88STES and 88STITNF in its own way.
    o.GeraDecreto47547 = true;
    EXPECT_EQ(EtapasDaExecucao(o).mid(5), (QStringList{"VerificaDevolucoes", "VerificaDecretoMG"}));
    o = opcoes();
    o.GeraDecreto47547 = true;
    EXPECT_EQ(EtapasDaExecucao(o), (QStringList{"VerificaCRZZerado", "VerificaDecretoMG"}));
}

TEST(SintegraRegistros88Reunidos, MesSemEntradasOuSemSaidas) {
    const QString operacoes = QStringLiteral(
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS) VALUES (1, '1');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS) VALUES (2, '2');");
    auto entrada = [](const char* empresa, const char* serie, int oper, const char* data) {
        return QStringLiteral("INSERT INTO NFENTRC (CODEMPRESA, NUMERONF, CODFORNEC, SERIE, DT_ENTRADA, CODOPER) "
                              "VALUES ('%1', '10', 'F1', '%2', '%3', %4);")
            .arg(QLatin1String(empresa), QLatin1String(serie), QLatin1String(data))
            .arg(oper);
    };
    auto saida = [](const char* empresa, const char* serie, int oper, const char* data) {
        return QStringLiteral("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CODOPER) "
                              "VALUES ('%1', '20', '%2', '%3', %4);")
            .arg(QLatin1String(empresa), QLatin1String(serie), QLatin1String(data))
            .arg(oper);
    };
    struct Caso {
        const char* nome;
        QString dados;
        bool sme, sms;
    };
    const Caso casos[] = {
        {"nada no mes", {}, true, true},
        {"entrada normal", entrada("01", "1", 1, "2024-02-10"), false, true},
        {"so serie A", entrada("01", "A", 1, "2024-02-10") + saida("01", "A", 1, "2024-02-10"), true, true},
        // An operation kept out of the books: no entry, but a sale.
        {"fora dos livros", entrada("01", "1", 2, "2024-02-10") + saida("01", "1", 2, "2024-02-10"), true, false},
        {"outra filial e outro mes",
         entrada("02", "1", 1, "2024-02-10") + entrada("01", "2", 1, "2024-03-01") + saida("02", "1", 1, "2024-02-10"),
         true, true},
        {"saida normal", saida("01", "1", 1, "2024-02-29"), true, false},
    };
    for (const Caso& c : casos) {
        Modulo m(filial() + operacoes + c.dados);
        TOpcoesGeracao o = opcoes();
        o.reg88SME = o.reg88SMS = true;
        ASSERT_TRUE(m->GeraRegistros(o)) << c.nome;
        ASSERT_EQ(m->Tipo88SME.Quantidade(), c.sme ? 1 : 0) << c.nome;
        ASSERT_EQ(m->Tipo88SMS.Quantidade(), c.sms ? 1 : 0) << c.nome;
        if (c.sme) {
            EXPECT_EQ(m->Tipo88SME.begin()->CNPJ, "12345678000195");
            EXPECT_EQ(m->Tipo88SME.begin()->Mensagem, "Sem Movimentos de Entradas");
        }
        if (c.sms) {
            EXPECT_EQ(m->Tipo88SMS.begin()->Mensagem, "Sem Movimentos de Saídas");
        }
    }
    // Only the options asked for.
    Modulo m(filial());
    TOpcoesGeracao o = opcoes();
    o.reg88SMS = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    EXPECT_TRUE(m->Tipo88SME.Vazia());
    EXPECT_EQ(m->Tipo88SMS.Quantidade(), 1);
}

TEST(SintegraRegistros88Reunidos, CodigoDeBarrasDosProdutosMovimentadosEEmEstoque) {
    Modulo m(filial() +
             QStringLiteral(
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, REFERENCIA, REFFABRICANTE) "
                 "VALUES ('P1', 'Pastilha de freio', 'JG', '7891000100103', 'ABC');"
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, REFERENCIA) "
                 "VALUES ('P2', 'Filtro de óleo', 'UN', '78912345');"
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, REFERENCIA) VALUES ('P3', 'Sem estoque', 'UN', '1');"
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, REFERENCIA) VALUES ('P4', 'Outra filial', 'UN', '2');"
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, REFERENCIA) VALUES ('P5', 'Depois', 'UN', '3');"
                 // P1 moved in the period and in stock: one line.
                 "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, ESTOQUE) VALUES ('01', 'P1', '001', 5);"
                 "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, ESTOQUE) VALUES ('01', 'P1', '002', 2);"
                 // P2 in stock only; P3 moved before the period without stock.
                 "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, ESTOQUE) VALUES ('01', 'P2', '001', 3);"
                 "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, ESTOQUE) VALUES ('01', 'P3', '001', 0);"
                 "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, ESTOQUE) VALUES ('02', 'P4', '001', 9);"
                 "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, ESTOQUE) VALUES ('01', 'P5', '001', 9);") +
             movimento("01", "P1", "2024-01-10", 1, "01", 0, 5) + movimento("01", "P1", "2024-02-10", 1, "51", 5, 1) +
             movimento("01", "P2", "2024-01-05", 1, "01", 0, 3) + movimento("01", "P3", "2024-01-05", 1, "01", 0, 3) +
             movimento("02", "P4", "2024-02-05", 1, "01", 0, 9) +
             // Moved only after the period.
             movimento("01", "P5", "2024-03-05", 1, "01", 0, 9));
    auto linhas = [&] {
        QStringList r;
        for (const TRegistro88EAN& l : m->Tipo88EAN)
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.CodProd)
                     .arg(l.Versao)
                     .arg(l.CodigoBarras.Texto(), l.Descricao.Texto(), l.Unidade.Texto());
        return r;
    };
    TOpcoesGeracao o = opcoes();
    o.reg88EAN = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    EXPECT_EQ(linhas(), (QStringList{"P1 13 7891000100103 Pastilha de freio JG", "P2 8 78912345 Filtro de óleo UN"}));
    EXPECT_TRUE(m->Tipo88EAN.begin()->CNPJ.isEmpty());
    // Each has its register 75 line, the product only in stock too.
    QStringList produtos75;
    for (const TRegistro75& l : m->Tipo75) produtos75 << l.CodProd;
    EXPECT_EQ(produtos75, (QStringList{"P1", "P2"}));

    // With the manufacturer's reference as the bar code, the version is its
    // length (the code the line carries).
    o.UsaRefFabricanteCodBarra = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    EXPECT_EQ(linhas(), (QStringList{"P1 3 ABC Pastilha de freio JG", "P2 0  Filtro de óleo UN"}));
}

namespace {

// A return order of branch 01 undoing receipt 000201 of point of sale 0001,
// invoiced by invoice 001539; the receipt has two lines of the product (on
// two printers), closed on 05/02.
const QString kDevolucao = QStringLiteral(
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('C1', 'Oficina', '45.997.418/0001-53');"
    "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPEDIDODEVOLUCAO, TIPOPEDIDODEVOLUCAO, "
    "FATURADO, DATAPEDIDO) VALUES ('01', '51', 'R1', 'C1', '1000201', '56', 'S', '2024-02-10');"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CODCLIENTE, CODPEDIDO, TIPOPEDIDO) "
    "VALUES ('01', '001539', '1', '2024-02-10', 'C1', 'R1', '51');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, VLRBASEICMS, VLRICMS) "
    "VALUES ('01', '001539', '1', 1, '000101', 2.5, 45.9, 45.9, 8.26);"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD) VALUES ('01', '0001', '000201', 1, '0001', '000101');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD) VALUES ('01', '0001', '000201', 2, '0001', '000102');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD) VALUES ('01', '0001', '000201', 3, '0002', '000101');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD) VALUES ('02', '0001', '000201', 4, '0001', '000101');"
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO) VALUES ('01', '0001', '000201', '2024-02-05');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) "
    "VALUES ('01', '001', '049048048048053050049049048048048049048049048049057048069066');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) "
    "VALUES ('01', '002', '050048048048057051048048048048048048082066051049054048082068');");

// Another return order, invoiced by invoice numero.
QString pedidoDevolucao(const char* codigo, const char* numero, const char* devolucao, const char* tipoDevolucao,
                        const char* faturado, const char* data) {
    return QStringLiteral(
               "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPEDIDODEVOLUCAO, "
               "TIPOPEDIDODEVOLUCAO, FATURADO, DATAPEDIDO) VALUES ('01', '51', '%1', 'C1', '%3', '%4', '%5', '%6');"
               "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CODCLIENTE, CODPEDIDO, TIPOPEDIDO) "
               "VALUES ('01', '%2', '1', '%6', 'C1', '%1', '51');"
               "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE) "
               "VALUES ('01', '%2', '1', 1, '000101', 1);")
        .arg(QLatin1String(codigo), QLatin1String(numero), QLatin1String(devolucao), QLatin1String(tipoDevolucao),
             QLatin1String(faturado), QLatin1String(data));
}

QStringList linhas88DV(const TDMSintegra& dm) {
    QStringList r;
    for (const TRegistro88DV& l : dm.Tipo88DV)
        r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 [%10] %11 %12 %13 %14")
                 .arg(dia(l.DataEmissao), l.Serie)
                 .arg(l.Numero)
                 .arg(l.Cupom)
                 .arg(l.DataMovimento.isValid() ? dia(l.DataMovimento) : QStringLiteral("sem data"))
                 .arg(l.Item)
                 .arg(l.CodProd)
                 .arg(l.Quantidade)
                 .arg(l.COO)
                 .arg(l.NumSerie, l.CNPJ)
                 .arg(l.PrecoUnit)
                 .arg(l.BaseICMS)
                 .arg(l.ValorICMS);
    return r;
}

}  // namespace

TEST(SintegraRegistros88Reunidos, DevolucoesDeVendasDoECF) {
    Modulo m(filial() + kDevolucao +
             // Not taken: another kind of returned sale, not invoiced, out of
             // the period.
             pedidoDevolucao("R2", "2", "1000201", "55", "S", "2024-02-11") +
             pedidoDevolucao("R3", "3", "1000201", "56", "N", "2024-02-11") +
             pedidoDevolucao("R4", "4", "1000201", "56", "S", "2024-03-01") +
             // A receipt without its closing nor its printer.
             pedidoDevolucao("R5", "5", "12000202", "56", "S", "2024-02-12") +
             QStringLiteral("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD) "
                            "VALUES ('01', '0012', '000202', 1, '0009', '000101');"));
    TOpcoesGeracao o = opcoes();
    o.reg88DV = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    // In the order of the invoice numbers. Both lines of the product,
    // dated by the closing and with the printer of the first line; the
    // invoice item's quantity, price and ICMS.
    EXPECT_EQ(linhas88DV(*m.dm),
              (QStringList{"12/02/2024 1 5 202 sem data 1 000101 1 0 [] 45997418000153 0 0 0",
                           "10/02/2024 1 1539 201 05/02/2024 1 000101 2.5 0 [BE091010100011250001] 45997418000153 45.9 45.9 8.26",
                           "10/02/2024 1 1539 201 05/02/2024 3 000101 2.5 0 [BE091010100011250001] 45997418000153 45.9 45.9 8.26"}));
    for (const TRegistro88DV& l : m->Tipo88DV) EXPECT_FALSE(l.DataGerencialDV.isValid());
}

TEST(SintegraRegistros88Reunidos, DevolucaoSemPdvECupomParaAGeracao) {
    for (const char* codigo : {"000201", "X000201", "201"}) {
        Modulo m(filial() + kDevolucao + QStringLiteral("UPDATE PEDIDOC SET CODPEDIDODEVOLUCAO = '%1'").arg(codigo));
        TOpcoesGeracao o = opcoes();
        o.reg88DV = true;
        try {
            (void)m->GeraRegistros(o);
            ADD_FAILURE() << codigo;
        } catch (const ErroConversao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("O pedido de devolução R1 não indica o PDV e o cupom da venda "
                                                   "devolvida (\"%1\"): são esperados o número do PDV seguido dos "
                                                   "seis algarismos do cupom.")
                                        .arg(codigo));
        }
    }
}

namespace {

// An incoming item of branch 01 from supplier F1 (São Paulo).
QString entrada(const char* numero, const char* data, const char* produto, const QString& colunas,
                const QString& valores) {
    return QStringLiteral(
               "INSERT INTO NFENTRC (CODEMPRESA, NUMERONF, CODFORNEC, SERIE, MODELO, DT_ENTRADA) "
               "VALUES ('01', '%1', 'F1', '1', '55', '%2');"
               "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD, CODGRADE, CFOP, CODTRIBUT%4) "
               "VALUES ('01', '%1', 'F1', 1, '%3', '001', '1403', '060'%5);")
        .arg(QLatin1String(numero), QLatin1String(data), QLatin1String(produto), colunas, valores);
}

// A sale to Rio de Janeiro of branch 01, with its stock movement.
QString vendaForaDoEstado(const char* numero, const char* data, const char* produto, double anterior,
                          const char* cfop = "6403") {
    return QStringLiteral(
               "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CODCLIENTE, CODPEDIDO, TIPOPEDIDO, CANCELADO) "
               "VALUES ('01', '%1', '1', '%2', 'RJ1', 'PD%1', '51', 'N');"
               "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, CFOP, QUANTIDADE, CODPEDIDO, TIPOPEDIDO) "
               "VALUES ('01', '%1', '1', 1, '%3', '%4', 1, 'PD%1', '51');")
               .arg(QLatin1String(numero), QLatin1String(data), QLatin1String(produto), QLatin1String(cfop)) +
           movimento("01", produto, data, 9, "51", anterior, 1,
                     QStringLiteral("PD%1").arg(QLatin1String(numero)).toLatin1().constData());
}

QStringList linhas88STES(const TDMSintegra& dm) {
    QStringList r;
    for (const TRegistro88STES& l : dm.Tipo88stes)
        r << QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(l.CNPJ, dia(l.DataInventario), l.CodProd)
                 .arg(l.Quantidade)
                 .arg(l.ValorICMS)
                 .arg(l.ValorST);
    return r;
}

QStringList linhas88STITNF(const TDMSintegra& dm) {
    QStringList r;
    for (const TRegistro88STITNF& l : dm.Tipo88stitnf)
        r << QStringLiteral("%1 %2/%3 %4 %5 %6 it%7 %8 %9 q%10 p%11 d%12 b%13 st%14 a%15 a%16 ipi%17")
                 .arg(l.CNPJ, l.Modelo, l.Serie)
                 .arg(l.Numero)
                 .arg(l.CFOP, l.CST)
                 .arg(l.Item)
                 .arg(dia(l.DataEntrada), l.CodProd)
                 .arg(l.Quantidade)
                 .arg(l.ValorProduto)
                 .arg(l.Desconto)
                 .arg(l.BaseICMS)
                 .arg(l.BaseST)
                 .arg(l.AliqST)
                 .arg(l.AliqICMS)
                 .arg(l.ValorIPI);
    return r;
}

}  // namespace

TEST(SintegraRegistros88Reunidos, EstoqueComSubstituicaoEAsEntradasQueOSustentam) {
    const QString cadastro = QStringLiteral(
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ESTADO) VALUES ('RJ1', 'Auto Center Guanabara', 'RJ');"
        "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, ESTADO) VALUES ('F1', 'Metalúrgica', '11.222.333/0001-81', 'SP');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST1', 'Fluido de freio', 'S');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST2', 'Aditivo', 'S');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST3', 'Óleo', 'S');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST4', 'Graxa', 'S');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST5', 'No estado', 'S');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('N1', 'Sem ST', 'N');");
    const QString colunas = QStringLiteral(
        ", QUANTIDADE, PRECONF, DESCVLR, DESCPERC, BASEICM, ALIQICM, VLRBASEICMS, VALORSUBSTRIB, ALIQINTERNAST, "
        "VLRBASEICMSOPANTERIOR, ALIQUOTAICMSOPANTERIOR, VLRBASEICMSSTANTERIOR, ALIQUOTAICMSSTANTERIOR, "
        "VLRICMSSTANTERIOR, VLRIPI");
    // ST1: 10 before the period (the first movement of the period is the
    // entry of the 5th); the entry of the period up to the last sale (20th)
    // does not cover it, so the earlier ones are read, newest first, until
    // they do (the one of 02/01 is not needed). Another branch's movements
    // change neither the stock nor the day of the last sale.
    const QString st1 =
        movimento("01", "ST1", "2024-02-05", 1, "01", 10, 5) + vendaForaDoEstado("900", "2024-02-20", "ST1", 15) +
        movimento("02", "ST1", "2024-02-01", 1, "01", 99, 1) + movimento("02", "ST1", "2024-02-27", 1, "51", 100, 1, "X") +
        // Own ICMS on the invoice's base, substitution tax withheld.
        entrada("1001", "2024-02-05", "ST1", colunas, QStringLiteral(", 5, 10, 0, 0, 100, 18, 50, 4.5, 18, 0, 0, 0, 0, 0, 0")) +
        // After the last sale.
        entrada("1005", "2024-02-25", "ST1", colunas, QStringLiteral(", 4, 10, 0, 0, 100, 18, 40, 3.6, 18, 0, 0, 0, 0, 0, 0")) +
        // The ICMS of the operation before, both own and substitution.
        entrada("1002", "2024-01-20", "ST1", colunas, QStringLiteral(", 4, 10, 0, 0, 0, 0, 0, 0, 0, 30, 12, 50, 18, 5.4, 0")) +
        // A discount in value and in percent; the base as a percentage of
        // the net value; substitution tax paid outside the invoice.
        entrada("1003", "2024-01-10", "ST1", colunas, QStringLiteral(", 4, 10, 1, 10, 100, 18, 0, 2.6, 20, 0, 0, 0, 0, 0, 1.5")) +
        QStringLiteral("INSERT INTO NFENTRIICMSST (CODEMPRESA, NUMERONF, CODFORNEC, CODPROD, VALORSTFORANF) "
                       "VALUES ('01', '1003', 'F1', 'ST1', 1);") +
        entrada("1004", "2024-01-02", "ST1", colunas, QStringLiteral(", 4, 10, 0, 0, 100, 18, 40, 3.6, 18, 0, 0, 0, 0, 0, 0"));
    // ST2: nothing before the period; its entry still makes a line.
    const QString st2 = movimento("01", "ST2", "2024-02-03", 1, "01", 0, 2) +
                        vendaForaDoEstado("901", "2024-02-15", "ST2", 2) +
                        entrada("2001", "2024-02-03", "ST2", colunas,
                                QStringLiteral(", 2, 10, 0, 0, 100, 18, 20, 1.8, 18, 0, 0, 0, 0, 0, 0"));
    // ST3: no entry; the initial stock of the branch (5 units) gives the
    // values per unit.
    const QString st3 = vendaForaDoEstado("902", "2024-02-12", "ST3", 10) +
                        QStringLiteral(
                            "INSERT INTO INCIEST (CODEMPRESA, CODPROD, QUANTIDADE, VLRICMSOPIMPLANTACAO, "
                            "VLRICMSSTIMPLANTACAO) VALUES ('01', 'ST3', 5, 9, 4.5);"
                            "INSERT INTO INCIEST (CODEMPRESA, CODPROD, QUANTIDADE, VLRICMSOPIMPLANTACAO, "
                            "VLRICMSSTIMPLANTACAO) VALUES ('02', 'ST3', 1, 100, 100);");
    // ST4: covered by the entry of the period, which has no substitution
    // tax: both values 0; the entry before the period is not read.
    const QString st4 = vendaForaDoEstado("903", "2024-02-14", "ST4", 5) +
                        entrada("4001", "2024-02-02", "ST4", colunas,
                                QStringLiteral(", 5, 10, 0, 0, 100, 18, 50, 0, 0, 0, 0, 0, 0, 0, 0")) +
                        entrada("4002", "2024-01-30", "ST4", colunas,
                                QStringLiteral(", 5, 10, 0, 0, 100, 18, 50, 4, 18, 0, 0, 0, 0, 0, 0"));
    // Not taken: a sale in the state, a product without substitution tax.
    const QString fora = vendaForaDoEstado("904", "2024-02-14", "ST5", 5, "5403") +
                         vendaForaDoEstado("905", "2024-02-14", "N1", 5);
    // The supplier gave invoice 1001 a number of its own.
    const QString original = QStringLiteral("UPDATE NFENTRC SET NUMERONFORIGINAL = '771001' WHERE NUMERONF = '1001';");
    Modulo m(filial() + cadastro + st1 + st2 + st3 + st4 + fora + original);
    TOpcoesGeracao o = opcoes();
    o.reg88STETSTITNF = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    QStringList originais;
    for (const TRegistro88STITNF& l : m->Tipo88stitnf) originais << QString::number(l.NumeroOriginal);
    EXPECT_EQ(originais, (QStringList{"771001", "0", "0", "0", "0"}));

    EXPECT_EQ(linhas88STES(*m.dm), (QStringList{"12345678000195 31/01/2024 ST1 10 1.45 0.96",
                                                "12345678000195 31/01/2024 ST2 0 0 0",
                                                "12345678000195 31/01/2024 ST3 10 1.8 0.9",
                                                "12345678000195 31/01/2024 ST4 5 0 0"}));
    EXPECT_EQ(linhas88STITNF(*m.dm),
              (QStringList{
                  "11222333000181 55/1 1001 1403 060 it1 05/02/2024 ST1 q5 p10 d0 b50 st75 a18 a18 ipi0",
                  "11222333000181 55/1 1002 1403 060 it1 20/01/2024 ST1 q4 p10 d0 b30 st50 a18 a12 ipi0",
                  "11222333000181 55/1 1003 1403 060 it1 10/01/2024 ST1 q4 p10 d5 b35 st49.5 a20 a18 ipi1.5",
                  "11222333000181 55/1 2001 1403 060 it1 03/02/2024 ST2 q2 p10 d0 b20 st30 a18 a18 ipi0",
                  "11222333000181 55/1 4001 1403 060 it1 02/02/2024 ST4 q5 p10 d0 b50 st0 a0 a18 ipi0"}));
}

// Two items of one product in one invoice come in the invoice's item
// order (ID_ITEM), whatever the order the table keeps them in: the
// period's in that order, the earlier ones newest first, so the last item
// of an earlier invoice is taken first and the next one only while the
// stock is not covered.
TEST(SintegraRegistros88Reunidos, EstoqueComSubstituicaoItensDeUmaNotaNaOrdemDaNota) {
    const QString colunas = QStringLiteral(", QUANTIDADE, PRECONF, BASEICM, ALIQICM, VLRBASEICMS, VALORSUBSTRIB, ALIQINTERNAST");
    const auto item = [&](const char* numero, int idItem, double quantidade) {
        return QStringLiteral(
                   "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD, CODGRADE, CFOP, CODTRIBUT%3) "
                   "VALUES ('01', '%1', 'F1', %2, 'ST1', '001', '1403', '060', %4, 10, 100, 18, %5, %6, 18);")
            .arg(QLatin1String(numero))
            .arg(idItem)
            .arg(colunas)
            .arg(quantidade)
            .arg(quantidade * 10)
            .arg(quantidade);
    };
    const auto nota = [](const char* numero, const char* data) {
        return QStringLiteral("INSERT INTO NFENTRC (CODEMPRESA, NUMERONF, CODFORNEC, SERIE, MODELO, DT_ENTRADA) "
                              "VALUES ('01', '%1', 'F1', '1', '55', '%2');")
            .arg(QLatin1String(numero), QLatin1String(data));
    };
    // 7 in stock before the period; the period's invoice brings 3 (its
    // items kept in the table in reverse order), the earlier one 2 + 4.
    Modulo m(filial() +
             QStringLiteral(
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME, ESTADO) VALUES ('RJ1', 'Auto Center Guanabara', 'RJ');"
                 "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, ESTADO) VALUES ('F1', 'Metalúrgica', '11.222.333/0001-81', 'SP');"
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST1', 'Fluido de freio', 'S');") +
             vendaForaDoEstado("900", "2024-02-20", "ST1", 7) + nota("1001", "2024-02-05") + item("1001", 2, 2) +
             item("1001", 1, 1) + nota("1000", "2024-01-20") + item("1000", 1, 2) + item("1000", 2, 4));
    TOpcoesGeracao o = opcoes();
    o.reg88STETSTITNF = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    QStringList quantidades;
    for (const TRegistro88STITNF& l : m->Tipo88stitnf)
        quantidades << QStringLiteral("%1 q%2").arg(l.Numero).arg(l.Quantidade);
    EXPECT_EQ(quantidades, (QStringList{"1001 q1", "1001 q2", "1000 q4"}));
    EXPECT_EQ(linhas88STES(*m.dm), (QStringList{"12345678000195 31/01/2024 ST1 7 1.8 1"}));
}

// The stock before the period is that of the product's first movement in
// it: the earliest day, then the lowest sequence; two grades moved on the
// same day with the same sequence give the lowest grade's, whatever the
// order the table keeps them in.
TEST(SintegraRegistros88Reunidos, EstoqueComSubstituicaoPrimeiroMovimentoEntreGrades) {
    const auto movimentoGrade = [](const char* grade, const char* dia, int sequencia, double anterior) {
        return QStringLiteral(
                   "INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, "
                   "QUANTIDADE) VALUES ('01', 'ST1', '%1', '%2', %3, '01', %4, 1);")
            .arg(QLatin1String(grade), QLatin1String(dia))
            .arg(sequencia)
            .arg(anterior);
    };
    Modulo m(
        filial() +
        QStringLiteral("INSERT INTO CLIENTE (CODCLIENTE, NOME, ESTADO) VALUES ('RJ1', 'Auto Center Guanabara', 'RJ');"
                       "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIB) VALUES ('ST1', 'Fluido de freio', 'S');") +
        movimentoGrade("003", "2024-02-04", 1, 11) + movimentoGrade("002", "2024-02-03", 2, 9) +
        movimentoGrade("001", "2024-02-03", 2, 7) + movimentoGrade("004", "2024-02-03", 3, 5) +
        vendaForaDoEstado("900", "2024-02-20", "ST1", 8));
    TOpcoesGeracao o = opcoes();
    o.reg88STETSTITNF = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    EXPECT_EQ(linhas88STES(*m.dm), (QStringList{"12345678000195 31/01/2024 ST1 7 0 0"}));
}

namespace {

// Receipts of "FF" items (substitution tax) on point of sale 0001.
QString cupom(const char* numero, const char* data, const char* produto, const char* grade = "001") {
    return QStringLiteral(
               "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, CANCELADO) VALUES ('01', '0001', '%1', '%2', 'N');"
               "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, CODGRADE, QUANTIDADE, VLRUNIT, "
               "TOTALRATEADO, CODALIQICMS, CANCELADO) VALUES ('01', '0001', '%1', 1, '0001', '%3', '%4', 1, 10, 10, 'FF', 'N');")
        .arg(QLatin1String(numero), QLatin1String(data), QLatin1String(produto), QLatin1String(grade));
}

const QString kColunasDecreto = QStringLiteral(
    ", QUANTIDADE, PRECONF, DESCVLR, VLRBASEICMS, BASESTVALOR, ALIQINTERNAST, ALIQICM, ALIQIPI, VALORSUBSTRIB");

const QString kDecreto =
    filial("MG") +
    QStringLiteral(
        "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, ESTADO) VALUES ('F1', 'Metalúrgica', '11.222.333/0001-81', 'SP');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('M1', 'Óleo');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('M2', 'Aditivo');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('M3', 'Graxa');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', 'M1', '001');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', 'M2', '001');") +
    // M1: 12 on 15/01, 10 at the end of January.
    movimento("01", "M1", "2024-01-10", 1, "01", 0, 12) + movimento("01", "M1", "2024-01-20", 1, "51", 12, 2) +
    movimento("01", "M2", "2024-01-05", 1, "01", 0, 4) + cupom("000100", "2024-02-10", "M1") +
    // M2: no entry before its first sale; found for its second.
    cupom("000101", "2024-02-05", "M2") + cupom("000102", "2024-02-20", "M2") + cupom("000103", "2024-02-21", "M2") +
    // M3: entry found, no stock.
    cupom("000104", "2024-02-22", "M3") +
    entrada("1001", "2024-01-10", "M1", kColunasDecreto, QStringLiteral(", 12, 10, 2, 120, 150, 18, 12, 5, 6")) +
    // Newer, but of no quantity: it cannot give values per unit.
    entrada("1002", "2024-01-25", "M1", kColunasDecreto, QStringLiteral(", 0, 10, 0, 0, 0, 18, 12, 0, 1")) +
    // After the sale.
    entrada("1003", "2024-02-11", "M1", kColunasDecreto, QStringLiteral(", 5, 10, 0, 50, 60, 18, 12, 0, 2")) +
    // Without its own base: the price at the supplier's state's rate.
    entrada("2001", "2024-02-15", "M2", kColunasDecreto, QStringLiteral(", 8, 20, 0, 0, 200, 18, 12, 0, 2")) +
    entrada("3001", "2024-02-01", "M3", kColunasDecreto, QStringLiteral(", 3, 5, 0, 15, 20, 18, 12, 0, 0.9")) +
    // M4: two grades, 3 of grade 001 and 2 of 002 in stock; the one entry
    // is of grade 001, the sale of grade 002. Its own ICMS is kept (9.00
    // on a base of 50.00).
    QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('M4', 'Fluido');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', 'M4', '001');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', 'M4', '002');"
        "INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, QUANTIDADE) "
        "VALUES ('01', 'M4', '002', '2024-01-06', 1, '01', 0, 2);") +
    movimento("01", "M4", "2024-01-05", 1, "01", 0, 3) + cupom("000105", "2024-02-12", "M4", "002") +
    entrada("4001", "2024-01-05", "M4", kColunasDecreto + QStringLiteral(", VLRICMS"),
            QStringLiteral(", 5, 10, 0, 50, 70, 18, 18, 0, 4, 9"));

}  // namespace

TEST(SintegraRegistros88Reunidos, DecretoMineiro) {
    struct Caso {
        QString dataMudanca;
        QStringList estoque;
    };
    const Caso casos[] = {
        // The eve of the period; the values are totals for the stock: the
        // supplier's own ICMS (M1: 12% of a base of 120.00 for 12 units, not
        // the base) and the substitution tax, per unit of the entry.
        {"  /  /    ",
         {"12345678000195 31/01/2024 M1 10 12 5", "12345678000195 31/01/2024 M2 4 14.4 1",
          "12345678000195 31/01/2024 M3 0 0 0", "12345678000195 31/01/2024 M4 5 9 4"}},
        {"15/01/2024",
         {"12345678000195 15/01/2024 M1 12 14.4 6", "12345678000195 15/01/2024 M2 4 14.4 1",
          "12345678000195 15/01/2024 M3 0 0 0", "12345678000195 15/01/2024 M4 5 9 4"}},
    };
    for (const Caso& c : casos) {
        Modulo m(kDecreto);
        TOpcoesGeracao o = opcoes();
        o.GeraDecreto47547 = o.reg88STETSTITNF = o.reg88EAN = true;
        o.dataMudancaST = c.dataMudanca;
        ASSERT_TRUE(m->GeraRegistros(o));
        EXPECT_EQ(linhas88STES(*m.dm), c.estoque) << c.dataMudanca.toStdString();
        // One line per product: its newest entry up to the sale, of any
        // grade (the stock is of every grade).
        EXPECT_EQ(linhas88STITNF(*m.dm),
                  (QStringList{"11222333000181 55/1 1001 1403 060 it1 10/01/2024 M1 q12 p10 d2 b120 st150 a18 a12 ipi6",
                               "11222333000181 55/1 2001 1403 060 it1 15/02/2024 M2 q8 p20 d0 b160 st200 a18 a12 ipi0",
                               "11222333000181 55/1 3001 1403 060 it1 01/02/2024 M3 q3 p5 d0 b15 st20 a18 a12 ipi0",
                               "11222333000181 55/1 4001 1403 060 it1 05/01/2024 M4 q5 p10 d0 b50 st70 a18 a18 ipi0"}))
            << c.dataMudanca.toStdString();
    }
}
