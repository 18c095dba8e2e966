// The fiscal look-ups around the generation, against a real database: NFC-e
// in contingency, voided CT-e numbers, the outgoing documents with
// substitution tax of the Minas Gerais decree, series codes and month names.

#include "base/datas.h"
#include "sintegra/core/consultasfiscais.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

namespace {

// Runs the fiscal queries over hand-written rows in a BancoTeste, where rows that must be found
// stand beside near misses that differ in status, date, branch, customer or operation. Periods
// include both end days; they are passed either as dd/mm/yyyy text, which is validated and may
// throw ErroConversao, or as QDate. The result of an empty period depends on the query: false, a
// null pointer or an emptied vector. The conversions of series and month at the end need no
// database.
const QString kNfce = QStringLiteral(
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CANCELADO) VALUES ('01', '10', '1', '2024-02-10', 'N');"
    "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '10', '1', 'A');"
    // In contingency, but issued in March.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CANCELADO) VALUES ('01', '11', '1', '2024-03-01', 'N');"
    "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '11', '1', 'T');"
    // In contingency, of another branch.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CANCELADO) VALUES ('02', '12', '1', '2024-02-10', 'N');"
    "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('02', '12', '1', 'T')");

}  // namespace

// Only status T counts as contingency here. Branch 01 starts with invoice 10, in the period but
// with status A, and invoice 11, with status T but issued in March, so neither one alone may
// answer true.
TEST(SintegraConsultasFiscais, NfceEmContingenciaDaFilialNoPeriodo) {
    BancoTeste banco;
    banco.executa(kNfce);
    const TComplnfceDao dao(banco.db());
    // 2024 is a leap year, so 29/02 is a valid date and the true last day of the month.
    const QString ini = QStringLiteral("01/02/2024"), fim = QStringLiteral("29/02/2024");
    EXPECT_FALSE(dao.ExisteNfceContingencia(ini, fim, QStringLiteral("01")));
    EXPECT_TRUE(dao.ExisteNfceContingencia(ini, fim, QStringLiteral("02")));
    // Moving the end by one day takes in invoice 11, issued on 01/03: the final day belongs to the
    // period.
    EXPECT_TRUE(dao.ExisteNfceContingencia(ini, QStringLiteral("01/03/2024"), QStringLiteral("01")));

    // Invoice 13 has both conditions at once, status T and a date on the last day of February, so
    // the same call that was false above turns true.
    banco.executa(QStringLiteral(
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CANCELADO) VALUES ('01', '13', '1', '2024-02-29', 'N');"
        "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '13', '1', 'T')"));
    EXPECT_TRUE(dao.ExisteNfceContingencia(ini, fim, QStringLiteral("01")));
    // A day that does not exist is refused with an exception, not rolled over into March. The
    // result is of no interest, hence the cast to void.
    EXPECT_THROW((void)dao.ExisteNfceContingencia(QStringLiteral("31/02/2024"), fim, QStringLiteral("01")), ErroConversao);
}

// Seleciona takes no branch: rows of 01 and 02 come back in one list, and each entry carries its
// own Codempresa.
TEST(SintegraConsultasFiscais, CTeInutilizadosDeTodasAsFiliais) {
    BancoTeste banco;
    const TInutilizacaocteDAO dao(banco.db());
    // Nothing found gives a null pointer, not an empty list, so callers must test it before asking
    // for Count.
    EXPECT_EQ(dao.Seleciona(QDate(2024, 2, 1), QDate(2024, 2, 29)), nullptr);

    // Id 7 is inserted before Id 3 but has the later date, so the order of the result cannot be
    // that of insertion. Id 9, at midnight on 1 March, is the first instant outside the period.
    banco.executa(QStringLiteral(
        "INSERT INTO INUTILIZACAOCTE (ID, LIMITEINICIAL, LIMITEFINAL, XMLENVIO, XMLRETORNO, STATUS, SERIE, MOTIVO, DATA,"
        " CODEMPRESA) VALUES (7, 40, 42, '<inutCTe/>', '<retInutCTe/>', 102, '1', 'Falha na emissão',"
        " '2024-02-29 15:30:00', '02');"
        "INSERT INTO INUTILIZACAOCTE (ID, LIMITEINICIAL, LIMITEFINAL, DATA, CODEMPRESA)"
        " VALUES (3, 10, 10, '2024-02-01 00:00:00', '01');"
        "INSERT INTO INUTILIZACAOCTE (ID, LIMITEINICIAL, LIMITEFINAL, DATA, CODEMPRESA)"
        " VALUES (9, 50, 50, '2024-03-01 00:00:00', '01')"));
    const auto lista = dao.Seleciona(QDate(2024, 2, 1), QDate(2024, 2, 29));
    // ASSERT and not EXPECT, because the lines below dereference the list and read its two
    // entries.
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 2);
    const TInutilizacaocte& primeiro = lista->Get(0);
    EXPECT_EQ(primeiro.Id, 3);
    EXPECT_EQ(primeiro.Codempresa, "01");
    // This row was inserted without XMLENVIO; the null column arrives as an empty string.
    EXPECT_TRUE(primeiro.Xmlenvio.isEmpty());
    // The last day counts whole, whatever the time of the voiding.
    const TInutilizacaocte& segundo = lista->Get(1);
    EXPECT_EQ(segundo.Id, 7);
    EXPECT_EQ(segundo.Limiteinicial, 40);
    EXPECT_EQ(segundo.Limitefinal, 42);
    EXPECT_EQ(segundo.Xmlenvio, "<inutCTe/>");
    EXPECT_EQ(segundo.Xmlretorno, "<retInutCTe/>");
    EXPECT_EQ(segundo.Status, 102);
    EXPECT_EQ(segundo.Serie, "1");
    EXPECT_EQ(segundo.Motivo, "Falha na emissão");
    // The time of day is kept in the entry although the period is given in whole days. Comparing
    // the column with 2024-02-29 at midnight would have lost this 15:30 row.
    EXPECT_EQ(segundo.Data, QDateTime(QDate(2024, 2, 29), QTime(15, 30)));
    EXPECT_EQ(segundo.Codempresa, "02");
}

namespace {

// Outgoing documents of February: what the decree counts and what it leaves out.
const QString kSaidas = QStringLiteral(
    "INSERT INTO FILIAIS (CODEMPRESA, ESTADO) VALUES ('01', 'MG');"
    "INSERT INTO PARAFAT (CLIENTEAV) VALUES ('AV');"
    "INSERT INTO CLIENTE (CODCLIENTE, ESTADO, TIPOCLIENTE) VALUES ('C1', 'MG', '0');"
    "INSERT INTO CLIENTE (CODCLIENTE, ESTADO, TIPOCLIENTE) VALUES ('C2', 'SP', '0');"
    "INSERT INTO CLIENTE (CODCLIENTE, ESTADO, TIPOCLIENTE) VALUES ('AV', 'SP', '1');"
    "INSERT INTO CDOPERC (CODOPER, NOP, TPOPERACAO, DEVVENDA) VALUES (10, '5405', '2', 'N');"
    "INSERT INTO CDOPERC (CODOPER, NOP, NOP2, TPOPERACAO) VALUES (11, '5405', '5929', '2');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('P1', 'Óleo 20W50', 'REF-1');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('P2', 'Filtro');"
    // NF-e 100: authorised, ST item (and the same item twice: one row).
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODOPER, MODELO, DT_EMISSAO,"
    " CANCELADO) VALUES ('01', '100', '1', '51', '900', 'C1', 10, '', '2024-02-10', 'N');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE, PRECOUNIT,"
    " DESCONTOVLR, CODTRIBUT, TOTALICMSSUBSTRIB, TOTALFCPUFDEST) VALUES ('01', '100', '1', 'P1', 'U', 1, 1, 2, 50, 5,"
    " '060', 12.5, 1.25);"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE, PRECOUNIT,"
    " DESCONTOVLR, CODTRIBUT, TOTALICMSSUBSTRIB, TOTALFCPUFDEST) VALUES ('01', '100', '1', 'P1', 'U', 1, 1, 2, 50, 5,"
    " '060', 12.5, 1.25);"
    // ... an item without substitution tax stays out.
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, PRECOUNIT, CODTRIBUT)"
    " VALUES ('01', '100', '1', 'P2', 2, 1, 10, '000');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO, STATUS) VALUES ('01', '100', '1', 'CHAVE100', 'A');"
    // NF-e 101: not authorised (no complement). 102: customer in SP. 104: operation 5929.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODCLIENTE, CODOPER, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '101', '1', '51', 'C1', 10, '2024-02-11', 'N');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, PRECOUNIT, CODTRIBUT)"
    " VALUES ('01', '101', '1', 'P1', 1, 1, 10, '060');"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODCLIENTE, CODOPER, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '102', '1', '51', 'C2', 10, '2024-02-11', 'N');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, PRECOUNIT, CODTRIBUT)"
    " VALUES ('01', '102', '1', 'P1', 1, 1, 10, '060');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '102', '1', 'A');"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODCLIENTE, CODOPER, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '104', '1', '51', 'C1', 11, '2024-02-11', 'N');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, PRECOUNIT, CODTRIBUT)"
    " VALUES ('01', '104', '1', 'P1', 1, 1, 10, '060');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '104', '1', 'A');"
    // NF-e 103: CSOSN 500.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODCLIENTE, CODOPER, MODELO, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '103', '1', '51', 'C1', 10, '55', '2024-02-12', 'N');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, PRECOUNIT, CODTRIBUT, CODCSOSN)"
    " VALUES ('01', '103', '1', 'P2', 1, 3, 4, '000', '0500');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO, STATUS) VALUES ('01', '103', '1', 'CHAVE103', 'A');"
    // Series D invoice 200, model blank, no complement.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODCLIENTE, CODOPER, MODELO, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '200', 'D', '51', 'C1', 10, '', '2024-02-05', 'N');"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, PRECOUNIT, CODTRIBUT)"
    " VALUES ('01', '200', 'D', 'P2', 1, 1, 8, '060');"
    // NFC-e 300 to the walk-in customer, authorised; 301 cancelled.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODOPER, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '300', '2', '56', '700', 'AV', 10, '2024-02-20', 'N');"
    "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '56', '700');"
    "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA, ID_ITEM, CODPROD, QUANTIDADE, PRECOUNIT,"
    " DESCONTOVLR, TOTALRATEADO, CODTRIBUT) VALUES ('01', '56', '700', 1, 1, 'P1', 2, 10, 0, 18, '060');"
    "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO, STATUS) VALUES ('01', '300', '2', 'CHAVE300', 'A');"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODOPER, DT_EMISSAO, CANCELADO)"
    " VALUES ('01', '301', '2', '56', '701', 'AV', 10, '2024-02-20', 'S');"
    "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '56', '701');"
    "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, ID_ITEM, CODPROD, QUANTIDADE, PRECOUNIT, CODTRIBUT)"
    " VALUES ('01', '56', '701', 1, 'P1', 1, 10, '060');"
    "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '301', '2', 'A');"
    // Receipts: an FF item; a cancelled line; another branch.
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, CANCELADO) VALUES ('01', '003', '004512', '2024-02-15', 'N');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, QUANTIDADE, VLRUNIT, TOTALRATEADO, CODALIQICMS,"
    " CANCELADO) VALUES ('01', '003', '004512', 2, 'P2', 2, 5, 4.5, 'FF', NULL);"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, QUANTIDADE, VLRUNIT, TOTALRATEADO, CODALIQICMS,"
    " CANCELADO) VALUES ('01', '003', '004512', 3, 'P2', 1, 5, 5, 'FF', 'S');"
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, CANCELADO) VALUES ('02', '003', '004512', '2024-02-15', 'N');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, QUANTIDADE, VLRUNIT, TOTALRATEADO, CODALIQICMS,"
    " CANCELADO) VALUES ('02', '003', '004512', 2, 'P2', 2, 5, 4.5, 'FF', 'N')");

}  // namespace

// Of all the documents loaded, five lines survive. Substitution tax is recognised by CST 060, by
// CSOSN 0500 even when the CST is 000 (NF-e 103), or by the rate code FF on receipts. The receipt
// line kept has a null CANCELADO, so null must count as not cancelled; a plain comparison with N
// would drop it.
TEST(SintegraConsultasFiscais, SaidasComSubstituicaoDoDecretoMineiro) {
    BancoTeste banco;
    banco.executa(kSaidas);
    const TApuracaoICMSSTDao dao(banco.db());
    std::vector<TSaidaICMSST> saidas(3);   // whatever it held goes
    // The order is requested explicitly because the checks below reach the rows by position.
    dao.Seleciona(saidas, QStringLiteral("01"), QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024"),
                  TApuracaoICMSSTDao::Ordem::PorProduto);

    QStringList chaves;
    // Each row is flattened into one text, such as "P1 NF 100/1 55", so that a single comparison
    // covers which rows came, their order, and the kind and model derived for each.
    for (const TSaidaICMSST& s : saidas)
        chaves << QStringLiteral("%1 %2 %3/%4 %5").arg(s.CODPROD, s.TIPODOCTOSAIDA, s.DOCTOSAIDA, s.SERIE, s.MODELO);
    // By product, date, series and document.
    EXPECT_EQ(chaves, (QStringList{"P1 NF 100/1 55", "P1 NFCE 300/2 65", "P2 NFD 200/D 02", "P2 NF 103/1 55",
                                   "P2 ECF 004512/003 56"}));

    const TSaidaICMSST& nf = saidas[0];
    EXPECT_EQ(nf.CODEMPRESA, "01");
    EXPECT_EQ(nf.TIPOPEDIDO, "51");
    EXPECT_EQ(nf.CODPEDIDO, "900");
    EXPECT_EQ(nf.CODCLIENTE, "C1");
    EXPECT_EQ(nf.DT_EMISSAO, QDate(2024, 2, 10));
    EXPECT_EQ(nf.CHAVEACESSO, "CHAVE100");
    EXPECT_EQ(nf.DESCRICAO, "Óleo 20W50");
    EXPECT_EQ(nf.REFERENCIA, "REF-1");
    EXPECT_EQ(nf.CODGRADE, "U");
    EXPECT_EQ(nf.SEQUENCIA, 1);
    EXPECT_EQ(nf.ID_ITEM, 1);
    EXPECT_DOUBLE_EQ(nf.QUANTIDADE, 2);
    // 50 less the discount of 5 per unit gives 45.
    EXPECT_DOUBLE_EQ(nf.PRECOUNIT, 45);          // less the value discount
    // The item was inserted twice but yields one row, so the tax stays 12.5 and is not added up to
    // 25.
    EXPECT_DOUBLE_EQ(nf.TOTALICMSSUBSTRIB, 12.5);
    EXPECT_DOUBLE_EQ(nf.VLFCPUFDEST, 1.25);
    // The operation code is numeric in the inserts but is handed over as text.
    EXPECT_EQ(nf.CODOPER, "10");
    EXPECT_EQ(nf.DEVVENDA, "N");
    // Quantity times the full price: 2 x 50 = 100.
    EXPECT_DOUBLE_EQ(nf.TOTALITEM, 100);
    // Quantity times the price already reduced: 2 x 45 = 90. Despite the name, the discount has
    // been taken off this total.
    EXPECT_DOUBLE_EQ(nf.TOTALSEMDESCONTO, 90);
    EXPECT_EQ(nf.ESTADOCLIENTE, "MG");

    const TSaidaICMSST& nfce = saidas[1];
    // The item holds 18 for 2 units, so 18 / 2 = 9 replaces the listed price of 10.
    EXPECT_DOUBLE_EQ(nfce.PRECOUNIT, 9);         // the apportioned total per unit
    EXPECT_EQ(nfce.CHAVEACESSO, "CHAVE300");
    // Customer AV is registered in SP, but as the walk-in customer of PARAFAT it is reported with
    // MG, the state of the branch. Filtering on the registered state would lose this sale, as it
    // rightly does for customer C2.
    EXPECT_EQ(nfce.ESTADOCLIENTE, "MG");

    // The series D invoice has no complement to take a key from and is still listed; only its key
    // is empty. NF-e 101, also without a complement, is left out.
    EXPECT_TRUE(saidas[2].CHAVEACESSO.isEmpty());

    const TSaidaICMSST& ecf = saidas[4];
    // A receipt has no order behind it, so the order type stays empty.
    EXPECT_TRUE(ecf.TIPOPEDIDO.isEmpty());
    EXPECT_EQ(ecf.DT_EMISSAO, QDate(2024, 2, 15));
    // The item number is that of the receipt line, 2; SEQUENCIA has no counterpart there and comes
    // as 0.
    EXPECT_EQ(ecf.ID_ITEM, 2);
    EXPECT_EQ(ecf.SEQUENCIA, 0);
    // On receipts TOTALRATEADO is taken as a unit value: 4.5 is used as it stands, not divided by
    // the 2 units as for the NFC-e.
    EXPECT_DOUBLE_EQ(ecf.PRECOUNIT, 4.5);
    // From VLRUNIT, before any reduction: 2 x 5 = 10.
    EXPECT_DOUBLE_EQ(ecf.TOTALITEM, 10);
    // From the apportioned unit value: 2 x 4.5 = 9.
    EXPECT_DOUBLE_EQ(ecf.TOTALSEMDESCONTO, 9);
    // The receipt names no operation from which this flag could be read, so N is supplied by the
    // query itself.
    EXPECT_EQ(ecf.DEVVENDA, "N");

    // Another period: nothing, and the list is emptied.
    dao.Seleciona(saidas, QStringLiteral("01"), QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    EXPECT_TRUE(saidas.empty());
    // A date mask left blank is an error, not an open start of the period.
    EXPECT_THROW(dao.Seleciona(saidas, QStringLiteral("01"), QStringLiteral("  /  /    "), QStringLiteral("31/03/2024")),
                 ErroConversao);
}

TEST(SintegraConsultasFiscais, SerieDaNFeEMesesPorExtenso) {
    // A two-digit series beginning with 9 gets a zero after the 9, so 91 becomes 901. The
    // three-digit 900 passes unchanged, while 9, 1, 12 and an empty series have no code and give
    // an empty text.
    const std::pair<const char*, const char*> series[] = {
        {"91", "901"}, {"95", "905"}, {"99", "909"}, {"9", ""}, {"1", ""}, {"12", ""}, {"", ""}, {"900", "900"}};
    // The series is streamed into the message because a failure inside the loop would not
    // otherwise say which pair it was.
    for (const auto& [serie, codigo] : series) EXPECT_EQ(TClassGerarXmlNfe::ConverteSerie(serie), codigo) << serie;

    // Months count from 1, and a number just outside the range, 0 or 13, gives an empty text
    // instead of an error.
    EXPECT_EQ(TDateUtil::NomeMes(1), "Janeiro");
    EXPECT_EQ(TDateUtil::NomeMes(3), "Março");
    EXPECT_EQ(TDateUtil::NomeMes(12), "Dezembro");
    EXPECT_TRUE(TDateUtil::NomeMes(0).isEmpty());
    EXPECT_TRUE(TDateUtil::NomeMes(13).isEmpty());
}
