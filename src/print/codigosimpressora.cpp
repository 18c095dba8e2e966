// Printer models, their control codes and the accent table.
#include "print/printfast.h"

#include "platform/win1252.h"

#include <QHash>

namespace {

// NomePrinterName and PrinterNamePorNome convert by position, so the names must stand in the order
// of TPrinterName, counted from 0.
const char* const nomesModelos[] = {
    "pfPadraoIBM", "pfDeskjet500", "pfDeskjet600", "pfRima", "pfEpson9pinos", "pfEmiliaPS",
    "pfEpsonStylusC2", "pfCanonBJC4000", "pfEpson24pinos", "pfBematech",
};

// One column of codes per model family, codes 1 to 13 in hexadecimal.
enum Coluna { IBM, Deskjet500, Deskjet600, Rima, Epson, EmiliaPS, Bematech, NumColunas };

// Row i holds code i + 1 and the columns follow Coluna, so a new family needs an entry before
// NumColunas and a string in each of the 13 rows. A string left out would be a null pointer, which
// fromHex turns into no bytes.
const char* const tabelaCodigos[13][NumColunas] = {
    // IBM      Deskjet 500                    Deskjet 600                    Rima        Epson       Emilia PS   Bematech
    {"0F",      "1B 28 73 31 36 2E 36 37 48", "1B 28 73 31 36 2E 36 37 48", "0F",       "0F",       "0F",       "1D F9 20 00"},
    {"12",      "1B 28 73 31 30 48",          "1B 28 73 31 30 48",          "12",       "12",       "12",       "12"},
    {"1E 35",   "1B 28 73 31 36 2E 36 37 48", "1B 28 73 32 30 48",          "1B 5B 05", "1B 4D 0F", "1E 35",    "1B 4D 0F"},
    {"1E 30",   "1B 28 73 31 30 48",          "1B 28 73 31 30 48",          "1B 5B 00", "1B 50",    "1E 30",    "1B 50"},
    {"1E 32",   "1B 28 73 31 32 48",          "1B 28 73 31 32 48",          "1B 5B 02", "1B 4D",    "1E 32",    "1B 4D"},
    {"1E 30",   "1B 28 73 31 30 48",          "1B 28 73 31 30 48",          "1B 5B 01", "1B 50",    "1E 30",    "1B 50"},
    {"1B 45",   "1B 28 73 33 42",             "1B 28 73 33 42",             "1B 45",    "1B 45",    "1B 67",    "1B 45"},
    {"1B 46",   "1B 28 73 2D 33 42",          "1B 28 73 2D 33 42",          "1B 46",    "1B 46",    "1B 68",    "1B 46"},
    {"1B 57 01", "1B 28 73 33 42",            "1B 28 73 33 42",             "1B 57 01", "1B 57 01", "1B 57 01", "1B 57 01"},
    {"1B 57 00", "1B 28 73 2D 33 42",         "1B 28 73 2D 33 42",          "1B 57 00", "1B 57 00", "1B 57 00", "1B 57 00"},
    {"1B 30",   "1B 28 73 31 50",             "1B 28 73 31 50",             "1B 30",    "1B 30",    "1B 30",    "1B 30"},
    {"1B 32",   "1B 28 73 30 50",             "1B 28 73 30 50",             "1B 32",    "1B 32",    "1B 32",    "1B 32"},
    {"0C",      "0C",                         "0C",                         "0C",       "0C",       "0C",       "1B 69"},
};

// Ten models share seven columns: four of them, such as pfCanonBJC4000, take the Epson codes. The
// switch has no default, so a compiler with enum warnings on can point out a model added without a
// case.
Coluna colunaDoModelo(TPrinterName modelo) {
    switch (modelo) {
    case TPrinterName::pfPadraoIBM: return IBM;
    case TPrinterName::pfDeskjet500: return Deskjet500;
    case TPrinterName::pfDeskjet600: return Deskjet600;
    case TPrinterName::pfRima: return Rima;
    case TPrinterName::pfEmiliaPS: return EmiliaPS;
    case TPrinterName::pfBematech: return Bematech;
    case TPrinterName::pfEpson9pinos:
    case TPrinterName::pfEpsonStylusC2:
    case TPrinterName::pfCanonBJC4000:
    case TPrinterName::pfEpson24pinos: return Epson;
    }
    return Epson;
}

// Windows characters and the byte of the same character in code page 850.
const struct { char16_t caractere; unsigned char cp850; } tabelaAcentos[] = {
    {u'á', 0xA0}, {u'Á', 0xB5}, {u'ã', 0xC6}, {u'Ã', 0xC7}, {u'â', 0x83}, {u'Â', 0xB6},
    {u'ä', 0x84}, {u'Ä', 0x8E}, {u'à', 0x85}, {u'À', 0xB7}, {u'é', 0x82}, {u'É', 0x90},
    {u'ê', 0x88}, {u'Ê', 0xD2}, {u'ë', 0x89}, {u'Ë', 0xD3}, {u'í', 0xA1}, {u'Í', 0xD6},
    {u'î', 0x8C}, {u'Î', 0xD7}, {u'ï', 0x8B}, {u'Ï', 0xD8}, {u'ó', 0xA2}, {u'Ó', 0xE0},
    {u'õ', 0xE4}, {u'Õ', 0xE5}, {u'ô', 0x93}, {u'Ô', 0xE2}, {u'ö', 0x94}, {u'Ö', 0x99},
    {u'ú', 0xA3}, {u'Ú', 0xE9}, {u'û', 0x96}, {u'Û', 0xEA}, {u'ü', 0x81}, {u'Ü', 0x9A},
    {u'ç', 0x87}, {u'Ç', 0x80}, {u'°', 0xF8}, {u'ñ', 0xA4}, {u'Ñ', 0xA5}, {u'ª', 0xA6},
    {u'º', 0xA7},
};
// Pins the table at 43 pairs so that a row lost or added by accident stops the build; change the
// number together with the table.
static_assert(std::size(tabelaAcentos) == 43);

}  // namespace

// The value becomes an index without a range check, so modelo must be one of the ten named models.
QString NomePrinterName(TPrinterName modelo) {
    return QString::fromLatin1(nomesModelos[static_cast<int>(modelo)]);
}

// Compares the whole name, case included, so "pfrima" or an empty text gives nullopt and the
// caller decides which model to keep.
std::optional<TPrinterName> PrinterNamePorNome(const QString& nome) {
    for (int i = 0; i < static_cast<int>(std::size(nomesModelos)); ++i)
        if (nome == QLatin1String(nomesModelos[i])) return static_cast<TPrinterName>(i);
    return std::nullopt;
}

TPrinterCodes CodigosDoModelo(TPrinterName modelo) {
    const Coluna coluna = colunaDoModelo(modelo);
    TPrinterCodes codigos;
    // fromHex skips the spaces between pairs, so "1B 45" becomes two bytes. Code 1 lands at index
    // 0 and code 13 at index 12.
    for (int i = 0; i < 13; ++i) codigos[i] = QByteArray::fromHex(tabelaCodigos[i][coluna]);
    return codigos;
}

// The accent table is asked first and Windows-1252 second: 'á' leaves as 0xA0 from the table,
// while 'A' is not in it and leaves as 0x41. Each accepted character gives one byte, so text
// columns keep their width.
QByteArray TPrintFast::ConvertAccents(const QString& texto) {
    // Built on the first call and reused by later ones.
    static const QHash<char16_t, char> acentos = [] {
        QHash<char16_t, char> h;
        for (const auto& a : tabelaAcentos) h.insert(a.caractere, static_cast<char>(a.cp850));
        return h;
    }();
    QByteArray saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const auto achado = acentos.constFind(c.unicode());
        if (achado != acentos.constEnd()) {
            saida.append(*achado);
            continue;
        }
        const int byte = platform::byteWin1252(c.unicode());
        // One character without a byte ends the conversion, and no partial text is returned. A
        // character above U+FFFF arrives as two halves, joined here so that the error carries the
        // whole character; a lone half is reported as it stands.
        if (byte < 0) {
            char32_t codigo = c.unicode();
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
                codigo = QChar::surrogateToUcs4(c, texto.at(i + 1));
            throw platform::ErroCodificacao(texto, i, codigo);
        }
        saida.append(static_cast<char>(byte));
    }
    return saida;
}
