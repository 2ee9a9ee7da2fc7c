// The circular functions of numerics/trig.h: Debian's libsleef, its portable C build at 1.0 ulp.
// An invalid argument (asin or acos beyond 1, sin of an infinity) gives the one positive quiet
// NaN: the library's own NaN carries the sign bit of the CPU's default NaN.
#include "numerics/trig.h"

#include <sleef.h>

#include <cstdint>
#include <cstring>

static double fixed_nan(double r) {
  if (r == r) return r;
  const std::uint64_t b = 0x7ff8000000000000ULL;
  std::memcpy(&r, &b, sizeof r);
  return r;
}

double bp_sin(double x) { return fixed_nan(Sleef_sind1_u10purec(x)); }
double bp_cos(double x) { return fixed_nan(Sleef_cosd1_u10purec(x)); }
// Below 2^-27 tan x = x + x^3/3 rounds to x; the library's own result is 1 ulp off for subnormals.
double bp_tan(double x) { return x > -0x1p-27 && x < 0x1p-27 ? x : fixed_nan(Sleef_tand1_u10purec(x)); }
double bp_atan(double x) { return fixed_nan(Sleef_atand1_u10purec(x)); }
double bp_asin(double x) { return fixed_nan(Sleef_asind1_u10purec(x)); }
double bp_acos(double x) { return fixed_nan(Sleef_acosd1_u10purec(x)); }
