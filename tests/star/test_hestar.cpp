// Tests of the naked-helium-star formulae: the printed sample values, the ends of the helium
// main sequence, the mass limits of beta and of the tau^2 term, the type switch of the
// helium-giant radius, the largest core, and the core growth and its inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "late_support.h"
#include "star/hestar.h"
#include "star/hestar_detail.h"

using late_test::half_unit;

TEST(HeStar, SampleValues) {
  struct Case { const char* what; double got; double want; int sig; };
  const Case cases[] = {
      {"L_ZHe(1)", Lzhef(1), 247.09, 5},       {"R_ZHe(1)", Rzhef(1), 0.204621, 6},
      {"t_HeMS(1)", themsf(1), 21.0759, 6},    {"L_THe(1)", Lthef(1), 548.54, 5},
      {"L_ZHe(4)", Lzhef(4), 16668, 5},        {"R_ZHe(4)", Rzhef(4), 0.527914, 6},
      {"t_HeMS(4)", themsf(4), 1.51436, 6},    {"L_THe(4)", Lthef(4), 33002.6, 6},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, half_unit(c.want, c.sig)) << c.what;
}

// The helium main sequence starts at the zero-age values; at its end the radius is back to
// R_ZHe (beta tau and beta tau^6 cancel).
TEST(HeStar, MainSequenceEnds) {
  for (double M : {0.5, 1.0, 4.0, 20.0, 80.0}) {
    EXPECT_EQ(Lhemsf(M, 0), Lzhef(M)) << M;
    EXPECT_EQ(Rhemsf(M, 0), Rzhef(M)) << M;
    EXPECT_NEAR(Rhemsf(M, themsf(M)), Rzhef(M), 1e-15 * Rzhef(M)) << M;
    EXPECT_EQ(Lthef(M), Lhemsf(M, themsf(M))) << M;
  }
}

// beta is 0 above 10^(0.4/0.22) (about 65.8) and the tau^2 coefficient above 10.625.
TEST(HeStar, BetaAndQuadraticTermVanishAboveTheirMasses) {
  const double Mb = std::pow(10.0, 0.4 / 0.22);
  for (double M : {Mb * 1.001, 100.0}) {
    const double t = 0.5 * themsf(M);
    EXPECT_EQ(Rhemsf(M, t), Rzhef(M)) << M;
  }
  EXPECT_GT(Rhemsf(Mb * 0.99, 0.5 * themsf(Mb * 0.99)), Rzhef(Mb * 0.99));
  for (double M : {10.7, 30.0}) {
    EXPECT_DOUBLE_EQ(Lhemsf(M, 0.5 * themsf(M)), Lzhef(M) * (1 + 0.45 * 0.5)) << M;
  }
  const double M = 10.5;
  EXPECT_GT(Lhemsf(M, 0.5 * themsf(M)), Lzhef(M) * (1 + 0.45 * 0.5));
}

// At L = L_THe the first radius form is R_ZHe (type 8); the type switches to 9 where R1
// reaches R2, and the radius is continuous there.
TEST(HeStar, GiantRadiusAndTypeSwitch) {
  for (double M : {0.8, 1.0, 2.0, 4.0}) {
    const double LT = Lthef(M), RZ = Rzhef(M);
    int K = 0;
    const double R = Rhegf(M, LT, LT, RZ, K);
    EXPECT_EQ(R, RZ) << M;
    EXPECT_EQ(K, 8) << M;
    // Bisect in L for the switch to the giant-branch form.
    double lo = LT, hi = LT;
    do {
      hi *= 2;
      Rhegf(M, hi, LT, RZ, K);
    } while (K == 8);
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      if (mid == lo || mid == hi) break;
      Rhegf(M, mid, LT, RZ, K);
      (K == 8 ? lo : hi) = mid;
    }
    int Klo = 0, Khi = 0;
    const double Rlo = Rhegf(M, lo, LT, RZ, Klo), Rhi = Rhegf(M, hi, LT, RZ, Khi);
    EXPECT_EQ(Klo, 8) << M;
    EXPECT_EQ(Khi, 9) << M;
    EXPECT_NEAR(Rlo, Rhi, 1e-9 * Rhi) << M;
    EXPECT_EQ(Rhi, 0.08 * std::pow(hi, 0.75)) << M;
  }
}

TEST(HeStar, LargestCore) {
  const double Mk = 0.31 / 0.45;
  EXPECT_DOUBLE_EQ(Mcmaxhef(0.5), 1.45 * 0.5 - 0.31);
  EXPECT_EQ(Mcmaxhef(1.0), 1.0);
  EXPECT_EQ(Mcmaxhef(10.0), 10.0);
  EXPECT_NEAR(Mcmaxhef(Mk), Mk, 1e-15);
}

// The constants of the helium-giant relation; L(Mc) and Mc(L) invert each other; the core
// growth starts at the end of the helium main sequence and thegbf inverts Mchegbf on both
// sides of t_x.
TEST(HeStar, CoreGrowthAndItsInverse) {
  EXPECT_EQ(Bhegbf(), 4.1e4);
  EXPECT_EQ(phegbf(), 5);
  EXPECT_EQ(qhegbf(), 3);
  EXPECT_DOUBLE_EQ(Dhegbf(1.0), 55000 / 1.4);
  for (double M : {0.8, 1.0, 2.0, 4.0, 10.0}) {
    const double Mx = Mxhegbf(M);
    for (double f : {0.5, 2.0}) {
      const double Mc = f * Mx;
      EXPECT_NEAR(McLhegbf(M, Lhegbf(M, Mc)), Mc, 1e-12 * Mc) << M;
    }
    const double t0 = themsf(M), tx = txhegbf(M), t1 = tinf1hegbf(M), t2 = tinf2hegbf(M);
    EXPECT_NEAR(Lhegbf(M, Mchegbf(M, t0)), Lthef(M), 1e-9 * Lthef(M)) << M;
    EXPECT_LT(tx, t1) << M;
    EXPECT_LT(tx, t2) << M;
    for (double t : {t0 + 0.5 * (tx - t0), tx + 0.5 * (t2 - tx)}) {
      EXPECT_NEAR(thegbf(M, Mchegbf(M, t)), t, 1e-9 * t) << M << " " << t;
    }
  }
}

// The switch masses printed with the forms, located on the functions themselves by bisection:
// beta vanishes above about 65.8, the tau^2 coefficient above 10.625, and the largest core is
// M itself above about 0.689.
TEST(HeStar, PrintedSwitchMasses) {
  // Smallest mass (within rounding) at which pred holds, pred false at lo and true at hi.
  auto edge = [](auto pred, double lo, double hi) {
    for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
      const double mid = 0.5 * (lo + hi);
      (pred(mid) ? hi : lo) = mid;
    }
    return hi;
  };
  const double Mbeta = edge([](double M) { return Rhemsf(M, 0.5 * themsf(M)) == Rzhef(M); }, 50, 80);
  EXPECT_NEAR(Mbeta, 65.8, half_unit(65.8, 3));
  const double Mq = edge(
      [](double M) {
        const double t = 0.5 * themsf(M);
        return Lhemsf(M, t) == Lzhef(M) * (1 + 0.45 * (t / themsf(M)));
      },
      10, 11);
  EXPECT_NEAR(Mq, 10.625, half_unit(10.625, 5));
  const double Mk = edge([](double M) { return Mcmaxhef(M) == M; }, 0.5, 1.0);
  EXPECT_NEAR(Mk, 0.689, half_unit(0.689, 3));
}
