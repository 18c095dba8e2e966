#pragma once
// Sorting many wide rows held in a vector, stably and without a buffer of
// rows: the order is found on the rows' positions, and the rows are then
// moved into place along the cycles of that order, one row aside at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace sintegra {

template <class T, class Menor>
void OrdenaEstavel(std::vector<T>& linhas, Menor menor) {
    std::vector<std::uint32_t> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), 0u);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return menor(linhas[a], linhas[b]); });
    // ordem[i]: the row that goes to position i. Each cycle is walked once;
    // a position done points at itself.
    for (std::size_t i = 0; i < ordem.size(); ++i) {
        if (ordem[i] == i) continue;
        T aparte = std::move(linhas[i]);
        std::size_t j = i;
        while (ordem[j] != i) {
            const std::size_t de = ordem[j];
            linhas[j] = std::move(linhas[de]);
            ordem[j] = static_cast<std::uint32_t>(j);
            j = de;
        }
        linhas[j] = std::move(aparte);
        ordem[j] = static_cast<std::uint32_t>(j);
    }
}

}  // namespace sintegra
