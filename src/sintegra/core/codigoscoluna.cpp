#include "sintegra/core/codigoscoluna.h"

#include "platform/win1252.h"

#include <algorithm>

namespace sintegra {

namespace {

bool espacoAscii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A character's Windows-1252 byte. A character without one (not met in
// such a column) sorts after every byte.
int byteDoBanco(QChar caractere) {
    const char16_t c = caractere.unicode();
    if (c < 0x80) return c;
    const int b = platform::byteWin1252(c);
    return b < 0 ? 0x100 + c : b;
}

QStringView semBrancosFinais(QStringView texto) {
    while (!texto.isEmpty() && texto.back() == QLatin1Char(' ')) texto.chop(1);
    return texto;
}

}  // namespace

TCodigo CodigoSemEspacos(const firebird::TConsultaLeitor& q, int coluna) {
    QByteArrayView b = q.Bytes(coluna);
    qsizetype inicio = 0, fim = b.size();
    while (inicio < fim && espacoAscii(b[inicio])) ++inicio;
    while (fim > inicio && espacoAscii(b[fim - 1])) --fim;
    b = b.sliced(inicio, fim - inicio);
    // A character past ASCII at either end may be white space of its own
    // (a no-break space): the text decides.
    if (!b.isEmpty() && (static_cast<unsigned char>(b.front()) >= 0x80 || static_cast<unsigned char>(b.back()) >= 0x80))
        return TCodigo(QString::fromUtf8(b).trimmed());
    return TCodigo::DeUtf8(b);
}

QByteArrayView BytesAparados(const firebird::TConsultaLeitor& q, int coluna) {
    // The bytes of a character past ASCII are all above 127 in UTF-8: the
    // characters of code 32 or less are single bytes.
    QByteArrayView b = q.Bytes(coluna);
    qsizetype inicio = 0, fim = b.size();
    while (inicio < fim && static_cast<unsigned char>(b[inicio]) <= 32) ++inicio;
    while (fim > inicio && static_cast<unsigned char>(b[fim - 1]) <= 32) --fim;
    return b.sliced(inicio, fim - inicio);
}

int ComparaComoBanco(QStringView a, QStringView b) {
    a = semBrancosFinais(a);
    b = semBrancosFinais(b);
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = byteDoBanco(a[i]), y = byteDoBanco(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

TCodigo CodigoAparado(const firebird::TConsultaLeitor& q, int coluna) { return TCodigo::DeUtf8(BytesAparados(q, coluna)); }

}  // namespace sintegra
