/*
 * Turns typed values into one fixed-width record held as Windows-1252 bytes, each field landing
 * right after the one before it, so callers must add fields in column order. The field writers
 * that can alter a value first test whether it can go in unchanged and, if so, write its bytes
 * straight into the buffer. Otherwise they take a slower route through QString: clean or cut the
 * value, report what was lost to the divergence list, then append the result. A bad value
 * therefore never stops the record; it is written in an altered form and listed when a list was
 * given.
 */
#include "sintegra/core/linhasintegra.h"

#include "base/funcoes.h"
#include "platform/win1252.h"
#include "sintegra/core/divergencias.h"

#include <QLocale>
#include <QSet>
#include <cmath>
#include <limits>
#include <cstring>

namespace {

bool ehControle(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

// A character for the divergence list: the character itself (a pair of
// surrogates is one character) and its code; half of a pair, alone, has
// nothing to show but its code.
QString descreveCaractere(char32_t c) {
    // Padded to at least four hexadecimal digits: a tab gives U+0009, while a character above
    // U+FFFF keeps its five or six, as in U+1F600.
    const QString codigo = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    if (QChar::isSurrogate(c)) return codigo;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&c, 1), codigo);
}

// The value as a divergence message quotes it: control characters as blanks.
QString exibivel(QString valor) {
    for (QChar& c : valor)
        if (ehControle(c)) c = QLatin1Char(' ');
    return valor;
}

// The states' codes, and "EX" for abroad.
bool ehEstado(const QString& uf) {
    // Built once, on the first call. The same 28 entries stand in kEstados of ehEstadoDeDuas, and
    // a change to one list has to be made in the other: UF accepts a value without a message when
    // either holds it.
    static const QSet<QString> estados = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO"), QStringLiteral("EX")};
    return estados.contains(uf);
}

// The byte of a character that a field writes as it is: printable and with
// a Windows-1252 form of its own (not a control character, not half of a
// pair of surrogates); -1 for any other.
inline int byteSimples(char16_t c) {
    if (c >= 0x20 && c < 0x7F) return c;
    // From 0xA0 to 0xFF the Unicode code and the Windows-1252 byte are the same number.
    if (c >= 0xA0 && c <= 0xFF) return c;
    // What is left below 0xA0 is control characters. The codes 0x80 to 0x9F are controls in
    // Unicode even though Windows-1252 uses those bytes for printable characters; the euro sign,
    // for instance, arrives here as U+20AC and gets its byte from the table.
    if (c < 0xA0 || QChar::isSurrogate(c)) return -1;
    return platform::byteWin1252(c);
}

// Whether every character of the text is written as it is.
inline bool todosSimples(const QChar* d, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (byteSimples(d[i].unicode()) < 0) return false;
    return true;
}

// The bounds of the text without the characters of code 32 or less at both
// ends (as Apara cuts it).
inline void aparado(const QChar* d, qsizetype n, qsizetype* inicio, qsizetype* fim) {
    // A text that is empty or all blanks ends with both bounds equal, which callers read as a
    // length of zero.
    qsizetype a = 0, f = n;
    while (a < f && d[a].unicode() <= 32) ++a;
    while (f > a && d[f - 1].unicode() <= 32) --f;
    *inicio = a;
    *fim = f;
}

// Zero counts as one digit here. Numero relies on that, while valor passes zero digits for a zero
// and lets the filling write it.
inline int quantosAlgarismos(unsigned long long v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The states' codes and "EX", for a trimmed text of two characters.
bool ehEstadoDeDuas(char16_t a, char16_t b) {
    // Compared character by character so that the usual case needs no QString. The match is
    // case-sensitive: "sp" is not found.
    static constexpr char kEstados[][3] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA",
                                           "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RJ", "RN",
                                           "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
    for (const auto& e : kEstados)
        if (a == static_cast<char16_t>(e[0]) && b == static_cast<char16_t>(e[1])) return true;
    return false;
}

QString valorExibido(double valor, int decimais) {
    if (!std::isfinite(valor)) return QStringLiteral("inválido");
    // Brazilian notation, for messages only: 1234.5 with two decimals reads "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', decimais);
}

}  // namespace

TLinhaSintegra::TLinhaSintegra(const QString& registro, TDivergenciasSintegra* divergencias, const QString& documento,
                               int tamanho)
    : m_registro(registro), m_divergencias(divergencias), m_documento(documento), m_tamanho(tamanho) {
    // Makes room for the whole record at once, so abre has to grow the buffer only when fields run
    // past tamanho. m_usados stays at zero: the bytes after it are not part of the record yet.
    m_bytes.resize(tamanho);
    acrescenta(registro);
}

// The function may run as late as the last field or a call to Documento, so whatever it captures
// by reference must live that long.
TLinhaSintegra::TLinhaSintegra(const QString& registro, TDivergenciasSintegra* divergencias,
                               std::function<QString()> documento, int tamanho)
    : m_registro(registro), m_divergencias(divergencias), m_fazDocumento(std::move(documento)), m_tamanho(tamanho) {
    m_bytes.resize(tamanho);
    acrescenta(registro);
}

const QString& TLinhaSintegra::Documento() const {
    if (m_fazDocumento) {
        // Runs the function at most once: the name is kept and the function dropped, along with
        // anything it captured. Although the method is const, this first call writes to the
        // object.
        m_documento = m_fazDocumento();
        m_fazDocumento = nullptr;
    }
    return m_documento;
}

QString TLinhaSintegra::Conteudo() const {
    QString r;
    r.reserve(m_usados);
    // char may be signed; without the cast, bytes from 0x80 up would reach the conversion as
    // negative numbers.
    for (qsizetype i = 0; i < m_usados; ++i) r += platform::caractereWin1252(static_cast<unsigned char>(m_bytes[i]));
    return r;
}

// The general way in, used for constants, the record type and the results of the slower routes. It
// lists nothing and applies no width; control characters below 0x80 pass through unchanged, so
// fields have to be cleaned by paraArquivo beforehand.
void TLinhaSintegra::acrescenta(const QString& texto) {
    const QChar* d = texto.constData();
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *abre(1) = static_cast<char>(c);
            continue;
        }
        const bool par = d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate();
        const int b = par ? -1 : platform::byteWin1252(c);
        if (b >= 0) {
            *abre(1) = static_cast<char>(b);
            continue;
        }
        // Refused when the record is written: kept whole, one "?" per unit
        // so that positions and length still count as the text does.
        if (m_posicaoInvalida < 0) {
            // Taken before abre moves m_usados, so it is the index of the first "?" written. With
            // "50" already there, appending "x" and a surrogate pair sets the position to 3 and
            // leaves five bytes used. Later invalid characters do not replace the first.
            m_posicaoInvalida = m_usados;
            m_caractereInvalido = texto.mid(i, par ? 2 : 1);
        }
        *abre(1) = '?';
        if (par) {
            *abre(1) = '?';
            ++i;
        }
    }
}

void TLinhaSintegra::acrescentaRepetido(char c, qsizetype n) {
    // Callers pass the difference between width and length without checking it. A negative count
    // would move m_usados backwards in abre and become a huge size in memset.
    if (n <= 0) return;
    std::memset(abre(n), c, static_cast<std::size_t>(n));
}

void TLinhaSintegra::acrescentaSimples(const QChar* d, qsizetype n) {
    if (n <= 0) return;
    // This pointer holds only until the next call to abre, which may move the buffer.
    char* p = abre(n);
    for (qsizetype i = 0; i < n; ++i) p[i] = static_cast<char>(byteSimples(d[i].unicode()));
}

void TLinhaSintegra::acrescentaBytes(const char* b, qsizetype n) {
    if (n <= 0) return;
    std::memcpy(abre(n), b, static_cast<std::size_t>(n));
}

void TLinhaSintegra::diverge(const QString& texto) {
    // Leaving before Documento is called spares making the document's name when nobody will read
    // it.
    if (!m_divergencias) return;
    QString prefixo = QStringLiteral("Registro ") + m_registro;
    const QString& documento = Documento();
    if (!documento.isEmpty()) prefixo += QStringLiteral(", ") + documento;
    m_divergencias->Adiciona(prefixo + QStringLiteral(": ") + texto);
}

// The result holds only blanks, "?" and characters that byteWin1252 accepts, so appending it does
// not mark the record as having an invalid character. A surrogate pair becomes a single "?" here,
// against two in acrescenta, so the result can be shorter than the value. Each kind of problem is
// listed once per field, after the loop, however many characters had it.
QString TLinhaSintegra::paraArquivo(const QString& campo, const QString& valor) {
    bool controle = false;
    QStringList foraDoArquivo;   // each character once, in the order met
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        if (ehControle(c)) {
            r += QLatin1Char(' ');
            controle = true;
            continue;
        }
        char32_t caractere = c.unicode();
        const bool par = c.isHighSurrogate() && i + 1 < valor.size() && valor[i + 1].isLowSurrogate();
        if (par) caractere = QChar::surrogateToUcs4(c, valor[i + 1]);
        if (platform::byteWin1252(caractere) < 0) {
            r += QLatin1Char('?');
            const QString descrito = descreveCaractere(caractere);
            if (!foraDoArquivo.contains(descrito)) foraDoArquivo << descrito;
        } else {
            r += c;
        }
        if (par) ++i;
    }
    if (controle)
        diverge(QStringLiteral("o campo %1 tem quebra de linha, tabulação ou outro caractere de controle; "
                               "foi gravado com espaços no lugar deles.")
                    .arg(campo));
    if (!foraDoArquivo.isEmpty())
        diverge(QStringLiteral("o campo %1 tem caractere que o arquivo (Windows-1252) não comporta: %2; "
                               "foi gravado \"?\" no lugar.")
                    .arg(campo, foraDoArquivo.join(QStringLiteral(", "))));
    return r;
}

TLinhaSintegra& TLinhaSintegra::Texto(const QString& campo, const QString& valor, int largura) {
    const QChar* d = valor.constData();
    const qsizetype n = valor.size();
    if (todosSimples(d, n)) {
        qsizetype a = 0, f = 0;
        aparado(d, n, &a, &f);
        // Tests the end of the trimmed text, not its length, because leading blanks count towards
        // the width. "  ABC" in 5 positions is written as "ABC" and two blanks; in 4 it goes the
        // slower way, where the cut is made before trimming.
        if (f <= largura) {   // the whole value fits: nothing to list
            acrescentaSimples(d + a, f - a);
            acrescentaRepetido(' ', largura - (f - a));
            return *this;
        }
    }
    const QString limpo = paraArquivo(campo, valor);
    const QString campoGravado = BrancoDireita(limpo, largura);
    const QString inteiro = Apara(limpo);
    // Both sides are compared trimmed, so losing only blanks at the end is not reported.
    if (Apara(campoGravado) != inteiro)
        diverge(QStringLiteral("o campo %1 (\"%2\") passa de %3 posições; foi gravado \"%4\".")
                    .arg(campo, inteiro)
                    .arg(largura)
                    .arg(Apara(campoGravado)));
    acrescenta(campoGravado);
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Texto(const QString& campo, TCodigo valor, int largura) {
    const TCodigo::TArquivo& a = valor.Arquivo();
    // The same test as in the QString form: start plus length is where the trimmed text ends. A
    // code that fails it goes through that form, which does the cutting and listing.
    if (a.simples && a.inicio + a.tamanho <= static_cast<std::uint32_t>(largura)) {
        acrescentaBytes(a.Bytes(), a.tamanho);
        acrescentaRepetido(' ', largura - a.tamanho);
        return *this;
    }
    return Texto(campo, valor.Texto(), largura);
}

TLinhaSintegra& TLinhaSintegra::AlinhadoDireita(const QString& campo, const QString& valor, int largura) {
    const QChar* d = valor.constData();
    const qsizetype n = valor.size();
    // Nothing is trimmed here, unlike in Texto: blanks in the value take up positions and are
    // written.
    if (n <= largura && todosSimples(d, n)) {
        acrescentaRepetido(' ', largura - n);
        acrescentaSimples(d, n);
        return *this;
    }
    const QString limpo = paraArquivo(campo, valor);
    if (limpo.size() > largura)
        diverge(QStringLiteral("o campo %1 (\"%2\") passa de %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, limpo)
                    .arg(largura));
    acrescenta(AlinhaDireita(limpo, largura));
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Numerico(const QString& campo, const QString& valor, int largura) {
    const QChar* d = valor.constData();
    qsizetype a = 0, f = 0;
    aparado(d, valor.size(), &a, &f);
    // Starts as the width test and is then narrowed by the digit test, so one flag covers both. A
    // blank value passes with no digits and is written as all zeros, without a message; "123" in 5
    // positions becomes "00123".
    bool soAlgarismos = f - a <= largura;
    for (qsizetype i = a; i < f && soAlgarismos; ++i)
        soAlgarismos = d[i] >= QLatin1Char('0') && d[i] <= QLatin1Char('9');
    if (soAlgarismos) {
        acrescentaRepetido('0', largura - (f - a));
        acrescentaSimples(d + a, f - a);
        return *this;
    }
    const QString aparadoTexto = Apara(valor);
    QString digitos;
    digitos.reserve(aparadoTexto.size());
    for (QChar c : aparadoTexto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    // One value can give both messages: "12.345-6" in 4 positions is listed first for its
    // punctuation, with the digits 123456, and then for its length.
    if (digitos.size() != aparadoTexto.size())
        diverge(QStringLiteral("o campo %1 (\"%2\") deveria ter só algarismos; foram gravados os algarismos \"%3\".")
                    .arg(campo, exibivel(aparadoTexto), digitos));
    if (digitos.size() > largura)
        diverge(QStringLiteral("o campo %1 (%2) não cabe em %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, digitos)
                    .arg(largura));
    acrescenta(ZeroEsquerda(digitos, largura));
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Numerico(const QString& campo, TCodigo valor, int largura) {
    const TCodigo::TArquivo& a = valor.Arquivo();
    if (a.simples && a.algarismos && a.tamanho <= static_cast<std::uint32_t>(largura)) {
        acrescentaRepetido('0', largura - a.tamanho);
        acrescentaBytes(a.Bytes(), a.tamanho);
        return *this;
    }
    return Numerico(campo, valor.Texto(), largura);
}

TLinhaSintegra& TLinhaSintegra::UF(const QString& campo, const QString& valor) {
    const QChar* d = valor.constData();
    qsizetype a = 0, f = 0;
    aparado(d, valor.size(), &a, &f);
    const bool conhecida = f == a || (f - a == 2 && ehEstadoDeDuas(d[a].unicode(), d[a + 1].unicode()));
    if (!conhecida) {
        const QString uf = Apara(valor);
        if (!uf.isEmpty() && !ehEstado(uf))
            diverge(QStringLiteral("o campo %1 (\"%2\") não é a sigla de um estado nem \"EX\".").arg(campo, exibivel(uf)));
    }
    // The value is written even when it is no state, and Texto does its own checks: "RJX" is
    // listed once as unknown and again as too long, and "RJ" is written.
    return Texto(campo, valor, 2);
}

TLinhaSintegra& TLinhaSintegra::Numero(const QString& campo, qint64 valor, int largura) {
    if (valor >= 0) {
        const int algarismos = quantosAlgarismos(static_cast<unsigned long long>(valor));
        if (algarismos <= largura) {
            escreveInteiro(static_cast<unsigned long long>(valor), algarismos, largura);
            return *this;
        }
    }
    // Negatives are kept away from Numerico, which would drop the minus sign as a non-digit and
    // list the wrong problem. A positive number that is too long does go there: 12345 in 3
    // positions becomes "345" and is listed.
    if (valor < 0) {
        diverge(QStringLiteral("o campo %1 tem valor negativo (%2), que o registro não comporta.").arg(campo).arg(valor));
        acrescenta(ZeroEsquerda(QString::number(valor), largura));
        return *this;
    }
    return Numerico(campo, QString::number(valor), largura);
}

// algarismos must be the exact number of digits and no more than largura. Digits are taken from
// the right: 1234 in 6 positions gets "00", then 4, 3, 2 and 1 are placed backwards from the end.
// With algarismos at 0 the field is all zeros.
void TLinhaSintegra::escreveInteiro(unsigned long long valor, int algarismos, int largura) {
    acrescentaRepetido('0', largura - algarismos);
    char* p = abre(algarismos) + algarismos;
    for (int i = 0; i < algarismos; ++i) {
        *--p = static_cast<char>('0' + valor % 10);
        valor /= 10;
    }
}

TLinhaSintegra& TLinhaSintegra::valor(const QString& campo, double valor, int largura, int decimais) {
    if (!std::isfinite(valor)) {
        diverge(QStringLiteral("o campo %1 não tem um valor numérico válido; foram gravados zeros.").arg(campo));
        acrescentaRepetido('0', largura);
        return *this;
    }
    static constexpr double kEscalas[] = {1.0, 10.0, 100.0, 1000.0};
    // The table covers the scales used here without calling pow. From this point on the scaled
    // number is treated as an integer field with no decimals.
    const double escalado = valor * (decimais >= 0 && decimais <= 3 ? kEscalas[decimais] : std::pow(10.0, decimais));
    // Below 2^53 every double has its exact integer and half: rounding half
    // away from zero on the binary value is what the text formatting gives.
    if (std::fabs(escalado) < 9007199254740992.0) {
        // Rounds the magnitude, so halves move away from zero: 0.125 in cents is 12.5 and gives
        // 13.
        const auto inteiro = static_cast<unsigned long long>(std::llround(std::fabs(escalado)));
        // For example, -0.004 in cents is -0.4, which rounds to 0 and is written without a
        // message. Other negatives leave the short way and are formatted and judged below.
        if (escalado >= 0 || inteiro == 0) {   // a negative that rounds to zero is written as zero
            const int algarismos = inteiro == 0 ? 0 : quantosAlgarismos(inteiro);
            if (algarismos <= largura) {
                escreveInteiro(inteiro, algarismos, largura);
                return *this;
            }
        }
    }
    bool cabe = true;
    const QString texto = FormataValorVerificado(largura, 0, escalado, &cabe);
    if (!cabe) {
        // Tells a misfit caused by the sign from one caused by the length: a negative that
        // CabeNoCampo accepts is listed as negative, any other misfit as too long. Both messages
        // show the amount before scaling, as a reader would know it.
        if (escalado < 0 && CabeNoCampo(largura, 0, escalado, true))
            diverge(QStringLiteral("o campo %1 tem valor negativo (%2), que o registro não comporta.")
                        .arg(campo, valorExibido(valor, decimais)));
        else
            diverge(QStringLiteral("o campo %1 (%2) não cabe em %3 posições; foram gravadas as últimas %3.")
                        .arg(campo, valorExibido(valor, decimais))
                        .arg(largura));
    }
    acrescenta(texto);
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Centavos(const QString& campo, double v, int largura) {
    return valor(campo, v, largura, 2);
}

TLinhaSintegra& TLinhaSintegra::Milesimos(const QString& campo, double v, int largura) {
    return valor(campo, v, largura, 3);
}

TLinhaSintegra& TLinhaSintegra::Inteiro(const QString& campo, double v, int largura) {
    return valor(campo, v, largura, 0);
}

TLinhaSintegra& TLinhaSintegra::Data(const QString& campo, const QDate& data) {
    if (!data.isValid()) {
        diverge(QStringLiteral("o campo %1 não tem uma data válida; foram gravados zeros.").arg(campo));
        acrescentaRepetido('0', 8);
        return *this;
    }
    // A file's dates are a few months' days over and over: the last day
    // written is kept with its digits.
    struct TUltimoDia {
        // A starting value that no valid date has, so the first call in each thread fills in the
        // digits.
        qint64 juliano = std::numeric_limits<qint64>::min();
        char algarismos[8] = {};
    };
    // One per thread and shared by all the records that thread builds, so it needs no lock.
    thread_local TUltimoDia ultimo;
    const qint64 juliano = data.toJulianDay();
    if (juliano != ultimo.juliano) {
        int ano = 0, mes = 0, dia = 0;
        data.getDate(&ano, &mes, &dia);
        // The split below yields exactly four digits for the year, so other years are formatted by
        // Qt. Returning here leaves the kept day and its digits untouched and still matching each
        // other.
        if (ano < 1000 || ano > 9999) {
            acrescenta(data.toString(QStringLiteral("yyyyMMdd")));
            return *this;
        }
        // Four numbers of two digits each: 15 March 2024 gives 20, 24, 3 and 15, written as
        // "20240315".
        const int partes[] = {ano / 100, ano % 100, mes, dia};
        for (int k = 0; k < 4; ++k) {
            ultimo.algarismos[2 * k] = static_cast<char>('0' + partes[k] / 10);
            ultimo.algarismos[2 * k + 1] = static_cast<char>('0' + partes[k] % 10);
        }
        ultimo.juliano = juliano;
    }
    acrescentaBytes(ultimo.algarismos, 8);
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Brancos(int largura) {
    acrescentaRepetido(' ', largura);
    return *this;
}

// The text sets its own width, with no padding, cutting or listing. The caller must give exactly
// the characters the layout expects, or every later field shifts.
TLinhaSintegra& TLinhaSintegra::Constante(const QString& texto) {
    acrescenta(texto);
    return *this;
}
