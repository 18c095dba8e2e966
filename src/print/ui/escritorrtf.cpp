#include "print/ui/escritorrtf.h"

#include "platform/win1252.h"

#include <QSaveFile>
#include <cmath>

namespace {

constexpr double twipsPorMm = 1440.0 / 25.4;
constexpr int larguraA4 = 11906;  // twips
constexpr int alturaA4 = 16838;

int twips(double mm) { return static_cast<int>(std::lround(mm * twipsPorMm)); }

}  // namespace

QByteArray TEscritorRTF::Texto(const QString& texto) {
    QByteArray r;
    r.reserve(texto.size());
    const QList<uint> codigos = texto.toUcs4();
    for (const uint c : codigos) {
        if (c == '\\' || c == '{' || c == '}') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            continue;  // control codes have no place in a page
        } else if (c < 0x80) {
            r += static_cast<char>(c);
        } else if (const int b = platform::byteWin1252(static_cast<char32_t>(c)); b >= 0x80) {
            r += QByteArrayLiteral("\\'") + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            // Outside Windows-1252: UTF-16 units as signed numbers.
            const QString unidade = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            for (const QChar u : unidade)
                r += QByteArrayLiteral("\\u") + QByteArray::number(static_cast<qint16>(u.unicode())) + '?';
        }
    }
    return r;
}

QByteArray TEscritorRTF::Documento(const TDocumentoRTF& d) {
    QByteArray r;
    r += "{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n";
    r += "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 " + Texto(d.Fonte) + ";}}\r\n";
    const int largura = d.Paisagem ? alturaA4 : larguraA4;
    const int altura = d.Paisagem ? larguraA4 : alturaA4;
    r += "\\paperw" + QByteArray::number(largura) + "\\paperh" + QByteArray::number(altura);
    if (d.Paisagem) r += "\\landscape";
    r += "\\margl" + QByteArray::number(twips(d.MargensMm.left())) + "\\margr" +
         QByteArray::number(twips(d.MargensMm.right())) + "\\margt" + QByteArray::number(twips(d.MargensMm.top())) +
         "\\margb" + QByteArray::number(twips(d.MargensMm.bottom())) + "\r\n";
    QByteArray formato = "\\pard\\plain\\f0\\fs" + QByteArray::number(qMax(1, d.TamanhoFonte) * 2);
    if (d.Estilo & EstiloFonte::fsBold) formato += "\\b";
    if (d.Estilo & EstiloFonte::fsItalic) formato += "\\i";
    if (d.Estilo & EstiloFonte::fsUnderline) formato += "\\ul";
    if (d.Estilo & EstiloFonte::fsStrikeOut) formato += "\\strike";
    r += formato + "\r\n";
    for (qsizetype p = 0; p < d.Paginas.size(); ++p) {
        if (p > 0) r += "\\page\r\n";
        const QStringList& linhas = d.Paginas[p];
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            r += Texto(linhas[i]);
            if (i + 1 < linhas.size()) r += "\\line\r\n";
        }
        r += "\r\n";
    }
    r += "}\r\n";
    return r;
}

bool TEscritorRTF::Grava(const TDocumentoRTF& documento, const QString& arquivo, QString* erro) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(Documento(documento)) < 0 || !f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    return true;
}
