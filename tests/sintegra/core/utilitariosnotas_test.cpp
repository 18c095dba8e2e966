// The utilities the invoice and fiscal-printer stages call: the hidden IPI,
// the CFOP against the partner's state, invoice numbers, item positions, the
// charges per CFOP and the Z-reductions.

#include "base/erro.h"
#include "support/modulosintegra.h"

#include <gtest/gtest.h>

namespace {

// Every test here works in February 2024 for a company in SP. The CFOP cases are judged against
// that state, and the Z-reduction test counts on a March row falling outside that period. The
// argument is SQL that prepares the test's tables.
struct Modulo : ModuloSintegra {
    explicit Modulo(const QString& dados = QString())
        : ModuloSintegra(dados, {.dataInicial = "01/02/2024", .dataFinal = "29/02/2024", .mostraMensagens = true,
                                 .ufEmpresa = "SP"}) {}
};

}  // namespace

TEST(SintegraUtilitarios, IPINaoDestacado) {
    struct Caso {
        const char *naoDestaca, *modelo, *devCmp, *operacao;
        bool esperado;
    };
    // The result needs IPINFNAODESTACA "S" and model 55, and then either DEVCMP "S" or TPOPERACAO
    // "B". The third case lacks both of the last two; the fourth and fifth have both but fail on
    // the flag or the model. The last has blanks around its values, which must not count, and an
    // empty operation.
    const Caso casos[] = {
        {"S", "55", "S", "A", true},  {"S", "55", "N", "B", true},  {"S", "55", "N", "A", false},
        {"N", "55", "S", "B", false}, {"S", "01", "S", "B", false}, {" S", "55 ", "S", "", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TDMSintegra::IPINaoDestacado(registro({{"IPINFNAODESTACA", c.naoDestaca}, {"MODELO", c.modelo},
                                                          {"DEVCMP", c.devCmp}, {"TPOPERACAO", c.operacao}})),
                  c.esperado)
            << c.naoDestaca << c.modelo << c.devCmp << c.operacao;
}

TEST(SintegraUtilitarios, NaturezaDaOperacaoPeloEstadoDoParceiro) {
    // The whole message is compared, with the number and series passed in the call. Each text
    // names the side of the CFOP first and that of the partner second, and the two must disagree
    // for a warning.
    const QString dentro = QStringLiteral("Nota Fiscal 123, Serie 1 com natureza de operação dentro do estado para "
                                          "cliente fora do estado");
    const QString fora = QStringLiteral("Nota Fiscal 123, Serie 1 com natureza de operação fora do estado para "
                                        "cliente dentro do estado");
    struct Caso {
        const char *uf, *cfop, *esperado;
        QStringList avisos;
    };
    // The first digit tells the side: 1 and 5 are within the state, 2 and 6 outside it. When it
    // disagrees with the partner's state only that digit changes, so 5102 for RJ becomes 6102 and
    // 2102 for SP becomes 1102. A CFOP that already agrees comes back unchanged and gives no
    // warning.
    const Caso casos[] = {
        {"RJ", "5102", "6102", {dentro}},
        {"RJ", "1202", "2202", {dentro}},   // once: 2202 no longer matches
        {"RJ", "6102", "6102", {}},
        {"SP", "6108", "5108", {fora}},
        {"SP", "2102", "1102", {fora}},
        {"SP", "5102", "5102", {}},
    };
    for (const Caso& c : casos) {
        // A new module for each case, so that the messages of one do not pile up on those of the
        // next.
        Modulo m;
        EXPECT_EQ(m->VerificaNaturezaEstado(c.cfop, c.uf, "123", "1"), c.esperado) << c.uf << c.cfop;
        EXPECT_EQ(m->Mensagens(), c.avisos) << c.uf << c.cfop;
    }
}

TEST(SintegraUtilitarios, NumerosDeNotas) {
    // Blanks go first, then the last six digits stay: 1234567 gives 234567. A shorter number is
    // not padded, and a null text gives an empty one.
    EXPECT_EQ(NumeroNotaSeisDigitos(QStringLiteral(" 1234567 ")), "234567");
    EXPECT_EQ(NumeroNotaSeisDigitos(QStringLiteral("123")), "123");
    EXPECT_EQ(NumeroNotaSeisDigitos(QString()), "");

    // F1 and F3 hold the same digits, one punctuated and one plain, so a search for them has to
    // settle on one. F2 has a CPF with blanks around it. F4 has no document, and an empty search
    // must not find it.
    Modulo m(QStringLiteral(
        "INSERT INTO FORNECE (CODFORNEC, CGCCPF) VALUES ('F1', '12.345.678/0001-95');"
        "INSERT INTO FORNECE (CODFORNEC, CGCCPF) VALUES ('F2', ' 123.456.789-09 ');"
        "INSERT INTO FORNECE (CODFORNEC, CGCCPF) VALUES ('F3', '12345678000195');"
        "INSERT INTO FORNECE (CODFORNEC, CGCCPF) VALUES ('F4', '')"));
    // Compared by the digits: the first supplier with them; a CPF left-padded
    // to 14; no CNPJ is no supplier.
    EXPECT_EQ(m->CodigoFornecedorPorCNPJ("12345678000195"), "F1");
    EXPECT_EQ(m->CodigoFornecedorPorCNPJ("12.345.678/0001-95"), "F1");
    // The 11 digits become 00012345678909 before they are compared, so the short and the padded
    // form lead to the same supplier.
    EXPECT_EQ(m->CodigoFornecedorPorCNPJ("12345678909"), "F2");
    EXPECT_EQ(m->CodigoFornecedorPorCNPJ("00012345678909"), "F2");
    EXPECT_EQ(m->CodigoFornecedorPorCNPJ("99999999000199"), "");
    EXPECT_EQ(m->CodigoFornecedorPorCNPJ(""), "");

    // The supplier's own number as the file writes invoice numbers.
    struct Caso {
        const char *original;
        qint64 esperado;
    };
    // The six-digit rule applies here too: 000098765 is cut to 098765 and read as 98765. Empty or
    // blank means that there is no original number and gives 0. A text with a letter also gives 0,
    // but it leaves a divergence.
    const Caso casos[] = {{"4455", 4455}, {" 77 ", 77}, {"", 0}, {"  ", 0}, {"000098765", 98765},
                          {"1234567", 234567}, {"12A4", 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(m->NumeroNotaOriginal(c.original, QStringLiteral("Nota de entrada 10 do fornecedor F1")), c.esperado)
            << c.original;
    // All the cases ran on the same module, so a list with this single entry also shows that the
    // empty and the shortened numbers reported nothing.
    EXPECT_EQ(m->Divergencias.Lista(),
              QStringList{"Nota de entrada 10 do fornecedor F1: o número original \"12A4\" não é só de algarismos; vai "
                          "no arquivo o número da nota."});
}

TEST(SintegraUtilitarios, PosicaoDoItemNaNotaDeEntrada) {
    // Product C is on two items of the invoice. The two rows with product Z share its number but
    // belong to another supplier or another branch; if the filter let either in, Z would turn up
    // in the item list.
    Modulo m(QStringLiteral(
        "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) VALUES ('01', '10', 'F1', 1, 'A');"
        "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) VALUES ('01', '10', 'F1', 2, 'B');"
        "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) VALUES ('01', '10', 'F1', 3, 'C');"
        "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) VALUES ('01', '10', 'F1', 4, 'C');"
        "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) VALUES ('01', '10', 'F2', 1, 'Z');"
        "INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) VALUES ('02', '10', 'F1', 1, 'Z')"));
    // The invoices asked for, of the branch, their keys compared as the
    // database compares texts; a product's position is that of its first
    // item, the number of items when it is not there.
    const QString nota = TDMSintegra::ChaveNotaEntrada("10", "F1");
    // No such invoice exists. It gets no entry in the result, which is why the map's size is 1 for
    // two keys asked for.
    const QString outra = TDMSintegra::ChaveNotaEntrada("99", "F1");
    EXPECT_EQ(TDMSintegra::ChaveNotaEntrada("10 ", "F1  "), nota);
    const QHash<QString, QStringList> itens = m->ItensNotasEntrada("01", {nota, outra});
    EXPECT_EQ(itens.size(), 1);
    EXPECT_EQ(itens.value(nota), (QStringList{"A", "B", "C", "C"}));
    struct Caso {
        const QString& nota;
        const char* produto;
        qint64 posicao;
    };
    // Positions count from 1. C is on items 3 and 4 and gives 3; Z is on none and gives 4, the
    // length of the list. For the invoice not found, value() returns an empty list, whose length
    // makes the answer 0.
    const Caso casos[] = {{nota, "C", 3}, {nota, "A", 1}, {nota, "Z", 4}, {outra, "A", 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(TDMSintegra::PosicaoNaNota(itens.value(c.nota), c.produto), c.posicao) << c.produto;
    // An empty set of invoices must give an empty result, not all the invoices of the branch.
    EXPECT_TRUE(m->ItensNotasEntrada("01", {}).isEmpty());

    // More invoices than one statement takes: each keeps its items.
    QString linhas;
    QSet<QString> muitas;
    for (int n = 1; n <= 1201; ++n) {
        // The single arg() fills both places marked %1, so invoice M7 holds product P7 and a
        // mix-up between invoices would show.
        linhas += QStringLiteral("INSERT INTO NFENTRI (CODEMPRESA, NUMERONF, CODFORNEC, ID_ITEM, CODPROD) "
                                 "VALUES ('01', 'M%1', 'F1', 1, 'P%1');").arg(n);
        muitas.insert(TDMSintegra::ChaveNotaEntrada(QStringLiteral("M%1").arg(n), "F1"));
    }
    // The last semicolon is cut off so that the script does not end in an empty statement.
    Modulo grande(linhas.chopped(1));
    const QHash<QString, QStringList> todas = grande->ItensNotasEntrada("01", muitas);
    EXPECT_EQ(todas.size(), 1201);
    // The samples are the two ends and the invoices on both sides of 500 and 1000, where a split
    // into several statements could drop or misplace one.
    for (int n : {1, 500, 501, 1000, 1001, 1201})
        EXPECT_EQ(todas.value(TDMSintegra::ChaveNotaEntrada(QStringLiteral("M%1").arg(n), "F1")),
                  QStringList{QStringLiteral("P%1").arg(n)});
}

TEST(SintegraUtilitarios, EncargosDaNotaPorCfop) {
    Modulo m;
    // 5405 carries most of the charges: item 999 under its CFOP and CST, with the total.
    m->AcumulaCfop("5102", "000", 10);
    // The choice is made on the sum per CFOP: 5405 has 20 + 10 = 30 against 10 for 5102. The row
    // then takes the whole 40, not just the 30, and the CST 060, which was added last for 5405
    // although 010 had the larger amount.
    m->AcumulaCfop("5405", "010", 20);
    m->AcumulaCfop("5405", "060", 10);
    m->GravaDespesasCfop("12345678000195", "55", "1", 10, "Produto");
    // Ties: the first keeps it. All zero: nothing.
    m->LimpaCfop();
    // Both have 5, so 1102 keeps the row because it came first, with the total of 10.
    m->AcumulaCfop("1102", "000", 5);
    m->AcumulaCfop("1403", "060", 5);
    m->GravaDespesasCfop("12345678000195", "55", "1", 11, "Materiais");
    m->LimpaCfop();
    // A total of zero leaves no row, even though two CFOPs were added.
    m->AcumulaCfop("1102", "000", 0);
    m->AcumulaCfop("1403", "060", 0);
    m->GravaDespesasCfop("12345678000195", "55", "1", 12, "Produto");
    // LimpaCfop comes between invoices so that the charges of one do not count in the next. Here
    // nothing is added after it, and writing with no CFOP at all must also leave no row.
    m->LimpaCfop();
    m->GravaDespesasCfop("12345678000195", "55", "1", 13, "Produto");

    std::vector<TRegistro54> r;
    // Copied to a vector so that the rows can be reached by index. Of the four calls that write
    // charges, only those for invoices 10 and 11 leave a row.
    for (const TRegistro54& l : m->Tipo54) r.push_back(l);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Numero, 10);
    EXPECT_EQ(r[0].CFOP, "5405");
    EXPECT_EQ(r[0].CST, "060");
    EXPECT_EQ(r[0].Item, 999);
    EXPECT_TRUE(r[0].CodProd.isEmpty());
    EXPECT_DOUBLE_EQ(r[0].Quantidade, 1);
    EXPECT_DOUBLE_EQ(r[0].ValorTotal, 40);
    // One check for the five amounts that a charges row leaves at zero.
    EXPECT_DOUBLE_EQ(r[0].Desconto + r[0].BaseICMS + r[0].BaseST + r[0].ValorIPI + r[0].AliqICMS, 0);
    EXPECT_EQ(r[1].Numero, 11);
    EXPECT_EQ(r[1].CFOP, "1102");
    EXPECT_DOUBLE_EQ(r[1].ValorTotal, 10);
    EXPECT_TRUE(m->Tipo75.Vazia());   // no product, nothing for register 75
}

TEST(SintegraUtilitarios, ContadorDeReducoes) {
    // The counter is stored as text with leading zeros: "000123" must read as 123. A null counter
    // and a day without a reduction both give 0, so the caller can't tell them apart.
    Modulo m(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-10', '000123');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-11', NULL)"));
    EXPECT_EQ(m->ContadorReducoes("ECF1", QDate(2024, 2, 10)), 123);
    EXPECT_EQ(m->ContadorReducoes("ECF1", QDate(2024, 2, 11)), 0);
    EXPECT_EQ(m->ContadorReducoes("ECF1", QDate(2024, 2, 12)), 0);
    // No serial number or no date: 0 without reading (there is no table to read).
    Modulo semTabela(QStringLiteral("DROP TABLE REDUCAOZ_C"));
    // Without the table any query fails, so a plain 0 shows that none was run. The blank serial
    // number counts as empty, and month 13 makes an invalid QDate. The last call has both values,
    // does reach the database and throws.
    EXPECT_EQ(semTabela->ContadorReducoes(" ", QDate(2024, 2, 10)), 0);
    EXPECT_EQ(semTabela->ContadorReducoes("ECF1", QDate(2024, 13, 1)), 0);
    EXPECT_THROW(semTabela->ContadorReducoes("ECF1", QDate(2024, 2, 10)), Erro);
}

TEST(SintegraUtilitarios, Registro60MDasReducoesZ) {
    // Of the four reductions, two can give rows: ECF1 on the 10th, fully filled in, and on the
    // 11th, with empty or null fields. The one of March 1st is outside the period, and ECF2 is a
    // machine of branch 02.
    Modulo m(QStringLiteral(
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '001', 'ECF1');"
        "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('02', '001', 'ECF2');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, MAQUINA, COOINICIAL, COOFINAL, MAPARESUMO,"
        " REINICIOOPERACAO, VENDABRUTA, TOTALIZADORGERAL) VALUES ('ECF1', '2024-02-10', '000045', '0001', '000100',"
        " '000150', 1, '0002', 1500.5, 98765.43);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, MAQUINA, COOINICIAL, COOFINAL, MAPARESUMO,"
        " REINICIOOPERACAO, VENDABRUTA, TOTALIZADORGERAL) VALUES ('ECF1', '2024-02-11', '000046', '0001', '', NULL,"
        " 0, NULL, 0, 98765.43);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, MAQUINA) VALUES ('ECF1', '2024-03-01',"
        " '000047', '0001');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, MAQUINA) VALUES ('ECF2', '2024-02-10',"
        " '000001', '0001')"));
    // The 12th already has its row from the sales; the 11th too.
    TRegistro60M vendas{.DataEmissao = QDate(2024, 2, 11), .NumSerie = "ECF1", .maquina = "0001", .Modelo = "2D",
                        .CupomInicial = 7};
    // This row stands for what the sales already produced for the 11th. Its first coupon, 7,
    // matches nothing in the reductions, so it shows later whether the row was kept or replaced.
    m->Tipo60M.Adiciona(vendas);
    EXPECT_TRUE(m->Existe60M("ECF1", QDate(2024, 2, 11)));
    EXPECT_FALSE(m->Existe60M("ECF1", QDate(2024, 2, 10)));
    m->Gera60MReducaoZ();

    // Two rows: the 10th made from its reduction and the 11th left from the sales, in date order
    // although the 11th was added first.
    std::vector<TRegistro60M> r;
    for (const TRegistro60M& l : m->Tipo60M) r.push_back(l);
    ASSERT_EQ(r.size(), 2u);
    // The reduction stores its counters as zero-padded text and the row holds them as numbers:
    // "000100" becomes 100 and "0002" becomes 2.
    const TRegistro60M& z = r[0];
    EXPECT_EQ(z.DataEmissao, QDate(2024, 2, 10));
    EXPECT_EQ(z.NumSerie, "ECF1");
    EXPECT_EQ(z.maquina, "0001");
    EXPECT_EQ(z.Modelo, "2D");
    EXPECT_EQ(z.CupomInicial, 100);
    EXPECT_EQ(z.CupomFinal, 150);
    EXPECT_EQ(z.ReducaoZ, 45);
    EXPECT_EQ(z.ReinicioOperacao, 2);
    EXPECT_EQ(z.MapaResumo, 1);
    EXPECT_DOUBLE_EQ(z.VendaBruta, 1500.5);
    EXPECT_DOUBLE_EQ(z.TotalizadorGeral, 98765.43);
    // The flag tells the two origins apart: it is set on a row made from a reduction and stays off
    // on the row from the sales.
    EXPECT_TRUE(z.ECFGeral);
    EXPECT_EQ(r[1].CupomInicial, 7);   // the sales' row stays as it was
    EXPECT_FALSE(r[1].ECFGeral);

    // Empty coupon numbers count from 1.
    m->Tipo60M.Limpa();
    // With the table emptied, nothing stands in for the 11th any more, so this time its reduction
    // gives a row as well.
    m->Gera60MReducaoZ();
    ASSERT_EQ(m->Tipo60M.Quantidade(), 2);
    // The second row in date order is the one for the 11th. The reference points into the table,
    // so the table must not change while it is in use.
    const TRegistro60M& dia11 = *std::next(m->Tipo60M.begin());
    // The first coupon is an empty text and the last is null, and both become 1. The restart
    // counter is null as well, but it becomes 0: the start at 1 is for coupons only.
    EXPECT_EQ(dia11.CupomInicial, 1);
    EXPECT_EQ(dia11.CupomFinal, 1);
    EXPECT_EQ(dia11.ReinicioOperacao, 0);
    EXPECT_EQ(dia11.ReducaoZ, 46);
}
