// The import declaration of an outgoing invoice and its product lines.

#include "base/erro.h"
#include "data/infoimportacaonfe.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

namespace {

// Operation 1 is stored with a lower-case a, and its invoices still have to load. A series is
// spelled in two ways here: NFSAIDC has A0 or 01 where COMPLNFE has 910 or 1, so a load given 910
// must translate it for the first table and keep it for the second. Product 100 stands on two
// lines of invoice 000010, which puts both the count and the choice of line to the test.
const QString kDados = QStringLiteral(
    "INSERT INTO CDOPERC (CODOPER, TPOPERACAO) VALUES (1, 'a');"
    "INSERT INTO CDOPERC (CODOPER, TPOPERACAO) VALUES (2, 'B');"
    // Series 910 is kept in the invoice's letter form, A0.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODOPER, CODCLIENTE, NOP, NOP2)"
    " VALUES ('01', '000010', 'A0', 1, 'C7', '5102', '3102');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, NRODOCIMP, DTREGDI, DTDESEMBARACO, NOMELOCEMBARQUE,"
    " UFLOCEMBARQUE, VIATRANSP, AFRMM, SISCOMEX)"
    " VALUES ('01', '000010', '910', 'DI-123', '2024-01-20', '2024-01-25', 'Santos', 'SP', 1, 12.5, 154.23);"
    "INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODFABRIC, VLRBCII, VLRDESPADU, VLRII, VLRIOF,"
    " VLRBCPISCOFINS, AFRMMITEM, SISCOMEXITEM)"
    " VALUES ('01', '000010', '910', '100', 'F-1', 1000, 10, 140, 1, 1150, 2.5, 30);"
    "INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII) VALUES ('01', '000010', '910', '100', 99);"
    "INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII) VALUES ('01', '000010', '910', '200', 7);"
    // Not an import: another operation type; no foreign-trade CFOP.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODOPER, NOP) VALUES ('01', '000011', '01', 2, '3102');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE) VALUES ('01', '000011', '1');"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODOPER, NOP, NOP2) VALUES ('01', '000012', '01', 1, '5102', '5.102');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE) VALUES ('01', '000012', '1');"
    // An import without a declaration; one with a declaration and no lines.
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODOPER, NOP) VALUES ('01', '000013', '01', 1, '3102');"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODOPER, NOP) VALUES ('01', '000014', '01', 1, '5102/3949');"
    "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE) VALUES ('01', '000014', '1')");

}  // namespace

TEST(InfoImportacaoNFE, OperacaoDeImportacaoPeloCfop) {
    struct Caso {
        const char *nop, *nop2;
        bool importacao;
    };
    // In each true case one of the two arguments has a part, alone or after a slash, that starts
    // with 3: "5102/3102" passes by its second half. The last case goes to the edge, with an empty
    // part after the slash in the first argument and a bare 3 as the second part of the other.
    const Caso casos[] = {{"5102", "3102", true}, {"5.102", "5.102", false}, {"5102/3102", "", true},
                          {"3102", "", true},     {"", "", false},          {"5102", "", false},
                          {"5102/", "6103/3", true}};
    for (const Caso& c : casos) EXPECT_EQ(EhOperacaoImportacao(c.nop, c.nop2), c.importacao) << c.nop << c.nop2;
}

TEST(InfoImportacaoNFE, CarregaDeclaracaoELinhas) {
    BancoTeste banco;
    banco.executa(kDados);
    const auto di = TInfoImportacaoNFE::Create(banco.db(), "01", "000010", "910");
    ASSERT_TRUE(di->Carregado);
    EXPECT_EQ(di->CodCliente, "C7");
    EXPECT_EQ(di->NroDocImp, "DI-123");
    EXPECT_EQ(di->DtRegDI, QDate(2024, 1, 20));
    EXPECT_EQ(di->DtDesembaraco, QDate(2024, 1, 25));
    EXPECT_EQ(di->NomeLocEmbarque, "Santos");
    EXPECT_EQ(di->UfLocEmbarque, "SP");
    EXPECT_EQ(di->VIATRANSP, 1);
    EXPECT_DOUBLE_EQ(di->AFRMM, 12.5);
    EXPECT_DOUBLE_EQ(di->SISCOMEX, 154.23);
    // Two lines of product 100 and one of 200: repeated products are kept as separate lines. The
    // assertion stops the test here if lines are missing, before getAdicao(2) is asked for one.
    ASSERT_EQ(di->getQuantidadeAdicoes(), 3);
    const TProdutoAdicao* a = di->getProdutoAdicao("100");
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->VlrII, 140);   // the first of two lines
    EXPECT_EQ(a->CodFabric, "F-1");
    EXPECT_DOUBLE_EQ(a->VlrBCII, 1000);
    EXPECT_DOUBLE_EQ(a->VlrDespAdu, 10);
    EXPECT_DOUBLE_EQ(a->VlrIOF, 1);
    EXPECT_DOUBLE_EQ(a->VlrBCPisCofins, 1150);
    EXPECT_DOUBLE_EQ(a->AFRMMItem, 2.5);
    EXPECT_DOUBLE_EQ(a->SISCOMEXItem, 30);
    // Positions count from zero, so 2 is the third line, the one of product 200.
    EXPECT_DOUBLE_EQ(di->getAdicao(2).VlrII, 7);
    EXPECT_EQ(di->getProdutoAdicao("300"), nullptr);
    EXPECT_EQ(di->getProdutoAdicao("100 "), nullptr);   // exact comparison
}

TEST(InfoImportacaoNFE, NaoCarregada) {
    BancoTeste banco;
    banco.executa(kDados);
    // Each number fails for its own reason: 000011 has CFOP 3102 but operation 2, 000012 has
    // operation 1 but no CFOP starting with 3, 000013 has no COMPLNFE row, and 000099 has no
    // invoice at all. Create still returns an object, so Carregado is what tells the caller.
    for (const char* numero : {"000011", "000012", "000013", "000099"}) {
        const auto di = TInfoImportacaoNFE::Create(banco.db(), "01", numero, "1");
        EXPECT_FALSE(di->Carregado) << numero;
        EXPECT_EQ(di->getQuantidadeAdicoes(), 0) << numero;
    }
    // The invoice is looked up under 910's letter form, the declaration under
    // 910 itself: "A0" as given finds no declaration.
    EXPECT_FALSE(TInfoImportacaoNFE::Create(banco.db(), "01", "000010", "A0")->Carregado);

    // The CFOP 3949 after the slash makes this an import, and a declaration without product lines
    // still counts as loaded.
    const auto semLinhas = TInfoImportacaoNFE::Create(banco.db(), "01", "000014", "1");
    EXPECT_TRUE(semLinhas->Carregado);
    // A missing number can't be found by testing this field for empty text.
    EXPECT_EQ(semLinhas->NroDocImp, "0");   // null
    EXPECT_FALSE(semLinhas->DtRegDI.isValid());
    EXPECT_EQ(semLinhas->getQuantidadeAdicoes(), 0);

    // This comes last because it takes the table away from any later load. Invoice 000010 loads in
    // the test above, so the missing table is what fails here, and it has to raise an error rather
    // than come back as not loaded.
    banco.executa(QStringLiteral("DROP TABLE COMPLNFEI"));
    EXPECT_THROW(TInfoImportacaoNFE::Create(banco.db(), "01", "000010", "910"), Erro);
}
