#include "sintegra/core/codigoscoluna.h"

namespace sintegra {

namespace {

bool espacoAscii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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

TCodigo CodigoAparado(const firebird::TConsultaLeitor& q, int coluna) { return TCodigo::DeUtf8(BytesAparados(q, coluna)); }

}  // namespace sintegra
