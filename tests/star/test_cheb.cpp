// Tests of the core-helium-burning formulae: the printed sample values, the join of the two
// ignition-luminosity forms, the blue-loop fraction (1 below MHeF, the value at MFGB, NaN where
// it has no value and what LRchebf then does), the ends of the phase in LRchebf, the lost
// envelope, the guarded lifetime, and the fallbacks: Lzahbf above MFGB, the blue loop of zero
// length, the minimum luminosity where it is not positive (Z near 0.05), and the phase at
// Z = 0.036 where the giant radius fits fall back to R_TMS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "late_support.h"
#include "numerics/random.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/cheb_detail.h"
#include "star/giant.h"
#include "star/giant_detail.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"

using late_test::half_unit;

TEST(Cheb, SampleValuesAtSolarMetallicity) {
  set_metallicity(0.02);
  struct Case { const char* what; double got; double want; };
  const Case cases[] = {
      {"L_HeI(1)", Lheif(1), 2751.62}, {"t_He(1)", thef(1), 131.514},
      {"L_HeI(5)", Lheif(5), 3130.83}, {"t_He(5)", thef(5), 15.4291},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, half_unit(c.want, 6)) << c.what;
}

// alpha1 is chosen so that the degenerate and non-degenerate forms meet at MHeF.
TEST(Cheb, IgnitionLuminosityFormsMeetAtMHeF) {
  for (double Z : {0.0001, 0.001, 0.004, 0.02, 0.03}) {
    set_metallicity(Z);
    const double below = Lheif(std::nextafter(MHeF, 0.0));
    EXPECT_NEAR(below, Lheif(MHeF), 1e-12 * Lheif(MHeF)) << Z;
  }
}

TEST(Cheb, BlueLoopFraction) {
  set_metallicity(0.02);
  for (double M : {0.8, 1.5, std::nextafter(MHeF, 0.0)}) EXPECT_EQ(taublf(M), 1) << M;
  // At MFGB the middle form is b45 + (1 - b45 r^0.4805428) (1e-12)^b46.
  const double b45 = zcoef_gb[45], b46 = zcoef_gb[46], r = MHeF / MFGB;
  const double want = b45 + (1 - b45 * std::pow(r, 0.4805428)) * std::pow(1e-12, b46);
  EXPECT_NEAR(taublf(MFGB), want, 1e-15);
  EXPECT_NEAR(taublf(MFGB), b45, 1e-20 + 1e-10);
  for (double M : {2.5, 5.0, 10.0, 20.0, 26.0}) {
    EXPECT_GE(taublf(M), 0) << M;
    EXPECT_LE(taublf(M), 1) << M;
  }
}

// f_bl has no real value where R_mHe is not below R_AGB at ignition: at Z = 0.02 from about
// 27 Msun, at Z = 0.001 from about 88 Msun. The clamp keeps the NaN.
TEST(Cheb, BlueLoopUndefinedForMassiveStarsStaysNaN) {
  struct Case { double Z, defined, undefined; };
  const Case cases[] = {{0.02, 26.0, 27.0}, {0.02, 26.0, 150.0}, {0.001, 86.0, 88.0}};
  for (const auto& c : cases) {
    set_metallicity(c.Z);
    EXPECT_TRUE(std::isfinite(taublf(c.defined))) << c.Z << " " << c.defined;
    EXPECT_TRUE(std::isnan(fblf(c.undefined))) << c.Z << " " << c.undefined;
    EXPECT_TRUE(std::isnan(taublf(c.undefined))) << c.Z << " " << c.undefined;
  }
}

// With tau_bl NaN the test t < t_end fails: R = R_AGB(M, L) through the whole phase, finite.
TEST(Cheb, LRchebfWhereBlueLoopIsUndefinedStaysOnTheAGBTrack) {
  set_metallicity(0.02);
  StreamCapture err;
  for (double M0 : {30.0, 80.0}) {
    set_modstate_M0(M0);
    const double tI = theif(M0), tHe = thef(M0);
    for (double f : {0.0, 0.3, 1.0}) {
      double R = -1, L = -1, Mc = -1;
      ASSERT_EQ(LRchebf(M0, tI + f * tHe, R, L, Mc), 0);
      EXPECT_TRUE(std::isfinite(L) && std::isfinite(R)) << M0 << " " << f;
      EXPECT_EQ(R, Ragbf(M0, L)) << M0 << " " << f;
    }
  }
  EXPECT_EQ(err.text(), "");
}

// Low-mass stars: at ignition L = L_ZA and R = R_ZA (whichever of R_ZA and R_m is smaller),
// at the end L = L_BAGB and R = R_AGB(M, L_BAGB).
TEST(Cheb, LRchebfLowMassEnds) {
  for (double Z : {0.001, 0.02}) {
    set_metallicity(Z);
    for (double M0 : {0.9, 1.0, 1.5, 1.9}) {
      if (M0 > MHeF) continue;
      set_modstate_M0(M0);
      const double tI = theif(M0), tHe = thef(M0);
      double R, L, Mc;
      for (double M : {M0, 0.9 * M0}) {
        ASSERT_EQ(LRchebf(M, tI, R, L, Mc), 0) << Z << " " << M0;
        const double McI = Mcheif(M0);
        EXPECT_NEAR(Mc, McI, 1e-12);
        EXPECT_NEAR(L, Lzahbf(M0, McLgbf(M0, Lheif(M0))), 1e-12 * L) << Z << " " << M0;
        EXPECT_NEAR(R, Rzahbf(M, Mc), 1e-12 * R) << Z << " " << M0;
        ASSERT_EQ(LRchebf(M, tI + tHe, R, L, Mc), 0);
        EXPECT_NEAR(L, Lbagbf(M0), 1e-12 * L) << Z << " " << M0;
        EXPECT_NEAR(R, Ragbf(M, Lbagbf(M0)), 1e-12 * R) << Z << " " << M0;
        EXPECT_NEAR(Mc, Mcbagbf(M0), 1e-12);
      }
    }
  }
}

// A star whose current mass has fallen to its core returns 1 with only Mc written.
TEST(Cheb, LRchebfLostEnvelopeWritesOnlyTheCore) {
  set_metallicity(0.02);
  const double M0 = 5.0;
  set_modstate_M0(M0);
  const double t = theif(M0) + 0.5 * thef(M0);
  double R = -7, L = -8, Mc = -9;
  EXPECT_EQ(LRchebf(0.5 * Mchebf(M0, t), t, R, L, Mc), 1);
  EXPECT_EQ(R, -7);
  EXPECT_EQ(L, -8);
  EXPECT_EQ(Mc, Mchebf(M0, t));
  // A core at ignition above the effective initial mass: also 1.
  set_modstate_M0(0.3);
  EXPECT_EQ(LRchebf(0.3, theif(0.3), R, L, Mc), 1);
  EXPECT_EQ(L, -8);
}

// Middle masses (MHeF < M0 <= MFGB): ignition at L_HeI on R_GB, the loop from t_s to the base
// of the AGB.
TEST(Cheb, LRchebfIntermediateMassEnds) {
  set_metallicity(0.02);
  for (double M0 : {3.0, 5.0, 10.0}) {
    set_modstate_M0(M0);
    const double tI = theif(M0), tHe = thef(M0);
    double R, L, Mc;
    ASSERT_EQ(LRchebf(M0, tI, R, L, Mc), 0);
    EXPECT_NEAR(L, Lheif(M0), 1e-12 * L) << M0;
    EXPECT_EQ(R, Rgbf(M0, L)) << M0;
    ASSERT_EQ(LRchebf(M0, tI + tHe, R, L, Mc), 0);
    EXPECT_NEAR(L, Lbagbf(M0), 1e-12 * L) << M0;
    EXPECT_NEAR(R, Ragbf(M0, Lbagbf(M0)), 1e-12 * R) << M0;
  }
}

// The lifetime below MHeF guards mu with 1e-12: a core equal to the mass is still finite.
TEST(Cheb, LifetimeGuard) {
  set_metallicity(0.02);
  for (double M : {0.5, 0.7, 1.0, 1.99}) {
    EXPECT_TRUE(std::isfinite(thef(M))) << M;
    EXPECT_GT(thef(M), 0) << M;
  }
  EXPECT_NEAR(thef(std::nextafter(MHeF, 0.0)), thef(MHeF), 1e-9 * thef(MHeF));
  EXPECT_DOUBLE_EQ(tbagbf(5), theif(5) + thef(5));
}

// The zero-age horizontal branch above MHeF is L_minHe; above MFGB it writes its error line
// (not flushed) and falls back to L_minHe(M).
TEST(Cheb, LzahbfRangesAndFallback) {
  set_metallicity(0.02);
  EXPECT_EQ(Lzahbf(5.0, 0.8), Lminhef(5.0));
  EXPECT_EQ(Lzahbf(MFGB + 5e-11, 1.0), Lminhef(MFGB + 5e-11));
  StreamCapture err;
  EXPECT_EQ(Lzahbf(5.0, 0.8), Lminhef(5.0));
  EXPECT_EQ(err.text(), "");
  const double L = Lzahbf(20.0, 2.0);
  EXPECT_EQ(L, Lminhef(20.0));
  EXPECT_TRUE(std::isfinite(L));
  EXPECT_EQ(err.text(), "error: function Lzahbf(M,Mc) should not be called for HM stars\n");
}

// The minimum radius of a low-mass burning star scales with M0 / MHeF; Rminhef2 picks the
// smallest radius per range.
TEST(Cheb, MinimumRadiiReadM0) {
  set_metallicity(0.02);
  const double M = 1.0, L = 50.0;
  set_modstate_M0(1.0);
  const double r1 = Rminhe_lowf(M, L);
  set_modstate_M0(MHeF);
  const double r2 = Rminhe_lowf(M, L);
  const double Mcp = McLgbf(MHeF, Lbgbf(MHeF));
  const double ratio = Rminhef(MHeF) / Rgbf(MHeF, Lzahbf(MHeF, Mcp));
  EXPECT_DOUBLE_EQ(r2, Rgbf(M, L) * ratio);
  EXPECT_DOUBLE_EQ(r1, Rgbf(M, L) * std::pow(ratio, 1.0 / MHeF));
  set_modstate_M0(5.0);
  EXPECT_EQ(Rminhef2(5.0), std::min(Rgbf(5.0, Lzahbf(5.0, Mcheif(5.0))), Rminhef(5.0)));
  set_modstate_M0(20.0);
  EXPECT_EQ(Rminhef2(20.0), Rehgf(20.0, 20.0));
  set_modstate_M0(1.0);
  EXPECT_EQ(Rminhef2(1.0), std::min(Rzahbf(1.0, Mcheif(1.0)), Rminhe_lowf(1.0, Lzahbf(1.0, Mcheif(1.0)))));
}

// Above Z of about 0.0357 b45 is negative and tau_bl is clamped to 0 near MFGB: the loop has
// no length and s = (t - t_s) / (tau_bl t_He) would be 0/0 at the end of the phase. The loop
// is taken as finished (s = 1, the base of the AGB) after an error line; no NaN.
TEST(Cheb, ZeroLengthBlueLoopFallsBackToTheBaseOfTheAGB) {
  set_metallicity(0.04);
  const double M0 = MFGB;
  ASSERT_LT(zcoef_gb[45], 0);
  ASSERT_EQ(taublf(M0), 0);
  set_modstate_M0(M0);
  const double tI = theif(M0), tHe = thef(M0);
  StreamCapture err;
  double R, L, Mc;
  ASSERT_EQ(LRchebf(M0, tI + 0.5 * tHe, R, L, Mc), 0);
  // (At Z = 0.04 the giant and AGB radius fits are not positive at these luminosities and
  // write their own lines; only the zero-length stretch is looked for here.)
  const std::string zero_len = "error: function LRchebf(): stretch of core helium burning of zero length";
  EXPECT_EQ(err.text().find(zero_len), std::string::npos);
  ASSERT_EQ(LRchebf(M0, tI + tHe, R, L, Mc), 0);
  EXPECT_TRUE(std::isfinite(L));
  EXPECT_TRUE(std::isfinite(R));
  EXPECT_NEAR(L, Lbagbf(M0), 1e-12 * L);
  EXPECT_NE(err.text().find(zero_len), std::string::npos);
}

// Mass boundaries, taken exactly at the boundary mass so that a strict test and an inclusive
// one give different branches.
TEST(Cheb, StrictMassBoundaries) {
  for (double Z : {0.001, 0.02}) {
    set_metallicity(Z);
    const double b11 = zcoef_gb[11], b12 = zcoef_gb[12], b13 = zcoef_gb[13];
    // L_HeI: MHeF takes the non-degenerate form.
    EXPECT_EQ(Lheif(MHeF), (b11 + b12 * std::pow(MHeF, 3.8)) / (b13 + MHeF * MHeF)) << Z;
    // t_He: MHeF takes the form scaled from t_BGB.
    const double M5 = std::pow(MHeF, 5);
    EXPECT_EQ(thef(MHeF), tbgbf(MHeF) * (zcoef_gb[41] * std::pow(MHeF, zcoef_gb[42]) + zcoef_gb[43] * M5) /
                              (zcoef_gb[44] + M5)) << Z;
    // End of the gap: "below MFGB" for L_BGB, so MFGB itself ends at L_HeI.
    EXPECT_EQ(Lehgf(MFGB), Lheif(MFGB)) << Z;
    // Ignition: "above MFGB" ignites at t_BGB, so MFGB itself climbs the giant branch.
    EXPECT_GT(theif(MFGB), tbgbf(MFGB)) << Z;
    // Base-of-giant-branch core: "below MHeF" by the law, so MHeF takes the high-mass form;
    // Mcbgbf2 is "at or below MHeF" by the relation.
    const double k = 9.20925e-5;
    const double C = std::pow(McLgbf(MHeF, Lbgbf(MHeF)), 4) - k * std::pow(MHeF, 5.402216);
    EXPECT_EQ(Mcbgbf(MHeF), std::min(0.95 * Mcbagbf(MHeF), std::pow(C + k * std::pow(MHeF, 5.402216), 0.25)));
    EXPECT_EQ(Mcbgbf2(MHeF), McLgbf(MHeF, Lbgbf(MHeF))) << Z;
    EXPECT_EQ(Mcbgbf2(MFGB), Mcbgbf(MFGB)) << Z;
    // Zero-age horizontal branch: MHeF is low-mass (mu = 1), where alpha2 makes the form meet
    // L_minHe(MHeF); MFGB + 1e-10 is still L_minHe, without an error line.
    StreamCapture err;
    EXPECT_NEAR(Lzahbf(MHeF, 0.3), Lminhef(MHeF), 1e-12 * Lminhef(MHeF)) << Z;
    EXPECT_EQ(Lzahbf(MFGB + 1e-10, 1.0), Lminhef(MFGB + 1e-10)) << Z;
    EXPECT_EQ(err.text(), "");
    // Blue-loop fraction: 1 strictly below MHeF only.
    EXPECT_EQ(taublf(std::nextafter(MHeF, 0.0)), 1) << Z;
    // AGB radius: MHeF - 0.2 takes the low-mass prefactor, MHeF the high-mass one.
    const double L = 1000;
    const double shape_lo = std::pow(L, zcoef_gb[1]) + zcoef_gb[2] * std::pow(L, zcoef_gb[3]);
    const double shape_hi = std::pow(L, zcoef_gb[1]) + zcoef_gb[2] * std::pow(L, zcoef_gb[55] * zcoef_gb[3]);
    const double Ml = MHeF - 0.2;
    EXPECT_EQ(Ragbf(Ml, L), (zcoef_gb[56] * Ml + zcoef_gb[57]) * shape_lo) << Z;
    EXPECT_EQ(Ragbf(MHeF, L), std::min(zcoef_gb[51] * std::pow(MHeF, -zcoef_gb[52]),
                                       zcoef_gb[53] * std::pow(MHeF, -zcoef_gb[54])) * shape_hi) << Z;
  }
}

// LRchebf's ranges: M0 = MHeF burns as a low-mass star (ignites at L_ZAHB), M0 = MFGB as an
// intermediate one (ignites at L_HeI).
TEST(Cheb, LRchebfRangeBoundaries) {
  set_metallicity(0.02);
  double R, L, Mc;
  set_modstate_M0(MHeF);
  ASSERT_EQ(LRchebf(MHeF, theif(MHeF), R, L, Mc), 0);
  EXPECT_NEAR(L, Lzahbf(MHeF, McLgbf(MHeF, Lheif(MHeF))), 1e-12 * L);
  set_modstate_M0(MFGB);
  ASSERT_EQ(LRchebf(MFGB, theif(MFGB), R, L, Mc), 0);
  EXPECT_NEAR(L, Lheif(MFGB), 1e-12 * L);
}

// At Z = 0.036 the giant and AGB radius fits are not positive for luminous stars and fall
// back to R_TMS; the minimum radii and LRchebf built on them stay finite and positive through
// the whole phase for every mass (before the floor they were NaN).
TEST(Cheb, BurningPhaseAtZ036FiniteAndPositive) {
  set_metallicity(0.036);
  iidd_old = 36036;  // a system of its own: its floors write their lines
  StreamCapture err;
  for (int i = 0; i <= 40; ++i) {
    const double M0 = late_test::grid_mass(0.7, 150, i, 40);
    set_modstate_M0(M0);
    const double tI = theif(M0), tHe = thef(M0);
    for (double M : {M0, 0.9 * M0}) {
      for (double L : {30.0, 3000.0, 3e4}) {
        const double Rm = Rminhe_lowf(M, L);
        EXPECT_TRUE(std::isfinite(Rm) && Rm > 0) << M0 << " " << M << " " << L << " " << Rm;
      }
      const double R2 = Rminhef2(M);
      EXPECT_TRUE(std::isfinite(R2) && R2 > 0) << M0 << " " << M << " " << R2;
      for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        double R = -1, L = -1, Mc = -1;
        if (LRchebf(M, tI + f * tHe, R, L, Mc) != 0) continue;
        EXPECT_TRUE(std::isfinite(L) && L > 0) << M0 << " " << M << " " << f << " " << L;
        EXPECT_TRUE(std::isfinite(R) && R > 0) << M0 << " " << M << " " << f << " " << R;
      }
    }
  }
  EXPECT_NE(err.text().find("R_TMS used"), std::string::npos);
}

// Near Z = 0.05 b16 (L_minHe / L_HeI at MFGB) is negative and the minimum luminosity of the
// more massive intermediate stars is not positive: the bare helium core at ignition,
// L_ZHe(Mc,HeI), is used after an error line, and the burning phase stays finite. Positive
// values are the form's own.
TEST(Cheb, MinimumLuminosityNotPositiveFallsBackToTheHeliumCore) {
  set_metallicity(0.05);
  ASSERT_LT(zcoef_gb[16], 0);
  iidd_old = 9;
  const double* b = zcoef_gb;
  auto raw = [b](double M) {
    const double c = (b[17] * b[16] - b[15]) / std::pow(MFGB, b[14] + 0.1) + b[16] / std::pow(MFGB, 0.1);
    return Lheif(M) * (c * std::pow(M, b[14] + 0.1) + b[15]) / (std::pow(M, b[14]) + b[17]);
  };
  {
    StreamCapture err;
    ASSERT_LE(raw(12), 0);
    EXPECT_EQ(Lminhef(12), Lzhef(Mcheif(12)));
    char want[200];
    std::snprintf(want, sizeof want,
                  "error: in Lminhef() luminosity %g not positive for M=%g Z=%g: L_ZHe(Mc,HeI) used, "
                  "iidd_old: %lld\n",
                  raw(12), 12.0, 0.05, 9LL);
    EXPECT_EQ(err.text(), want);
  }
  {
    StreamCapture err;
    ASSERT_GT(raw(5), 0);
    EXPECT_EQ(Lminhef(5), raw(5));
    EXPECT_EQ(err.text(), "");
  }
  for (double M0 : {7.0, 9.0, 12.0}) {
    StreamCapture err;
    set_modstate_M0(M0);
    const double tI = theif(M0), tHe = thef(M0);
    for (double f : {0.0, 0.5, 1.0}) {
      double R = -1, L = -1, Mc = -1;
      ASSERT_EQ(LRchebf(M0, tI + f * tHe, R, L, Mc), 0) << M0 << " " << f;
      EXPECT_TRUE(std::isfinite(L) && L > 0) << M0 << " " << f << " " << L;
      EXPECT_TRUE(std::isfinite(R) && R > 0) << M0 << " " << f << " " << R;
    }
  }
  iidd_old = 0;
}
