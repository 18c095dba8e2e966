/*
 * Checks how one line of the file is built, field by field, and which divergences are listed on
 * the way. Each field method adds its text to a TLinhaSintegra and reports to a
 * TDivergenciasSintegra what it could not write as given. Three approaches are used: a table of
 * exact texts and messages, a comparison of amounts with the common formatter over fixed and
 * generated values, and a comparison of TCodigo fields with the same fields written from a
 * QString. The lines compared there start with the type "50", which is skipped where only the
 * field matters.
 */
#include "base/funcoes.h"
#include "sintegra/core/divergencias.h"
#include "sintegra/core/linhasintegra.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// One field written alone, with the exact text and the single message expected. A case cannot
// expect two messages, as the list is compared with one element.
struct Caso {
    const char* nome;
    // A function and not data, because the field methods take different arguments.
    std::function<void(TLinhaSintegra&)> campo;
    QString gravado;          // what the field wrote (after the type "50")
    QString divergencia;      // the message after "Registro 50, NF 10: ", empty for none
};

}  // namespace

TEST(SintegraLinha, FormasDosCamposEDivergencias) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A few results worked out: 1234.125 is 123412.5 cents and goes up to 123413; 2.0625 is 2062.5
    // thousandths, written 2063; 100000000000.0 is 10000000000000 cents, 14 digits, whose last 13
    // are all zeros. A negative keeps its sign after the filling zeros, so -5 in 6 positions is
    // "0000-5". Blanks around a text are dropped without a message, and a character the code page
    // lacks is named once even when it repeats, as "Ł" does.
    const Caso casos[] = {
        // Text: cut and blank-padded; control characters become blanks.
        {"texto", [](TLinhaSintegra& l) { l.Texto("Nome", QStringLiteral("  Ação  "), 6); }, "Ação  ", ""},
        {"texto longo", [](TLinhaSintegra& l) { l.Texto("Nome", QStringLiteral("Pelvantori"), 5); }, "Pelva",
         "o campo Nome (\"Pelvantori\") passa de 5 posições; foi gravado \"Pelva\"."},
        {"quebra de linha", [](TLinhaSintegra& l) { l.Texto("Nome", QStringLiteral("A\r\nB\tC"), 7); }, "A  B C ",
         "o campo Nome tem quebra de linha, tabulação ou outro caractere de controle; foi gravado com espaços no "
         "lugar deles."},
        {"alinhado", [](TLinhaSintegra& l) { l.AlinhadoDireita("Cod", QStringLiteral("12"), 4); }, "  12", ""},
        // Numeric texts: digits only, zero-filled.
        {"numerico", [](TLinhaSintegra& l) { l.Numerico("CNPJ", QStringLiteral(" 1234567000190 "), 14); },
         "01234567000190", ""},
        {"numerico vazio", [](TLinhaSintegra& l) { l.Numerico("CEP", QString(), 8); }, "00000000", ""},
        {"numerico com pontuacao",
         [](TLinhaSintegra& l) { l.Numerico("CNPJ", QStringLiteral("12.345.678/0001-90"), 14); }, "12345678000190",
         "o campo CNPJ (\"12.345.678/0001-90\") deveria ter só algarismos; foram gravados os algarismos "
         "\"12345678000190\"."},
        {"numerico longo", [](TLinhaSintegra& l) { l.Numerico("Fax", QStringLiteral("011123456789"), 10); },
         "1123456789", "o campo Fax (011123456789) não cabe em 10 posições; foram gravadas as últimas 10."},
        // A number field keeps its digits only: a letter, a control character
        // or a CNPJ of letters is dropped, and the value listed.
        {"numero com letra", [](TLinhaSintegra& l) { l.Numerico("Número", QStringLiteral("12A"), 5); }, "00012",
         "o campo Número (\"12A\") deveria ter só algarismos; foram gravados os algarismos \"12\"."},
        {"numero com controle", [](TLinhaSintegra& l) { l.Numerico("Número", QStringLiteral("1\r2"), 5); }, "00012",
         "o campo Número (\"1 2\") deveria ter só algarismos; foram gravados os algarismos \"12\"."},
        {"cnpj de letras", [](TLinhaSintegra& l) { l.Numerico("CNPJ", QStringLiteral("ABCDEFGHIJKLMN"), 14); },
         "00000000000000",
         "o campo CNPJ (\"ABCDEFGHIJKLMN\") deveria ter só algarismos; foram gravados os algarismos \"\"."},
        // Characters the file's code page has no byte for: "?" each, the
        // whole character named (a pair of surrogates is one character).
        {"fora do windows-1252", [](TLinhaSintegra& l) { l.Texto("Nome", QStringLiteral("Łódź 中 😀 ŁÓ"), 12); },
         "?ód? ? ? ?Ó ",
         "o campo Nome tem caractere que o arquivo (Windows-1252) não comporta: \"Ł\" (U+0141), \"ź\" (U+017A), "
         "\"中\" (U+4E2D), \"😀\" (U+1F600); foi gravado \"?\" no lugar."},
        {"emoji no limite", [](TLinhaSintegra& l) { l.Texto("Nome", QStringLiteral("AB😀"), 3); }, "AB?",
         "o campo Nome tem caractere que o arquivo (Windows-1252) não comporta: \"😀\" (U+1F600); foi gravado \"?\" "
         "no lugar."},
        {"meio par", [](TLinhaSintegra& l) { l.Texto("Nome", QString(QChar(0xD83D)) + QStringLiteral("A"), 3); }, "?A ",
         "o campo Nome tem caractere que o arquivo (Windows-1252) não comporta: U+D83D; foi gravado \"?\" no lugar."},
        {"euro e aspas", [](TLinhaSintegra& l) { l.Texto("Nome", QStringLiteral("€ “x” Š"), 7); }, "€ “x” Š", ""},
        // States: the 27 codes and "EX"; a blank is no state given.
        {"uf", [](TLinhaSintegra& l) { l.UF("UF", QStringLiteral("SP")); }, "SP", ""},
        {"uf exterior", [](TLinhaSintegra& l) { l.UF("UF", QStringLiteral("EX")); }, "EX", ""},
        {"uf minuscula", [](TLinhaSintegra& l) { l.UF("UF", QStringLiteral("sp")); }, "sp",
         "o campo UF (\"sp\") não é a sigla de um estado nem \"EX\"."},
        {"uf inexistente", [](TLinhaSintegra& l) { l.UF("UF", QStringLiteral("ZZ")); }, "ZZ",
         "o campo UF (\"ZZ\") não é a sigla de um estado nem \"EX\"."},
        {"uf em branco", [](TLinhaSintegra& l) { l.UF("UF", QStringLiteral("  ")); }, "  ", ""},
        {"uf de uma letra", [](TLinhaSintegra& l) { l.UF("UF", QStringLiteral("S")); }, "S ",
         "o campo UF (\"S\") não é a sigla de um estado nem \"EX\"."},
        {"numero", [](TLinhaSintegra& l) { l.Numero("Número", 123, 6); }, "000123", ""},
        {"numero longo", [](TLinhaSintegra& l) { l.Numero("Número", 1234567, 6); }, "234567",
         "o campo Número (1234567) não cabe em 6 posições; foram gravadas as últimas 6."},
        {"numero negativo", [](TLinhaSintegra& l) { l.Numero("Número", -5, 6); }, "0000-5",
         "o campo Número tem valor negativo (-5), que o registro não comporta."},
        // Amounts: whole cents, halves away from zero.
        {"centavos", [](TLinhaSintegra& l) { l.Centavos("Valor", 1234.125, 13); }, "0000000123413", ""},
        {"maior que cabe", [](TLinhaSintegra& l) { l.Centavos("Valor", 99999999999.99, 13); }, "9999999999999", ""},
        {"nao cabe", [](TLinhaSintegra& l) { l.Centavos("Valor", 100000000000.0, 13); }, "0000000000000",
         "o campo Valor (100.000.000.000,00) não cabe em 13 posições; foram gravadas as últimas 13."},
        {"negativo", [](TLinhaSintegra& l) { l.Centavos("Valor", -1.5, 13); }, "000000000-150",
         "o campo Valor tem valor negativo (-1,50), que o registro não comporta."},
        {"nao numero", [nan](TLinhaSintegra& l) { l.Centavos("Valor", nan, 4); }, "0000",
         "o campo Valor não tem um valor numérico válido; foram gravados zeros."},
        {"milesimos", [](TLinhaSintegra& l) { l.Milesimos("Quantidade", 2.0625, 11); }, "00000002063", ""},
        {"inteiro", [](TLinhaSintegra& l) { l.Inteiro("Base", 15.5, 13); }, "0000000000016", ""},
        // Dates.
        {"data", [](TLinhaSintegra& l) { l.Data("Emissão", QDate(2024, 2, 29)); }, "20240229", ""},
        // Days written one after another, repeated and not, and a year past
        // four digits between them.
        {"datas seguidas",
         [](TLinhaSintegra& l) {
             // The year 12024 takes nine characters, "120240301", and lists nothing. The same day
             // of 2024 comes before and after it, so a text kept from an earlier date would show
             // here as a wrong field.
             for (const QDate& d : {QDate(2024, 2, 29), QDate(2024, 2, 29), QDate(2024, 3, 1), QDate(12024, 3, 1),
                                    QDate(2024, 3, 1), QDate(1999, 12, 31)})
                 l.Data("Emissão", d);
         },
         "20240229"
         "20240229"
         "20240301"
         "120240301"
         "20240301"
         "19991231",
         ""},
        {"sem data", [](TLinhaSintegra& l) { l.Data("Emissão", QDate()); }, "00000000",
         "o campo Emissão não tem uma data válida; foram gravados zeros."},
    };
    for (const Caso& c : casos) {
        // A new list for each case, so a message of one is not charged to another.
        TDivergenciasSintegra div;
        TLinhaSintegra l(QStringLiteral("50"), &div, QStringLiteral("NF 10"));
        c.campo(l);
        // Skips the two characters of the type.
        EXPECT_EQ(l.Conteudo().mid(2), c.gravado) << c.nome;
        // When nothing is expected, a failure prints the messages that came. Otherwise the whole
        // list is compared, so an extra message fails as well as a missing one.
        if (QString(c.divergencia).isEmpty())
            EXPECT_TRUE(div.Vazia()) << c.nome << ": " << div.Lista().join('|').toStdString();
        else
            EXPECT_EQ(div.Lista(), QStringList{QStringLiteral("Registro 50, NF 10: ") + c.divergencia}) << c.nome;
    }
}

// The list is null here: these fields have nothing to report. Tamanho and Posicao are different
// things, the declared size of the line and the place of the next character.
TEST(SintegraLinha, PosicaoETamanho) {
    TLinhaSintegra l(QStringLiteral("88SME"), nullptr, QString(), 157);
    // Positions count from 1: "88SME" takes 1 to 5, so the next is 6.
    EXPECT_EQ(l.Posicao(), 6);
    // The blanks take positions 6 to 15 and the "X" 16, leaving 17 as the next.
    l.Brancos(10).Constante(QStringLiteral("X"));
    EXPECT_EQ(l.Posicao(), 17);
    // The size given to the constructor, although only 16 characters were written.
    EXPECT_EQ(l.Tamanho(), 157);
    // The content ends at the last field written; it is not filled up to 157.
    EXPECT_EQ(l.Conteudo(), QStringLiteral("88SME") + QString(10, ' ') + "X");
}

namespace {

// What an amount field writes and whether it is listed, as the common
// formatter gives them for the value in the field's units.
struct Formatado {
    QString texto;
    // False also for a negative whose characters fit: -0.005 in cents is written "00-1" and is
    // still listed.
    bool cabe = false;
};

// Scales the value first and asks the formatter for no decimals, so the rounding falls on the
// field's own units: 0.125 with 2 decimals becomes 12.5 and is written as 13.
Formatado comoOFormatador(double valor, int decimais, int largura) {
    Formatado f;
    f.texto = FormataValorVerificado(largura, 0, valor * std::pow(10.0, decimais), &f.cabe);
    return f;
}

// The number of decimals picks the method: 2 for cents, 3 for thousandths. Another number goes to
// Inteiro, so callers must pass 0, 2 or 3. The list is created here, so whether it is empty speaks
// of this value alone.
Formatado comoALinha(double valor, int decimais, int largura) {
    TDivergenciasSintegra div;
    TLinhaSintegra l(QStringLiteral("50"), &div, QStringLiteral("NF 10"));
    if (decimais == 2)
        l.Centavos("Valor", valor, largura);
    else if (decimais == 3)
        l.Milesimos("Quantidade", valor, largura);
    else
        l.Inteiro("Base", valor, largura);
    return {l.Conteudo().mid(2), div.Vazia()};
}

}  // namespace

// Amounts are written from the value itself, in whole units of the field:
// the same digits, the same halves away from zero and the same values
// listed as the common formatter gives.
TEST(SintegraLinha, ValoresComoOFormatadorComum) {
    // The text is also given by hand: if the line and the formatter changed together, comparing
    // one with the other would not show it.
    struct CasoValor {
        double valor;
        int decimais;
        int largura;
        const char* gravado;
    };
    // The last values sit at the limits. 99999999999.995 is 9999999999999.5 cents and rounds to
    // 10000000000000, one digit too many, so only zeros remain in 13 positions. 9007199254740992
    // is 2 to the power 53, where a double stops holding every whole number. 1e17 has 18 digits
    // and leaves 16 zeros. A width of 0 writes nothing.
    const CasoValor casos[] = {
        {0.005, 2, 4, "0001"},
        {0.015, 2, 4, "0002"},
        {0.125, 2, 4, "0013"},
        {-0.004, 2, 4, "0000"},                       // a negative that rounds to zero
        {-0.005, 2, 4, "00-1"},                       // listed as negative
        {-0.125, 2, 4, "0-13"},
        {2.675, 2, 4, "0268"},                        // 267.5 once in cents
        {1.005, 2, 4, "0100"},                        // 100.49999999999999 in cents
        {1.005, 3, 5, "01005"},
        {2.0625, 3, 11, "00000002063"},
        {15.5, 0, 3, "016"},
        {-15.5, 0, 3, "-16"},
        {99999999999.994, 2, 13, "9999999999999"},    // the largest that fits
        {99999999999.995, 2, 13, "0000000000000"},    // rounds to 14 digits: does not fit
        {9007199254740991.0, 0, 16, "9007199254740991"},
        {9007199254740992.0, 0, 16, "9007199254740992"},
        {1e17, 0, 16, "0000000000000000"},
        {0.0, 2, 0, ""},
    };
    for (const CasoValor& c : casos) {
        const Formatado esperado = comoOFormatador(c.valor, c.decimais, c.largura);
        const Formatado obtido = comoALinha(c.valor, c.decimais, c.largura);
        EXPECT_EQ(obtido.texto, QString::fromLatin1(c.gravado)) << c.valor;
        EXPECT_EQ(obtido.texto, esperado.texto) << c.valor;
        // The listing must agree too: equal digits do not prove it, as the zeros of a value that
        // was cut look like those of a real zero.
        EXPECT_EQ(obtido.cabe, esperado.cabe) << c.valor;
    }

    // Every half cent up to 50 and half thousandth up to 5, both signs, and values
    // spread over every magnitude a field holds.
    std::vector<double> valores;
    for (int k = 0; k < 5000; ++k) {
        // For k = 0, 1 and 4999 this gives 0.005, 0.015 and 49.995. Many of these have no exact
        // double, so which way each one goes depends on the product with the power of ten, and
        // both sides must agree on it.
        valores.push_back((2 * k + 1) / 200.0);
        valores.push_back(-(2 * k + 1) / 200.0);
        valores.push_back((2 * k + 1) / 2000.0);
    }
    // A fixed seed, so a failure comes back with the same values on the next run.
    std::mt19937_64 gerador(57);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // Both ends are included: from values under a thousandth, which may round to zero, up to 18
    // digits, more than the widest field tried holds.
    std::uniform_int_distribution<int> expoente(-4, 17);
    for (int k = 0; k < 10000; ++k) {
        const double v = mantissa(gerador) * std::pow(10.0, expoente(gerador));
        valores.push_back(v);
        // The same value rounded to thousandths, closer to the amounts a document carries than the
        // long fraction above.
        valores.push_back(std::round(v * 1000.0) / 1000.0);
        valores.push_back(-v);
    }
    // Counts the differences by hand. The 45000 values, with three numbers of decimals and three
    // widths, make 405000 comparisons.
    int diferentes = 0;
    for (double v : valores)
        for (int decimais : {0, 2, 3})
            for (int largura : {4, 13, 16}) {
                const Formatado esperado = comoOFormatador(v, decimais, largura);
                const Formatado obtido = comoALinha(v, decimais, largura);
                if (obtido.texto != esperado.texto || obtido.cabe != esperado.cabe) {
                    // Only the first ten differences are printed, while the count goes on for the
                    // check at the end.
                    if (++diferentes <= 10)
                        ADD_FAILURE() << v << " " << decimais << " " << largura << ": " << obtido.texto.toStdString()
                                      << " em vez de " << esperado.texto.toStdString();
                }
            }
    EXPECT_EQ(diferentes, 0);
}

// A code writes what its text writes, bytes and divergences alike, whether
// it fits, is cut, has blanks around it, accents, control characters or
// characters the code page has no byte for.
TEST(SintegraLinha, CodigoGravaComoOSeuTexto) {
    // Some values change sides with the width: "      12" has eight characters but fits in 2 once
    // trimmed, while "PRODUTO-LONGO-DEMAIS", with 20, is cut even in 14. The no-break space before
    // "123" is not ASCII, yet Qt counts it as a space.
    const QStringList valores = {QString(),          QStringLiteral("5102"),   QStringLiteral("  5102 "),
                                 QStringLiteral("060"), QStringLiteral("Ação"), QStringLiteral("PRODUTO-LONGO-DEMAIS"),
                                 QStringLiteral("A\tB"), QStringLiteral("Łódź"), QStringLiteral("12.345"),
                                 QStringLiteral(" 1 2 "), QStringLiteral("\u00A0123"), QStringLiteral("AB😀"),
                                 QStringLiteral("      12")};
    for (const QString& v : valores) {
        for (const int largura : {2, 4, 8, 14}) {
            SCOPED_TRACE(qPrintable(v + QStringLiteral(" / ") + QString::number(largura)));
            TDivergenciasSintegra dt, dc;
            // Room for the type and the two fields: 2 + 2 * 8 = 18 positions for a width of 8.
            TLinhaSintegra porTexto(QStringLiteral("50"), &dt, QStringLiteral("NF 10"), 2 + 2 * largura);
            TLinhaSintegra porCodigo(QStringLiteral("50"), &dc, QStringLiteral("NF 10"), 2 + 2 * largura);
            // The same value goes through both kinds of field, even when it makes a poor number:
            // "12.345" is kept as it is by the text and loses its point in the numeric one.
            porTexto.Texto(QStringLiteral("Campo"), v, largura).Numerico(QStringLiteral("Número"), v, largura);
            // Made once and used by both fields, so writing the first must not change what the
            // second finds.
            const TCodigo c(v);
            porCodigo.Texto(QStringLiteral("Campo"), c, largura).Numerico(QStringLiteral("Número"), c, largura);
            // The bytes are taken with their length, so the comparison covers the whole line even
            // if a zero byte were in it.
            EXPECT_EQ(QByteArray(porCodigo.Bytes(), porCodigo.Comprimento()),
                      QByteArray(porTexto.Bytes(), porTexto.Comprimento()));
            // An invalid position need not be absent, only the same on both lines.
            EXPECT_EQ(porCodigo.PosicaoInvalida(), porTexto.PosicaoInvalida());
            // Compared as lists: the messages must have the same wording and come in the same
            // order.
            EXPECT_EQ(dc.Lista(), dt.Lista());
        }
    }
}
