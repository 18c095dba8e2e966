#pragma once
// Windows-1252 text at the edges of the program (the SINTEGRA file, INI files,
// print spool, cipher input). Inside the program text is QString; these
// functions are the only place where it becomes single bytes and back.

#include "platform/erroplataforma.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Raised when a text holds a character that Windows-1252 cannot represent.
class ErroCodificacao : public ErroPlataforma {
public:
    ErroCodificacao(const QString& texto, qsizetype posicao, char32_t caractere);
    qsizetype posicao() const { return m_posicao; }   // 0-based index in the QString
    char32_t caractere() const { return m_caractere; }
private:
    qsizetype m_posicao;
    char32_t m_caractere;
};

// Byte -> character. Every one of the 256 bytes has a character; the five
// bytes Windows-1252 leaves undefined map to the C1 control of the same code,
// as Windows itself does, so any byte string survives a round trip.
QString deWin1252(const QByteArray& bytes);
QChar caractereWin1252(unsigned char byte);

// Character -> byte. Throws ErroCodificacao on the first character that has
// no Windows-1252 form; never writes '?' in its place.
QByteArray paraWin1252(const QString& texto);

// The same, without throwing: returns false and, when given, the position of
// the first character that does not fit.
bool tentaWin1252(const QString& texto, QByteArray* saida, qsizetype* posicaoInvalida = nullptr);

bool cabeEmWin1252(const QString& texto);

// Single character -> byte; returns -1 when it has no Windows-1252 form.
int byteWin1252(char32_t caractere);

}  // namespace platform
