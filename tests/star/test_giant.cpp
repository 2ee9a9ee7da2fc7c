// Tests of the gap and giant-branch formulae: the printed sample values, the continuity of the
// core-mass-luminosity constants, the inversion of the relation, the ends of the gap, the
// stars above MFGB, the end-of-gap radius without a blue loop and where tau_bl has no value,
// the fallback of Mcrgbf where its straight line has no length, and the giant-radius floor
// where the fit is not positive (Z above about 0.0347).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "star/mainseq.h"
#include "star/modstate.h"

using late_test::half_unit;

TEST(Giant, SampleValuesAtSolarMetallicity) {
  set_metallicity(0.02);
  struct Case { const char* what; double got; double want; };
  const Case cases[] = {
      {"L_BGB(1)", Lbgbf(1), 2.51543},       {"t_HeI(1)", theif(1), 12325.1},
      {"Mc,BGB(1)", Mcbgbf(1), 0.148514},    {"Mc,HeI(1)", Mcheif(1), 0.476722},
      {"R_GB(1,100)", Rgbf(1, 100), 18.5358}, {"L_BGB(5)", Lbgbf(5), 860.661},
      {"t_HeI(5)", theif(5), 104.691},       {"Mc,BGB(5)", Mcbgbf(5), 0.860352},
      {"Mc,HeI(5)", Mcheif(5), 0.863594},    {"R_GB(5,100)", Rgbf(5, 100), 11.2725},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, half_unit(c.want, 6)) << c.what;
}

// D, p and q switch at 2 and 2.5 Msun (not at MHeF) and are continuous there.
TEST(Giant, RelationConstantsContinuousAtTheirSwitchMasses) {
  for (double Z : {0.0001, 0.001, 0.02, 0.03}) {
    set_metallicity(Z);
    for (double Ms : {2.0, 2.5}) {
      const double lo = std::nextafter(Ms, 0.0), hi = std::nextafter(Ms, 10.0);
      EXPECT_NEAR(Dgbf(lo), Dgbf(hi), 1e-12 * Dgbf(Ms)) << Z << " " << Ms;
      EXPECT_NEAR(pgbf(lo), pgbf(hi), 1e-12) << Z << " " << Ms;
      EXPECT_NEAR(qgbf(lo), qgbf(hi), 1e-12) << Z << " " << Ms;
    }
    EXPECT_EQ(pgbf(2), 6);
    EXPECT_EQ(pgbf(2.5), 5);
    EXPECT_EQ(qgbf(2), 3);
    EXPECT_EQ(qgbf(2.5), 2);
    EXPECT_DOUBLE_EQ(pgbf(2.25), 5.5);
    EXPECT_DOUBLE_EQ(qgbf(2.25), 2.5);
  }
}

// L(Mc) and Mc(L) invert each other on both power laws; the copies give the same values.
TEST(Giant, CoreMassLuminosityRelationInverts) {
  set_metallicity(0.02);
  for (double M : {0.8, 1.0, 2.2, 5.0, 12.0}) {
    const double Mx = Mxgbf(M);
    EXPECT_NEAR(LMcgbf(M, Mx), Lxgbf(M), 1e-12 * Lxgbf(M)) << M;
    for (double f : {0.3, 0.9, 1.1, 2.0}) {
      const double Mc = f * Mx;
      const double L = LMcgbf(M, Mc);
      EXPECT_NEAR(McLgbf(M, L), Mc, 1e-12 * Mc) << M << " " << f;
      EXPECT_EQ(LMcgbf2(M, Mc), L);
      EXPECT_EQ(LMcgbf3(M, Mc), L);
      EXPECT_EQ(McLgbf2(M, L), McLgbf(M, L));
      EXPECT_EQ(McLgbf3(M, L), McLgbf(M, L));
    }
  }
}

// The core-growth law starts at L_BGB and its core at ignition gives L_HeI.
TEST(Giant, GiantBranchLawStartsAtBaseAndReachesIgnition) {
  set_metallicity(0.02);
  for (double M : {0.8, 1.0, 1.5, 3.0, 8.0, 12.0}) {
    const double tB = tbgbf(M), tI = theif(M);
    EXPECT_LT(tB, tI) << M;
    EXPECT_LT(txgbf(M), tinf1gbf(M)) << M;
    EXPECT_NEAR(LMcgbf(M, Mcgbf(M, tB)), Lbgbf(M), 1e-9 * Lbgbf(M)) << M;
    EXPECT_NEAR(LMcgbf(M, Mcgbf(M, tI)), Lheif(M), 1e-9 * Lheif(M)) << M;
    EXPECT_NEAR(Lgbf(M, tI), Lheif(M), 1e-9 * Lheif(M)) << M;
  }
}

// Above MFGB helium ignites at the end of the gap: t_HeI = t_BGB, the gap ends at L_HeI and
// the ignition core takes the high-mass form.
TEST(Giant, StarsAboveMFGBIgniteAtTheEndOfTheGap) {
  set_metallicity(0.02);
  for (double M : {13.5, 20.0, 60.0}) {
    ASSERT_GT(M, MFGB);
    EXPECT_EQ(theif(M), tbgbf(M));
    EXPECT_EQ(Lehgf(M), Lheif(M));
    const double C = std::pow(McLgbf(MHeF, Lheif(MHeF)), 4) - 9.20925e-5 * std::pow(MHeF, 5.402216);
    const double want = std::min(0.95 * Mcbagbf(M), std::pow(C + 9.20925e-5 * std::pow(M, 5.402216), 0.25));
    EXPECT_DOUBLE_EQ(Mcheif(M), want);
    EXPECT_EQ(Mcbgbf2(M), Mcheif(M));
  }
  EXPECT_EQ(Lehgf(5), Lbgbf(5));
}

// Below Z ~ 3.7e-5 MFGB lies below MHeF: a star between them ignites helium at the base of
// the giant branch for the drivers (theif) and for the core-helium-burning formulae alike.
TEST(Giant, BetweenMFGBAndMHeFHeliumIgnitesAtTheBaseOfTheGiantBranch) {
  set_metallicity(1.2934391543985543e-05);
  const double M = 0.65;
  ASSERT_LT(MFGB, M);
  ASSERT_LT(M, MHeF);
  double tHeI = 0, McHeI = 0;
  heignition(M, tHeI, McHeI);
  EXPECT_EQ(tHeI, theif(M));
  EXPECT_EQ(tHeI, tbgbf(M));
  EXPECT_NEAR(tHeI, 12674.72, 0.005);
  EXPECT_NEAR(McHeI, 0.176260, 5e-7);
  EXPECT_DOUBLE_EQ(McHeI, Mcgbf(M, tbgbf(M)));
  EXPECT_EQ(Mcheif(M), McHeI);
  // The core-helium-burning clock starts there too.
  EXPECT_DOUBLE_EQ(Mchebf(M, tHeI), McHeI);
  set_metallicity(0.02);
}

// The gap tracks run from the end of the main sequence to the end of the gap.
TEST(Giant, GapEndsAtTheTerminalAndEndOfGapValues) {
  for (double Z : {0.001, 0.02}) {
    set_metallicity(Z);
    for (double M : {0.9, 1.5, 4.0, 10.0, 25.0}) {
      const double tms = tmsf(M), tb = tbgbf(M);
      EXPECT_DOUBLE_EQ(Lhgf(M, tms), Ltmsf(M)) << M;
      EXPECT_NEAR(Lhgf(M, tb), Lehgf(M), 1e-12 * Lehgf(M)) << M;
      EXPECT_DOUBLE_EQ(Rhgf(M, M, tms), Rtmsf(M)) << M;
      EXPECT_NEAR(Rhgf(0.9 * M, M, tb), Rehgf(0.9 * M, M), 1e-12 * Rehgf(0.9 * M, M)) << M;
      EXPECT_NEAR(Mchgf(M, tb), Mcbgbf2(M), 1e-12 * Mcbgbf2(M)) << M;
      EXPECT_NEAR(thgf(M), tb - tms, 0) << M;
    }
  }
}

// Without a blue loop (tau_bl clamped to 0: at Z = 0.03 1 - b47 is negative) the gap ends on
// the AGB track at L_HeI, ignoring R_mHe.
TEST(Giant, EndOfGapRadiusWithoutBlueLoopIsTheAGBRadius) {
  set_metallicity(0.03);
  for (double M0 : {15.0, 20.0}) {
    ASSERT_GT(M0, MFGB);
    ASSERT_EQ(taublf(M0), 0) << M0;
    EXPECT_EQ(Rehgf(M0, M0), Ragbf(M0, Lheif(M0)));
    EXPECT_EQ(Rehgf(0.8 * M0, M0), Ragbf(0.8 * M0, Lheif(M0)));
  }
}

// Where tau_bl has no value (NaN, massive stars at solar metallicity) the comparison with
// 1e-10 fails and the blue-loop radius min(R_AGB, R_mHe) is taken; it is finite.
TEST(Giant, EndOfGapRadiusWhereBlueLoopIsUndefined) {
  set_metallicity(0.02);
  for (double M0 : {30.0, 60.0, 150.0}) {
    ASSERT_TRUE(std::isnan(taublf(M0))) << M0;
    const double RA = Ragbf(M0, Lheif(M0));
    EXPECT_EQ(Rehgf(M0, M0), std::min(RA, Rminhef(M0)));
    EXPECT_TRUE(std::isfinite(Rehgf(M0, M0)));
  }
  // Below 12 Msun (possible only where MFGB < 12) the loop radius interpolates in ln M0.
  set_metallicity(0.001);
  const double M0 = 11.0;
  ASSERT_GT(M0, MFGB);
  ASSERT_GT(std::fabs(taublf(M0)), 1e-10);
  const double RmHe = Rminhef(M0);
  const double want = RmHe * std::pow(Rgbf(M0, Lheif(M0)) / RmHe, std::log(M0 / 12) / std::log(MFGB / 12));
  EXPECT_DOUBLE_EQ(Rehgf(M0, M0), want);
}

// The giant-branch core of a non-degenerate star is a straight line in time between the base
// and ignition; the low-mass form is the core-growth law.
TEST(Giant, GiantBranchCoreForEveryMassRange) {
  set_metallicity(0.02);
  const double M = 5.0, tB = tbgbf(M), tI = theif(M);
  EXPECT_DOUBLE_EQ(Mcrgbf(M, tB), Mcbgbf(M));
  EXPECT_DOUBLE_EQ(Mcrgbf(M, tI), Mcheif(M));
  EXPECT_DOUBLE_EQ(Mcrgbf(M, 0.5 * (tB + tI)), 0.5 * (Mcbgbf(M) + Mcheif(M)));
  const double m = 1.2, t = 0.5 * (tbgbf(m) + theif(m));
  EXPECT_EQ(Mcrgbf(m, t), Mcgbf(m, t));
  EXPECT_EQ(Mcbgb_lowf(m), Mcbgbf(m));
  EXPECT_EQ(Mcbgbf2(m), McLgbf(m, Lbgbf(m)));
}

// Above MFGB t_HeI = t_BGB and the line has no length: the ignition core is returned after an
// error line instead of 0/0.
TEST(Giant, McrgbfAboveMFGBFallsBackToTheIgnitionCore) {
  set_metallicity(0.02);
  StreamCapture err;
  const double M = 20.0;
  EXPECT_EQ(Mcrgbf(M, tbgbf(M)), Mcheif(M));
  EXPECT_NE(err.text().find("error: function Mcrgbf(M,t)"), std::string::npos);
}

// The hydrogen-burning rate constant and B are the clamped forms.
TEST(Giant, RateConstantAndBClamps) {
  set_metallicity(0.02);
  EXPECT_DOUBLE_EQ(AHf(0.5), std::pow(10.0, -4.8));   // floor
  EXPECT_DOUBLE_EQ(AHf(1.5), std::pow(10.0, -4.5));   // -5.7 + 0.8 M
  EXPECT_NEAR(AHf(10.0), std::pow(10.0, -2.7), 1e-12);  // -4.1 + 0.14 M
  EXPECT_EQ(Bgbf(1.0), 3e4);
  EXPECT_DOUBLE_EQ(Bgbf(10.0), 500 + 1.75e4 * std::pow(10.0, 0.6));
}

// Above Z ~ 0.0347 b2 is negative and the L^b3 term overtakes L^b1: at Z = 0.036 the giant
// radius fit crosses zero near 1300 Lsun. A radius that is not positive is replaced by R_TMS
// of the mass after an error line; every positive value (however small) is the formula's own.
TEST(Giant, GiantRadiusNotPositiveFallsBackToTheTerminalMainSequenceRadius) {
  set_metallicity(0.036);
  ASSERT_LT(zcoef_gb[2], 0);
  long long system = 4242;  // each case a new system: the line is written once per system
  auto raw = [](double M, double L) {
    const double* b = zcoef_gb;
    return std::min(b[4] * std::pow(M, -b[5]), b[6] * std::pow(M, -b[7])) *
           (std::pow(L, b[1]) + b[2] * std::pow(L, b[3]));
  };
  struct Case { double M, L; };
  for (const Case c : {Case{5, 1e4}, Case{1, 3000}, Case{12, 14768.3}}) {
    iidd_old = system++;
    StreamCapture err;
    const double r = raw(c.M, c.L);
    ASSERT_LE(r, 0) << c.M << " " << c.L;
    EXPECT_EQ(Rgbf(c.M, c.L), Rtmsf(c.M)) << c.M << " " << c.L;
    char want[256];
    std::snprintf(want, sizeof want,
                  "error: in Rgbf() radius %g not positive for M=%g L=%g Z=%g: R_TMS used, iidd_old: %lld\n",
                  r, c.M, c.L, 0.036, iidd_old);
    EXPECT_EQ(err.text(), want);
    StreamCapture again;  // the next step of the same system
    EXPECT_EQ(Rgbf(c.M, c.L), Rtmsf(c.M));
    EXPECT_EQ(again.text(), "");
  }
  // Positive values are untouched, down to the last one below the crossing.
  StreamCapture err;
  for (const Case c : {Case{5, 100}, Case{1, 500}}) EXPECT_EQ(Rgbf(c.M, c.L), raw(c.M, c.L));
  double lo = 100, hi = 1e4;  // raw(5, lo) > 0 >= raw(5, hi)
  for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    (raw(5, mid) > 0 ? lo : hi) = mid;
  }
  ASSERT_GT(raw(5, lo), 0);
  EXPECT_LT(raw(5, lo), 1e-9);
  EXPECT_EQ(Rgbf(5, lo), raw(5, lo));
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(Rgbf(5, hi), Rtmsf(5));
  // At Z = 0.02 b2 is positive and luminous giants keep the fit.
  set_metallicity(0.02);
  EXPECT_EQ(Rgbf(5, 1e5), raw(5, 1e5));
  EXPECT_GT(Rgbf(5, 1e5), 0);
  iidd_old = 0;
}

// The same metallicity through the gap: the end-of-gap radius and the gap radius stay finite
// and positive for every mass (they were NaN where R_EHG was negative).
TEST(Giant, GapRadiusAtZ036FiniteAndPositive) {
  set_metallicity(0.036);
  StreamCapture err;
  for (int i = 0; i <= 40; ++i) {
    const double M0 = late_test::grid_mass(0.5, 150, i, 40);
    set_modstate_M0(M0);
    const double tms = tmsf(M0), tb = tbgbf(M0);
    for (double M : {M0, 0.8 * M0}) {
      const double Re = Rehgf(M, M0);
      EXPECT_TRUE(std::isfinite(Re) && Re > 0) << M0 << " " << M << " " << Re;
      for (double f : {0.0, 0.3, 0.7, 1.0}) {
        const double R = Rhgf(M, M0, tms + f * (tb - tms));
        EXPECT_TRUE(std::isfinite(R) && R > 0) << M0 << " " << M << " " << f << " " << R;
      }
    }
  }
  // M0 = 12 ends the gap at L_BGB = 14768 Lsun, where the fit is negative: R_EHG is R_TMS.
  EXPECT_EQ(Rehgf(12, 12), Rtmsf(12));
  EXPECT_NE(err.text().find("error: in Rgbf() radius"), std::string::npos);
}
