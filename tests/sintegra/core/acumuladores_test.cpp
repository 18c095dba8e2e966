/*
 * Checks the accumulators of TDMSintegra when they take whole register lines with typed fields:
 * dates as QDate, numbers as integers, rates and amounts as double. The tests build lines with
 * small helpers that fix the key fields and vary only what matters, pass them to the
 * AdicionaRegistro calls and compare the resulting tables in order. Lines may leave memory for a
 * file while documents still fold into them, and one test crosses that limit on purpose. Item,
 * inventory and 61R lines also feed Tipo75, which looks products up in the database and leaves a
 * warning in Mensagens() when a code has no record.
 */
#include "base/datas.h"
#include "base/erro.h"
#include "sintegra/core/consultas.h"
#include "support/modulosintegra.h"

#include <gtest/gtest.h>

namespace {

// A data module on a fresh database, as a run leaves it for the stages:
// branch in São Paulo, period February 2024, warnings on.
struct Modulo : ModuloSintegra {
    // The options use designated initializers, which C++ requires in the order the members are
    // declared; a member left out keeps its default.
    explicit Modulo(const QString& dados = QString())
        : ModuloSintegra(dados, {.dataInicial = "15/02/2024", .dataFinal = "29/02/2024", .mostraMensagens = true,
                                 .ufEmpresa = "SP"}) {}
};

// Walks the table from start to end and copies it. The walk also covers lines that have gone to
// the table's file, as the size checks in the test with thousands of invoices show.
template <class T>
std::vector<typename std::remove_reference_t<T>::Linha> linhas(T& tabela) {
    std::vector<typename std::remove_reference_t<T>::Linha> r;
    for (const auto& l : tabela) r.push_back(l);
    return r;
}

// The records are chosen for their edges: 000123 is both a product and a material, its description
// holds a comma, quotes and backticks, P00001 has a blank tax code, and 000200 has a base above
// 100. Only the product 000123 is linked to an NCM code.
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

// Lies before the module's period, which starts on the 15th. The accumulators take such documents
// as they come; in these tests the period shows in registers 55 and 75.
const QDate kDia(2024, 2, 10);

// Series, number, date and CFOP are fixed, so calls with the same issuer, model and rate land on
// one line. The value goes into all five amounts, which lets one expected sum check them all.
TRegistro50 nota50(const char* cnpj, const char* ie, const char* uf, const char* modelo, double aliq,
                   const char* situacao, double valor) {
    return TRegistro50{.CNPJ = cnpj,
                       .Inscricao = ie,
                       .DataEmissao = kDia,
                       .UF = uf,
                       .Modelo = modelo,
                       .Serie = "1",
                       .Numero = 10,
                       .CFOP = "6102",
                       .Emitente = "P",
                       .ValorTotal = valor,
                       .BaseICMS = valor,
                       .ValorICMS = valor,
                       .Isenta = valor,
                       .Outras = valor,
                       .AliqICMS = aliq,
                       .Situacao = situacao};
}

// The item is given as text but stored as a number: toLongLong reads base 10, so 001 becomes 1 and
// not an octal value. Text that is not a number would give 0.
TRegistro54 item54(const char* item, const char* codProd, double quantidade, double valor, double desconto,
                   double aliq) {
    return TRegistro54{.CNPJ = "1",
                       .Modelo = "55",
                       .Serie = "1",
                       .Numero = 10,
                       .CFOP = "5102",
                       .CST = "000",
                       .Item = QString::fromLatin1(item).toLongLong(),
                       .CodProd = codProd,
                       .Quantidade = quantidade,
                       .ValorTotal = valor,
                       .Desconto = desconto,
                       .AliqICMS = aliq};
}

}  // namespace

TEST(SintegraAcumuladores, Registro50SomaArredondadaPorChave) {
    Modulo m;
    // Two documents of one key fold; another rate gives its own line.
    m->AdicionaRegistro50(nota50("11111111000191", "", "RJ", "55", 18, "N", 10.125));
    // Registration, state and situation differ from the first document and the line is still the
    // same, so none of them is part of the key.
    m->AdicionaRegistro50(nota50("11111111000191", "123", "MG", "55", 18, "S", 10.125));
    m->AdicionaRegistro50(nota50("11111111000191", "", "RJ", "55", 7, "N", 1.0));
    const auto r = linhas(m->Tipo50);
    ASSERT_EQ(r.size(), 2u);
    // Rates are compared as numbers, so 7 comes before 18; as text, 18 would come first.
    EXPECT_DOUBLE_EQ(r[0].AliqICMS, 7);
    EXPECT_DOUBLE_EQ(r[1].AliqICMS, 18);
    // Each amount is rounded before it is added: 10.13 + 10.13, not 20.25.
    for (double v : {r[1].ValorTotal, r[1].BaseICMS, r[1].ValorICMS, r[1].Isenta, r[1].Outras})
        EXPECT_DOUBLE_EQ(v, 20.26);
    // The last document decides the texts; a blank registration is ISENTO.
    EXPECT_EQ(r[1].Inscricao, "123");
    EXPECT_EQ(r[1].UF, "MG");
    EXPECT_EQ(r[1].Situacao, "S");
    EXPECT_EQ(r[0].Inscricao, "ISENTO");
    EXPECT_DOUBLE_EQ(r[0].ValorTotal, 1.0);
}

TEST(SintegraAcumuladores, Registro50NotaCanceladaDeFilialMineira) {
    struct Caso { const char* ufEmpresa; const char* modelo; const char* situacao; double total; double aliq; };
    // The first row meets all three conditions for clearing: branch in MG, model 55, situation 2.
    // Each other row breaks one of them and keeps 100 + 200 = 300 at rate 18.
    const Caso casos[] = {
        {"MG", "55", "2", 0, 0},     // cancelled NF-e in MG: no values, even those added before
        {"MG", "01", "2", 300, 18},
        {"SP", "55", "2", 300, 18},
        {"MG", "55", "N", 300, 18},
    };
    for (const Caso& c : casos) {
        // The rows repeat the same key fields, so a shared module would fold one row's documents
        // into another's line.
        Modulo m;
        m->UFEmpresa = c.ufEmpresa;
        m->AdicionaRegistro50(nota50("1", "2", "MG", c.modelo, 18, "N", 100));
        // Matched by its rate of 18 to the line of the first document. In the first row that line
        // then loses its amounts and its rate together, and it remains as one line.
        m->AdicionaRegistro50(nota50("1", "2", "MG", c.modelo, 18, c.situacao, 200));
        const auto r = linhas(m->Tipo50);
        ASSERT_EQ(r.size(), 1u) << c.ufEmpresa << c.modelo << c.situacao;
        EXPECT_DOUBLE_EQ(r[0].ValorTotal, c.total) << c.ufEmpresa << c.modelo << c.situacao;
        EXPECT_DOUBLE_EQ(r[0].AliqICMS, c.aliq);
    }
}

TEST(SintegraAcumuladores, Registros51e53) {
    Modulo m;
    auto nota51 = [](const char* ie, double isenta, double outras) {
        return TRegistro51{.CNPJ = "1",
                           .Inscricao = ie,
                           .DataEmissao = kDia,
                           .UF = "SP",
                           .Serie = "1",
                           .Numero = 10,
                           .CFOP = "5102",
                           .ValorTotal = 100.004,
                           .ValorIPI = 10,
                           .Isenta = isenta,
                           .Outras = outras,
                           .Situacao = "N"};
    };
    m->AdicionaRegistro51(nota51(" ", -5, 3));
    // This second document separates the possible places for the floor at zero. Isenta goes -5 to
    // 0, then 0 + 2 = 2, while a floor only at the end would give 0. Outras goes 3 - 7 = -4 to 0,
    // while a floor on the added amount alone would leave 3. So the running sum is clamped after
    // each document.
    m->AdicionaRegistro51(nota51("9", 2, -7));
    auto r51 = linhas(m->Tipo51);
    ASSERT_EQ(r51.size(), 1u);
    // 100.004 is rounded to 100.00 before each addition; unrounded, the sum would be 200.008.
    EXPECT_DOUBLE_EQ(r51[0].ValorTotal, 200.0);
    EXPECT_DOUBLE_EQ(r51[0].Isenta, 2.0);  // -5 raised to 0, then + 2
    EXPECT_DOUBLE_EQ(r51[0].Outras, 0.0);  // 3 - 7 raised to 0
    EXPECT_EQ(r51[0].Inscricao, "9");

    // The advance-payment code is part of the locate key, not of the order.
    auto nota53 = [](double base, const char* antecipacao) {
        return TRegistro53{.CNPJ = "1",
                           .DataEmissao = kDia,
                           .UF = "SP",
                           .Modelo = "55",
                           .Serie = "1",
                           .Numero = 10,
                           .CFOP = "5405",
                           .Emitente = "P",
                           .BaseST = base,
                           .ValorST = 9,
                           .Despesas = 1,
                           .Situacao = "N",
                           .CodAntecipacao = antecipacao};
    };
    m->AdicionaRegistro53(nota53(50, "1"));
    m->AdicionaRegistro53(nota53(50, "2"));
    // Code 1 again, after a line with code 2 was added: it must find the first line and give 50 +
    // 50.01 = 100.01.
    m->AdicionaRegistro53(nota53(50.006, "1"));
    auto r53 = linhas(m->Tipo53);
    ASSERT_EQ(r53.size(), 2u);
    EXPECT_EQ(r53[0].CodAntecipacao, "1");
    EXPECT_DOUBLE_EQ(r53[0].BaseST, 100.01);
    EXPECT_EQ(r53[1].CodAntecipacao, "2");
    EXPECT_EQ(r53[0].Inscricao, "ISENTO");
}

// Of the lines still folded into only some thousands stay in memory: a
// document of an invoice whose line went to the table's file before still
// folds into that line, in the place it had.
TEST(SintegraAcumuladores, LinhaQueFoiParaOArquivoAindaSoma) {
    Modulo m;
    // Documents differ only in number and value, so the number alone decides which line they fold
    // into.
    const auto doc50 = [](qint64 numero, double valor) {
        return TRegistro50{.CNPJ = "1",
                           .DataEmissao = kDia,
                           .UF = "SP",
                           .Modelo = "55",
                           .Serie = "1",
                           .Numero = numero,
                           .CFOP = "5102",
                           .Emitente = "P",
                           .ValorTotal = valor,
                           .AliqICMS = 18,
                           .Situacao = "N"};
    };
    const auto doc51 = [](qint64 numero, double valor) {
        return TRegistro51{.CNPJ = "1",
                           .DataEmissao = kDia,
                           .UF = "SP",
                           .Serie = "1",
                           .Numero = numero,
                           .CFOP = "5102",
                           .ValorTotal = valor,
                           .Situacao = "N"};
    };
    // Takes the advance-payment code as well, since in register 53 one invoice can have several
    // lines.
    const auto doc53 = [](qint64 numero, double valor, const char* antecipacao) {
        return TRegistro53{.CNPJ = "1",
                           .DataEmissao = kDia,
                           .UF = "SP",
                           .Modelo = "55",
                           .Serie = "1",
                           .Numero = numero,
                           .CFOP = "5405",
                           .Emitente = "P",
                           .BaseST = valor,
                           .Situacao = "N",
                           .CodAntecipacao = antecipacao};
    };
    // Ten more invoices than the constant, besides invoice 500, so that the tables go past what
    // they keep in memory.
    const qint64 outras = qint64(kLinhasNotaEmMemoria) + 10;
    // Invoice 500 goes in first, so thousands of others follow before it is touched again. Its
    // number lies inside their range, which means its line has to come out in the middle of the
    // table and not at an end.
    m->AdicionaRegistro50(doc50(500, 1));
    m->AdicionaRegistro51(doc51(500, 1));
    m->AdicionaRegistro53(doc53(500, 1, "1"));
    for (qint64 n = 1; n <= outras; ++n) {
        // Skips 500: n = 499 gives 499 and n = 500 gives 501. The numbers run from 1 to outras + 1
        // without a gap, and number 500 belongs only to the document added above.
        const qint64 numero = n < 500 ? n : n + 1;
        m->AdicionaRegistro50(doc50(numero, 2));
        m->AdicionaRegistro51(doc51(numero, 2));
        m->AdicionaRegistro53(doc53(numero, 2, "1"));
    }
    // Without these checks the test would also pass with all lines still in memory, and would
    // prove nothing about the file.
    ASSERT_GT(m->Tipo50.Entregues(), 0);
    ASSERT_GT(m->Tipo51.Entregues(), 0);
    ASSERT_GT(m->Tipo53.Entregues(), 0);
    m->AdicionaRegistro50(doc50(500, 4));
    m->AdicionaRegistro51(doc51(500, 4));
    m->AdicionaRegistro53(doc53(500, 4, "2"));  // another advance-payment code: a line of its own
    // Two lines of invoice 500 now exist, and the code has to pick the older one: 1 + 8 = 9, while
    // code 2 keeps its 4.
    m->AdicionaRegistro53(doc53(500, 8, "1"));

    const auto r50 = linhas(m->Tipo50);
    // One line per invoice. Had a late document opened a new line instead of folding, the count
    // would be one higher.
    ASSERT_EQ(r50.size(), std::size_t(outras + 1));
    // Numbers start at 1 and have no gap, so invoice 500 sits at index 499. Its value is 1 + 4 =
    // 5.
    EXPECT_EQ(r50[499].Numero, 500);
    EXPECT_DOUBLE_EQ(r50[499].ValorTotal, 5);
    const auto r51 = linhas(m->Tipo51);
    ASSERT_EQ(r51.size(), std::size_t(outras + 1));
    EXPECT_EQ(r51[499].Numero, 500);
    EXPECT_DOUBLE_EQ(r51[499].ValorTotal, 5);
    const auto r53 = linhas(m->Tipo53);
    // One line more than the other tables, for the second advance-payment code of invoice 500.
    ASSERT_EQ(r53.size(), std::size_t(outras + 2));
    EXPECT_EQ(r53[499].Numero, 500);
    EXPECT_EQ(r53[499].CodAntecipacao, "1");  // added first, so first of the invoice
    EXPECT_DOUBLE_EQ(r53[499].BaseST, 9);
    EXPECT_EQ(r53[500].Numero, 500);
    EXPECT_EQ(r53[500].CodAntecipacao, "2");
    // Makes sure that the late documents changed no other line. One index serves r50 and r51
    // because both hold the same invoice numbers; r53 is shifted by its extra line after index
    // 500.
    for (std::size_t i = 0; i < r50.size(); ++i) {
        if (r50[i].Numero == 500) continue;
        EXPECT_DOUBLE_EQ(r50[i].ValorTotal, 2) << i;
        EXPECT_DOUBLE_EQ(r51[i].ValorTotal, 2) << i;
    }
}

TEST(SintegraAcumuladores, Registro54ItensEEncargos) {
    Modulo m(kProdutos);
    // The same item twice gives two lines, as lines with a product do not fold; the amount stays
    // at 10.005, unrounded.
    for (int i = 0; i < 2; ++i) m->AdicionaRegistro54(item54("001", "000123", 2, 10.005, 0, 18), "Produto");
    // Charge lines without a product fold per item: quantity of the last,
    // amounts summed without rounding.
    m->AdicionaRegistro54(item54("991", "", 1, 0.005, 0, 18), "Produto");
    // Folds with the line before it although the rate differs, and the later rate, 0, remains. The
    // quantity is replaced, not added: 3 and not 4. The total 0.005 + 0.005 = 0.01 would be 0.02
    // if each part were rounded to cents first.
    m->AdicionaRegistro54(item54("991", "", 3, 0.005, 1, 0), "Produto");
    m->AdicionaRegistro54(item54("001", "000123", 1, 4, 0, 0), "Materiais");
    const auto r = linhas(m->Tipo54);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].CodProd, "000123");
    EXPECT_DOUBLE_EQ(r[0].ValorTotal, 10.005);
    EXPECT_EQ(r[1].CodProd, "000123");
    // The prefix M marks the material and keeps it apart from the product with the same code, here
    // and in register 75.
    EXPECT_EQ(r[2].CodProd, "M000123");
    EXPECT_EQ(r[3].Item, 991);
    EXPECT_DOUBLE_EQ(r[3].Quantidade, 3);
    EXPECT_DOUBLE_EQ(r[3].ValorTotal, 0.01);
    EXPECT_DOUBLE_EQ(r[3].Desconto, 1);
    EXPECT_DOUBLE_EQ(r[3].AliqICMS, 0);
    // Each product or material once in register 75.
    ASSERT_EQ(m->Tipo75.Quantidade(), 2);
    EXPECT_TRUE(linha75(m->Tipo75, QStringLiteral("M000123")));
}

TEST(SintegraAcumuladores, Registro61FaixaDeNumeros) {
    Modulo m;
    // The number is not part of this line but is passed beside it, because the register holds a
    // range, NfInic to NfFim, and not a single document.
    const TRegistro61 dia10{.DataEmissao = kDia, .Modelo = "02", .Serie = "D", .ValorTotal = 10.004, .Outras = 10.004};
    // Out of order on purpose: 120 opens the range, 7 lowers its start and 350 raises its end. The
    // amounts are added as 10.00 each, giving 30.0 where the unrounded sum would be 30.012.
    for (qint64 n : {120, 7, 350}) m->AdicionaRegistro61(dia10, n);
    m->AdicionaRegistro61(TRegistro61{.DataEmissao = kDia.addDays(1), .Modelo = "02", .Serie = "D", .ValorTotal = 1},
                          500);
    const auto r = linhas(m->Tipo61);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].NfInic, 7);
    EXPECT_EQ(r[0].NfFim, 350);
    EXPECT_DOUBLE_EQ(r[0].ValorTotal, 30.0);
    EXPECT_DOUBLE_EQ(r[0].AliqICMS, 0);
    EXPECT_EQ(r[1].NfInic, 500);
    EXPECT_EQ(r[1].NfFim, 500);
    // A number that is not an integer ends the run where the stage reads it.
    EXPECT_THROW(sintegra::NumeroDocumento(QStringLiteral("12A")), ErroConversao);
    // Outer blanks and leading zeros are accepted, so this text reads as 120.
    EXPECT_EQ(sintegra::NumeroDocumento(QStringLiteral(" 000120 ")), 120);
}

TEST(SintegraAcumuladores, Registro61RPeloCodigoInteiro) {
    // Codes of six, seven and fourteen characters with the same first six, each with its own
    // description, so a lookup by a shortened code would show up as a wrong line or text.
    Modulo m(QStringLiteral("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('123456', 'X');"
                            "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('1234567', 'Y');"
                            "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('12345678901234', 'Z')"));
    // The amounts are derived from the quantity: 1.125 x 9 = 10.125. Both are exact in binary and
    // so true ties, which round up to 1.13 and 10.13; two documents give 2.26 and 20.26.
    auto linha = [](const char* cod, double aliq, double v) {
        return TRegistro61R{.MesAno = "022024",
                            .CodProd = cod,
                            .Quantidade = v,
                            .ValorBruto = v * 9,
                            .BaseICMS = v * 9,
                            .AliqICMS = aliq};
    };
    m->AdicionaRegistro61R(linha("123456", 18, 1.125));
    m->AdicionaRegistro61R(linha("123456", 18, 1.125));
    m->AdicionaRegistro61R(linha("123456", 7, 1));
    // Codes that share their first six characters are other products.
    m->AdicionaRegistro61R(linha("1234567", 18, 1));
    m->AdicionaRegistro61R(linha("12345678901234", 18, 2));
    const auto r = linhas(m->Tipo61R);
    // Five calls, four lines: only the two equal ones of 123456 at rate 18 fold. The lines are
    // ordered by code and then by rate.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[0].AliqICMS, 7);
    EXPECT_EQ(r[1].CodProd, "123456");
    EXPECT_DOUBLE_EQ(r[1].Quantidade, 2.26);
    EXPECT_DOUBLE_EQ(r[1].ValorBruto, 20.26);
    EXPECT_DOUBLE_EQ(r[1].BaseICMS, 20.26);
    EXPECT_EQ(r[2].CodProd, "1234567");
    EXPECT_DOUBLE_EQ(r[2].Quantidade, 1);
    EXPECT_EQ(r[3].CodProd, "12345678901234");
    // Each product once in register 75, under its own code and description.
    ASSERT_EQ(m->Tipo75.Quantidade(), 3);
    for (const auto& [codigo, descricao] : {std::pair{"123456", "X"}, {"1234567", "Y"}, {"12345678901234", "Z"}}) {
        const std::optional<TRegistro75> p = linha75(m->Tipo75, QString::fromLatin1(codigo));
        // Stops the test before p is used, since reading an empty optional is undefined behaviour.
        ASSERT_TRUE(p) << codigo;
        EXPECT_EQ(p->Descricao, descricao);
    }
    EXPECT_TRUE(m->Mensagens().isEmpty());
}

TEST(SintegraAcumuladores, Registro70PrimeiroDoEmitenteVence) {
    Modulo m;
    // Issuer, date, number, value and entry date vary; model, series and CFOP are fixed, so they
    // cannot be what separates two bills here.
    auto conhecimento = [](const char* cnpj, const QDate& data, qint64 numero, double valor, const QDate& entrada) {
        return TRegistro70{.CNPJ = cnpj,
                           .DataEmissao = data,
                           .UF = "SP",
                           .Modelo = "08",
                           .Serie = "U",
                           .Numero = numero,
                           .CFOP = "1353",
                           .ValorTotal = valor,
                           .Isenta = valor,
                           .ciffob = "1",
                           .Situacao = "N",
                           .DataEntrada = entrada};
    };
    m->AdicionaRegistro70(conhecimento("1", kDia, 15, 100.005, kDia));
    // The same bill again (another invoice it came with): dropped.
    m->AdicionaRegistro70(conhecimento("1", kDia, 15, 50, kDia.addDays(1)));
    // Another carrier's bill with the same date and number: a bill of its own.
    m->AdicionaRegistro70(conhecimento("2", kDia, 15, 70, kDia.addDays(2)));
    // Dated one day earlier than the others and added last, it has to come out first.
    m->AdicionaRegistro70(conhecimento("3", kDia.addDays(-1), 99, 5, kDia.addDays(-1)));
    const auto r = linhas(m->Tipo70);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].Numero, 99);
    EXPECT_EQ(r[1].CNPJ, "1");
    EXPECT_EQ(r[1].Inscricao, "");  // the caller applies the registration rule
    // The first bill's value, neither rounded nor summed with the 50 of the repeated one; its
    // entry date is also kept.
    EXPECT_DOUBLE_EQ(r[1].ValorTotal, 100.005);
    EXPECT_EQ(r[1].DataEntrada, kDia);
    EXPECT_EQ(r[2].CNPJ, "2");
    EXPECT_DOUBLE_EQ(r[2].ValorTotal, 70);
}

TEST(SintegraAcumuladores, Registros74e75) {
    Modulo m(kProdutos);
    // The value of the line is 3 x 3.375 = 10.125, rounded to 10.13; the price itself keeps three
    // decimals.
    m->AdicionaRegistro74(QDate(2024, 1, 31), "000123", "Produto", 3, 3.375);
    m->AdicionaRegistro74(QDate(2024, 1, 31), "000123", "Materiais", 2, 1.5);
    m->AdicionaRegistro74(QDate(2024, 2, 29), "000123", "Produto", 1, 1);
    // QDate does not throw for 31 February but becomes an invalid date. It is the accumulator that
    // turns this into ErroConversao, and the three lines counted below show that it adds nothing
    // first.
    EXPECT_THROW(m->AdicionaRegistro74(QDate(2024, 2, 31), "000123", "Produto", 1, 1), ErroConversao);

    const auto r74 = linhas(m->Tipo74);
    ASSERT_EQ(r74.size(), 3u);
    EXPECT_EQ(r74[0].DataInventario, QDate(2024, 1, 31));
    EXPECT_EQ(r74[0].CodProd, "000123");
    EXPECT_DOUBLE_EQ(r74[0].ValorProduto, 10.13);
    EXPECT_DOUBLE_EQ(r74[0].Preco, 3.375);
    EXPECT_EQ(r74[0].CodPosse, "1");
    EXPECT_TRUE(r74[0].CNPJ.isEmpty());
    EXPECT_EQ(r74[1].CodProd, "M000123");
    EXPECT_EQ(r74[2].DataInventario, QDate(2024, 2, 29));

    m->AdicionaRegistro75("P00001", "Produto");
    m->AdicionaRegistro75("000200", "Produto");
    // A blank code is ignored without an entry. Together with 000123 and M000123, which came from
    // the inventory lines, the two calls above make four.
    m->AdicionaRegistro75("   ", "Produto");
    const auto r75 = linhas(m->Tipo75);
    ASSERT_EQ(r75.size(), 4u);
    const TRegistro75& p = r75[0];
    EXPECT_EQ(p.CodProd, "000123");
    EXPECT_EQ(p.DtInic, QDate(2024, 2, 15));
    EXPECT_EQ(p.DtFim, QDate(2024, 2, 29));
    // The code is kept as registered, with seven digits; no zero is put in front, and the tax code
    // 20 likewise stays at two.
    EXPECT_EQ(p.CodNCM, "8471301");
    // Each comma, quote and backtick is replaced by one blank, so the text keeps its length and
    // ends in the blank that stood for the last backtick.
    EXPECT_EQ(p.Descricao, "Cabo   USB   2m ");
    EXPECT_EQ(p.Unidade, "PC");
    EXPECT_EQ(p.CST, "20");
    // The record holds the base that remains, 60, and the line holds the part taken off: 100 - 60
    // = 40.
    EXPECT_DOUBLE_EQ(p.ReducaoBase, 40);
    // Matches 1.5 times the price of 10.
    EXPECT_DOUBLE_EQ(p.BaseST, 15);
    EXPECT_DOUBLE_EQ(p.AliqIPI, 5);
    EXPECT_DOUBLE_EQ(p.AliqICMS, 18);
    const TRegistro75& reducaoNegativa = r75[1];
    EXPECT_EQ(reducaoNegativa.CodProd, "000200");
    // A base of 130 would give 100 - 130 = -30, which is raised to 0.
    EXPECT_DOUBLE_EQ(reducaoNegativa.ReducaoBase, 0);
    // The product has no CODCLASFIS, so there is no NCM code to take; the field stays empty.
    EXPECT_TRUE(reducaoNegativa.CodNCM.isEmpty());
    const TRegistro75& mat = r75[2];
    EXPECT_EQ(mat.CodProd, "M000123");
    EXPECT_EQ(mat.Descricao, "Caixa  papelão");
    EXPECT_EQ(mat.Unidade, "CX");
    // The material lines have no tax data: CST is the text 000 and the rates and bases are 0.
    EXPECT_EQ(mat.CST, "000");
    for (double v : {mat.AliqIPI, mat.AliqICMS, mat.ReducaoBase, mat.BaseST}) EXPECT_DOUBLE_EQ(v, 0);
    // Description and unit are fixed texts for this code and not the registered Qualquer and KG.
    // The rate of 7 still comes from the record, and the blank tax code becomes 000.
    const TRegistro75& avulso = r75[3];
    EXPECT_EQ(avulso.CodProd, "P00001");
    EXPECT_EQ(avulso.Descricao, "PRODUTO AVULSO");
    EXPECT_EQ(avulso.Unidade, "UND");
    EXPECT_EQ(avulso.CST, "000");
    EXPECT_DOUBLE_EQ(avulso.AliqICMS, 7);
}

TEST(SintegraAcumuladores, Registro75SemCadastroAvisaUmaVez) {
    Modulo m;
    for (int i = 0; i < 3; ++i) {
        m->AdicionaRegistro54(item54("001", "999999", 1, 1, 0, 0), "Produto");
        m->AdicionaRegistro75("777", "Materiais");
    }
    EXPECT_EQ(m->Tipo54.Quantidade(), 3);  // the item lines stay
    EXPECT_TRUE(m->Tipo75.Vazia());
    // Each code was missed three times but is reported once. The texts are compared exactly,
    // including the accent that one has and the other lacks.
    EXPECT_EQ(m->Mensagens(), (QStringList{QStringLiteral("Produto 999999 Não Encontrado !!!"),
                                           QStringLiteral("Material 777 Nao Encontrado !!!")}));
}

TEST(SintegraAcumuladores, Registros88SapiEGam) {
    Modulo m;
    // Sets only the entry date; the test relies on the module to fill the issue date from it.
    auto sp03 = [](const char* uf, double valor, double interna) {
        return TRegistro88SP03{.CNPJ = "1",
                               .DataEntrada = kDia,
                               .UF = uf,
                               .Modelo = "55",
                               .Serie = "1",
                               .Numero = 10,
                               .CFOP = "1603",
                               .Emitente = "T",
                               .ValorTotal = valor,
                               .BaseICMS = 10,
                               .ValorICMS = 1.8,
                               .AliqICMS = 18,
                               .Situacao = "N",
                               .AliqInterna = interna};
    };
    m->AdicionaRegistro88SP03(sp03("RJ", 10.004, 18));
    m->AdicionaRegistro88SP03(sp03("SP", 10.004, 18));
    // A different internal rate makes a line of its own, which sorts first because 12 is below 18.
    // The two documents before it differ only in state and fold into 10.00 + 10.00 = 20.0.
    m->AdicionaRegistro88SP03(sp03("SP", 1, 12));
    const auto r03 = linhas(m->Tipo88SP03);
    ASSERT_EQ(r03.size(), 2u);
    EXPECT_DOUBLE_EQ(r03[0].AliqInterna, 12);
    EXPECT_DOUBLE_EQ(r03[1].ValorTotal, 20.0);
    EXPECT_EQ(r03[1].Inscricao, "ISENTO");
    EXPECT_EQ(r03[1].DataEmissao, kDia);
    EXPECT_EQ(r03[1].MicroEmp, "0");  // the last document, from the branch's state
    EXPECT_EQ(r03[1].Beneficio, "0");
    // Filled by the same three calls as Tipo88SP03. They leave one line here, so the internal rate
    // that separates lines there does not do so in this table.
    const auto r05 = linhas(m->Tipo88SP05);
    ASSERT_EQ(r05.size(), 1u);
    EXPECT_EQ(r05[0].UF, "RJ");  // the first document wins
    EXPECT_EQ(r05[0].Ressarcimento, "0");
    EXPECT_EQ(r05[0].DataVisto, kDia);

    for (const char* uf : {"RJ", "SP"})
        m->AdicionaRegistro88SP04(TRegistro88SP04{.CNPJ = "1",
                                                  .DataEmissao = kDia,
                                                  .UF = uf,
                                                  .Modelo = "08",
                                                  .Serie = "U",
                                                  .Numero = 15,
                                                  .CFOP = "1353",
                                                  .ValorTotal = 100.005,
                                                  .Isenta = 100.005,
                                                  .ciffob = "1",
                                                  .Situacao = "N"});
    const auto r04 = linhas(m->Tipo88SP04);
    // The calls differ only in the state, and both lines remain. MicroEmp is 0 for the branch's
    // own state and 2 for the other one.
    ASSERT_EQ(r04.size(), 2u);
    EXPECT_EQ(r04[0].MicroEmp, "2");
    EXPECT_EQ(r04[1].MicroEmp, "0");
    // Here only the issue date was given, and the entry date is taken from it, the reverse of
    // 88SP03.
    EXPECT_EQ(r04[0].DataEntrada, kDia);
    EXPECT_DOUBLE_EQ(r04[0].ValorTotal, 100.005);

    auto dgam = [](const char* ie, const QDate& emissao) {
        return TRegistro88DGam{.CNPJ = "1",
                               .Modelo = "55",
                               .Serie = "1",
                               .Numero = 10,
                               .CFOP = "5405",
                               .Inscricao = ie,
                               .UF = "SP",
                               .DataEmissao = emissao,
                               .DataEntrada = emissao.addDays(1)};
    };
    m->AdicionaRegistro88DGam(dgam("9", kDia));
    // The same document with another registration and other dates: it is dropped, not merged.
    m->AdicionaRegistro88DGam(dgam("8", kDia.addDays(2)));
    ASSERT_EQ(m->Tipo88DGam.Quantidade(), 1);
    EXPECT_EQ(m->Tipo88DGam.Primeira()->Inscricao, "9");
    m->AdicionaRegistro88EGam(TRegistro88EGam{.CNPJ = "1", .Inscricao = "9", .CodProd = "000123", .CodSef = " "});
    // The first call stored its blank code as 00000, and this later 777 for the same product does
    // not overwrite it. Another product, below, gets its own line.
    m->AdicionaRegistro88EGam(TRegistro88EGam{.CNPJ = "1", .Inscricao = "9", .CodProd = "000123", .CodSef = "777"});
    m->AdicionaRegistro88EGam(TRegistro88EGam{.CNPJ = "1", .Inscricao = "9", .CodProd = "000124", .CodSef = "777"});
    const auto egam = linhas(m->Tipo88EGam);
    ASSERT_EQ(egam.size(), 2u);
    EXPECT_EQ(egam[0].CodSef, "00000");
    EXPECT_EQ(egam[1].CodSef, "777");
    for (int i = 0; i < 2; ++i)
        m->AdicionaRegistro88CGam(TRegistro88CGam{.CNPJ = "1", .Modelo = "55", .Serie = "1", .Numero = 10,
                                                  .CFOP = "5405", .Item = 1, .CodProd = "000123", .Quantidade = 1});
    // Two equal lines both stay, as this table does not fold.
    EXPECT_EQ(m->Tipo88CGam.Quantidade(), 2);
}

TEST(SintegraAcumuladores, UltimoDiaMes) {
    // Covers February in a leap year and in a common one, December, where the month after lies in
    // the next year, and a date that is already the last day.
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
    // Takes its lines straight from the payments table, within the module's period. The first and
    // last day count: 15 and 29 February are kept, 14 February and 1 March are not. Because B is
    // inserted before A, the expected order can only come from sorting.
    m->GeraRegistro55();
    const auto r = linhas(m->Tipo55);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].NUMEROGNRE, "A");
    EXPECT_EQ(r[0].DT_PAGAMENTO, QDate(2024, 2, 15));
    EXPECT_EQ(r[1].NUMEROGNRE, "B");
    EXPECT_DOUBLE_EQ(r[1].VLRGNRE, 2.5);
    EXPECT_EQ(r[1].CODBANCO, "1");
}
