#pragma once
// Codes of the row a reader has just fetched, taken from its bytes in
// place: a short code of plain ASCII that was made before costs no text.
// Each gives what TCodigo of the column's Texto, trimmed the same way,
// gives.

#include "data/leitorfirebird.h"
#include "sintegra/core/codigo.h"

namespace sintegra {

// As stored.
inline TCodigo CodigoComoEsta(const firebird::TConsultaLeitor& q, int coluna) {
    return TCodigo::DeUtf8(q.Bytes(coluna));
}
// As QString::trimmed(): white space off both ends.
TCodigo CodigoSemEspacos(const firebird::TConsultaLeitor& q, int coluna);
// As Apara(): the characters of code 32 or less off both ends.
TCodigo CodigoAparado(const firebird::TConsultaLeitor& q, int coluna);
// The column's bytes trimmed as CodigoAparado trims them, seen in place.
QByteArrayView BytesAparados(const firebird::TConsultaLeitor& q, int coluna);

}  // namespace sintegra
