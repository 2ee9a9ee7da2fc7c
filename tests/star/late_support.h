// Helpers shared by the tests of the gap, giant, helium-star, core-helium-burning, AGB and
// core-age formulae: the tolerance of a printed value and a grid of masses (the metallicity
// constants and the capture of "error.dat" come from support/fixtures.h).
#pragma once

#include <cmath>

#include "run/params.h"
#include "run/runstate.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace late_test {

// Half a unit of the last of sig significant digits of a printed value.
inline double half_unit(double want, int sig) {
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(want))));
  return 0.5 * std::pow(10.0, e - sig + 1);
}

// Masses log-spaced from lo to hi, n + 1 of them.
inline double grid_mass(double lo, double hi, int i, int n) {
  return lo * std::pow(hi / lo, static_cast<double>(i) / n);
}

}  // namespace late_test
