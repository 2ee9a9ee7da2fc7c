// Tests of both stars over a step (with one or both stopping short, probes, phase ends, the
// tolerance of reaching the target, supernova counting) and the nudge after a type change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "binary/bookkeep.h"
#include "binary/bookkeep_detail.h"
#include "binary/kickgeom.h"
#include "binary/orbit.h"
#include "binary/rlofmarks.h"
#include "binary/roche.h"
#include "binary/stepstars.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "run/sncount.h"
#include "stages_support.h"
#include "star/evolve.h"
#include "star/mainseq.h"
#include "star/zconst.h"

TEST_F(Stages, StepBothReachTheTarget) {
  const sys_rec S0 = ms_pair(2.0, 1.0, 10.0, 0.5);
  const sys_rec S = step_stars(S0, 0);
  EXPECT_EQ(S.dt, 0.5);
  EXPECT_EQ(S.t, 10.0);
  expect_same_star(S.A, evolved(S0.A, 10.0, 10.5, 1));
  expect_same_star(S.B, evolved(S0.B, 10.0, 10.5, 1));
  EXPECT_EQ(S.A.tstar, 10.5);
  EXPECT_EQ(S.B.tstar, 10.5);
}

// A massive star without an imposed rate is stopped by its wind limit; the companion, whose
// imposed rate keeps the limit from stopping it, is re-evolved to the earlier time.
TEST_F(Stages, StepOneStopsShortShortensTheStepForBoth) {
  maxdM = 1e-6;
  for (const int stopper : {0, 1}) {
    sys_rec S0 = ms_pair(stopper == 0 ? 30.0 : 1.0, stopper == 0 ? 1.0 : 30.0, 5.0, 0.01);
    star_rec& other = stopper == 0 ? S0.B : S0.A;
    other.dMimp = 1e-3;
    const star_rec& lim0 = stopper == 0 ? S0.A : S0.B;
    const star_rec lim = evolved(lim0, 5.0, 5.01, 1);
    ASSERT_LT(lim.tstar, 5.01 - 1e-9) << "the test star must stop short";
    const sys_rec S = step_stars(S0, 0);
    EXPECT_EQ(S.dt, lim.tstar - 5.0) << stopper;
    EXPECT_LT(S.dt, 0.01);
    const star_rec& got_lim = stopper == 0 ? S.A : S.B;
    const star_rec& got_other = stopper == 0 ? S.B : S.A;
    expect_same_star(got_lim, lim);
    expect_same_star(got_other, evolved(other, 5.0, 5.0 + S.dt, 0));
    EXPECT_EQ(got_other.tstar, 5.0 + S.dt);
  }
}

TEST_F(Stages, StepBothStopShortTheEarlierWins) {
  maxdM = 1e-6;
  const sys_rec S0 = ms_pair(30.0, 60.0, 5.0, 0.01);
  const star_rec a1 = evolved(S0.A, 5.0, 5.01, 1), b1 = evolved(S0.B, 5.0, 5.01, 1);
  ASSERT_LT(a1.tstar, 5.01 - 1e-9);
  ASSERT_LT(b1.tstar, 5.01 - 1e-9);
  ASSERT_NE(a1.tstar, b1.tstar);
  const double dt = std::fmin(a1.tstar - 5.0, b1.tstar - 5.0);
  const sys_rec S = step_stars(S0, 0);
  EXPECT_EQ(S.dt, dt);
  expect_same_star(S.B, evolved(S0.B, 5.0, 5.0 + dt, 0));
  expect_same_star(S.A, evolved(S0.A, 5.0, 5.0 + dt, 0));
}

// A probe never stops short: both reach their target even under the tight limit.
TEST_F(Stages, StepProbeReachesTheTarget) {
  maxdM = 1e-4;
  const sys_rec S0 = ms_pair(30.0, 60.0, 5.0, 0.001);
  const sys_rec S = step_stars(S0, 1);
  EXPECT_EQ(S.dt, 0.001);
  EXPECT_NEAR(S.A.tstar, 5.001, 1e-9);
  EXPECT_NEAR(S.B.tstar, 5.001, 1e-9);
}

// A star whose main sequence ends inside the step goes on past it (here through the gap onto the
// giant branch) and does not shorten it.
TEST_F(Stages, StepPhaseEndInsideTheStepKeepsIt) {
  maxdR = 1e9;  // no radius limit: it would stop the star where its radius moves fast, at the end
  sys_rec S0 = ms_pair(2.0, 0.8, 5000.0, 20.0);
  S0.A.age = tmsf(2.0) - 0.5;
  S0.B.age = 5000.0;
  const star_rec a = evolved(S0.A, 5000.0, 5020.0, 1);
  ASSERT_GT(a.K, K_MS) << "the test star must leave the main sequence in the step";
  ASSERT_EQ(a.tstar, 5020.0);
  const sys_rec S = step_stars(S0, 0);
  EXPECT_EQ(S.A.K, a.K);
  EXPECT_EQ(S.dt, 20.0);
  EXPECT_EQ(S.A.tstar, 5020.0);
  EXPECT_EQ(S.B.tstar, 5020.0);
}

// Stars of type 18 come back with the time they were given, which lets the tolerance of
// reaching the target be set exactly.
TEST_F(Stages, StepToleranceOfReachingTheTarget) {
  struct Case { double offA, offB; double want_dt; };
  const Case cases[] = {
      {0.0, 0.0, 0.5},          {0.9e-9, 0.0, 0.5},  {0.0, -0.9e-9, 0.5},
      {-1.1e-9, 0.0, 0.5 - 1.1e-9}, {0.0, -3e-9, 0.5 - 3e-9}, {-2e-9, -3e-9, 0.5 - 3e-9},
  };
  for (const Case& c : cases) {
    sys_rec S0 = ms_pair(1.0, 1.0, 0.0, 0.5);
    S0.A.K = S0.B.K = K_PISN;
    S0.A.tstar = 0.5 + c.offA;
    S0.B.tstar = 0.5 + c.offB;
    const sys_rec S = step_stars(S0, 0);
    EXPECT_NEAR(S.dt, c.want_dt, 1e-15) << c.offA << " " << c.offB;
    if (std::fabs(c.offA) > 1e-9 || std::fabs(c.offB) > 1e-9) {
      EXPECT_EQ(S.A.tstar, S.dt);
      EXPECT_EQ(S.B.tstar, S.dt);
    } else {
      EXPECT_EQ(S.A.tstar, 0.5 + c.offA);
      EXPECT_EQ(S.B.tstar, 0.5 + c.offB);
    }
  }
}

// Supernovae are counted in the first pass only: a star re-evolved because its companion
// stopped short forms its remnant again without counting it twice.
TEST_F(Stages, StepCountsSupernovaeOnce) {
  maxdM = 1e-6;
  for (const double MB : {1.0, 30.0}) {
    clear_sn_counters();
    sys_rec S0 = ms_pair(20.0, MB, 5.0, 0.01);
    S0.A.K = K_REMNANT;
    S0.A.Kprev = K_TPAGB;
    S0.A.M = 15.0;
    S0.A.McHe = 7.0;
    S0.A.Mco = 5.0;
    S0.B.dMimp = MB < 2.0 ? 1e-3 : 0.0;  // the 30 Msun companion stops short
    const sys_rec S = step_stars(S0, 0);
    EXPECT_TRUE(is_nsbh(S.A));
    EXPECT_EQ(S.dt < 0.01, MB > 2.0);
    int n = 0;
    for (int i = 0; i < SN_BINS; ++i) n += sn_stripped[i] + sn_envelope[i] + sn_direct[i];
    EXPECT_EQ(n, 1) << MB;
  }
}

// A gain set at the end of the last step (a captured wind, an accretion rate) is held to what
// the companion lost over this one: nothing beside a white dwarf, which loses no mass; the
// companion's loss beside a star whose wind gave less than the rate asks; the rate itself where
// the loss covers it. The records keep the rates the step was given.
TEST_F(Stages, StepGainNeverExceedsTheCompanionsLoss) {
  struct Case {
    const char* what;
    double MA;    // the companion, star A (0: a white dwarf of 0.8 Msun)
    double gain;  // the rate star B was given, Msun/Myr
    int held;     // 0: the rate stands; 1: held to A's loss
  };
  const Case cases[] = {
      {"beside a white dwarf", 0.0, 50.0, 1},
      {"more than a massive star's wind gave", 40.0, 50.0, 1},
      {"within that wind", 40.0, 1e-3, 0},
      {"beside a star without wind", 1.0, 1e-3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys_rec S0 = ms_pair(c.MA > 0 ? c.MA : 1.0, 5.0, 5.0, 0.01);
    if (c.MA == 0) {
      S0.A.K = K_COWD;
      S0.A.M = 0.8;
      S0.A.dt = 1e50;
    }
    S0.B.dMimp = -c.gain;
    const sys_rec S = step_stars(S0, 0);
    ASSERT_EQ(S.dt, 0.01);
    const double lost = S0.A.M - S.A.M;
    EXPECT_GE(lost, 0.0);
    star_rec b = S0.B;
    if (c.held == 1) b.dMimp = lost > 0 ? -lost / S.dt : 0.0;
    star_rec want = evolved(b, 5.0, 5.01, 0);
    want.dMimp = -c.gain;
    expect_same_star(S.B, want);
    EXPECT_EQ(S.B.dMimp, -c.gain);
    EXPECT_EQ(S.A.dMimp, 0.0);
    // What B took beyond its own wind is at most what A lost.
    star_rec alone = S0.B;
    alone.dMimp = 0.0;
    EXPECT_LE(S.B.M - evolved(alone, 5.0, 5.01, 0).M, lost * (1 + 1e-9) + 1e-15);
  }
}

// --- the nudge after a type change ---

TEST_F(Stages, NudgeEvolvesBothOnWithoutImposedRate) {
  sys_rec S0 = ms_pair(2.0, 1.0, 10.0, 0.5);
  S0 = step_stars(S0, 0);
  S0.A.dMimp = 0.3;
  S0.B.dMimp = -0.2;
  S0.tprev = 10.0;
  const sys_rec S = nudge_stars(S0, 0);
  EXPECT_EQ(S.t, 10.0);
  EXPECT_EQ(S.tprev, 10.5);
  EXPECT_EQ(S.dt, 0.5 + 1e-12);
  EXPECT_EQ(S.A.dMimp, 0.3);
  EXPECT_EQ(S.B.dMimp, -0.2);
  star_rec a = S0.A, b = S0.B;
  a.dMimp = b.dMimp = 0.0;
  star_rec wa = evolved(a, 10.5, 10.5 + 1e-12, 0), wb = evolved(b, 10.5, 10.5 + 1e-12, 0);
  wa.dMimp = 0.3;
  wb.dMimp = -0.2;
  expect_same_star(S.A, wa);
  expect_same_star(S.B, wb);
  EXPECT_EQ(S.A.tstar, 10.5 + 1e-12);
}

TEST_F(Stages, NudgeFormsAPendingRemnantWithoutCountingIt) {
  clear_sn_counters();
  sys_rec S0 = ms_pair(20.0, 1.0, 5.0, 0.01);
  S0.A.K = K_REMNANT;
  S0.A.Kprev = K_TPAGB;
  S0.A.M = 15.0;
  S0.A.McHe = 7.0;
  S0.A.Mco = 5.0;
  S0.A.dMimp = 2.0;
  const sys_rec S = nudge_stars(S0, 0);
  EXPECT_TRUE(is_nsbh(S.A));
  EXPECT_EQ(S.A.dMimp, 2.0);
  int n = 0;
  for (int i = 0; i < SN_BINS; ++i) n += sn_stripped[i] + sn_envelope[i] + sn_direct[i];
  EXPECT_EQ(n, 0);
}

// --- helium-star snapshot ---
