#pragma once
// What the 88 writers share (internal to the SINTEGRA core): the lengths of
// the records that are not 126 positions long, given to the line builder,
// and the walk of one table.

#include "sintegra/core/escritorsintegra.h"

namespace sintegra {

constexpr int kTamanho88SP02 = 157;
constexpr int kTamanho88SP03 = 144;
constexpr int kTamanho88SP04 = 147;
constexpr int kTamanho88D = 127;
constexpr int kTamanho88STITNF = 144;
constexpr int kTamanho88DV = 149;

// Writes every row of the table with grava(escritor, row), one step of the
// progress per row.
template <class Tabela, class F>
void gravaTabela(TEscritorSintegra& e, const Tabela& tabela, F grava) {
    for (const auto& r : tabela) {
        e.Andamento().Avanca();
        grava(e, r);
    }
}

}  // namespace sintegra
