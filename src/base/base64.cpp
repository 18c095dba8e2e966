#include "base/base64.h"

#include "platform/win1252.h"

QString CodificaBase64(const QString& texto) { return CodificaBase64(platform::paraWin1252(texto)); }

QString CodificaBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding)); }
