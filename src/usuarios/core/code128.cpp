/*
 * Turns a text into the bar and space widths of a printable symbol and builds the text carried by
 * an identification card. The symbol is made in steps: the characters become values, the check
 * value is computed from them, and each value is then looked up in one table of width patterns. A
 * text that cannot be encoded stops at the first step and comes out as an empty result. The card
 * functions share no state with the encoder.
 */
#include "usuarios/core/code128.h"

#include "base/base64.h"
#include "base/funcoes.h"

#include <QRandomGenerator>

namespace {

const char* const kPadroes[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kInicioB = 104;
constexpr int kParada = 106;

}  // namespace

// Takes the data values alone, without start or stop, because the sum already begins with the
// start value. For "AB" the data are 33 and 34: 104 + 1*33 + 2*34 = 205, and 205 mod 103 = 102.
int DigitoVerificadorCode128B(const std::vector<int>& dados) {
    long soma = kInicioB;
    for (size_t i = 0; i < dados.size(); ++i) soma += static_cast<long>(i + 1) * dados[i];
    return static_cast<int>(soma % 103);
}

// One character out of range rejects the whole text, so no partial symbol is returned. An empty
// text is accepted and gives 104, 1, 106.
std::optional<std::vector<int>> ValoresCode128B(const QString& texto) {
    std::vector<int> dados;
    for (QChar c : texto) {
        const ushort u = c.unicode();
        if (u < 32 || u > 126) return std::nullopt;
        dados.push_back(u - 32);
    }
    std::vector<int> r{kInicioB};
    r.insert(r.end(), dados.begin(), dados.end());
    r.push_back(DigitoVerificadorCode128B(dados));
    r.push_back(kParada);
    return r;
}

QString PadraoCode128(int valor) {
    if (valor < 0 || valor > 106) return QString();
    return QString::fromLatin1(kPadroes[valor]);
}

std::vector<int> ModulosCode128B(const QString& texto) {
    std::vector<int> r;
    const auto valores = ValoresCode128B(texto);
    if (!valores) return r;
    // Each digit of a pattern becomes one width, so "AB" gives four values of six widths plus the
    // seven of the stop, 31 in all.
    for (int v : *valores)
        for (QChar c : PadraoCode128(v)) r.push_back(c.digitValue());
    return r;
}

QString CodigoCartaoIdentificacao(int numero, const QString& login) {
    return CodificaBase64(ZeroEsquerda(QString::number(numero), 2) + QStringLiteral("$") + login);
}

int SorteiaNumeroCartao(int anterior) {
    // Starting from anterior makes the loop draw at least once, and it repeats until the number
    // differs.
    int n = anterior;
    while (n == anterior) n = QRandomGenerator::global()->bounded(100);
    return n;
}
