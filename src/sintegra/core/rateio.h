#pragma once
// Sharing an amount of a document (a discount, a surcharge, freight) over its
// items in whole cents, so that the shares the file writes add up to the
// amount the document carries, cent for cent.

#include <vector>

namespace sintegra {

// The amount, rounded to cents, shared in proportion to the weights (an item's
// value), each share in whole cents; what rounding leaves over goes to the
// item of the greatest weight (the first of them), so that the shares add up
// to the amount exactly. A weight that is not above 0 takes no share; when
// none is, every share is 0.
std::vector<double> RateiaEmCentavos(double valor, const std::vector<double>& pesos);

}  // namespace sintegra
