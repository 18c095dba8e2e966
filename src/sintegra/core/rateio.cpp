/*
 * Works in whole cents: one pass adds up the positive weights and finds the heaviest, a second
 * rounds each share on its own, and the rounding difference is settled on the heaviest before the
 * cents become decimals again.
 */
#include "sintegra/core/rateio.h"

#include "base/funcoes.h"

#include <cmath>

namespace sintegra {

std::vector<double> RateiaEmCentavos(double valor, const std::vector<double>& pesos) {
    std::vector<double> partes(pesos.size(), 0.0);
    double soma = 0;
    std::size_t maior = pesos.size();
    for (std::size_t i = 0; i < pesos.size(); ++i) {
        // Written as a negation so that a NaN weight is skipped too.
        if (!(pesos[i] > 0)) continue;
        soma += pesos[i];
        if (maior == pesos.size() || pesos[i] > pesos[maior]) maior = i;
    }
    if (maior == pesos.size()) return partes;
    const qint64 centavos = std::llround(ArredondaPorMascara(valor, 2) * 100);
    qint64 repartidos = 0;
    std::vector<qint64> emCentavos(pesos.size(), 0);
    for (std::size_t i = 0; i < pesos.size(); ++i) {
        if (!(pesos[i] > 0)) continue;
        emCentavos[i] = std::llround(static_cast<double>(centavos) * (pesos[i] / soma));
        repartidos += emCentavos[i];
    }
    // The difference can be negative: 0.05 over weights 1 and 1 rounds to 3 + 3 cents, so the
    // first item gets -1 and ends with 2.
    emCentavos[maior] += centavos - repartidos;
    for (std::size_t i = 0; i < pesos.size(); ++i) partes[i] = static_cast<double>(emCentavos[i]) / 100;
    return partes;
}

}  // namespace sintegra
