// Tests of the time step of the system loop (bound and single pairs, overflow, supernova,
// inspiral of remnant pairs, forced contact, post-overflow memory, redo step, sign line), of
// the undoing of a step, and of the step trace on the standard output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "binary/binary.h"
#include "binary/binary_detail.h"
#include "binary/orbit.h"
#include "binary/roche.h"
#include "numerics/random.h"
#include "run/runstate.h"
#include "support/fixtures.h"

namespace {

// Builds a pair from the given masses, types and separation, then overwrites its fields so every
// case starts from the same state: circular orbit, own steps of 7 and 3 Myr, no overflow, no
// supernova and no redo step. The types are set after init_star, so any type can go with any mass.
sys_rec pair_of(double MA, int KA, double MB, int KB, double a, int binary) {
  sys_rec S = init_binary(init_star(MA, 1.0, 0.0), init_star(MB, 1.0, 0.0), a, 0.0, binary);
  S.A.K = KA;
  S.B.K = KB;
  S.A.M = MA;
  S.B.M = MB;
  // The two own steps differ, so the chosen step shows which star set it: a bound pair takes 3
  // from star B. They also appear as "dta: 7" and "dtb: 3" in the sign line.
  S.A.dt = 7.0;
  S.B.dt = 3.0;
  S.a = a;
  S.e = 0.0;
  S.mt = 0;
  S.sn = 0;
  S.dtJ = 0;
  S.A.dMmt = S.B.dMmt = 0;
  return S;
}

// Circular separation whose inspiral time is tgw Myr.
double sep_for_tgw(double MA, double MB, double tgw) {
  // Solves a^4 = 4 beta t for a, with t in Myr scaled by 3.6525e8 before use. Because a grows as
  // the fourth root of the time, a pair 16 times slower to merge is twice as wide.
  const double c = 37216.235736120005;
  const double beta = 1623740364301.23 * MA * MB * (MA + MB) / (5.0 * std::pow(c, 5.0));
  return std::pow(tgw * 3.6525e8 * 4.0 * beta, 0.25);
}

// The step of a pair from its state, with the post-overflow memory (dtkeep, nkeep) before and
// after, and the sign line (written and flushed at once when the step is below 0).
TEST(ChooseDt, StepOfEachKindOfPair) {
  // set adjusts the built pair for one case. dtkeep and nkeep are the post-overflow memory before
  // the step, and the *_after fields are the values expected after it. iidd_old_ is the number the
  // sign line ends with, and line is the text expected on output, empty when no line is written.
  struct Case {
    const char* what;
    double MA;
    int KA;
    double MB;
    int KB;
    double a;
    int binary;
    std::function<void(sys_rec&)> set;
    double dtkeep;
    int nkeep;
    long long iidd_old_;
    double dt, dtkeep_after;
    int nkeep_after;
    const char* line;
  };
  // Leaves the pair exactly as pair_of built it.
  const auto none = [](sys_rec&) {};
  const Case cases[] = {
      {"bound pair: the smaller own step", 1.4, 13, 1.0, 1, 10.0, 1, none, 0, 0, 0, 3.0, 0, 0, ""},
      {"bound pair: own steps capped at 100 Myr", 1.4, 13, 1.0, 1, 10.0, 1,
       [](sys_rec& S) { S.A.dt = 1e50; S.B.dt = 400.0; }, 0, 0, 0, 100.0, 0, 0, ""},
      {"after a supernova", 1.4, 13, 10.0, 2, 50.0, 1, [](sys_rec& S) { S.sn = 1; }, 0, 0, 0, 1e-6, 0, 0, ""},
      {"a donor's overflow step before the supernova's", 1.4, 13, 10.0, 2, 50.0, 1,
       [](sys_rec& S) { S.sn = 1; S.B.dMmt = 1e-3; S.dtmt = 0.25; }, 0, 0, 0, 0.25, 0, 0, ""},
      {"a remnant pair with a donor: the overflow step, not the inspiral step", 0.6, 11, 0.1, 10, 0.1, 1,
       [](sys_rec& S) { S.B.dMmt = 1e-6; S.dtmt = 0.5; }, 0, 0, 0, 0.5, 0, 0, ""},
      {"a redo step overrides the memory but still counts it down", 3.0, 2, 1.0, 1, 10.0, 1,
       [](sys_rec& S) { S.dtJ = 0.02; }, 0.5, 3, 0, 0.02, 0.5, 2, ""},
      {"a redo step below 1e-10 is not applied", 3.0, 2, 1.0, 1, 10.0, 1, [](sys_rec& S) { S.dtJ = 1e-10; }, 0.5, 2,
       0, 0.5, 0.5, 1, ""},
      {"single remnants: 100 Myr, memory and redo untouched", 1.4, 13, 0.6, 11, 1e50, 0,
       [](sys_rec& S) { S.A.dt = S.B.dt = 1e50; S.dtJ = 0.02; S.mt = 1; }, 0.1, 5, 0, 100.0, 0.1, 5, ""},
      {"single pair: the smaller own step", 1.4, 13, 0.6, 1, 1e50, 0,
       [](sys_rec& S) { S.A.dt = 1e50; S.B.dt = 2.5; S.dtJ = 0.02; S.mt = 1; }, 0.1, 5, 0, 2.5, 0.1, 5, ""},
      {"single pair after a supernova", 1.4, 13, 0.6, 1, 1e50, 0,
       [](sys_rec& S) { S.A.dt = 1e50; S.B.dt = 2.5; S.sn = 1; }, 0.1, 5, 0, 1e-6, 0.1, 5, ""},
      {"a zero own step is no wrong sign", 3.0, 2, 1.0, 1, 10.0, 1, [](sys_rec& S) { S.B.dt = 0.0; }, 0, 0, 0, 0.0, 0,
       0, ""},
      {"a zero own step of a single pair", 3.0, 2, 1.0, 1, 10.0, 0, [](sys_rec& S) { S.B.dt = 0.0; S.A.dt = 0.0; },
       0, 0, 0, 0.0, 0, 0, ""},
      {"negative own step of star B", 3.0, 2, 1.0, 1, 10.0, 1, [](sys_rec& S) { S.B.dt = -2.0; }, 0, 0, 42, -2.0, 0, 0,
       "error: wrong sign of timestep in binary.c: dta: 7, dtb: -2, dt: -2, 42\n"},
      {"negative own step of star A", 3.0, 2, 1.0, 1, 10.0, 1, [](sys_rec& S) { S.A.dt = -4.0; }, 0, 0, 0, -4.0, 0, 0,
       "error: wrong sign of timestep in binary.c: dta: -4, dtb: 3, dt: -4, 0\n"},
      {"negative own step of a single pair", 3.0, 2, 1.0, 1, 1e50, 0, [](sys_rec& S) { S.A.dt = -1.5; }, 0, 0,
       5000000000LL, -1.5, 0, 0, "error: wrong sign of timestep in binary.c: dta: -1.5, dtb: 3, dt: -1.5, 5000000000\n"},
      {"negative overflow step of a bound pair", 3.0, 2, 1.0, 1, 10.0, 1,
       [](sys_rec& S) { S.A.dMmt = 1e-3; S.dtmt = -0.25; }, 0, 0, 5000000000LL, -0.25, 0, 0,
       "error: wrong sign of timestep in binary.c: dta: 7, dtb: 3, dt: -0.25, 5000000000\n"},
  };
  // Each case gets its own capture, so one case's sign line cannot leak into the next case's
  // expected text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamCapture cap;
    // The sign line prints iidd_old, so it is set per case. It is reset to 0 afterwards so that
    // later tests start from a known value.
    iidd_old = c.iidd_old_;
    double dtkeep = c.dtkeep;
    int nkeep = c.nkeep;
    sys_rec S = pair_of(c.MA, c.KA, c.MB, c.KB, c.a, c.binary);
    c.set(S);
    // The memory is passed by reference, so choose_dt both reads it and counts it down; the step
    // itself comes back in the returned record.
    EXPECT_EQ(choose_dt(S, dtkeep, nkeep).dt, c.dt);
    EXPECT_EQ(dtkeep, c.dtkeep_after);
    EXPECT_EQ(nkeep, c.nkeep_after);
    // Checking flushed() as well as text() shows the line reached the stream at once rather than
    // sitting in a buffer.
    EXPECT_EQ(cap.flushed(), c.line);  // flushed at once
    EXPECT_EQ(cap.text(), c.line);
    iidd_old = 0;
  }
}

// Two neutron stars: each expected step is 0.01 of the inspiral time, kept between 1e-5 and 100
// Myr. For example, 5e5 gives 5e3, capped to 100; 1e-4 gives 1e-6, raised to 1e-5; 300 gives 3.
TEST(ChooseDt, InspiralOfRemnantPairs) {
  struct Case { double tgw, want; };
  const Case cases[] = {{5e5, 100.0}, {1.0, 0.01}, {1e-4, 1e-5}, {300.0, 3.0}};
  for (const Case& c : cases) {
    double dtkeep = 0;
    int nkeep = 0;
    sys_rec S = pair_of(1.4, 13, 1.3, 13, sep_for_tgw(1.4, 1.3, c.tgw), 1);
    // Confirms that sep_for_tgw and t_gw_merger agree, so the wanted steps rest on the intended
    // inspiral time.
    const double tgw = t_gw_merger(S);
    EXPECT_NEAR(tgw, c.tgw, 1e-9 * c.tgw);
    const sys_rec R = choose_dt(S, dtkeep, nkeep);
    EXPECT_NEAR(R.dt, c.want, 1e-9 * c.want) << c.tgw;
    EXPECT_EQ(R.flagcoal, 0);
  }
}

// A type-14 star with a neutron star, 1e-5 Myr from merging: the pair is flagged to coalesce with
// a 1e-5 step, its separation is kept and the memory stays 0.3 and 4.
TEST(ChooseDt, CompactPairCoalescesWithoutTouchingTheMemory) {
  double dtkeep = 0.3;
  int nkeep = 4;
  sys_rec S = pair_of(10.0, 14, 1.3, 13, sep_for_tgw(10.0, 1.3, 1e-5), 1);
  const sys_rec R = choose_dt(S, dtkeep, nkeep);
  EXPECT_EQ(R.flagcoal, 1);
  EXPECT_EQ(R.dt, 1e-5);
  EXPECT_EQ(R.a, S.a);
  EXPECT_EQ(dtkeep, 0.3);
  EXPECT_EQ(nkeep, 4);
}

TEST(ChooseDt, OtherRemnantPairsAreBroughtIntoContact) {
  double dtkeep = 0;
  int nkeep = 0;
  sys_rec S = pair_of(0.6, 11, 1.3, 13, sep_for_tgw(0.6, 1.3, 1e-5), 1);
  // Radii are set explicitly because the contact separation is derived from them.
  S.A.R = 0.012;
  S.B.R = 1e-5;
  const sys_rec R = choose_dt(S, dtkeep, nkeep);
  EXPECT_EQ(R.flagcoal, 0);
  EXPECT_EQ(R.dt, 1e-12);
  EXPECT_EQ(R.e, 0.0);
  EXPECT_DOUBLE_EQ(R.a, 0.99 * sep_from_rl_rec(S.A, S.B));
  const sys_rec L = set_rl(R);
  EXPECT_GT(L.A.R, L.A.Rl);
}

// The asserts keep 0.01 tgw below the 100 Myr cap, so only the 1e-5 floor can apply to the
// expected value.
TEST(ChooseDt, EccentricRemnantPairUsesItsInspiralTime) {
  double dtkeep = 0;
  int nkeep = 0;
  sys_rec S = pair_of(1.4, 13, 1.3, 13, 3.0, 1);
  S.e = 0.5;
  const double tgw = t_gw_merger(S);
  ASSERT_GT(tgw, 2e-5);
  ASSERT_LT(tgw, 1e4);
  EXPECT_DOUBLE_EQ(choose_dt(S, dtkeep, nkeep).dt, 0.01 * tgw < 1e-5 ? 1e-5 : 0.01 * tgw);
}

// An overflow step of 0.5 is stored as dtkeep with nkeep 10. The next ten steps take the smaller
// of 0.5 and the own steps while nkeep counts down to 0; after that the plain own step, 3.0,
// returns.
TEST(ChooseDt, PostOverflowMemoryCapsTenSteps) {
  double dtkeep = 0;
  int nkeep = 0;
  sys_rec S = pair_of(3.0, 2, 1.0, 1, 10.0, 1);
  S.mt = 1;
  S.A.dMmt = 1e-4;
  S.dtmt = 0.5;
  sys_rec R = choose_dt(S, dtkeep, nkeep);
  EXPECT_EQ(R.dt, 0.5);
  EXPECT_EQ(dtkeep, 0.5);
  EXPECT_EQ(nkeep, 10);
  S.mt = 0;
  S.A.dMmt = 0;
  for (int i = 0; i < 10; ++i) {
    S.A.dt = (i == 3) ? 0.2 : 7.0;  // a shorter own step is kept
    R = choose_dt(S, dtkeep, nkeep);
    EXPECT_EQ(R.dt, i == 3 ? 0.2 : 0.5) << i;
    EXPECT_EQ(nkeep, 9 - i);
  }
  S.A.dt = 7.0;
  EXPECT_EQ(choose_dt(S, dtkeep, nkeep).dt, 3.0);
  EXPECT_EQ(nkeep, 0);
}

// Star fields a step can change that a redo takes back from the copy made before the step:
// everything star_evol writes back, the overflow rate, and the black-hole spin and
// temperature-floor fields of the step's stages.
const struct { const char* name; double star_rec::*f; } restored_d[] = {
    {"Mzams", &star_rec::Mzams}, {"M", &star_rec::M},       {"M0", &star_rec::M0},
    {"age", &star_rec::age},     {"tstar", &star_rec::tstar}, {"L", &star_rec::L},
    {"R", &star_rec::R},         {"Mc", &star_rec::Mc},     {"McHe", &star_rec::McHe},
    {"Mco", &star_rec::Mco},     {"dt", &star_rec::dt},     {"Mpre", &star_rec::Mpre},
    {"age0", &star_rec::age0},   {"fb", &star_rec::fb},     {"dMmt", &star_rec::dMmt},
    {"Mqs", &star_rec::Mqs},     {"aspin", &star_rec::aspin}, {"aspin0", &star_rec::aspin0},
    {"Rhot", &star_rec::Rhot},   {"Lhot", &star_rec::Lhot},
};
// The integer fields that a redo takes back, paired with their names for the failure messages.
const struct { const char* name; int star_rec::*f; } restored_i[] = {
    {"K", &star_rec::K},     {"flaghg", &star_rec::flaghg}, {"Kprev", &star_rec::Kprev},
    {"nsform", &star_rec::nsform}, {"fba", &star_rec::fba}, {"flagqs", &star_rec::flagqs},
};

// P is the pair before the step, As and Bs are copies of its stars, and S is the failed attempt
// that restore_step has to undo.
TEST(RestoreStep, TakesBackEveryFieldTheStepChanged) {
  sys_rec P = pair_of(3.0, 2, 1.0, 1, 10.0, 1);
  P.tprev = 4.0;
  P.A.w = 11.0;
  P.B.w = 12.0;
  P.A.Imom = 0.3;
  P.B.Imom = 0.1;
  const star_rec As = P.A, Bs = P.B;
  sys_rec S = P;
  S.t = 6.0;
  S.dt = 1.5;
  S.tprev = 4.5;
  S.a = 9.0;
  S.e = 0.1;
  S.A.w = S.B.w = 1.0;
  S.A.Imom = S.B.Imom = 2.0;
  // The failed attempt moved every restored field of both stars (a black hole spun up, a
  // collapse with its fallback type, a quark-star conversion, a new temperature floor).
  for (const auto& d : restored_d) {
    // The two stars get different offsets, so a restore that swapped A and B would still fail.
    S.A.*d.f = As.*d.f + 1.25;
    S.B.*d.f = Bs.*d.f + 2.5;
  }
  for (const auto& d : restored_i) {
    S.A.*d.f = As.*d.f + 1;
    S.B.*d.f = Bs.*d.f + 2;
  }
  // Bookkeeping marks of the attempt stay.
  S.A.tph[1] = 6.0;
  S.A.flagHe = 1;
  S.A.dMwind = 0.01;
  S.hist_count = 3;
  // Restored star fields come from As and Bs; a, e, tprev, w and Imom come from P.
  const sys_rec R = restore_step(S, P, As, Bs);
  for (const auto& d : restored_d) {
    EXPECT_EQ(R.A.*d.f, As.*d.f) << d.name;
    EXPECT_EQ(R.B.*d.f, Bs.*d.f) << d.name;
  }
  for (const auto& d : restored_i) {
    EXPECT_EQ(R.A.*d.f, As.*d.f) << d.name;
    EXPECT_EQ(R.B.*d.f, Bs.*d.f) << d.name;
  }
  // The time falls back to the attempt's tprev (4.5), while tprev itself returns to P's value
  // (4.0). The step length 1.5 is kept.
  EXPECT_EQ(R.t, 4.5);
  EXPECT_EQ(R.dt, 1.5);
  EXPECT_EQ(R.a, 10.0);
  EXPECT_EQ(R.e, 0.0);
  EXPECT_EQ(R.tprev, 4.0);
  EXPECT_EQ(R.A.w, 11.0);
  EXPECT_EQ(R.B.w, 12.0);
  EXPECT_EQ(R.A.Imom, 0.3);
  EXPECT_EQ(R.B.Imom, 0.1);
  // The attempt's bookkeeping fields (phase time, helium flag, wind loss, history count) survive
  // the undo.
  EXPECT_EQ(R.A.tph[1], 6.0);
  EXPECT_EQ(R.A.flagHe, 1);
  EXPECT_EQ(R.A.dMwind, 0.01);
  EXPECT_EQ(R.hist_count, 3);
  // The Roche lobes are recomputed from the restored pair: q = 1/3 for masses 3 and 1 at a = 10.
  EXPECT_EQ(R.A.Rl, set_rl(R).A.Rl);
  EXPECT_NEAR(R.A.Rl, roche_lobe(1.0 / 3.0, 10.0), 1e-12);
  // Nothing else of the stars moves: apart from the fields above, R's stars are S's.
  star_rec a = R.A, b = R.B;
  for (const auto& d : restored_d) a.*d.f = S.A.*d.f, b.*d.f = S.B.*d.f;
  for (const auto& d : restored_i) a.*d.f = S.A.*d.f, b.*d.f = S.B.*d.f;
  a.w = S.A.w, a.Imom = S.A.Imom, a.Rl = S.A.Rl;
  b.w = S.B.w, b.Imom = S.B.Imom, b.Rl = S.B.Rl;
  EXPECT_EQ(std::memcmp(&a, &S.A, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&b, &S.B, sizeof b), 0);
}

// Expected trace for a pair stepped to t = 2 with dt = 0.5, so tstart prints as 1.5.
TEST(PrintStrDebug, TraceLines) {
  sys_rec P = pair_of(3.0, 2, 1.0, 1, 10.0, 1);
  sys_rec S = P;
  S.t = 2.0;
  S.dt = 0.5;
  S.A.R = 2.0;
  S.B.R = 1.0;
  S.A.RF = 2.0;
  S.B.RF = 1.0;
  S.A.L = 50.0;
  S.B.L = 1.0;
  S.A.Mc = 0.25;
  S.A.w = 100.0;
  S.B.w = 200.0;
  S.e = 0.0;
  S = set_rl(S);
  testing::internal::CaptureStdout();
  print_str_debug(S, P);
  const std::string out = testing::internal::GetCapturedStdout();
  char buf[2048];
  const double worb = worbf(S);
  // In the format, Va is w R / 45342135: 100 * 2 for star A and 200 * 1 for star B both give 200 /
  // 45342135. wbreak is wkep of each star's mass and radius. The OLD line is printed from P.
  std::snprintf(buf, sizeof buf,
                "STR: tstart: 1.500000000, dt: 0.5, tend: 2.000000, dta: 7, dtb: 3\n"
                "STR: Ka: 2, Kb: 1, Ma: 3.000000, Mb: 1.000000, Mca: 0.250, Mcb: 0.000, binary: 1\n"
                "STR: Ra: 2.000000, Rb: 1.000000, RFa: 2.000000, RFb: 1.000000, Rla: %g, Rlb: %g\n"
                "STR: La: 50, Lb: 1\n"
                "STR: a: 10 (per: %g min), e: 0.000000, wa: 100, wb: 200, worb: %g, wps: %g\n"
                "STR: wbreaka: %g, wbreakb: %g\n"
                "STR: Va: %g, Vb: %f\n"
                "mt: 0, ce: 0, sn: 0, mttype: %d\n"
                "OLD: Ma: 3.000000, Mb: 1.000000, Ra: 1.000000, Rb: 1.000000, Ka: 2, Kb: 1\n"
                "aspina: -1.000000000000, aspinb: -1.000000000000\n",
                S.A.Rl, S.B.Rl, porb(S) * 1440.0, worb, worb, wkep(3.0, 2.0), wkep(1.0, 1.0), 200.0 / 45342135.0,
                200.0 / 45342135.0, S.mttype);
  EXPECT_EQ(out, std::string(buf));
}

// Without a usable inspiral time the pair is treated as about to touch: the two neutron stars
// coalesce.
TEST(ChooseDt, FailedInspiralQuadratureCountsAsAboutToTouch) {
  // A negative eccentricity makes the quadrature's integrand not a number: t_gw_merger gives
  // -1, the step is the 1e-5 Myr floor, and the pair coalesces or is put into contact.
  StreamCapture cap;
  double dtkeep = 0;
  int nkeep = 0;
  sys_rec S = pair_of(1.4, 13, 1.3, 13, 1.0, 1);
  S.e = -0.5;
  ASSERT_EQ(t_gw_merger(S), -1.0);
  const sys_rec R = choose_dt(S, dtkeep, nkeep);
  EXPECT_EQ(R.flagcoal, 1);
  EXPECT_EQ(R.dt, 1e-5);
  // The same failure for a white dwarf with a neutron star gives forced contact rather than
  // coalescence.
  sys_rec W = pair_of(0.6, 11, 1.3, 13, 1.0, 1);
  W.A.R = 0.012;
  W.B.R = 1e-5;
  W.e = -0.5;
  const sys_rec C = choose_dt(W, dtkeep, nkeep);
  EXPECT_EQ(C.flagcoal, 0);
  EXPECT_EQ(C.dt, 1e-12);
  EXPECT_EQ(C.e, 0.0);
  EXPECT_EQ(C.a, 0.99 * sep_from_rl_rec(W.A, W.B));
  // A t_gw_merger result of -1 must not produce the sign-of-timestep error line.
  EXPECT_EQ(cap.text().find("error: wrong sign"), std::string::npos);
}

TEST(PrintStrDebug, PeriastronSpinOfAnEccentricOrbit) {
  // wps = worb (1 + e)^2 / (1 - e^2)^1.5; at e = 0.5 that is 2 3^0.5 worb.
  sys_rec S = pair_of(3.0, 2, 1.0, 1, 10.0, 1);
  S.e = 0.5;
  S.t = 2.0;
  S.dt = 0.5;
  S = set_rl(S);
  testing::internal::CaptureStdout();
  print_str_debug(S, S);
  const std::string out = testing::internal::GetCapturedStdout();
  const double worb = worbf(S);
  char want[256];
  // Only the orbit line is looked for, so the other trace lines do not affect this check.
  std::snprintf(want, sizeof want, "STR: a: 10 (per: %g min), e: 0.500000, wa: 0, wb: 0, worb: %g, wps: %g\n",
                porb(S) * 1440.0, worb, worb * 2.0 * std::sqrt(3.0));
  EXPECT_NE(out.find(want), std::string::npos) << out << want;
}

}  // namespace
