#include "base/funcoes.h"

#include "base/erro.h"
#include "platform/win1252.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <QHash>
#include <QStringList>

namespace {

std::atomic<char16_t> g_separadorDecimal{u','};
std::atomic<char16_t> g_separadorMilhar{u'.'};

bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString mensagemPontoFlutuante(const QString& texto) {
    return QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(texto);
}

QString mensagemInteiro(const QString& texto) {
    return QStringLiteral("'%1' não é um valor inteiro válido").arg(texto);
}

// Text of a value that is not a finite number, as the number formatter writes it.
QString textoNaoFinito(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- Decimal expansion --------------------------------------------------------
// |value| = 0.d1d2d3... x 10^expoente. No leading or trailing zero digits; no
// digits at all means zero.
struct Decimal {
    bool negativo = false;
    QByteArray digitos;
    int expoente = 0;
    bool zero() const { return digitos.isEmpty(); }
};

void tiraZerosFinais(QByteArray& d) {
    while (!d.isEmpty() && d.back() == '0') d.chop(1);
}

// The value's decimal expansion to 18 significant digits, then rounded half
// away from zero at `decimais` places.
Decimal expande(double v, int decimais) {
    Decimal d;
    if (v == 0) return d;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    const std::string_view s(buf, r.ptr - buf);   // d.ddddddddddddddddde+XX
    const auto e = s.find('e');
    d.digitos.append(s[0]);
    d.digitos.append(s.data() + 2, static_cast<qsizetype>(e - 2));
    // The exponent is read from the text to_chars wrote and no further: the
    // buffer has no terminating zero, and what lies after it is whatever the
    // stack held.
    const char* p = s.data() + e + 1;
    const bool expoenteNegativo = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int expoente = 0;
    std::from_chars(p, s.data() + s.size(), expoente);
    d.expoente = (expoenteNegativo ? -expoente : expoente) + 1;
    d.negativo = v < 0;
    tiraZerosFinais(d.digitos);

    const long long manter = static_cast<long long>(d.expoente) + decimais;
    if (manter < 0) {
        d.digitos.clear();
    } else if (manter < d.digitos.size()) {
        const bool sobe = d.digitos[manter] >= '5';
        d.digitos.truncate(manter);
        if (sobe) {
            qsizetype i = d.digitos.size() - 1;
            while (i >= 0 && d.digitos[i] == '9') d.digitos[i--] = '0';
            if (i >= 0) {
                ++d.digitos[i];
            } else {
                d.digitos.prepend('1');
                ++d.expoente;
            }
        }
        tiraZerosFinais(d.digitos);
    }
    if (d.zero()) d = Decimal{};
    return d;
}

// ---- Format masks -----------------------------------------------------------------
struct Simbolo {
    enum Tipo { Zero, Cerquilha, Ponto, Literal } tipo;
    QString texto;   // Literal only
};

struct Secao {
    QList<Simbolo> simbolos;
    bool milhar = false;
    int inteiros = 0;       // digit placeholders before the decimal point
    int minimoInteiros = 0; // from the first "0" up to the decimal point
    int fracao = 0;         // digit placeholders after it
    int minimoFracao = 0;   // up to the last "0" after it
};

QStringList separaSecoes(const QString& mascara) {
    QStringList secoes;
    QString atual;
    QChar aspa;
    for (QChar c : mascara) {
        if (!aspa.isNull()) {
            if (c == aspa) aspa = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspa = c;
        } else if (c == QLatin1Char(';')) {
            secoes << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    secoes << atual;
    return secoes;
}

Secao analisa(const QString& texto) {
    Secao s;
    bool depoisDoPonto = false;
    int primeiroZero = -1;   // index among the integer placeholders
    auto literal = [&s](const QString& t) {
        if (!s.simbolos.isEmpty() && s.simbolos.back().tipo == Simbolo::Literal)
            s.simbolos.back().texto += t;
        else
            s.simbolos.append(Simbolo{Simbolo::Literal, t});
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            s.simbolos.append(Simbolo{zero ? Simbolo::Zero : Simbolo::Cerquilha, {}});
            if (depoisDoPonto) {
                ++s.fracao;
                if (zero) s.minimoFracao = s.fracao;
            } else {
                if (zero && primeiroZero < 0) primeiroZero = s.inteiros;
                ++s.inteiros;
            }
        } else if (c == QLatin1Char('.') && !depoisDoPonto) {
            depoisDoPonto = true;
            s.simbolos.append(Simbolo{Simbolo::Ponto, {}});
        } else if (c == QLatin1Char(',')) {
            s.milhar = true;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fim = texto.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? texto.size() : fim;
            literal(texto.mid(i + 1, ate - i - 1));
            i = ate;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < texto.size()
                   && (texto[i + 1] == QLatin1Char('+') || texto[i + 1] == QLatin1Char('-'))) {
            throw Erro(QStringLiteral("A máscara de formatação \"%1\" usa notação científica, que não é suportada.").arg(texto));
        } else {
            literal(QString(c));
        }
    }
    if (primeiroZero >= 0) s.minimoInteiros = s.inteiros - primeiroZero;
    return s;
}

QString escreve(const Secao& s, const Decimal& d, bool sinal) {
    // Integer digits, filled to the minimum the mask asks for.
    QString inteiro;
    for (int i = 0; i < d.expoente; ++i)
        inteiro += QLatin1Char(i < d.digitos.size() ? d.digitos[i] : '0');
    if (inteiro.size() < s.minimoInteiros) inteiro.prepend(QString(s.minimoInteiros - inteiro.size(), QLatin1Char('0')));

    // Fraction digits: all placeholders, trailing zeros dropped down to the minimum.
    QString fracao;
    for (int j = 0; j < s.fracao; ++j) {
        const int k = d.expoente + j;
        fracao += QLatin1Char(k >= 0 && k < d.digitos.size() ? d.digitos[k] : '0');
    }
    while (fracao.size() > s.minimoFracao && fracao.endsWith(QLatin1Char('0'))) fracao.chop(1);

    QString r;
    if (sinal) r += QLatin1Char('-');
    const QChar milhar = SeparadorMilhar();
    auto digitoInteiro = [&](qsizetype k) {   // k-th digit of `inteiro`, with its group separator
        r += inteiro[k];
        const qsizetype posicao = inteiro.size() - 1 - k;
        if (s.milhar && posicao > 0 && posicao % 3 == 0) r += milhar;
    };
    int placeholder = 0;
    bool inteiroEscrito = false;
    int j = 0;
    for (const Simbolo& simb : s.simbolos) {
        switch (simb.tipo) {
        case Simbolo::Literal:
            r += simb.texto;
            break;
        case Simbolo::Ponto:
            if (!inteiroEscrito) {   // a mask with no integer placeholders
                for (qsizetype k = 0; k < inteiro.size(); ++k) digitoInteiro(k);
                inteiroEscrito = true;
            }
            if (!fracao.isEmpty()) r += SeparadorDecimal();
            break;
        case Simbolo::Zero:
        case Simbolo::Cerquilha:
            if (placeholder < s.inteiros) {
                if (!inteiroEscrito) {   // digits beyond the placeholders go before the first one
                    for (qsizetype k = 0; k < inteiro.size() - s.inteiros; ++k) digitoInteiro(k);
                    inteiroEscrito = true;
                }
                const qsizetype posicao = s.inteiros - 1 - placeholder;
                if (posicao < inteiro.size()) digitoInteiro(inteiro.size() - 1 - posicao);
                ++placeholder;
            } else {
                if (j < fracao.size()) r += fracao[j];
                ++j;
            }
            break;
        }
    }
    return r;
}

// The sections of a mask and their reading, kept per thread: the same few
// masks format every value of a file.
const QStringList& secoesGuardadas(const QString& mascara) {
    thread_local QHash<QString, QStringList> guardadas;
    auto it = guardadas.constFind(mascara);
    if (it == guardadas.cend()) {
        if (guardadas.size() >= 512) guardadas.clear();
        it = guardadas.insert(mascara, separaSecoes(mascara));
    }
    return *it;
}

Secao analisaGuardada(const QString& texto) {
    thread_local QHash<QString, Secao> guardadas;
    auto it = guardadas.constFind(texto);
    if (it == guardadas.cend()) {
        if (guardadas.size() >= 512) guardadas.clear();
        it = guardadas.insert(texto, analisa(texto));
    }
    return *it;
}

QString mascaraValor(int decimais) {
    return decimais <= 0 ? QStringLiteral("#") : QStringLiteral("#.") + QString(decimais, QLatin1Char('0'));
}

}  // namespace

// ---- Separators -------------------------------------------------------------------

QChar SeparadorDecimal() { return QChar(g_separadorDecimal.load()); }
QChar SeparadorMilhar() { return QChar(g_separadorMilhar.load()); }

void DefineSeparadores(QChar decimal, QChar milhar) {
    g_separadorDecimal = decimal.unicode();
    g_separadorMilhar = milhar.unicode();
}

// ---- Number formatting and rounding ----------------------------------------------

QString FormataNumero(const QString& mascara, double valor) {
    if (!std::isfinite(valor)) return textoNaoFinito(valor);
    const QStringList secoes = secoesGuardadas(mascara);
    const bool negativo = valor < 0;
    bool sinal = negativo;
    Secao secao;
    if (negativo && secoes.size() >= 2 && !secoes[1].isEmpty()) {
        secao = analisaGuardada(secoes[1]);
        sinal = false;
    } else {
        secao = analisaGuardada(secoes[0]);
    }
    Decimal d = expande(valor, secao.fracao);
    if (d.zero()) {
        sinal = false;
        if (secoes.size() >= 3 && !secoes[2].isEmpty()) secao = analisaGuardada(secoes[2]);
    }
    return escreve(secao, d, sinal);
}

QString FormataNumeroMascara(const QString& mascara, double valor) {
    return PreencheTexto(FormataNumero(mascara, valor), QStringLiteral(" "), static_cast<int>(mascara.size()), true);
}

QString FormataValor(int tamanho, int decimais, double valor) {
    return Direita(Replica(QStringLiteral("0"), tamanho) + FormataNumero(mascaraValor(decimais), valor), tamanho);
}

bool CabeNoCampo(int tamanho, int decimais, double valor, bool aceitaNegativo) {
    if (!std::isfinite(valor)) return false;
    const QString texto = FormataNumero(mascaraValor(decimais), valor);
    if (texto.size() > qMax(tamanho, 0)) return false;
    return aceitaNegativo || !texto.startsWith(QLatin1Char('-'));
}

QString FormataValorVerificado(int tamanho, int decimais, double valor, bool* cabe, bool aceitaNegativo) {
    if (cabe) *cabe = CabeNoCampo(tamanho, decimais, valor, aceitaNegativo);
    return FormataValor(tamanho, decimais, valor);
}

double Arredonda(double valor, int casas) {
    if (!std::isfinite(valor)) throw Erro(mensagemPontoFlutuante(textoNaoFinito(valor)));
    // Extended precision, as the rounding of stored amounts always was.
    const long double p = std::pow(10.0L, static_cast<long double>(casas));
    long double v = static_cast<long double>(valor) * p;
    // The 15 digits move v by at most half a unit of its 15th digit (and
    // reading them back by a unit of its last bit): when no half lies that
    // close to v, v rounds as its 15 digits do and needs not be written.
    const long double a = std::fabs(v);
    const long double fracao = a - std::floor(a);
    if (!(std::isfinite(v) && std::fabs(fracao - 0.5L) > a * 1e-14L)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15Lg", v);
        v = std::strtold(buf, nullptr);
    }
    long double i = std::trunc(v);
    const long double f = v - i;
    if (f >= 0.5L)
        i += 1;
    else if (f <= -0.5L)
        i -= 1;
    return static_cast<double>(i / p);
}

namespace {

// The integer nearest to |valor| x 10^casas, halves away from zero, decided
// on the exact binary value (valor = m x 2^e): what rounding the value's
// 18-significant-digit decimal expansion gives, without writing it out.
// False when the value or the result is too large for the arithmetic.
bool arredondaInteiro(double valor, int casas, unsigned long long* resultado) {
    static constexpr unsigned long long kPotencias[] = {1ULL,
                                                        10ULL,
                                                        100ULL,
                                                        1000ULL,
                                                        10000ULL,
                                                        100000ULL,
                                                        1000000ULL,
                                                        10000000ULL,
                                                        100000000ULL,
                                                        1000000000ULL,
                                                        10000000000ULL,
                                                        100000000000ULL,
                                                        1000000000000ULL,
                                                        10000000000000ULL,
                                                        100000000000000ULL,
                                                        1000000000000000ULL,
                                                        10000000000000000ULL,
                                                        100000000000000000ULL,
                                                        1000000000000000000ULL};
    const double a = std::fabs(valor);
    if (a == 0) {
        *resultado = 0;
        return true;
    }
    // a = mantissa x 2^expoente, exactly, from the double's own fields.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int campo = static_cast<int>(bits >> 52);  // a is positive: no sign bit
    unsigned long long mantissa = bits & ((1ULL << 52) - 1);
    int expoente = -1074;  // subnormal: no implicit bit
    if (campo != 0) {
        mantissa |= 1ULL << 52;
        expoente = campo - 1075;
    }
    if (expoente >= 0) return false;                   // a whole number of 2^53 or more
    const unsigned __int128 n = static_cast<unsigned __int128>(mantissa) * kPotencias[casas];
    const int deslocamento = -expoente;
    if (deslocamento >= 128) {
        *resultado = 0;                                // far below half a unit
        return true;
    }
    unsigned __int128 q = n >> deslocamento;
    const unsigned __int128 resto = n - (q << deslocamento);
    if (resto >= (static_cast<unsigned __int128>(1) << (deslocamento - 1))) ++q;
    if (q >> 53) return false;                         // past the exact integers of a double
    *resultado = static_cast<unsigned long long>(q);
    return true;
}

}  // namespace

double ArredondaPorMascara(double valor, int casas) {
    if (!std::isfinite(valor)) throw Erro(mensagemPontoFlutuante(textoNaoFinito(valor)));
    unsigned long long inteiro = 0;
    const bool casasComuns = casas >= 0 && casas <= 18;
    if (casasComuns && arredondaInteiro(valor, casas, &inteiro)) {
        if (inteiro == 0) return 0.0;   // "0,00" reads back without a sign
        // Both exact: the quotient is the double nearest the decimal text.
        static constexpr double kEscalas[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const double r = static_cast<double>(inteiro) / kEscalas[casas];
        return valor < 0 ? -r : r;
    }
    // A whole number from 2^53 up has no digits below the places kept.
    if (casasComuns && std::fabs(valor) >= 9007199254740992.0) return valor;
    QString texto = FormataNumero(QStringLiteral("########0.") + Replica(QStringLiteral("0"), casas), valor);
    const QString lido = texto;
    texto.replace(SeparadorDecimal(), QLatin1Char('.'));
    bool ok = false;
    const double r = texto.toDouble(&ok);
    if (!ok) throw Erro(mensagemPontoFlutuante(lido));
    return r;
}

bool MesmosCentavosEmQualquerOrdem(long double soma, long double somaAbsoluta, qint64 parcelas) {
    if (!std::isfinite(soma) || !std::isfinite(somaAbsoluta) || parcelas < 0) return false;
    // Recursive summation of n terms in doubles strays from the exact sum by
    // at most (n - 1) units of 2^-53 of the terms' absolute sum; the bound is
    // doubled for the products behind the terms and for the sum of this
    // side, kept in long double. Scaling by 100 and the decimal expansion
    // add a few units of the value's own.
    constexpr long double kUnidade = 0x1p-53L;
    const long double erro =
        (2.0L * static_cast<long double>(parcelas) + 4.0L) * kUnidade * somaAbsoluta + 8.0L * kUnidade * std::fabs(soma);
    const long double centavos = soma * 100.0L + 0.5L;   // a half cent falls on a whole number here
    const long double fracao = centavos - std::floor(centavos);
    return std::min(fracao, 1.0L - fracao) > erro * 100.0L;
}

double Divide(double dividendo, double divisor) {
    if (divisor == 0) return 0;
    const double q = dividendo / divisor;
    return std::isfinite(q) ? q : 0;
}

QVariant IIf(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso) {
    return condicao ? seVerdadeiro : seFalso;
}

// ---- Fixed-width fields -------------------------------------------------------------

QString ZeroEsquerda(const QString& texto, int tamanho) {
    QString r = Apara(texto);
    if (r.size() > tamanho) r = AlinhaDireita(r, tamanho);
    if (r.size() < tamanho) r.prepend(QString(tamanho - r.size(), QLatin1Char('0')));
    return r;
}

QString BrancoDireita(const QString& texto, int tamanho) {
    if (tamanho <= 0) return {};
    const QString r = Apara(texto.left(tamanho));
    return r + Brancos(tamanho - static_cast<int>(r.size()));
}

QString AlinhaDireita(const QString& texto, int tamanho) {
    if (tamanho <= 0) return texto;
    const QString r = texto.right(tamanho);
    return Brancos(tamanho - static_cast<int>(r.size())) + r;
}

// ---- Text helpers ----------------------------------------------------------------------

QString Apara(const QString& texto) {
    const QStringView aparado = VistaAparada(texto);
    if (aparado.size() == texto.size()) return texto;
    return texto.mid(aparado.data() - texto.constData(), aparado.size());
}

QStringView VistaAparada(QStringView texto) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 32) ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32) --fim;
    return texto.sliced(inicio, fim - inicio);
}

QString Direita(const QString& texto, int n) {
    if (n <= 0) return {};
    return texto.right(n);
}

QString Brancos(int n) { return n <= 0 ? QString() : QString(n, QLatin1Char(' ')); }

QString Replica(const QString& texto, int n) { return n <= 0 ? QString() : texto.repeated(n); }

QString CompletaDireita(const QString& texto, int tamanho, QChar caractere) {
    if (tamanho <= 0) return {};
    QString r = texto;
    if (r.size() < tamanho) r += QString(tamanho - r.size(), caractere);
    return r.left(tamanho);
}

QString PreencheTexto(const QString& texto, const QString& preenchimento, int tamanho, bool aEsquerda) {
    const qsizetype falta = tamanho - texto.size();
    if (falta <= 0) return texto;
    const QString enchimento = preenchimento.repeated(falta);
    return aEsquerda ? enchimento + texto : texto + enchimento;
}

QString SomenteNumeros(const QString& texto) {
    QString r;
    for (QChar c : texto)
        if (ehDigito(c)) r += c;
    return r;
}

bool EstaVazio(const QString& texto) { return Apara(texto).isEmpty(); }

bool ContemTexto(const QString& procurado, const QString& texto) {
    return !procurado.isEmpty() && texto.contains(procurado);
}

QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo, bool mantemTamanho) {
    if (antigo.isEmpty()) return texto;
    const qsizetype la = antigo.size();
    QString r = texto;
    // What one occurrence becomes; the width-keeping option fills a shorter novo.
    const QString trocado = mantemTamanho && novo.size() < la ? novo + QString(la - novo.size(), QLatin1Char(' ')) : novo;
    auto substitui = [&](qsizetype p) {
        if (mantemTamanho && trocado.size() > la) {
            const qsizetype comprimento = r.size();
            r.replace(p, qMin(trocado.size(), r.size() - p), trocado);
            r.truncate(comprimento);
        } else {
            r.replace(p, la, trocado);
        }
    };
    if (trocado.contains(antigo)) {
        // Searching again would never end: each occurrence of the given text once.
        qsizetype p = r.lastIndexOf(antigo);
        while (p >= 0) {
            substitui(p);
            if (p - la < 0) break;
            p = r.lastIndexOf(antigo, p - la);
        }
    } else {
        qsizetype p;
        while ((p = r.lastIndexOf(antigo)) >= 0) substitui(p);
    }
    return r;
}

int CodigoCaractere(const QString& texto) {
    if (texto.isEmpty()) return 0;
    return platform::byteWin1252(texto[0].unicode());
}

QString DigitoModulo11(const QString& digitos) {
    const QString t = Apara(digitos);
    int soma = 0, peso = 2;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (!ehDigito(t[i])) throw Erro(mensagemInteiro(QString(t[i])));
        soma += (t[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? QStringLiteral("0") : QString::number(11 - resto);
}

bool ValidaCPFCNPJ(const QString& documento, const QString& tipo) {
    if (documento.isEmpty()) return false;
    if (documento.count(documento[0]) == documento.size()) return false;
    try {
        if (tipo == QLatin1String("J")) {
            if (SomenteNumeros(documento).size() != 14) return false;
            const QString t = Apara(documento);
            for (QChar c : t)
                if (!ehDigito(c)) return false;
            return t.right(2) == DigitoModulo11(t.left(12)) + DigitoModulo11(t.left(13));
        }
        if (SomenteNumeros(documento).size() != 11 || documento.size() < 11) return false;
        int d[11];
        for (int i = 0; i < 11; ++i) {
            if (!ehDigito(documento[i])) return false;
            d[i] = documento[i].unicode() - '0';
        }
        auto digito = [](int soma) { const int r = soma % 11; return r < 2 ? 0 : 11 - r; };
        int s1 = 0, s2 = 0;
        for (int i = 0; i < 9; ++i) {
            s1 += (10 - i) * d[i];
            s2 += (11 - i) * d[i];
        }
        const int c1 = digito(s1);
        const int c2 = digito(s2 + 2 * c1);
        return d[9] == c1 && d[10] == c2;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Font styles --------------------------------------------------------------------------

EstilosFonte TextoParaEstiloFonte(const QString& texto) {
    EstilosFonte estilos;
    if (texto.size() <= 1) return estilos;
    QString lista = texto;
    if (lista.startsWith(QLatin1Char('['))) lista.remove(0, 1);
    if (lista.endsWith(QLatin1Char(']'))) lista.chop(1);
    static const struct { const char* nome; EstiloFonte estilo; } nomes[] = {
        {"fsBold", EstiloFonte::fsBold},
        {"fsItalic", EstiloFonte::fsItalic},
        {"fsUnderline", EstiloFonte::fsUnderline},
        {"fsStrikeOut", EstiloFonte::fsStrikeOut},
    };
    // Items are separated by commas; blanks around them do not count.
    for (const QString& item : lista.split(QLatin1Char(','))) {
        const QString nome = Apara(item);
        for (const auto& n : nomes)
            if (nome.compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0) estilos |= n.estilo;
    }
    return estilos;
}
