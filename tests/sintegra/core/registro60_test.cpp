// Register 60 as the file carries it: rows of the tables Tipo60M, 60A, 60D,
// 60I and 60R in, exact lines out, walked per printer and day with the
// day's gross sales and grand total.

#include "support/modulosintegra.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Both serials have exactly 20 characters, the width of the field, so they are written with no
// padding or cut. They differ in their last four digits, 0001 and 0002, which some tests use to
// tell the printers apart, and A sorts before B.
const QString kSerieA = QStringLiteral("BE091010100011250001");
const QString kSerieB = QStringLiteral("DR0613BR000000390002");
const QDate kDia10(2024, 2, 10);
const QDate kDia11(2024, 2, 11);

struct Arquivo : ArquivoSintegra {
    // Not explicit, so that Modulo::grava can return the base's result and have it converted.
    Arquivo(ArquivoSintegra a) : ArquivoSintegra(std::move(a)) {}

    // The lines of register 60, each cut to its type, serial and day.
    QStringList resumo60() const {
        QStringList r;
        // 31 positions are the type (3), the day (8) and the serial (20). A 60R line has neither
        // day nor serial: its 11 positions are the type, the month and year (6) and the first two
        // characters of the product, as in "60R022024P1".
        for (const QString& l : doTipo("60")) r << (l.startsWith("60R") ? l.left(11) : l.left(31));
        return r;
    }
};

// A module for February 2024 with the three optional kinds of line turned on, so a test gets them
// by filling the tables and has to turn them off itself when it wants them gone.
struct Modulo : ModuloSintegra {
    Modulo() : ModuloSintegra({}, {.dataInicial = "01/02/2024", .dataFinal = "29/02/2024"}) {
        dm->Gera60D = dm->Gera60I = dm->Gera60R = true;
    }
    // Hides the base's method to hand back the type that has resumo60. It can be called again on
    // the same module after options change, since the rows stay in the tables.
    Arquivo grava() { return ModuloSintegra::grava(); }

    // Adds the day's 60M row, which the other lines of that printer and day need in order to be
    // written. With ecfGeral true the day has its Z-reduction data and grandeTotal is kept; with
    // false the writer estimates the grand total and lists the day as a divergence.
    void dia(const QDate& data, const QString& serie, bool ecfGeral = false, double grandeTotal = 0) {
        dm->Tipo60M.Adiciona(TRegistro60M{.DataEmissao = data, .NumSerie = serie, .maquina = "0001", .Modelo = "2D",
                                          .CupomInicial = 1, .CupomFinal = 2, .TotalizadorGeral = grandeTotal,
                                          .ECFGeral = ecfGeral});
    }
    // The code is text because it holds either a rate, "1800" for 18%, or a totalizer such as
    // "CANC".
    void a60(const QDate& data, const QString& serie, const QString& aliquota, double valor) {
        dm->Tipo60A.Adiciona(TRegistro60A{.DataEmissao = data, .NumSerie = serie, .AliqICMS = aliquota,
                                          .ValorTotal = valor});
    }
};

}  // namespace

TEST(SintegraRegistro60, CampoACampo) {
    Modulo m;
    // VendaBruta is 999 on purpose, unlike the sum of the 60A rows, so that the expected line
    // shows which of the two is written.
    m->Tipo60M.Adiciona(TRegistro60M{.DataEmissao = kDia10, .NumSerie = kSerieA, .maquina = "0001", .Modelo = "2D",
                                     .CupomInicial = 1, .CupomFinal = 102, .ReducaoZ = 45, .ReinicioOperacao = 2,
                                     .VendaBruta = 999, .TotalizadorGeral = 123456.78, .ECFGeral = true,
                                     .MapaResumo = 45});
    // 54 + 36 + 25 + 10 + 30 = 155.00, the gross sales expected in the 60M line: cancellations,
    // discounts and ISS count in it. The rows go in out of order and come out sorted by code, 0700
    // first and ISS last.
    for (auto [aliquota, valor] : {std::pair{"1800", 54.0}, {"0700", 36.0}, {"ISS", 25.0}, {"DESC", 10.0},
                                   {"CANC", 30.0}})
        m.a60(kDia10, kSerieA, aliquota, valor);
    m->Tipo60D.Adiciona(TRegistro60D{.DataEmissao = kDia10,
                                     .NumSerie = kSerieA,
                                     .CodProd = "P1",
                                     .ValorTotal = 54,
                                     .BaseICMS = 54,
                                     .AliqICMS = "1800",
                                     .ValorICMS = 9.72,
                                     .Quantidade = 2});
    // ValorTotal is 27 while the base is 54 for a quantity of 2; each goes to its own field, as
    // 2700 and 5400 cents.
    m->Tipo60I.Adiciona(TRegistro60I{.DataEmissao = kDia10,
                                     .NumSerie = kSerieA,
                                     .CodProd = "P1",
                                     .Modelo = "2D",
                                     .Quantidade = 2,
                                     .ValorTotal = 27,
                                     .BaseICMS = 54,
                                     .ValorICMS = 9.72,
                                     .AliqICMS = "1800",
                                     .Cupom = 101,
                                     .Item = 1});
    // 83.01 has no exact binary form, yet the line must carry exactly 8301 cents.
    m->Tipo60R.Adiciona(TRegistro60R{.CodProd = "P1",
                                     .Quantidade = 4,
                                     .ValorProduto = 83.01,
                                     .BaseICMS = 83.01,
                                     .AliqICMS = "1800",
                                     .MesAno = "022024"});
    const Arquivo a = m.grava();
    const QString serie = "20240210" + kSerieA;
    // Money is written in cents and quantities in thousandths, so 2 becomes 2000. The literals are
    // split at the field borders, and neighbours without a '+' are joined by the compiler. The
    // printer number "0001" is written in three positions, as "001".
    EXPECT_EQ(a.doTipo("60"),
              (QStringList{
                  // Gross sales: the day's 60A lines; the grand total of the Z-reduction data stays.
                  "60M" + serie + "001" "2D" "000001" "000102" "000045" "002" "0000000000015500" "0000000012345678" + b(37),
                  "60A" + serie + "0700" "000000003600" + b(79),
                  "60A" + serie + "1800" "000000005400" + b(79),
                  "60A" + serie + "CANC" "000000003000" + b(79),
                  "60A" + serie + "DESC" "000000001000" + b(79),
                  "60A" + serie + "ISS " "000000002500" + b(79),
                  "60D" + serie + "P1            " "0000000002000" "0000000000005400" "0000000000005400" "1800"
                                  "0000000000972" + b(19),
                  "60I" + serie + "2D" "000101" "001" "P1            " "0000000002000" "0000000002700" "000000005400"
                                  "1800" "000000000972" + b(16),
                  "60R" "022024" "P1            " "0000000004000" "0000000000008301" "0000000000008301" "1800" + b(54),
              }));
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
    // Register 90 counts them all as type 60.
    EXPECT_EQ(a.doTipo("90").value(0).mid(30, 10), "6000000009");
    // The rows are not changed by the writer.
    EXPECT_EQ(m->Tipo60M.Primeira()->VendaBruta, 999);
}

TEST(SintegraRegistro60, VendaBrutaEGrandeTotalPorEcfEDia) {
    struct Caso {
        const char* nome;
        std::function<void(Modulo&)> prepara;
        QStringList totais;   // per 60M line: serial's last 4, gross sales, grand total (cents, 16 each)
    };
    // Positions in a 60M line, counted from 0: the serial is at 11 to 30, so its last four are at
    // 27; the gross sales are at 57 and the grand total at 73, 16 digits each.
    const auto totais = [](const Arquivo& a) {
        QStringList r;
        for (const QString& l : a.doTipo("60M")) r << l.mid(27, 4) + " " + l.mid(57, 16) + " " + l.mid(73, 16);
        return r;
    };
    const Caso casos[] = {
        {"valores arredondados antes de somar",
         [](Modulo& m) {
             m.dia(kDia10, kSerieA);
             // 100.125 is exact in binary, a true half cent, and goes up to 100.13; with 50.25 the
             // day sells 150.38.
             m.a60(kDia10, kSerieA, "1800", 100.125);
             m.a60(kDia10, kSerieA, "0700", 50.25);
         },
         {"0001 0000000000015038 0000000000015038"}},
        {"dois dias de um ECF somam o total geral",
         [](Modulo& m) {
             m.dia(kDia10, kSerieA);
             m.dia(kDia11, kSerieA);
             m.a60(kDia10, kSerieA, "1800", 100);
             // The second day's gross sales are its own 50.00, while its grand total is 100.00 +
             // 50.00.
             m.a60(kDia11, kSerieA, "1800", 50);
         },
         {"0001 0000000000010000 0000000000010000", "0001 0000000000005000 0000000000015000"}},
        // Each printer has its own grand total: the other printer's sales
        // of the same and earlier days do not go into it.
        {"dois ECFs",
         [](Modulo& m) {
             // The lines come by day and then by printer, so the expected list alternates 0001 and
             // 0002. On the second day printer A reaches 100 + 50 = 150.00 and printer B 7 + 3 =
             // 10.00.
             for (const QDate& d : {kDia10, kDia11})
                 for (const QString& s : {kSerieA, kSerieB}) m.dia(d, s);
             m.a60(kDia10, kSerieA, "1800", 100);
             m.a60(kDia10, kSerieB, "1800", 7);
             m.a60(kDia11, kSerieA, "1800", 50);
             m.a60(kDia11, kSerieB, "0700", 3);
         },
         {"0001 0000000000010000 0000000000010000", "0002 0000000000000700 0000000000000700",
          "0001 0000000000005000 0000000000015000", "0002 0000000000000300 0000000000001000"}},
        // The next day, without it, continues from it.
        {"total geral da redução Z mantido",
         [](Modulo& m) {
             // The first day keeps 98765.43 as given, with its 100.00 of sales not added. The
             // second continues from there: 98765.43 + 50.00 = 98815.43.
             m.dia(kDia10, kSerieA, true, 98765.43);
             m.dia(kDia11, kSerieA);
             m.a60(kDia10, kSerieA, "1800", 100);
             m.a60(kDia11, kSerieA, "1800", 50);
         },
         {"0001 0000000000010000 0000000009876543", "0001 0000000000005000 0000000009881543"}},
        {"dia sem 60A", [](Modulo& m) { m.dia(kDia10, kSerieA); },
         {"0001 0000000000000000 0000000000000000"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new module for each case, so that no rows carry over from the one before.
        Modulo m;
        c.prepara(m);
        EXPECT_EQ(totais(m.grava()), c.totais);
    }
}

TEST(SintegraRegistro60, VendaBrutaConferidaComAReducaoZ) {
    // The day's 60A lines sum to 155.00; the printer's own figures agree
    // or not. The file keeps the sum of the 60A lines either way.
    struct Caso {
        const char* nome;
        bool ecfGeral;
        // Figures the printer may not have. Without a value the comparison that needs it is
        // skipped, as in the third case, where the missing earlier total means no increase is
        // checked.
        std::optional<double> vendaBruta, anterior;
        double grandeTotal;
        QStringList divergencias;
    };
    const QString doc = "Registro 60M, ECF " + kSerieA + " em 10/02/2024: ";
    // In the second case the printer gives 155.01 and an increase of 1154.99 - 1000.00 = 154.99;
    // each is one cent from 155.00 and is accepted. A gap of 2.50 in the third case, or an
    // increase of 200.00 in the fourth, is listed. The last case has an earlier total of 1000.00
    // but no day for it, and the estimate does not start from it: 155.00 is written.
    const Caso casos[] = {
        {"tudo confere", true, 155.0, 1000.0, 1155.0, {}},
        {"um centavo de arredondamento", true, 155.01, 1000.0, 1154.99, {}},
        {"venda bruta da redução diferente", true, 157.5, std::nullopt, 1155.0,
         {doc + "a venda bruta dos registros 60A (155,00) difere da venda bruta da redução Z (157,50); foi gravada a "
                "dos registros 60A."}},
        {"totalizador geral subiu mais", true, 155.0, 1000.0, 1200.0,
         {doc + "a venda bruta dos registros 60A (155,00) difere do aumento do totalizador geral desde a redução Z "
                "anterior (1.200,00 - 1.000,00 = 200,00); foi gravada a dos registros 60A."}},
        // Without the Z-reduction's grand total an estimate is written (and
        // listed): there is no increase to compare.
        {"sem totalizador da redução", false, std::nullopt, 1000.0, 0,
         {doc + "o ECF não tem os totais da redução Z desse dia; o totalizador geral gravado (155,00) é estimado: "
                "as vendas brutas dos registros 60A do ECF no período, pois nenhuma redução Z anterior informa o "
                "totalizador; o contador de redução Z foi gravado zerado."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        TRegistro60M dia{.DataEmissao = kDia10, .NumSerie = kSerieA, .maquina = "0001", .Modelo = "2D",
                         .CupomInicial = 1, .CupomFinal = 2, .TotalizadorGeral = c.grandeTotal,
                         .ECFGeral = c.ecfGeral};
        dia.VendaBrutaReducao = c.vendaBruta;
        dia.TotalizadorGeralAnterior = c.anterior;
        m->Tipo60M.Adiciona(dia);
        // 100 + 45 + 10 = 155.00, the figure all the cases are measured against.
        m.a60(kDia10, kSerieA, "1800", 100);
        m.a60(kDia10, kSerieA, "CANC", 45);
        m.a60(kDia10, kSerieA, "DESC", 10);
        const Arquivo a = m.grava();
        // The same in each case, also where the printer's own figure is 157.50: a divergence is
        // reported and does not change the line.
        EXPECT_EQ(a.doTipo("60M").value(0).mid(57, 16), "0000000000015500");
        EXPECT_EQ(a.divergencias, c.divergencias);
    }
}

TEST(SintegraRegistro60, CodigoForaDoLeiauteListado) {
    // Each register has its codes: CANC and DESC are totalizers of 60A,
    // CANC also marks a cancelled item of 60I; a code of none is listed and
    // written as it is.
    Modulo m;
    m.dia(kDia10, kSerieA, true);   // the day has its Z-reduction data
    // Of these eight codes just "D" is expected in the list, so the others are the ones 60A
    // accepts.
    for (const char* c : {"1800", "CANC", "D", "DESC", "F", "I", "ISS", "N"}) m.a60(kDia10, kSerieA, c, 1);
    // The code serves as the product too, so the messages tell the rows apart. DESC, accepted in
    // 60A, is refused here.
    for (const char* c : {"0700", "DESC", "F1"})
        m->Tipo60D.Adiciona(TRegistro60D{.DataEmissao = kDia10, .NumSerie = kSerieA, .CodProd = c, .AliqICMS = c});
    // "18" is refused because a rate has four digits, as in "1800". The two rows are items 1 and 2
    // of the same receipt, and the message names the item.
    for (const char* c : {"CANC", "18"})
        m->Tipo60I.Adiciona(TRegistro60I{.DataEmissao = kDia10, .NumSerie = kSerieA, .CodProd = "P1", .Modelo = "2D",
                                         .AliqICMS = c, .Cupom = 1, .Item = c[0] == 'C' ? 1 : 2});
    // The reverse of the 60I rows: here CANC is the refused code, while ISS is accepted.
    for (const char* c : {"ISS", "CANC"})
        m->Tipo60R.Adiciona(TRegistro60R{.CodProd = c, .AliqICMS = c, .MesAno = "022024"});
    const Arquivo a = m.grava();
    // One 60M, eight 60A, three 60D, two 60I and two 60R: a refused code does not drop its line.
    EXPECT_EQ(a.doTipo("60").size(), 1 + 8 + 3 + 2 + 2);
    const QString ecf = "ECF " + kSerieA + " em 10/02/2024";
    const auto lista = [](const QString& registro, const QString& doc, const QString& codigo) {
        return "Registro " + registro + ", " + doc + ": a situação tributária/alíquota \"" + codigo +
               "\" não é um código que o leiaute aceita; a linha foi gravada com ele.";
    };
    // The messages follow the order in which the lines are written, with 60R at the end.
    EXPECT_EQ(a.divergencias, (QStringList{lista("60A", ecf, "D"), lista("60D", ecf + ", produto DESC", "DESC"),
                                           lista("60D", ecf + ", produto F1", "F1"),
                                           lista("60I", ecf + ", cupom 1 item 2", "18"),
                                           lista("60R", "mês 022024, produto CANC", "CANC")}));
    // Third in code order, after 1800 and CANC. The code starts at position 31, after the type,
    // day and serial, and is filled with blanks to four.
    EXPECT_EQ(a.doTipo("60A").value(2).mid(31, 4), "D   ");
}

TEST(SintegraRegistro60, OrdemPorDiaEEcfE60RNoFim) {
    Modulo m;
    // Printers, products and receipts all go in backwards, so the order expected below cannot come
    // from the order of insertion.
    for (const QString& s : {kSerieB, kSerieA}) {
        m.dia(kDia10, s);
        m.a60(kDia10, s, "1800", 1);
        m->Tipo60D.Adiciona(TRegistro60D{.DataEmissao = kDia10, .NumSerie = s, .CodProd = "P2", .AliqICMS = "1800"});
        m->Tipo60D.Adiciona(TRegistro60D{.DataEmissao = kDia10, .NumSerie = s, .CodProd = "P1", .AliqICMS = "1800"});
        for (qint64 cupom : {12, 11})
            m->Tipo60I.Adiciona(TRegistro60I{.DataEmissao = kDia10, .NumSerie = s, .CodProd = "P1", .Modelo = "2D",
                                             .AliqICMS = "1800", .Cupom = cupom, .Item = 1});
    }
    // A day with a 60M row and nothing else still gets its line.
    m.dia(kDia11, kSerieA);
    m->Tipo60R.Adiciona(TRegistro60R{.CodProd = "P2", .AliqICMS = "1800", .MesAno = "022024"});
    // P1 has the later month and still comes before P2, which shows that 60R is sorted by product
    // ahead of month.
    m->Tipo60R.Adiciona(TRegistro60R{.CodProd = "P1", .AliqICMS = "1800", .MesAno = "032024"});
    const Arquivo a = m.grava();
    const QString a10 = "20240210" + kSerieA, b10 = "20240210" + kSerieB;
    // All the lines of one printer's day stay together, in the order 60M, 60A, 60D, 60I, before
    // the next printer starts. The 60R lines belong to no day and close the register.
    EXPECT_EQ(a.resumo60(),
              (QStringList{"60M" + a10, "60A" + a10, "60D" + a10, "60D" + a10, "60I" + a10, "60I" + a10,
                           "60M" + b10, "60A" + b10, "60D" + b10, "60D" + b10, "60I" + b10, "60I" + b10,
                           "60M20240211" + kSerieA, "60R032024P1", "60R022024P2"}));
    // Products in code order; receipts in number order.
    const QStringList d = a.doTipo("60D");
    // resumo60 cuts the lines before these fields, so their order is checked apart. In 60D the
    // product starts at 31; in 60I the model takes 31 and 32, and the receipt number starts at 33.
    EXPECT_EQ(d[0].mid(31, 2) + d[1].mid(31, 2), "P1P2");
    const QStringList i = a.doTipo("60I");
    EXPECT_EQ(i[0].mid(33, 6) + i[1].mid(33, 6), "000011000012");
}

TEST(SintegraRegistro60, LinhasDe60D60IE60RSoComSuasOpcoes) {
    Modulo m;
    m.dia(kDia10, kSerieA, true);   // the day has its Z-reduction data
    m->Tipo60D.Adiciona(TRegistro60D{.DataEmissao = kDia10, .NumSerie = kSerieA, .CodProd = "P1"});
    m->Tipo60I.Adiciona(TRegistro60I{.DataEmissao = kDia10, .NumSerie = kSerieA, .CodProd = "P1", .Cupom = 1});
    m->Tipo60R.Adiciona(TRegistro60R{.CodProd = "P1", .MesAno = "022024"});
    // The rows stay in the tables. With the options off they are neither written, nor counted in
    // register 90, nor listed as divergences.
    m->Gera60D = m->Gera60I = m->Gera60R = false;
    Arquivo a = m.grava();
    EXPECT_EQ(a.resumo60(), QStringList{"60M20240210" + kSerieA});
    EXPECT_EQ(a.doTipo("90").value(0).mid(30, 10), "6000000001");
    EXPECT_TRUE(a.divergencias.isEmpty());
    // The second writing uses the same tables, so the 60I row left out before must appear now.
    m->Gera60I = true;
    EXPECT_EQ(m.grava().resumo60(), (QStringList{"60M20240210" + kSerieA, "60I20240210" + kSerieA}));
}

TEST(SintegraRegistro60, LinhaSemRegistro60MListada) {
    Modulo m;
    m.dia(kDia10, kSerieA, true);   // the day has its Z-reduction data
    m.a60(kDia10, kSerieA, "1800", 1);
    // Two rows of the same printer and day without a 60M row give a single message, not one each.
    m.a60(kDia11, kSerieA, "CANC", 2);
    m.a60(kDia11, kSerieA, "1800", 3);
    // Here it is the printer that has no 60M row, although the day has one for another printer.
    m->Tipo60I.Adiciona(TRegistro60I{.DataEmissao = kDia10, .NumSerie = kSerieB, .CodProd = "P1", .Cupom = 1});
    const Arquivo a = m.grava();
    EXPECT_EQ(a.resumo60(), (QStringList{"60M20240210" + kSerieA, "60A20240210" + kSerieA}));
    EXPECT_EQ(a.divergencias,
              (QStringList{"Registro 60A, ECF " + kSerieA + " em 11/02/2024: o ECF não tem registro 60M nesse dia; a "
                           "linha não foi gravada.",
                           "Registro 60I, ECF " + kSerieB + " em 10/02/2024: o ECF não tem registro 60M nesse dia; a "
                           "linha não foi gravada."}));
}

TEST(SintegraRegistro60, ValorQueNaoCabeListado) {
    Modulo m;
    // A serial of 21 characters and a counter of seven digits, each one position too wide.
    // ECFGeral is true so that no message about an estimated total joins the two expected.
    m->Tipo60M.Adiciona(TRegistro60M{.DataEmissao = kDia10, .NumSerie = kSerieA + "X", .maquina = "0001",
                                     .Modelo = "2D", .CupomInicial = 1234567, .CupomFinal = 2,
                                     .ECFGeral = true});
    const Arquivo a = m.grava();
    ASSERT_EQ(a.doTipo("60M").size(), 1);
    // Text keeps its beginning and loses the final X, while a number keeps its last digits:
    // 1234567 becomes 234567.
    EXPECT_EQ(a.doTipo("60M")[0].mid(11, 20), kSerieA);
    EXPECT_EQ(a.doTipo("60M")[0].mid(36, 6), "234567");
    // The message identifies the printer by its full serial, not by the cut one that went to the
    // file.
    const QString doc = "Registro 60M, ECF " + kSerieA + "X em 10/02/2024: ";
    EXPECT_EQ(a.divergencias,
              (QStringList{doc + "o campo Número de série (\"" + kSerieA + "X\") passa de 20 posições; foi gravado \"" +
                               kSerieA + "\".",
                           doc + "o campo Contador de ordem de operação inicial (1234567) não cabe em 6 posições; "
                                 "foram gravadas as últimas 6."}));
}

// A printer's day without Z-reduction data: its grand total continues from
// the printer's latest known day before it (its previous line, or the
// previous Z-reduction the gathering found, whichever is later) plus the
// day's gross sales, never below the previous line's; its counter, when it
// has none, is that day's plus one. Each such day is listed as estimated.
TEST(SintegraRegistro60, DiaSemReducaoZContinuaDoTotalAnterior) {
    const QDate dia9(2024, 2, 9), dia12(2024, 2, 12);
    struct Caso {
        const char* nome;
        std::function<void(Modulo&)> prepara;
        QStringList totais;   // per 60M line: day, counter, grand total
        qsizetype estimados;  // days listed
        // Left empty where the number of messages is check enough.
        QStringList divergencias;   // their texts, when given
    };
    // A day with its Z-reduction data: total and counter are the printer's own and are written as
    // given.
    const auto reducao = [](Modulo& m, const QDate& d, double total, qint64 contador) {
        m->Tipo60M.Adiciona(TRegistro60M{.DataEmissao = d, .NumSerie = kSerieA, .maquina = "0001", .Modelo = "2D",
                                         .CupomInicial = 1, .CupomFinal = 2, .ReducaoZ = contador,
                                         .TotalizadorGeral = total, .ECFGeral = true});
    };
    // A day without that data. anterior is the earlier Z-reduction found for the printer, as its
    // day, grand total and counter; without it the three fields stay unset. A contador of 0 means
    // that the day has no counter and one must be estimated.
    const auto semReducao = [](Modulo& m, const QDate& d, std::optional<std::tuple<QDate, double, qint64>> anterior = {},
                               qint64 contador = 0) {
        TRegistro60M l{.DataEmissao = d, .NumSerie = kSerieA, .maquina = "0001", .Modelo = "2D", .CupomInicial = 1,
                       .CupomFinal = 2, .ReducaoZ = contador};
        if (anterior) {
            l.DiaReducaoAnterior = std::get<0>(*anterior);
            l.TotalizadorGeralAnterior = std::get<1>(*anterior);
            l.ReducaoZAnterior = std::get<2>(*anterior);
        }
        m->Tipo60M.Adiciona(l);
    };
    // Ends just before the date, which each case adds for its own day.
    const QString doc = "Registro 60M, ECF " + kSerieA + " em ";
    const QString semTotais = ": o ECF não tem os totais da redução Z desse dia; ";
    // The lambdas hold reducao and semReducao by reference, so these must be declared first and
    // live until the loop has run.
    const Caso casos[] = {
        {"dia seguinte ao da redução Z",
         [&](Modulo& m) {
             // The estimate is 1000.00 + 50.00 = 1050.00 and the counter 45 + 1 = 46. Only the
             // second day is listed.
             reducao(m, kDia10, 1000, 45);
             semReducao(m, kDia11);
             m.a60(kDia11, kSerieA, "1800", 50);
         },
         {"10 000045 0000000000100000", "11 000046 0000000000105000"}, 1,
         {doc + "11/02/2024" + semTotais + "o totalizador geral gravado (1.050,00) é estimado: o de 10/02/2024 "
                "(1.000,00) mais as vendas brutas dos registros 60A desde então; o contador de redução Z gravado (46) "
                "é estimado: o de 10/02/2024 mais um."}},
        {"dois dias seguidos sem dados",
         [&](Modulo& m) {
             // An estimate can rest on another: day 12 continues from the estimated 1050.00 and 46
             // of day 11, giving 1075.00 and 47.
             reducao(m, kDia10, 1000, 45);
             semReducao(m, kDia11);
             semReducao(m, dia12);
             m.a60(kDia11, kSerieA, "1800", 50);
             m.a60(dia12, kSerieA, "1800", 25);
         },
         {"10 000045 0000000000100000", "11 000046 0000000000105000", "12 000047 0000000000107500"}, 2, {}},
        {"redução Z anterior ao período",
         [&](Modulo& m) {
             // No earlier line in the period, so the reduction of 31/01 is the start: 900.00 +
             // 100.00 = 1000.00, and counter 40 + 1 = 41.
             semReducao(m, kDia10, std::make_tuple(QDate(2024, 1, 31), 900.0, qint64(40)));
             m.a60(kDia10, kSerieA, "1800", 100);
         },
         {"10 000041 0000000000100000"}, 1,
         {doc + "10/02/2024" + semTotais + "o totalizador geral gravado (1.000,00) é estimado: o de 31/01/2024 "
                "(900,00) mais as vendas brutas dos registros 60A desde então; o contador de redução Z gravado (41) "
                "é estimado: o de 31/01/2024 mais um."}},
        // Its own counter stays.
        {"contador do dia mantido",
         [&](Modulo& m) {
             // The line equals that of the case before, but 41 now comes from the day itself, so
             // the message no longer calls the counter estimated.
             semReducao(m, kDia10, std::make_tuple(QDate(2024, 1, 31), 900.0, qint64(40)), 41);
             m.a60(kDia10, kSerieA, "1800", 100);
         },
         {"10 000041 0000000000100000"}, 1,
         {doc + "10/02/2024" + semTotais + "o totalizador geral gravado (1.000,00) é estimado: o de 31/01/2024 "
                "(900,00) mais as vendas brutas dos registros 60A desde então."}},
        {"a redução Z mais recente abaixo do dia anterior",
         [&](Modulo& m) {
             // The reduction of day 10 is later than the line of day 9, so the counter goes on
             // from it, 46 + 1 = 47. Its total would give 500.00 + 50.00 = 550.00, below the
             // 1000.00 already written, and the line is held at 1000.00.
             reducao(m, dia9, 1000, 45);
             semReducao(m, kDia11, std::make_tuple(kDia10, 500.0, qint64(46)));
             m.a60(kDia11, kSerieA, "1800", 50);
         },
         {"09 000045 0000000000100000", "11 000047 0000000000100000"}, 1, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        c.prepara(m);
        const Arquivo a = m.grava();
        QStringList totais;
        // Day of the month at 9, after the type, year and month; Z-reduction counter at 48; grand
        // total at 73.
        for (const QString& l : a.doTipo("60M")) totais << l.mid(9, 2) + " " + l.mid(48, 6) + " " + l.mid(73, 16);
        EXPECT_EQ(totais, c.totais);
        EXPECT_EQ(a.divergencias.size(), c.estimados) << a.divergencias.join('\n').toStdString();
        if (!c.divergencias.isEmpty()) {
            EXPECT_EQ(a.divergencias, c.divergencias);
        }
    }
}
