#pragma once
// Codes of the row a reader has just fetched, taken from its bytes in
// place: a short code of plain ASCII that was made before costs no text.
// Each gives what TCodigo of the column's Texto, trimmed the same way,
// gives.

#include "data/leitorfirebird.h"
#include "sintegra/core/codigo.h"

#include <QStringView>

#include <cstdint>
#include <cstring>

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
// Bytes without their trailing blanks, as the database compares texts.
inline QByteArrayView SemBrancosFinais(QByteArrayView b) {
    while (!b.isEmpty() && b.back() == ' ') b.chop(1);
    return b;
}
// The order in which the database sorts two values of a text column
// (Windows-1252, its binary collation): without their trailing blanks, by
// their Windows-1252 bytes, a text before the longer ones it begins.
// Negative, zero or positive. For sorting in the program rows that a
// statement gives unsorted.
int ComparaComoBanco(QStringView a, QStringView b);

// The codes of one column with few distinct values (series, CFOP, CST,
// CSOSN), kept by their bytes as the rows give them: a value met among the
// last few is found by comparing bytes, with no look-up in the shared table.
// One per column read, for the rows of one statement.
class TMemoColuna {
public:
    TCodigo ComoEsta(const firebird::TConsultaLeitor& q, int coluna) { return De(q.Bytes(coluna), &TCodigo::DeUtf8); }
    TCodigo SemEspacos(const firebird::TConsultaLeitor& q, int coluna) {
        return De(q.Bytes(coluna), [&q, coluna](QByteArrayView) { return CodigoSemEspacos(q, coluna); });
    }
    TCodigo Aparado(const firebird::TConsultaLeitor& q, int coluna) {
        return De(BytesAparados(q, coluna), &TCodigo::DeUtf8);
    }
    // Of bytes already cut from a column (UTF-8).
    TCodigo DeBytes(QByteArrayView b) { return De(b, &TCodigo::DeUtf8); }

private:
    static constexpr int kEntradas = 8;
    static constexpr qsizetype kBytes = 14;
    struct TEntrada {
        TCodigo codigo;
        std::uint8_t tamanho = 0xFF;   // none yet
        char bytes[kBytes];
    };

    template <class F>
    TCodigo De(QByteArrayView b, F faz) {
        const qsizetype n = b.size();
        if (n <= kBytes) {
            for (const TEntrada& e : m_entradas)
                if (e.tamanho == n && (n == 0 || std::memcmp(e.bytes, b.data(), static_cast<std::size_t>(n)) == 0))
                    return e.codigo;
        }
        const TCodigo c = faz(b);
        if (n <= kBytes) {
            TEntrada& e = m_entradas[m_proxima];
            m_proxima = (m_proxima + 1) % kEntradas;
            e.codigo = c;
            e.tamanho = static_cast<std::uint8_t>(n);
            if (n > 0) std::memcpy(e.bytes, b.data(), static_cast<std::size_t>(n));
        }
        return c;
    }

    TEntrada m_entradas[kEntradas];
    int m_proxima = 0;
};

}  // namespace sintegra
