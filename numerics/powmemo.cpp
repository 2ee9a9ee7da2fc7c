// The table of remembered powers and its filling (numerics/powmemo.h).
#include "numerics/powmemo.h"

#include <cmath>
#include "numerics/elemfn.h"

powm_slot powm_table[1 << POWM_BITS];

namespace {
// Remembered logarithms of bases, for the powers missing from the table above: the fitting
// formulae raise one mass or luminosity to several fitted exponents. Keyed by the bits of |x|
// (never +0, which takes no logarithm; so the empty slot is no key).
constexpr int LOGM_BITS = 10;
struct logm_slot {
  std::uint64_t x = 0;
  double lh = 0.0, ll = 0.0;
};
logm_slot logm_table[1 << LOGM_BITS];
}  // namespace

// Out of line: the filling is the rare path. bp_pow's very steps, its logarithm remembered.
__attribute__((noinline)) double powm_fill(double x, double y, powm_slot& s) {
  const double r = elf::pow_with(x, y, [](double ax, double& lh, double& ll) {
    std::uint64_t b;
    std::memcpy(&b, &ax, sizeof b);
    logm_slot& l = logm_table[(b * 0x9E3779B97F4A7C15ULL) >> (64 - LOGM_BITS)];
    if (l.x != b) {
      elf::log_dd(ax, l.lh, l.ll);
      l.x = b;
    }
    lh = l.lh;
    ll = l.ll;
  });
  std::memcpy(&s.x, &x, sizeof s.x);
  std::memcpy(&s.y, &y, sizeof s.y);
  s.r = r;
  return r;
}
