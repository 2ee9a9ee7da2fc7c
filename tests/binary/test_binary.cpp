// Tests of the system evolution loop on whole systems: the end-time and end-code exits, the
// merger notice and merged evolution, two massless stars, a coalescing remnant pair, the
// records of the output modes at the top of each pass, the double-compact-object block once
// per system, the low-mass rules, the single-system trace and the guard on a step that is not
// a number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "binary/binary.h"
#include "binary/roche.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/evolve.h"
#include "star/zams.h"
#include "star/zconst.h"

namespace {

// A file standing in for one of the run's streams while alive.
struct stream_capture {
  FILE** slot;
  FILE* old;
  FILE* f;
  explicit stream_capture(FILE** s) : slot(s), old(*s), f(std::tmpfile()) { *slot = f; }
  ~stream_capture() {
    *slot = old;
    std::fclose(f);
  }
  std::string text() {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
    return s;
  }
};

int count_lines(const std::string& s) {
  int n = 0;
  for (const char c : s) n += (c == '\n');
  return n;
}

class Loop : public ::testing::Test {
 protected:
  int idum_keep = 0, idum_run_keep = 0;
  long long iidd_keep = 0, iidd_old_keep = 0;
  void SetUp() override {
    idum_keep = idum;
    idum_run_keep = idum_run;
    iidd_keep = iidd;
    iidd_old_keep = iidd_old;
    set_defaults();
    Mhook = Mhookf();
    MHeF = Mheff();
    MFGB = Mfgbf();
    set_zcoef_ms();
    set_zcoef_gb();
    Mconv_high = mconv_high();
    Mconv_low = mconv_low();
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
    idum = idum_keep;
    idum_run = idum_run_keep;
    iidd = iidd_keep;
    iidd_old = iidd_old_keep;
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
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system_loop(S, P, 10.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::memcmp(&R.current, &S, sizeof S), 0);
  EXPECT_EQ(std::memcmp(&R.previous, &P, sizeof P), 0);
  const sys_pair R3 = evolve_system_loop(S, P, 3.0);
  EXPECT_EQ(std::memcmp(&R3.current, &S, sizeof S), 0);
}

TEST_F(Loop, SingleStarsReachTheEndTime) {
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  const sys_pair R = evolve_system_loop(S, S, 1000.0);
  EXPECT_GE(R.current.t, 1000.0);
  EXPECT_LT(R.previous.t, 1000.0);
  EXPECT_EQ(R.current.t - R.current.dt, R.previous.t);
  EXPECT_EQ(R.current.A.K, 1);
  EXPECT_EQ(R.current.B.K, 1);
  EXPECT_EQ(R.current.endflag, 0);
  EXPECT_EQ(R.current.A.tph[0], R.current.t);
  // The same system gives the same result.
  const sys_pair R2 = evolve_system_loop(S, S, 1000.0);
  EXPECT_EQ(std::memcmp(&R.current, &R2.current, sizeof R.current), 0);
}

TEST_F(Loop, FlaggedMergerEndsWithoutMergers) {
  sys_rec S = zams_pair(3.0, 1.0, 10.0, 0.0, 1);
  S.flagmerge = 1;
  MERGERS = 0;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system_loop(S, S, 100.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::memcmp(&R.current, &S, sizeof S), 0);
  MERGERS = 1;
  S.nomerge = 1;
  const sys_pair R2 = evolve_system_loop(S, S, 100.0);
  EXPECT_EQ(std::memcmp(&R2.current, &S, sizeof S), 0);
}

TEST_F(Loop, FlaggedMergerIsEvolvedOnWithMergers) {
  sys_rec S = zams_pair(3.0, 1.0, 10.0, 0.0, 1);
  S.flagmerge = 1;
  MERGERS = 1;
  OUTPUT = 601;  // no formation lines for the merged pair
  stream_capture d0(&fp_data0), d2(&fp_data2);
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system_loop(S, S, 20.0);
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

TEST_F(Loop, TwoMasslessStarsStopEvenWithMergers) {
  sys_rec S = zams_pair(3.0, 1.0, 1e50, 0.0, 0);
  S.A.K = S.B.K = K_MASSLESS;
  S.A.M = S.B.M = 0;
  S.A.R = S.B.R = 0;
  S.A.L = S.B.L = 0;
  S.A.dt = S.B.dt = 1e50;
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system_loop(S, S, 1000.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(R.current.flagmerge, 1);
  EXPECT_EQ(R.current.t, 100.0);
}

TEST_F(Loop, CoalescingCompactPairMakesNoStep) {
  sys_rec S = remnant_pair(K_NS, 1.4, K_BH, 8.0, 0.002);
  S.t = 5.0;
  const sys_pair R = evolve_system_loop(S, S, 1000.0);
  EXPECT_EQ(R.current.flagcoal, 1);
  EXPECT_EQ(R.current.t, 5.0);
  EXPECT_EQ(R.current.A.K, K_NS);
}

TEST_F(Loop, CoalescingPairWithMergersBecomesOneBlackHole) {
  sys_rec S = remnant_pair(K_NS, 1.4, K_BH, 8.0, 0.002);
  S.t = 5.0;
  MERGERS = 1;
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system_loop(S, S, 300.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MERGER: 13 14 -> 14\n");
  EXPECT_EQ(R.current.A.K, K_BH);
  EXPECT_NEAR(R.current.A.M, 9.4, 1e-9);
  EXPECT_GE(R.current.t, 300.0);
}

TEST_F(Loop, Mode501EndsABoundDoubleNeutronStar) {
  OUTPUT = 501;
  stream_capture d0(&fp_data0);
  sys_rec S = remnant_pair(K_NS, 1.4, K_NS, 1.3, 100.0);
  const sys_pair R = evolve_system_loop(S, S, 1000.0);
  EXPECT_EQ(R.current.endflag, END_NSNS);
  EXPECT_EQ(R.current.t, 0.0);
  EXPECT_EQ(count_lines(d0.text()), 1);
}

TEST_F(Loop, Mode7EndsAfter1100Myr) {
  OUTPUT = 7;
  stream_capture d0(&fp_data0);
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  const sys_pair R = evolve_system_loop(S, S, 5000.0);
  EXPECT_EQ(R.current.endflag, END_TMAX);
  EXPECT_GT(R.current.t, 1100.0);
  EXPECT_LE(R.previous.t, 1100.0 + 1e-9);
  EXPECT_EQ(count_lines(d0.text()), 2);
}

TEST_F(Loop, Mode9TrackStartsAtTheInitialState) {
  OUTPUT = 9;
  stream_capture d0(&fp_data0), d1(&fp_data1);
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  const sys_pair R = evolve_system_loop(S, S, 450.0);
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
  stream_capture d0(&fp_data0);
  sys_rec S = remnant_pair(K_NS, 1.4, K_BH, 8.0, 1e4);
  const sys_pair R = evolve_system_loop(S, S, 1000.0);
  EXPECT_EQ(R.current.flagdco, 1);
  EXPECT_EQ(count_lines(d0.text()), 11);
  // Not while unbound.
  stream_capture d0b(&fp_data0);
  S.binary = 0;
  S.a = 1e50;
  EXPECT_EQ(evolve_system_loop(S, S, 1000.0).current.flagdco, 0);
  EXPECT_EQ(d0b.text(), "");
}

TEST_F(Loop, LowMassMainSequenceStarBecomesADegenerateRemnant) {
  sys_rec S = zams_pair(0.5, 0.4, 1e6, 0.0, 0);
  S.A.M = 0.07;
  const sys_pair R = evolve_system_loop(S, S, 1.0);
  EXPECT_EQ(R.current.A.K, K_HWD);
  sys_rec T = zams_pair(0.9, 0.4, 1e6, 0.0, 0);
  T.A.M = 0.07;
  EXPECT_EQ(evolve_system_loop(T, T, 1.0).current.A.K, K_HEWD);
}

TEST_F(Loop, SingleSystemTrace) {
  runmode = 1;
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  testing::internal::CaptureStdout();
  const sys_pair R = evolve_system_loop(S, S, 150.0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.compare(0, 20, "STR: tstart: 0.00000"), 0) << out;
  char end[256];
  std::snprintf(end, sizeof end, "END: a: %g, e: %f, wa: %g, wb: %g, Ma: %g, Mb: %f, Ka: %d, Kb: %d\n\n", R.current.a,
                R.current.e, R.current.A.w, R.current.B.w, R.current.A.M, R.current.B.M, R.current.A.K, R.current.B.K);
  const std::string tail(end);
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST_F(Loop, StepThatIsNotANumberStopsTheSystem) {
  stream_capture err(&fp_err);
  sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
  S.A.dt = 0.0 / 0.0 + S.A.dt;
  S.t = 2.0;
  const sys_pair R = evolve_system_loop(S, S, 100.0);
  EXPECT_EQ(R.current.t, 2.0);
  EXPECT_EQ(err.text().rfind("error: time step is not a number in evolve_system: dta: ", 0), 0u) << err.text();
}

TEST_F(Loop, TimeThatNoLongerAdvancesStopsTheSystem) {
  // At 1e20 Myr a step of 100 Myr is lost in rounding: the passes would repeat for ever.
  stream_capture err(&fp_err);
  sys_rec S = remnant_pair(K_NS, 1.4, K_NS, 1.3, 1e50);
  S.binary = 0;
  S.t = 1e20;
  const sys_pair R = evolve_system_loop(S, S, 2e20);
  EXPECT_EQ(R.current.t, 1e20);
  EXPECT_EQ(err.text(), "error: time does not advance in evolve_system: t: 1e+20, dt: 100, 0\n");
}

TEST_F(Loop, Mode8BlackHoleLineEveryStepOfABoundSystem) {
  OUTPUT = 8;
  stream_capture d1(&fp_data1);
  sys_rec S = remnant_pair(K_BH, 8.0, K_MS, 1.0, 1e4);
  S.B = init_star(1.0, Rzamsf(1.0), 0.0);
  S = set_rl(S);
  evolve_system_loop(S, S, 350.0);
  const std::string lines = d1.text();
  EXPECT_GE(count_lines(lines), 4);
  EXPECT_EQ(lines.compare(0, 9, "100.00000"), 0) << lines;
  stream_capture d1b(&fp_data1);
  S.binary = 0;
  S.a = 1e50;
  evolve_system_loop(S, S, 350.0);
  EXPECT_EQ(d1b.text(), "");
}

TEST_F(Loop, Mode903StripsStarAAtCoreHeliumBurningAndDissolvesTheBinary) {
  OUTPUT = 903;
  stream_capture d2(&fp_data2);
  sys_rec S = zams_pair(60.0, 20.0, 5000.0, 0.0, 1);
  const sys_pair R = evolve_system_loop(S, S, 20.0);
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
  const sys_pair R = evolve_system_loop(S, S, 30.0);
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
  const sys_pair R = evolve_system_loop(S, P, 50.0);
  EXPECT_STREQ(R.current.hist, "14-1) AICBH1 ");
  EXPECT_EQ(R.current.hist_count, 2);
}

TEST_F(Loop, TemperatureFloorOnlyForTheInitialSetsTwoToFive) {
  struct Case { int SS; bool floored; };
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {5, true}, {6, false}};
  for (const Case& c : cases) {
    SS = c.SS;
    const sys_rec S = zams_pair(1.0, 0.8, 1e6, 0.0, 0);
    const sys_pair R = evolve_system_loop(S, S, 50.0);
    EXPECT_EQ(R.current.A.Rhot >= 0, c.floored) << c.SS;
    EXPECT_EQ(R.current.B.Lhot >= 0, c.floored) << c.SS;
  }
}

}  // namespace
