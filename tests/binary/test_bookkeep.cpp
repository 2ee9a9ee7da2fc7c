// Tests of the per-step bookkeeping: snapshots and marks, pair-instability and massless ends,
// the two accretion-induced collapses with their mode-5 records, wind rates, collision radii
// and the contact test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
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

TEST_F(Stages, HestarSnapshotOnFirstWholeStep) {
  struct Case { int KP, KS, flag; bool want; };
  const Case cases[] = {{7, 7, 0, true}, {8, 9, 0, true}, {9, 9, 0, true}, {4, 7, 0, false},
                        {7, 10, 0, false}, {7, 7, 1, false}, {-1, 7, 0, false}};
  for (const Case& c : cases)
    for (const int which : {0, 1}) {
      sys_rec P = ms_pair(3.0, 2.0, 0.0, 1.0), S = P;
      (which == 0 ? P.A : P.B).K = c.KP;
      (which == 0 ? S.A : S.B).K = c.KS;
      (which == 0 ? S.A : S.B).flagHe = c.flag;
      S.t = 42.0;
      S.a = 17.0;
      S.e = 0.25;
      S.A.M = 2.5;
      S.B.M = 1.5;
      const sys_rec R = mark_hestar_orbit(P, S);
      const star_rec& X = which == 0 ? R.A : R.B;
      const star_rec& Y = which == 0 ? R.B : R.A;
      if (c.want) {
        EXPECT_EQ(X.flagHe, 1);
        EXPECT_EQ(X.tHe, 42.0);
        EXPECT_EQ(X.aHe, 17.0);
        EXPECT_EQ(X.eHe, 0.25);
        EXPECT_EQ(X.MHe, which == 0 ? 2.5 : 1.5);
        EXPECT_EQ(X.M2He, which == 0 ? 1.5 : 2.5);
      } else {
        EXPECT_EQ(X.flagHe, c.flag) << c.KP << " " << c.KS;
        EXPECT_EQ(X.tHe, -1.0);
      }
      EXPECT_EQ(Y.flagHe, 0);
      EXPECT_EQ(Y.tHe, -1.0);
    }
}

// --- pair instability ---

TEST_F(Stages, PairInstabilityErasesAndStops) {
  struct Case { int KA, KB; int erased; };  // erased: 0 A, 1 B, -1 none
  const Case cases[] = {{18, 1, 0}, {1, 18, 1}, {18, 18, 0}, {14, 13, -1}};
  for (const Case& c : cases) {
    sys_rec S = ms_pair(3.0, 2.0, 7.0, 1.0);
    S.A.K = c.KA;
    S.B.K = c.KB;
    S.A.R = 2.0; S.A.L = 5.0; S.A.w = 3.0; S.A.RF = 2.0;
    S.B.R = 1.5; S.B.L = 4.0; S.B.w = 2.0; S.B.RF = 1.5;
    S.A.trem = 3.0;
    S.a = 30.0;
    S.e = 0.3;
    testing::internal::CaptureStdout();
    const sys_rec R = check_pisn(S);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    if (c.erased < 0) {
      EXPECT_EQ(R.endflag, 0);
      EXPECT_EQ(R.binary, 1);
      EXPECT_EQ(R.a, 30.0);
      continue;
    }
    EXPECT_EQ(R.endflag, 1);
    EXPECT_EQ(R.binary, 0);
    EXPECT_EQ(R.a, 1e50);
    EXPECT_EQ(R.e, 0.0);
    const star_rec& X = c.erased == 0 ? R.A : R.B;
    const star_rec& Y = c.erased == 0 ? R.B : R.A;
    EXPECT_EQ(X.K, 18);
    EXPECT_EQ(X.trem, 7.0);  // set whatever it was
    EXPECT_EQ(X.M, 0.0);
    EXPECT_EQ(X.R, 0.0);
    EXPECT_EQ(X.L, 0.0);
    EXPECT_EQ(X.w, 0.0);
    EXPECT_EQ(X.RF, 0.0);
    EXPECT_GT(Y.M, 0.0);
    EXPECT_GT(Y.R, 0.0);
  }
}

TEST_F(Stages, PairInstabilityTraceInSingleSystemMode) {
  runmode = 1;
  sys_rec S = ms_pair(3.0, 2.0, 7.0, 1.0);
  S.B.K = 18;
  testing::internal::CaptureStdout();
  const sys_rec R = check_pisn(S);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pair instability SN: stop evolution (Ka: 1, Kb: 18)\n");
  EXPECT_EQ(R.endflag, 1);
}

// --- radius-jump warning ---

TEST_F(Stages, RadiusJumpWarningTexts) {
  sys_rec P = ms_pair(1.234, 0.8, 0.0, 1.0);
  P.A.K = P.B.K = 3;
  P.A.R = P.B.R = 10.0;
  sys_rec S = P;
  S.A.K = 4;
  S.A.M = 1.234;
  S.B.M = 0.8;
  S.A.R = 12.5;
  S.a = 25.5;
  S.t = 1234.5;
  S.mt = 1;
  tbirth = 0.0;
  {
    ErrFile ef;
    warn_rjump(P, S);
    EXPECT_EQ(ef.unflushed(),
              "warning: R jump star A (4 3  1.234 0.800  25.5 0.0 1234.5  10.000000 12.500000  -77 1234)\n");
  }
  S.B.K = 4;
  S.B.R = 20.0;
  S.A.K = 1;
  {
    ErrFile ef;
    warn_rjump(P, S);
    EXPECT_EQ(ef.unflushed(),
              "warning: R jump star B (1 4  1.234 0.800  25.5 0.0 1234.5  10.000000 20.000000  -77 1234)\n");
  }
  // Both stars jump in one step: star A's line first.
  {
    sys_rec s = S;
    s.A.K = 4;
    ErrFile ef;
    warn_rjump(P, s);
    EXPECT_EQ(ef.unflushed(),
              "warning: R jump star A (4 4  1.234 0.800  25.5 0.0 1234.5  10.000000 12.500000  -77 1234)\n"
              "warning: R jump star B (4 4  1.234 0.800  25.5 0.0 1234.5  10.000000 20.000000  -77 1234)\n");
  }
  // Conditions: jump not above 1.2, no overflow, other type pairs.
  struct Case { int KP, KS, mt; double R; };
  const Case quiet[] = {{3, 4, 1, 12.0}, {3, 4, 0, 15.0}, {2, 4, 1, 15.0}, {3, 3, 1, 15.0}};
  for (const Case& c : quiet) {
    sys_rec p = P, s = S;
    p.A.K = c.KP; p.B.K = 1;
    s.A.K = c.KS; s.B.K = 1;
    s.mt = c.mt;
    s.A.R = c.R;
    ErrFile ef;
    warn_rjump(p, s);
    EXPECT_EQ(ef.text(), "") << c.KP << " " << c.KS << " " << c.mt << " " << c.R;
  }
}

// --- white-dwarf marks ---

TEST_F(Stages, ResetWdMarkOnHeliumIgnition) {
  struct Case { int KP, KS; bool reset; };
  const Case cases[] = {{10, 7, true}, {17, 7, true}, {11, 7, false}, {10, 10, false}, {7, 7, false}, {10, 8, false}};
  for (const Case& c : cases) {
    sys_rec P = ms_pair(0.5, 0.4, 0.0, 1.0);
    P.A.K = P.B.K = c.KP;
    sys_rec S = P;
    S.A.K = S.B.K = c.KS;
    S.A.trem = S.B.trem = 50.0;
    S.A.flagwd = S.B.flagwd = 1;
    const sys_rec R = reset_wd_mark(P, S);
    for (const star_rec* X : {&R.A, &R.B}) {
      EXPECT_EQ(X->trem, c.reset ? 0.0 : 50.0) << c.KP << " " << c.KS;
      EXPECT_EQ(X->flagwd, c.reset ? 0 : 1);
    }
  }
}

TEST_F(Stages, MarkWdTimeOncePerPhase) {
  struct Case { int K, flag; bool mark; };
  const Case cases[] = {{10, 0, true}, {11, 0, true}, {12, 0, true}, {16, 0, true}, {17, 0, true},
                        {13, 0, false}, {7, 0, false}, {15, 0, false}, {11, 1, false}};
  for (const Case& c : cases) {
    sys_rec S = ms_pair(0.5, 0.4, 0.0, 1.0);
    S.t = 77.0;
    S.A.K = c.K;
    S.A.flagwd = c.flag;
    S.A.trem = 5.0;
    const sys_rec R = mark_wd_time(S);
    EXPECT_EQ(R.A.flagwd, c.mark ? 1 : c.flag) << c.K;
    EXPECT_EQ(R.A.trem, c.mark ? 77.0 : 5.0) << c.K;
    EXPECT_EQ(R.B.flagwd, 0);
    EXPECT_EQ(R.B.trem, 0.0);
  }
}

// --- accretion-induced collapse into a neutron star ---

TEST_F(Stages, AicNsMarksTheStepOfTheCollapse) {
  sys_rec P = ms_pair(1.3, 1.0, 0.0, 1.0);
  P.A.K = 12;
  P.B.K = 12;
  sys_rec S = P;
  S.A.K = 13;
  S.A.M = 1.26;
  S.A.flagsn = 1;
  S.flagaic = 0;
  sys_rec R = aic_ns(P, S);
  EXPECT_EQ(R.flagaic, 1);
  EXPECT_EQ(R.A.Mrem, 1.26);
  EXPECT_EQ(R.A.flagsn, 0);
  EXPECT_STREQ(R.hist, "AICNS1 ");
  EXPECT_EQ(R.hist_count, 1);
  EXPECT_EQ(R.B.Mrem, 0.0);
  // Next step: the neutron star stays one, the mark goes.
  const sys_rec R2 = aic_ns(R, R);
  EXPECT_EQ(R2.flagaic, 0);
  EXPECT_STREQ(R2.hist, "AICNS1 ");
  // Both at once, star A first.
  S.B.K = 13;
  S.B.M = 1.26;
  R = aic_ns(P, S);
  EXPECT_STREQ(R.hist, "AICNS1 AICNS2 ");
  EXPECT_EQ(R.flagaic, 1);
  // Not from another white dwarf, nor a neutron star from before.
  P.A.K = 11;
  P.B.K = 13;
  S.flagaic = 1;
  R = aic_ns(P, S);
  EXPECT_EQ(R.flagaic, 0);
  EXPECT_STREQ(R.hist, "");
}

// --- neutron star into quark star ---

TEST_F(Stages, AicQsStateMachine) {
  // flagqs in, type, OUTPUT 5?, bound -> flagqs out, token written
  struct Case { int fq, K, out5, bin; int want; bool token; };
  const Case cases[] = {
      {1, 13, 0, 1, 2, true}, {2, 13, 0, 1, 2, false}, {3, 13, 0, 1, 3, false}, {0, 13, 0, 1, 0, false},
      {2, 14, 0, 1, 0, false}, {1, 14, 0, 1, 0, false}, {1, 13, 1, 1, 3, true}, {1, 13, 1, 0, 2, true},
      {2, 13, 1, 1, 3, false}, {0, 13, 1, 1, 0, false},
  };
  out_files of;
  for (const int b : {0, 1}) {  // the neutron star is star A, then star B
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (b ? "star B: " : "star A: ") << c.fq << " " << c.K << " " << c.out5 << " "
                                      << c.bin);
      OUTPUT = c.out5 ? 5 : 3;
      sys_rec P = ms_pair(1.0, 1.0, 0.0, 1.0);
      sys_rec S = P;
      star_rec& X = b ? S.B : S.A;
      star_rec& Y = b ? S.A : S.B;
      S.binary = c.bin;
      X.K = c.K;
      X.flagqs = c.fq;
      Y.K = 1;
      Y.flagqs = 1;  // not a neutron star: taken as 0
      X.M = 3.3;     // fields other than hist and flagqs come back as they were
      const sys_rec R = aic_qs(S, P);
      EXPECT_EQ((b ? R.B : R.A).flagqs, c.want);
      EXPECT_EQ((b ? R.A : R.B).flagqs, 0);
      EXPECT_STREQ(R.hist, c.token ? (b ? "AICQS2 " : "AICQS1 ") : "");
      EXPECT_EQ(R.hist_count, c.token ? 1 : 0);
      EXPECT_EQ((b ? R.B : R.A).M, 3.3);
      sys_rec cmp = R;
      cmp.A.flagqs = S.A.flagqs;
      cmp.B.flagqs = S.B.flagqs;
      std::memcpy(cmp.hist, S.hist, sizeof cmp.hist);
      cmp.hist_count = S.hist_count;
      EXPECT_EQ(std::memcmp(&cmp, &S, sizeof S), 0);
    }
  }
}

// The records of a conversion in OUTPUT 5, with star A and with star B converting: the data1
// line once, then the data0 line of the system at this pass and at the next.
TEST_F(Stages, AicQsModeFiveRecords) {
  struct Case {
    const char* what;
    int b;             // the converting star: 0 A, 1 B
    int mt;
    bool companion_qs;  // the companion is a neutron star that converted before
    const char* hist;
    const char* data1;
    const char* data0;  // the first data0 line (a prefix when data0_whole is false)
    bool data0_whole;
    const char* next;   // the start of the next pass's data0 line
  };
  const Case cases[] = {
      {"star A converts, beside a main-sequence star", 0, 0, false, "SN1 ",
       "1 1 1.250e+01 2.200e+00 1.800e+00 2.100e+00 5.000e+00 5.000e+00 13 1 3.100e+01 2.000e-01 3.000e+01 "
       "1.000e-01 2.900e+00 1.219e+01 3.000e+00 1.164e+01 2.000e+01 6.000e+00 1.000e+02 0.50  -77 1234  SN1 "
       "AICQS1 \n",
       "1 0 1.250e+01 1.000e-02 1.800e+00 5.000e+00 3.100e+01 0.20 13 1  2.000e+01 6.000e+00 1.000e+02 0.50  "
       "-77 1234 SN1 AICQS1 \n",
       true, "1 0 "},
      // Star A is the companion; masses stay in the order A before B.
      {"star B converts, beside a converted quark star", 1, 1, true, "",
       "2 1 1.250e+01 5.000e+00 5.000e+00 2.100e+00 2.200e+00 1.800e+00 13 13 3.100e+01 2.000e-01 3.000e+01 "
       "1.000e-01 2.900e+00 1.219e+01 3.000e+00 1.164e+01 6.000e+00 2.000e+01 1.000e+02 0.50  -77 1234  AICQS2 "
       "\n",
       "3 1 ", false, "3 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OUTPUT = 5;
    out_files of;
    sys_rec P = c.b ? ms_pair(5.0, 2.2, 0.0, 1.0) : ms_pair(2.2, 5.0, 0.0, 1.0);
    star_rec& PX = c.b ? P.B : P.A;
    star_rec& PY = c.b ? P.A : P.B;
    P.a = 30.0;
    P.e = 0.1;
    PX.K = 13;
    if (c.b == 0) PX.R = 1e-5;
    PY.R = 2.9;
    sys_rec S = P;
    star_rec& X = c.b ? S.B : S.A;
    star_rec& Y = c.b ? S.A : S.B;
    S.binary = 1;
    S.t = 12.5;
    S.dt = 0.01;
    S.mt = c.mt;
    S.a = 31.0;
    S.e = 0.2;
    S.a0 = 100.0;
    S.e0 = 0.5;
    X.M = 1.8;
    X.Mqs = 2.1;
    X.Mzams = 20.0;
    X.flagqs = 1;
    Y.R = 3.0;
    Y.Mzams = 6.0;
    if (c.companion_qs) {
      Y.K = 13;
      Y.flagqs = 3;
    }
    if (c.hist[0] != '\0') S = add_hist(S, c.hist);
    const sys_rec R = aic_qs(S, P);
    EXPECT_EQ(of.data1(), c.data1);
    const std::string want0 = c.data0;
    if (c.data0_whole) {
      EXPECT_EQ(of.data0(), want0);
    } else {
      EXPECT_EQ(of.data0().substr(0, want0.size()), want0);
    }
    EXPECT_EQ((c.b ? R.B : R.A).flagqs, 3);
    EXPECT_EQ((c.b ? R.A : R.B).flagqs, c.companion_qs ? 3 : 0);
    // Next pass: no new conversion line, one more system line with the same code.
    const sys_rec R2 = aic_qs(R, R);
    EXPECT_EQ((c.b ? R2.B : R2.A).flagqs, 3);
    const std::string d1 = of.data1();
    EXPECT_EQ(std::count(d1.begin(), d1.end(), '\n'), 1);
    const std::string d0 = of.data0();
    EXPECT_EQ(std::count(d0.begin(), d0.end(), '\n'), 2);
    EXPECT_EQ(d0.substr(d0.find('\n') + 1, 4), c.next);
  }
}

// A conversion beside a massless remnant (a white dwarf destroyed before the neutron star
// formed): the companion has no Roche lobe, at the start of the step or now, and the line says
// so with -1 instead of the 0 / 0 of the fit. Either star converting.
TEST_F(Stages, AicQsBesideAMasslessRemnantWritesNoLobe) {
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(b ? "star B converts" : "star A converts");
    OUTPUT = 5;
    out_files of;
    sys_rec P = ms_pair(2.0, 2.0, 0.0, 1.0);
    star_rec& PX = b ? P.B : P.A;
    star_rec& PY = b ? P.A : P.B;
    P.binary = 0;
    P.a = 1e50;
    P.e = 0.0;
    PX.K = 13;
    PX.M = 1.4;
    PX.R = 1e-5;
    PY.K = 15;
    PY.M = 0.0;
    PY.R = 0.0;
    sys_rec S = P;
    star_rec& X = b ? S.B : S.A;
    star_rec& Y = b ? S.A : S.B;
    S.t = 70.0;
    X.M = 1.3;
    X.Mqs = 1.4;
    X.flagqs = 1;
    Y.R = 1e-10;
    const sys_rec R = aic_qs(S, P);
    EXPECT_EQ((b ? R.B : R.A).flagqs, 2);
    const std::string d1 = of.data1();
    ASSERT_EQ(std::count(d1.begin(), d1.end(), '\n'), 1) << d1;
    std::istringstream in(d1);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    ASSERT_GE(f.size(), 24u) << d1;
    EXPECT_EQ(f[0], b ? "2" : "1");
    EXPECT_EQ(f[14], "0.000e+00") << "the companion's radius at the start";
    EXPECT_EQ(f[15], "-1.000e+00") << "its lobe at the start";
    EXPECT_EQ(f[16], "1.000e-10") << "its radius now";
    EXPECT_EQ(f[17], "-1.000e+00") << "its lobe now";
    EXPECT_EQ(d1.find("nan"), std::string::npos) << d1;
    EXPECT_TRUE(of.data0().empty()) << "an unbound system has no binary line";
  }
}

// --- massless remnants ---

TEST_F(Stages, MasslessStarEmptiedAndSystemUnbound) {
  struct Case { int KPA, KSA, KPB, KSB; bool a, b; };
  const Case cases[] = {{11, 15, 1, 1, true, false}, {1, 1, 10, 15, false, true}, {12, 15, 11, 15, true, true},
                        {15, 15, 1, 1, false, false}, {11, 11, 1, 1, false, false}};
  for (const Case& c : cases) {
    sys_rec P = ms_pair(1.3, 1.0, 0.0, 1.0);
    P.A.K = c.KPA;
    P.B.K = c.KPB;
    sys_rec S = P;
    S.t = 9.0;
    S.a = 3.0;
    S.e = 0.2;
    S.A.K = c.KSA;
    S.B.K = c.KSB;
    S.A.trem = 4.0;  // kept
    S.B.trem = 0.0;  // set
    S.A.w = S.B.w = 1.0;
    S.A.L = S.B.L = 1.0;
    S.A.RF = S.B.RF = 1.0;
    const sys_rec R = mark_massless(P, S);
    const bool any = c.a || c.b;
    EXPECT_EQ(R.binary, any ? 0 : 1);
    EXPECT_EQ(R.a, any ? 1e50 : 3.0);
    EXPECT_EQ(R.e, any ? 0.0 : 0.2);
    EXPECT_EQ(R.A.flagsn, c.a ? 1 : 0);
    EXPECT_EQ(R.B.flagsn, c.b ? 1 : 0);
    EXPECT_EQ(R.A.M, c.a ? 0.0 : S.A.M);
    EXPECT_EQ(R.B.R, c.b ? 0.0 : S.B.R);
    EXPECT_EQ(R.A.dt, c.a ? 1e50 : S.A.dt);
    EXPECT_EQ(R.A.trem, 4.0);
    EXPECT_EQ(R.B.trem, c.b ? 9.0 : 0.0);
    if (c.a) {
      EXPECT_EQ(R.A.w + R.A.L + R.A.RF + R.A.R, 0.0);
      EXPECT_EQ(R.A.K, 15);
    }
  }
}

// --- wind rates ---

TEST_F(Stages, WindRates) {
  struct Case { int K, ce; double MP, MS, dMmt, dt; double want; };
  const Case cases[] = {
      {1, 0, 10.0, 9.9, 0.0, 0.5, (10.0 - 9.9 - 0.0) / 0.5},  // plain wind
      {4, 0, 10.0, 9.0, 1.5, 0.5, (10.0 - 9.0 - 0.5 * 1.5) / 0.5},  // transfer taken out
      {1, 0, 10.0, 10.1, 0.0, 0.5, 0.0},    // gained mass
      {1, 0, 10.0, 9.0, 2.0, 0.5, 0.0},     // all of it transfer
      {1, 0, 10.0, 10.0 - 2e-11, 0.0, 1.0, 0.0},  // below 1e-10
      {9, 0, 3.0, 2.9, 0.0, 1.0, (3.0 - 2.9) / 1.0},
      {10, 0, 1.0, 0.9, 0.0, 1.0, 0.0},     // remnant
      {14, 0, 10.0, 9.0, 0.0, 1.0, 0.0},
      {1, 1, 10.0, 9.0, 0.0, 1.0, 0.0},     // after a common envelope
      {1, 0, 10.0, 9.0, 0.0, 0.0, 0.0},     // a step of no length
      {1, 0, 10.0, 10.0, -1e-10, 1.0, 1e-10},   // exactly 1e-10 is kept
      {1, 0, 10.0, 10.0, -0.99e-10, 1.0, 0.0},  // just below it is not
  };
  for (const Case& c : cases) {
    sys_rec P = ms_pair(c.MP, c.MP, 0.0, c.dt);
    sys_rec S = P;
    S.dt = c.dt;
    S.ce = c.ce;
    S.A.K = S.B.K = c.K;
    S.A.M = S.B.M = c.MS;
    S.A.dMmt = S.B.dMmt = c.dMmt;
    S.A.dMwind = S.B.dMwind = 99.0;
    const sys_rec R = wind_rates(P, S);
    EXPECT_EQ(R.A.dMwind, c.want) << c.K << " " << c.MS << " " << c.dt;
    EXPECT_EQ(R.B.dMwind, c.want);
  }
}

// --- collision radii ---

TEST_F(Stages, CollisionRadii) {
  struct Case { int KP, KS; double R, want; };
  const Case cases[] = {{-1, 13, 1e-5, 0.01}, {-1, 14, 30e-5, 0.01}, {-1, 11, 0.01, 0.01}, {-1, 12, 0.02, 0.02},
                        {6, 13, 1e-5, 1e-5}, {13, 14, 3e-5, 3e-5}, {1, 1, 2.5, 2.5}, {15, 15, 0.0, 0.0}};
  for (const Case& c : cases) {
    sys_rec P = ms_pair(1.0, 1.0, 0.0, 1.0), S = P;
    P.A.K = P.B.K = c.KP;
    S.A.K = S.B.K = c.KS;
    S.A.R = S.B.R = c.R;
    S.A.RF = S.B.RF = -1.0;
    const sys_rec R = set_rf(P, S);
    EXPECT_EQ(R.A.RF, c.want) << c.KP << " " << c.KS;
    EXPECT_EQ(R.B.RF, c.want);
  }
}

// --- contact test ---

namespace {

// A bound pair far apart: lobes 10 Rsun, collision radii 1 Rsun, no marks.
sys_rec contact_pair(int KA, int KB) {
  sys_rec S = ms_pair(2.0, 1.0, 0.0, 1.0);
  S.t = 33.0;
  S.a = 100.0;
  S.e = 0.0;
  S.A.K = KA;
  S.B.K = KB;
  S.A.Rl = S.B.Rl = 10.0;
  S.A.RF = S.B.RF = 1.0;
  S.mttype = 0;
  S.orbstat = 1;
  return S;
}

}  // namespace

TEST_F(Stages, ContactAfterSupernovaTriggers) {
  // RF of A, RF of B, lobes, a, e, kick outcome -> contact?
  struct Case { double RFA, RFB, Rl, a, e; int outcome; bool hit; };
  const Case cases[] = {
      {1.0, 1.0, 10.0, 100.0, 0.0, KICK_BOUND, false},
      {1.0, 1.0, 10.0, 100.0, 0.0, KICK_UNBOUND, false},
      {1.0, 1.0, 10.0, 100.0, 0.0, KICK_COLLIDE, true},   // the kick drove them together
      {30.0, 20.0, 40.0, 100.0, 0.5, KICK_BOUND, true},   // radii reach the periastron 50
      {30.0, 19.0, 40.0, 100.0, 0.5, KICK_BOUND, false},
      {20.0, 1.0, 10.0, 100.0, 0.0, KICK_BOUND, true},    // twice A's lobe
      {19.9, 1.0, 10.0, 100.0, 0.0, KICK_BOUND, false},
      {1.0, 20.0, 10.0, 100.0, 0.0, KICK_BOUND, true},    // twice B's lobe
  };
  for (const Case& c : cases) {
    sys_rec S = contact_pair(13, 1);
    S.sn = 1;
    S.A.RF = c.RFA;
    S.B.RF = c.RFB;
    S.A.Rl = S.B.Rl = c.Rl;
    S.a = c.a;
    S.e = c.e;
    const sys_rec R = check_contact(S, S, c.outcome);
    EXPECT_EQ(R.orbstat, 0);
    EXPECT_EQ(R.endflag, c.hit ? 1 : 0) << c.RFA << " " << c.RFB << " " << c.outcome;
    EXPECT_EQ(R.flagmerge, c.hit ? 1 : 0);
    EXPECT_EQ(R.flagcoal, 0);
  }
}

TEST_F(Stages, ContactAfterSupernovaOutcome) {
  struct Case { int KA, KB; int coal; };
  const Case cases[] = {{13, 1, 0}, {1, 14, 0}, {1, 1, 0},   {13, 4, 0},  {7, 1, 1},  {1, 9, 1},
                        {11, 2, 1}, {1, 16, 1}, {17, 1, 1},  {13, 14, 1}, {14, 14, 1}, {13, 8, 1},
                        {13, 12, 1}, {15, 1, 0}, {18, 13, 0}};
  for (const Case& c : cases) {
    sys_rec S = contact_pair(c.KA, c.KB);
    S.sn = 1;
    S.A.trem = 0.0;
    S.B.trem = 5e-11;  // zero within 1e-10: set too
    const sys_rec R = check_contact(S, S, KICK_COLLIDE);
    EXPECT_EQ(R.flagcoal, c.coal) << c.KA << " " << c.KB;
    EXPECT_EQ(R.flagmerge, 1 - c.coal) << c.KA << " " << c.KB;
    EXPECT_EQ(R.endflag, 1);
    EXPECT_EQ(R.A.trem, 33.0);
    EXPECT_EQ(R.B.trem, 33.0);
    EXPECT_EQ(R.A.K, c.KA);
    EXPECT_EQ(R.B.K, c.KB);
  }
  sys_rec S = contact_pair(13, 1);
  S.sn = 1;
  S.A.trem = 12.0;
  EXPECT_EQ(check_contact(S, S, KICK_COLLIDE).A.trem, 12.0);
  S.A.trem = 1e-10;  // the zero test is strict
  S.B.trem = -1e-10;
  const sys_rec R = check_contact(S, S, KICK_COLLIDE);
  EXPECT_EQ(R.A.trem, 1e-10);
  EXPECT_EQ(R.B.trem, -1e-10);
}

// The first matching case wins: after a supernova before the common-envelope case, and the
// common-envelope case before the one at twice the lobe.
TEST_F(Stages, ContactCasePrecedence) {
  // A supernova that does not bring the stars together leaves the common-envelope case.
  sys_rec S = contact_pair(13, 3);
  S.sn = 1;
  S.ce = 1;
  S.B.RF = 10.0;  // at its lobe, below twice it
  sys_rec R = check_contact(S, S, KICK_BOUND);
  EXPECT_EQ(R.endflag, 0);
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.flagcoal, 0);
  // At twice the lobe after a supernova: case 1 (end of the system), the giant keeps its type.
  S.B.RF = 20.0;
  R = check_contact(S, S, KICK_BOUND);
  EXPECT_EQ(R.endflag, 1);
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.B.K, 3);
  // Without the supernova, in a common envelope: case 2 (a merger), not the stripping of case 3.
  S.sn = 0;
  R = check_contact(S, S, KICK_BOUND);
  EXPECT_EQ(R.endflag, 0);
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.flagcoal, 0);
  EXPECT_EQ(R.B.K, 3);
  EXPECT_EQ(R.B.trem, 33.0);
  // No common envelope: case 3 strips the giant and the pair coalesces, trem untouched.
  S.ce = 0;
  R = check_contact(S, S, KICK_BOUND);
  EXPECT_EQ(R.flagcoal, 1);
  EXPECT_EQ(R.flagmerge, 0);
  EXPECT_EQ(R.B.K, 7);
  EXPECT_EQ(R.B.trem, 0.0);
}

TEST_F(Stages, ContactDuringCommonEnvelope) {
  struct Case { int KA, KB; int coal, merge; bool err; };
  const Case cases[] = {
      {7, 13, 1, 0, false}, {14, 8, 1, 0, false}, {9, 14, 1, 0, false},
      {13, 13, 1, 0, true}, {14, 11, 1, 0, true}, {10, 13, 1, 0, true}, {14, 17, 1, 0, true},
      {1, 13, 0, 1, false}, {3, 1, 0, 1, false},  {7, 7, 0, 1, false},  {7, 11, 0, 1, false},
      {13, 15, 0, 1, false},
  };
  for (const Case& c : cases)
    for (const int touching : {0, 1}) {
      sys_rec S = contact_pair(c.KA, c.KB);
      S.ce = 1;
      (touching == 0 ? S.A : S.B).RF = 10.0;  // at its lobe
      ErrFile ef;
      const sys_rec R = check_contact(S, S, KICK_BOUND);
      EXPECT_EQ(R.flagcoal, c.coal) << c.KA << " " << c.KB;
      EXPECT_EQ(R.flagmerge, c.merge) << c.KA << " " << c.KB;
      EXPECT_EQ(R.endflag, 0);
      EXPECT_EQ(R.orbstat, 0);
      EXPECT_EQ(R.A.trem, 33.0);
      EXPECT_EQ(ef.unflushed(), c.err ? "error: should not be here 10: 1234\n" : "") << c.KA << " " << c.KB;
    }
  // Inside the lobes, or not bound: nothing.
  sys_rec S = contact_pair(1, 13);
  S.ce = 1;
  S.A.RF = 9.99;
  sys_rec R = check_contact(S, S, KICK_BOUND);
  EXPECT_EQ(R.flagcoal + R.flagmerge + R.endflag, 0);
  S.A.RF = 30.0;
  S.binary = 0;
  R = check_contact(S, S, KICK_BOUND);
  EXPECT_EQ(R.flagcoal + R.flagmerge + R.endflag, 0);
  EXPECT_EQ(R.A.trem, 0.0);
}

// A star that was still to form its remnant at the start of the step is taken as its naked core.
TEST_F(Stages, ContactDuringCommonEnvelopePendingRemnant) {
  sys_rec P = contact_pair(K_REMNANT, 13);
  P.A.M = 6.5;
  sys_rec S = contact_pair(13, 13);
  S.ce = 1;
  S.A.M = 1.4;
  S.A.R = 1e-5;
  S.A.RF = 0.01;
  S.A.Rl = 0.005;
  ErrFile ef;
  const sys_rec R = check_contact(S, P, KICK_BOUND);
  EXPECT_EQ(R.A.K, 7);
  EXPECT_EQ(R.A.M, 6.5);
  EXPECT_EQ(R.A.R, 0.01);
  EXPECT_EQ(R.flagcoal, 1);  // naked helium star and neutron star: no error line
  EXPECT_EQ(ef.text(), "");
  // The same for star B, against a white dwarf: a merger.
  P = contact_pair(11, K_REMNANT);
  P.B.M = 3.0;
  S = contact_pair(11, 14);
  S.ce = 1;
  S.B.RF = 0.01;
  S.B.Rl = 0.001;
  const sys_rec R2 = check_contact(S, P, KICK_BOUND);
  EXPECT_EQ(R2.B.K, 7);
  EXPECT_EQ(R2.B.M, 3.0);
  EXPECT_EQ(R2.flagmerge, 1);
  EXPECT_EQ(R2.flagcoal, 0);
}

TEST_F(Stages, ContactAtTwiceTheLobe) {
  struct Case { int KA, KB; int wantA, wantB; int coal, merge; };
  const Case cases[] = {
      {13, 2, 13, 7, 1, 0},  {13, 3, 13, 7, 1, 0},  {4, 14, 7, 14, 1, 0},  {5, 13, 8, 13, 1, 0},
      {14, 6, 14, 8, 1, 0},  {13, 7, 13, 7, 1, 0},  {9, 14, 9, 14, 1, 0},  {11, 12, 11, 12, 1, 0},
      {13, 15, 13, 15, 1, 0}, {10, 14, 10, 14, 1, 0}, {1, 1, 1, 1, 0, 1},  {1, 13, 1, 13, 0, 1},
      {0, 11, 0, 11, 0, 1},  {3, 5, 3, 5, 0, 1},    {7, 11, 7, 11, 0, 1},
  };
  for (const Case& c : cases) {
    sys_rec S = contact_pair(c.KA, c.KB);
    S.mttype = 1;
    S.B.RF = 20.0;
    const sys_rec R = check_contact(S, S, KICK_BOUND);
    EXPECT_EQ(R.A.K, c.wantA) << c.KA << " " << c.KB;
    EXPECT_EQ(R.B.K, c.wantB) << c.KA << " " << c.KB;
    EXPECT_EQ(R.flagcoal, c.coal) << c.KA << " " << c.KB;
    EXPECT_EQ(R.flagmerge, c.merge) << c.KA << " " << c.KB;
    EXPECT_EQ(R.endflag, 0);
    EXPECT_EQ(R.B.trem, 0.0);
  }
  // Thermal-timescale transfer, below twice the lobe, or unbound: nothing.
  struct Quiet { int mttype; double RF; int binary; };
  const Quiet quiet[] = {{4, 30.0, 1}, {1, 19.99, 1}, {1, 30.0, 0}, {-1, 19.0, 1}};
  for (const Quiet& q : quiet) {
    sys_rec S = contact_pair(1, 1);
    S.mttype = q.mttype;
    S.A.RF = q.RF;
    S.binary = q.binary;
    const sys_rec R = check_contact(S, S, KICK_BOUND);
    EXPECT_EQ(R.flagcoal + R.flagmerge + R.endflag, 0) << q.mttype << " " << q.RF << " " << q.binary;
    EXPECT_EQ(R.orbstat, 0);
  }
}

// --- overflow bookkeeping ---
