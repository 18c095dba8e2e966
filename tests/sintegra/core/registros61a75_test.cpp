// Registers 61, 61R, 70, 71, 74 and 75 as the file carries them: rows of the
// register tables in, exact lines out, with what did not fit listed.

#include "support/modulosintegra.h"

#include <gtest/gtest.h>

namespace {

// Each test builds its own module, puts rows in through the AdicionaRegistro methods or straight
// into a TipoNN table, and calls grava once the rows are in. The result is then checked from three
// sides: doTipo for the exact lines of one type and their order, divergencias for the messages
// about values that did not fit, and pares90 for the closing counts. Nothing but this constant
// date is shared between tests, so each can be read and changed alone.
const QDate kDia(2024, 2, 10);

using Arquivo = ArquivoSintegra;
// A data module over a fresh database, for February 2024 unless told otherwise.
struct Modulo : ModuloSintegra {
    // The period runs to the 29th because February 2024 has that day. A test that needs other
    // dates replaces them through periodo before it calls grava.
    Modulo() : ModuloSintegra({}, {.dataInicial = "01/02/2024", .dataFinal = "29/02/2024"}) {}
};

}  // namespace

TEST(SintegraRegistros61a75, Registros61e61RContadosJuntos) {
    Modulo m;
    const TRegistro61 dia{.DataEmissao = kDia, .Modelo = "02", .Serie = "D", .ValorTotal = 10, .Outras = 10};
    // Rows alike in day, model and series merge into one line holding the lowest and highest
    // number and the summed values. The numbers come out of order on purpose: 7 has to lower the
    // first number set by 120, and 350 to raise the last, giving 000007 to 000350 and 3 x 10.00 =
    // 0000000003000.
    for (qint64 n : {120, 7, 350}) m->AdicionaRegistro61(dia, n);
    // Same model and series but the next day, so it gets a line of its own, with 5 as both first
    // and last number.
    m->AdicionaRegistro61(TRegistro61{.DataEmissao = kDia.addDays(1),
                                      .Modelo = "02",
                                      .Serie = "D",
                                      .ValorTotal = 1.5,
                                      .BaseICMS = 1.5,
                                      .ValorICMS = 0.27},
                          5);
    // Added last but expected first: within the same day and model, series B comes before D.
    m->AdicionaRegistro61(
        TRegistro61{.DataEmissao = kDia, .Modelo = "02", .Serie = "B", .SubSerie = "1", .ValorTotal = 2, .Isenta = 2},
        1);
    // 61R rows (as the gathering leaves them: one per month, product and rate).
    m->Tipo61R.Adiciona(TRegistro61R{.MesAno = "022024",
                                     .CodProd = "1234567",
                                     .Quantidade = 2.5,
                                     .ValorBruto = 22.5,
                                     .BaseICMS = 22.5,
                                     .AliqICMS = 18});
    // This product is added second and expected first, so the 61R lines come out by product code
    // and not in the order added. Quantity has three decimals (1 becomes 1000) and gross value two
    // (3 becomes 300).
    m->Tipo61R.Adiciona(
        TRegistro61R{.MesAno = "022024", .CodProd = "000123", .Quantidade = 1, .ValorBruto = 3, .AliqICMS = 0});

    const Arquivo a = m.grava();
    // doTipo("61") brings the 61R lines as well, after the plain 61 lines, so a single list checks
    // both kinds.
    EXPECT_EQ(a.doTipo("61"),
              (QStringList{
                  "61" + b(28) + "20240210" "02" "B  " "1 " "000001" "000001" "0000000000200" + z(13) + z(12) +
                      "0000000000200" + z(13) + "0000" " ",
                  "61" + b(28) + "20240210" "02" "D  " "  " "000007" "000350" "0000000003000" + z(13) + z(12) + z(13) +
                      "0000000003000" "0000" " ",
                  "61" + b(28) + "20240211" "02" "D  " "  " "000005" "000005" "0000000000150" "0000000000150"
                                 "000000000027" + z(13) + z(13) + "0000" " ",
                  // The whole product code: a code of seven characters is
                  // not cut to six (it would be another product's).
                  "61R" "022024" "000123        " "0000000001000" "0000000000000300" + z(16) + "0000" + b(54),
                  "61R" "022024" "1234567       " "0000000002500" "0000000000002250" "0000000000002250" "1800" +
                      b(54)}));
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
    // Three 61 lines and two 61R lines count as five of type 61 (the 90
    // lines count themselves too).
    EXPECT_EQ(pares90(a), "6100000005|9900000009|");
}

TEST(SintegraRegistros61a75, Registro70PelaDataENumeroComADataDeEntrada) {
    Modulo m;
    // Outras is left unset, which is why the expected line has fourteen zeros between the exempt
    // value and the freight mark.
    const TRegistro70 frete{.CNPJ = "12345678000195",
                            .Inscricao = "110042490114",
                            .DataEmissao = kDia,
                            .UF = "SP",
                            .Modelo = "57",
                            .Serie = "1",
                            .Numero = 15,
                            .CFOP = "5353",
                            .ValorTotal = 100,
                            .BaseICMS = 60,
                            .ValorICMS = 7.2,
                            .Isenta = 40,
                            .ciffob = "1",
                            .Situacao = "N",
                            .DataEntrada = kDia.addDays(1)};
    m->AdicionaRegistro70(frete);
    // An earlier bill number of a later day comes after it, whatever its
    // entry date; a bill without an entry date gets blanks there.
    TRegistro70 depois = frete;
    depois.DataEmissao = kDia.addDays(2);
    depois.Numero = 1;
    depois.DataEntrada = QDate(2024, 2, 1);
    m->AdicionaRegistro70(depois);
    // The latest issue date keeps this bill last, although its number is 15 again and it has no
    // entry date to write.
    TRegistro70 semData = frete;
    semData.DataEmissao = kDia.addDays(3);
    semData.DataEntrada = QDate();
    // The punctuation must not reach the file: the line carries the fourteen digits alone, and the
    // change is reported once.
    semData.CNPJ = "12.345.678/0001-95";
    m->AdicionaRegistro70(semData);

    const Arquivo a = m.grava();
    const QString meio = "SP" "57" "1" "  ";
    // The total takes thirteen positions and the other values fourteen, all in cents: 7.2 becomes
    // 00000000000720.
    const QString valores = "5353" "0000000010000" "00000000006000" "00000000000720" "00000000004000" + z(14) + "1" "N";
    // The dates expected are those of entry (11 February, 1 February, blank), while the order
    // follows the issue dates of 10, 12 and 13 February. Sorting by the date written would put the
    // second line first.
    EXPECT_EQ(a.doTipo("70"), (QStringList{"70" "12345678000195" "110042490114  " "20240211" + meio + "000015" + valores,
                                           "70" "12345678000195" "110042490114  " "20240201" + meio + "000001" + valores,
                                           "70" "12345678000195" "110042490114  " + b(8) + meio + "000015" + valores}));
    // Just the punctuated CNPJ is reported, and the message identifies the bill by the CNPJ as it
    // was given. The blank entry date gives no message.
    EXPECT_EQ(a.divergencias,
              QStringList{"Registro 70, conhecimento 15 série 1 de 12.345.678/0001-95: o campo CNPJ "
                          "(\"12.345.678/0001-95\") deveria ter só algarismos; foram gravados os algarismos "
                          "\"12345678000195\"."});
    EXPECT_EQ(pares90(a), "7000000003|9900000007|");
}

TEST(SintegraRegistros61a75, Registro71NaOrdemEmQueFoiReunido) {
    Modulo m;
    const TRegistro71 nota{.CNPJ = "12345678901",
                           .Inscricao = "ISENTO",
                           .DataEmissao = kDia,
                           .UF = "SP",
                           .Modelo = "57",
                           .Serie = "1",
                           .Numero = 15,
                           .UFNota = "RJ",
                           .CNPJNota = "98765432000110",
                           .InscricaoNota = "ISENTO",
                           .DataEmissaoNota = QDate(2024, 2, 5),
                           .ModeloNota = "55",
                           .SerieNota = "1",
                           .NumeroNota = 123,
                           .ValorTotalNota = 1234.56};
    m->AdicionaRegistro71(nota);
    TRegistro71 outra = nota;
    outra.Numero = 2;   // an earlier number stays after it: the order is that of the gathering
    // A null invoice date is written as eight blanks.
    outra.DataEmissaoNota = QDate();
    outra.CNPJNota = "12345678901";
    // Half a cent rounds up, so the line shows one cent and not zero.
    outra.ValorTotalNota = 0.005;
    m->AdicionaRegistro71(outra);
    m->AdicionaRegistro71(nota);   // the same bill and invoice once

    const Arquivo a = m.grava();
    // The taker's CPF zero-filled, the invoice issuer's as text.
    EXPECT_EQ(a.doTipo("71"),
              (QStringList{"71" "00012345678901" "ISENTO        " "20240210" "SP" "57" "1" "  " "000015" "RJ"
                           "98765432000110" "ISENTO        " "20240205" "55" "1  " "000123" "00000000123456" + b(12),
                           "71" "00012345678901" "ISENTO        " "20240210" "SP" "57" "1" "  " "000002" "RJ"
                           "12345678901   " "ISENTO        " + b(8) + "55" "1  " "000123" "00000000000001" + b(12)}));
    // Neither an eleven-digit CPF in a CNPJ field nor a missing invoice date counts as a
    // divergence.
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
    EXPECT_EQ(pares90(a), "7100000002|9900000006|");

    // No row, no line and no pair.
    Modulo vazio;
    const Arquivo v = vazio.grava();
    EXPECT_TRUE(v.doTipo("71").isEmpty());
    EXPECT_EQ(pares90(v), "9900000003|");
}

TEST(SintegraRegistros61a75, Registro74QuantidadeEmMilesimosEValorEmCentavos) {
    Modulo m;
    // Added before the January row but expected after it, since the lines follow the inventory
    // date.
    m->Tipo74.Adiciona(TRegistro74{.DataInventario = QDate(2024, 2, 29),
                                   .CodProd = "12345678901234",
                                   .Quantidade = 12.5,
                                   .ValorProduto = 1234.56,
                                   .CodPosse = "1"});
    // 0.0125 is 12.5 thousandths and is written as 13: the half rounds up here too.
    m->Tipo74.Adiciona(TRegistro74{.DataInventario = QDate(2024, 1, 31),
                                   .CodProd = "M000123",
                                   .Quantidade = 0.0125,
                                   .ValorProduto = 0.01,
                                   .CodPosse = "1"});
    // Cut to fourteen positions, this code reads the same as the first row's, yet the two stay
    // separate lines with their own quantities. The message is the one place where the whole code
    // still shows.
    m->Tipo74.Adiciona(TRegistro74{.DataInventario = QDate(2024, 2, 29),
                                   .CodProd = "123456789012345",
                                   .Quantidade = 1,
                                   .ValorProduto = 1,
                                   .CodPosse = "1"});
    const Arquivo a = m.grava();
    // What follows the possession code is unset in all three rows: fourteen zeros, then blanks.
    const QString posse = "1" + z(14) + b(14) + b(2) + b(45);
    EXPECT_EQ(a.doTipo("74"),
              (QStringList{"74" "20240131" "M000123       " "0000000000013" "0000000000001" + posse,
                           "74" "20240229" "12345678901234" "0000000012500" "0000000123456" + posse,
                           "74" "20240229" "12345678901234" "0000000001000" "0000000000100" + posse}));
    EXPECT_EQ(a.divergencias,
              QStringList{"Registro 74, produto 123456789012345 em 29/02/2024: o campo Código do produto "
                          "(\"123456789012345\") passa de 14 posições; foi gravado \"12345678901234\"."});
    EXPECT_EQ(pares90(a), "7400000003|9900000007|");
}

TEST(SintegraRegistros61a75, Registro75NosLayouts) {
    // The NCM has seven digits, so the line must show it zero-filled to eight, as 08471301.
    const TRegistro75 produto{.DtInic = QDate(2024, 2, 1),
                              .DtFim = QDate(2024, 2, 29),
                              .CodProd = "000123",
                              .CodNCM = "8471301",
                              .Descricao = textoCadastro("Cabo USB"),
                              .Unidade = "PC",
                              .CST = "000",
                              .AliqIPI = 5,
                              .AliqICMS = 18,
                              .ReducaoBase = 10,
                              .BaseST = 15};
    // The part common to every layout. Its dates come from the row, so they stay in 2024 even when
    // the period is in 2002 or 2003.
    const QString inicio = "75" "20240201" "20240229" "000123        " "08471301" "Cabo USB" + b(45) + "PC    ";
    // The period is what selects the layout; the row goes in unchanged, and the whole line and the
    // full list of messages are compared.
    struct Caso {
        const char* nome;
        QString ini, fim;
        TRegistro75 linha;
        QString esperada;
        QStringList divergencias;
    };
    TRegistro75 cst20 = produto;
    // Layout 2 fills this to 020; layout 3 does not write it at all.
    cst20.CST = "20";
    // In hundredths this is 10000, five digits: it fits layout 3, but layout 2 keeps the last
    // four, 0000.
    cst20.ReducaoBase = 100;
    // This base is written in whole units, not cents (15 gives ...015), so thirteen digits fill
    // layout 3 exactly and lose the leading 1 in the twelve positions of layout 2.
    cst20.BaseST = 1234567890123.0;
    // NCM, rates, reduction and base are left out to show that they become zeros, not blanks. The
    // double space and the accent in the description must come through as they are.
    TRegistro75 material{.DtInic = QDate(2024, 2, 1),
                         .DtFim = QDate(2024, 2, 29),
                         .CodProd = "M000123",
                         .Descricao = textoCadastro("Caixa  papelão"),
                         .Unidade = "CX",
                         .CST = "000"};
    const Caso casos[] = {
        // Layout 3: no tax situation; IPI rate in five, reduction in five,
        // substitution base in thirteen.
        {"layout 3", "01/02/2024", "29/02/2024", produto, inicio + "00500" "1800" "01000" "0000000000015", {}},
        {"layout 2", "01/02/2003", "28/02/2003", produto, inicio + "000" "0500" "1800" "1000" "000000000015", {}},
        {"layout 1", "01/02/2002", "28/02/2002", produto, inicio + "000" "0500" "1800" "1000" "000000000015", {}},
        {"layout 2, valores que não cabem", "01/02/2003", "28/02/2003", cst20,
         inicio + "020" "0500" "1800" "0000" "234567890123",
         {"Registro 75, produto 000123: o campo Redução da base de cálculo (100,00) não cabe em 4 posições; foram "
          "gravadas as últimas 4.",
          "Registro 75, produto 000123: o campo Base de cálculo da substituição tributária (1.234.567.890.123) não "
          "cabe em 12 posições; foram gravadas as últimas 12."}},
        {"layout 3, os mesmos valores cabem", "01/02/2024", "29/02/2024", cst20,
         inicio + "00500" "1800" "10000" "1234567890123", {}},
        {"material", "01/02/2024", "29/02/2024", material,
         "75" "20240201" "20240229" "M000123       " "00000000" "Caixa  papelão" + b(39) + "CX    " "00000" "0000"
         "00000" + z(13),
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new module for each case keeps the rows of one case out of the file of the next.
        Modulo m;
        m.periodo(c.ini, c.fim);
        m->Tipo75.Adiciona(c.linha);
        const Arquivo a = m.grava();
        EXPECT_EQ(a.doTipo("75"), QStringList{c.esperada});
        EXPECT_EQ(a.divergencias, c.divergencias);
        // Both counts stand before a single bar here, and the 99 total is three above the one line
        // of type 75; in the other tests with rows there are two bars and the total is four above.
        EXPECT_EQ(pares90(a), "75000000019900000004|");
    }
}
