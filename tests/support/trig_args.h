// The fixed arguments of the circular-function tests (tests/numerics/test_trig.cpp digests their
// results, tests/mpfr/test_trig_mpfr.cpp checks their accuracy): the same on every host.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/trig.h"

namespace trig_args {

// A fixed stream of uniform doubles in [0, 1) (xorshift64), the same on every host.
struct stream {
  std::uint64_t s;
  double next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) * 0x1p-53;
  }
};

constexpr int N_ARGS = 1000000;
constexpr double TWO_PI = 6.283185307179586;

// Arguments of one function: three quarters in the range its callers use, a quarter of
// magnitudes 2^-31 to 2^30 of either sign (the argument reduction of sin, cos and tan).
inline std::vector<double> arguments(int fn, bool unit_range) {
  stream r{0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(fn)};
  std::vector<double> x(N_ARGS);
  for (int i = 0; i < N_ARGS; ++i) {
    const double u = r.next();
    const double v = r.next();
    if (unit_range) {
      // Uniform on [-1, 1]; every fourth close to +-1, where asin and acos are steepest.
      x[i] = i % 4 == 3 ? (v < 0.5 ? -1.0 : 1.0) * (1.0 - std::ldexp(1.0 + u, -1 - static_cast<int>(52 * v) % 52))
                        : 2.0 * u - 1.0;
    } else if (i % 4 == 3) {
      x[i] = (v < 0.5 ? -1.0 : 1.0) * std::ldexp(1.0 + u, static_cast<int>(61 * v) - 31);
    } else {
      x[i] = (2.0 * u - 1.0) * TWO_PI;
    }
  }
  return x;
}

// The functions in the order of the tests' tables; asin and acos take arguments in [-1, 1].
struct fn {
  const char* name;
  double (*own)(double);
  bool unit_range;
};
constexpr fn fns[] = {{"sin", bp_sin, false},  {"cos", bp_cos, false},  {"tan", bp_tan, false},
                      {"atan", bp_atan, false}, {"asin", bp_asin, true}, {"acos", bp_acos, true}};
constexpr int N_FNS = 6;

}  // namespace trig_args
