// The 88 records as the file carries them: rows of the 88 tables in, exact
// lines out, in the file's order (SP02, SP03, SP04, SP05, C, D, E, Q,
// STITNF, STES, SME, SMS, EAN, DV), each with its own length, counted
// together under "88" in register 90.

#include "sintegra/core/interfacessintegra.h"
#include "support/modulosintegra.h"

#include <gtest/gtest.h>

namespace {

// The records longer than 126 positions.
int tamanhoDe(const QByteArray& linha) {
    // The first matching prefix wins, so 88DV has to stand before 88D: a line such as
    // "88DV20240210..." also starts with "88D" and would get 127 instead of 149. A type longer
    // than 126 needs its entry here, and ahead of any shorter prefix it begins with.
    const std::pair<const char*, int> tamanhos[] = {{"88SP02", 157}, {"88SP03", 144}, {"88SP04", 147},
                                                    {"88DV", 149},   {"88D", 127},    {"88STITNF", 144}};
    // A plain prefix search over the raw bytes of the line. What matches no entry, which includes
    // the 10, 11 and 90 lines as well as 88C, 88E or 88SP05, falls through to the common 126
    // below.
    for (const auto& [tipo, tamanho] : tamanhos)
        if (linha.startsWith(tipo)) return tamanho;
    return 126;
}

// Stands in for the progress window so that the texts announced during writing can be checked
// afterwards. It keeps what was shown and draws nothing, so the overrides for the gauge and the
// event loop are empty.
class ProgressoGravado : public IProgressoSintegra {
public:
    // The texts of panel 0 in the order they came. A text may appear again later in the list,
    // since just its immediate repetition is dropped.
    QStringList textos;
    void texto(int painel, const QString& t) override {
        // The empty test has to come first, because last() may not be called on an empty list.
        // Comparing with the last entry folds a text that is sent again for each row into a single
        // entry.
        if (painel == 0 && (textos.isEmpty() || textos.last() != t)) textos << t;
    }
    void gauge(int, int) override {}
    void mostraGauge(bool) override {}
    void processaEventos() override {}
};

using Arquivo = ArquivoSintegra;

// A data module over a fresh database for February 2024, each record checked
// against its own length.
struct Modulo : ModuloSintegra {
    // The empty first argument means no insert statements, so what reaches the file comes from the
    // rows a test adds itself. The end date is the 29th because 2024 is a leap year.
    Modulo() : ModuloSintegra({}, {.dataInicial = "01/02/2024", .dataFinal = "29/02/2024"}) {
        // Replaces the length the base would expect of a line with a function of the line itself.
        // Without it the six longer types, such as the 157 positions of 88SP02, would be held to a
        // wrong size.
        comprimento = tamanhoDe;
    }
};

}  // namespace

// Fourteen tables get one row each, and one call to grava turns them into lines. As the rows go in
// from DV back to SP02, the expected order can come from the writer alone and not from the order
// of insertion.
TEST(SintegraRegistros88, CadaTipoComSeuLayoutNaOrdemDoArquivo) {
    Modulo m;
    const QDate dia(2024, 2, 1);
    // Added in reverse order of the file, each type once.
    m->Tipo88DV.Adiciona(TRegistro88DV{.DataEmissao = QDate(2024, 2, 10),
                                       .Serie = "1",
                                       .Numero = 1539,
                                       .Cupom = 201,
                                       .DataMovimento = QDate(2024, 2, 5),
                                       .Item = 1,
                                       .CodProd = "000101",
                                       .Quantidade = 2.5,
                                       .NumSerie = "BE091010100011250001",
                                       .CNPJ = "45997418000153",
                                       .PrecoUnit = 45.9,
                                       .BaseICMS = 45.9,
                                       .ValorICMS = 8.26});
    m->Tipo88EAN.Adiciona(TRegistro88EAN{.CNPJ = "12345678000195",
                                         .Versao = 13,
                                         .CodProd = "000482",
                                         .Descricao = textoCadastro("Pastilha de freio dianteira"),
                                         .Unidade = textoCadastro("JG"),
                                         .CodigoBarras = textoCadastro("7891000100103")});
    // SMS and SME share the row type TRegistro88SM, so the table a row is added to decides which
    // prefix its line gets. The message takes 34 positions: this one has 24 letters and is
    // followed by 10 blanks, the next has 26 and is followed by 8.
    m->Tipo88SMS.Adiciona(TRegistro88SM{.CNPJ = "12345678000195", .Mensagem = "Sem Movimentos de Saídas"});
    m->Tipo88SME.Adiciona(TRegistro88SM{.CNPJ = "12345678000195", .Mensagem = "Sem Movimentos de Entradas"});
    // The inventory date is the last day of the month before the period and is still written as
    // given, without a divergence. The quantity goes out in thousandths (2.5 as 2500) and the two
    // amounts in cents (1.08 as 108, 2.7 as 270).
    m->Tipo88stes.Adiciona(TRegistro88STES{.CNPJ = "12345678000195",
                                           .DataInventario = QDate(2024, 1, 31),
                                           .CodProd = "300310",
                                           .Quantidade = 2.5,
                                           .ValorST = 1.08,
                                           .ValorICMS = 2.7});
    // A rate with two decimals keeps them.
    m->Tipo88stitnf.Adiciona(TRegistro88STITNF{.CNPJ = "11222333000181",
                                               .Modelo = "55",
                                               .Serie = "1",
                                               .Numero = 2950,
                                               .CFOP = "1403",
                                               .CST = "060",
                                               .Item = 1,
                                               .DataEntrada = QDate(2024, 1, 16),
                                               .CodProd = "300310",
                                               .Quantidade = 24,
                                               .ValorProduto = 15,
                                               .Desconto = 1.5,
                                               .BaseICMS = 360,
                                               .BaseST = 504,
                                               .AliqST = 18.75,
                                               .AliqICMS = 18,
                                               .ValorIPI = 0,
                                               .NumeroOriginal = 772950});  // the supplier's own number
    // The quantity has three implied decimals and the total two, both in 13 positions: 1200.5
    // becomes 0000001200500 and 7203 becomes 0000000720300. Mixing up the two scales would still
    // give a line of the right length, so the digits have to be compared.
    m->Tipo88QGam.Adiciona(TRegistro88QGam{.DataEstoque = QDate(2024, 1, 31),
                                           .CodProd = "300205",
                                           .Quantidade = 1200.5,
                                           .ValorTotal = 7203,
                                           .CodPosse = "1"});
    // Both codes are text: they are aligned left and filled with blanks to 14 positions, so
    // "00123" keeps its leading zeros.
    m->Tipo88EGam.Adiciona(
        TRegistro88EGam{.CNPJ = "12345678000195", .Inscricao = "110042490114", .CodProd = "300205", .CodSef = "00123"});
    // The two dates differ by one day on purpose: the line carries the emission date first and the
    // entry date after it, and equal dates would not show them swapped.
    m->Tipo88DGam.Adiciona(TRegistro88DGam{.CNPJ = "11222333000181",
                                           .Modelo = "01",
                                           .Serie = "1",
                                           .SubSerie = "  ",
                                           .Numero = 3310,
                                           .CFOP = "1652",
                                           .Inscricao = "123456789110",
                                           .UF = "SP",
                                           .DataEmissao = QDate(2024, 2, 21),
                                           .DataEntrada = QDate(2024, 2, 22)});
    // The item is filled with zeros to three positions. The quantity takes 13 positions in
    // thousandths, while the amounts take 12 in cents. The line has one more amount than this row
    // sets, and it comes out as twelve zeros.
    m->Tipo88CGam.Adiciona(TRegistro88CGam{.CNPJ = "11222333000181",
                                           .Modelo = "55",
                                           .Serie = "1",
                                           .SubSerie = "  ",
                                           .Numero = 3310,
                                           .CFOP = "1652",
                                           .Item = 2,
                                           .CodProd = "300205",
                                           .Quantidade = 5000,
                                           .BaseST = 29500,
                                           .IcmsStRepassar = 3540});
    // The entry date and the DataVisto date are equal here, so this row does not show which of the
    // two stands in which column. The line is closed with 58 blanks to reach 126.
    m->Tipo88SP05.Adiciona(TRegistro88SP05{.CNPJ = "22333444000105",
                                           .Inscricao = "86123456",
                                           .DataEntrada = QDate(2024, 2, 9),
                                           .UF = "RJ",
                                           .Modelo = "55",
                                           .Serie = "1",
                                           .Numero = 5120,
                                           .CFOP = "1603",
                                           .Ressarcimento = "0",
                                           .DataVisto = QDate(2024, 2, 9)});
    // The entry date of a freight bill is not written: its emission date
    // stands twice.
    m->Tipo88SP04.Adiciona(TRegistro88SP04{.CNPJ = "44555666000170",
                                           .Inscricao = "111222333444",
                                           .DataEmissao = QDate(2024, 2, 22),
                                           .UF = "SP",
                                           .Modelo = "57",
                                           .Serie = "U",
                                           .Numero = 7781,
                                           .CFOP = "1353",
                                           .ValorTotal = 30,
                                           .BaseICMS = 30,
                                           .ValorICMS = 3.6,
                                           .ciffob = "2",
                                           .Situacao = "N",
                                           .AliqICMS = 12,
                                           .DataEntrada = QDate(2024, 2, 23),
                                           .MicroEmp = "0"});
    // The amounts agree with one another: 3000 of base plus 250 in Outras make the total of 3250,
    // and 12% of 3000 is 360. The amount left unset is written as zeros between the ICMS and the
    // Outras columns, so the gap shows if a column slips.
    m->Tipo88SP03.Adiciona(TRegistro88SP03{.CNPJ = "22333444000105",
                                           .Inscricao = "86123456",
                                           .DataEntrada = QDate(2024, 2, 8),
                                           .UF = "RJ",
                                           .Modelo = "55",
                                           .Serie = "1",
                                           .Numero = 45871,
                                           .CFOP = "2102",
                                           .Emitente = "T",
                                           .ValorTotal = 3250,
                                           .BaseICMS = 3000,
                                           .ValorICMS = 360,
                                           .Outras = 250,
                                           .AliqICMS = 12,
                                           .Situacao = "N",
                                           .Beneficio = "2",
                                           .AliqInterna = 18,
                                           .DataEmissao = QDate(2024, 2, 8),
                                           .MicroEmp = "2"});
    // The unit value and the total are separate fields of the row: 2.5 x 12.34 = 30.85. The
    // description is filled to 53 positions, 18 letters and 35 blanks here, which helps make this
    // the longest of the types.
    m->Tipo88SP02.Adiciona(TRegistro88SP02{.DataEstoque = dia,
                                           .CodProd = "000123",
                                           .Descricao = "Parafuso sextavado",
                                           .Unidade = "CT",
                                           .Quantidade = 2.5,
                                           .Valor = 12.34,
                                           .ValorTotal = 30.85,
                                           .CodPosse = "1",
                                           .CNPJ = "12345678000195",
                                           .Inscricao = "110042490114",
                                           .UF = "SP"});

    // Passed by address, so it has to outlive the call to grava; its texts are read at the end of
    // the test.
    ProgressoGravado progresso;
    const Arquivo a = m.grava(&progresso);
    // Adjacent literals are joined by the compiler, one per field, so a missing comma between two
    // records would silently merge them. Two values of the STITNF line are not copied from the
    // field of that name: the product amount is quantity times ValorProduto, 24 x 15 = 360.00 or
    // 000000036000, and the number is the supplier's 772950 and not 2950. The CNPJ of the EAN row
    // does not appear in its line at all.
    EXPECT_EQ(a.doTipo("88"),
              (QStringList{
                  "88SP02" "20240201" "000123        " "Parafuso sextavado" + b(35) + "CT    " "0000000002500"
                  "0000000001234" "0000000003085" "1" "12345678000195" "110042490114  " "SP",
                  "88SP03" "22333444000105" "86123456      " "20240208" "RJ" "55" "1  " "045871" "2102" "T"
                  "0000000325000" "0000000300000" "0000000036000" "0000000000000" "0000000025000" "1200" "N" "2"
                  "1800" "20240208" "2",
                  "88SP04" "44555666000170" "111222333444  " "20240222" "SP" "57" "U" "  " "007781" "1353"
                  "0000000003000" "00000000003000" "00000000000360" "00000000000000" "00000000000000" "2" "N"
                  "1200" "0000" "20240222" "0",
                  "88SP05" "22333444000105" "86123456      " "20240209" "RJ" "55" "1  " "005120" "1603" "0"
                  "20240209" + b(58),
                  "88C" "11222333000181" "55" "1  " "003310" "1652" "002" "300205        " "0000005000000"
                  "000002950000" "000000354000" "000000000000" + b(28),
                  "88D" "11222333000181" "123456789110  " "SP" "01" "1  " "  " "003310" "1652" "20240221"
                  "20240222" + b(61),
                  "88E" "12345678000195" "110042490114  " "300205        " "00123         " + b(67),
                  "88Q" "20240131" "300205        " "0000001200500" "0000000720300" "1" + b(74),
                  "88STITNF" "11222333000181" "55" "1  " "772950" "1403" "060" "001" "20240116" "300310        "
                  "00000024000" "000000036000" "000000000150" "000000036000" "000000050400" "1875" "1800" + z(12),
                  "88STES" "12345678000195" "20240131" "300310        " "0000000002500" "000000000108"
                  "000000000270" + b(47),
                  "88SME" "12345678000195" "Sem Movimentos de Entradas" + b(8) + b(73),
                  "88SMS" "12345678000195" "Sem Movimentos de Saídas" + b(10) + b(73),
                  "88EAN" "13" "000482        " "Pastilha de freio dianteira" + b(26) + "JG    " "7891000100103 " +
                      b(32),
                  // The quantity in thousandths; the management report's
                  // COO and date are zeros.
                  "88DV" "20240210" "1  " "001539" "000201" "20240205" "001" "000101        " "0000000002500"
                  "000000" "00000000" "BE091010100011250001" "45997418000153" "000000004590" "000000004590"
                  "000000000826"}));
    // Zeros written for unset amounts are not a divergence; a value listed here would mean that
    // one of the rows above did not fit its field.
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
    // Fourteen lines of type 88, between the header and the 90 line.
    EXPECT_EQ(a.linhas.size(), 17);
    // Each pair is a type of two digits and a count of eight: 88 with 00000014, then 99 with
    // 00000017. The 99 pair counts the whole file, the 90 line included, so it has to agree with
    // the size checked above.
    EXPECT_EQ(pares90(a), "88000000149900000017|");
    // Eight texts serve fourteen types, so some stand for a group of tables. Only their presence
    // is checked, neither their order nor whether other texts appear. The conversion from UTF-8
    // matches the encoding of the source literals.
    for (const char* t : {"Gravando Registro 88 (SAPI)", "Gravando Registro 88 (GAM)", "Gravando Registro 88 STITNF",
                          "Gravando Registro 88 STES", "Gravando Registro 88 (SME)", "Gravando Registro 88 (SMS)",
                          "Gravando Registro 88 (EAN)", "Gravando Registro 88 (DV)"})
        EXPECT_TRUE(progresso.textos.contains(QString::fromUtf8(t))) << t;
}

// The first test has one row per table and cannot show sorting. Here the tables hold several rows
// added out of order, and a short key cut from each line shows how they were arranged.
TEST(SintegraRegistros88, TabelasNaOrdemDoIndice) {
    Modulo m;
    // SP03 by entry date and number, 88C by supplier, model, series, number
    // and product, 88EAN by product, 88DV by invoice; 88STITNF and 88STES as
    // gathered.
    for (qint64 n : {20, 10})
        m->Tipo88SP03.Adiciona(TRegistro88SP03{.CNPJ = "1", .DataEntrada = QDate(2024, 2, 8), .Numero = n});
    // It has the highest number but the earliest date, and it is added last. It has to come out
    // first, which shows that the date ranks before the number.
    m->Tipo88SP03.Adiciona(TRegistro88SP03{.CNPJ = "1", .DataEntrada = QDate(2024, 2, 7), .Numero = 30});
    // The fields of the key named above are equal in both rows except the product, so the product
    // alone can put A before B.
    for (const char* p : {"B", "A"})
        m->Tipo88CGam.Adiciona(TRegistro88CGam{.CNPJ = "1", .Modelo = "55", .Numero = 1, .CodProd = p});
    // Only the product is filled in; the remaining fields keep their defaults, which is enough for
    // a test of order.
    for (const char* p : {"000200", "000100"}) m->Tipo88EAN.Adiciona(TRegistro88EAN{.CodProd = p});
    // Both dates are equal in the two rows, which leaves the number to decide: 3 before 9.
    for (qint64 n : {9, 3})
        m->Tipo88DV.Adiciona(
            TRegistro88DV{.DataEmissao = QDate(2024, 2, 1), .Numero = n, .DataMovimento = QDate(2024, 2, 1)});
    // Z goes in before A and has to stay there. A sort by product added to either of these tables
    // would turn the pairs around and fail the test.
    for (const char* p : {"Z", "A"}) {
        // The two tables are filled alternately, yet the file writes the 88STITNF rows as one
        // block and the 88STES rows after it.
        m->Tipo88stes.Adiciona(TRegistro88STES{.DataInventario = QDate(2024, 1, 31), .CodProd = p});
        m->Tipo88stitnf.Adiciona(TRegistro88STITNF{.Numero = 1, .DataEntrada = QDate(2024, 1, 2), .CodProd = p});
    }
    const Arquivo a = m.grava();
    QStringList chaves;
    // The offsets are the sums of the fields before the key. In 88SP03 the date starts at 6 + 14 +
    // 14 = 34 and the number at 34 + 8 + 2 + 2 + 3 = 49. No prefix tested here begins another, so
    // a line adds one key at most; a change in a layout means recalculating these positions.
    for (const QString& l : a.doTipo("88")) {
        if (l.startsWith("88SP03")) chaves << l.mid(34, 8) + "/" + l.mid(49, 6);
        if (l.startsWith("88C")) chaves << l.mid(35, 14).trimmed();
        // STITNF and STES carry the same products as 88C might, so "it" and "es" mark which table
        // a key came from.
        if (l.startsWith("88STITNF")) chaves << "it " + l.mid(51, 14).trimmed();
        if (l.startsWith("88STES")) chaves << "es " + l.mid(28, 14).trimmed();
        if (l.startsWith("88EAN")) chaves << l.mid(7, 14).trimmed();
        if (l.startsWith("88DV")) chaves << l.mid(15, 6);
    }
    EXPECT_EQ(chaves, (QStringList{"20240207/000030", "20240208/000010", "20240208/000020", "A", "B", "it Z", "it A",
                                   "es Z", "es A", "000100", "000200", "000003", "000009"}));
    // Three SP03 rows and two in each of the five other tables make 13, and the three lines around
    // them bring the file to 16.
    EXPECT_EQ(pares90(a), "88000000139900000016|");
}

// A value that does not fit must neither stop the file nor shift the columns after it. The test
// looks at both sides of that rule: what is written in the field and what is reported.
TEST(SintegraRegistros88, ValoresQueNaoCabemSaoListados) {
    Modulo m;
    // A code too long for its field, a negative amount, a receipt without
    // its closing (no date): written as the field can hold them, listed,
    // and the file still has its lengths.
    m->Tipo88EGam.Adiciona(TRegistro88EGam{.CNPJ = "12345678000195", .CodProd = "123456789012345", .CodSef = "1"});
    // Added after the 88E row but written before it, so it is the first line and also the first
    // message below.
    m->Tipo88CGam.Adiciona(TRegistro88CGam{.CNPJ = "12345678000195",
                                           .Modelo = "55",
                                           .Serie = "1",
                                           .Numero = 7,
                                           .CFOP = "1652",
                                           .Item = 1,
                                           .CodProd = "X",
                                           .BaseST = -2});
    // DataMovimento is left out and is therefore a null QDate. The emission date is valid, so only
    // one date of this row is listed.
    m->Tipo88DV.Adiciona(TRegistro88DV{.DataEmissao = QDate(2024, 2, 10),
                                       .Serie = "1",
                                       .Numero = 7,
                                       .Cupom = 9,
                                       .Item = 1,
                                       .CodProd = "000101",
                                       .Quantidade = 1,
                                       .CNPJ = "45997418000153"});
    const Arquivo a = m.grava();
    const QStringList l = a.doTipo("88");
    // An assertion that ends the test, because the indexes below would be out of range if a line
    // were missing.
    ASSERT_EQ(l.size(), 3);
    // Offset 62 is the base column, after the 13 positions of the quantity. The -2 becomes -200
    // cents and is filled with zeros on the left, so the sign stands inside the field and the
    // width stays 12.
    EXPECT_EQ(l[0].mid(62, 12), "00000000-200");
    EXPECT_EQ(l[1].mid(31, 14), "12345678901234");
    EXPECT_EQ(l[2].mid(27, 8), "00000000");
    // The messages follow the order of the lines in the file, not that of insertion. They identify
    // the row by its original values, so the 88E message shows the product with its 15 characters
    // and the cut text separately.
    EXPECT_EQ(a.divergencias,
              (QStringList{
                  "Registro 88C, modelo 55 NF 7 série 1 de 12345678000195, produto X: o campo Base de cálculo da "
                  "substituição tem valor negativo (-2,00), que o registro não comporta.",
                  "Registro 88E, produto 123456789012345: o campo Código do produto (\"123456789012345\") passa de 14 "
                  "posições; foi gravado \"12345678901234\".",
                  "Registro 88DV, NF 7 série 1 de 45997418000153, cupom 9 item 1: o campo Data do cupom não tem uma "
                  "data válida; foram gravados zeros."}));
}
