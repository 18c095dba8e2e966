// The invoice registers 50, 51, 53, 54 and 55 as the file carries them: rows
// of the register tables in, exact lines out, in both layouts, with what did
// not fit listed.

#include "support/modulosintegra.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Inside the period that Modulo uses by default. The layout 1 cases have to replace it with a date
// of 2002.
const QDate kDia(2024, 2, 10);
const QString kCnpj = QStringLiteral("12345678000195");

using Arquivo = ArquivoSintegra;

// A data module over a fresh database, for a period of the layout wanted.
struct Modulo : ModuloSintegra {
    // The argument holds SQL statements that fill the fresh database before the test, and may be
    // left out. The period decides the layout, so layout1() has to be called before grava for the
    // lines to come out in the old form.
    explicit Modulo(const QString& dados = QString())
        : ModuloSintegra(dados, {.dataInicial = "01/02/2024", .dataFinal = "29/02/2024"}) {}
    // Layout 1 needs a period that ends in 2002 at the latest.
    void layout1() { periodo(QStringLiteral("01/12/2002"), QStringLiteral("31/12/2002")); }
};

// The common invoice, which the tests copy and change. Its amounts agree: 900 + 50.50 + 49.50 =
// 1000 and 18% of 900 is 162. They also differ from one another, so two swapped columns would
// show.
TRegistro50 nota50() {
    return TRegistro50{.CNPJ = kCnpj,
                       .Inscricao = "110042490114",
                       .DataEmissao = kDia,
                       .UF = "SP",
                       .Modelo = "55",
                       .Serie = "1",
                       .Numero = 123,
                       .CFOP = "5102",
                       .Emitente = "P",
                       .ValorTotal = 1000,
                       .BaseICMS = 900,
                       .ValorICMS = 162,
                       .Isenta = 50.5,
                       .Outras = 49.5,
                       .AliqICMS = 18,
                       .Situacao = "N"};
}

// The five amounts of nota50() in the order of the columns, 13 digits each in cents, 65 in total.
// Cases that change one amount cut this string at multiples of 13.
const QString kValores50 =
    QStringLiteral("0000000100000" "0000000090000" "0000000016200" "0000000005050" "0000000004950");

// The line of nota50() in layouts 2 and 3.
QString nota50Linha() {
    // Has to be kept in step with nota50(): a field changed there and not here breaks the tests
    // that use both.
    return "50" + kCnpj + "110042490114  " "20240210" "SP" "55" "1  " "000123" "5102" "P" + kValores50 + "1800" "N";
}

// One line of the table for register 50: how to change the common invoice, in which layout to
// write it, and the exact line and messages that must result.
struct Caso50 {
    const char* nome;
    // Applied to a fresh nota50(), after the date was moved for layout 1, so a case can still
    // override that date.
    std::function<void(TRegistro50&)> muda;
    bool layout1;
    QString linha;
    // The complete list in the order of the columns; an empty list demands that nothing be
    // reported.
    QStringList divergencias;
};

// The start of the messages for an invoice whose number and series are unchanged. The case with a
// long number and series spells its messages out, because they quote the row's values before
// cutting.
const QString kDoc50 = QStringLiteral("Registro 50, NF 123 série 1 de 12345678000195: ");

}  // namespace

TEST(SintegraRegistrosNotas, Registro50CampoACampo) {
    // The first 42 positions, up to the model. The leading 30 hold the type, CNPJ and
    // registration, so left(30) keeps what does not depend on the date.
    const QString cabeca = "50" + kCnpj + "110042490114  " "20240210" "SP" "55";
    const QString& valores = kValores50;
    // Text and numbers are cut at opposite ends: the series "ABCD" keeps its first three letters,
    // while 1234567 keeps its last six digits. The limit of an amount lies at 13 digits of cents:
    // 99999999999.99 gives thirteen nines and fits, while 100000000000.00 needs fourteen and
    // leaves thirteen zeros. In layout 1 the series gains two positions, and the shorter CFOP and
    // the missing issuer give them back, so the line remains at 126.
    const Caso50 casos[] = {
        {"layout 3",
         [](TRegistro50&) {},
         false,
         cabeca +
             "1  "
             "000123"
             "5102"
             "P" +
             valores +
             "1800"
             "N",
         {}},
        {"layout 1: série de 5, CFOP de 3, sem emitente",
         [](TRegistro50&) {},
         true,
         cabeca.left(30) +
             "20021210"
             "SP"
             "55"
             "1    "
             "000123"
             "512" +
             valores +
             "1800"
             "N",
         {}},
        // A CPF is zero-filled to 14; an accented registration is one byte a letter.
        {"CPF e inscrição com acento",
         [](TRegistro50& r) {
             r.CNPJ = "12345678909";
             r.Inscricao = "NÃO CONTRIB";
             // A model of one digit is filled to two and comes out as "01".
             r.Modelo = "1";
             r.Serie = "U";
             // Rates are written in hundredths of a percent in four positions: 7.5 becomes 0750.
             r.AliqICMS = 7.5;
             // Marks the document as received, but it has no number from the supplier, so 000123
             // is still written.
             r.Emitente = "T";
         },
         false,
         "50"
         "00012345678909"
         "NÃO CONTRIB   "
         "20240210"
         "SP"
         "01"
         "U  "
         "000123"
         "5102"
         "T" +
             valores +
             "0750"
             "N",
         {}},
        {"maior valor que cabe",
         [](TRegistro50& r) { r.ValorTotal = r.BaseICMS = r.ValorICMS = r.Isenta = r.Outras = 99999999999.99; },
         false,
         cabeca +
             "1  "
             "000123"
             "5102"
             "P" +
             QString(65, '9') +
             "1800"
             "N",
         {}},
        {"valor que não cabe",
         [](TRegistro50& r) { r.ValorTotal = 100000000000.0; },
         false,
         cabeca +
             "1  "
             "000123"
             "5102"
             "P" +
             z(13) + valores.mid(13) +
             "1800"
             "N",
         {kDoc50 + "o campo Valor total (100.000.000.000,00) não cabe em 13 posições; foram gravadas as últimas 13."}},
        {"número e série longos",
         [](TRegistro50& r) {
             // The message gives the number whole, although the line can hold only 234567. The
             // series is reported first because its column comes first.
             r.Numero = 1234567;
             r.Serie = "ABCD";
         },
         false,
         cabeca +
             "ABC"
             "234567"
             "5102"
             "P" +
             valores +
             "1800"
             "N",
         {"Registro 50, NF 1234567 série ABCD de 12345678000195: o campo Série (\"ABCD\") passa de 3 posições; foi "
          "gravado \"ABC\".",
          "Registro 50, NF 1234567 série ABCD de 12345678000195: o campo Número (1234567) não cabe em 6 posições; "
          "foram gravadas as últimas 6."}},
        {"sem data",
         [](TRegistro50& r) { r.DataEmissao = QDate(); },
         false,
         cabeca.left(30) + z(8) +
             "SP"
             "55"
             "1  "
             "000123"
             "5102"
             "P" +
             valores +
             "1800"
             "N",
         {"Registro 50, NF 123 série 1 de 12345678000195: o campo Data de emissão não tem uma data válida; foram "
          "gravados zeros."}},
    };
    for (const Caso50& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new module for each case, so that neither rows nor the period of layout 1 carry over
        // to the next one.
        Modulo m;
        if (c.layout1) m.layout1();
        TRegistro50 r = nota50();
        // Done before the change of the case, and only here: the tables for registers 51 and 53
        // set the date of 2002 inside the case.
        if (c.layout1) r.DataEmissao = QDate(2002, 12, 10);
        c.muda(r);
        m->Tipo50.Adiciona(r);
        const Arquivo a = m.grava();
        // This assertion leaves the whole test at the first wrong line, so the cases after it are
        // not run.
        ASSERT_EQ(a.doTipo("50"), QStringList{c.linha});
        // Checks the expected text itself, so a slip in the table is not mistaken for one in the
        // writer. The accented letters used here are one QString unit each, which makes the size
        // equal to the positions.
        EXPECT_EQ(c.linha.size(), 126);
        EXPECT_EQ(a.divergencias, c.divergencias);
    }
}

// The three rows go in as 123 at 12%, 123 at 7% and 100 at 7%, and have to come out in exactly the
// opposite order.
TEST(SintegraRegistrosNotas, Registro50NaOrdemDaTabelaEContadoNo90) {
    Modulo m;
    // One invoice and CFOP with two rates: 07% comes first; then by number.
    TRegistro50 r = nota50();
    r.AliqICMS = 12;
    m->Tipo50.Adiciona(r);
    r.AliqICMS = 7;
    m->Tipo50.Adiciona(r);
    r.Numero = 100;
    m->Tipo50.Adiciona(r);
    const QStringList l = m.grava().doTipo("50");
    ASSERT_EQ(l.size(), 3);
    // Offset 45 is the number and 121 the rate, after the 65 positions of the amounts. Together
    // they read as one key: 000100 and 0700.
    EXPECT_EQ(l[0].mid(45, 6) + l[0].mid(121, 4), "0001000700");
    EXPECT_EQ(l[1].mid(45, 6) + l[1].mid(121, 4), "0001230700");
    EXPECT_EQ(l[2].mid(45, 6) + l[2].mid(121, 4), "0001231200");
    // The first pair of the 90 line starts at offset 30, after the type, CNPJ and registration:
    // "50" and the count 00000003. The file is written a second time here, and the count has to be
    // that of one file, not of two.
    EXPECT_EQ(m.grava().doTipo("90").value(0).mid(30, 10), "5000000003");
}

TEST(SintegraRegistrosNotas, NumeroDoFornecedorQueALinhaTraz) {
    // The number the supplier gave a received document, carried by its rows,
    // replaces the number the suite gave it in every invoice register; the
    // database is not asked (a supplier with the branch's customer's CNPJ
    // and an invoice of the same number changes nothing).
    Modulo m(QStringLiteral(
        "INSERT INTO FORNECE (CODFORNEC, CGCCPF) VALUES ('F1', '12.345.678/0001-95');"
        "INSERT INTO NFENTRC (CODEMPRESA, NUMERONF, CODFORNEC, NUMERONFORIGINAL) VALUES ('01', '000123', 'F1', '555')"));
    // The table number stays 123 and the supplier's number travels beside it. Its CFOP 1102 also
    // puts it apart from the branch's invoice 123 with 5102.
    TRegistro50 recebida = nota50();
    recebida.Emitente = "T";
    recebida.CFOP = "1102";
    recebida.NumeroOriginal = 98765;
    m->Tipo50.Adiciona(recebida);
    // With no NumeroOriginal the suite's number is the only one left, so 124 is written.
    TRegistro50 semNumero = nota50();   // received, no number of its own
    semNumero.Emitente = "T";
    semNumero.Numero = 124;
    m->Tipo50.Adiciona(semNumero);
    // The 777 must be ignored: in register 50 the number of origin counts for issuer "T" and not
    // for "P".
    TRegistro50 propria = nota50();     // the branch's own invoice keeps its number
    propria.Numero = 125;
    propria.NumeroOriginal = 777;
    m->Tipo50.Adiciona(propria);
    m->Tipo50.Adiciona(nota50());       // 123, issued by the branch
    m->Tipo51.Adiciona(TRegistro51{.CNPJ = kCnpj, .DataEmissao = kDia, .Numero = 123, .NumeroOriginal = 98765});
    m->Tipo53.Adiciona(
        TRegistro53{.CNPJ = kCnpj, .DataEmissao = kDia, .Numero = 123, .Emitente = "T", .NumeroOriginal = 98765});
    // Two items of the same table number, only the first with a supplier number, so they are
    // written as different invoices.
    m->Tipo54.Adiciona(TRegistro54{.CNPJ = kCnpj, .Numero = 123, .Item = 1, .NumeroOriginal = 98765});
    m->Tipo54.Adiciona(TRegistro54{.CNPJ = kCnpj, .Numero = 123, .Item = 2});
    const Arquivo a = m.grava();
    QStringList numeros;
    for (const QString& l : a.doTipo("50")) numeros << l.mid(45, 6) + l.mid(55, 1);
    // Register 50 is ordered by the number in the table, not by the one written: 98765 stands
    // first because its row is number 123. Register 54 below does the opposite.
    EXPECT_EQ(numeros, (QStringList{"098765T", "000123P", "000124T", "000125P"}));
    EXPECT_EQ(a.doTipo("51").value(0).mid(43, 6), "098765");
    EXPECT_EQ(a.doTipo("53").value(0).mid(45, 6), "098765");
    // Register 54 in the order of the numbers it writes.
    EXPECT_EQ(a.doTipo("54").value(0).mid(21, 6), "000123");
    // Item 1 comes second because its written number, 98765, is higher than 123.
    EXPECT_EQ(a.doTipo("54").value(1).mid(21, 6), "098765");
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
}

// Ranges of voided numbers come from the database and not from the register tables. Each accepted
// number gets its own 50 line, when the option is on.
TEST(SintegraRegistrosNotas, NumerosInutilizadosDaFilial) {
    // Six ranges, of which two count. 10 to 12 gives three lines and 7 to 7 gives one; the latter
    // is dated on the last day of the period, so the end is inclusive. The other four fail on one
    // condition each.
    const QString inutilizadas = QStringLiteral(
        "INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS)"
        " VALUES ('01', '1', 10, 12, '2024-02-05', 'A');"
        "INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS)"
        " VALUES ('01', '2', 7, 7, '2024-02-29', 'A');"
        "INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS)"
        " VALUES ('01', '3', 9, 8, '2024-02-06', 'A');"     // end below start: nothing
        "INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS)"
        " VALUES ('01', '1', 20, 21, '2024-02-07', 'R');"   // not accepted
        "INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS)"
        " VALUES ('01', '1', 30, 31, '2024-03-01', 'A');"   // outside the period
        "INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS)"
        " VALUES ('02', '1', 40, 41, '2024-02-05', 'A')");  // another branch
    // The line of a voided number: zeros for CNPJ, registration, CFOP, amounts and rate, a blank
    // state, model 55, issuer "P" and situation "4". The series arrives already filled to its
    // three positions, since this form is for layouts 2 and 3.
    auto linha = [](const QString& data, const QString& serie, const QString& numero) {
        return "50" + z(14) + z(14) + data + "  " "55" + serie + numero + "0000" "P" + z(65) + "0000" "4";
    };
    {
        Modulo m(inutilizadas);
        m->ConsideraNotasInutilizadas = QStringLiteral("S");
        m->Tipo50.Adiciona(nota50());
        const Arquivo a = m.grava();
        const QStringList l = a.doTipo("50");
        // The invoice of 10 February stands before the voided numbers of the 5th, so these are
        // placed after the rows of the table and not sorted in among them.
        EXPECT_EQ(l, (QStringList{nota50Linha(), linha("20240205", "1  ", "000010"),
                                  linha("20240205", "1  ", "000011"), linha("20240205", "1  ", "000012"),
                                  linha("20240229", "2  ", "000007")}));
        // Counted with the other 50 lines.
        EXPECT_EQ(a.doTipo("90").value(0).mid(30, 10), "5000000005");
        // An empty CNPJ or state is normal for a voided number and must not be reported.
        EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
    }
    {
        // Unticked: none, whatever the table holds.
        Modulo m(inutilizadas);
        // No invoice is added in this block, so one line of type 50 would already mean that the
        // option was ignored.
        m->ConsideraNotasInutilizadas = QStringLiteral("N");
        EXPECT_TRUE(m.grava().doTipo("50").isEmpty());
    }
    {
        // Layout 1: series of 5, CFOP "000", no issuer.
        Modulo m(QStringLiteral("INSERT INTO INUTILIZACAONFE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA,"
                                " STATUS) VALUES ('01', '1', 10, 10, '2002-12-05', 'A')"));
        // The range is dated in December 2002 to fall inside this period; with the default one it
        // would be left out.
        m.layout1();
        m->ConsideraNotasInutilizadas = QStringLiteral("S");
        EXPECT_EQ(m.grava().doTipo("50"),
                  QStringList{"50" + z(28) + "20021205" "  " "55" "1    " "000010" "000" + z(65) + "0000" "4"});
    }
}

TEST(SintegraRegistrosNotas, Registro51CampoACampo) {
    // Outras holds the largest amount that fits, so the common row also tests the upper limit, and
    // Isenta holds the smallest, one cent.
    const TRegistro51 base{.CNPJ = kCnpj,
                           .Inscricao = "NÃO CONTRIB",
                           .DataEmissao = kDia,
                           .UF = "MG",
                           .Serie = "1",
                           .Numero = 77,
                           .CFOP = "5102",
                           .ValorTotal = 1234.56,
                           .ValorIPI = 123.45,
                           .Isenta = 0.01,
                           .Outras = 99999999999.99,
                           .Situacao = "S"};
    // Register 51 has no model, so the state is followed directly by the series.
    const QString cabeca = "51" + kCnpj + "NÃO CONTRIB   " "20240210" "MG";
    // Four amounts of 13 digits; mid(26) in the last case drops the first two and keeps the
    // others.
    const QString valores = "0000000123456" "0000000012345" "0000000000001" "9999999999999";
    struct Caso {
        const char* nome;
        std::function<void(TRegistro51&)> muda;
        bool layout1;
        QString linha;
        QStringList divergencias;
    };
    // In layout 1 the series grows from three to four positions and the CFOP shrinks from four to
    // three, so the length does not change. The amount that does not fit has nonzero digits, which
    // shows what is lost: 123456789012.34 is 12345678901234 in cents, and the leading 1 goes.
    const Caso casos[] = {
        {"layout 3",
         [](TRegistro51&) {},
         false,
         cabeca +
             "1  "
             "000077"
             "5102" +
             valores + b(20) + "S",
         {}},
        {"layout 1: série de 4, CFOP de 3",
         [](TRegistro51& r) { r.DataEmissao = QDate(2002, 12, 10); },
         true,
         cabeca.left(30) +
             "20021210"
             "MG"
             "1   "
             "000077"
             "512" +
             valores + b(20) + "S",
         {}},
        {"valor que não cabe",
         [](TRegistro51& r) { r.ValorIPI = 123456789012.34; },
         false,
         cabeca +
             "1  "
             "000077"
             "5102"
             "0000000123456"
             "2345678901234" +
             valores.mid(26) + b(20) + "S",
         {"Registro 51, NF 77 série 1 de 12345678000195: o campo Valor do IPI (123.456.789.012,34) não cabe em 13 "
          "posições; foram gravadas as últimas 13."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        if (c.layout1) m.layout1();
        TRegistro51 r = base;
        c.muda(r);
        m->Tipo51.Adiciona(r);
        const Arquivo a = m.grava();
        // Unlike the test for register 50, a wrong line does not end the test here, so the
        // messages and the later cases are still checked.
        EXPECT_EQ(a.doTipo("51"), QStringList{c.linha});
        EXPECT_EQ(c.linha.size(), 126);
        EXPECT_EQ(a.divergencias, c.divergencias);
    }
}

TEST(SintegraRegistrosNotas, Registro53CampoACampo) {
    const TRegistro53 base{.CNPJ = kCnpj,
                           .Inscricao = "ISENTO",
                           .DataEmissao = kDia,
                           .UF = "RJ",
                           .Modelo = "55",
                           .Serie = "2",
                           .Numero = 5,
                           .CFOP = "6403",
                           .Emitente = "P",
                           .BaseST = 99999999999.99,
                           .ValorST = 18.9,
                           .Despesas = 0,
                           .Situacao = "N",
                           .CodAntecipacao = "1"};
    // Goes as far as the number, because in register 53 the series has three positions in both
    // layouts. The layout 1 case still cuts it at 30 to change the date.
    const QString cabeca = "53" + kCnpj + "ISENTO        " "20240210" "RJ" "55" "2  " "000005";
    struct Caso {
        const char* nome;
        std::function<void(TRegistro53&)> muda;
        bool layout1;
        QString linha;
        QStringList divergencias;
    };
    // Only the CFOP shrinks in layout 1, and the issuer remains. The code of one position keeps
    // its first character, so "12" gives the same line as "1" and only the message tells them
    // apart.
    const Caso casos[] = {
        {"layout 3",
         [](TRegistro53&) {},
         false,
         cabeca +
             "6403"
             "P"
             "9999999999999"
             "0000000001890"
             "0000000000000"
             "N"
             "1" +
             b(29),
         {}},
        // Layout 1 adds up to 125: one more blank at the end makes the 126.
        {"layout 1: CFOP de 3, linha completada com um branco",
         [](TRegistro53& r) { r.DataEmissao = QDate(2002, 1, 2); },
         true,
         cabeca.left(30) +
             "20020102"
             "RJ"
             "55"
             "2  "
             "000005"
             "643"
             "P"
             "9999999999999"
             "0000000001890"
             "0000000000000"
             "N"
             "1" +
             b(30),
         {}},
        {"inscrição com acento e valor que não cabe",
         [](TRegistro53& r) {
             // Two changes at once: the accented registration fits and is not reported, so the
             // amount has to be the only message.
             r.Inscricao = "NÃO CONTRIB";
             r.ValorST = 100000000000.0;
         },
         false,
         "53" + kCnpj +
             "NÃO CONTRIB   "
             "20240210"
             "RJ"
             "55"
             "2  "
             "000005"
             "6403"
             "P"
             "9999999999999" +
             z(13) +
             "0000000000000"
             "N"
             "1" +
             b(29),
         {"Registro 53, NF 5 série 2 de 12345678000195: o campo ICMS retido (100.000.000.000,00) não cabe em 13 "
          "posições; foram gravadas as últimas 13."}},
        {"código de antecipação longo",
         [](TRegistro53& r) { r.CodAntecipacao = "12"; },
         false,
         cabeca +
             "6403"
             "P"
             "9999999999999"
             "0000000001890"
             "0000000000000"
             "N"
             "1" +
             b(29),
         {"Registro 53, NF 5 série 2 de 12345678000195: o campo Código da antecipação (\"12\") passa de 1 posições; "
          "foi gravado \"1\"."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        if (c.layout1) m.layout1();
        TRegistro53 r = base;
        c.muda(r);
        m->Tipo53.Adiciona(r);
        const Arquivo a = m.grava();
        EXPECT_EQ(a.doTipo("53"), QStringList{c.linha});
        EXPECT_EQ(c.linha.size(), 126);
        EXPECT_EQ(a.divergencias, c.divergencias);
    }
}

TEST(SintegraRegistrosNotas, Registro54CampoACampo) {
    // The amounts follow from each other: 10 less 0.50 of discount is the base of 9.50, and 10% of
    // that is the IPI of 0.95. The quantity has three implied decimals, so 2.5 is 2500, and the
    // rest are in cents.
    const TRegistro54 base{.CNPJ = kCnpj,
                           .Modelo = "55",
                           .Serie = "1",
                           .Numero = 123,
                           .CFOP = "5102",
                           .CST = "000",
                           .Item = 1,
                           .CodProd = "AÇÚCAR1",
                           .Quantidade = 2.5,
                           .ValorTotal = 10,
                           .Desconto = 0.5,
                           .BaseICMS = 9.5,
                           .BaseST = 0,
                           .ValorIPI = 0.95,
                           .AliqICMS = 18};
    // Just 18 positions: register 54 has neither registration nor date, so its layout 1 case needs
    // no other date in the row.
    const QString cabeca = "54" + kCnpj + "55";
    struct Caso {
        const char* nome;
        std::function<void(TRegistro54&)> muda;
        bool layout1;
        QString linha;
        QStringList divergencias;
    };
    // Layout 1 gains two positions in the series and two in the quantity, and gives them back with
    // one of the CFOP and three of the CST.
    const Caso casos[] = {
        {"item de produto",
         [](TRegistro54&) {},
         false,
         cabeca + "1  "
                  "000123"
                  "5102"
                  "000"
                  "001"
                  "AÇÚCAR1       "
                  "00000002500"
                  "000000001000"
                  "000000000050"
                  "000000000950"
                  "000000000000"
                  "000000000095"
                  "1800",
         {}},
        // Items above 990 carry an amount that is no product.
        {"frete no item 991",
         [](TRegistro54& r) {
             // For such an item the amount moves to another column: ValorTotal 35.50 is written
             // where a product has its discount, and the product column is zero.
             r.Item = 991;
             r.CodProd.clear();
             // The row has a quantity of 1, but the line of a charge carries zeros there.
             r.Quantidade = 1;
             r.ValorTotal = 35.5;
             r.Desconto = 0;
             r.BaseICMS = r.ValorIPI = r.AliqICMS = 0;
         },
         false,
         cabeca +
             "1  "
             "000123"
             "5102"
             "000"
             "991" +
             b(14) +
             "00000000000"
             "000000000000"
             "000000003550"
             "000000000000"
             "000000000000"
             "000000000000"
             "0000",
         {}},
        {"layout 1: série de 5, CFOP de 3, sem CST, quantidade de 13",
         [](TRegistro54&) {},
         true,
         cabeca + "1    "
                  "000123"
                  "512"
                  "001"
                  "AÇÚCAR1       "
                  "0000000002500"
                  "000000001000"
                  "000000000050"
                  "000000000950"
                  "000000000000"
                  "000000000095"
                  "1800",
         {}},
        {"maior quantidade que cabe e a que não cabe",
         [](TRegistro54& r) {
             // The largest quantity of 11 digits in thousandths, which fits. The total beside it
             // is 1000000000000 in cents, 13 digits for 12 positions, so only zeros remain and it
             // is the only one listed.
             r.Quantidade = 99999999.999;
             r.ValorTotal = 10000000000.0;
         },
         false,
         cabeca + "1  "
                  "000123"
                  "5102"
                  "000"
                  "001"
                  "AÇÚCAR1       "
                  "99999999999"
                  "000000000000"
                  "000000000050"
                  "000000000950"
                  "000000000000"
                  "000000000095"
                  "1800",
         {"Registro 54, NF 123 série 1 de 12345678000195, item 1: o campo Valor do produto (10.000.000.000,00) não "
          "cabe em 12 posições; foram gravadas as últimas 12."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        if (c.layout1) m.layout1();
        TRegistro54 r = base;
        c.muda(r);
        m->Tipo54.Adiciona(r);
        const Arquivo a = m.grava();
        EXPECT_EQ(a.doTipo("54"), QStringList{c.linha});
        EXPECT_EQ(c.linha.size(), 126);
        EXPECT_EQ(a.divergencias, c.divergencias);
    }
}

// The rows are added in exactly the reverse of the expected order, and neighbours there differ
// first in one part of the key, which shows the rank of each part.
TEST(SintegraRegistrosNotas, Registro54AgrupadoPorSerieNumeroCnpjItemEProduto) {
    Modulo m;
    auto item = [](const char* serie, qint64 numero, const char* cnpj, qint64 it, const char* prod) {
        return TRegistro54{.CNPJ = cnpj,
                           .Modelo = "55",
                           .Serie = serie,
                           .Numero = numero,
                           .CFOP = "5102",
                           .CST = "000",
                           .Item = it,
                           .CodProd = prod};
    };
    m->Tipo54.Adiciona(item("2", 1, "1", 1, "A"));
    // Number 20 has to follow number 3, which a comparison of the digits as unpadded text would
    // turn around.
    m->Tipo54.Adiciona(item("1", 20, "1", 1, "A"));
    m->Tipo54.Adiciona(item("1", 3, "2", 1, "A"));
    m->Tipo54.Adiciona(item("1", 3, "1", 2, "A"));
    m->Tipo54.Adiciona(item("1", 3, "1", 1, "B"));
    m->Tipo54.Adiciona(item("1", 3, "1", 1, "A"));
    QStringList chaves;
    // The parts are joined in the order of the key, not in that of the line, where the CNPJ comes
    // first. The last cut takes the three digits of the item and the first letter of the product.
    for (const QString& l : m.grava().doTipo("54")) chaves << l.mid(18, 3) + l.mid(21, 6) + l.mid(2, 14) + l.mid(34, 4);
    EXPECT_EQ(chaves, (QStringList{"1  00000300000000000001001A", "1  00000300000000000001001B",
                                   "1  00000300000000000001002A", "1  00000300000000000002001A",
                                   "1  00002000000000000001001A", "2  00000100000000000001001A"}));
}

TEST(SintegraRegistrosNotas, Registro55CampoACampo) {
    // CNPJ and MESANOREF are given with punctuation, as typed text, and have to reach the line as
    // digits only.
    const TRegistro55 base{.NUMEROGNRE = "20240000123",
                           .CNPJ = "12.345.678/0001-95",
                           .Inscricao = "0012345",
                           .DT_PAGAMENTO = QDate(2024, 2, 15),
                           .UF_SUBS = "SP",
                           .UF_FAVOR = "RJ",
                           .CODBANCO = "1",
                           .CODAGENCIA = "12345",
                           .VLRGNRE = 1500.75,
                           .DT_VENCIMENTO = QDate(2024, 2, 20),
                           .MESANOREF = "07/2024",
                           .CONVENIO = "Protocolo ICMS nº 41/2008 – Peças"};
    // The messages name the payment date when there is one. The case without dates therefore has a
    // shorter beginning.
    const QString doc = QStringLiteral("Registro 55, GNRE 20240000123 paga em 15/02/2024: ");
    // The end of the line from the GNRE number on, which is filled to 20 positions. The agreement
    // is cut after 30 characters, with the dash counted as one.
    const QString fim = "20240000123         " "0000000150075" "20240220" "072024" "Protocolo ICMS nº 41/2008 – Pe";
    struct Caso {
        const char* nome;
        std::function<void(TRegistro55&)> muda;
        QString linha;
        QStringList divergencias;
    };
    // Bank and agency are cut differently. The bank keeps its last three digits and is listed only
    // if a nonzero digit is lost: "0237" becomes 237 silently, "1234" becomes 234 with a message.
    // The agency keeps its first four, so "12345" becomes 1234 and nothing is reported.
    const Caso casos[] = {
        {"banco 1 e agência com dígito", [](TRegistro55&) {},
         "55" "12345678000195" "0012345       " "20240215" "SP" "RJ" "001" "1234" + fim,
         {doc + "o campo Número do convênio ou protocolo (\"Protocolo ICMS nº 41/2008 – Peças\") passa de 30 posições; "
                "foi gravado \"Protocolo ICMS nº 41/2008 – Pe\"."}},
        {"banco de quatro dígitos com zero e CPF",
         [](TRegistro55& r) {
             r.CODBANCO = "0237";
             // A short agency is filled with zeros on the left: 0012.
             r.CODAGENCIA = "12";
             r.CNPJ = "123.456.789-09";
             r.CONVENIO = "Convênio ICMS 81/93";
             // A month of one digit and another separator: the month is filled to two, giving
             // 022024.
             r.MESANOREF = "2-2024";
             r.VLRGNRE = 99999999999.99;
         },
         "55" "00012345678909" "0012345       " "20240215" "SP" "RJ" "237" "0012" "20240000123         "
         "9999999999999" "20240220" "022024" "Convênio ICMS 81/93           ",
         {}},
        // No date: the record's empty date, and the payment is listed.
        {"sem datas",
         [](TRegistro55& r) {
             r.DT_PAGAMENTO = QDate();
             r.DT_VENCIMENTO = QDate();
             // An empty agreement is written as 30 blanks and is not a divergence, unlike the
             // missing dates.
             r.CONVENIO.clear();
             r.CODBANCO = "1234";
             r.VLRGNRE = 100000000000.0;
         },
         "55" "12345678000195" "0012345       " + z(8) + "SP" "RJ" "234" "1234" "20240000123         " + z(13) + z(8) +
             "072024" + b(30),
         {"Registro 55, GNRE 20240000123: o campo Data do pagamento não tem uma data válida; foram gravados zeros.",
          "Registro 55, GNRE 20240000123: o campo Banco (1234) não cabe em 3 posições; foram gravadas as últimas 3.",
          "Registro 55, GNRE 20240000123: o campo Valor da GNRE (100.000.000.000,00) não cabe em 13 posições; foram "
          "gravadas as últimas 13.",
          "Registro 55, GNRE 20240000123: o campo Data de vencimento não tem uma data válida; foram gravados zeros."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        TRegistro55 r = base;
        c.muda(r);
        m->Tipo55.Adiciona(r);
        const Arquivo a = m.grava();
        EXPECT_EQ(a.doTipo("55"), QStringList{c.linha});
        EXPECT_EQ(c.linha.size(), 126);
        EXPECT_EQ(a.divergencias, c.divergencias);
    }
}

// Amounts that binary floating point cannot hold exactly decide the file to
// the cent: each document's amount is rounded where the accumulator folds it
// (halves decided on the value actually held: 0.285 is 0.28499...), and the
// writer writes the sum in whole cents.
TEST(SintegraRegistrosNotas, CentavosDeValoresInexatos) {
    struct Caso {
        const char* nome;
        // Amounts of separate documents that share one key, so they are folded into a single row
        // of each register.
        std::vector<double> documentos;
        QString total50;   // columns 57-69 of the 50 line (folded per document)
        QString total54;   // columns 75-86 of the 54 charge line (folded unrounded)
    };
    // In 0.285 + 1.005 register 50 adds 0.28 and 1.00 to 1.28, while register 54 adds first and
    // writes 1.29. 1.125 is exact in binary, so its half goes up: twice 1.13 is 2.26 against 2.25.
    // Ten times 0.1 adds up to slightly less than 1 and must still give 100 cents, so the writer
    // has to round and not truncate.
    const Caso casos[] = {
        {"0,285", {0.285}, "0000000000028", "000000000028"},
        {"1,005", {1.005}, "0000000000100", "000000000100"},
        {"0,285 + 1,005", {0.285, 1.005}, "0000000000128", "000000000129"},
        {"três vezes 0,285", {0.285, 0.285, 0.285}, "0000000000084", "000000000086"},
        {"2,675 + 0,005", {2.675, 0.005}, "0000000000268", "000000000268"},
        {"1,005 + 1,005", {1.005, 1.005}, "0000000000200", "000000000201"},
        {"dez vezes 0,1", std::vector<double>(10, 0.1), "0000000000100", "000000000100"},
        {"1,125 + 1,125", {1.125, 1.125}, "0000000000226", "000000000225"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        for (double v : c.documentos) {
            TRegistro50 r = nota50();
            r.ValorTotal = v;
            // Goes through the accumulator, whereas the tests above put finished rows into Tipo50
            // directly and would not show the rounding.
            m->AdicionaRegistro50(r);
            // Item 999 is a charge, so its sum has to be read from the discount column.
            m->AdicionaRegistro54(TRegistro54{.CNPJ = kCnpj,
                                              .Modelo = "55",
                                              .Serie = "1",
                                              .Numero = 123,
                                              .CFOP = "5102",
                                              .CST = "000",
                                              .Item = 999,
                                              .Quantidade = 1,
                                              .ValorTotal = v},
                                  QStringLiteral("Produto"));
        }
        const Arquivo a = m.grava();
        // Offsets count from zero, so column 57 is mid(56). Only the first line is read, which
        // holds the whole sum because the documents were folded together.
        EXPECT_EQ(a.doTipo("50").value(0).mid(56, 13), c.total50);
        EXPECT_EQ(a.doTipo("54").value(0).mid(74, 12), c.total54);
    }
}
