#include "base/erro.h"
#include "base/funcoes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <iomanip>
#include <random>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

struct CasoTexto {
    const char* texto;
    int tamanho;
    const char* esperado;
};

QString q(const char* s) { return QString::fromUtf8(s); }

TEST(Funcoes, CamposDeLarguraFixa) {
    const CasoTexto zeros[] = {
        {" 123 ", 5, "00123"}, {"1234567", 5, "34567"}, {"", 3, "000"}, {"-5", 4, "00-5"},
        {"12A", 5, "0012A"},   {"  42 ", 6, "000042"},  {"12345678", 6, "345678"},
    };
    for (const auto& c : zeros) EXPECT_EQ(ZeroEsquerda(q(c.texto), c.tamanho), q(c.esperado)) << c.texto;

    const CasoTexto brancos[] = {
        {"  abc", 5, "abc  "}, {"abcdefg", 5, "abcde"}, {"ab   cd", 4, "ab  "}, {"", 3, "   "},
        {"ab  ", 4, "ab  "},   {"çã", 3, "çã "},
    };
    for (const auto& c : brancos) EXPECT_EQ(BrancoDireita(q(c.texto), c.tamanho), q(c.esperado)) << c.texto;

    const CasoTexto direita[] = {
        {"abc", 5, "  abc"}, {"abcdef", 4, "cdef"}, {"ab ", 4, " ab "}, {"abc", 0, "abc"}, {"abc", -1, "abc"},
    };
    for (const auto& c : direita) EXPECT_EQ(AlinhaDireita(q(c.texto), c.tamanho), q(c.esperado)) << c.texto;
}

struct CasoValor {
    int tamanho, decimais;
    double valor;
    const char* esperado;
};

TEST(Funcoes, FormataValor) {
    const CasoValor casos[] = {
        {13, 0, 123456, "0000000123456"},
        {13, 0, 0, "0000000000000"},
        {6, 0, -12, "000-12"},
        {3, 0, 12345, "345"},               // leading digits lost
        {5, 2, 1.5, "01,50"},
        {5, 2, 0.5, "00,50"},               // "#" writes no digit for a zero integer part
        {4, 0, 0.4, "0000"},
        {4, 0, 0.5, "0001"},
        {4, 0, -0.5, "00-1"},
        {4, 0, -0.4, "0000"},               // rounds to zero: no sign
        {4, 0, 1234.5, "1235"},
        {5, 0, -1234.5, "-1235"},
        {8, 2, 999.995, "01000,00"},        // carry through every digit
        {13, 0, 0.285 * 100, "0000000000028"},
        {13, 0, Arredonda(0.285, 2) * 100, "0000000000029"},
        {0, 0, 5, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataValor(c.tamanho, c.decimais, c.valor), q(c.esperado))
            << c.tamanho << "," << c.decimais << "," << c.valor;
}

// The rounding digits rule of the number formatter: the value is first written
// with 18 significant digits (correctly rounded from its binary value), then
// that decimal text is rounded half away from zero at the requested places.
// A value held just below a decimal half therefore rounds down.
TEST(Funcoes, RegraDosDezoitoDigitos) {
    const CasoValor casos[] = {
        // value held                     18 significant digits      result
        {2, 0, 0.285 * 100, "28"},        // 28.4999999999999964
        {4, 2, 1.005, "1,00"},            // 1.00499999999999989
        {4, 2, 1.015, "1,01"},            // 1.01499999999999990
        {4, 2, 2.675, "2,67"},            // 2.67499999999999982
        {4, 2, 0.125, "0,13"},            // 0.125 exactly: half away from zero
        {5, 2, -0.125, "0-,13"},          // no integer digit: "-,13" behind the fill
        {6, 3, 1.0005, "01,000"},         // 1.00049999999999994
        // 1234567890123456768 (exact double) has 19 digits: the 19th is
        // rounded into the 18th and then written as zero.
        {19, 0, 1234567890123456768.0, "1234567890123456770"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataValor(c.tamanho, c.decimais, c.valor), q(c.esperado)) << c.valor;
}

TEST(Funcoes, CabeNoCampo) {
    struct Caso {
        int tamanho, decimais;
        double valor;
        bool aceitaNegativo, cabe;
    } casos[] = {
        {13, 0, 123456, false, true},
        {3, 0, 12345, false, false},
        {6, 0, -12, false, false},
        {6, 0, -12, true, true},
        {3, 0, -12, true, true},
        {2, 0, -12, true, false},
        {4, 0, 9999.4, false, true},
        {4, 0, 9999.5, false, false},     // rounds to 10000
        {4, 0, -0.4, false, true},        // rounds to zero
        {5, 2, 999.99, false, false},
        {6, 2, 999.99, false, true},
        {13, 0, std::numeric_limits<double>::quiet_NaN(), true, false},
        {13, 0, std::numeric_limits<double>::infinity(), true, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CabeNoCampo(c.tamanho, c.decimais, c.valor, c.aceitaNegativo), c.cabe) << c.tamanho << "," << c.valor;
        bool cabe = !c.cabe;
        EXPECT_EQ(FormataValorVerificado(c.tamanho, c.decimais, c.valor, &cabe, c.aceitaNegativo),
                  FormataValor(c.tamanho, c.decimais, c.valor));
        EXPECT_EQ(cabe, c.cabe);
    }
}

TEST(Funcoes, FormataNumeroMascara) {
    struct Caso {
        const char* mascara;
        double valor;
        const char* esperado;
    } casos[] = {
        {"#,##0.00", 5, "    5,00"},
        {"#,##0.00", 1234567.5, "1.234.567,50"},   // longer than the mask: unchanged
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.00", -0.001, "0,00"},
        {"#0.##", 3.1, "  3,1"},
        {"#0.##", 3, "    3"},                     // no fraction digits: no separator
        {"00000", 42, "00042"},
        {"#", 0, " "},
        {"0.00;(0.00)", -5, "     (5,00)"},
        {"0.00;(0.00);\"zero\"", 0.001, "              zero"},
        {"\"R$ \"#,##0.00", 10, "     R$ 10,00"},
        {"00-00", 1234, "12-34"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormataNumeroMascara(q(c.mascara), c.valor), q(c.esperado)) << c.mascara;
    EXPECT_THROW(FormataNumeroMascara(q("0.00E+00"), 1), Erro);
}

// Digits that an earlier call left on the stack. The formatter once read a
// number's exponent on past the end of its own text, into such bytes: 18
// became 0, or a number so long that it filled the memory, depending on the
// build.
[[gnu::noinline]] void deixaAlgarismosNaPilha() {
    volatile char lixo[8192];
    for (volatile char& c : lixo) c = '7';
}

TEST(Funcoes, ExpoenteLidoSoDoTextoDoNumero) {
    struct Caso {
        double valor;
        const char* esperado;
    } casos[] = {{1800, "1800,00"}, {18, "18,00"}, {0.05, "0,05"}, {123456.789, "123456,79"}, {-2.5, "-2,50"}};
    for (const auto& c : casos) {
        deixaAlgarismosNaPilha();
        EXPECT_EQ(FormataNumeroMascara(q("0.00"), c.valor), q(c.esperado)) << c.valor;
        deixaAlgarismosNaPilha();
        EXPECT_DOUBLE_EQ(ArredondaPorMascara(c.valor * 100, 0) / 100, std::round(c.valor * 100) / 100) << c.valor;
    }
}

TEST(Funcoes, SeparadoresDoPrograma) {
    EXPECT_EQ(SeparadorDecimal(), QLatin1Char(','));
    EXPECT_EQ(SeparadorMilhar(), QLatin1Char('.'));
    DefineSeparadores(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(FormataNumeroMascara(q("#,##0.00"), 1234.5), q("1,234.50"));
    EXPECT_EQ(FormataValor(5, 2, 1.5), q("01.50"));
    EXPECT_DOUBLE_EQ(ArredondaPorMascara(2.675, 2), 2.67);
    DefineSeparadores(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_EQ(FormataValor(5, 2, 1.5), q("01,50"));
}

TEST(Funcoes, Arredondamentos) {
    struct Caso {
        double valor;
        int casas;
        double arredonda, porMascara;
    } casos[] = {
        {2.675, 2, 2.68, 2.67},
        {0.285, 2, 0.29, 0.28},
        {1.005, 2, 1.01, 1.00},
        {-1.005, 2, -1.01, -1.00},
        {-2.5, 0, -3, -3},
        {2.4999, 0, 2, 2},
        {-0.5, 0, -1, -1},
        {0.49999, 0, 0, 0},
        {0.125, 2, 0.13, 0.13},
        {1234.5678, 2, 1234.57, 1234.57},
        {1250, -2, 1300, 1250},            // mask rounding has no negative places
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(Arredonda(c.valor, c.casas), c.arredonda) << c.valor << "," << c.casas;
        EXPECT_DOUBLE_EQ(ArredondaPorMascara(c.valor, c.casas), c.porMascara) << c.valor << "," << c.casas;
    }
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Arredonda(v, 2), Erro);
        EXPECT_THROW(ArredondaPorMascara(v, 2), Erro);
    }
}

// Arredonda always gives what rounding the value's 15-digit text gives, also
// where it skips writing the text: amounts of every size, with up to four
// decimals, and values a hair from a half at every scale.
TEST(Funcoes, ArredondaComoOTextoDe15Algarismos) {
    const auto pelosAlgarismos = [](double valor, int casas) {
        const long double p = std::pow(10.0L, static_cast<long double>(casas));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15Lg", static_cast<long double>(valor) * p);
        const long double v = std::strtold(buf, nullptr);
        long double i = std::trunc(v);
        if (v - i >= 0.5L) i += 1;
        else if (v - i <= -0.5L) i -= 1;
        return static_cast<double>(i / p);
    };
    std::mt19937_64 gerador(44);
    std::vector<double> valores;
    for (int k = 0; k < 5000; ++k) {
        const double inteiro = std::floor(std::ldexp(static_cast<double>(gerador() >> 11), -53) *
                                          std::pow(10.0, static_cast<double>(gerador() % 12)));
        const double decimais = static_cast<double>(gerador() % 10000) / 10000.0;
        const double v = (gerador() & 1) ? -(inteiro + decimais) : inteiro + decimais;
        valores.push_back(v);
        valores.push_back(std::nextafter(v, 0.0));
        valores.push_back(std::nextafter(v, 1e300));
    }
    for (double meio = 0.5; meio < 1e15; meio = meio * 10 + 0.5)
        for (double d : {0.0, 1e-16, 1e-13, 1e-12, 1e-10, -1e-16, -1e-13, -1e-12, -1e-10})
            valores.push_back(meio + d * meio);
    for (const double v : valores)
        for (const int casas : {0, 1, 2, 3, 4, -2}) {
            const double esperado = pelosAlgarismos(v, casas);
            const double obtido = Arredonda(v, casas);
            ASSERT_EQ(std::memcmp(&obtido, &esperado, sizeof obtido), 0)
                << std::setprecision(17) << v << " em " << casas << ": " << obtido << " em vez de " << esperado;
        }
}

// The rounding of amounts is worked out on the value's exact binary form;
// it must give, bit for bit, what writing the value through the mask and
// reading the text back gives.
namespace {

double arredondaPeloTexto(double valor, int casas) {
    QString t = FormataNumero(QStringLiteral("########0.") + QString(casas, QLatin1Char('0')), valor);
    t.replace(SeparadorDecimal(), QLatin1Char('.'));
    return t.toDouble();
}

bool mesmosBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Funcoes, ArredondamentoExatoIgualAoDoTexto) {
    const double casos[] = {0.005, 0.015, 0.025, 0.125, 0.285, 1.005, 1.115, 2.675, 10.005, 1234.565, 0.045,
                            -0.005, -0.004, -1.005, -2.675, -1234.565, 0.0, -0.0, 1e-300, 5e-324,
                            99999999999999.99, 99999999999999.995, 999999999999999.9, 9007199254740991.0,
                            9007199254740993.0, 1e17, 1.7976931348623157e308, 4503599627370495.5,
                            45035996273704.955, 0.49999999999999994, 2.5, -2.5};
    for (double v : casos)
        for (int casas = 0; casas <= 4; ++casas)
            EXPECT_TRUE(mesmosBits(ArredondaPorMascara(v, casas), arredondaPeloTexto(v, casas)))
                << v << " em " << casas << " casas: " << ArredondaPorMascara(v, casas) << " contra "
                << arredondaPeloTexto(v, casas);
    // Amounts as the gathering makes them: sums, shares and products of
    // cents, of every size a file holds.
    std::mt19937_64 gerador(20240229);
    std::uniform_int_distribution<long long> centavos(-999999999999LL, 999999999999LL);
    std::uniform_real_distribution<double> fator(0.0, 3.0);
    for (int i = 0; i < 200000; ++i) {
        const double v = static_cast<double>(centavos(gerador)) / 1000.0 * (i % 3 == 0 ? fator(gerador) : 1.0);
        const int casas = i % 4;
        ASSERT_TRUE(mesmosBits(ArredondaPorMascara(v, casas), arredondaPeloTexto(v, casas)))
            << std::setprecision(17) << v << " em " << casas << " casas";
    }
}

TEST(Funcoes, MesmosCentavosEmQualquerOrdem) {
    struct Caso {
        long double soma, absoluta;
        qint64 parcelas;
        bool mesmos;
    };
    const Caso casos[] = {
        {30.0L, 30.0L, 1, true},
        {0.0L, 0.0L, 0, true},
        {1.5 * 0.99, 1.5 * 0.99, 1, false},   // 1.485, a hair under the half cent
        {0.005L, 0.005L, 1, false},
        {-1.485L, 1.485L, 1, false},
        {-1.484L, 1.484L, 1, true},
        {123456.78L, 123456.78L, 1000, true},
        {1.00499L, 1.0e6L, 10, true},          // far from the half cent for few terms...
        {1.00499L, 1.0e6L, 1000000, false},    // ...not for a million of them
        {std::numeric_limits<long double>::infinity(), 1.0L, 1, false},
        {std::numeric_limits<long double>::quiet_NaN(), 1.0L, 1, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MesmosCentavosEmQualquerOrdem(c.soma, c.absoluta, c.parcelas), c.mesmos)
            << std::setprecision(20) << c.soma << " de " << c.parcelas;

    // Sales as a printer cancels them (weighed quantities, prices in cents,
    // many on half cents): when the sums are said to round alike, every
    // order of adding them in doubles rounds to the same cents, on the
    // binary value and on its decimal text.
    std::mt19937_64 gerador(20241217);
    std::uniform_int_distribution<int> gramas(1, 5000), precos(1, 99999), quantas(1, 60);
    int certos = 0, incertos = 0;
    for (int rodada = 0; rodada < 3000; ++rodada) {
        std::vector<double> termos(quantas(gerador));
        for (double& t : termos) t = (rodada % 2 ? gramas(gerador) * 0.5 : gramas(gerador) / 1000.0) * (precos(gerador) / 100.0);
        long double soma = 0, absoluta = 0;
        for (double t : termos) {
            soma += t;
            absoluta += std::fabs(t);
        }
        if (!MesmosCentavosEmQualquerOrdem(soma, absoluta, static_cast<qint64>(termos.size()))) {
            ++incertos;
            continue;
        }
        ++certos;
        const double primeira = std::accumulate(termos.begin(), termos.end(), 0.0);
        for (int ordem = 0; ordem < 8; ++ordem) {
            std::shuffle(termos.begin(), termos.end(), gerador);
            const double outra = std::accumulate(termos.begin(), termos.end(), 0.0);
            ASSERT_EQ(std::llround(outra * 100), std::llround(primeira * 100)) << std::setprecision(20) << primeira;
            ASSERT_EQ(ArredondaPorMascara(outra, 2), ArredondaPorMascara(primeira, 2)) << std::setprecision(20) << primeira;
        }
    }
    // Both answers are met.
    EXPECT_GT(certos, 1000);
    EXPECT_GT(incertos, 10);
}

TEST(Funcoes, DivideEIIf) {
    EXPECT_EQ(Divide(10, 0), 0);
    EXPECT_EQ(Divide(10, 4), 2.5);
    EXPECT_EQ(Divide(1e308, 1e-308), 0);   // overflow
    EXPECT_EQ(IIf(true, 1, QStringLiteral("x")), QVariant(1));
    EXPECT_EQ(IIf(false, 1, QStringLiteral("x")), QVariant(QStringLiteral("x")));
}

TEST(Funcoes, TextosPequenos) {
    EXPECT_EQ(Direita(q("abc"), 2), q("bc"));
    EXPECT_EQ(Direita(q("abc"), 5), q("abc"));
    EXPECT_EQ(Direita(q("abc"), 0), q(""));
    EXPECT_EQ(Direita(q("abc"), -1), q(""));
    EXPECT_EQ(Brancos(3), q("   "));
    EXPECT_EQ(Brancos(-1), q(""));
    EXPECT_EQ(Replica(q("ab"), 3), q("ababab"));
    EXPECT_EQ(Replica(q("ab"), 0), q(""));
    EXPECT_EQ(CompletaDireita(q("ab"), 4, QLatin1Char('*')), q("ab**"));
    EXPECT_EQ(CompletaDireita(q("abcdef"), 4, QLatin1Char('*')), q("abcd"));
    EXPECT_EQ(PreencheTexto(q("5"), q(" "), 3, true), q("  5"));
    EXPECT_EQ(PreencheTexto(q("5"), q("0"), 3, false), q("500"));
    EXPECT_EQ(PreencheTexto(q("5"), q("ab"), 3, true), q("abab5"));
    EXPECT_EQ(PreencheTexto(q("abcd"), q("x"), 3, true), q("abcd"));
    EXPECT_EQ(SomenteNumeros(q("01.234-567/8 x")), q("012345678"));
    EXPECT_TRUE(EstaVazio(q(" \t\r\n")));
    EXPECT_FALSE(EstaVazio(q(" a ")));
    EXPECT_TRUE(ContemTexto(q("b"), q("abc")));
    EXPECT_FALSE(ContemTexto(q("B"), q("abc")));
    EXPECT_FALSE(ContemTexto(q(""), q("abc")));
    EXPECT_EQ(CodigoCaractere(q("A")), 65);
    EXPECT_EQ(CodigoCaractere(q("")), 0);
    EXPECT_EQ(CodigoCaractere(q("é")), 233);
    EXPECT_EQ(CodigoCaractere(q("€")), 128);
    EXPECT_EQ(CodigoCaractere(q("Ω")), -1);
}

TEST(Funcoes, SubstituiTexto) {
    EXPECT_EQ(SubstituiTexto(SubstituiTexto(q("01.234-567"), q("-"), q("")), q("."), q("")), q("01234567"));
    struct Caso {
        const char *texto, *antigo, *novo;
        bool mantem;
        const char* esperado;
    } casos[] = {
        {"aab", "ab", "b", false, "b"},          // an occurrence formed by a replacement is replaced too
        {"a-b", "-", "--", false, "a--b"},       // novo holds antigo: once, then stop
        {"x-y-z", "-", "-", false, "x-y-z"},
        {"abc", "", "x", false, "abc"},
        {"a.b.c", ".", "", false, "abc"},
        {"a.b.c", ".", "", true, "a b c"},
        {" x ", " ", "", true, " x "},           // blank for blank: no endless loop
        {"ab-cd", "-", "XY", true, "abXYd"},
        {"abc-", "-", "XY", true, "abcX"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubstituiTexto(q(c.texto), q(c.antigo), q(c.novo), c.mantem), q(c.esperado)) << c.texto;
}

TEST(Funcoes, DigitosVerificadores) {
    EXPECT_EQ(DigitoModulo11(q("112223330001")), q("8"));
    EXPECT_EQ(DigitoModulo11(q(" 1122233300018 ")), q("1"));
    EXPECT_EQ(DigitoModulo11(q("0")), q("0"));
    try {
        DigitoModulo11(q("11.2"));
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), q("'.' não é um valor inteiro válido"));
    }

    struct Caso {
        const char *documento, *tipo;
        bool valido;
    } casos[] = {
        {"52998224725", "F", true},
        {"529.982.247-25", "F", false},     // separators inside the checked positions
        {"00000000000", "F", false},        // all characters equal
        {"52998224726", "F", false},
        {"5299822472", "F", false},
        {"", "F", false},
        {"11222333000181", "J", true},
        {" 11222333000181 ", "J", true},
        {"11.222.333/0001-81", "J", false},
        {"11222333000182", "J", false},
        {"11222333000181", "F", false},     // a CNPJ is not a CPF
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCPFCNPJ(q(c.documento), q(c.tipo)), c.valido) << c.documento;
}

TEST(Funcoes, TextoParaEstiloFonte) {
    using E = EstiloFonte;
    EXPECT_EQ(TextoParaEstiloFonte(q("[fsBold,xyz]")), EstilosFonte(E::fsBold));
    EXPECT_EQ(TextoParaEstiloFonte(q("[fsBold,fsItalic]")), E::fsBold | E::fsItalic);
    EXPECT_EQ(TextoParaEstiloFonte(q("[fsUnderline, fsStrikeOut]")), E::fsUnderline | E::fsStrikeOut);
    EXPECT_EQ(TextoParaEstiloFonte(q("[]")), EstilosFonte());
    EXPECT_EQ(TextoParaEstiloFonte(q("[")), EstilosFonte());
}

}  // namespace
