/*
 * Checks how TDMSintegra folds documents into register lines when dates, rates and document
 * numbers arrive as text. Apart from the month-end check, a test builds a module on its own
 * database, feeds it through the AdicionaRegistro calls, copies a table with linhas() and compares
 * the lines in the table's order. Some calls fill a second table as well: item, inventory and 61R
 * lines also feed Tipo75 from the product tables, and 88SP03 also feeds Tipo88SP05. Text that
 * cannot be converted raises ErroConversao, while a code without a record only leaves a warning in
 * Mensagens().
 */
#include "common/datas.h"
#include "common/erro.h"
#include "sintegra/dmsintegra.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

namespace {

// A data module on a fresh database, as a run leaves it for the stages:
// branch in São Paulo, period February 2024, warnings on.
struct Modulo {
    // Declared before dm, which is built from banco.db(): members are destroyed in reverse order,
    // so the database outlives the module.
    BancoTeste banco;
    std::unique_ptr<TDMSintegra> dm;
    // The seed SQL runs before the module is built, so the records are there from the module's
    // first query on. The fields set afterwards can still be changed by a test before its first
    // document, as the cancelled-invoice test does with UFEmpresa.
    explicit Modulo(const QString& dados = QString()) {
        if (!dados.isEmpty()) banco.executa(dados);
        dm = std::make_unique<TDMSintegra>(banco.db(), banco.db(), QStringLiteral("01"));
        dm->MostraMensagens = true;
        dm->UFEmpresa = QStringLiteral("SP");
        dm->DataInicial = QStringLiteral("15/02/2024");
        dm->DataFinal = QStringLiteral("29/02/2024");
    }
    TDMSintegra* operator->() { return dm.get(); }
};

// Returns a copy of the lines in iteration order, so a test can index them and later additions do
// not change what it holds.
template <class T>
std::vector<typename std::remove_reference_t<T>::Linha> linhas(T& tabela) {
    std::vector<typename std::remove_reference_t<T>::Linha> r;
    for (const auto& l : tabela) r.push_back(l);
    return r;
}

// Code 000123 exists both as a product and as a material, which lets the tests see that the two
// are kept apart. P00001 has a blank tax code, and 000200 has a base of 130, above 100, to drive
// the reduction below zero. Neither of these two has a CODCLASFIS.
const QString kProdutos = QStringLiteral(
    "INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '8471301');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQIPI, ALIQICMSREG00, BASEICMSREG00,"
    " PERCBASESUBSTRIBSAIDA, PRECO, CODCLASFIS) VALUES ('000123', 'Cabo, \"USB\" `2m`', 'PC', '20', 5, 18, 60, 1.5,"
    " 10, '1');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQIPI, ALIQICMSREG00, BASEICMSREG00,"
    " PERCBASESUBSTRIBSAIDA, PRECO) VALUES ('P00001', 'Qualquer', 'KG', '', 0, 7, 100, 0, 3);"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQIPI, ALIQICMSREG00, BASEICMSREG00,"
    " PERCBASESUBSTRIBSAIDA, PRECO) VALUES ('000200', 'Parafuso', 'UN', '70', 0, 12, 130, 0, 1);"
    "INSERT INTO MATERIAIS (CODMAT, DESCRICAO, UNIDADESAIDA) VALUES ('000123', 'Caixa, papelão', 'CX')");

}  // namespace

// Registration, state and situation differ between the first two documents and still one line
// results, so they are outside the key. The rate is inside it and also orders the lines: 0700
// comes first although it was added last.
TEST(SintegraAcumuladores, Registro50SomaArredondadaPorChave) {
    Modulo m;
    struct Caso { const char* cnpj; const char* ie; const char* uf; const char* aliq; const char* situacao; double valor; };
    // Two documents of one key fold; another rate gives its own line.
    const Caso casos[] = {
        {"11111111000191", "", "RJ", "1800", "N", 10.125},
        {"11111111000191", "123", "MG", "1800", "S", 10.125},
        {"11111111000191", "", "RJ", "0700", "N", 1.0},
    };
    // One value fills all five amounts, so a single expected sum checks each of them. 10.125 is
    // exact in binary and therefore a true tie, which rounds up to 10.13.
    for (const Caso& c : casos)
        m->AdicionaRegistro50(c.cnpj, c.ie, "20240210", c.uf, "55", "1", "000010", "6102", "P", c.valor, c.valor,
                              c.aliq, c.valor, c.valor, c.valor, c.situacao);
    const auto r = linhas(m->Tipo50);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].aliqicms, "0700");
    EXPECT_EQ(r[1].aliqicms, "1800");
    // Each amount is rounded before it is added: 10.13 + 10.13, not 20.25.
    for (double v : {r[1].vlrtotal, r[1].basecalc, r[1].vlricms, r[1].isenta, r[1].outras}) EXPECT_DOUBLE_EQ(v, 20.26);
    // The last document decides the texts; a blank registration is ISENTO.
    EXPECT_EQ(r[1].Inscricao, "123");
    EXPECT_EQ(r[1].uf, "MG");
    EXPECT_EQ(r[1].situacao, "S");
    EXPECT_EQ(r[0].Inscricao, "ISENTO");
}

// The values are cleared only when three conditions meet: branch in MG, model 55 and situation 2.
// Each of the other rows breaks one of them and keeps the plain sum, 100 + 200 = 300.
TEST(SintegraAcumuladores, Registro50NotaCanceladaDeFilialMineira) {
    struct Caso { const char* ufEmpresa; const char* modelo; const char* situacao; double total; const char* aliq; };
    const Caso casos[] = {
        {"MG", "55", "2", 0, "0000"},     // cancelled NF-e in MG: no values, even those added before
        {"MG", "01", "2", 300, "1800"},
        {"SP", "55", "2", 300, "1800"},
        {"MG", "55", "N", 300, "1800"},
    };
    for (const Caso& c : casos) {
        // A new module for each row, since the rows share their key fields and would otherwise
        // fold into lines left by earlier ones.
        Modulo m;
        m->UFEmpresa = c.ufEmpresa;
        m->AdicionaRegistro50("1", "2", "20240210", "MG", c.modelo, "1", "000010", "5102", "P", 100, 100, "1800",
                              18, 0, 0, "N");
        m->AdicionaRegistro50("1", "2", "20240210", "MG", c.modelo, "1", "000010", "5102", "P", 200, 200, "1800",
                              36, 0, 0, c.situacao);
        const auto r = linhas(m->Tipo50);
        ASSERT_EQ(r.size(), 1u) << c.ufEmpresa << c.modelo << c.situacao;
        EXPECT_DOUBLE_EQ(r[0].vlrtotal, c.total) << c.ufEmpresa << c.modelo << c.situacao;
        // The rate is cleared together with the amounts, yet there is one line: the cancelled
        // document was matched by its own rate of 1800 before the line became 0000.
        EXPECT_EQ(r[0].aliqicms, c.aliq);
    }
}

TEST(SintegraAcumuladores, Registros51e53) {
    Modulo m;
    m->AdicionaRegistro51("1", " ", "20240210", "SP", "1", "000010", "5102", 100.004, 10, -5, 3, "N");
    m->AdicionaRegistro51("1", "9", "20240210", "SP", "1", "000010", "5102", 100.004, 10, 2, -7, "N");
    // The floor at zero applies to the running sum after each document. Clamping only at the end
    // would give -5 + 2 = -3, so 0 for isenta; clamping only the added amount would leave outras
    // at 3 + 0 = 3. The total adds 100.004 as 100.00 twice.
    auto r51 = linhas(m->Tipo51);
    ASSERT_EQ(r51.size(), 1u);
    EXPECT_DOUBLE_EQ(r51[0].vlrtotal, 200.0);
    EXPECT_DOUBLE_EQ(r51[0].isenta, 2.0);  // -5 raised to 0, then + 2
    EXPECT_DOUBLE_EQ(r51[0].outras, 0.0);  // 3 - 7 raised to 0
    EXPECT_EQ(r51[0].brancos, QString(20, ' '));
    EXPECT_EQ(r51[0].Inscricao, "9");

    // The advance-payment code is part of the locate key, not of the order.
    m->AdicionaRegistro53("1", "", "20240210", "SP", "55", "1", "000010", "5405", "P", 50, 9, 1, "N", "1");
    m->AdicionaRegistro53("1", "", "20240210", "SP", "55", "1", "000010", "5405", "P", 50, 9, 1, "N", "2");
    // Returns to code 1 after a line with code 2 and still finds the first line: 50 + 50.01, as
    // 50.006 is rounded before it is added.
    m->AdicionaRegistro53("1", "", "20240210", "SP", "55", "1", "000010", "5405", "P", 50.006, 9, 1, "N", "1");
    auto r53 = linhas(m->Tipo53);
    ASSERT_EQ(r53.size(), 2u);
    EXPECT_EQ(r53[0].CodAntecipacao, "1");
    EXPECT_DOUBLE_EQ(r53[0].basecalc, 100.01);
    EXPECT_EQ(r53[1].CodAntecipacao, "2");
    EXPECT_EQ(r53[0].Brancos, QString(29, ' '));
    EXPECT_EQ(r53[0].Inscricao, "ISENTO");
}

TEST(SintegraAcumuladores, Registro54ItensEEncargos) {
    Modulo m(kProdutos);
    // Two identical item lines with a product stay two lines, each with its unrounded 10.005.
    for (int i = 0; i < 2; ++i)
        m->AdicionaRegistro54("1", "55", "1", "000010", "5102", "000", "001", "000123", 2, 10.005, 0, 10, 0, 0,
                              "1800", "Produto");
    // Charge lines without a product fold per item: quantity of the last,
    // amounts summed without rounding.
    m->AdicionaRegistro54("1", "55", "1", "000010", "5102", "000", "991", "", 1, 0.005, 0, 0, 0, 0, "1800", "Produto");
    // The rate differs from the previous charge line, yet both fold, and the later 0000 replaces
    // 1800. The total is 0.005 + 0.005 = 0.01, where rounding each part to cents first would give
    // 0.02.
    m->AdicionaRegistro54("1", "55", "1", "000010", "5102", "000", "991", "", 3, 0.005, 1, 0, 0, 0, "0000", "Produto");
    m->AdicionaRegistro54("1", "55", "1", "000010", "5102", "000", "001", "000123", 1, 4, 0, 0, 0, 0, "0000",
                          "Materiais");
    const auto r = linhas(m->Tipo54);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].codprod, "000123");
    EXPECT_DOUBLE_EQ(r[0].valortotal, 10.005);
    EXPECT_EQ(r[1].codprod, "000123");
    // A material gets the prefix M, so it does not collide with the product of the same code.
    EXPECT_EQ(r[2].codprod, "M000123");
    EXPECT_EQ(r[3].Item, "991");
    EXPECT_DOUBLE_EQ(r[3].quantidade, 3);
    EXPECT_DOUBLE_EQ(r[3].valortotal, 0.01);
    EXPECT_DOUBLE_EQ(r[3].desconto, 1);
    EXPECT_EQ(r[3].aliqicms, "0000");
    // Each product or material once in register 75.
    ASSERT_EQ(m->Tipo75.Quantidade(), 2);
    EXPECT_NE(m->Tipo75.Localiza(std::make_tuple(QStringLiteral("M000123"))), nullptr);
}

TEST(SintegraAcumuladores, Registro61FaixaDeNumeros) {
    Modulo m;
    // The numbers arrive out of order so that the range has to grow both ways: it starts at 120,
    // then 7 lowers the start and 350 raises the end. Each 10.004 is added as 10.00, which makes
    // 30.0 and not 30.012.
    for (const char* n : {"000120", "000007", "000350"})
        m->AdicionaRegistro61("20240210", "02", "D", "", n, 10.004, 0, 0, 0, 10.004);
    // Another day opens a line of its own, whose range starts and ends at the same number.
    m->AdicionaRegistro61("20240211", "02", "D", "", "000500", 1, 0, 0, 0, 0);
    const auto r = linhas(m->Tipo61);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].NfInic, "000007");
    EXPECT_EQ(r[0].NfFim, "000350");
    EXPECT_DOUBLE_EQ(r[0].vlrtotal, 30.0);
    EXPECT_EQ(r[0].aliqicms, "0000");
    EXPECT_EQ(r[1].NfInic, "000500");
    EXPECT_EQ(r[1].NfFim, "000500");
    // A number that is not an integer ends the run and adds nothing.
    EXPECT_THROW(m->AdicionaRegistro61("20240212", "02", "D", "", "12A", 1, 0, 0, 0, 0), ErroConversao);
    EXPECT_EQ(m->Tipo61.Quantidade(), 2);
}

TEST(SintegraAcumuladores, Registro61RCodigoDeSeisCaracteres) {
    // Only the six-character code is registered.
    Modulo m(QStringLiteral("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('123456', 'X')"));
    m->AdicionaRegistro61R("022024", "1234567", "1800", 1.125, 10.125, 10.125);
    m->AdicionaRegistro61R("022024", "123456", "1800", 1.125, 10.125, 10.125);
    m->AdicionaRegistro61R("022024", "123456", "0700", 1, 1, 1);
    const auto r = linhas(m->Tipo61R);
    // Three calls give two lines: 1234567 is cut to 123456 and folds with it at rate 1800, while
    // 0700 stays apart and sorts first. The quantity is 1.13 + 1.13 = 2.26.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].AliquotaICMS, "0700");
    EXPECT_EQ(r[1].CodProd, "123456");
    EXPECT_DOUBLE_EQ(r[1].Quantidade, 2.26);
    EXPECT_DOUBLE_EQ(r[1].ValorBruto, 20.26);
    EXPECT_DOUBLE_EQ(r[1].BaseICMS, 20.26);
    // Register 75 keeps the whole code (looked up by its first six characters).
    EXPECT_NE(m->Tipo75.Localiza(std::make_tuple(QStringLiteral("1234567"))), nullptr);
    EXPECT_NE(m->Tipo75.Localiza(std::make_tuple(QStringLiteral("123456"))), nullptr);
    // No warning for 1234567 either, because its first six characters find the registered product.
    EXPECT_TRUE(m->Mensagens().isEmpty());
}

TEST(SintegraAcumuladores, Registro70PrimeiroVence) {
    Modulo m;
    m->AdicionaRegistro70("1", "", "20240210", "SP", "08", "U", "", "000015", "1353", "1", "N", 100.005, 0, 0,
                          100.005, 0, "10/02/2024");
    // Another issuer, value and entry date, but the same date, model, series and number: the bill
    // is dropped, so the issuer is not part of this key. The kept line is neither summed nor
    // rounded and stays at 100.005.
    m->AdicionaRegistro70("2", "9", "20240210", "SP", "08", "U", "", "000015", "1353", "2", "N", 50, 0, 0, 50, 0,
                          "11/02/2024");
    // Added last but dated a day earlier, so it becomes the first line.
    m->AdicionaRegistro70("3", "9", "20240209", "SP", "08", "U", "", "000099", "1353", "2", "N", 5, 0, 0, 5, 0,
                          "20240209");
    const auto r = linhas(m->Tipo70);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Numero, "000099");
    EXPECT_EQ(r[1].CGC, "1");
    EXPECT_EQ(r[1].Inscricao, "");  // the caller applies the registration rule
    EXPECT_DOUBLE_EQ(r[1].VlrTotal, 100.005);
    // The entry date is stored in the form it was passed, with no conversion to the yyyymmdd form
    // used for the issue date.
    EXPECT_EQ(r[1].Dt_Entrada, "10/02/2024");
}

TEST(SintegraAcumuladores, Registros74e75) {
    Modulo m(kProdutos);
    m->AdicionaRegistro74("31/01/2024", "000123", "Produto", 3, 3.375);
    m->AdicionaRegistro74("31/01/2024", "000123", "Materiais", 2, 1.5);
    m->AdicionaRegistro74("29/02/2024", "000123", "Produto", 1, 1);
    // 31 February does not exist, so the conversion fails; the count of three below shows that no
    // line was left behind.
    EXPECT_THROW(m->AdicionaRegistro74("31/02/2024", "000123", "Produto", 1, 1), ErroConversao);

    const auto r74 = linhas(m->Tipo74);
    ASSERT_EQ(r74.size(), 3u);
    EXPECT_EQ(r74[0].DataInventario, "20240131");
    EXPECT_EQ(r74[0].CodProd, "000123");
    // 3 x 3.375 = 10.125, rounded to 10.13, while the unit price keeps its three decimals.
    EXPECT_DOUBLE_EQ(r74[0].VlrProduto, 10.13);
    EXPECT_DOUBLE_EQ(r74[0].Preco, 3.375);
    EXPECT_EQ(r74[0].DatainvetarioFormatoData, QDate(2024, 1, 31));
    // Fields that the call has no argument for come out filled to a fixed width, with zeros or
    // blanks.
    EXPECT_EQ(r74[0].cgc, "00000000000000");
    EXPECT_EQ(r74[0].CodPosse, "1");
    EXPECT_EQ(r74[0].inscricao, QString(14, ' '));
    EXPECT_EQ(r74[0].brancos, QString(45, ' '));
    EXPECT_EQ(r74[1].CodProd, "M000123");
    EXPECT_EQ(r74[2].DataInventario, "20240229");

    m->AdicionaRegistro75("P00001", "Produto");
    m->AdicionaRegistro75("000200", "Produto");
    // A blank code adds nothing and gives no entry. The other two join 000123 and M000123, which
    // the inventory lines above have already registered, hence four.
    m->AdicionaRegistro75("   ", "Produto");
    const auto r75 = linhas(m->Tipo75);
    ASSERT_EQ(r75.size(), 4u);
    const TRegistro75& p = r75[0];
    EXPECT_EQ(p.CodProd, "000123");
    EXPECT_EQ(p.DtInic, "20240215");
    EXPECT_EQ(p.DtFim, "20240229");
    // The registered 8471301 has seven digits and gets a leading zero to reach eight.
    EXPECT_EQ(p.CodNCM, "08471301");
    // Comma, quote and backtick each become one blank, so the length stays the same: the comma,
    // the blank after it and the opening quote make the three blanks before USB.
    EXPECT_EQ(p.Descricao, "Cabo   USB   2m ");
    EXPECT_EQ(p.Unidade, "PC");
    EXPECT_EQ(p.CST, "020");
    // The reduction is what the base lacks to 100: 100 - 60 = 40, written in five digits with two
    // implied decimals. The rates follow the same pattern in four digits, so 5 becomes 0500.
    EXPECT_EQ(p.ReducaoBase, "04000");
    EXPECT_EQ(p.BaseSubst, "0000000000015");
    EXPECT_EQ(p.AliqIPI, "0500");
    EXPECT_EQ(p.AliqICMS, "1800");
    const TRegistro75& reducaoNegativa = r75[1];
    EXPECT_EQ(reducaoNegativa.CodProd, "000200");
    // 100 - 130 = -30 is raised to 0, since the field has no place for a sign.
    EXPECT_EQ(reducaoNegativa.ReducaoBase, "00000");
    EXPECT_EQ(reducaoNegativa.CodNCM, "00000000");
    const TRegistro75& mat = r75[2];
    EXPECT_EQ(mat.CodProd, "M000123");
    EXPECT_EQ(mat.Descricao, "Caixa  papelão");
    EXPECT_EQ(mat.Unidade, "CX");
    // The fields have different widths, so each is compared with zeros of its own length.
    for (const QString& v : {mat.CST, mat.AliqIPI, mat.AliqICMS, mat.ReducaoBase, mat.BaseSubst, mat.CodNCM})
        EXPECT_EQ(v, QString(v.size(), '0'));
    // For this code the registered description and unit, Qualquer and KG, give way to fixed texts,
    // but the rate of 7 still comes from the record. Its blank tax code becomes 000.
    const TRegistro75& avulso = r75[3];
    EXPECT_EQ(avulso.CodProd, "P00001");
    EXPECT_EQ(avulso.Descricao, "PRODUTO AVULSO");
    EXPECT_EQ(avulso.Unidade, "UND");
    EXPECT_EQ(avulso.CST, "000");
    EXPECT_EQ(avulso.AliqICMS, "0700");
}

TEST(SintegraAcumuladores, Registro75SemCadastroAvisaUmaVez) {
    Modulo m;
    for (int i = 0; i < 3; ++i) {
        m->AdicionaRegistro54("1", "55", "1", "000010", "5102", "000", "001", "999999", 1, 1, 0, 0, 0, 0, "0000",
                              "Produto");
        m->AdicionaRegistro75("777", "Materiais");
    }
    EXPECT_EQ(m->Tipo54.Quantidade(), 3);  // the item lines stay
    EXPECT_TRUE(m->Tipo75.Vazia());
    // Three rounds ask for each missing code three times and leave one warning per code. The
    // comparison is exact, and the two texts differ in their accents.
    EXPECT_EQ(m->Mensagens(), (QStringList{QStringLiteral("Produto 999999 Não Encontrado !!!"),
                                           QStringLiteral("Material 777 Nao Encontrado !!!")}));
}

TEST(SintegraAcumuladores, Registros88SapiEGam) {
    Modulo m;
    m->AdicionaRegistro88SP03("1", "", "20240210", "RJ", "55", "1", "000010", "1603", "T", 10.004, 10, "1800", 1.8, 0,
                              0, "N", "18,00");
    m->AdicionaRegistro88SP03("1", "", "20240210", "SP", "55", "1", "000010", "1603", "T", 10.004, 10, "1800", 1.8, 0,
                              0, "N", "18");
    // Only the internal rate and the amounts differ from the call before, and a second line
    // results. 18,00 and 18 above convert to the same number, so those two fold into 10.00 + 10.00
    // = 20.0.
    m->AdicionaRegistro88SP03("1", "", "20240210", "SP", "55", "1", "000010", "1603", "T", 1, 1, "1800", 1, 0, 0,
                              "N", "12");
    const auto sp03 = linhas(m->Tipo88SP03);
    ASSERT_EQ(sp03.size(), 2u);
    EXPECT_DOUBLE_EQ(sp03[0].AliqInterna, 12);
    EXPECT_DOUBLE_EQ(sp03[1].ValorTotal, 20.0);
    EXPECT_EQ(sp03[1].IE, "ISENTO");
    EXPECT_EQ(sp03[1].DataEmissao, "20240210");
    EXPECT_EQ(sp03[1].MicroEmp, "0");  // the last document, from the branch's state
    EXPECT_EQ(sp03[1].Beneficio, "0");
    const auto sp05 = linhas(m->Tipo88SP05);
    ASSERT_EQ(sp05.size(), 1u);
    EXPECT_EQ(sp05[0].UF, "RJ");  // the first document wins
    EXPECT_EQ(sp05[0].Ressarcimento, "0");
    EXPECT_EQ(sp05[0].DataVisto, "20240210");
    EXPECT_EQ(sp05[0].Brancos, QString(58, ' '));
    // An internal rate that is not a number raises the error, as a bad document number does in
    // register 61.
    EXPECT_THROW(m->AdicionaRegistro88SP03("1", "", "20240210", "SP", "55", "1", "000011", "1102", "T", 1, 1, "1800",
                                           1, 0, 0, "N", "x"),
                 ErroConversao);

    for (const char* uf : {"RJ", "SP"})
        m->AdicionaRegistro88SP04("1", "", "20240210", uf, "08", "U", "", "000015", "1353", "1", "N", "0000", "0000",
                                  100.005, 0, 0, 100.005, 0);
    const auto sp04 = linhas(m->Tipo88SP04);
    // The two calls differ only in the state and stay two lines, unlike in 88SP03. MicroEmp is 2
    // for RJ and 0 for SP, the branch's own state.
    ASSERT_EQ(sp04.size(), 2u);
    EXPECT_EQ(sp04[0].MicroEmp, "2");
    EXPECT_EQ(sp04[1].MicroEmp, "0");
    EXPECT_EQ(sp04[0].DataEntrada, "20240210");
    EXPECT_DOUBLE_EQ(sp04[0].VlrTotal, 100.005);

    m->AdicionaRegistro88DGam("1", "9", "SP", "55", "1", "", "000010", "5405", "20240210", "20240211");
    // Registration, state and dates differ, but it is the same document, so the first line stays
    // as it was.
    m->AdicionaRegistro88DGam("1", "8", "RJ", "55", "1", "", "000010", "5405", "20240212", "20240213");
    ASSERT_EQ(m->Tipo88DGam.Quantidade(), 1);
    EXPECT_EQ(m->Tipo88DGam.Primeira()->IE, "9");
    m->AdicionaRegistro88EGam("1", "9", "000123", " ");
    // Same product again: the blank code of the first call was already stored as 00000, and the
    // 777 brought here does not replace it.
    m->AdicionaRegistro88EGam("1", "9", "000123", "777");
    m->AdicionaRegistro88EGam("1", "9", "000124", "777");
    const auto egam = linhas(m->Tipo88EGam);
    ASSERT_EQ(egam.size(), 2u);
    EXPECT_EQ(egam[0].CodSef, "00000");
    EXPECT_EQ(egam[1].CodSef, "777");
    for (int i = 0; i < 2; ++i)
        m->AdicionaRegistro88CGam("1", "55", "1", "", "000010", "5405", "001", "000123", 1, 1, 1, 1);
    // Identical lines are not folded in this table.
    EXPECT_EQ(m->Tipo88CGam.Quantidade(), 2);
}

TEST(SintegraAcumuladores, UltimoDiaMes) {
    // February with and without a leap day, December, which must not run into the next year, and a
    // date that is already the last of its month.
    const std::pair<QDate, QDate> casos[] = {
        {QDate(2024, 2, 15), QDate(2024, 2, 29)},
        {QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2023, 12, 10), QDate(2023, 12, 31)},
        {QDate(2024, 4, 30), QDate(2024, 4, 30)},
    };
    for (const auto& [data, esperado] : casos) EXPECT_EQ(TDMSintegra::UltimoDiaMes(data), esperado) << data.toString().toStdString();
}

TEST(SintegraAcumuladores, Registro55DoPeriodo) {
    Modulo m(QStringLiteral(
        "INSERT INTO CADGNRE (NUMEROGNRE, DT_PAGAMENTO, VLRGNRE, CODBANCO) VALUES ('B', '2024-02-29', 2.5, '1');"
        "INSERT INTO CADGNRE (NUMEROGNRE, DT_PAGAMENTO, VLRGNRE) VALUES ('A', '2024-02-15', 1);"
        "INSERT INTO CADGNRE (NUMEROGNRE, DT_PAGAMENTO) VALUES ('antes', '2024-02-14');"
        "INSERT INTO CADGNRE (NUMEROGNRE, DT_PAGAMENTO) VALUES ('depois', '2024-03-01')"));
    // Reads the payments itself, using the period set in Modulo. Both ends are included: the 15th
    // and the 29th stay, the 14th and 1 March are left out. B is inserted before A, so the
    // expected order comes from sorting and not from insertion.
    m->GeraRegistro55();
    const auto r = linhas(m->Tipo55);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].NUMEROGNRE, "A");
    EXPECT_EQ(r[0].DT_PAGAMENTO, QDate(2024, 2, 15));
    EXPECT_EQ(r[1].NUMEROGNRE, "B");
    EXPECT_DOUBLE_EQ(r[1].VLRGNRE, 2.5);
    EXPECT_EQ(r[1].CODBANCO, "1");
}
