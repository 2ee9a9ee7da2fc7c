// Tests of the age from core mass and of the small-envelope perturbation: the bound by the
// supernova core, the inversion on each law, the types perturbf leaves alone, the limits of
// the perturbation as the envelope measure goes to 1 and to 0, the exact core radius, and the
// fallback for a negative envelope measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "late_support.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/coreage.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/perturb.h"
#include "star/remnant.h"


namespace {

void setup(double Z) {
  set_defaults();
  set_metallicity(Z);
}

}  // namespace

// With K up to 4 and Mc = Mc,BAGB the age is min(E, t_BAGB) = t_BAGB (E is at least t_BAGB),
// never more than the age of the supernova core.
TEST(CoreAge, AtTheBaseOfTheAGBCore) {
  setup(0.02);
  for (double M0 : {1.0, 3.0, 5.0, 20.0}) {
    const double x = Mcbagbf(M0);
    for (int K : {2, 3, 4}) EXPECT_EQ(agef(x, M0, K), tbagbf(M0)) << M0 << " " << K;
    // Far beyond the supernova core the age stops at the bound E.
    const double Ebound = agef(100.0, M0, 5);
    EXPECT_GE(Ebound, tbagbf(M0)) << M0;
    EXPECT_EQ(agef(200.0, M0, 5), Ebound) << M0;
    EXPECT_LE(agef(0.5 * (x + M0), M0, 5), Ebound) << M0;
  }
}

// On the giant branch of a low-mass star the age of a core is the inverse of Mcgbf; in the
// burning phase it is linear in the core from ignition to the base of the AGB; the gap gives
// t_BGB.
TEST(CoreAge, InvertsTheGiantBranchAndBurningPhase) {
  setup(0.02);
  const double M0 = 1.0;
  const double tB = tbgbf(M0), tI = theif(M0), tHe = thef(M0);
  const double t = tB + 0.5 * (tI - tB);
  EXPECT_NEAR(agef(Mcgbf(M0, t), M0, 3), t, 1e-9 * t);
  EXPECT_EQ(agef(0.5 * Mcbgbf(M0), M0, 3), tB);
  const double I = McLgbf(M0, Lheif(M0)), x = Mcbagbf(M0);
  const double Mc = 0.5 * (I + x);
  EXPECT_NEAR(agef(Mc, M0, 4), tI + tHe * (Mc - I) / (x - I), 1e-9 * tI);
  // Middle masses: straight line between base and ignition cores.
  const double M1 = 5.0, H = Mcbgbf(M1), I1 = Mcheif(M1);
  const double m = 0.5 * (H + I1);
  EXPECT_NEAR(agef(m, M1, 3), tbgbf(M1) + (theif(M1) - tbgbf(M1)) * 0.5, 1e-9 * theif(M1));
  EXPECT_EQ(agef(0.9 * H, M1, 3), tbgbf(M1));
  // Massive stars: t_HeI up to the ignition core.
  const double M2 = 20.0;
  EXPECT_EQ(agef(0.5 * Mcheif(M2), M2, 4), theif(M2));
}

// On the early AGB (K = 5, core below the dredge-up core) and on the pulsing branch (K = 6,
// the core before third dredge-up recovered from the one after it) the age inverts the laws.
TEST(CoreAge, InvertsTheAGBLaws) {
  setup(0.02);
  const double M0 = 1.0;  // Mc,BAGB below 0.8: u = x, and Mc above x is on the pulsing law
  const double tD = tduf(M0);
  const double t = tD + 0.1 * (tinf1tpf(M0) - tD);
  const double C = Mctpf(M0, t);
  EXPECT_NEAR(agef(C, M0, 5), std::min(agef(100.0, M0, 5), t), 1e-9 * t);
  const double C3 = Mctp3duf(M0, t);
  EXPECT_NEAR(agef(C3, M0, 6), std::min(agef(100.0, M0, 6), t), 1e-9 * t);
  set_modstate_M0(M0);
  EXPECT_EQ(agef2(C, 5), agef(C, M0, 5));
}

// perturbf leaves main-sequence, helium main-sequence stars and remnants alone, and any star
// with mu at or above 1.
TEST(CoreAge, PerturbationLeavesOtherTypesAlone) {
  setup(0.02);
  set_modstate_M0(5.0);
  for (int K : {0, 1, 7, 10, 11, 12, 13, 14, 15}) {
    double L = 1000, R = 50;
    EXPECT_EQ(perturbf(5.0, 4.99, L, R, 0, K), 0) << K;
    EXPECT_EQ(L, 1000);
    EXPECT_EQ(R, 50);
  }
  double L = 1000, R = 50;
  EXPECT_EQ(perturbf(5.0, 1.0, L, R, theif(5.0), 3), 0);  // thick envelope
  EXPECT_EQ(L, 1000);
}

// As mu falls toward 0 L and R tend to the bare core (a zero-age helium star for K 2 and 3
// above MHeF); with mu just below 1 they hardly change.
TEST(CoreAge, PerturbationLimits) {
  setup(0.02);
  const double M0 = 5.0;
  set_modstate_M0(M0);
  const double Mc = 1.0, L0 = 2000, R0 = 100;
  // mu = ((M - Mc) / M) k with k = 5 (L small): choose M for the wanted mu.
  auto M_for = [&](double mu) { return Mc / (1 - mu / 5); };
  {
    double L = L0, R = R0;
    ASSERT_EQ(perturbf(M_for(0.999), Mc, L, R, 0, 3), 1);
    EXPECT_NEAR(L, L0, 1e-6 * L0);
    EXPECT_NEAR(R, R0, 2e-3 * R0);
  }
  {
    double L = L0, R = R0;
    ASSERT_EQ(perturbf(M_for(1e-9), Mc, L, R, 0, 3), 1);
    EXPECT_NEAR(L, Lzhef(Mc), 1e-6 * Lzhef(Mc));
    EXPECT_NEAR(R, Rzhef(Mc), 1e-6 * Rzhef(Mc));
  }
  // A radius at or below R_c + 1e-10 becomes exactly R_c.
  {
    double L = L0, R = Rzhef(Mc);
    ASSERT_EQ(perturbf(M_for(0.5), Mc, L, R, 0, 3), 1);
    EXPECT_EQ(R, Rzhef(Mc));
  }
  // Below MHeF the bare core of a gap or giant star is a helium white dwarf.
  set_modstate_M0(1.0);
  {
    double L = 20, R = 0.5 * Rwdf(0.3, 10);
    ASSERT_EQ(perturbf(0.3 / (1 - 1e-9 / 5), 0.3, L, R, 0, 3), 1);
    EXPECT_EQ(R, Rwdf(0.3, 10));
    EXPECT_NEAR(L, Lwdf(0.3, 0, 10), 1e-6 * Lwdf(0.3, 0, 10));
  }
  // Pulsing AGB and helium giants: a carbon-oxygen white dwarf, of 1.0 Msun at or above MCh.
  {
    double L = 20, R = 0.5 * Rwdf(1.0, 11);
    ASSERT_EQ(perturbf(MCh / (1 - 1e-9 / 5), MCh, L, R, 0, 6), 1);
    EXPECT_EQ(R, Rwdf(1.0, 11));
  }
  {
    const double M = 1.0, Mcmax = Mcmaxhef(M);
    double L = 2e4, R = 0.5 * Rwdf(Mcmax, 11);
    ASSERT_EQ(perturbf(M, Mcmax * (1 - 1e-12), L, R, 0, 9), 1);
    EXPECT_EQ(R, Rwdf(Mcmax * (1 - 1e-12), 11));
  }
}

// Core helium burning and the early AGB: the bare core is a helium star at the same fraction of
// its life, or a helium giant of mass Mc,BAGB; finite in both.
TEST(CoreAge, PerturbationOfBurningAndEarlyAGBStars) {
  setup(0.02);
  for (int K : {4, 5}) {
    const double M0 = 5.0;
    set_modstate_M0(M0);
    const double Mc = Mcbagbf(M0);
    const double age = K == 4 ? theif(M0) + 0.5 * thef(M0) : tbagbf(M0) + 0.01;
    double L = 3000, R = 200;
    ASSERT_EQ(perturbf(Mc * (1 + 1e-4), Mc, L, R, age, K), 1) << K;
    EXPECT_TRUE(std::isfinite(L) && L > 0) << K;
    EXPECT_TRUE(std::isfinite(R) && R > 0) << K;
    EXPECT_LT(R, 200) << K;
  }
}

// A core above the mass has no envelope: the measure is taken as 0 after an error line, and
// the star takes its core's values instead of a NaN.
TEST(CoreAge, NegativeEnvelopeMeasureFallsBackToTheCore) {
  setup(0.02);
  set_modstate_M0(5.0);
  StreamCapture err;
  double L = 2000, R = 100;
  ASSERT_EQ(perturbf(0.99, 1.0, L, R, 0, 3), 1);
  EXPECT_EQ(L, Lzhef(1.0));
  EXPECT_EQ(R, Rzhef(1.0));
  EXPECT_NE(err.text().find("error: function perturbf(): envelope measure"), std::string::npos);
}

// Strict boundaries: mu = 1 exactly leaves the star alone; a radius exactly R_c + 1e-10 becomes
// R_c; |Mc - Mc,BAGB| must be below 1e-10 for the t_BAGB case.
TEST(CoreAge, StrictBoundaries) {
  setup(0.02);
  set_modstate_M0(5.0);
  double L = 1000, R = 50;  // L below 2800: k = 5; (5 - 4) / 5 * 5 = 1
  EXPECT_EQ(perturbf(5.0, 4.0, L, R, 0, 3), 0);
  EXPECT_EQ(L, 1000);
  const double Mc = 1.0, Rc = Rzhef(Mc);
  L = 1000;
  R = Rc + 1e-10;
  ASSERT_EQ(perturbf(1.1, Mc, L, R, 0, 3), 1);
  EXPECT_EQ(R, Rc);
  const double M0 = 1.0, x = Mcbagbf(M0);
  EXPECT_EQ(agef(x + 5e-11, M0, 3), tbagbf(M0));
  EXPECT_NE(agef(x - 2e-10, M0, 3), tbagbf(M0));
}
