// Helpers shared by the tests of the gap, giant, helium-star, core-helium-burning, AGB and
// core-age formulae: setting the metallicity constants as main does, the tolerance of a
// printed value, and capturing the error lines written to "error.dat".
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "run/params.h"
#include "run/runstate.h"
#include "star/zconst.h"

namespace late_test {

// The start-up order of main: Mhook, MHeF, MFGB stored one by one, then the two sets.
inline void set_metallicity(double Z) {
  ZZ = Z;
  Mhook = Mhookf();
  MHeF = Mheff();
  MFGB = Mfgbf();
  set_zcoef_ms();
  set_zcoef_gb();
}

// Half a unit of the last of sig significant digits of a printed value.
inline double half_unit(double want, int sig) {
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(want))));
  return 0.5 * std::pow(10.0, e - sig + 1);
}

// Sends the error lines to a temporary file for the lifetime of the object.
struct ErrCapture {
  FILE* f = std::tmpfile();
  ErrCapture() { fp_err = f; }
  ~ErrCapture() {
    fp_err = nullptr;
    std::fclose(f);
  }
  std::string text() {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f) != nullptr) s += buf;
    return s;
  }
};

// Masses log-spaced from lo to hi, n + 1 of them.
inline double grid_mass(double lo, double hi, int i, int n) {
  return lo * std::pow(hi / lo, static_cast<double>(i) / n);
}

}  // namespace late_test
