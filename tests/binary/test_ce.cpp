// Tests of the common-envelope stage: the choice of the donor, the history piece and marks, the
// outcomes by type with their error lines (flushed or not), the stripped-giant rule, the energy
// balance of one and two giants checked by hand, the angular-momentum prescription, accretion
// onto a compact companion with its cap and the neutron-star mass limit, and the inspiral
// equation's conserved energy term.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "binary/ce.h"
#include "binary/ce_detail.h"
#include "binary/lambda.h"
#include "binary/roche.h"
#include "numerics/ode.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "star/cheb.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

// Eggleton's lobe written out by hand: q is the star's mass over its companion's.
double eggleton(double q, double a) {
  return 0.49 * std::pow(q, 2.0 / 3.0) * a / (0.6 * std::pow(q, 2.0 / 3.0) + std::log(1.0 + std::pow(q, 1.0 / 3.0)));
}

star_rec make_star(int K, double M, double Mc, double R) {
  star_rec s = init_star(M, R, 0.0);
  s.K = K;
  s.Mc = Mc;
  s.McHe = Mc;
  s.Mco = 0.0;
  return s;
}

class CommonEnvelope : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    set_metallicity(0.02);
    runmode = 0;
    iidd_old = 4321;
  }
  void TearDown() override {
    set_defaults();
    runmode = 0;
  }
  // A system of donor-like star A and star B at separation a, both lobes set, A overfilling.
  static sys_rec make_sys(const star_rec& A, const star_rec& B, double a, double e = 0.0) {
    sys_rec S = init_binary(A, B, a, e, 1);
    S.A.Rl = roche_lobe(S.B.M / S.A.M, a);
    S.B.Rl = roche_lobe(S.A.M / S.B.M, a);
    return S;
  }
};

}  // namespace

// ---- choice of the donor

TEST_F(CommonEnvelope, DispatchChoosesTheDonor) {
  struct Case { int overA, overB, flagmtce; const char* hist; int mttypeold; };
  const Case cases[] = {
      {1, 0, 1, "CE1(3-1;", 6}, {0, 1, 1, "CE2(1-3;", 6}, {1, 1, 0, "CE12(3-3;", 7}, {1, 1, 1, "CE12(3-3;", 7},
      {1, 0, 0, "", 0},         {0, 1, 0, "", 0},         {0, 0, 1, "", 0},
  };
  for (const auto& c : cases) {
    star_rec A = make_star(3, 5.0, 1.0, 10.0);
    star_rec B = make_star(c.overB && c.overA ? 3 : 1, 2.0, c.overB && c.overA ? 0.4 : 0.0, 1.0);
    if (c.overB && !c.overA) {
      A = make_star(1, 2.0, 0.0, 1.0);
      B = make_star(3, 5.0, 1.0, 10.0);
    }
    sys_rec S = init_binary(A, B, 100.0, 0.1, 1);
    S.A.Rl = c.overA ? S.A.R / 2 : S.A.R;  // R equal to Rl does not overfill
    S.B.Rl = c.overB ? S.B.R / 2 : S.B.R;
    S.flagmtce = c.flagmtce;
    S.A.Mce = 0.25;
    S.B.Mce = 0.5;
    double MceA0 = -7, MceB0 = -7;
    const sys_rec R = ce_dispatch(S, MceA0, MceB0);
    EXPECT_EQ(MceA0, 0.25);
    EXPECT_EQ(MceB0, 0.5);
    EXPECT_STREQ(R.hist, c.hist) << c.overA << c.overB << c.flagmtce;
    EXPECT_EQ(R.hist_count, 0);
    EXPECT_EQ(R.mttypeold, c.mttypeold) << c.overA << c.overB << c.flagmtce;
    EXPECT_EQ(R.ce, c.hist[0] ? 1 : 0);
    if (!c.hist[0]) {
      EXPECT_EQ(R.a, S.a);
      EXPECT_EQ(R.A.M, S.A.M);
      EXPECT_EQ(R.B.M, S.B.M);
      EXPECT_EQ(R.A.K, S.A.K);
      EXPECT_EQ(R.B.K, S.B.K);
    } else {
      EXPECT_EQ(R.e, 0.1);  // eccentricity is kept
      EXPECT_LT(R.a, S.a);
    }
  }
}

TEST_F(CommonEnvelope, WrongMarkWritesAndChangesNothing) {
  ErrFile err;
  const sys_rec S = make_sys(make_star(3, 5.0, 1.0, 50.0), make_star(1, 2.0, 0.0, 1.0), 100.0);
  const sys_rec R = do_CE(S, "C");
  EXPECT_EQ(err.unflushed(), "Wrong donorMark in do_CE(): C\n");
  EXPECT_EQ(R.ce, 0);
  EXPECT_EQ(R.mttypeold, S.mttypeold);
  EXPECT_STREQ(R.hist, "");
  EXPECT_EQ(R.a, S.a);
  EXPECT_EQ(R.A.M, S.A.M);
}

TEST_F(CommonEnvelope, TraceLinesInSingleSystemMode) {
  runmode = 1;
  const sys_rec S = make_sys(make_star(3, 5.0, 1.0, 50.0), make_star(3, 4.0, 0.8, 40.0), 100.0);
  struct Case { const char* mark; const char* out; };
  for (const Case& c : {Case{"A", "RR CE1\n"}, Case{"B", "CE2\n"}, Case{"AB", "RR CE12\n"}}) {
    testing::internal::CaptureStdout();
    do_CE(S, c.mark);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.mark;
  }
  runmode = 0;
  testing::internal::CaptureStdout();
  do_CE(S, "A");
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- outcomes by type

TEST_F(CommonEnvelope, MainSequenceAndHeliumMainSequenceDonorsMerge) {
  for (int K : {0, 1, 7}) {
    ErrFile err;
    const sys_rec S = make_sys(make_star(K, 3.0, K == 7 ? 3.0 : 0.0, 3.0), make_star(1, 1.0, 0.0, 1.0), 10.0);
    const sys_rec R = do_CE(S, "A");
    EXPECT_EQ(R.flagmerge, 1) << K;
    EXPECT_EQ(R.flagcoal, 0) << K;
    EXPECT_EQ(R.a, S.a);
    EXPECT_EQ(R.A.M, S.A.M);
    EXPECT_EQ(R.B.M, S.B.M);
    EXPECT_EQ(R.A.K, K);
    EXPECT_EQ(R.ce, 1);
    EXPECT_EQ(R.mttypeold, 6);
    char want[32];
    std::snprintf(want, sizeof want, "CE1(%d-1;", K);
    EXPECT_STREQ(R.hist, want);
    EXPECT_EQ(err.text(), "");
  }
}

TEST_F(CommonEnvelope, CompactDonorCoalescesWithItsTypeFirst) {
  for (int K : {10, 11, 12, 13, 14, 16, 17}) {
    ErrFile err;
    // donor B, companion A of type 1
    const sys_rec S = make_sys(make_star(1, 1.0, 0.0, 1.0), make_star(K, 1.2, 1.2, 0.01), 10.0);
    const sys_rec R = do_CE(S, "B");
    char want[128];
    std::snprintf(want, sizeof want, "error: in interaction1() compact donor, Ka: %d, Kb: 1, 4321\n", K);
    EXPECT_EQ(err.unflushed(), want) << K;  // flushed at once
    EXPECT_EQ(R.flagcoal, 1);
    EXPECT_EQ(R.flagmerge, 0);
    std::snprintf(want, sizeof want, "CE2(1-%d;", K);
    EXPECT_STREQ(R.hist, want);
    EXPECT_EQ(R.A.K, 1);  // the slots are back in place
    EXPECT_EQ(R.B.K, K);
    EXPECT_EQ(R.a, S.a);
  }
}

TEST_F(CommonEnvelope, UnexpectedDonorTypeCoalesces) {
  for (int K : {-1, 18}) {
    ErrFile err;
    const sys_rec S = make_sys(make_star(K, 1.0, 0.5, 1.0), make_star(3, 2.0, 0.3, 5.0), 10.0);
    const sys_rec R = interaction1(S.A, S.B, S);
    char want[128];
    std::snprintf(want, sizeof want, "error: in interaction1() unexpected types, Ka: %d, Kb: 3, 4321\n", K);
    EXPECT_EQ(err.unflushed(), want);
    EXPECT_EQ(R.flagcoal, 1);
  }
}

TEST_F(CommonEnvelope, MasslessStarChangesNothingButTheMarks) {
  for (int which = 0; which < 2; which++) {
    ErrFile err;
    star_rec A = make_star(3, 5.0, 1.0, 50.0), B = make_star(1, 2.0, 0.0, 1.0);
    (which ? B : A).K = 15;
    const sys_rec S = make_sys(A, B, 100.0);
    const sys_rec R = do_CE(S, "A");
    EXPECT_EQ(err.unflushed(), "error: in function interaction1() Ka or Kb equals 15!\n");
    EXPECT_EQ(R.a, S.a);
    EXPECT_EQ(R.A.M, S.A.M);
    EXPECT_EQ(R.A.K, S.A.K);
    EXPECT_EQ(R.flagmerge + R.flagcoal, 0);
    EXPECT_EQ(R.ce, 1);
    EXPECT_EQ(R.mttypeold, 6);
  }
  ErrFile err;
  star_rec A = make_star(3, 5.0, 1.0, 50.0), B = make_star(15, 0.0, 0.0, 0.0);
  const sys_rec R = do_CE(make_sys(A, B, 100.0), "AB");
  EXPECT_EQ(err.unflushed(), "error: in function interaction2() Ka or Kb equals 15!\n");
  EXPECT_EQ(R.A.K, 3);
  EXPECT_EQ(R.A.M, 5.0);
  EXPECT_EQ(R.mttypeold, 7);
}

TEST_F(CommonEnvelope, UnexpectedCompanionLineNotFlushed) {
  ErrFile err;
  star_rec A = make_star(3, 5.0, 1.0, 50.0), B = make_star(18, 2.0, 0.0, 1.0);
  const sys_rec S = make_sys(A, B, 100.0);
  const sys_rec R = interaction1(S.A, S.B, S);
  EXPECT_EQ(err.unflushed(), "");
  EXPECT_EQ(err.text(), "error: in interaction1() unexpected Kb: 18 accretor type\n");
  EXPECT_EQ(R.A.K, 7);  // stripped by type only
  EXPECT_EQ(R.A.M, 5.0);
  EXPECT_EQ(R.a, 100.0);
  EXPECT_EQ(R.flagmerge + R.flagcoal, 0);
}

// ---- the stripped-giant rule

TEST_F(CommonEnvelope, StrippedGiantRule) {
  struct Case { int K; double M0, Mc; int Knew, Kprev; };
  const Case cases[] = {
      {2, 5.0, 0.30, 10, 1},       {3, 1.0, 0.349, 10, 1},  {2, 5.0, 0.5, 7, 1},  {3, MHeF + 1e-9, 0.4, 7, 1},
      {3, MHeF, 0.4, -1, 3},       {2, 1.0, 0.4, -1, 2},    {6, 3.0, 0.6, -1, 6}, {8, 3.0, 0.6, -1, 8},
      {9, 3.0, 0.6, -1, 9},
  };
  for (const auto& c : cases) {
    double McHe = 0.7, age = 12.0, age0 = 3.0, dt = 5.0;
    int K = c.K, Kprev = 1;
    lost_env(c.M0, 2 * c.M0, c.Mc, McHe, 0.45, age, age0, dt, K, Kprev);
    EXPECT_EQ(K, c.Knew) << c.K << " " << c.Mc;
    EXPECT_EQ(Kprev, c.Kprev) << c.K << " " << c.Mc;
    if (c.Knew == 7) {
      EXPECT_EQ(age, 0.0);
      EXPECT_EQ(age0, 0.0);
      EXPECT_EQ(dt, delms * themsf(c.Mc));
    } else {
      EXPECT_EQ(dt, 1e-6);
      EXPECT_EQ(age, 12.0);
      EXPECT_EQ(age0, 3.0);
    }
    EXPECT_EQ(McHe, (c.K == 8 || c.K == 9) ? 0.45 : 0.7) << c.K;
  }
}

TEST_F(CommonEnvelope, CoreHeliumBurningDonorKeepsItsFractionOfLife) {
  const double M0 = 6.0, Mc = 0.9;
  double McHe = 0.9, age = theif(M0) + thef(M0) / 2, age0 = 0.0, dt = 1.0;
  int K = 4, Kprev = 3;
  lost_env(M0, M0, Mc, McHe, 0.0, age, age0, dt, K, Kprev);
  EXPECT_EQ(K, 7);
  EXPECT_EQ(age, 0.0);
  EXPECT_NEAR(age0, themsf(Mc) / 2, 1e-12 * themsf(Mc));
  EXPECT_EQ(dt, delms * themsf(Mc));
  EXPECT_EQ(Kprev, 3);
}

// The step a stripped giant suggests for its naked helium main sequence is delms of that phase,
// and at most what is left of it: with a fraction far above 1 (up to 1e300, where delms times
// the lifetime is infinite) the step ends at the phase end, and a merger product that takes it
// no longer steps to a remnant's 1e50 Myr. A step that passes the end by rounding alone, or not
// at all, is left as it is.
TEST_F(CommonEnvelope, StrippedGiantStepEndsAtItsHeliumMainSequenceEnd) {
  const double M0 = 6.0, Mc = 0.9, T = themsf(Mc);
  struct Case {
    int K;
    double del;
    double burnt;  // K 4: the fraction of core helium burning done, which the helium star keeps
    double dt;     // the step as a fraction of the helium main sequence
  };
  const Case cases[] = {{2, 0.01, 0, 0.01}, {2, 1.0, 0, 1.0},     {2, 1.0 + 1e-12, 0, 1.0 + 1e-12},
                        {2, 2.0, 0, 1.0},   {2, 1e300, 0, 1.0},   {3, 1e300, 0, 1.0},
                        {4, 0.01, 0.5, 0.01}, {4, 0.01, 0.995, 0.005}, {4, 1e300, 0.5, 0.5}, {4, 0.6, 0.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.K) + " delms " + std::to_string(c.del) + " burnt " + std::to_string(c.burnt));
    delms = c.del;
    double McHe = Mc, age = c.K == 4 ? theif(M0) + c.burnt * thef(M0) : 10.0, age0 = 0.0, dt = 1.0;
    int K = c.K, Kprev = 1;
    lost_env(M0, M0, Mc, McHe, 0.0, age, age0, dt, K, Kprev);
    ASSERT_EQ(K, 7);
    EXPECT_TRUE(std::isfinite(dt));
    EXPECT_NEAR(dt, c.dt * T, 1e-12 * T);
    EXPECT_LE(age0 + dt, T + 1e-9 * T);
    if (c.dt == c.del) {
      EXPECT_EQ(dt, c.del * T);  // the step as the fraction gives it, exactly
    }
  }
}

TEST_F(CommonEnvelope, EarlyAgbDonorBecomesHeliumGiant) {
  const double McHe = 1.6, Mco = 1.1;
  double McHe2 = McHe, age = 80.0, age0 = 0.0, dt = 1.0;
  int K = 5, Kprev = 4;
  lost_env(7.0, 6.0, McHe, McHe2, Mco, age, age0, dt, K, Kprev);
  EXPECT_EQ(K, 8);
  EXPECT_EQ(age, 0.0);
  EXPECT_EQ(age0, thegbf(McHe, Mco));
  const double tinf = age0 <= txhegbf(McHe) ? tinf1hegbf(McHe) : tinf2hegbf(McHe);
  EXPECT_EQ(dt, delrg * (tinf - age0));
  EXPECT_EQ(McHe2, McHe);
}

TEST_F(CommonEnvelope, StrippedGiantRuleUnknownType) {
  ErrFile err;
  double McHe = 0.7, age = 12.0, age0 = 3.0, dt = 5.0;
  int K = 1, Kprev = 0;
  lost_env(2.0, 2.0, 0.0, McHe, 0.0, age, age0, dt, K, Kprev);
  EXPECT_EQ(err.unflushed(), "error: in lost_env() encountered nonexistent K object's type\n");
  EXPECT_EQ(K, 1);
  EXPECT_EQ(Kprev, 0);
  EXPECT_EQ(dt, 5.0);
  EXPECT_EQ(age, 12.0);
}

TEST_F(CommonEnvelope, LowCoreGiantBecomesHeliumDwarfOfItsCoreMass) {
  const sys_rec S = make_sys(make_star(3, 1.2, 0.3, 20.0), make_star(1, 0.8, 0.0, 0.8), 30.0);
  const sys_rec R = do_CE(S, "A");
  EXPECT_EQ(R.A.K, 10);
  EXPECT_EQ(R.A.M, 0.3);
  EXPECT_EQ(R.B.M, 0.8);
}

// ---- energy balance

// M = 5, Mc = 1, M2 = 2, a = 100, lambda = 1 (chlambda 0), Alfa = 1: by hand RL(q = 2.5) =
// 45.98733336 and a_new = 1 * 2 * 100 / (5 * 2 + 2 * 5 * 4 * 100 / 45.98733336) = 2.06227083.
TEST_F(CommonEnvelope, EnergyBalanceOneGiantByHand) {
  chlambda = 0;
  EXPECT_NEAR(roche_lobe(2.0 / 5.0, 100.0), 45.98733336, 5e-9);
  EXPECT_NEAR(roche_lobe(2.0 / 5.0, 100.0), eggleton(2.5, 100.0), 1e-12);
  double M = 5.0, a = 100.0;
  comm_env1(5.0, M, 1.0, 300.0, 3, 2.0, a);
  EXPECT_NEAR(a, 2.06227083, 5e-9);
  EXPECT_EQ(M, 1.0);
  // the balance it solves: Alfa (Mc M2 / 2a_new - M M2 / 2a) = M (M - Mc) / (lambda RL)
  const double RL = eggleton(2.5, 100.0);
  EXPECT_NEAR(1.0 * (1.0 * 2.0 / (2 * a) - 5.0 * 2.0 / 200.0), 5.0 * 4.0 / RL, 1e-12);

  // through the stage: the donor becomes a naked helium star of its core mass
  sys_rec S = make_sys(make_star(3, 5.0, 1.0, 300.0), make_star(1, 2.0, 0.0, 1.5), 100.0, 0.2);
  S.flagmtce = 1;
  double m0, m1;
  const sys_rec R = ce_dispatch(S, m0, m1);
  EXPECT_NEAR(R.a, 2.06227083, 5e-9);
  EXPECT_EQ(R.A.M, 1.0);
  EXPECT_EQ(R.A.K, 7);
  EXPECT_EQ(R.B.M, 2.0);
  EXPECT_EQ(R.e, 0.2);
  EXPECT_EQ(R.A.R, 300.0);  // radius and core stay for the next evolution step
  EXPECT_EQ(R.A.Mc, 1.0);
}

TEST_F(CommonEnvelope, EnergyBalanceUsesAlfaAndLambda) {
  chlambda = 0;
  Alfa = 0.5;
  golambda = 3.0;
  double M = 5.0, a = 100.0;
  comm_env1(5.0, M, 1.0, 300.0, 3, 2.0, a);
  const double RL = eggleton(2.5, 100.0);
  EXPECT_NEAR(a, 200.0 / (10.0 + 4000.0 / (1.5 * RL)), 1e-12);
  // a very efficient ejection leaves the orbit of the core and the companion: Mc a / M
  golambda = 1e15;
  M = 5.0;
  a = 100.0;
  comm_env1(5.0, M, 1.0, 300.0, 3, 2.0, a);
  EXPECT_NEAR(a, 20.0, 1e-9);
}

// Two giants: M1 = 4, Mc1 = 1, M2 = 3, Mc2 = 0.8, a = 200, lambda = 2, Alfa = 0.5.
TEST_F(CommonEnvelope, EnergyBalanceTwoGiantsByHand) {
  chlambda = 0;
  golambda = 2.0;
  Alfa = 0.5;
  double M1 = 4.0, M2 = 3.0, a = 200.0;
  comm_env2(4.0, M1, 1.0, 100.0, 3, 3.0, M2, 0.8, 80.0, 2, a);
  const double RL1 = eggleton(4.0 / 3.0, 200.0), RL2 = eggleton(3.0 / 4.0, 200.0);
  EXPECT_NEAR(a, 0.8 / (2 * 4.0 * 3.0 / (1.0 * RL1) + 2 * 3.0 * 2.2 / (1.0 * RL2) + 12.0 / 200.0), 1e-12);
  EXPECT_NEAR(a, 1.4725618151, 5e-10);
  EXPECT_EQ(M1, 1.0);
  EXPECT_EQ(M2, 0.8);

  // both donors through the stage, donor B's lambda from its own type
  sys_rec S = make_sys(make_star(3, 4.0, 1.0, 100.0), make_star(2, 3.0, 0.8, 80.0), 200.0, 0.3);
  double m0, m1;
  const sys_rec R = ce_dispatch(S, m0, m1);
  EXPECT_NEAR(R.a, 1.4725618151, 5e-10);
  EXPECT_STREQ(R.hist, "CE12(3-2;");
  EXPECT_EQ(R.A.K, 7);
  EXPECT_EQ(R.B.K, 7);
  EXPECT_EQ(R.e, 0.3);
  // one donor with a giant companion gives the same orbit, the donor in the A slot
  S.B.Rl = S.B.R;
  S.flagmtce = 1;
  const sys_rec R1 = ce_dispatch(S, m0, m1);
  EXPECT_STREQ(R1.hist, "CE1(3-2;");
  EXPECT_NEAR(R1.a, 1.4725618151, 5e-10);
  EXPECT_EQ(R1.B.M, 0.8);
}

// lambda is taken with the donor's type from before the stripping (the stripped types 7, 8 and
// -1 would give another lambda, or the "unknown choice" line): default chlambda, one donor with a
// main-sequence companion, one and two giant donors.
TEST_F(CommonEnvelope, LambdaTakesTheTypeBeforeStripping) {
  struct Case { int K1, K2; const char* mark; };
  const Case cases[] = {{3, 1, "A"}, {4, 1, "A"}, {5, 1, "B"}, {5, 4, "A"}, {4, 3, "AB"}};
  for (const auto& c : cases) {
    ErrFile err;
    star_rec d = make_star(c.K1, 6.0, 1.5, 150.0), o = make_star(c.K2, 3.0, c.K2 == 1 ? 0.0 : 0.6, 60.0);
    d.Mzams = 6.0;
    o.Mzams = 3.0;
    double M = 6.0, M2 = 3.0, a = 400.0;
    if (c.K2 == 1)
      comm_env1(6.0, M, 1.5, 150.0, c.K1, 3.0, a);
    else
      comm_env2(6.0, M, 1.5, 150.0, c.K1, 3.0, M2, 0.6, 60.0, c.K2, a);
    const bool b = c.mark[0] == 'B';
    sys_rec S = b ? make_sys(o, d, 400.0) : make_sys(d, o, 400.0);
    (b ? S.B : S.A).Rl = 100.0;
    (b ? S.A : S.B).Rl = c.mark[1] == 'B' ? 50.0 : 100.0;
    S.flagmtce = 1;
    double m0, m1;
    const sys_rec R = ce_dispatch(S, m0, m1);
    EXPECT_EQ(R.a, a) << c.K1 << " " << c.K2 << " " << c.mark;
    EXPECT_EQ(err.text(), "") << c.K1 << " " << c.K2 << " " << c.mark;
  }
}

TEST_F(CommonEnvelope, DonorBKeepsItsSlot) {
  chlambda = 0;
  sys_rec S = make_sys(make_star(1, 2.0, 0.0, 1.5), make_star(3, 5.0, 1.0, 300.0), 100.0);
  S.B.Rl = 100.0;
  S.A.Rl = 50.0;
  S.flagmtce = 1;
  double m0, m1;
  const sys_rec R = ce_dispatch(S, m0, m1);
  EXPECT_STREQ(R.hist, "CE2(1-3;");
  EXPECT_NEAR(R.a, 2.06227083, 5e-9);
  EXPECT_EQ(R.B.M, 1.0);
  EXPECT_EQ(R.B.K, 7);
  EXPECT_EQ(R.A.M, 2.0);
  EXPECT_EQ(R.A.K, 1);
}

TEST_F(CommonEnvelope, TwoDonorsNotBothGiantsMerge) {
  sys_rec S = make_sys(make_star(3, 5.0, 1.0, 50.0), make_star(1, 2.0, 0.0, 2.0), 10.0);
  S.t = 55.5;
  S.B.trem = 7.0;
  const sys_rec R = do_CE(S, "AB");
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.A.trem, 55.5);
  EXPECT_EQ(R.B.trem, 7.0);
  EXPECT_EQ(R.A.K, 3);  // not stripped
  // a removal time of exactly 1e-10 is set already; just below it is not
  S.A.trem = 1e-10;
  S.B.trem = std::nextafter(1e-10, 0.0);
  const sys_rec R2 = do_CE(S, "AB");
  EXPECT_EQ(R2.A.trem, 1e-10);
  EXPECT_EQ(R2.B.trem, 55.5);
  EXPECT_EQ(R.a, 10.0);
  // a naked helium main-sequence star is no giant here
  S = make_sys(make_star(7, 2.0, 2.0, 0.5), make_star(8, 2.0, 1.0, 2.0), 3.0);
  EXPECT_EQ(do_CE(S, "AB").flagmerge, 1);
}

// ---- angular-momentum prescription and other CE settings

// M1 = 4, Mc1 = 1, M2 = 3, Mc2 = 0.8, a = 200, Gamma = 0.5: a (1 - 0.5 * 5.2 / 7)^2 (1.8 / 7) 15^2.
TEST_F(CommonEnvelope, AngularMomentumPrescriptionByHand) {
  Gamma = 0.5;
  double M1 = 4.0, M2 = 3.0, a = 200.0;
  orb_gamma_loss(M1, 1.0, M2, 0.8, a);
  EXPECT_NEAR(a, 4571.8950437, 5e-7);
  EXPECT_EQ(M1, 1.0);
  EXPECT_EQ(M2, 0.8);
  for (int ce : {2, 3}) {
    CE = ce;
    sys_rec S = make_sys(make_star(3, 4.0, 1.0, 100.0), make_star(3, 3.0, 0.8, 10.0), 200.0);
    const sys_rec R = interaction1(S.A, S.B, S);
    EXPECT_NEAR(R.a, 4571.8950437, 5e-7) << ce;
    EXPECT_EQ(R.A.K, 7);
    EXPECT_EQ(R.B.K, 7);
  }
}

// When Gamma dM / Mt reaches 1 the envelopes carry off all the orbital angular momentum: nothing
// is left of the orbit (a negative factor must not be squared into a wider orbit) and the cores
// merge; just below, the formula as it stands.
TEST_F(CommonEnvelope, AngularMomentumAllCarriedOffMergesTheCores) {
  struct Case { double Gamma, M1, Mc1, M2, Mc2, a, want; int merge; };
  const double f = 1.0 - 1.0 * 2.0 / 4.0;
  const Case cases[] = {
      {1.5, 5.0, 1.0, 4.0, 0.8, 100.0, 0.0, 1},  // 1 - 1.5 * 7.2 / 9 = -0.2
      {3.0, 5.0, 1.0, 4.0, 0.8, 100.0, 0.0, 1},  // -1.4 would give a 49-fold wider orbit
      {2.0, 3.0, 1.0, 1.0, 1.0, 100.0, 0.0, 1},  // exactly 1 - 2 * 2 / 4 = 0
      {1.0, 3.0, 1.0, 1.0, 1.0, 100.0, 100.0 * (f * f) * (2.0 / 4.0) * 9.0, 0},
  };
  for (const auto& c : cases) {
    Gamma = c.Gamma;
    double M1 = c.M1, M2 = c.M2, a = c.a;
    orb_gamma_loss(M1, c.Mc1, M2, c.Mc2, a);
    EXPECT_EQ(a, c.want) << c.Gamma;
    EXPECT_EQ(M1, c.Mc1);
    EXPECT_EQ(M2, c.Mc2);
    CE = 2;
    const sys_rec S = make_sys(make_star(3, c.M1, c.Mc1, 100.0), make_star(3, c.M2, c.Mc2, 10.0), c.a);
    const sys_rec R = do_CE(S, "A");
    EXPECT_EQ(R.a, c.want) << c.Gamma;
    EXPECT_EQ(R.flagmerge, c.merge) << c.Gamma;
    EXPECT_EQ(R.flagcoal, 0);
    EXPECT_EQ(R.A.M, c.Mc1);
    EXPECT_EQ(R.B.M, c.Mc2);
    EXPECT_EQ(R.ce, 1);
    EXPECT_EQ(R.mttypeold, 6);
  }
  // the uncalled accretion variant keeps the same bound: 1 - 2 * 4 / 6 < 0
  Gamma = 2.0;
  double M = 5.0, M2 = 1.0, a = 100.0, Mce = 0.0;
  int K2 = 11;
  comm_env3d_acc(5.0, M, 1.0, 100.0, M2, a, 5, K2, Mce);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(M, 1.0);
  EXPECT_EQ(M2, 1.0);
}

// Under CE other than 1 only two giants with CE 2 or 3 change masses and orbit.
TEST_F(CommonEnvelope, OtherSettingsStripByTypeOnly) {
  struct Case { int ce, Kc; const char* mark; };
  const Case cases[] = {{2, 1, "A"}, {3, 13, "A"}, {4, 3, "A"}, {0, 11, "A"}, {2, 3, "AB"}, {4, 3, "AB"}};
  for (const auto& c : cases) {
    CE = c.ce;
    const sys_rec S = make_sys(make_star(3, 4.0, 1.0, 100.0), make_star(c.Kc, 1.4, c.Kc == 3 ? 0.3 : 0.0, 10.0), 200.0);
    const sys_rec R = do_CE(S, c.mark);
    EXPECT_EQ(R.A.K, 7) << c.ce << " " << c.Kc;
    EXPECT_EQ(R.A.M, 4.0) << c.ce << " " << c.Kc;
    EXPECT_EQ(R.B.M, 1.4) << c.ce << " " << c.Kc;
    EXPECT_EQ(R.a, 200.0) << c.ce << " " << c.Kc;
  }
}

// ---- accretion onto a compact companion

// The inspiral equation keeps m (2 (m - Mc)/k + m2) / A: its derivative along (dA/dm, dm2/dm) is 0.
TEST_F(CommonEnvelope, InspiralEquationKeepsTheEnergyTerm) {
  struct Case { double m, A, m2, Mc, lambda; };
  const Case cases[] = {{10.0, 200.0, 1.4, 3.0, 0.5}, {4.0, 5.0, 2.0, 1.0, 1.2}, {20.0, 900.0, 10.0, 8.0, 0.05}};
  for (const auto& c : cases) {
    double y[3] = {0.0, c.A, c.m2}, d[3] = {0.0, 0.0, 0.0};
    const bondi_args args = {c.Mc, c.lambda};
    bondi_derivs(c.m, y, d, &args);
    const double k = Alfa * c.lambda;
    const double Q = c.m * (2 * (c.m - c.Mc) / k + c.m2) / c.A;
    const double dQ = (2 * (c.m - c.Mc) / k + c.m2 + c.m * (2 / k + d[2])) / c.A - Q * d[1] / c.A;
    EXPECT_NEAR(dQ, 0.0, 1e-12 * std::fabs(Q)) << c.m;
    const double D = Cd * (c.m2 + c.m) - c.m;
    EXPECT_NEAR(d[2], c.m2 * (1 - (c.m / c.A) * d[1]) / D, 1e-15);
  }
}

// Integrated from M to Mc the term ends as Mc m2 / A, the final orbital term of the balance.
TEST_F(CommonEnvelope, BondiGainAgreesWithTheIntegration) {
  const double Mz = 12.0, M = 12.0, Mc = 3.5, R = 600.0, M2 = 1.4, a = 800.0;
  const double lambda = lamf(Mz, M, Mc, R, 5);
  const double k = Alfa * lambda, Menv = M - Mc;
  const double RL = roche_lobe(M2 / M, a);
  double y[3] = {0.0, (2 * Menv + k * M2) / (2 * Menv / RL + k * M2 / a), M2};
  const double Q0 = M * (2 * Menv / (k * RL) + M2 / a);
  EXPECT_NEAR(M * (2 * Menv / k + M2) / y[1], Q0, 1e-12 * Q0);
  int nok, nbad;
  const bondi_args args = {Mc, lambda};
  odeint(y, 2, M, Mc, 1e-6, Menv / 1000, 0.0, &nok, &nbad, bondi_derivs, rkqs, &args);
  EXPECT_NEAR(Mc * y[2] / y[1], Q0, 1e-4 * Q0);
  ErrFile err;
  const double dM2 = bondi(Mz, M, Mc, R, M2, a, 5, 13);
  EXPECT_EQ(dM2, y[2] - M2);
  EXPECT_GT(dM2, 0.0);
  EXPECT_EQ(err.text(), "");
}

TEST_F(CommonEnvelope, NeutronStarAccretesInTheEnvelope) {
  const double Mz = 12.0, M = 12.0, Mc = 3.5, R = 600.0, M2 = 1.4, a = 800.0;
  const double gain = bondi(Mz, M, Mc, R, M2, a, 5, 13);
  const double dMacc = 0.05 * gain < 0.5 * (M - Mc) ? 0.05 * gain : 0.5 * (M - Mc);
  const double lambda = lamf(Mz, M, Mc, R, 5);
  const double RL = roche_lobe(M2 / M, a);
  const double want_a = Mc * (M2 + dMacc) * a / (M * M2 + 2 * M * (M - Mc - dMacc) * a / (Alfa * lambda * RL));

  sys_rec S = make_sys(make_star(5, M, Mc, R), make_star(13, M2, 0.0, 1e-5), a);
  S.A.Mzams = Mz;
  S.B.Mce = 0.1;
  S.flagmtce = 1;
  double m0, m1;
  Mmaxns = 2.5;
  const sys_rec Rs = ce_dispatch(S, m0, m1);
  EXPECT_EQ(m1, 0.1);
  EXPECT_NEAR(Rs.a, want_a, 1e-12 * want_a);
  EXPECT_EQ(Rs.A.M, Mc);
  EXPECT_EQ(Rs.A.K, 8);
  EXPECT_NEAR(Rs.B.M, M2 + dMacc, 1e-15);
  EXPECT_NEAR(Rs.B.Mce, 0.1 + dMacc, 1e-15);
  EXPECT_EQ(Rs.B.K, 13);
  EXPECT_STREQ(Rs.hist, "CE1(5-13;");

  // just above the limit the neutron star becomes a black hole at once; exactly at it, not
  Mmaxns = Rs.B.M - 1e-9;
  EXPECT_EQ(ce_dispatch(S, m0, m1).B.K, 14);
  Mmaxns = Rs.B.M;
  EXPECT_EQ(ce_dispatch(S, m0, m1).B.K, 13);
  // a black hole stays one
  S.B.K = 14;
  EXPECT_EQ(ce_dispatch(S, m0, m1).B.K, 14);
}

// Whatever the inspiral would feed, at most half the envelope is accreted.
TEST_F(CommonEnvelope, AccretionCappedAtHalfTheEnvelope) {
  Cd = 0.4;  // a weakly damped accretion law and a tiny lambda feed the companion far too much
  golambda = 1e-6;
  const double Mz = 8.0, M = 8.0, Mc = 2.0, R = 300.0, a = 400.0;
  double M2 = 20.0, Mc2 = 0.0, Md = M, aa = a;
  int K2 = 14;
  ErrFile err;
  const double gain = bondi(Mz, M, Mc, R, M2, a, 5, 14);
  ASSERT_GT(0.05 * gain, 0.5 * (M - Mc));
  comm_env3d1(Mz, Md, Mc, R, M2, aa, 5, K2, Mc2);
  EXPECT_EQ(M2, 20.0 + 3.0);
  EXPECT_EQ(Mc2, 3.0);
  EXPECT_EQ(Md, Mc);
  char want[160];
  std::snprintf(want, sizeof want, "error: bondi() accreted mass (%f) larger than envelope mass (%f) (4321)\n", gain, M - Mc);
  const std::string text = err.text();
  EXPECT_EQ(text.substr(0, std::strlen(want)), want);
}

TEST_F(CommonEnvelope, WrongCompanionTypeLines) {
  ErrFile err;
  bondi(8.0, 8.0, 2.0, 300.0, 1.0, 400.0, 5, 11);
  EXPECT_EQ(err.unflushed(), "error: wrong Kb: 11 in bondi()\n");
  ErrFile err2;
  double M = 8.0, M2 = 1.0, a = 400.0, Mce = 0.0;
  int K2 = 12;
  comm_env3d1(8.0, M, 2.0, 300.0, M2, a, 5, K2, Mce);
  EXPECT_EQ(err2.unflushed(), "error: wrong Kb: 12 in comm_env3d1()\nerror: wrong Kb: 12 in bondi()\n");
  ErrFile err3;
  M = 8.0;
  M2 = 1.0;
  a = 400.0;
  comm_env3d0(8.0, M, 2.0, 300.0, M2, a, 5, K2, Mce);
  EXPECT_EQ(err3.unflushed(), "error: wrong Kb: 12 in comm_env3d0()\n");
}

// ---- the variants nothing calls

TEST_F(CommonEnvelope, UncalledVariantsByHand) {
  chlambda = 0;
  {
    double M = 8.0, M2 = 1.4, a = 300.0, Mce = 0.2;
    int K2 = 13;
    comm_env3d0(8.0, M, 2.0, 200.0, M2, a, 5, K2, Mce);
    const double rL = eggleton(8.0 / 1.4, 1.0);
    const double o = 1.0 + 2.0 * 6.0 / (1.0 * 1.0 * 1.4 * rL);
    EXPECT_NEAR(M2, 1.4 * std::pow(o, 1.0 / 6.0), 1e-12);
    EXPECT_NEAR(a, 300.0 * (2.0 / 8.0) * std::pow(o, -5.0 / 6.0), 1e-10);
    EXPECT_NEAR(Mce, 0.2 + M2 - 1.4, 1e-15);
    EXPECT_EQ(M, 2.0);
    EXPECT_EQ(K2, 13);  // 1.4 o^(1/6) stays below 2.5
  }
  {
    Gamma = 0.5;
    double M = 8.0, M2 = 1.4, a = 300.0, Mce = 0.0;
    int K2 = 11;  // no accretion for a white dwarf, and no line
    ErrFile err;
    comm_env3d_acc(8.0, M, 2.0, 200.0, M2, a, 5, K2, Mce);
    const double f = 1.0 - 0.5 * 6.0 / 9.4, q = 8.0 * 1.4 / (2.0 * 1.4);
    EXPECT_NEAR(a, 300.0 * f * f * (3.4 / 9.4) * q * q, 1e-10);
    EXPECT_EQ(M2, 1.4);
    EXPECT_EQ(Mce, 0.0);
    EXPECT_EQ(err.text(), "");
  }
  {
    Gamma = 0.5;
    double M = 8.0, M2 = 1.4, a = 300.0, Mce = 0.0;
    int K2 = 13;
    const double gain = bondi(8.0, 8.0, 2.0, 200.0, 1.4, 300.0, 5, 13);
    const double dMacc = 0.05 * gain < 3.0 ? 0.05 * gain : 3.0;
    comm_env3d_acc(8.0, M, 2.0, 200.0, M2, a, 5, K2, Mce);
    const double f = 1.0 - 0.5 * (6.0 - dMacc) / 9.4, q = 8.0 * 1.4 / (2.0 * (1.4 + dMacc));
    EXPECT_NEAR(a, 300.0 * f * f * ((2.0 + 1.4 + dMacc) / 9.4) * q * q, 1e-10);
    EXPECT_NEAR(Mce, dMacc, 1e-15);
  }
}
