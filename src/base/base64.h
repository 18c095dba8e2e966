#pragma once
// The module's Base64 encoder: the standard alphabet (A-Z, a-z, 0-9, "+",
// "/"), three bytes to four characters, the last group filled with "=".
//
//   CodificaBase64(QStringLiteral("01$ANA"))  // "MDEkQU5B"

#include <QByteArray>
#include <QString>

// The encoding of the text's Windows-1252 bytes (the module's single-byte
// text); a character without a Windows-1252 form raises
// platform::ErroCodificacao. An empty text gives an empty text.
QString CodificaBase64(const QString& texto);
QString CodificaBase64(const QByteArray& bytes);
