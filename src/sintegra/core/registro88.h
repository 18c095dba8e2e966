#pragma once
// Lengths of the 88 records that are not 126 positions long (internal to
// the SINTEGRA core; the writers give them to the line builder).

namespace sintegra {

constexpr int kTamanho88SP02 = 157;
constexpr int kTamanho88SP03 = 144;
constexpr int kTamanho88SP04 = 147;
constexpr int kTamanho88D = 127;
constexpr int kTamanho88STITNF = 144;
constexpr int kTamanho88DV = 149;

}  // namespace sintegra
