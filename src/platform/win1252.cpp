/*
 * Converts between Windows-1252 bytes and UTF-16 text, with a table for the bytes 0x80 to 0x9F;
 * elsewhere byte and code point are equal. Decoding has a character for every byte, while encoding
 * stops at the first character that has no byte. tentaWin1252 does the encoding and reports that
 * position; paraWin1252 turns the report into an ErroCodificacao.
 */
#include "platform/win1252.h"

#include <array>

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones keep their C1 code.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// posicao counts UTF-16 units from 0, and the message shows it counted from 1.
ErroCodificacao::ErroCodificacao(const QString& texto, qsizetype posicao, char32_t caractere)
    : ErroPlataforma(QStringLiteral("O caractere \"%1\" (U+%2) na posição %3 do texto \"%4\" não pode ser gravado em Windows-1252.")
                         .arg(QString::fromUcs4(&caractere, 1))
                         .arg(static_cast<uint>(caractere), 4, 16, QLatin1Char('0'))
                         .arg(posicao + 1)
                         .arg(texto)),
      m_posicao(posicao), m_caractere(caractere) {}

QChar caractereWin1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kFaixa80[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

QString deWin1252(const QByteArray& bytes) {
    QString s;
    s.resize(bytes.size());
    QChar* d = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = caractereWin1252(static_cast<unsigned char>(bytes[i]));
    return s;
}

int byteWin1252(char32_t c) {
    // U+0080 to U+009F are left to the table, so such a code has a byte only where the table keeps
    // it: U+0081 gives 0x81, U+0080 gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kFaixa80[i] == c) return 0x80 + i;
    return -1;
}

bool tentaWin1252(const QString& texto, QByteArray* saida, qsizetype* posicaoInvalida) {
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        // The low half of a pair needs no skipping, because a code point above U+FFFF has no byte
        // and the function returns in this same round.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(texto[i], texto[i + 1]);
        const int b = byteWin1252(c);
        if (b < 0) {
            if (posicaoInvalida) *posicaoInvalida = i;
            return false;
        }
        r.append(static_cast<char>(b));
    }
    if (saida) *saida = r;
    return true;
}

QByteArray paraWin1252(const QString& texto) {
    QByteArray r;
    qsizetype pos = 0;
    if (!tentaWin1252(texto, &r, &pos)) {
        char32_t c = texto[pos].unicode();
        if (texto[pos].isHighSurrogate() && pos + 1 < texto.size())
            c = QChar::surrogateToUcs4(texto[pos], texto[pos + 1]);
        throw ErroCodificacao(texto, pos, c);
    }
    return r;
}

bool cabeEmWin1252(const QString& texto) { return tentaWin1252(texto, nullptr); }

}  // namespace platform
