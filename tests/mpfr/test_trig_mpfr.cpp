// Accuracy of the circular functions against MPFR's correctly rounded values (96 bits): under
// 1 ulp on the million fixed arguments each of tests/support/trig_args.h, in the ranges the kick
// and orbit geometry use and beyond, and on hard cases (near multiples of pi/2, huge arguments
// for the reduction, subnormals, the ends of [-1, 1]). The share correctly rounded is printed.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numerics/trig.h"
#include "support/trig_args.h"

namespace {

using mpfr_fn = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
// In the order of trig_args::fns.
const mpfr_fn exact_fns[trig_args::N_FNS] = {mpfr_sin, mpfr_cos, mpfr_tan, mpfr_atan, mpfr_asin, mpfr_acos};

// |got - f(x)| in units of the last place of f(x) (of the binade of the correctly rounded value).
struct ulp_meter {
  mpfr_t X, Y, D;
  ulp_meter() { mpfr_inits2(96, X, Y, D, static_cast<mpfr_ptr>(nullptr)); }
  ~ulp_meter() { mpfr_clears(X, Y, D, static_cast<mpfr_ptr>(nullptr)); }
  ulp_meter(const ulp_meter&) = delete;
  ulp_meter& operator=(const ulp_meter&) = delete;
  double error(int k, double x, double got) {
    mpfr_set_d(X, x, MPFR_RNDN);
    exact_fns[k](Y, X, MPFR_RNDN);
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

TEST(TrigAgainstMpfr, UnderOneUlpOnAMillionArgumentsEach) {
  for (int k = 0; k < trig_args::N_FNS; ++k) {
    const trig_args::fn& f = trig_args::fns[k];
    ulp_meter m;
    double worst = 0.0, worst_x = 0.0;
    long rounded = 0;
    for (const double x : trig_args::arguments(k, f.unit_range)) {
      const double err = m.error(k, x, f.own(x));
      if (err < 0.5) ++rounded;
      if (err > worst) {
        worst = err;
        worst_x = x;
      }
    }
    EXPECT_LT(worst, 1.0) << f.name << " at " << worst_x;
    std::printf("%s: worst %.3f ulp at %a, %.4f %% correctly rounded\n", f.name, worst, worst_x,
                100.0 * static_cast<double>(rounded) / trig_args::N_ARGS);
  }
}

// Arguments where the functions are hardest to round or the reduction is exercised most.
TEST(TrigAgainstMpfr, UnderOneUlpOnHardCases) {
  ulp_meter m;
  const double real_line[] = {0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1, 0x1.921fb54442d18p+2,
                              0x1.2d97c7f3321d2p+2, 3.1415926536,         6.2831853072,
                              1e-300,               0x1p-1022,            0x1p-1074,
                              3 * 0x1p-1074,        1e6,                  1e15,
                              1e22,                 1e300,                -0x1.921fb54442d18p+1,
                              355.0,                103993.0};
  for (int k = 0; k < 4; ++k)
    for (const double x : real_line)
      EXPECT_LT(m.error(k, x, trig_args::fns[k].own(x)), 1.0) << trig_args::fns[k].name << " at " << x;
  const double unit[] = {1.0, -1.0, 0.5, -0.5, 1.0 - 0x1p-53, -1.0 + 0x1p-53, 1e-300, 0x1p-1074, 0.7071067811865476};
  for (int k = 4; k < 6; ++k)
    for (const double x : unit)
      EXPECT_LT(m.error(k, x, trig_args::fns[k].own(x)), 1.0) << trig_args::fns[k].name << " at " << x;
}

}  // namespace
