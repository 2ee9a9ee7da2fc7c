// Tests of the AGB formulae: the printed sample values, the continuity of the dredge-up core
// and of the radius prefactor and exponent, the third-dredge-up efficiency, the supernova core
// floor, the early and pulsing core-growth laws, the two limiting masses, and the radius floor
// where the fit is not positive (Z above about 0.0347).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "late_support.h"
#include "numerics/random.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/agb_detail.h"
#include "star/cheb.h"
#include "star/giant.h"
#include "star/giant_detail.h"
#include "star/mainseq.h"

using late_test::half_unit;

TEST(Agb, SampleValuesAtSolarMetallicity) {
  set_metallicity(0.02);
  struct Case { const char* what; double got; double want; };
  const Case cases[] = {
      {"Mc,BAGB(1)", Mcbagbf(1), 0.512228}, {"L_BAGB(1)", Lbagbf(1), 162.606},
      {"Mc,BAGB(5)", Mcbagbf(5), 1.18921},  {"L_BAGB(5)", Lbagbf(5), 2076.18},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, half_unit(c.want, 6)) << c.what;
}

TEST(Agb, RateConstants) {
  EXPECT_EQ(AHef(), 8e-5);
  EXPECT_EQ(AHHef(), 1.27e-5);
}

// The core after the second dredge-up is continuous at Mc,BAGB = 0.8 (0.44 x 0.8 + 0.448 = 0.8).
TEST(Agb, DredgeUpCoreContinuous) {
  set_metallicity(0.02);
  double lo = 1.0, hi = 5.0;  // Mc,BAGB(1) < 0.8 < Mc,BAGB(5)
  for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Mcbagbf(mid) <= 0.8 ? lo : hi) = mid;
  }
  EXPECT_EQ(Mcduf(lo), Mcbagbf(lo));
  EXPECT_DOUBLE_EQ(Mcduf(hi), 0.44 * Mcbagbf(hi) + 0.448);
  EXPECT_NEAR(Mcduf(lo), Mcduf(hi), 1e-12);
  EXPECT_NEAR(Mcduf(lo), 0.8, 1e-12);
  EXPECT_EQ(Lduf(5), LMcgbf(5, Mcduf(5)));
}

// The radius is continuous at MHeF - 0.2 and at MHeF; below MHeF - 0.2 its prefactor grows
// linearly with M.
TEST(Agb, RadiusContinuousAtItsSwitchMasses) {
  for (double Z : {0.0001, 0.001, 0.02, 0.03}) {
    set_metallicity(Z);
    for (double Ms : {MHeF - 0.2, MHeF}) {
      for (double L : {100.0, 3000.0}) {
        const double lo = Ragbf(std::nextafter(Ms, 0.0), L), hi = Ragbf(std::nextafter(Ms, 100.0), L);
        EXPECT_NEAR(lo, hi, 1e-9 * hi) << Z << " " << Ms << " " << L;
      }
    }
    const double L = 1000.0;
    const double b1 = zcoef_gb[1], b2 = zcoef_gb[2], b3 = zcoef_gb[3];
    const double shape = std::pow(L, b1) + b2 * std::pow(L, b3);
    for (double M : {0.8, 1.0, 1.4}) {
      EXPECT_NEAR(Ragbf(M, L), (zcoef_gb[56] * M + zcoef_gb[57]) * shape, 1e-12 * Ragbf(M, L)) << Z;
    }
  }
  set_metallicity(0.02);
  EXPECT_EQ(Ragb_bagbf(5), Ragbf(5, Lbagbf(5)));
}

// lambda = min(0.9, 0.3 + 0.001 M^5); lambda 0 would leave the pulsing core alone, and above
// about 3.6 Msun the core grows at a tenth of the rate.
TEST(Agb, ThirdDredgeUp) {
  set_metallicity(0.02);
  EXPECT_DOUBLE_EQ(lam3duf(1.0), 0.301);
  EXPECT_EQ(lam3duf(3.7), 0.9);
  EXPECT_LT(lam3duf(3.55), 0.9);
  for (double M : {1.0, 2.0, 5.0}) {
    const double t = tduf(M) + 0.3 * (tinf1tpf(M) - tduf(M));
    const double McDU = Mcduf(M);
    EXPECT_NEAR(Mctp3duf(M, t) - McDU, (1 - lam3duf(M)) * (Mctpf(M, t) - McDU), 1e-12) << M;
  }
  const double M = 5.0, t = tduf(M) + 0.2 * (tinf1tpf(M) - tduf(M));
  EXPECT_NEAR(Mctp3duf(M, t) - Mcduf(M), 0.1 * (Mctpf(M, t) - Mcduf(M)), 1e-12);
}

TEST(Agb, SupernovaCoreNeverBelowMCh) {
  set_defaults();
  for (double x : {0.0, 1.0, 2.0, 3.0, 10.0}) {
    for (double y : {0.0, 1.0, 1.5}) {
      EXPECT_GE(Mcsnf(x, y), MCh);
      EXPECT_EQ(Mcsnf(x, y), std::max({MCh, 0.773 * x - 0.35, 1.05 * y}));
    }
  }
  EXPECT_DOUBLE_EQ(Mcsnf(3.0, 0), 0.773 * 3 - 0.35);
  EXPECT_DOUBLE_EQ(Mcsnf(0.5, 1.5), 1.05 * 1.5);
}

// The early branch starts at L_BAGB; the dredge-up time is where the relation gives L_DU; the
// pulsing branch starts there with the dredged-up core.
TEST(Agb, BranchLawsStartWhereTheyShould) {
  set_metallicity(0.02);
  for (double M : {1.0, 3.0, 5.0, 7.0}) {
    const double tA = tbagbf(M);
    EXPECT_NEAR(LMcgbf(M, Mcagbf(M, tA)), Lbagbf(M), 1e-9 * Lbagbf(M)) << M;
    EXPECT_NEAR(Leagbf(M, tA), Lbagbf(M), 1e-9 * Lbagbf(M)) << M;
    EXPECT_LT(txagbf(M), tinf2agbf(M)) << M;
    EXPECT_LE(tA, tinf1agbf(M)) << M;
    const double tD = tduf(M);
    EXPECT_NEAR(LMcgbf(M, Mcagbf(M, tD)), Lduf(M), 1e-9 * Lduf(M)) << M;
    EXPECT_NEAR(Mctpf(M, tD), Mcduf(M), 1e-9) << M;
    EXPECT_NEAR(Ltpf(M, tD), Lduf(M), 1e-9 * Lduf(M)) << M;
    EXPECT_LT(txtpf(M), tinf2tpf(M)) << M;
    EXPECT_NEAR(Mctp3duf(M, tD), Mcduf(M), 1e-9) << M;
  }
}

// A star already beyond Lx at the dredge-up starts on the q law at t_DU from L_DU.
TEST(Agb, PulsingBranchBeyondLxStartsOnTheQLaw) {
  set_metallicity(0.02);
  bool seen = false;
  for (double M = 2.5; M < 12; M += 0.25) {
    if (Lxgbf(M) >= Lduf(M)) continue;
    seen = true;
    const double tD = tduf(M);
    const double B = Bgbf(M), q = qgbf(M), LD = Lduf(M);
    EXPECT_DOUBLE_EQ(tinf2tpf(M), tD + std::pow(B / LD, (q - 1) / q) / ((q - 1) * AHHef() * B)) << M;
    EXPECT_NEAR(Mctpf(M, tD), Mcduf(M), 1e-9) << M;
  }
  if (!seen) {
    for (double M : {3.0, 6.0}) EXPECT_GE(Lxgbf(M), Lduf(M));
  }
}

// Masses whose base-of-AGB core is 1.6 and 2.25 Msun.
TEST(Agb, LimitingMasses) {
  for (double Z : {0.001, 0.02}) {
    set_metallicity(Z);
    EXPECT_NEAR(Mcbagbf(Mupf()), 1.6, 1e-12) << Z;
    EXPECT_NEAR(Mcbagbf(Mecf()), 2.25, 1e-12) << Z;
  }
}

// At Z = 0.036 (b2 < 0) the AGB radius fit is not positive for luminous stars: R_TMS of the
// mass is used after an error line; positive values are the fit's own, bit for bit.
TEST(Agb, RadiusNotPositiveFallsBackToTheTerminalMainSequenceRadius) {
  set_metallicity(0.036);
  ASSERT_LT(zcoef_gb[2], 0);
  struct Case { double M, L; };
  long long system = 77;  // each case a new system: the line is written once per system
  for (const Case c : {Case{1, 3000}, Case{5, 3e4}, Case{20, 3e4}}) {
    iidd_old = system++;
    StreamCapture err;
    EXPECT_EQ(Ragbf(c.M, c.L), Rtmsf(c.M)) << c.M << " " << c.L;
    const std::string t = err.text();
    EXPECT_EQ(t.rfind("error: in Ragbf() radius -", 0), 0u) << t;
    char tail[128];
    std::snprintf(tail, sizeof tail, " not positive for M=%g L=%g Z=0.036: R_TMS used, iidd_old: %lld\n", c.M, c.L,
                  iidd_old);
    ASSERT_GE(t.size(), std::strlen(tail));
    EXPECT_EQ(t.substr(t.size() - std::strlen(tail)), tail);
    StreamCapture again;  // the next step of the same system
    EXPECT_EQ(Ragbf(c.M, c.L), Rtmsf(c.M));
    EXPECT_EQ(again.text(), "");
  }
  // Well below the crossing the fit stands (the low-mass and the high-mass prefactor).
  StreamCapture err;
  const double* b = zcoef_gb;
  const double shape = std::pow(100.0, b[1]) + b[2] * std::pow(100.0, b[3]);
  EXPECT_EQ(Ragbf(1, 100), (b[56] * 1 + b[57]) * shape);
  const double shape_hi = std::pow(100.0, b[1]) + b[2] * std::pow(100.0, b[55] * b[3]);
  EXPECT_EQ(Ragbf(5, 100), std::min(b[51] * std::pow(5.0, -b[52]), b[53] * std::pow(5.0, -b[54])) * shape_hi);
  EXPECT_EQ(err.text(), "");
  iidd_old = 0;
}

// lambda reaches its cap 0.9 at about 3.6 Msun; the supernova core is never below the default
// MCh of 1.44.
TEST(Agb, PrintedLimits) {
  double lo = 3, hi = 4;
  for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    (lam3duf(mid) == 0.9 ? hi : lo) = mid;
  }
  EXPECT_NEAR(hi, 3.6, half_unit(3.6, 2));
  set_defaults();
  EXPECT_EQ(Mcsnf(0, 0), 1.44);
  EXPECT_EQ(Mcsnf(1.5, 1.0), 1.44);
}
