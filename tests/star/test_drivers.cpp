// The phase drivers through star_evol: the maxdM cut and the pull-back of tstar, probes and
// imposed rates, the main-sequence clock under accretion, envelope loss in the gap, the gap
// to core helium burning above MFGB, the late AGB collapse and the helium-giant end.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "run/params.h"
#include "run/records.h"
#include "star/agb.h"
#include "star/evolve.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/modstate.h"
#include "star/wind.h"
#include "star/zams.h"
#include "star/zconst.h"

namespace {

void set_metallicity(double Z) {
  set_defaults();
  ZZ = Z;
  Mhook = Mhookf();
  MHeF = Mheff();
  MFGB = Mfgbf();
  set_zcoef_ms();
  set_zcoef_gb();
}

star_rec zams_star(double M) {
  star_rec s = init_star(M, Rzamsf(M), 0.0);
  s.tstar = 0.0;
  return star_evol(s, 0.0, 1, 0);
}

star_rec evolve_to(star_rec s, double t_from, double t_to, int probe = 0) {
  s.tstar = t_to;
  return star_evol(s, t_from, 1, probe);
}

}  // namespace

TEST(Drivers, MaxdMCutPullsTargetBack) {
  set_metallicity(0.02);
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
  set_metallicity(0.02);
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
  set_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  struct Case { double M; int scaled; };
  const Case cases[] = {{1.0, 0}, {0.3, 1}, {2.0, 1}};
  for (const auto& c : cases) {
    star_rec s = evolve_to(zams_star(c.M), 0.0, 0.3 * tmsf(c.M));
    while (s.tstar < 0.3 * tmsf(c.M) - 1e-9) s = evolve_to(s, s.tstar, 0.3 * tmsf(c.M));
    const double t0 = s.tstar;
    const double h = 1e-4 * tmsf(c.M);  // one sub-step
    s.dMimp = -1e-3 * c.M / h;            // gains 0.1% of its mass
    const star_rec o = evolve_to(s, t0, t0 + h);
    const double Mn = s.M + 1e-3 * c.M;
    ASSERT_NEAR(o.M, Mn, 1e-12);
    const double f = c.scaled ? s.M / Mn : 1.0;
    EXPECT_NEAR(o.age, tmsf(Mn) / tmsf(s.M) * f * (s.age + h), 1e-9 * o.age) << c.M;
    EXPECT_EQ(o.M0, o.M);
  }
}

TEST(Drivers, TypeZeroAccretingPastLimitChangesNextCall) {
  set_metallicity(0.02);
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
    set_metallicity(Z);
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
  set_metallicity(0.02);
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
  set_metallicity(0.02);
  star_rec s = zams_star(5.0);
  s.Mzams = 35.0;
  s.K = 6;
  s.M0 = 5.0;
  s.M = 5.0;
  s.age = tduf(5.0) * 1.0001;
  const star_rec o = evolve_to(s, 10.0, 10.5);
  EXPECT_EQ(o.K, -1);
  EXPECT_EQ(o.Kprev, 6);
  EXPECT_EQ(o.tstar, 10.5);
  EXPECT_NEAR(o.McHe, Mctp3duf(5.0, s.age), 1e-12);
  const star_rec p = evolve_to(o, 10.5, 11.0);
  EXPECT_EQ(p.K, 11);  // a core below MCh outside the electron-capture window
  EXPECT_NEAR(p.M, o.McHe, 1e-12);
  // Born below 30 Msun it stays on the branch.
  s.Mzams = 5.0;
  const star_rec q = evolve_to(s, 10.0, 10.5);
  EXPECT_EQ(q.K, 6);
}

TEST(Drivers, HeliumGiantPastClockEndFormsRemnant) {
  set_metallicity(0.02);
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
  set_metallicity(0.02);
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
