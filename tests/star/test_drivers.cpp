// The phase drivers through star_evol: the maxdM cut and the pull-back of tstar, probes and
// imposed rates, the main-sequence clock under accretion, envelope loss in the gap, the gap
// to core helium burning above MFGB, the late AGB collapse and the helium-giant end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/drivers.h"
#include "star/evolve.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/teff.h"
#include "star/wind.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

star_rec zams_star(double M) {
  star_rec s = init_star(M, Rzamsf(M), 0.0);
  s.tstar = 0.0;
  return star_evol(s, 0.0, 1, 0);
}

star_rec evolve_to(star_rec s, double t_from, double t_to, int probe = 0) {
  s.tstar = t_to;
  return star_evol(s, t_from, 1, probe);
}

// A star of type K, mass M, effective initial mass M0 and phase clock age.
star_rec phase_star(int K, double M, double M0, double age) {
  star_rec s = init_star(M0, Rzamsf(M0), 0.0);
  s.K = K;
  s.M = M;
  s.M0 = M0;
  s.age = age;
  return s;
}

// Evolves in the steps the star suggests until its type changes; prev is the last state of the
// old type.
star_rec run_until_type_changes(star_rec s, double t, star_rec& prev) {
  const int K0 = s.K;
  for (int n = 0; n < 200000 && s.K == K0; n++) {
    prev = s;
    s = evolve_to(s, t, t + s.dt);
    t = s.tstar;
  }
  return s;
}

}  // namespace

TEST(Drivers, MaxdMCutPullsTargetBack) {
  reset_at_metallicity(0.02);
  WIND = 1;
  WIND1 = 1e4;  // a wind far above maxdM * M per step
  const star_rec s = zams_star(30.0);
  const double T = tmsf(30.0);
  const double h0 = delms * T;
  // The first sub-step's loss, as the driver sees it.
  mstate.dMimp_yr = 0.0;
  mstate.probe = 0;
  const double dM0 = windf(s.M, s.L, s.R, 0.0, 1) * 1e6 * h0;
  ASSERT_GT(dM0, maxdM * s.M);
  const star_rec o = evolve_to(s, 0.0, 2.0 * h0);
  EXPECT_NEAR(o.tstar, h0 * maxdM * s.M / dM0, 1e-12 * h0);
  EXPECT_NEAR(o.M, s.M - maxdM * s.M, 1e-12);
  EXPECT_EQ(o.K, 1);
  // In a probe the wind is off: the star reaches its target.
  const star_rec p = evolve_to(s, 0.0, 2.0 * h0, 1);
  EXPECT_EQ(p.tstar, 2.0 * h0);
  EXPECT_EQ(p.M, s.M);
  // With an imposed rate the cut only subdivides: the target is reached.
  WIND1 = 1.0;
  star_rec q0 = s;
  q0.dMimp = 10.0;  // 10 Msun/Myr: above maxdM * M in the first sub-step
  const star_rec q = evolve_to(q0, 0.0, 2.0 * h0);
  EXPECT_NEAR(q.tstar, 2.0 * h0, 1e-9);
  EXPECT_LT(q.M, s.M - 10.0 * 2.0 * h0 + 1e-9);
  EXPECT_GT(q.M, s.M - 10.0 * 2.0 * h0 - 0.1);
}

TEST(Drivers, RadiusHalvingLimitsOnlyWithoutImposedRate) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e-4;  // the first sub-step changes the radius by more than this
  const star_rec s = evolve_to(zams_star(5.0), 0.0, 0.5 * tmsf(5.0));
  ASSERT_LT(s.tstar, 0.5 * tmsf(5.0));  // limited: the star stopped short
  const double t0 = s.tstar;
  const double target = t0 + 0.1 * tmsf(5.0);
  const star_rec o = evolve_to(s, t0, target);
  EXPECT_LT(o.tstar, target);
  EXPECT_GT(o.tstar, t0);
  EXPECT_NEAR(o.age, o.tstar, 1e-9 * o.tstar);  // constant mass: the clock is the time
  const star_rec p = evolve_to(s, t0, target, 1);
  EXPECT_EQ(p.tstar, target);
  EXPECT_NEAR(p.age, target, 1e-9 * target);
}

TEST(Drivers, MainSequenceClockUnderAccretion) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  // gain: fraction of the mass gained in the one sub-step (negative: lost). Only an accreting
  // star whose new mass lies outside the open window 0.35..1.25 has its clock scaled.
  struct Case { double M, gain; int scaled; };
  const Case cases[] = {{1.0, 1e-3, 0},    {0.3, 1e-3, 1},    {2.0, 1e-3, 1},    {1.0, -1e-3, 0},
                        {0.3, -1e-3, 0},   {2.0, -1e-3, 0},   {1.2485, 8e-4, 0}, {1.2495, 8e-4, 1},
                        {0.3498, 8e-4, 0}, {0.3494, 8e-4, 1}};
  for (const auto& c : cases) {
    star_rec s = evolve_to(zams_star(c.M), 0.0, 0.3 * tmsf(c.M));
    while (s.tstar < 0.3 * tmsf(c.M) - 1e-9) s = evolve_to(s, s.tstar, 0.3 * tmsf(c.M));
    const double t0 = s.tstar;
    const double h = 1e-4 * tmsf(c.M);  // one sub-step
    s.dMimp = -c.gain * c.M / h;
    const star_rec o = evolve_to(s, t0, t0 + h);
    const double Mn = s.M + c.gain * c.M;
    ASSERT_NEAR(o.M, Mn, 1e-12);
    ASSERT_TRUE(std::fabs(Mn - 1.25) > 1e-6 && std::fabs(Mn - 0.35) > 1e-6);
    const double f = c.scaled ? s.M / Mn : 1.0;
    EXPECT_NEAR(o.age, tmsf(Mn) / tmsf(s.M) * f * (s.age + h), 1e-9 * o.age) << c.M << " " << c.gain;
    EXPECT_EQ(o.M0, o.M);
  }
}

TEST(Drivers, RadiusHalvedAtMostSixTimes) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e-14;  // every radius change is too large
  const star_rec s = zams_star(5.0);
  const double h0 = delms * tmsf(5.0);
  // Six halvings, then the seventh trial is taken whatever the radius did; the star is
  // limited and stops there.
  const star_rec o = evolve_to(s, 0.0, h0);
  EXPECT_NEAR(o.tstar, h0 / 64.0, 1e-12 * h0);
  EXPECT_NEAR(o.age, h0 / 64.0, 1e-12 * h0);
  // With an imposed rate the halvings only subdivide: the target is reached.
  star_rec q = s;
  q.dMimp = 1e-3;
  const star_rec p = evolve_to(q, 0.0, h0 / 8.0);
  EXPECT_NEAR(p.tstar, h0 / 8.0, 1e-12 * h0);
}

// A phase ending exactly at the target hands over in the same call, with the next phase's
// clock at 0 and the first step the next phase asks for; the next driver does not run.
TEST(Drivers, PhaseEndingAtTargetHandsOverWithItsStep) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  const double tB2 = tbgbf(2.0);
  const double tinf2 = (txgbf(2.0) >= tB2) ? tinf1gbf(2.0) : tinf2gbf(2.0);
  const double tA3 = tbagbf(3.0);
  const double tinfA3 = (txagbf(3.0) >= tA3) ? tinf1agbf(3.0) : tinf2agbf(3.0);
  const double tHe3 = themsf(3.0);
  const double tinfH3 = (txhegbf(3.0) >= tHe3) ? tinf1hegbf(3.0) : tinf2hegbf(3.0);
  struct Case { int K; double M, M0, span; int want; double dt; };
  const Case cases[] = {
      {1, 2.0, 2.0, tmsf(2.0), 2, delhg * thgf(2.0)},
      {2, 2.0, 2.0, thgf(2.0), 3, std::min(delrg * (tinf2 - tB2), theif(2.0) - tB2)},
      {2, 15.0, 15.0, thgf(15.0), 4, delhe * thef(15.0)},                    // above MFGB
      {3, 0.9, 1.0, theif(1.0) - tbgbf(1.0), 4, delhe * thef(0.9)},          // degenerate core: M
      {3, 2.8, 3.0, theif(3.0) - tbgbf(3.0), 4, delhe * thef(3.0)},          // above MHeF: M0
      {4, 3.0, 3.0, thef(3.0), 5, delag * (tinfA3 - tA3)},
      {7, 3.0, 3.0, themsf(3.0), 8, delrg * (tinfH3 - tHe3)},
  };
  for (const auto& c : cases) {
    const star_rec s = phase_star(c.K, c.M, c.M0, 0.0);
    const star_rec o = evolve_to(s, 10.0, 10.0 + c.span);
    EXPECT_EQ(o.K, c.want) << c.K << " " << c.M;
    EXPECT_EQ(o.age, 0.0) << c.K << " " << c.M;
    EXPECT_EQ(o.dt, c.dt) << c.K << " " << c.M;
    EXPECT_EQ(o.tstar, 10.0 + c.span) << c.K << " " << c.M;
    if (c.K == 7) {
      EXPECT_EQ(o.age0, themsf(3.0));
    }
  }
}

// With a step fraction far above 1 the step a phase suggests for the next one ends at the next
// one's end, and so does a new star's first: not 1e300 phase lengths (an infinite step, which a
// star alone then took). Just above 1 the step passes the end by no more than rounding: left.
TEST(Drivers, SuggestedStepOfTheNextPhaseEndsAtItsEnd) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  struct Case { int K; double M, M0, span, del; int want; double dt; };
  const Case cases[] = {
      {1, 2.0, 2.0, tmsf(2.0), 1e300, 2, thgf(2.0)},
      {1, 2.0, 2.0, tmsf(2.0), 3.0, 2, thgf(2.0)},
      {1, 2.0, 2.0, tmsf(2.0), 1.0 + 1e-12, 2, (1.0 + 1e-12) * thgf(2.0)},
      {2, 15.0, 15.0, thgf(15.0), 1e300, 4, thef(15.0)},
      {3, 0.9, 1.0, theif(1.0) - tbgbf(1.0), 1e300, 4, thef(0.9)},
      {3, 2.8, 3.0, theif(3.0) - tbgbf(3.0), 1e300, 4, thef(3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.K) + " " + std::to_string(c.M) + " del " + std::to_string(c.del));
    delhg = delhe = c.del;
    const star_rec s = phase_star(c.K, c.M, c.M0, 0.0);
    const star_rec o = evolve_to(s, 10.0, 10.0 + c.span);
    EXPECT_EQ(o.K, c.want);
    EXPECT_EQ(o.dt, c.dt);
  }
  for (const double del : {0.01, 1e300}) {
    delms = del;
    EXPECT_EQ(init_star(5.0, Rzamsf(5.0), 0.0).dt, del < 1 ? del * tmsf(5.0) : tmsf(5.0)) << del;
  }
}

TEST(Drivers, GiantBranchOfZeroLengthHandsToHeliumBurning) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  ASSERT_LT(theif(15.0) - tbgbf(15.0), 1e-10);
  const star_rec s = phase_star(3, 15.0, 15.0, 0.0);
  testing::internal::CaptureStderr();
  const star_rec o = evolve_to(s, 10.0, 10.001);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: I should not be in RGf()\n");
  // Core helium burning starts its own clock in the same call.
  EXPECT_EQ(o.K, 4);
  EXPECT_NEAR(o.age, theif(15.0) + 0.001, 1e-9);
  EXPECT_EQ(o.tstar, 10.001);
}

TEST(Drivers, GapCoreAboveBaseOfGiantBranchFreezesM0) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  const double M = 3.0;
  const double age = tmsf(M) + 0.95 * thgf(M);
  star_rec s = phase_star(2, M, M, age);
  s.Mc = Mchgf(M, age);
  s.flaghg = 0;
  // The first sub-step loses maxdM * M: its core then exceeds the base-of-giant-branch core
  // of the lower mass.
  ASSERT_GT(s.Mc, Mcbgbf((1.0 - maxdM) * M));
  s.dMimp = 100.0;
  const star_rec o = evolve_to(s, 10.0, 10.001);
  EXPECT_EQ(o.flaghg, 1);
  EXPECT_EQ(o.M0, M);  // the mass before that sub-step
  EXPECT_EQ(o.K, 2);
  EXPECT_LT(o.M, M);
  // Without the loss the core stays below its base-of-giant-branch value: M0 follows M.
  s.dMimp = 0.0;
  const star_rec p = evolve_to(s, 10.0, 10.001);
  EXPECT_EQ(p.flaghg, 0);
}

TEST(Drivers, GiantEnvelopeLossByInitialMass) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  for (double M0 : {1.0, 3.0}) {
    const double tB = tbgbf(M0), tI = theif(M0);
    const double age = tB + 0.5 * (tI - tB);
    const double M = Mcrgbf(M0, age) * 1.00001;  // almost no envelope left
    const star_rec o = evolve_to(phase_star(3, M, M0, age), 10.0, 10.0 + (tI - tB));
    if (M0 <= MHeF) {
      EXPECT_EQ(o.K, 10);
      EXPECT_EQ(o.Kprev, 3);
      EXPECT_EQ(o.M, M);  // the helium core is the whole star
      EXPECT_EQ(o.McHe, M);
    } else {
      EXPECT_EQ(o.K, 7);
      EXPECT_EQ(o.M0, M);  // a naked helium star of its current mass
    }
  }
}

TEST(Drivers, HeliumBurningEntryResetsM0OfDegenerateCores) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  struct Case { double M, M0, want; };
  const Case cases[] = {{0.8, 1.0, 0.8}, {2.5, 3.0, 3.0}};
  for (const auto& c : cases) {
    const star_rec o = evolve_to(phase_star(4, c.M, c.M0, 0.0), 10.0, 10.001);
    EXPECT_EQ(o.K, 4);
    EXPECT_EQ(o.M0, c.want) << c.M0;
    EXPECT_NEAR(o.age, theif(c.want) + 0.001, 1e-9);
  }
}

TEST(Drivers, HeliumBurningStrippedToCoreBecomesHeliumStar) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  const double M0 = 3.0, tI = theif(M0), T = thef(M0);
  const double age = tI + 0.5 * T;
  star_rec s = evolve_to(phase_star(4, M0, M0, age), 10.0, 10.0);
  ASSERT_EQ(s.K, 4);
  s.M = s.Mc * 1.00001;
  const double M = s.M;
  const star_rec o = evolve_to(s, 10.0, 11.0);
  EXPECT_EQ(o.K, 7);
  EXPECT_EQ(o.age0, themsf(M) * (age - tI) / T);  // the burnt fraction of its helium life
  EXPECT_EQ(o.M0, M);
  EXPECT_NEAR(o.age, o.age0 + 1.0, 1e-9);  // the helium main sequence ran on in the same call
}

TEST(Drivers, EarlyAgbEndByHeliumCore) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  // Helium core at most 0.8: the branch ends when the carbon-oxygen core reaches it.
  star_rec prev;
  ASSERT_LE(Mcbagbf(3.0), 0.8);
  star_rec o = run_until_type_changes(phase_star(5, 3.0, 3.0, 0.0), 100.0, prev);
  EXPECT_EQ(o.K, 6);
  EXPECT_GE(o.Mco, Mcbagbf(3.0));
  // Between 0.8 and 2.25: at the second dredge-up.
  ASSERT_GT(Mcbagbf(5.0), 0.8);
  o = run_until_type_changes(phase_star(5, 5.0, 5.0, 0.0), 100.0, prev);
  EXPECT_EQ(o.K, 6);
  EXPECT_LE(prev.age, tduf(5.0) + 1e-10);
  EXPECT_GE(o.age, tduf(5.0) - 1e-10);
  // In the electron-capture window with a carbon-oxygen core above 1.38: the supernova takes
  // the post-dredge-up core as its helium core.
  ASSERT_TRUE(Mcbagbf(8.0) >= 1.83 && Mcbagbf(8.0) <= 2.25);
  o = run_until_type_changes(phase_star(5, 8.0, 8.0, 0.0), 100.0, prev);
  EXPECT_EQ(o.K, 13);
  EXPECT_EQ(o.Kprev, 5);
  EXPECT_EQ(o.M, 1.26);
  EXPECT_EQ(o.nsform, 1);
  EXPECT_EQ(o.McHe, Mcduf(8.0));
  EXPECT_GT(o.Mco, 1.38);
  // In the window but with a post-dredge-up core below 1.38: the pulsing branch ends when its
  // core passes 1.38, in an electron-capture supernova with both cores equal.
  ASSERT_TRUE(Mcbagbf(7.5) >= 1.83 && Mcbagbf(7.5) <= 2.25 && Mcduf(7.5) < 1.38);
  o = run_until_type_changes(phase_star(5, 7.5, 7.5, 0.0), 100.0, prev);
  ASSERT_EQ(o.K, 6);
  o = run_until_type_changes(o, o.tstar, prev);
  EXPECT_EQ(o.K, 13);
  EXPECT_EQ(o.Kprev, 6);
  EXPECT_EQ(o.nsform, 1);
  EXPECT_GT(o.Mco, 1.38);
  // Tested at the top of a sub-step: a core that passed 1.38 at the end of the last call
  // collapses at once, with no further sub-step.
  EXPECT_TRUE(prev.Mco <= 1.38 || o.Mco == prev.Mco) << prev.Mco << " " << o.Mco;
  EXPECT_EQ(o.McHe, o.Mco);
  // Helium core of 2.25 or more: the branch runs until the supernova core; the collapse takes
  // the base-of-branch helium core.
  const double M0 = 10.0;
  ASSERT_GE(Mcbagbf(M0), 2.25);
  o = run_until_type_changes(phase_star(5, M0, M0, 0.0), 100.0, prev);
  EXPECT_EQ(o.Kprev, 5);
  EXPECT_TRUE(o.K == 13 || o.K == 14);
  EXPECT_EQ(o.McHe, Mcbagbf(M0));
  EXPECT_GE(o.Mco, Mcsnf(Mcbagbf(M0), Mcagbf(M0, tbagbf(M0))));
}

TEST(Drivers, EarlyAgbEnvelopeLossMakesHeliumGiant) {
  reset_at_metallicity(0.02);
  const double M0 = 5.0, McB = Mcbagbf(M0);
  star_rec s = phase_star(5, McB * 1.001, M0, 0.0);
  s.dMimp = 1.0;  // the first sub-step takes the mass below the helium core
  const double M = s.M;
  const star_rec o = evolve_to(s, 100.0, 100.01);
  EXPECT_TRUE(o.K == 8 || o.K == 9);
  // The age of a helium giant of its mass whose core is the carbon-oxygen core.
  EXPECT_EQ(o.age0, thegbf(M, Mcagbf(M0, tbagbf(M0))));
  EXPECT_EQ(o.M0, M);
  EXPECT_EQ(o.tstar, 100.01);
}

TEST(Drivers, HeliumGiantElectronCaptureKeepsTrialMass) {
  reset_at_metallicity(0.02);
  maxdR = 1e9;
  const double M = 2.0;
  const star_rec s = phase_star(9, M, M, thegbf(M, 1.3799));
  // With winds: the helium core handed on is the trial mass, below the accepted mass.
  const star_rec o = evolve_to(s, 100.0, 101.0);
  EXPECT_EQ(o.K, 13);
  EXPECT_EQ(o.M, 1.26);
  EXPECT_EQ(o.nsform, 1);
  EXPECT_EQ(o.Kprev, 9);
  EXPECT_EQ(o.Mpre, M);
  EXPECT_LT(o.McHe, M);
  EXPECT_GE(o.McHe, (1.0 - maxdM) * M - 1e-12);
  EXPECT_GT(o.Mco, 1.38);
  WIND1 = WIND2 = 0.0;
  const star_rec p = evolve_to(s, 100.0, 101.0);
  EXPECT_EQ(p.K, 13);
  EXPECT_EQ(p.McHe, M);
  // The window 1.83..2.25 of the helium-star mass is closed at both ends.
  struct Case { double M0; int ec; };
  const Case cases[] = {{1.8299, 0}, {1.83, 1}, {2.25, 1}, {2.2501, 0}};
  for (const auto& c : cases) {
    const star_rec o2 = evolve_to(phase_star(9, c.M0, c.M0, thegbf(c.M0, 1.3799)), 100.0, 100.01);
    EXPECT_EQ(o2.K == 13 && o2.nsform == 1, c.ec == 1) << c.M0 << " K=" << o2.K;
  }
}

// A helium giant in the electron-capture window whose one long sub-step takes its core past
// 1.38 Msun and past its own mass has lost its envelope first: it leaves a white dwarf of its
// mass, not a neutron star of 1.26 Msun heavier than itself.
TEST(Drivers, HeliumGiantCoreOutgrowingTheStarIsNoElectronCapture) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  delrg = 1.0;  // the first sub-step reaches the end of the branch's clock
  const double M0 = 2.0;
  for (double M : {1.2, 1.0}) {
    SCOPED_TRACE(M);
    const star_rec s = phase_star(8, M, M0, thegbf(M0, 0.85));
    const star_rec o = evolve_to(s, 100.0, 200.0);
    EXPECT_LE(o.M, M);
    EXPECT_EQ(o.K, M > 1.08 ? 12 : 11);
    EXPECT_EQ(o.M, M);
  }
}

// The first sub-step of a phase step, like every later one, ends at the end of its phase: a star
// 0.2% of its phase short of the end, evolved over 0.3% of it, crosses into the next phase at
// the end; it does not stay in its phase with a clock past the end. With no wind and no radius
// limit the next phase's clock runs with the time, so it shows where the crossing was.
TEST(Drivers, FirstSubStepEndsAtThePhaseEnd) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  struct Case {
    const char* what;
    int K;
    double M, age, span;  // span: the phase's length
    int next;
    double next_age;  // the next phase's clock where it starts
  };
  const double M = 5.0;
  const Case cases[] = {
      {"main sequence", 1, M, 0.998 * tmsf(M), tmsf(M), 2, tmsf(M)},
      {"Hertzsprung gap", 2, M, tmsf(M) + 0.998 * thgf(M), thgf(M), 3, tbgbf(M)},
      {"naked helium main sequence", 7, 3.0, 0.998 * themsf(3.0), themsf(3.0), 8, themsf(3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    star_rec s = phase_star(c.K, c.M, c.M, c.age);
    s.age0 = 0.0;
    const star_rec o = evolve_to(s, 10.0, 10.0 + 0.003 * c.span);
    EXPECT_EQ(o.K, c.next);
    EXPECT_NEAR(o.age, c.next_age + 0.001 * c.span, 1e-9 * c.span);
    EXPECT_NEAR(o.tstar, 10.0 + 0.003 * c.span, 1e-12);
  }
}

// The first sub-step of a phase step, driver by driver, started just before the phase end (a
// thousandth of the phase left) and one rounding unit before it: over the time left to the end
// as a step that was meant to land there would give it (passing the end by rounding), a little
// past the end (a millionth of the phase) and far past it, with the step fraction at its
// default, at 1 and at its bound, in a probe and not. Outside a probe the sub-step is min(del x
// T, time left) itself wherever that passes the end by no more than 1e-9 of the phase (exactly,
// at every fraction, over the time to the end), and else ends at the end; in a probe it is the
// whole interval (the frozen gap's min(del x T, time left) also there). No wind and no radius
// limit: the first sub-step is the one taken, and the time the driver reached shows it.
TEST(Drivers, FirstSubStepPassesThePhaseEndByRoundingAtMost) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  enum { MS, HG_FOLLOWS, HG_FROZEN, HEMS };
  const char* names[] = {"main sequence", "gap, M0 following", "gap, M0 frozen", "naked helium main sequence"};
  const double t0 = 10.0;
  for (int phase : {MS, HG_FOLLOWS, HG_FROZEN, HEMS}) {
    const double M = phase == HEMS ? 3.0 : 5.0, M0 = phase == HG_FROZEN ? 5.1 : M;
    // T: the duration the step fraction takes; E: the clock's end.
    const double T = phase == MS ? tmsf(M) : phase == HEMS ? themsf(M) : thgf(M0);
    const double E = phase == MS ? T : phase == HEMS ? T : tmsf(M0) + thgf(M0);
    for (const double before : {1e-3 * T, E - std::nextafter(E, 0.0)}) {
      const double age = E - before, left = std::max(E - age, 1e-11);
      for (const double del : {0.01, 1.0, 1e300}) {
        for (const int probe : {0, 1}) {
          const double landing = std::nextafter(t0 + left, HUGE_VAL) - t0;
          for (const double span : {landing, left + 1e-6 * T, 10.0 * T}) {
            if (probe && span > T) continue;  // a probe over a whole phase: the fits far past it
            SCOPED_TRACE(std::string(names[phase]) + ", " + std::to_string(before / T) + " of the phase left, del " +
                         std::to_string(del) + (probe ? ", probe" : "") + ", interval " + std::to_string(span / T));
            delms = delhg = del;
            mstate.Mzams = M0;
            mstate.M0 = M0;
            mstate.t_from = t0;
            mstate.tstar = t0 + span;
            mstate.age = age;
            mstate.Mc = phase == HG_FOLLOWS || phase == HG_FROZEN ? Mchgf(M0, age) : 0.0;
            mstate.flaghg = phase == HG_FROZEN ? 1 : 0;
            mstate.dt = 0.0;
            mstate.Mpre = 0.0;
            mstate.dMimp_yr = 0.0;
            mstate.probe = probe;
            mstate.count_sn = 0;
            double m = M, t = t0, McHe = 0.0, Mco = 0.0, age0 = 0.0;
            int Kprev = 1, done = 0;
            if (phase == MS) MSf(m, t, McHe, Mco, done);
            if (phase == HG_FOLLOWS || phase == HG_FROZEN) HGf(m, t, age0, McHe, Mco, Kprev, done);
            if (phase == HEMS) HeMSf(m, t, age0, McHe, Mco, done);
            // The uncut first sub-step: the whole interval in a probe (but the frozen gap's).
            const double uncut = probe && phase != HG_FROZEN ? span : std::min(del * T, span);
            const double want = !probe && uncut > left + 1e-9 * T ? left : uncut;
            EXPECT_EQ(t, t0 + want);
            if (!probe) {
              EXPECT_LE(t - t0, left + 1e-9 * T);
            }
            if (span == landing) {
              EXPECT_EQ(t, t0 + uncut);
            }
            // And the star of that state through star_evol, into the next phase where it gets
            // there: a positive radius and a finite temperature.
            star_rec st = phase_star(phase == MS ? 1 : phase == HEMS ? 7 : 2, M, M0, age);
            st.Mc = mstate.Mc = phase == HG_FOLLOWS || phase == HG_FROZEN ? Mchgf(M0, age) : 0.0;
            st.flaghg = phase == HG_FROZEN ? 1 : 0;
            const star_rec o = evolve_to(st, t0, t0 + span, probe);
            EXPECT_GT(o.R, 0.0) << "type " << o.K;
            EXPECT_TRUE(std::isfinite(Tefff(o.L, o.R))) << "type " << o.K;
          }
        }
      }
    }
  }
}

// Step fractions far above 1 (every step key at its bound) at the ends of the metallicity range
// and beyond its top (0.1, where the fits were once taken): a long first sub-step no longer
// takes a star's fits beyond its phase, where the naked helium main sequence has radii below 0
// and a main-sequence star of 40 Msun at ZZ 0.1 a radius of 0 (an infinite temperature).
TEST(Drivers, StepKeysAtTheirBoundsKeepRadiiPositive) {
  struct Case {
    double Z;
    int K;
    double M, t;  // the interval of the call, from 0
  };
  const Case cases[] = {{0.0001, 7, 12.07, 100.0}, {0.0001, 7, 20.0, 100.0}, {0.1, 1, 40.6, 18.8},
                        {0.1, 7, 12.07, 100.0},    {0.02, 7, 12.07, 100.0},  {0.0001, 1, 40.6, 18.8},
                        {0.06, 1, 40.6, 18.8},     {0.06, 7, 12.07, 100.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Z) + " " + std::to_string(c.K) + " " + std::to_string(c.M));
    reset_at_metallicity(c.Z);
    delms = delhg = delhe = 1e300;
    delrg = delag = maxdR = 1.0;
    maxdM = 0.9;
    star_rec s = c.K == 1 ? zams_star(c.M) : phase_star(c.K, c.M, c.M, 0.0);
    double t = 0.0;
    for (int n = 0; n < 50 && t < c.t - 1e-9 && s.K <= 9; ++n) {
      s = evolve_to(s, t, c.t);
      t = s.tstar;
      EXPECT_GT(s.R, 0.0) << "type " << s.K << " at " << t;
      EXPECT_TRUE(std::isfinite(Tefff(s.L, s.R))) << "type " << s.K << " at " << t;
    }
  }
}

TEST(Drivers, TypeZeroAccretingPastLimitChangesNextCall) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  star_rec s = zams_star(0.69);
  EXPECT_EQ(s.K, 1);  // the record's type; the driver decides at its first call
  s = evolve_to(s, 0.0, 1.0);
  EXPECT_EQ(s.K, 0);
  s.dMimp = -0.02;  // 0.02 Msun/Myr
  s = evolve_to(s, 1.0, 2.0);
  EXPECT_GT(s.M, 0.7);
  EXPECT_EQ(s.K, 0);
  s.dMimp = 0.0;
  s = evolve_to(s, s.tstar, s.tstar + 1.0);
  EXPECT_EQ(s.K, 1);
}

TEST(Drivers, AboveMfgbSkipsGiantBranch) {
  for (double Z : {0.02, 0.001}) {
    reset_at_metallicity(Z);
    WIND1 = WIND2 = 0.0;
    const double M = 1.3 * MFGB;
    star_rec s = init_star(M, Rzamsf(M), 0.0);
    std::set<int> seen;
    double t = 0.0;
    while (t < 1.2 * tbgbf(M) && s.K < 5) {
      s = evolve_to(s, t, std::min(t + s.dt, 1.2 * tbgbf(M)));
      t = s.tstar;
      seen.insert(s.K);
    }
    EXPECT_EQ(seen.count(3), 0u) << Z;
    EXPECT_EQ(seen.count(2), 1u) << Z;
    EXPECT_EQ(seen.count(4), 1u) << Z;
    // Below MFGB the giant branch is climbed.
    const double m = 0.7 * MFGB;
    s = init_star(m, Rzamsf(m), 0.0);
    t = 0.0;
    seen.clear();
    while (t < 1.0005 * tbgbf(m) && s.K < 4) {
      s = evolve_to(s, t, std::min(t + s.dt, 1.0005 * tbgbf(m)));
      t = s.tstar;
      seen.insert(s.K);
    }
    EXPECT_EQ(seen.count(3), 1u) << Z;
  }
}

TEST(Drivers, GapEnvelopeLossByInitialMass) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  struct Case { double M0; int want; };
  const Case cases[] = {{1.0, 10}, {3.0, 7}};
  for (const auto& c : cases) {
    star_rec s = zams_star(c.M0);
    s.K = 2;
    s.flaghg = 1;  // M0 frozen
    s.M0 = c.M0;
    s.age = tmsf(c.M0) + 0.5 * thgf(c.M0);
    s.Mc = Mchgf(c.M0, s.age);
    s.M = s.Mc * 1.00001;  // almost no envelope left
    const double M = s.M;
    const star_rec o = evolve_to(s, 100.0, 100.0 + thgf(c.M0));
    EXPECT_EQ(o.K, c.want) << c.M0;
    if (c.want == 10) {
      EXPECT_NEAR(o.M, M, 1e-12);  // the helium core is the whole star
      EXPECT_EQ(o.Kprev, 2);
      EXPECT_EQ(o.dt, 1e50);
    } else {
      EXPECT_NEAR(o.M0, M, 1e-12);  // a naked helium star of its current mass
    }
  }
}

TEST(Drivers, MassiveStarLateOnPulsingBranchCollapsesNextCall) {
  reset_at_metallicity(0.02);
  star_rec s = zams_star(5.0);
  s.Mzams = 35.0;
  s.K = 6;
  s.M0 = 5.0;
  s.M = 5.0;
  s.age = tduf(5.0) * 1.0001;
  s.L = 1234.5;
  s.R = 321.0;
  const star_rec o = evolve_to(s, 10.0, 10.5);
  EXPECT_EQ(o.K, -1);
  EXPECT_EQ(o.Kprev, 6);
  EXPECT_EQ(o.tstar, 10.5);
  // No stage finished this call: the star keeps its own luminosity and radius.
  EXPECT_EQ(o.L, 1234.5);
  EXPECT_EQ(o.R, 321.0);
  EXPECT_NEAR(o.McHe, Mctp3duf(5.0, s.age), 1e-12);
  const star_rec p = evolve_to(o, 10.5, 11.0);
  EXPECT_EQ(p.K, 11);  // a core below MCh outside the electron-capture window
  EXPECT_NEAR(p.M, o.McHe, 1e-12);
  // Born below 30 Msun it stays on the branch.
  s.Mzams = 5.0;
  const star_rec q = evolve_to(s, 10.0, 10.5);
  EXPECT_EQ(q.K, 6);
  // Both limits are strict: born at exactly 30 Msun it stays; starting at exactly 8 Myr it
  // takes one more sub-step before it collapses.
  s.Mzams = 30.0;
  EXPECT_EQ(evolve_to(s, 10.0, 10.5).K, 6);
  s.Mzams = 30.0001;
  const star_rec at8 = evolve_to(s, 8.0, 8.5);
  EXPECT_EQ(at8.K, -1);
  EXPECT_GT(at8.McHe, Mctp3duf(5.0, s.age));
  const star_rec past8 = evolve_to(s, 8.0001, 8.5);
  EXPECT_EQ(past8.K, -1);
  EXPECT_EQ(past8.McHe, Mctp3duf(5.0, s.age));
}

TEST(Drivers, HeliumGiantPastClockEndFormsRemnant) {
  reset_at_metallicity(0.02);
  star_rec s = zams_star(1.0);
  s.K = 8;
  s.M0 = 1.0;
  s.M = 1.0;
  s.age = tinf2hegbf(1.0) + 1.0;
  const star_rec o = evolve_to(s, 0.0, 1.0);
  EXPECT_EQ(o.K, 11);
  EXPECT_EQ(o.Kprev, 8);
  EXPECT_NEAR(o.M, 1.0, 1e-12);
  EXPECT_NEAR(o.Mco, 1.0, 1e-12);
}

TEST(Drivers, HeliumMainSequenceRejuvenatedByAccretion) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  for (double M : {0.8, 5.0}) {
    star_rec s = zams_star(M);
    s.K = 7;
    s.M0 = M;
    s.age = 0.4 * themsf(M);
    s.age0 = 0.0;
    const double h = 1e-5 * themsf(M);
    s.dMimp = -1e-4 * M / h;
    const star_rec o = evolve_to(s, 50.0, 50.0 + h);
    const double Mn = M + 1e-4 * M;
    ASSERT_NEAR(o.M, Mn, 1e-12);
    EXPECT_EQ(o.K, 7);
    EXPECT_NEAR(o.age, themsf(Mn) / themsf(M) * (M / Mn) * (s.age + h), 1e-9 * o.age) << M;
  }
}

// A phase step that cannot end stops at the loop bound with one error line naming the driver and
// the system, and the call comes back at the time reached. Here a helium giant whose wind factor
// is not a number (its mass becomes none), then probed towards a time that is not a number, as
// the overflow stage does once the system's time is none: the probe's one sub-step is not a
// number, nor is the clock after it, and the driver (which has no clock end) would go on for ever.
TEST(Drivers, SpinningPhaseStepEndsAtTheLoopBound) {
  reset_at_metallicity(0.02);
  RandomKeep keep;
  iidd_old = 4711;
  StreamCapture err;
  WIND2 = std::nan("");
  const double M = 2.0;
  star_rec s = evolve_to(phase_star(9, M, M, thegbf(M, 0.5)), 100.0, 101.0);
  ASSERT_TRUE(std::isnan(s.M));
  EXPECT_EQ(err.text(), "");
  const double t = s.tstar;
  s = evolve_to(s, t, std::nan(""), 1);
  const std::string text = err.text();
  EXPECT_EQ(text.rfind("error: function HeGf(): more than 1000000 sub-step trials in one phase step", 0), 0u) << text;
  EXPECT_NE(text.find(": iidd: 4711\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(s.K, 9);
}
