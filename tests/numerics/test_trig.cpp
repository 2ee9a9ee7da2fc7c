// Tests of the circular functions: under 1 ulp against MPFR (correctly rounded, 96 bits) over
// a million fixed arguments each in the ranges the kick and orbit geometry use and beyond, the
// special values, and a digest of every result bit, which CI compares across hosts (x86-64 with
// and without the C library's FMA builds).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/trig.h"
#include "support/sha256.h"

namespace {

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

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
// magnitudes 2^-30 to 2^30 of either sign (the argument reduction of sin, cos and tan).
std::vector<double> arguments(int fn, bool unit_range) {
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

struct trig_fn {
  const char* name;
  double (*own)(double);
  int (*exact)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  bool unit_range;
};
const trig_fn fns[] = {
    {"sin", bp_sin, mpfr_sin, false},   {"cos", bp_cos, mpfr_cos, false},
    {"tan", bp_tan, mpfr_tan, false},   {"atan", bp_atan, mpfr_atan, false},
    {"asin", bp_asin, mpfr_asin, true}, {"acos", bp_acos, mpfr_acos, true},
};

// |got - f(x)| in units of the last place of f(x) (of the binade of the correctly rounded value).
struct ulp_meter {
  mpfr_t X, Y, D;
  ulp_meter() { mpfr_inits2(96, X, Y, D, static_cast<mpfr_ptr>(nullptr)); }
  ~ulp_meter() { mpfr_clears(X, Y, D, static_cast<mpfr_ptr>(nullptr)); }
  ulp_meter(const ulp_meter&) = delete;
  ulp_meter& operator=(const ulp_meter&) = delete;
  double error(const trig_fn& f, double x, double got) {
    mpfr_set_d(X, x, MPFR_RNDN);
    f.exact(Y, X, MPFR_RNDN);
    const double rounded = mpfr_get_d(Y, MPFR_RNDN);
    int e;
    std::frexp(rounded, &e);  // |rounded| in [2^(e-1), 2^e): its ulp 2^(e-53), at least 2^-1074
    const int ulp_exp = rounded == 0.0 ? -1074 : std::max(e - 53, -1074);
    mpfr_set_d(D, got, MPFR_RNDN);
    mpfr_sub(D, D, Y, MPFR_RNDN);
    mpfr_mul_2si(D, D, -ulp_exp, MPFR_RNDN);
    return std::fabs(mpfr_get_d(D, MPFR_RNDN));
  }
};

TEST(Trig, UnderOneUlpOnAMillionArgumentsEach) {
  for (int k = 0; k < 6; ++k) {
    const trig_fn& f = fns[k];
    ulp_meter m;
    double worst = 0.0, worst_x = 0.0;
    long rounded = 0;
    for (const double x : arguments(k, f.unit_range)) {
      const double err = m.error(f, x, f.own(x));
      if (err < 0.5) ++rounded;
      if (err > worst) {
        worst = err;
        worst_x = x;
      }
    }
    EXPECT_LT(worst, 1.0) << f.name << " at " << worst_x;
    std::printf("%s: worst %.3f ulp at %a, %.4f %% correctly rounded\n", f.name, worst, worst_x,
                100.0 * static_cast<double>(rounded) / N_ARGS);
  }
}

// Arguments where the functions are hardest to round or the reduction is exercised most.
TEST(Trig, UnderOneUlpOnHardCases) {
  ulp_meter m;
  const double near_multiples[] = {0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1, 0x1.921fb54442d18p+2,
                                   0x1.2d97c7f3321d2p+2, 3.1415926536,         6.2831853072,
                                   1e-300,               0x1p-1022,            0x1p-1074,
                                   1e6,                  1e15,                 1e22,
                                   1e300,                -0x1.921fb54442d18p+1, 355.0,
                                   103993.0};
  for (int k = 0; k < 4; ++k)
    for (const double x : near_multiples) {
      const double y = fns[k].own(x);
      EXPECT_LT(m.error(fns[k], x, y), 1.0) << fns[k].name << " at " << x;
    }
  const double unit[] = {1.0, -1.0, 0.5, -0.5, 1.0 - 0x1p-53, -1.0 + 0x1p-53, 1e-300, 0x1p-1074, 0.7071067811865476};
  for (int k = 4; k < 6; ++k)
    for (const double x : unit) EXPECT_LT(m.error(fns[k], x, fns[k].own(x)), 1.0) << fns[k].name << " at " << x;
}

TEST(Trig, SpecialValues) {
  const double inf = INFINITY, nan = std::nan("");
  const double half_pi = 0x1.921fb54442d18p+0, pi = 0x1.921fb54442d18p+1;
  struct Case { const char* what; double got, want; };
  const Case cases[] = {
      {"sin(+0)", bp_sin(0.0), 0.0},         {"sin(-0)", bp_sin(-0.0), -0.0},
      {"cos(0)", bp_cos(0.0), 1.0},          {"tan(-0)", bp_tan(-0.0), -0.0},
      {"atan(-0)", bp_atan(-0.0), -0.0},     {"atan(inf)", bp_atan(inf), half_pi},
      {"atan(-inf)", bp_atan(-inf), -half_pi}, {"asin(1)", bp_asin(1.0), half_pi},
      {"asin(-1)", bp_asin(-1.0), -half_pi}, {"asin(-0)", bp_asin(-0.0), -0.0},
      {"acos(1)", bp_acos(1.0), 0.0},        {"acos(-1)", bp_acos(-1.0), pi},
      {"acos(0)", bp_acos(0.0), half_pi},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.got), bits(c.want)) << c.what;
  // Invalid arguments and NaN give the one positive quiet NaN on every host.
  const double invalid[] = {bp_sin(inf),  bp_cos(-inf),  bp_tan(inf),    bp_sin(nan), bp_sin(-nan), bp_atan(nan),
                            bp_asin(2.0), bp_asin(-1.5), bp_acos(1.0000000000000002), bp_acos(-inf), bp_acos(nan)};
  for (const double r : invalid) EXPECT_EQ(bits(r), 0x7ff8000000000000ULL);
}

// Every bit of every result; a host whose functions round differently anywhere fails here.
TEST(Trig, DigestOfAMillionResultsEach) {
  std::string bytes;
  bytes.reserve(6u * N_ARGS * 8u);
  for (int k = 0; k < 6; ++k)
    for (const double x : arguments(k, fns[k].unit_range)) {
      const std::uint64_t b = bits(fns[k].own(x));
      for (int i = 0; i < 8; ++i) bytes += static_cast<char>(b >> (8 * i) & 0xff);
    }
  EXPECT_EQ(sha256_hex(bytes), "9c996dcd1f82f5d319fafff41c5d1de173996bc15cc382c163cf7d87c9cacd10");
}

}  // namespace
