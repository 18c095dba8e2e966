#pragma once
// A small RTF writer for the report pages exported "para Word": every page of
// monospace lines as it is laid out on paper, one page break between pages.
// Windows-1252 text (\ansicpg1252); a character outside it goes as \uN with
// "?" for readers that lack Unicode. Blanks are kept as they are, so the
// columns of the report stay aligned in the fixed-pitch font.

#include "base/funcoes.h"  // EstilosFonte

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>

struct TDocumentoRTF {
    QList<QStringList> Paginas;
    QString Fonte = QStringLiteral("Courier New");
    int TamanhoFonte = 8;  // points
    EstilosFonte Estilo;
    bool Paisagem = false;
    QMarginsF MargensMm{10, 10, 10, 10};  // left, top, right, bottom; A4 paper
};

class TEscritorRTF {
public:
    // The whole document.
    static QByteArray Documento(const TDocumentoRTF& documento);
    // A text as RTF: "\", "{" and "}" escaped, Windows-1252 letters as \'hh,
    // other characters as \uN?, control characters dropped.
    static QByteArray Texto(const QString& texto);
    // Writes the document to a file; false with the reason in *erro.
    static bool Grava(const TDocumentoRTF& documento, const QString& arquivo, QString* erro = nullptr);
};
