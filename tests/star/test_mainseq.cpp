// Tests of the zero-age and main-sequence formulae: the printed sample values, the ends of the
// main sequence, the lifetime factor, the switches in mass and Z, the designed jump of the
// radius slope at a74, and the fallbacks outside the fits (error line, finite value).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "late_support.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/mainseq.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

using late_test::half_unit;

const double* a = zcoef_ms;

TEST(Zams, SampleValuesAtSolarMetallicity) {
  set_metallicity(0.02);
  struct Case { const char* what; double M; double got; double want; int sig; };
  const double t1 = tmsf(1.0), t10 = tmsf(10.0);
  const Case cases[] = {
      {"L_ZAMS", 1, Lzamsf(1), 0.697717, 6},      {"R_ZAMS", 1, Rzamsf(1), 0.888249, 6},
      {"t_BGB", 1, tbgbf(1), 11582.2, 6},         {"t_hook", 1, thookf(1), 9323.92, 6},
      {"t_MS", 1, t1, 11003.1, 6},                {"L_TMS", 1, Ltmsf(1), 2.1197, 5},
      {"R_TMS", 1, Rtmsf(1), 1.62398, 6},         {"L(t_MS/2)", 1, Lmsf(1, t1 / 2), 1.04097, 6},
      {"R(t_MS/2)", 1, Rmsf(1, t1 / 2), 1.01574, 6},
      {"L_ZAMS", 10, Lzamsf(10), 5551.89, 6},     {"R_ZAMS", 10, Rzamsf(10), 3.94191, 6},
      {"t_BGB", 10, tbgbf(10), 24.3501, 6},       {"t_hook", 10, thookf(10), 24.2877, 6},
      {"t_MS", 10, t10, 24.2877, 6},              {"L_TMS", 10, Ltmsf(10), 17479, 5},
      {"R_TMS", 10, Rtmsf(10), 9.40782, 6},       {"L(t_MS/2)", 10, Lmsf(10, t10 / 2), 7911.51, 6},
      {"R(t_MS/2)", 10, Rmsf(10, t10 / 2), 5.25196, 6},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.got, c.want, half_unit(c.want, c.sig)) << c.what << " M=" << c.M;
  EXPECT_EQ(thookf(10), tmsf(10));  // the hook ends the main sequence of a 10 Msun star
}

// At t = 0 every tau term vanishes; at t = t_MS (never below t_hook) tau = tau1 = tau2 = 1.
TEST(Zams, EndsOfTheMainSequence) {
  const double Zs[] = {0.0001, 0.001, 0.004, 0.02, 0.03};
  const double Ms[] = {0.1, 0.3, 0.6, 0.9, 1.0, 1.2, 1.6, 2.5, 5, 20, 80, 150};
  for (double Z : Zs) {
    set_metallicity(Z);
    for (double M : Ms) {
      EXPECT_EQ(Lmsf(M, 0.0), Lzamsf(M)) << Z << " " << M;
      EXPECT_EQ(Rmsf(M, 0.0), Rzamsf(M)) << Z << " " << M;
      const double t = tmsf(M);
      EXPECT_GE(t, thookf(M));
      EXPECT_NEAR(Lmsf(M, t), Ltmsf(M), 1e-12 * Ltmsf(M)) << Z << " " << M;
      EXPECT_NEAR(Rmsf(M, t), Rtmsf(M), 1e-12 * Rtmsf(M)) << Z << " " << M;
    }
  }
}

// Below 0.1 Msun the radius is raised to at least 0.0258 (1 + X)^(5/3) M^(-1/3), X = 0.76 - 3 Z.
TEST(Zams, LowMassRadiusFloor) {
  set_metallicity(0.02);
  const double M = 0.05;
  const double floor = 0.0258 * std::pow(1.0 + 0.76 - 0.06, 5.0 / 3.0) * std::pow(M, -1.0 / 3.0);
  ASSERT_LT(Rzamsf(M), floor);
  EXPECT_EQ(Rmsf(M, 0.0), floor);
  EXPECT_GE(Rmsf(M, 0.5 * tmsf(M)), floor);
  EXPECT_LT(Rmsf(0.1, 0.0), floor);  // not below 0.1 Msun: no floor
  EXPECT_EQ(Rmsf(0.1, 0.0), Rzamsf(0.1));
}

// The lifetime factor x: 0.95 at Z = 0.02, 0.98 at Z = 0.001, the cap 0.99 below Z ~ 0.00046.
TEST(Zams, LifetimeFactor) {
  struct Case { double Z, x; };
  const Case cases[] = {{0.02, 0.95}, {0.03, 0.95}, {0.001, 0.98}, {0.0003, 0.99}, {0.0001, 0.99}};
  for (const auto& c : cases) {
    set_metallicity(c.Z);
    ASSERT_LT(thookf(1.0), c.x * tbgbf(1.0));
    EXPECT_NEAR(tmsf(1.0) / tbgbf(1.0), c.x, 1e-9) << c.Z;
  }
}

// R_TMS joins its two forms by a straight line over [a17, a17 + 0.1]; below 0.5 Msun it is
// at least 1.5 R_ZAMS.
TEST(Zams, TerminalRadiusJoins) {
  const double Zs[] = {0.0001, 0.001, 0.02, 0.03};
  for (double Z : Zs) {
    set_metallicity(Z);
    const double e = 1e-9;
    for (double m : {a[17], a[17] + 0.1}) {
      const double lo = Rtmsf(m - e), hi = Rtmsf(m + e);
      EXPECT_NEAR(lo, hi, 1e-7 * hi) << Z << " " << m;
    }
    bool floor_acts = false;
    for (double M = 0.05; M < 0.5; M += 0.01) {
      EXPECT_GE(Rtmsf(M), 1.5 * Rzamsf(M)) << Z << " " << M;
      if (Rtmsf(M) == 1.5 * Rzamsf(M)) floor_acts = true;
    }
    if (Z == 0.001) {
      EXPECT_TRUE(floor_acts);
    }
  }
}

// log10 L step between two ages: the hook shows as a jump between 0.99 t_hook and t_hook, which
// a star at or below Mhook does not have.
double hook_step(double M) {
  const double th = thookf(M);
  const double across = std::log10(Lmsf(M, th)) - std::log10(Lmsf(M, 0.99 * th));
  const double before = std::log10(Lmsf(M, 0.99 * th)) - std::log10(Lmsf(M, 0.98 * th));
  return across - before;
}

TEST(Zams, HookOnlyAboveMhook) {
  const double Zs[] = {0.001, 0.02};
  for (double Z : Zs) {
    set_metallicity(Z);
    EXPECT_NEAR(hook_step(Mhook), 0.0, 1e-3) << Z;
    EXPECT_NEAR(hook_step(0.8 * Mhook), 0.0, 1e-3) << Z;
    EXPECT_GT(hook_step(Mhook + 0.3), 0.01) << Z;
    EXPECT_GT(hook_step(5.0), 0.01) << Z;
  }
}

// eta = 20 for M >= 1.1 only when Z is at or below 0.0009 (not below 0.001), the straight line
// from 10 at M = 1 to 20 at 1.1 between, and 10 otherwise. Crossing Z = 0.0009 changes log10 L by
// beta_L (tau^eta - tau^10) only, so the ratio of that jump at two ages fixes eta.
double eta_jump(double M, double f) {
  set_metallicity(0.0009);
  const double at = std::log10(Lmsf(M, f * tmsf(M)));
  set_metallicity(0.0009 * (1.0 + 1e-13));
  return at - std::log10(Lmsf(M, f * tmsf(M)));
}

TEST(Zams, LuminosityExponentSwitch) {
  struct Case { double M, eta; };
  const Case cases[] = {{1.2, 20.0}, {1.1, 20.0}, {1.05, 15.0}, {1.02, 12.0}};
  for (const auto& c : cases) {
    const double j8 = eta_jump(c.M, 0.8), j9 = eta_jump(c.M, 0.9);
    ASSERT_GT(std::fabs(j8), 1e-6) << c.M;
    const double want = (std::pow(0.8, c.eta) - std::pow(0.8, 10.0)) /
                        (std::pow(0.9, c.eta) - std::pow(0.9, 10.0));
    EXPECT_NEAR(j8 / j9, want, 1e-5) << c.M;
  }
  // At or below 1 Msun eta stays 10: no jump; at exactly Z = 0.0009 eta is already 20.
  EXPECT_NEAR(eta_jump(1.0, 0.8), 0.0, 1e-11);
  EXPECT_NEAR(eta_jump(0.8, 0.8), 0.0, 1e-11);
  set_metallicity(0.0009 * (1.0 - 1e-13));
  const double below = std::log10(Lmsf(1.2, 0.8 * tmsf(1.2)));
  set_metallicity(0.0009);
  EXPECT_NEAR(std::log10(Lmsf(1.2, 0.8 * tmsf(1.2))), below, 1e-10);
}

// Designed jump of beta_R at a74: the first ramp is divided by a74 - 1.06, so beta_R jumps by
// (a72 - 1.06) 0.06 / (a74 - 1.06) there, and log10 R by that times tau^10 - tau^3.
TEST(Zams, RadiusSlopeJumpAtA74) {
  const double Zs[] = {0.001, 0.02};
  for (double Z : Zs) {
    set_metallicity(Z);
    const double m = a[74], e = 1e-10, f = 0.5;
    const double lo = std::log10(Rmsf(m - e, f * tmsf(m - e)));
    const double hi = std::log10(Rmsf(m, f * tmsf(m)));
    const double dbeta = (a[72] - 1.06) * 0.06 / (a[74] - 1.06);
    EXPECT_NEAR(lo - hi, dbeta * (std::pow(f, 10.0) - std::pow(f, 3.0)), 1e-7) << Z;
    EXPECT_GT(std::fabs(lo - hi), 1e-4) << Z;
    // At the end of the main sequence the radius is R_TMS on both sides: no jump.
    EXPECT_NEAR(Rmsf(m - e, tmsf(m - e)), Rmsf(m, tmsf(m)), 1e-8) << Z;
  }
}

// Finite, positive values over masses 0.05 to 150 and the fitted range of Z, with no error line.
TEST(Zams, FiniteOverTheFittedRange) {
  StreamCapture err;
  for (int iz = 0; iz <= 12; ++iz) {
    set_metallicity(1e-4 * std::pow(300.0, iz / 12.0));
    for (int im = 0; im <= 60; ++im) {
      const double M = 0.05 * std::pow(3000.0, im / 60.0);
      const double tm = tmsf(M);
      const double v[] = {Lzamsf(M), Rzamsf(M), tbgbf(M), thookf(M), tm, Ltmsf(M), Rtmsf(M)};
      for (double x : v) EXPECT_TRUE(std::isfinite(x) && x > 0.0) << ZZ << " " << M;
      for (double f : {0.1, 0.5, 0.9, 0.995}) {
        const double L = Lmsf(M, f * tm), R = Rmsf(M, f * tm);
        EXPECT_TRUE(std::isfinite(L) && L > 0.0) << ZZ << " " << M << " " << f;
        EXPECT_TRUE(std::isfinite(R) && R > 0.0) << ZZ << " " << M << " " << f;
      }
    }
  }
  EXPECT_EQ(err.text(), "");
}

// Near Z = 0.003 a79 lies just above 2 while a78 is positive: (M - a78)^a79 has no real value
// for M below a78. The radius uses |M - a78|^a79 after an error line and stays finite.
TEST(Zams, GammaPowerBandNearZ0003) {
  set_metallicity(0.02 * std::pow(10.0, -0.8233));
  ASSERT_GT(a[79], 2.0);
  ASSERT_GT(a[78], 0.0);
  StreamCapture err;
  const double M = 0.5 * a[78];
  const double R = Rmsf(M, 0.5 * tmsf(M));
  EXPECT_TRUE(std::isfinite(R) && R > 0.0);
  EXPECT_NE(err.text().find("error: in Rmsf() (M-a78)^a79 undefined"), std::string::npos);
  StreamCapture quiet;
  EXPECT_TRUE(std::isfinite(Rmsf(2.0 * a[78], 0.5 * tmsf(2.0 * a[78]))));
  EXPECT_TRUE(std::isfinite(Rmsf(0.5, 0.3 * tmsf(0.5))));
  EXPECT_EQ(quiet.text(), "");
}

// Above Z ~ 0.033 the constant term of the zero-age luminosity's denominator turns negative:
// for the smallest masses the term is dropped after an error line instead of a negative L.
TEST(Zams, ZeroAgeLuminosityAboveFittedRange) {
  set_metallicity(0.04);
  {
    StreamCapture err;
    const double L = Lzamsf(0.01);
    EXPECT_TRUE(std::isfinite(L) && L > 0.0);
    EXPECT_TRUE(std::isfinite(Lmsf(0.01, 0.5 * tmsf(0.01))));
    EXPECT_NE(err.text().find("error: in Lzamsf() denominator not positive"), std::string::npos);
  }
  StreamCapture quiet;
  EXPECT_GT(Lzamsf(0.5), 0.0);
  EXPECT_EQ(quiet.text(), "");
}

// A massless star keeps zero luminosity where the denominator's constant term is negative:
// 0 / c0 is defined, so no fallback acts and no error line is written.
TEST(Zams, ZeroAgeLuminosityOfZeroMassAboveFittedRange) {
  set_metallicity(0.04);
  StreamCapture err;
  const double L = Lzamsf(0.0);
  EXPECT_EQ(L, 0.0);
  EXPECT_TRUE(std::signbit(L));  // 0 / c0 with c0 < 0
  EXPECT_EQ(err.text(), "");
}

// R_TMS at the ends of its join: at M = a17 exactly the low-mass form, at a17 + 0.1 exactly the
// high-mass form (both ends belong to the outer forms, "at or below" and "at or above").
TEST(Zams, TerminalRadiusAtJoinEnds) {
  const double Zs[] = {0.0001, 0.001, 0.02, 0.03};
  for (double Z : Zs) {
    set_metallicity(Z);
    const double m1 = a[17], m2 = a[17] + 0.1;
    const double lo = (a[18] + a[19] * std::pow(m1, a[21])) / (a[20] + std::pow(m1, a[22]));
    const double hi = (-0.08672073 * std::pow(m2, 3.0) + a[23] * std::pow(m2, a[26]) +
                       a[24] * std::pow(m2, a[26] + 1.5)) /
                      (a[25] + std::pow(m2, 5.0));
    EXPECT_EQ(Rtmsf(m1), lo) << Z;
    EXPECT_EQ(Rtmsf(m2), hi) << Z;
  }
}

// At Z = 1e-4 a24 is negative and the high-mass form of R_TMS turns negative above ~240 Msun
// (merger products): 1.5 R_ZAMS is used after an error line, so the main-sequence radius stays
// finite; at 150 Msun the form is positive and kept as it is.
TEST(Zams, TerminalRadiusNotPositiveAtLowZHighMass) {
  set_metallicity(1e-4);
  ASSERT_LT(a[24], 0.0);
  const double Ms[] = {250.0, 300.0};
  for (double M : Ms) {
    iidd_old = static_cast<long long>(M);  // a new system: its first floor writes the line
    const double raw = (-0.08672073 * std::pow(M, 3.0) + a[23] * std::pow(M, a[26]) +
                        a[24] * std::pow(M, a[26] + 1.5)) /
                       (a[25] + std::pow(M, 5.0));
    ASSERT_LT(raw, 0.0) << M;
    StreamCapture err;
    EXPECT_EQ(Rtmsf(M), 1.5 * Rzamsf(M)) << M;
    for (double f : {0.0, 0.5, 1.0}) {
      const double R = Rmsf(M, f * tmsf(M));
      EXPECT_TRUE(std::isfinite(R) && R > 0.0) << M << " " << f;
    }
    EXPECT_NEAR(Rmsf(M, tmsf(M)), Rtmsf(M), 1e-12 * Rtmsf(M)) << M;
    EXPECT_NE(err.text().find("error: in Rtmsf() radius"), std::string::npos) << M;
  }
  StreamCapture quiet;
  const double M = 150.0;
  const double raw = (-0.08672073 * std::pow(M, 3.0) + a[23] * std::pow(M, a[26]) +
                      a[24] * std::pow(M, a[26] + 1.5)) /
                     (a[25] + std::pow(M, 5.0));
  ASSERT_GT(raw, 0.0);
  EXPECT_EQ(Rtmsf(M), raw);
  EXPECT_EQ(quiet.text(), "");
}

}  // namespace
