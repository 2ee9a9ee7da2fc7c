// The special cases of the program's own pow (numerics/elemfn.h), out of line: zeros,
// infinities, NaN, negative bases, x = 1, exponents of 2^64 and more, subnormal bases.
#include "numerics/elemfn.h"

namespace elf {

namespace {
// 0: y not an integer; 1: odd integer; 2: even integer. y finite.
int int_kind(double y) {
  const std::uint64_t iy = bits_of(y) & 0x7fffffffffffffffULL;
  const int e = static_cast<int>(iy >> 52) - 1023;
  if (e < 0) return iy == 0 ? 2 : 0;
  if (e >= 53) return 2;
  const std::uint64_t frac_mask = (1ULL << (52 - e)) - 1;
  if (iy & frac_mask) return 0;
  return ((iy >> (52 - e)) & 1) ? 1 : 2;
}
const double INF = double_of(0x7ff0000000000000ULL);
}  // namespace

bool pow_special(double x, double y, double& r, double& sign) {
  sign = 1.0;
  const std::uint64_t ix = bits_of(x), iy = bits_of(y);
  const std::uint64_t ax = ix & 0x7fffffffffffffffULL, ay = iy & 0x7fffffffffffffffULL;
  constexpr std::uint64_t ONE = 0x3ff0000000000000ULL, EXPMASK = 0x7ff0000000000000ULL;
  if (ay == 0 || ix == ONE) {  // x^0 = 1 and 1^y = 1, even for NaN
    r = 1.0;
    return true;
  }
  if (ax > EXPMASK || ay > EXPMASK) {  // NaN
    r = x + y;
    return true;
  }
  if (ay == EXPMASK) {  // y = +-inf
    if (ax == ONE) r = 1.0;                      // (-1)^+-inf
    else if ((ax < ONE) == (y < 0)) r = INF;
    else r = 0.0;
    return true;
  }
  const int yk = int_kind(y);
  if (ax == 0 || ax == EXPMASK) {  // x = +-0 or +-inf
    const bool big = (ax == 0) == (y < 0);
    r = big ? INF : 0.0;
    if ((ix >> 63) && yk == 1) r = -r;
    return true;
  }
  if (ix >> 63) {  // x < 0: integer exponents only
    if (yk == 0) {
      r = invalid();
      return true;
    }
    if (yk == 1) sign = -1.0;
  }
  if (ay >= 0x43f0000000000000ULL) {  // |y| >= 2^64, an even integer: |y ln x| > 746 unless |x| = 1
    if (ax == ONE) r = 1.0;
    else r = (ax < ONE) == (y < 0) ? INF : 0.0;
    return true;
  }
  return false;  // a negative base with an integer exponent, or a subnormal base
}

}  // namespace elf
