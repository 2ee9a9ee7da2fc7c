// Tests of the system evolution loop on whole systems: the end-time and end-code exits, the
// merger notice and merged evolution, two massless stars, a coalescing remnant pair, the
// records of the output modes at the top of each pass, the double-compact-object block once
// per system, the low-mass rules, the single-system trace, the redo of a step whose angular
// momentum drifted, the impossible-orbit stop, main-sequence accretion and the guards on a step
// that is not a number, zero or negative, or does not advance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binary/binary.h"
#include "binary/roche.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/mainseq.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

// Start time and length of every step attempt in a single-system trace ("STR: tstart:" lines).
struct attempt {
  double tstart, dt;
};
std::vector<attempt> attempts(const std::string& out) {
  std::vector<attempt> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    attempt a;
    if (std::sscanf(line.c_str(), "STR: tstart: %lf, dt: %lf,", &a.tstart, &a.dt) == 2) v.push_back(a);
  }
  return v;
}

int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

int count_lines(const std::string& s) {
  int n = 0;
  for (const char c : s) n += (c == '\n');
  return n;
}

class Loop : public ::testing::Test {
 protected:
  RandomKeep keep;  // the random stream as before the test, put back after TearDown
  void SetUp() override {
    set_defaults();
    set_zconsts();
    set_conv_limits();
    runmode = 0;
    idum = -4711;
    iidd = 0;
    iidd_old = 0;
    idum_run = -4711;
    snA_pre = snA_post = snB_pre = snB_post = blank_pair();
  }
  void TearDown() override {
    set_defaults();
    runmode = 0;
  }
};

// A fresh system of two zero-age stars.
sys_rec zams_pair(double MA, double MB, double a, double e, int binary) {
  star_rec A = init_star(MA, Rzamsf(MA), 0.0);
  star_rec B = init_star(MB, Rzamsf(MB), 0.0);
  sys_rec S = init_binary(A, B, a, e, binary);
  return set_rl(S);
}

// A bound pair of two remnants of types KA, KB.
sys_rec remnant_pair(int KA, double MA, int KB, double MB, double a) {
  star_rec A = init_star(MA, 1e-5, 0.0), B = init_star(MB, 1e-5, 0.0);
  A.K = KA;
  B.K = KB;
  A.M0 = MA;
  B.M0 = MB;
  A.dt = B.dt = 1e50;
  A.flagsn = B.flagsn = 1;
  A.L = B.L = 1e-10;
  A.Mco = 0.8 * MA;  // cores of their progenitors, for the natal black-hole spin
  B.Mco = 0.8 * MB;
  A.fba = B.fba = FB_LOW;
  A.fb = B.fb = 0;
  sys_rec S = init_binary(A, B, a, 0.0, 1);
  return set_rl(S);
}

TEST_F(Loop, EndTimeNotAboveReturnsTheInputs) {
  sys_rec S = zams_pair(3.0, 1.0, 50.0, 0.1, 1);
  sys_rec P = S;
  P.a = 51.0;  // the previous state comes back as handed in
  S.t = 10.0;
  OUTPUT = 9;  // a pass would write the track lines at its top
  runmode = 1;
  StreamCapture d0(&fp_data0), d1(&fp_data1), d2(&fp_data2), err(&fp_err);
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, P, 10.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(d0.text() + d1.text() + d2.text() + err.text(), "");
  EXPECT_EQ(std::memcmp(&R.current, &S, sizeof S), 0);
  EXPECT_EQ(std::memcmp(&R.previous, &P, sizeof P), 0);
  const sys_pair R3 = evolve_system(S, P, 3.0);
  EXPECT_EQ(std::memcmp(&R3.current, &S, sizeof S), 0);
}

TEST_F(Loop, SingleStarsReachTheEndTime) {
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_GE(R.current.t, 1000.0);
  EXPECT_LT(R.previous.t, 1000.0);
  EXPECT_EQ(R.current.t - R.current.dt, R.previous.t);
  EXPECT_EQ(R.current.A.K, 1);
  EXPECT_EQ(R.current.B.K, 1);
  EXPECT_EQ(R.current.endflag, 0);
  EXPECT_EQ(R.current.A.tph[0], R.current.t);
  // The same system gives the same result.
  const sys_pair R2 = evolve_system(S, S, 1000.0);
  EXPECT_EQ(std::memcmp(&R.current, &R2.current, sizeof R.current), 0);
}

TEST_F(Loop, FlaggedMergerEndsWithoutMergers) {
  sys_rec S = zams_pair(3.0, 1.0, 10.0, 0.0, 1);
  S.flagmerge = 1;
  MERGERS = 0;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 100.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::memcmp(&R.current, &S, sizeof S), 0);
  MERGERS = 1;
  S.nomerge = 1;
  const sys_pair R2 = evolve_system(S, S, 100.0);
  EXPECT_EQ(std::memcmp(&R2.current, &S, sizeof S), 0);
}

TEST_F(Loop, FlaggedMergerIsEvolvedOnWithMergers) {
  sys_rec S = zams_pair(3.0, 1.0, 10.0, 0.0, 1);
  S.flagmerge = 1;
  MERGERS = 1;
  OUTPUT = 601;  // no formation lines for the merged pair
  StreamCapture d0(&fp_data0), d2(&fp_data2);
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 20.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MERGER: 1 1 -> 1\n");
  EXPECT_EQ(count_lines(d2.text()), 1);
  EXPECT_EQ(d0.text(), "");
  EXPECT_EQ(std::strncmp(R.current.hist, "MERGER ", 7), 0);
  EXPECT_EQ(R.current.binary, 0);
  EXPECT_EQ(R.current.B.K, K_MASSLESS);
  EXPECT_EQ(R.current.flagmerge, 0);
  EXPECT_GE(R.current.t, 20.0);
  EXPECT_NEAR(R.current.A.M, 3.5, 1e-3);
}

// A neutron star and a giant of 10 Msun merge into a neutron star of M_NS + 5 Msun, above
// Mmaxns: the merger gives it the collision matrix's type 13, the step that follows collapses it
// to a black hole before the time advances, the loop adds "AICBH1", and the next pass writes its
// formation line (from a neutron star of that mass at the start of the step).
TEST_F(Loop, MergerNeutronStarAboveMmaxnsCollapsesInTheNextStep) {
  sys_rec S = remnant_pair(K_NS, 1.4, K_MS, 10.0, 50.0);
  S.B = init_star(10.0, Rzamsf(10.0), 0.0);
  S.B.K = K_RGB;
  S.t = 30.0;
  S.flagmerge = 1;
  MERGERS = 1;
  OUTPUT = 901;
  StreamCapture d2(&fp_data2);
  testing::internal::CaptureStdout();
  // A pair of remnants steps by 100 Myr: two passes.
  const sys_pair R = evolve_system(S, S, 200.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MERGER: 13 3 -> 13\n");
  EXPECT_EQ(R.current.A.K, K_BH);
  EXPECT_EQ(std::strncmp(R.current.hist, "MERGER AICBH1 ", 14), 0) << R.current.hist;
  // The merger line, then the formation line: Mzams, t, M now, then M, McHe, Mco, K at the
  // start of the step of the collapse.
  std::istringstream lines(d2.text());
  std::string merger, formed, more;
  ASSERT_TRUE(std::getline(lines, merger));
  ASSERT_TRUE(std::getline(lines, formed));
  EXPECT_FALSE(std::getline(lines, more)) << more;
  double Mz, t, Mnow, Mbefore, McHe, Mco;
  int K;
  ASSERT_EQ(std::sscanf(formed.c_str(), "%lf %lf %lf %lf %lf %lf %d", &Mz, &t, &Mnow, &Mbefore, &McHe, &Mco, &K), 7)
      << formed;
  EXPECT_EQ(K, K_NS);
  EXPECT_NEAR(Mbefore, 6.4, 0.005);
  EXPECT_NEAR(Mnow, 6.4, 0.005);
  EXPECT_GT(t, 30.0);
}

TEST_F(Loop, TwoMasslessStarsStopEvenWithMergers) {
  sys_rec S = zams_pair(3.0, 1.0, 1e50, 0.0, 0);
  S.A.K = S.B.K = K_MASSLESS;
  S.A.M = S.B.M = 0;
  S.A.R = S.B.R = 0;
  S.A.L = S.B.L = 0;
  S.A.dt = S.B.dt = 1e50;
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(R.current.flagmerge, 1);
  EXPECT_EQ(R.current.t, 100.0);
}

TEST_F(Loop, CoalescingCompactPairMakesNoStep) {
  sys_rec S = remnant_pair(K_NS, 1.4, K_BH, 8.0, 0.002);
  S.t = 5.0;
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_EQ(R.current.flagcoal, 1);
  EXPECT_EQ(R.current.t, 5.0);
  EXPECT_EQ(R.current.A.K, K_NS);
}

TEST_F(Loop, CoalescingPairWithMergersBecomesOneBlackHole) {
  sys_rec S = remnant_pair(K_NS, 1.4, K_BH, 8.0, 0.002);
  S.t = 5.0;
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 300.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MERGER: 13 14 -> 14\n");
  EXPECT_EQ(R.current.A.K, K_BH);
  EXPECT_NEAR(R.current.A.M, 9.4, 1e-9);
  EXPECT_GE(R.current.t, 300.0);
}

TEST_F(Loop, Mode501EndsABoundDoubleNeutronStar) {
  OUTPUT = 501;
  StreamCapture d0(&fp_data0);
  sys_rec S = remnant_pair(K_NS, 1.4, K_NS, 1.3, 100.0);
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_EQ(R.current.endflag, END_NSNS);
  EXPECT_EQ(R.current.t, 0.0);
  EXPECT_EQ(count_lines(d0.text()), 1);
}

TEST_F(Loop, Mode7EndsAfter1100Myr) {
  OUTPUT = 7;
  StreamCapture d0(&fp_data0);
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  const sys_pair R = evolve_system(S, S, 5000.0);
  EXPECT_EQ(R.current.endflag, END_TMAX);
  EXPECT_GT(R.current.t, 1100.0);
  EXPECT_LE(R.previous.t, 1100.0 + 1e-9);
  EXPECT_EQ(count_lines(d0.text()), 2);
}

TEST_F(Loop, Mode9TrackStartsAtTheInitialState) {
  OUTPUT = 9;
  StreamCapture d0(&fp_data0), d1(&fp_data1);
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  const sys_pair R = evolve_system(S, S, 450.0);
  const std::string a = d0.text(), b = d1.text();
  EXPECT_EQ(count_lines(a), count_lines(b));
  EXPECT_GE(count_lines(a), 5);  // passes of at most 100 Myr
  char first[64];
  std::snprintf(first, sizeof first, "%8.3f %8.2f %8.3f ", 0.0, 1.0, S.A.R);
  EXPECT_EQ(a.compare(0, std::strlen(first), first), 0) << a;
  char last[32];
  std::snprintf(last, sizeof last, "%8.3f ", R.current.t);
  EXPECT_EQ(a.find(last), std::string::npos);
}

TEST_F(Loop, DoubleCompactObjectBlockOncePerSystem) {
  OUTPUT = 3;
  StreamCapture d0(&fp_data0);
  sys_rec S = remnant_pair(K_NS, 1.4, K_BH, 8.0, 1e4);
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_EQ(R.current.flagdco, 1);
  EXPECT_EQ(count_lines(d0.text()), 11);
  // Not while unbound.
  StreamCapture d0b(&fp_data0);
  S.binary = 0;
  S.a = 1e50;
  EXPECT_EQ(evolve_system(S, S, 1000.0).current.flagdco, 0);
  EXPECT_EQ(d0b.text(), "");
}

TEST_F(Loop, LowMassMainSequenceStarBecomesADegenerateRemnant) {
  sys_rec S = zams_pair(0.5, 0.4, 1e6, 0.0, 0);
  S.A.M = 0.07;
  const sys_pair R = evolve_system(S, S, 1.0);
  EXPECT_EQ(R.current.A.K, K_HWD);
  sys_rec T = zams_pair(0.9, 0.4, 1e6, 0.0, 0);
  T.A.M = 0.07;
  EXPECT_EQ(evolve_system(T, T, 1.0).current.A.K, K_HEWD);
}

TEST_F(Loop, SingleSystemTrace) {
  runmode = 1;
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 150.0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.compare(0, 20, "STR: tstart: 0.00000"), 0) << out;
  char end[256];
  std::snprintf(end, sizeof end, "END: a: %g, e: %f, wa: %g, wb: %g, Ma: %g, Mb: %f, Ka: %d, Kb: %d\n\n", R.current.a,
                R.current.e, R.current.A.w, R.current.B.w, R.current.A.M, R.current.B.M, R.current.A.K, R.current.B.K);
  const std::string tail(end);
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST_F(Loop, StepThatIsNotPositiveStopsTheSystem) {
  // A step that is not a number, zero or negative: the system stops where it is, with one
  // error line naming it and the mark of a system not calculated properly.
  struct Case { double dta; const char* line; };
  const Case cases[] = {
      {std::nan(""), "error: time step is not a number in evolve_system: dta: nan, dtb: %g, 31\n"},
      {0.0, "error: time step is zero in evolve_system: dta: 0, dtb: %g, 31\n"},
      {-2.0, "error: wrong sign of timestep in binary.c: dta: -2, dtb: %g, dt: -2, 31\n"},
  };
  for (const Case& c : cases) {
    StreamCapture err(&fp_err);
    iidd_old = 31;
    sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
    S.A.dt = c.dta;
    S.t = 2.0;
    const sys_pair R = evolve_system(S, S, 100.0);
    char want[256];
    std::snprintf(want, sizeof want, c.line, S.B.dt);
    EXPECT_EQ(R.current.t, 2.0) << c.dta;
    EXPECT_EQ(R.current.flagmerge, 1) << c.dta;
    EXPECT_EQ(err.text(), want) << c.dta;
    iidd_old = 0;
  }
}

TEST_F(Loop, TimeThatNoLongerAdvancesStopsTheSystem) {
  // At 1e20 Myr a step of 100 Myr is lost in rounding: the passes would repeat for ever.
  StreamCapture err(&fp_err);
  sys_rec S = remnant_pair(K_NS, 1.4, K_NS, 1.3, 1e50);
  S.binary = 0;
  S.t = 1e20;
  const sys_pair R = evolve_system(S, S, 2e20);
  EXPECT_EQ(R.current.t, 1e20);
  EXPECT_EQ(err.text(), "error: time does not advance in evolve_system: t: 1e+20, dt: 100, 0\n");
}

TEST_F(Loop, Mode8BlackHoleLineEveryStepOfABoundSystem) {
  OUTPUT = 8;
  StreamCapture d1(&fp_data1);
  sys_rec S = remnant_pair(K_BH, 8.0, K_MS, 1.0, 1e4);
  S.B = init_star(1.0, Rzamsf(1.0), 0.0);
  S = set_rl(S);
  evolve_system(S, S, 350.0);
  const std::string lines = d1.text();
  EXPECT_GE(count_lines(lines), 4);
  EXPECT_EQ(lines.compare(0, 9, "100.00000"), 0) << lines;
  StreamCapture d1b(&fp_data1);
  S.binary = 0;
  S.a = 1e50;
  evolve_system(S, S, 350.0);
  EXPECT_EQ(d1b.text(), "");
}

TEST_F(Loop, Mode903StripsStarAAtCoreHeliumBurningAndDissolvesTheBinary) {
  OUTPUT = 903;
  StreamCapture d2(&fp_data2);
  sys_rec S = zams_pair(60.0, 20.0, 5000.0, 0.0, 1);
  const sys_pair R = evolve_system(S, S, 20.0);
  EXPECT_EQ(std::strncmp(R.current.hist, "CE1(4-", 6), 0) << R.current.hist;
  EXPECT_EQ(R.current.binary, 0);
  EXPECT_EQ(R.current.a, 1e50);
  const std::string line = d2.text();
  ASSERT_EQ(count_lines(line), 1) << line;
  double Mdiss = 0, since = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &Mdiss, &since), 2);
  EXPECT_GT(Mdiss, 5.0);
  EXPECT_LT(Mdiss, 60.0);
  EXPECT_GT(since, 0.0);
  EXPECT_EQ(R.current.A.K, K_BH);
}

TEST_F(Loop, EnvelopeEndingInAMergerIsClosedWithTheProductTypes) {
  sys_rec S = zams_pair(3.0, 1.0, 10.0, 0.0, 1);
  S = add_hist(S, "CE1(%d-%d;", 1, 1);
  S.ce = 1;
  S.flagmerge = 1;
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 30.0);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(R.current.hist, "CE1(1-1;MERGER 1-15) ");
  EXPECT_EQ(R.current.hist_count, 2);
  EXPECT_EQ(R.current.ce, 0);
}

TEST_F(Loop, NeutronStarTurnedBlackHoleBeforeTheEnvelopeIsReported) {
  // The black hole formed in the step whose common envelope came after the collapse reports.
  sys_rec S = remnant_pair(K_BH, 3.0, K_MS, 1.0, 1e50);
  S.B = init_star(1.0, Rzamsf(1.0), 0.0);
  S.binary = 0;
  S.ce = 1;
  sys_rec P = S;
  P.A.K = K_NS;
  const sys_pair R = evolve_system(S, P, 50.0);
  EXPECT_STREQ(R.current.hist, "14-1) AICBH1 ");
  EXPECT_EQ(R.current.hist_count, 2);
}

TEST_F(Loop, TemperatureFloorOnlyForTheInitialSetsTwoToFive) {
  struct Case { int SS; bool floored; };
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {5, true}, {6, false}};
  for (const Case& c : cases) {
    SS = c.SS;
    const sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
    const sys_pair R = evolve_system(S, S, 50.0);
    EXPECT_EQ(R.current.A.Rhot >= 0, c.floored) << c.SS;
    EXPECT_EQ(R.current.B.Lhot >= 0, c.floored) << c.SS;
  }
}

// A bound pair of main-sequence stars at time t0 whose star A spins fast while its moment of
// inertia is still the unset mark -2: the angular momentum before the orbit integration counts
// that spin with -2, after it with the star's real moment, so every attempt of the step drifts
// by about 3%, however short it is.
sys_rec drifting_pair(double t0) {
  sys_rec S = zams_pair(3.0, 1.0, 50.0, 0.0, 1);
  S.t = t0;
  S.A.w = 2e9;
  return S;
}

TEST_F(Loop, DriftingStepIsRedoneFourTimesAtAFifthThenAcceptedWithTheLine) {
  runmode = 1;
  iidd_old = 5000000000LL;
  ErrFile err;
  const sys_rec S = drifting_pair(5.0);
  testing::internal::CaptureStdout();
  evolve_system(S, S, 5.01);
  const std::string line = err.unflushed();  // read first: taking the output flushes all
  const std::vector<attempt> v = attempts(testing::internal::GetCapturedStdout());
  ASSERT_GE(v.size(), 6u);
  // dt, dt/5, dt/25, dt/125, dt/625, all from the same start.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(v[k].tstart, 5.0) << k;
    if (k > 0) {
      EXPECT_NEAR(v[k].dt, v[k - 1].dt / 5, 1e-5 * v[k].dt) << k;
    }
  }
  // No fifth redo: the next step starts where the fourth redo ended, with a normal length.
  EXPECT_NEAR(v[5].tstart, 5.0 + v[4].dt, 1e-5 * v[4].dt + 2e-9);  // dt printed to 6 digits
  EXPECT_NEAR(v[5].dt, v[0].dt, 1e-3 * v[0].dt);
  // One line, flushed at once, with the relative drift and the 64-bit draw count.
  const std::string head = "error: problem with keeping del(Jtot) small: ", tail = ", 5000000000\n";
  ASSERT_EQ(count_lines(line), 1) << line;
  ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
  ASSERT_GE(line.size(), head.size() + tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  const double drift = std::atof(line.c_str() + head.size());
  EXPECT_GT(drift, 0.01);
  EXPECT_LT(drift, 0.1);
  // Without the trace (whose lines flush every stream) the line is on disk all the same.
  runmode = 0;
  ErrFile quiet;
  evolve_system(S, S, 5.01);
  EXPECT_EQ(quiet.unflushed(), line);
}

TEST_F(Loop, StepsExemptFromTheAngularMomentumCheck) {
  // The first step from time 0, and a step with an overflow, supernova or envelope mark.
  struct Case { double t0; int mt, sn, ce; };
  const Case cases[] = {{0.0, 0, 0, 0}, {5.0, 1, 0, 0}, {5.0, 0, 1, 0}, {5.0, 0, 0, 1}};
  for (const Case& c : cases) {
    runmode = 1;
    ErrFile err;
    sys_rec S = drifting_pair(c.t0);
    S.mt = c.mt;
    S.sn = c.sn;
    S.ce = c.ce;
    testing::internal::CaptureStdout();
    evolve_system(S, S, c.t0 + 5.0);
    const std::vector<attempt> v = attempts(testing::internal::GetCapturedStdout());
    ASSERT_GE(v.size(), 2u) << c.t0 << c.mt << c.sn << c.ce;
    EXPECT_NEAR(v[1].tstart, v[0].tstart + v[0].dt, 1e-5 * v[0].dt + 2e-9) << c.t0 << c.mt << c.sn << c.ce;
    EXPECT_EQ(count_of(err.text(), "del(Jtot)"), 0) << c.t0 << c.mt << c.sn << c.ce;
  }
}

TEST_F(Loop, TransferTraceInMsunPerYear) {
  struct Case { double dMA, dMB; const char* want; };
  const Case cases[] = {
      {2e-4, -1e-4, "RR MT1: dM_trans=2e-10 [Msun/yr], dM_acc=-1e-10 [Msun/yr], mt type: 1\n"},
      {-1e-4, 2e-4, "RR MT2: dM_trans=2e-10 [Msun/yr], dM_acc=-1e-10 [Msun/yr], mt type: 1\n"},
      {1e-10, -1e-10, ""}};  // a rate of exactly 1e-10 is no donor
  for (const Case& c : cases) {
    runmode = 1;
    sys_rec S = zams_pair(3.0, 1.0, 50.0, 0.0, 1);
    S.t = 5.0;
    S.A.dMmt = c.dMA;
    S.B.dMmt = c.dMB;
    S.mttype = MT_STABLE;
    S.dtmt = 0.01;
    testing::internal::CaptureStdout();
    evolve_system(S, S, 5.005);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "RR MT"), c.want[0] ? 1 : 0) << out;
    if (c.want[0] == 0) continue;
    const size_t at = out.find(c.want), aspin = out.find("aspina: "), end = out.find("END: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LT(aspin, at);  // after the state trace of the step, before its end line
    EXPECT_LT(at, end);
  }
}

TEST_F(Loop, ImpossibleOrbitEndsTheSystemWithAnUnflushedLine) {
  // After an envelope the orbit stage only renews the moments of inertia, so a negative spin
  // or eccentricity comes out of it unchanged.
  struct Case { double wB, e; };
  const Case cases[] = {{-1.0, 0.0}, {0.0, -0.5}};
  for (const Case& c : cases) {
    MERGERS = 1;  // the system ends all the same
    iidd_old = 5000000000LL;
    ErrFile err;
    sys_rec S = zams_pair(3.0, 1.0, 50.0, 0.0, 1);
    S.t = 5.0;
    S.ce = 1;
    S.B.w = c.wB;
    S.e = c.e;
    testing::internal::CaptureStdout();
    const sys_pair R = evolve_system(S, S, 100.0);
    const std::string before_flush = err.unflushed();  // read first: taking the output flushes all
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(before_flush, "");
    EXPECT_EQ(R.current.flagmerge, 1);
    EXPECT_GT(R.current.t, 5.0);  // the state the orbit stage returned
    EXPECT_LT(R.current.t, 20.0);
    EXPECT_EQ(R.current.B.w, c.wB);
    EXPECT_EQ(err.text(), "system not calculated properly: skip it: iidd: 5000000000");
  }
}

TEST_F(Loop, LowMassRuleEndsThePassKeepingTheRates) {
  // Two main-sequence stars below 0.08 Msun: only the first rule (star A) acts in the pass, and
  // both stars keep the imposed rates they had; without a rule single stars get none.
  struct Case { double MA, MB; int KA, KB; double dMA, dMB; };
  const Case cases[] = {{0.07, 0.07, K_HWD, K_MS0, 1e-9, 2e-9}, {0.5, 0.4, K_MS0, K_MS0, 0.0, 0.0}};
  for (const Case& c : cases) {
    sys_rec S = zams_pair(0.5, 0.4, 1e6, 0.0, 0);
    S.A.M = c.MA;
    S.B.M = c.MB;
    S.A.dMimp = 1e-9;
    S.B.dMimp = 2e-9;
    const sys_pair R = evolve_system(S, S, 1e-3);  // one pass
    EXPECT_EQ(R.current.A.K, c.KA) << c.MA;
    EXPECT_EQ(R.current.B.K, c.KB) << c.MA;
    EXPECT_EQ(R.current.A.dMimp, c.dMA) << c.MA;
    EXPECT_EQ(R.current.B.dMimp, c.dMB) << c.MA;
  }
}

TEST_F(Loop, WhiteDwarfBelowOneHundredthMergesAtTheNextPass) {
  sys_rec S = remnant_pair(K_HEWD, 0.005, K_COWD, 0.6, 1e50);
  S.binary = 0;
  S.t = 5.0;
  MERGERS = 0;
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_EQ(R.current.flagmerge, 1);
  EXPECT_EQ(R.current.t, 105.0);
  EXPECT_EQ(R.current.A.K, K_HEWD);
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair M = evolve_system(S, S, 1000.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MERGER: 10 11 -> 9\n");
  EXPECT_EQ(M.current.flagmerge, 0);
  EXPECT_EQ(M.current.B.K, K_MASSLESS);
  EXPECT_STREQ(M.current.hist, "MERGER ");
  EXPECT_GE(M.current.t, 1000.0);
}

TEST_F(Loop, PairInstabilityStopsAfterTheStep) {
  runmode = 1;
  sys_rec S = remnant_pair(K_PISN, 0.0, K_NS, 1.4, 1e50);
  S.binary = 0;
  S.t = 5.0;
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system(S, S, 1000.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pair instability SN: stop evolution (Ka: 18, Kb: 13)\n");
  EXPECT_EQ(R.current.endflag, END_STOP);
  EXPECT_EQ(R.current.t, 105.0);
  EXPECT_EQ(R.current.A.trem, 105.0);
}

TEST_F(Loop, UnboundSystemDropsItsTransferMarks) {
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  S.mt = 1;
  S.mttype = MT_STABLE;
  S.A.dMmt = 1e-3;
  S.B.dMmt = -1e-3;
  const sys_pair R = evolve_system(S, S, 1e-3);  // one pass
  EXPECT_EQ(R.current.mt, 0);
  EXPECT_EQ(R.current.mttype, MT_UNSTABLE);
  EXPECT_EQ(R.current.A.dMmt, 0.0);
  EXPECT_EQ(R.current.B.dMmt, 0.0);
  EXPECT_EQ(R.current.A.dMimp, 0.0);
  EXPECT_EQ(R.current.B.dMimp, 0.0);
  // The wind rate is the whole mass lost: no transfer rate is taken off once unbound.
  EXPECT_GT(R.current.A.dMwind, 0.0);
  EXPECT_EQ(R.current.A.dMwind, (R.previous.A.M - R.current.A.M) / R.current.dt);
}

TEST_F(Loop, MainSequenceAccretionIsCountedOnlyDuringOverflow) {
  // Star B (1 Msun, type 1) gains at the imposed rate over one step of a wide bound pair.
  struct Case { int mt; double dMimp, MB; int flag0; double M00; bool counted; };
  const Case cases[] = {{1, -1e-3, 1.0, 0, 0.0, true},   {0, -1e-3, 1.0, 0, 0.0, false},
                        {1, -1e-15, 1.0, 0, 0.0, false}, {1, -1e-3, 0.5, 0, 0.0, false},
                        {1, -1e-3, 1.0, 1, 0.7, true}};  // already counting: the first mass stays
  for (const Case& c : cases) {
    sys_rec S = zams_pair(3.0, c.MB, 50.0, 0.0, 1);
    S.t = 5.0;
    S.mt = c.mt;
    S.B.dMimp = c.dMimp;
    S.B.flagmsacc = c.flag0;
    S.B.Mmsacc0 = c.M00;
    const sys_pair R = evolve_system(S, S, 5.001);  // one pass
    const star_rec& B = R.current.B;
    if (c.counted) {
      EXPECT_EQ(B.Mmsacc, 0.0 - c.dMimp * R.current.dt);
      EXPECT_EQ(B.flagmsacc, 1);
      EXPECT_EQ(B.Mmsacc0, c.flag0 == 1 ? c.M00 : B.M);
    } else {
      EXPECT_EQ(B.Mmsacc, 0.0) << c.mt << " " << c.dMimp << " " << c.MB;
      EXPECT_EQ(B.flagmsacc, 0);
    }
  }
}

TEST_F(Loop, GapEntryFixesTheAccretedFractionOnce) {
  struct Case { double acc, acc0; int flag; double want; };
  const Case cases[] = {{0.2, 0.4, 0, 0.5}, {0.2, 0.0, 0, 0.0}, {0.2, 9e-11, 0, 0.0}, {0.2, 0.4, 1, -7.0}};
  for (const Case& c : cases) {
    sys_rec S = zams_pair(3.0, 1.0, 1e6, 0.0, 0);
    S.A.Mmsacc = c.acc;
    S.A.Mmsacc0 = c.acc0;
    S.A.flagfmsacc = c.flag;
    S.A.fmsacc = -7.0;
    const sys_pair R = evolve_system(S, S, 400.0);  // through the gap into helium burning
    ASSERT_EQ(R.current.A.K, K_CHEB);
    EXPECT_EQ(R.current.A.fmsacc, c.want) << c.acc0;
    EXPECT_EQ(R.current.A.flagfmsacc, 1);
    // The phase times: the last main-sequence step ended before the last gap step.
    EXPECT_GT(R.current.A.tph[1], R.current.A.tph[0]);
    EXPECT_EQ(R.current.A.tph[3], R.current.t);
  }
}

TEST_F(Loop, StepStartClearsTheUnstableTransferFlags) {
  // Flags left from before the step ask for no envelope or merger in it.
  sys_rec S = zams_pair(3.0, 1.0, 50.0, 0.0, 1);
  S.t = 5.0;
  S.flagmtce = 1;
  S.flagmtmerge = 1;
  const sys_pair R = evolve_system(S, S, 5.001);  // one pass
  EXPECT_STREQ(R.current.hist, "");
  EXPECT_EQ(R.current.ce, 0);
  EXPECT_EQ(R.current.flagmtce, 0);
  EXPECT_EQ(R.current.flagmerge, 0);
  EXPECT_EQ(R.current.binary, 1);
}

}  // namespace
