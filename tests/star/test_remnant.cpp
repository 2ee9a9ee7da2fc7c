// Remnant formation: the nine remnant-mass prescriptions over a table of (M, Mco, McHe) cases,
// the fallback rules, the pair-instability caps, the electron-capture window, the white-dwarf
// outcomes, the failure paths and the remnant radii.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "run/sncount.h"
#include "star/agb.h"
#include "star/modstate.h"
#include "star/remnant.h"
#include "star/remnant_detail.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

void reset() {
  set_defaults();
  mstate = modstate_rec{};
  mstate.fb = -5.0;  // sentinels: left alone by a pair-instability supernova
  mstate.fba = -5;
  mstate.nsform = -5;
  mstate.R = 123.0;
  tbirth = 0.0;
  clear_sn_counters();
}

double prescription(int n, double M, double& Mco, double& McHe) {
  switch (n) {
    case 0: return compactf0(M, Mco);
    case 1: return compactf1(M, Mco);
    case 2: return compactf2(M, Mco);
    case 3: return compactf3(M, Mco, McHe);
    case 4: return compactf4(M, Mco, McHe);
    case 5: return compactf5(M, Mco, McHe);
    case 6: return compactf6(M, Mco, McHe);
    case 7: return compactf7(M, Mco, McHe);
    default: return compactf8(M, Mco, McHe);
  }
}

// Prescription, inputs, expected gravitational mass, fallback fraction and type (-5: not set,
// a pair-instability supernova), remnant type, and Mco and McHe after the caps.
struct Case {
  int n;
  double M, Mco, McHe;
  double m, fb;
  int fba, K;
  double Mco_out, McHe_out;
};

const Case cases[] = {
    // Iron-nickel core and fallback.
    {0, 10, 2, 3, 1.35774054578, 0, 0, 13, 2, 3},
    {0, 20, 6, 7, 7.9831064961, 0.377767, 1, 14, 6, 7},
    {0, 15, 6.5, 8, 8.52355172835, 0.5666285, 1, 14, 6.5, 8},
    {0, 12, 5.5, 6, 3.58263781065, 0.1889055, 1, 14, 5.5, 6},
    {0, 30, 10, 12, 27, 1, 2, 14, 10, 12},
    {0, 30, 7.64733, 9, 27, 1, 2, 14, 7.64733, 9},  // the fraction line passes 1 just below 7.647335
    {0, 30, 4.999889, 6, 1.85493985897, 0, 0, 13, 4.999889, 6},
    // Rapid: below 1 Msun, no envelope at exactly 1 Msun, the Mco ranges, fb above 1 clamped.
    {1, 0.9, 0.5, 0.9, 0.846285113056, 0, 0, 13, 0.5, 0.9},
    {1, 1.0, 0.9, 1.0, 0.934502833994, 0, 0, 13, 0.9, 1},
    {1, 10, 2, 3, 1.10793585979, 0.0222222222222, 1, 13, 2, 3},
    {1, 20, 5, 6, 1.69940236909, 0.0482105263158, 1, 13, 5, 6},
    {1, 25, 6.5, 8, 22.5, 1, 2, 14, 6.5, 8},
    {1, 30, 8, 10, 10.8675, 0.381896551724, 1, 14, 8, 10},
    {1, 6, 8, 8, 5.4, 1, 2, 14, 8, 8},
    {1, 40, 12, 15, 36, 1, 2, 14, 12, 15},
    {1, 3.2, 6.5, 3.2, 2.88, 1, 2, 14, 6.5, 3.2},
    // Delayed.
    {2, 1.1, 1, 1.1, 1.02170839645, 0, 0, 13, 1, 1.1},
    {2, 1.2, 1.0, 1.2, 1.10793585979, 0, 0, 13, 1, 1.2},
    {2, 10, 2, 3, 1.27758352521, 0.0227272727273, 1, 13, 2, 3},
    {2, 12, 3, 4, 1.48467950709, 0.0416666666667, 1, 13, 3, 4},
    {2, 8, 5, 6, 2.88, 0.283582089552, 1, 14, 5, 6},
    {2, 1.8, 4, 4, 1.60644909733, 1, 2, 13, 4, 4},
    {2, 25, 8, 10, 14.256, 0.61186440678, 1, 14, 8, 10},
    {2, 40, 12, 15, 36, 1, 2, 14, 12, 15},
    {2, 3.2, 12, 3.2, 2.88, 1, 2, 14, 12, 3.2},
    // Rapid and delayed with the 45 Msun cap from McHe 45 and nothing from 65 to 135.
    {3, 40, 30, 44, 39.6, 1, 2, 14, 30, 44},
    {3, 60, 30, 50, 44.55, 1, 2, 14, 30, 45},
    {3, 60, 50, 50, 44.55, 1, 2, 14, 45, 45},
    {3, 100, 50, 100, 0, -5, -5, 18, 50, 100},
    {3, 150, 80, 140, 148.5, 1, 2, 14, 80, 140},
    {3, 20, 5, 6, 1.69940236909, 0.0482105263158, 1, 13, 5, 6},
    {3, 3.2, 6.5, 3.2, 3.168, 1, 2, 14, 6.5, 3.2},
    {4, 40, 30, 44, 39.6, 1, 2, 14, 30, 44},
    {4, 60, 30, 50, 44.55, 1, 2, 14, 30, 45},
    {4, 100, 50, 65, 0, -5, -5, 18, 50, 65},
    {4, 150, 80, 135, 148.5, 1, 2, 14, 80, 135},
    {4, 8, 5, 6, 3.168, 0.283582089552, 1, 14, 5, 6},
    // The pulsational caps of 5 and 6 (51.2 at 60, 938 - 14.3 McHe = 44.25 at 62.5).
    {5, 70, 40, 60, 50.688, 1, 2, 14, 40, 51.2},
    {5, 70, 40, 62.5, 43.8075, 1, 2, 14, 40, 44.25},
    {5, 60, 30, 50, 44.253, 1, 2, 14, 30, 44.7},
    {5, 70, 40, 64.9, 8.81642025, 0.885271556551, 1, 14, 9.93, 9.93},
    {5, 50, 30, 39, 49.5, 1, 2, 14, 30, 39},
    {5, 90, 50, 100, 0, -5, -5, 18, 50, 100},
    {5, 3.2, 6.5, 3.2, 3.168, 1, 2, 14, 6.5, 3.2},
    {6, 70, 40, 60, 50.688, 1, 2, 14, 40, 51.2},
    {6, 70, 40, 62.5, 43.8075, 1, 2, 14, 40, 44.25},
    {6, 60, 30, 50, 44.253, 1, 2, 14, 30, 44.7},
    {6, 70, 40, 64.9, 8.7247908, 0.869041031653, 1, 14, 9.93, 9.93},
    {6, 8, 5, 6, 3.168, 0.283582089552, 1, 14, 5, 6},
    // The caps of 7 and 8 (55.6 at 60, 938.1 - 14.3 McHe at 62.5).
    {7, 70, 40, 60, 55.044, 1, 2, 14, 40, 55.6},
    {7, 70, 40, 62.5, 43.9065, 1, 2, 14, 40, 44.35},
    {7, 60, 30, 50, 47.025, 1, 2, 14, 30, 47.5},
    {7, 70, 40, 64.9, 8.98620525, 0.89446013289, 1, 14, 10.03, 10.03},
    {7, 90, 50, 134.9, 0, -5, -5, 18, 50, 134.9},
    {8, 70, 40, 60, 55.044, 1, 2, 14, 40, 55.6},
    {8, 70, 40, 62.5, 43.9065, 1, 2, 14, 40, 44.35},
    {8, 60, 30, 50, 47.025, 1, 2, 14, 30, 47.5},
    {8, 70, 40, 64.9, 8.9143428, 0.881157203553, 1, 14, 10.03, 10.03},
    {8, 8, 5, 6, 3.168, 0.283582089552, 1, 14, 5, 6},
    // Boundaries of the branches, each taken on the side written.
    {0, 10, 4.2799, 5, 1.35774054578, 0, 0, 13, 4.2799, 5},  // iron core 1.496 below 4.28
    {0, 10, 4.28, 5, 1.85493985897, 0, 0, 13, 4.28, 5},      // 2.113 from 4.28
    {0, 10, 6.312, 7, 5.41973514142, 0.495616576, 1, 14, 6.312, 7},
    {0, 10, 6.745, 7, 6.67196025076, 0.659170635, 1, 14, 6.745, 7},
    {0, 30, 7.647335, 9, 27, 1, 2, 14, 7.647335, 9},
    {1, 20, 2.5, 3, 1.10879330544, 0.0105789473684, 1, 13, 2.5, 3},
    {1, 20, 6, 7, 18, 1, 2, 14, 6, 7},
    {1, 20, 7, 8, 5.49, 0.268421052632, 1, 14, 7, 8},
    {1, 20, 11, 12, 18, 1, 2, 14, 11, 12},
    {2, 20, 2.5, 3, 1.27758352521, 0.0106382978723, 0, 13, 2.5, 3},  // 0.5*2.5-1.05 rounds below 0.2
    {2, 20, 3.5, 4, 1.76607376045, 0.0374331550802, 1, 13, 3.5, 4},
    {2, 20, 6, 7, 7.26, 0.358422939068, 1, 14, 6, 7},
    {2, 20, 11, 12, 18, 1, 2, 14, 11, 12},
    {3, 60, 30, 45, 44.55, 1, 2, 14, 30, 45},  // the window starts at McHe 45 exactly
    {4, 60, 50, 45, 44.55, 1, 2, 14, 45, 45},
    {5, 60, 30, 40, 37.818, 1, 2, 14, 30, 38.2},  // and at 40 for the pulsational caps
    {6, 60, 30, 40, 37.818, 1, 2, 14, 30, 38.2},
    {7, 60, 30, 40, 38.808, 1, 2, 14, 30, 39.2},
    {8, 60, 30, 40, 38.808, 1, 2, 14, 30, 39.2},
    {5, 70, 40, 65, 0, -5, -5, 18, 40, 65},  // nothing left from 65
    {7, 150, 80, 135, 148.5, 1, 2, 14, 80, 135},  // nothing capped from 135
    {8, 150, 80, 135, 148.5, 1, 2, 14, 80, 135},
};

constexpr double kTol = 1e-9;

}  // namespace

TEST(Remnant, PrescriptionTable) {
  for (const auto& c : cases) {
    reset();
    double Mco = c.Mco, McHe = c.McHe;
    const double m = prescription(c.n, c.M, Mco, McHe);
    SCOPED_TRACE(testing::Message() << "prescription " << c.n << " M " << c.M << " Mco " << c.Mco
                                    << " McHe " << c.McHe);
    EXPECT_NEAR(m, c.m, kTol * (1 + c.m));
    EXPECT_NEAR(mstate.fb, c.fb, kTol);
    EXPECT_GE(mstate.fb, c.fba == -5 ? -5.0 : 0.0);
    EXPECT_LE(mstate.fb, 1.0);
    EXPECT_EQ(mstate.fba, c.fba);
    EXPECT_NEAR(Mco, c.Mco_out, kTol);
    EXPECT_NEAR(McHe, c.McHe_out, kTol);
  }
}

// The same table through REMNANT, by a helium giant well above the electron-capture window.
TEST(Remnant, CoreCollapseThroughRemnant) {
  for (const auto& c : cases) {
    reset();
    remnant_choice = c.n;
    mstate.M0 = 30.0;
    mstate.count_sn = 0;
    double M = c.M, Mco = c.Mco, McHe = c.McHe;
    const int K = REMNANT(M, 10.0, McHe, Mco, 9);
    SCOPED_TRACE(testing::Message() << "prescription " << c.n << " M " << c.M);
    EXPECT_EQ(K, c.K);
    EXPECT_NEAR(M, c.m, kTol * (1 + c.m));
    EXPECT_EQ(mstate.M0, M);
    EXPECT_EQ(mstate.Mpre, c.M);
    EXPECT_EQ(mstate.L, 1e-10);
    EXPECT_EQ(mstate.dt, 1e50);
    EXPECT_EQ(mstate.Mc, 0.0);
    EXPECT_EQ(mstate.age, 0.0);
    EXPECT_EQ(mstate.nsform, -5);  // core collapse leaves the channel alone
    EXPECT_NEAR(McHe, c.McHe_out, kTol);
    EXPECT_NEAR(Mco, c.Mco_out, kTol);
    if (K == 13) {
      EXPECT_EQ(mstate.R, Rnsf());
    }
    if (K == 14) {
      EXPECT_EQ(mstate.R, Rbhf(M));
    }
    if (K == 18) {
      EXPECT_EQ(mstate.R, 0.0);
    }
  }
}

TEST(Remnant, BaryonicMassOfThreePointTwo) {
  // 0.8 Mb = 2.56 >= Mmaxns 2.5: a black hole of 0.9 Mb (0 to 2) or 0.99 Mb (3 to 8).
  reset();
  double Mco = 12, McHe = 3.2;
  EXPECT_NEAR(compactf1(3.2, Mco), 2.88, 1e-12);
  EXPECT_NEAR(compactf2(3.2, Mco), 2.88, 1e-12);
  for (int n = 3; n <= 8; n++) {
    Mco = 12;
    McHe = 3.2;
    EXPECT_NEAR(prescription(n, 3.2, Mco, McHe), 3.168, 1e-12) << n;
  }
  // Below the limit the neutron-star binding relation applies.
  Mco = 1.0;
  EXPECT_NEAR(compactf1(0.9, Mco), (std::sqrt(1 + 0.3 * 0.9) - 1) / 0.15, 1e-12);
}

TEST(Remnant, PairInstabilityCapsAtTheNamedCores) {
  reset();
  double Mco = 40, McHe = 60;
  compactf5(70, Mco, McHe);
  EXPECT_DOUBLE_EQ(McHe, 51.2);
  Mco = 40;
  McHe = 62.5;
  compactf5(70, Mco, McHe);
  EXPECT_NEAR(McHe, 44.25, 1e-12);
  // Prescription 3 at McHe 50: a remnant of the 45 Msun star; McHe 100: nothing at all.
  Mco = 30;
  McHe = 50;
  EXPECT_NEAR(compactf3(60, Mco, McHe), 0.99 * 45, 1e-12);
  EXPECT_EQ(McHe, 45.0);
  reset();
  remnant_choice = 3;
  mstate.M0 = 110;
  double M = 110;
  Mco = 50;
  McHe = 100;
  EXPECT_EQ(REMNANT(M, 5.0, McHe, Mco, 8), 18);
  EXPECT_EQ(M, 0.0);
  EXPECT_EQ(mstate.R, 0.0);
  EXPECT_EQ(mstate.fb, -5.0);
  EXPECT_EQ(mstate.fba, -5);
}

TEST(Remnant, KickbackRules) {
  // kickback 0: rapid and delayed with fallback below 0.2 Msun have fba 0 whatever fb is.
  reset();
  double Mco = 2.0;
  compactf1(1.1, Mco);  // Menv 0.1 all falls back: fb 1
  EXPECT_EQ(mstate.fb, 1.0);
  EXPECT_EQ(mstate.fba, 0);
  compactf2(1.3, Mco);
  EXPECT_NEAR(mstate.fb, 1.0, 1e-12);
  EXPECT_EQ(mstate.fba, 0);
  // kickback 1: the thresholds kickback2 (rapid), kickback1 (delayed), kickback0 (iron core).
  kickback = 1;
  kickback2 = 0.05;
  compactf1(1.1, Mco);
  EXPECT_EQ(mstate.fba, 2);
  kickback1 = 0.05;
  compactf2(1.3, Mco);
  EXPECT_EQ(mstate.fba, 2);
  kickback1 = 0.6;
  compactf2(1.3, Mco);
  EXPECT_EQ(mstate.fba, 0);
  Mco = 5.1;  // fb 0.0378, fallback 0.30 Msun
  compactf0(10, Mco);
  EXPECT_EQ(mstate.fba, 0);
  kickback = 0;
  compactf0(10, Mco);
  EXPECT_EQ(mstate.fba, 1);  // the iron-core prescription has no 0.2 Msun rule
}

TEST(Remnant, HeliumWhiteDwarfFromStrippedGiant) {
  for (int Kprev : {2, 3}) {
    reset();
    double M = 0.35, McHe = 0.35, Mco = 0;
    mstate.M0 = 1.2;
    EXPECT_EQ(REMNANT(M, 900, McHe, Mco, Kprev), 10);
    EXPECT_EQ(M, 0.35);
    EXPECT_EQ(mstate.M0, 0.35);
    EXPECT_EQ(mstate.R, Rwdf(0.35, 10));
    EXPECT_EQ(mstate.Mpre, 0.35);
  }
}

TEST(Remnant, HeliumGiantElectronCaptureWindow) {
  struct W {
    double M0, Mco, MChv;
    int K;
    double M;
  };
  const W ws[] = {
      {1.83, 1.38, 1.44, 13, 1.26},   // window bounds, exactly 1.38: electron capture
      {2.25, 1.38, 1.44, 13, 1.26},
      {2.25, 1.08, 1.44, 12, 1.08},   // exactly 1.08: oxygen-neon white dwarf
      {2.0, 1.07, 1.44, 11, 1.07},
      {2.0, 1.3799, 1.44, 12, 1.3799},
      {1.8299, 1.2, 1.44, 11, 1.2},   // below the window: carbon-oxygen white dwarf
      {1.5, 1.44, 1.44, 15, 0.0},     // at MCh below the window: destroyed
      {2.0, 1.35, 1.3, 13, -1},       // lowered MCh: cores between MCh and 1.38 collapse
      {2.2500001, 1.2, 1.44, 13, -1}, // above the window: core collapse whatever the core
  };
  for (const auto& w : ws) {
    reset();
    MCh = w.MChv;
    mstate.M0 = w.M0;
    mstate.count_sn = 0;
    double M = w.M0, McHe = w.M0, Mco = w.Mco;
    const int K = REMNANT(M, 50, McHe, Mco, 8);
    SCOPED_TRACE(testing::Message() << "M0 " << w.M0 << " Mco " << w.Mco);
    EXPECT_EQ(K, w.K);
    if (w.M >= 0) {
      EXPECT_NEAR(M, w.M, 1e-12);
    }
    if (K == 13 && w.M == 1.26) {
      EXPECT_EQ(mstate.fb, 0.0);
      EXPECT_EQ(mstate.fba, 0);
      EXPECT_EQ(mstate.nsform, 1);
      EXPECT_EQ(mstate.R, Rnsf());
    }
    if (K == 11 || K == 12) {
      EXPECT_EQ(mstate.R, Rwdf(w.Mco, K));
    }
    if (K == 15) {
      EXPECT_EQ(mstate.R, 1e-10);
    }
    if (w.M < 0) {
      EXPECT_EQ(mstate.nsform, -5);
    }
  }
}

TEST(Remnant, AgbWindowFromBaseCoreMass) {
  // The AGB window is in Mcbagbf(M0): the largest M0 with Mcbagbf(M0) <= 1.83 is below it, the
  // largest with Mcbagbf(M0) <= 2.25 is inside it and the next double above is beyond it.
  reset();
  set_metallicity(0.02);
  auto last_at_or_below = [](double target) {
    double lo = 1.0, hi = 20.0;
    for (int i = 0; i < 200; i++) {
      const double mid = 0.5 * (lo + hi);
      if (Mcbagbf(mid) <= target) lo = mid; else hi = mid;
    }
    return lo;
  };
  const double m225 = last_at_or_below(2.25);
  ASSERT_LE(Mcbagbf(m225), 2.25);
  ASSERT_GT(Mcbagbf(std::nextafter(m225, 100.0)), 2.25);
  const double below183 = last_at_or_below(1.83);
  struct W {
    double M0;
    bool capture;  // in the window: the core above 1.38 collapses by electron capture
  };
  const W ws[] = {{m225, true}, {std::nextafter(below183, 100.0), true}, {std::nextafter(m225, 100.0), false}};
  for (const auto& w : ws) {
    reset();
    remnant_choice = 0;
    mstate.M0 = w.M0;
    double M = 8.0, McHe = 2.1, Mco = 1.4;
    EXPECT_EQ(REMNANT(M, 50, McHe, Mco, 6), 13) << w.M0;  // outside, collapse to a light neutron star
    if (w.capture) {
      EXPECT_EQ(M, 1.26) << w.M0;
      EXPECT_EQ(mstate.nsform, 1);
    } else {
      EXPECT_NE(M, 1.26) << w.M0;
      EXPECT_EQ(mstate.nsform, -5);
    }
  }
  // Just below 1.83 the same core makes a carbon-oxygen white dwarf of mass McHe.
  if (Mcbagbf(below183) < 1.83) {
    reset();
    mstate.M0 = below183;
    double M = 8.0, McHe = 1.2, Mco = 1.4;
    EXPECT_EQ(REMNANT(M, 50, McHe, Mco, 6), 11);
    EXPECT_EQ(M, 1.2);
  }
  // A carbon-oxygen white dwarf from an AGB star takes McHe, from a helium giant Mco.
  reset();
  set_metallicity(0.02);
  mstate.M0 = 2.0;
  ASSERT_LT(Mcbagbf(2.0), 1.83);
  double M = 1.5, McHe = 0.62, Mco = 0.6;
  EXPECT_EQ(REMNANT(M, 800, McHe, Mco, 5), 11);
  EXPECT_EQ(M, 0.62);
  mstate.M0 = 1.0;
  M = 0.9, McHe = 0.9, Mco = 0.7;
  EXPECT_EQ(REMNANT(M, 800, McHe, Mco, 9), 11);
  EXPECT_EQ(M, 0.7);
}

TEST(Remnant, FailurePathsKeepMassAndRadius) {
  // A previous type that makes no remnant, and values that compare with no threshold.
  struct F {
    int Kprev;
    double M0, Mco;
  };
  const F fs[] = {{4, 5, 1}, {1, 5, 1}, {13, 5, 1}, {-10, 5, 1}, {8, NAN, 1}, {9, 1.5, NAN}, {9, 2, NAN}, {8, 30, NAN}};
  for (const auto& f : fs) {
    reset();
    mstate.M0 = f.M0;
    mstate.count_sn = 1;
    double M = 4.0, McHe = 4.0, Mco = f.Mco;
    const int K = REMNANT(M, 50, McHe, Mco, f.Kprev);
    SCOPED_TRACE(testing::Message() << "Kprev " << f.Kprev << " M0 " << f.M0 << " Mco " << f.Mco);
    EXPECT_EQ(K, f.Kprev);
    EXPECT_EQ(M, 4.0);
    EXPECT_EQ(mstate.R, 123.0);
    EXPECT_EQ(mstate.M0, 4.0);
    EXPECT_EQ(mstate.L, 1e-10);
    EXPECT_EQ(mstate.dt, 1e50);
    EXPECT_EQ(mstate.fba, -5);
    for (int i = 0; i < SN_BINS; i++) EXPECT_EQ(sn_stripped[i] + sn_envelope[i] + sn_direct[i], 0);
  }
}

TEST(Remnant, SupernovaeAreCountedOnlyWhenAsked) {
  reset();
  remnant_choice = 5;
  mstate.M0 = 30;
  mstate.count_sn = 1;
  double M = 30, McHe = 12, Mco = 10;  // partial fallback, kept an envelope
  EXPECT_EQ(REMNANT(M, 1500, McHe, Mco, 8), 14);
  EXPECT_EQ(mstate.fba, 1);
  EXPECT_EQ(sn_envelope[1], 1);
  M = 12, McHe = 12, Mco = 10;  // a stripped core
  mstate.M0 = 30;
  REMNANT(M, 2500, McHe, Mco, 9);
  EXPECT_EQ(sn_stripped[2] + sn_direct[2], 1);
  M = 2.0, McHe = 2.0, Mco = 1.4;  // electron capture, stripped
  mstate.M0 = 2.0;
  EXPECT_EQ(REMNANT(M, 10, McHe, Mco, 9), 13);
  EXPECT_EQ(sn_stripped[0], 1);
  M = 110, McHe = 100, Mco = 50;  // pair instability: not counted
  REMNANT(M, 10, McHe, Mco, 9);
  mstate.count_sn = 0;
  M = 30, McHe = 12, Mco = 10;
  REMNANT(M, 10, McHe, Mco, 8);
  EXPECT_EQ(sn_stripped[0] + sn_envelope[0] + sn_direct[0], 1);
}

TEST(Remnant, Radii) {
  reset();
  EXPECT_EQ(Rnsf(), 1.4e-5);
  EXPECT_DOUBLE_EQ(Rbhf(10), 4.24e-5);
  const double r = 0.0115 * std::sqrt(std::pow(1.44, 2.0 / 3.0) - std::pow(1 / 1.44, 2.0 / 3.0));
  EXPECT_DOUBLE_EQ(Rwdf(1.0, 11), r);
  EXPECT_NEAR(Rwdf(1.0, 11), 0.0080582, 1e-7);
  EXPECT_DOUBLE_EQ(Rwdf(1.0, 16), std::pow(1.7, 5.0 / 3.0) * r);
  // No real radius at or beyond MCh, or for a mass that is not positive: the neutron-star floor.
  for (double M : {1.44, 1.45, 3.0, 0.0, -0.1, static_cast<double>(NAN)}) {
    EXPECT_EQ(Rwdf(M, 11), Rnsf()) << M;
    EXPECT_EQ(Rwdf(M, 16), Rnsf()) << M;
  }
  EXPECT_EQ(Rwdf(1.4399999999, 12), Rnsf());
  MCh = 1.3;
  EXPECT_EQ(Rwdf(1.35, 12), Rnsf());
}

TEST(Remnant, CoolingLuminosity) {
  reset();
  ZZ = 0.02;
  const double base = 635 * 0.6 * std::pow(0.02, 0.4);
  EXPECT_DOUBLE_EQ(Lwdf(0.6, 0.9, 16), base / std::pow(1.0, 1.4));
  EXPECT_DOUBLE_EQ(Lwdf(0.6, 0.9, 10), base / std::pow(4.0, 1.4));
  EXPECT_DOUBLE_EQ(Lwdf(0.6, 0.9, 17), base / std::pow(4.0, 1.4));
  EXPECT_DOUBLE_EQ(Lwdf(0.6, 0.9, 11), base / std::pow(16.0, 1.4));
  EXPECT_NEAR(Lwdf(0.6, 0.9, 16), 79.6777, 1e-4);
}

TEST(Remnant, NoCollapseInsideTheWindowAtDefaultMCh) {
  // Every core from 1.38 on is taken by electron capture; below it the white dwarfs.
  for (double Mco = 0.5; Mco < 2.3; Mco += 0.01) {
    reset();
    mstate.M0 = 2.1;
    double M = 2.1, McHe = 2.1, mco = Mco;
    const int K = REMNANT(M, 50, McHe, mco, 9);
    if (K == 13) {
      EXPECT_EQ(M, 1.26) << Mco;
    } else {
      EXPECT_TRUE(K == 11 || K == 12) << Mco << " " << K;
    }
  }
}

TEST(Remnant, CoreAboveMassIsReportedByName) {
  FILE* saved = fp_err;
  fp_err = nullptr;  // error lines go to the standard error while "error.dat" is not open
  for (int n = 0; n <= 8; n++) {
    reset();
    double Mco = 8, McHe = 8;
    testing::internal::CaptureStderr();
    prescription(n, 6, Mco, McHe);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "error: Mco>M in compactf" + std::to_string(n) + "()\n");
  }
  reset();
  double Mco = 6 + 5e-11;  // within 1e-10: no line
  testing::internal::CaptureStderr();
  compactf1(6, Mco);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  fp_err = saved;
}

TEST(Remnant, FailureLinesAsWritten) {
  FILE* saved = fp_err;
  fp_err = nullptr;  // error lines go to the standard error while "error.dat" is not open
  const long long saved_iidd = iidd_old;
  iidd_old = 4321;
  struct F {
    int Kprev;
    double M0, Mco;
    const char* line;
  };
  const F fs[] = {
      {4, 5, 1, "error: in REMNANT() remnant from star for which formation of remnant isn't allowed\n"},
      {5, NAN, 1, "unexpected remnant case for K=5-6: 4321\n"},
      {6, 3.0, NAN, "unexpected remnant case for K=5-6: 4321\n"},
      {8, NAN, 1, "unexpected remnant case for K=8-9: 4321\n"},
      {9, 2.0, NAN, "unexpected remnant case for K=8-9: 4321\n"},
  };
  for (const auto& f : fs) {
    reset();
    set_metallicity(0.02);
    mstate.M0 = f.M0;
    double M = 4.0, McHe = 4.0, Mco = f.Mco;
    testing::internal::CaptureStderr();
    const int K = REMNANT(M, 50, McHe, Mco, f.Kprev);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(K, f.Kprev);
    EXPECT_EQ(M, 4.0);
    EXPECT_EQ(mstate.R, 123.0);
    EXPECT_EQ(err, f.line) << f.Kprev;
  }
  iidd_old = saved_iidd;
  fp_err = saved;
}
