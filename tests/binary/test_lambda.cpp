// Tests of the envelope binding-energy parameter: the printed values, branch and bin bounds,
// the closed ends of the fitted ranges and the open windows, the fit forms of the measured
// coefficient rows, floors and caps, the fixed pairs left as they are, the helium-giant power
// law, chlambda and golambda, and the "unknown choice" line (not flushed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "binary/lambda.h"
#include "binary/lambda_table.h"
#include "run/params.h"
#include "run/runstate.h"
#include "support/fixtures.h"

namespace {

// Parameters as set by a run with defaults, restored after each test.
class Lambda : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    ZZ = 0.02;
  }
  void TearDown() override { set_defaults(); }
  // lambda_b and lambda_g alone (chlambda 2 and 3).
  static double lb(double Mzams, double M, double Mc, double R, int K) {
    chlambda = 2;
    const double v = lamf(Mzams, M, Mc, R, K);
    chlambda = 1;
    return v;
  }
  static double lg(double Mzams, double M, double Mc, double R, int K) {
    chlambda = 3;
    const double v = lamf(Mzams, M, Mc, R, K);
    chlambda = 1;
    return v;
  }
};

double poly(const double* c, int n, double x) {
  double s = c[0], p = 1.0;
  for (int i = 1; i < n; i++) {
    p *= x;
    s += c[i] * p;
  }
  return s;
}
double clamp(double v, double cap) { return v < 0.05 ? 0.05 : (v > cap ? cap : v); }

}  // namespace

TEST_F(Lambda, PrintedBeyondRangePairNotCapped) {
  EXPECT_EQ(lb(3.0, 3.0, 0.5, 500.0, 2), 116.935557);
  EXPECT_EQ(lg(3.0, 3.0, 0.5, 500.0, 2), 0.848808);
  EXPECT_EQ(lamf(3.0, 3.0, 0.5, 500.0, 2), (116.935557 + 0.848808) / 2);
}

TEST_F(Lambda, HeliumGiantsPowerLawWhateverChlambda) {
  const double want = 0.3 * std::pow(0.25, -0.8);
  ErrFile err;
  for (int ch : {0, 1, 2, 3, 7}) {
    chlambda = ch;
    golambda = 1.0;
    EXPECT_EQ(lamf(10.0, 2.0, 1.0, 0.1, 8), want) << ch;
    EXPECT_EQ(lamf(10.0, 2.0, 1.0, 0.1, 9), want) << ch;
    golambda = 2.0;
    EXPECT_EQ(lamf(10.0, 2.0, 1.0, 0.1, 8), 2 * want) << ch;
  }
  golambda = 1.0;
  EXPECT_EQ(lamf(10.0, 2.0, 1.0, 500.0, 9), 0.3 * std::pow(120.0, -0.8));
  EXPECT_EQ(lamf(10.0, 2.0, 1.0, 5.0, 9), 0.3 * std::pow(5.0, -0.8));
  EXPECT_EQ(err.text(), "");
}

TEST_F(Lambda, ChlambdaZeroGivesGolambda) {
  chlambda = 0;
  for (int K = 2; K <= 6; K++) EXPECT_EQ(lamf(7.0, 7.0, 1.0, 100.0, K), 1.0) << K;
  golambda = 1.7;
  EXPECT_EQ(lamf(7.0, 7.0, 1.0, 100.0, 4), 1.7);
}

TEST_F(Lambda, GolambdaMultipliesTheMean) {
  const double b = lb(3.0, 3.0, 0.5, 500.0, 2), g = lg(3.0, 3.0, 0.5, 500.0, 2);
  golambda = 0.5;
  EXPECT_EQ(lamf(3.0, 3.0, 0.5, 500.0, 2), 0.5 * ((b + g) / 2));
}

TEST_F(Lambda, LowBranchAtZExactly0105) {
  ZZ = 0.0105;
  EXPECT_EQ(lb(3.0, 3.0, 0.5, 500.0, 2), 398.126442);
  EXPECT_EQ(lg(3.0, 3.0, 0.5, 500.0, 2), 0.64856);
  ZZ = 0.0106;
  EXPECT_EQ(lb(3.0, 3.0, 0.5, 500.0, 2), 116.935557);
}

// Every bin bound belongs to the upper bin: just above the fitted range the bin's own pair.
TEST_F(Lambda, BinBoundsBelongToTheUpperBin) {
  struct Case { double Z, lo, Rmax, b, g, bprev, gprev; };
  const Case cases[] = {
      {0.02, 1.5, 340, 3.58997, 0.514132, 0.05, 0.05},     {0.02, 2.5, 400, 116.935557, 0.848808, 3.58997, 0.514132},
      {0.02, 3.5, 410, 52.980056, 1.109736, 116.935557, 0.848808},
      {0.02, 4.5, 430, 109.593522, 1.324248, 52.980056, 1.109736},
      {0.02, 5.5, 440, 16.279603, 1.352166, 109.593522, 1.324248},
      {0.02, 6.5, 420, 5.133959, 1.004036, 16.279603, 1.352166},
      {0.02, 7.5, 490, 4.342985, 0.934659, 5.133959, 1.004036},
      {0.02, 8.5, 530, 2.441672, 0.70231, 4.342985, 0.934659},
      {0.02, 9.5, 600, 1.842314, 0.593854, 2.441672, 0.70231},
      {0.02, 11, 850, 0.39247, 0.17666, 1.842314, 0.593854}, {0.02, 13, 1000, 0.4142, 0.189008, 0.39247, 0.17666},
      {0.02, 15, 1050, 0.2, 0.1, 0.4142, 0.189008},          {0.02, 18, 1200, 0.05, 0.05, 0.2, 0.1},
      {0.001, 1.5, 350, 2.868539, 0.389991, 0.05, 0.05},   {0.001, 2.5, 400, 398.126442, 0.64856, 2.868539, 0.389991},
      {0.001, 3.5, 410, 91.579093, 1.032432, 398.126442, 0.64856},
      {0.001, 4.5, 320, 7.618019, 1.257919, 91.579093, 1.032432},
      {0.001, 5.5, 330, 2.390575, 0.772091, 7.618019, 1.257919},
      {0.001, 6.5, 360, 1.878174, 0.646353, 2.390575, 0.772091},
      {0.001, 7.5, 400, 1.517662, 0.553169, 1.878174, 0.646353},
      {0.001, 8.5, 440, 1.136394, 0.478963, 1.517662, 0.553169},
      {0.001, 9.5, 500, 1.0683, 0.424706, 1.136394, 0.478963},
      {0.001, 11, 600, 0.537155, 0.211105, 1.0683, 0.424706},
      {0.001, 13, 650, 0.3, 0.160696, 0.537155, 0.211105},
      {0.001, 15, 750, 0.5, 0.204092, 0.3, 0.160696},      {0.001, 18, 900, 0.2, 0.107914, 0.5, 0.204092},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    const double R = 1300.0;  // beyond every fitted range of these bins
    for (int K : {2, 4, 6}) {
      EXPECT_EQ(lb(c.lo, c.lo, 0.3, R, K), c.b) << c.Z << " " << c.lo << " " << K;
      EXPECT_EQ(lg(c.lo, c.lo, 0.3, R, K), c.g) << c.Z << " " << c.lo << " " << K;
      EXPECT_EQ(lb(std::nextafter(c.lo, 0.0), c.lo, 0.3, R, K), c.bprev) << c.Z << " " << c.lo;
      EXPECT_EQ(lg(std::nextafter(c.lo, 0.0), c.lo, 0.3, R, K), c.gprev) << c.Z << " " << c.lo;
    }
    // the range is closed at its end (the giant-branch fit there), the pair starts just above it
    if (c.b > 0.06 && !(c.Z == 0.02 && c.lo == 11)) {
      EXPECT_NE(lb(c.lo, c.lo, 0.3, c.Rmax, 2), c.b) << c.Z << " " << c.lo;
    }
    EXPECT_EQ(lb(c.lo, c.lo, 0.3, std::nextafter(c.Rmax, 1e9), 2), c.b) << c.Z << " " << c.lo;
  }
}

// Bins fitted at every radius have no pair beyond: the fits fall to the floor at large R.
TEST_F(Lambda, LargestMassesFittedAtEveryRadius) {
  for (double Z : {0.02, 0.001}) {
    ZZ = Z;
    for (double Mz : {35.0, 75.0, 150.0}) {
      EXPECT_EQ(lb(Mz, Mz, 10.0, 5000.0, 3), 0.05) << Z << " " << Mz;
      EXPECT_EQ(lg(Mz, Mz, 10.0, 5000.0, 5), 0.05) << Z << " " << Mz;
      // one fit for all types
      EXPECT_EQ(lamf(Mz, Mz, 10.0, 300.0, 2), lamf(Mz, Mz, 10.0, 300.0, 4)) << Z << " " << Mz;
      EXPECT_EQ(lamf(Mz, Mz, 10.0, 300.0, 2), lamf(Mz, Mz, 10.0, 300.0, 6)) << Z << " " << Mz;
    }
  }
}

// The measured coefficient rows, each evaluated in its form, floored and capped.
TEST_F(Lambda, MeasuredRowsInTheirForms) {
  struct Case {
    const char* what;
    double Z, Mzams, M, Mc, R;
    int K;
    int form;  // 0 ordinary in R, 1 logarithmic lambda_b, 2 envelope fraction
    int nb, ng;
    double b[6], g[6];
    double capb, capg;
  };
  const Case cases[] = {
      {"high 1.5-2.5 HG", 0.02, 2.0, 2.0, 0.3, 20.0, 3, 0, 5, 5,
       {2.05363, -0.00685, -0.000342739, 3.93987e-6, -1.18237e-8}, {1.07658, -0.01041, -4.90553e-5, 1.13528e-6, -3.91609e-9}, 4, 2},
      {"high 1.5-2.5 CHeB R=8.5", 0.02, 2.0, 2.0, 0.3, 8.5, 4, 0, 4, 4,
       {34.41826, -6.65259, 0.43823, -0.00953}, {13.66058, -2.48031, 0.15275, -0.00303}, 4, 2},
      {"high 1.5-2.5 CHeB R=5 capped", 0.02, 2.0, 2.0, 0.3, 5.0, 4, 0, 4, 4,
       {34.41826, -6.65259, 0.43823, -0.00953}, {13.66058, -2.48031, 0.15275, -0.00303}, 4, 2},
      {"high 1.5-2.5 CHeB R=60 floored", 0.02, 2.0, 2.0, 0.3, 60.0, 4, 0, 4, 4,
       {34.41826, -6.65259, 0.43823, -0.00953}, {13.66058, -2.48031, 0.15275, -0.00303}, 4, 2},
      {"high 1.5-2.5 AGB", 0.02, 2.0, 2.0, 0.5, 200.0, 6, 0, 4, 5,
       {0.88954, 0.0098, -3.1411e-5, 7.66979e-8}, {0.48271, 0.00584, -6.22051e-5, 2.41531e-7, -3.1872e-10}, 4, 2},
      {"high <1.5 HG env", 0.02, 1.0, 1.0, 0.2, 2.0, 2, 2, 4, 4,
       {8.35897, -18.89048, 10.47651, 0.99352}, {17.58328, -34.84355, 10.70536, 8.49042}, 2.5, 1.5},
      {"high <1.5 HG env at 2.7", 0.02, 1.2, 1.0, 0.25, 2.7, 3, 2, 4, 4,
       {8.35897, -18.89048, 10.47651, 0.99352}, {17.58328, -34.84355, 10.70536, 8.49042}, 2.5, 1.5},
      {"high <1.5 CHeB env", 0.02, 1.0, 1.0, 0.5, 10.0, 4, 2, 4, 4,
       {46.00978, -298.64993, 727.40936, -607.66797}, {63.61259, -399.89494, 959.62055, -795.20699}, 2.5, 1.5},
      {"high 2.5-3.5 AGB log at 400", 0.02, 3.0, 3.0, 0.7, 400.0, 5, 1, 4, 6,
       {-0.04669, 0.00764, -4.32726e-5, 9.31942e-8}, {0.44889, 0.01102, -6.46629e-5, 5.66857e-9, 7.21818e-10, -1.2201e-12}, 500, 10},
      {"high 2.5-3.5 AGB log at 150", 0.02, 3.4, 3.0, 0.7, 150.0, 6, 1, 4, 6,
       {-0.04669, 0.00764, -4.32726e-5, 9.31942e-8}, {0.44889, 0.01102, -6.46629e-5, 5.66857e-9, 7.21818e-10, -1.2201e-12}, 500, 10},
      {"high 11-13 shared R=100", 0.02, 12.0, 12.0, 3.0, 100.0, 4, 0, 5, 5,
       {1.28593, -0.02209, 0.000179764, -6.21556e-7, 7.59444e-10}, {0.68544, -0.01394, 0.000120845, -4.29071e-7, 5.29169e-10}, 1.5, 1},
      {"high 11-13 shared R=350", 0.02, 11.0, 12.0, 3.0, 350.0, 6, 0, 5, 5,
       {1.28593, -0.02209, 0.000179764, -6.21556e-7, 7.59444e-10}, {0.68544, -0.01394, 0.000120845, -4.29071e-7, 5.29169e-10}, 1.5, 1},
      {"high 18-35 AGB env below 25", 0.02, 20.0, 20.0, 8.0, 800.0, 5, 2, 4, 4,
       {-260484.85724, 4267590, -23301600, 42410200}, {-480055.67991, 7874840, -43054600, 78469900}, 1.5, 1},
      {"high 18-35 AGB env, no envelope", 0.02, 24.9, 8.0, 8.0, 800.0, 6, 2, 4, 4,
       {-260484.85724, 4267590, -23301600, 42410200}, {-480055.67991, 7874840, -43054600, 78469900}, 1.5, 1},
      {"high 18-35 AGB ordinary from 25", 0.02, 25.0, 20.0, 8.0, 800.0, 5, 0, 4, 4,
       {-260484.85724, 4267590, -23301600, 42410200}, {-480055.67991, 7874840, -43054600, 78469900}, 1.5, 1},
      {"low 75+ shared", 0.001, 80.0, 70.0, 30.0, 100.0, 3, 0, 6, 6,
       {1.25332, -0.02065, 0.00013107, -3.67006e-7, 4.58792e-10, -2.09069e-13},
       {0.81716, -0.01436, 9.31143e-5, -2.6539e-7, 3.30773e-10, -1.51207e-13}, 4, 2},
      {"low 75+ shared R=5", 0.001, 75.0, 70.0, 30.0, 5.0, 6, 0, 6, 6,
       {1.25332, -0.02065, 0.00013107, -3.67006e-7, 4.58792e-10, -2.09069e-13},
       {0.81716, -0.01436, 9.31143e-5, -2.6539e-7, 3.30773e-10, -1.51207e-13}, 4, 2},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    const double x = c.form == 2 ? (c.M - c.Mc) / c.M : c.R;
    double b = poly(c.b, c.nb, x), g = poly(c.g, c.ng, x);
    if (c.form == 1) b = std::pow(10.0, b);
    if (c.form == 2) {
      b = 1.0 / b;
      g = 1.0 / g;
    }
    b = clamp(b, c.capb);
    g = clamp(g, c.capg);
    EXPECT_EQ(lb(c.Mzams, c.M, c.Mc, c.R, c.K), b) << c.what;
    EXPECT_EQ(lg(c.Mzams, c.M, c.Mc, c.R, c.K), g) << c.what;
  }
}

TEST_F(Lambda, FloorAndCapOfAFit) {
  // R = 5: the type-4 fit of 1.5-2.5 Msun gives about 10.9 and 4.7 -> caps 4 and 2
  EXPECT_EQ(lb(2.0, 2.0, 0.3, 5.0, 4), 4.0);
  EXPECT_EQ(lg(2.0, 2.0, 0.3, 5.0, 4), 2.0);
  // R = 60: both fits negative -> floor
  EXPECT_EQ(lb(2.0, 2.0, 0.3, 60.0, 4), 0.05);
  EXPECT_EQ(lg(2.0, 2.0, 0.3, 60.0, 4), 0.05);
}

// Caps that differ by type class within a cell, as the table holds them.
TEST_F(Lambda, CapsByTypeClass) {
  struct Case { int cell; double capb[3], capg[3]; };
  const Case cases[] = {
      {16 + 2, {2.5, 2.5, 500}, {1.5, 1.5, 10}}, {16 + 3, {2.5, 2.5, 1000}, {1.5, 1.5, 8}},
      {16 + 7, {7, 1, 7}, {3, 0.5, 3}},           {16 + 9, {1, 3, 3}, {0.6, 1.5, 1.5}},
  };
  for (const auto& c : cases)
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(lamtab::lam_cells[c.cell].capb[k], c.capb[k]) << c.cell << " " << k;
      EXPECT_EQ(lamtab::lam_cells[c.cell].capg[k], c.capg[k]) << c.cell << " " << k;
    }
  // a tabulated row above its cap returns the cap of its own class: high Z, 1.5-2.5 Msun, type 4
  // at R = 5 (the row gives about 10.9 and 4.7)
  EXPECT_EQ(lb(2.0, 2.0, 0.3, 5.0, 4), 4.0);
  EXPECT_EQ(lg(2.0, 2.0, 0.3, 5.0, 4), 2.0);
}

TEST_F(Lambda, OpenWindowOfTheCoreHeliumBurningFit) {
  EXPECT_EQ(lb(2.0, 2.0, 0.3, 30.0, 4), 3.0);
  EXPECT_EQ(lg(2.0, 2.0, 0.3, 30.0, 4), 1.2);
  EXPECT_EQ(lb(2.0, 2.0, 0.3, std::nextafter(8.5, 9.0), 4), 3.0);
  EXPECT_EQ(lb(2.0, 2.0, 0.3, std::nextafter(60.0, 0.0), 4), 3.0);
  EXPECT_NE(lb(2.0, 2.0, 0.3, 8.5, 4), 3.0);  // the fit
  EXPECT_NEAR(lb(2.0, 2.0, 0.3, 8.5, 4), 3.68075125, 1e-12);
  EXPECT_EQ(lb(2.0, 2.0, 0.3, 60.0, 4), 0.05);  // the fit again
  // the window belongs to type 4 only
  EXPECT_NE(lb(2.0, 2.0, 0.3, 30.0, 3), 3.0);
}

TEST_F(Lambda, PrintedLowBranchTypeFiveWindows) {
  ZZ = 0.001;
  EXPECT_NEAR(lb(14.0, 14.0, 4.0, 600.0, 5), 0.2, 1e-12);
  EXPECT_NEAR(lg(14.0, 14.0, 4.0, 600.0, 5), 0.116, 1e-12);
  // 540 exactly is the fit, shared with type 6
  EXPECT_EQ(lamf(14.0, 14.0, 4.0, 540.0, 5), lamf(14.0, 14.0, 4.0, 540.0, 6));
  // type 6 at 600 uses the fit
  EXPECT_GT(std::fabs(lb(14.0, 14.0, 4.0, 600.0, 6) - 0.2), 1e-3);
  EXPECT_EQ(lb(14.0, 14.0, 4.0, 500.0, 5), 0.06);
  EXPECT_EQ(lg(14.0, 14.0, 4.0, 500.0, 5), 0.05);
}

// Every window and formula of the table at a radius inside it.
TEST_F(Lambda, WindowsAndFormulas) {
  struct Case { double Z, Mzams, R; int K; double b, g; };
  const double e = std::exp(1.0);
  const Case cases[] = {
      // high branch
      {0.02, 1.0, 100.0, 2, 2.33 - 0.00918 * 100.0, 1.12 - 0.00459 * 100.0},
      {0.02, 1.0, 200.0, 3, 2.33 - 0.00918 * 200.0, 1.12 - 0.00459 * 200.0},
      {0.02, 1.0, 100.0, 5, 0.1 - 3.57e-4 * 100.0, 0.1 - 3.57e-4 * 100.0},
      {0.02, 1.0, 200.0, 6, 0.05, 0.05},  // 0.0286 floored
      {0.02, 14.0, 100.0, 4, 0.5 - 8.77e-4 * 100.0, 0.18},
      {0.02, 14.0, 300.0, 2, 0.15, 0.15},
      {0.02, 13.0, std::nextafter(190.0, 1e9), 3, 0.15, 0.15},
      {0.02, 14.9, std::nextafter(600.0, 0.0), 2, 0.15, 0.15},
      {0.02, 16.0, 150.0, 2, 0.2, 0.2},
      {0.02, 20.0, 90.0, 3, 1.2 / e, 0.55 * std::exp(-90.0 / 160.0)},
      {0.02, 20.0, 1.0, 2, 1.2 * std::exp(-1.0 / 90.0), 0.55 * std::exp(-1.0 / 160.0)},
      // low branch
      {0.001, 1.0, 50.0, 2, 1.8 * std::exp(-50.0 / 80.0), std::exp(-50.0 / 45.0)},
      {0.001, 1.0, 160.0, 3, 1.8 * std::exp(-2.0), 0.05},
      {0.001, 2.0, 50.0, 3, 1.95, 0.85},
      {0.001, 2.0, 20.0, 4, 0.8, 0.35},
      {0.001, 3.0, 40.0, 4, 1.0, 1.0},
      {0.001, 4.0, 50.0, 4, 0.255, 0.115},
      {0.001, 5.0, 100.0, 4, 0.4, 0.1},
      {0.001, 6.0, 140.0, 4, 0.2, 0.1},
      {0.001, 7.0, 180.0, 4, 0.2, 0.1},
      {0.001, 8.0, 200.0, 4, 0.2, 0.1},
      {0.001, 9.0, 250.0, 4, 0.15, 0.08},
      {0.001, 10.0, 35.0, 2, 1.75 / e, 0.9 / e},
      {0.001, 12.0, 300.0, 4, 0.08, 0.05},
      {0.001, 12.0, 420.0, 5, 0.08, 0.05},
      {0.001, 14.0, 300.0, 4, 0.06, 0.05},
      {0.001, 16.0, 300.0, 4, 0.1, 0.05},
      {0.001, 16.0, 600.0, 5, 0.1, 0.05},
      {0.001, 16.0, 700.0, 5, 0.004 * 700.0 - 2.5, 0.0015 * 700.0 - 0.93},
      {0.001, 20.0, 500.0, 4, 0.1, 0.05},
      {0.001, 20.0, 800.0, 5, 0.1, 0.05},
      {0.001, 20.0, 875.0, 5, 0.002 * 875.0 - 1.6, 0.001 * 875.0 - 0.8},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    EXPECT_NEAR(lb(c.Mzams, c.Mzams, 0.3, c.R, c.K), c.b, 1e-13) << c.Z << " " << c.Mzams << " " << c.R << " " << c.K;
    EXPECT_NEAR(lg(c.Mzams, c.Mzams, 0.3, c.R, c.K), c.g, 1e-13) << c.Z << " " << c.Mzams << " " << c.R << " " << c.K;
  }
}

// High Z, 13-15 Msun: the fixed pair of the gap and giant branch holds inside 190 < R < 600 only,
// and for types 2 and 3 only.
TEST_F(Lambda, HighBranchGiantWindowOf13To15) {
  for (double R : {190.0, 600.0}) {
    EXPECT_NE(lb(14.0, 14.0, 3.0, R, 2), 0.15) << R;
    EXPECT_EQ(lamf(14.0, 14.0, 3.0, R, 2), lamf(14.0, 14.0, 3.0, R, 3)) << R;
  }
  EXPECT_EQ(lamf(14.0, 14.0, 3.0, 400.0, 3), 0.15);
  EXPECT_NE(lb(14.0, 14.0, 3.0, 400.0, 4), 0.15);
  EXPECT_NE(lb(14.0, 14.0, 3.0, 400.0, 5), 0.15);
}

// Low Z below 1.5 Msun: the giant-branch fit up to 12 Rsun is the AGB fit at every radius.
TEST_F(Lambda, SharedFitOfTheLowestMasses) {
  ZZ = 0.001;
  EXPECT_EQ(lamf(1.0, 1.0, 0.3, 12.0, 3), lamf(1.0, 1.0, 0.3, 12.0, 5));
  EXPECT_EQ(lamf(1.0, 1.0, 0.3, 8.0, 2), lamf(1.0, 1.0, 0.3, 8.0, 6));
  EXPECT_NE(lamf(1.0, 1.0, 0.3, 50.0, 2), lamf(1.0, 1.0, 0.3, 50.0, 6));
}

TEST_F(Lambda, UnknownChoiceLineNotFlushed) {
  struct Case { int ch, K; };
  const Case cases[] = {{4, 2}, {-1, 6}, {1, 7}, {0, 1}, {2, 13}, {3, -1}};
  for (const auto& c : cases) {
    ErrFile err;
    chlambda = c.ch;
    golambda = 1.5;
    EXPECT_EQ(lamf(5.0, 5.0, 1.0, 100.0, c.K), 1.5) << c.ch << " " << c.K;
    EXPECT_EQ(err.unflushed(), "") << c.ch << " " << c.K;
    EXPECT_EQ(err.text(), "error: unknown choice to calcuate CE lambda in lamf()\n") << c.ch << " " << c.K;
  }
}

TEST_F(Lambda, ValidCallsWriteNothing) {
  ErrFile err;
  for (double Z : {0.02, 0.001})
    for (double Mz : {0.8, 1.5, 3.0, 7.0, 12.0, 16.0, 30.0, 50.0, 100.0})
      for (int K : {2, 3, 4, 5, 6, 8, 9})
        for (double R : {1.0, 10.0, 100.0, 1000.0}) {
          ZZ = Z;
          const double v = lamf(Mz, Mz, 0.3 * Mz, R, K);
          EXPECT_TRUE(std::isfinite(v) && v > 0.0) << Z << " " << Mz << " " << K << " " << R;
        }
  EXPECT_EQ(err.text(), "");
}

// ---- the supplied fits of the table

namespace {

using namespace lamtab;

// First radius that uses piece i (the end of the tabulated or supplied fit before it in the
// cell); the 35 Msun and above fits from the smallest giant radius of those masses.
double piece_start(int i) {
  const lam_piece& p = lam_pieces[i];
  if (p.rhi == INF) return p.cell == 14 ? 15.0 : (p.cell == 30 ? 20.0 : 40.0);
  double lo = 0.0;
  for (int j = 0; j < i; j++) {
    const lam_piece& q = lam_pieces[j];
    if (q.cell == p.cell && !q.win && (q.types & p.types) && q.rlo == -INF && q.rhi < p.rhi && q.rhi > lo) lo = q.rhi;
  }
  return lo;
}

int type_class(int K) { return K <= 3 ? 0 : (K == 4 ? 1 : 2); }

// lambda_b and lambda_g as lamf gives them at (cell, K, R); the zero-age mass is the bin's
// lower bound, or just below the upper one when below is set.
struct LbLg { double b, g; };
LbLg lam_at(int cell, double Mzams, int K, double R) {
  ZZ = cell >= 16 ? 0.02 : 0.001;
  chlambda = 2;
  const double b = lamf(Mzams, Mzams, 0.3 * Mzams, R, K);
  chlambda = 3;
  const double g = lamf(Mzams, Mzams, 0.3 * Mzams, R, K);
  chlambda = 1;
  return {b, g};
}
double bin_mass(int bin) {
  const double lo[16] = {1.0, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 11, 13, 15, 18, 35, 75};
  return lo[bin];
}
double jump(LbLg a, LbLg b) {
  return std::fmax(std::fmax(a.b / b.b, b.b / a.b), std::fmax(a.g / b.g, b.g / a.g));
}

}  // namespace

// Every supplied fit, evaluated raw, lies between the floor and the caps of each class it serves
// over the radii that use it. The fits of 35 Msun and above do so from the smallest giants of
// those masses up to 1500 Rsun, past the ends of the 18-35 Msun ranges; beyond it they stay below
// their caps and fall under the floor, which lamf gives there.
TEST_F(Lambda, SuppliedFitsWithinFloorAndCaps) {
  int nsupplied = 0;
  for (int i = 0; i < NPIECES; i++) {
    const lam_piece& p = lam_pieces[i];
    if (!p.supplied) continue;
    nsupplied++;
    const double lo = piece_start(i), hi = p.rhi == INF ? 1500.0 : p.rhi;
    if (p.rhi == INF) {
      for (int k = 0; k <= 800; k++) {
        const double R = 1500.0 * std::pow(1e6 / 1500.0, k / 800.0);
        ASSERT_LE(poly(p.b, 6, R), lam_cells[p.cell].capb[0]) << "piece " << i << " R " << R;
        ASSERT_LE(poly(p.g, 6, R), lam_cells[p.cell].capg[0]) << "piece " << i << " R " << R;
      }
      EXPECT_LT(poly(p.b, 6, 1e6), 0.05) << "piece " << i;
      EXPECT_LT(poly(p.g, 6, 1e6), 0.05) << "piece " << i;
    }
    for (int k = 0; k <= 4000; k++) {
      const double R = lo + (hi - lo) * k / 4000;
      double b = poly(p.b, 6, R);
      if (p.form == LF_LOG) b = std::pow(10.0, b);
      const double g = poly(p.g, 6, R);
      for (int K = 2; K <= 6; K++) {
        if (!(p.types & (1 << K))) continue;
        const lam_cell& c = lam_cells[p.cell];
        ASSERT_TRUE(b >= 0.05 && b <= c.capb[type_class(K)]) << "piece " << i << " R " << R << " b " << b;
        ASSERT_TRUE(g >= 0.05 && g <= c.capg[type_class(K)]) << "piece " << i << " R " << R << " g " << g;
      }
    }
  }
  EXPECT_EQ(nsupplied, 75);
}

// The tabulated rows stand in the table to the digits printed.
TEST_F(Lambda, TellingRowsAsPrinted) {
  struct Case { int cell, types; double rhi; double b[6], g[6]; };
  const Case cases[] = {
      {17, T23, 340, {2.05363, -0.00685, -0.000342739, 3.93987e-6, -1.18237e-8}, {1.07658, -0.01041, -4.90553e-5, 1.13528e-6, -3.91609e-9}},
      {17, T4, 340, {34.41826, -6.65259, 0.43823, -0.00953}, {13.66058, -2.48031, 0.15275, -0.00303}},
      {17, T56, 340, {0.88954, 0.0098, -3.1411e-5, 7.66979e-8}, {0.48271, 0.00584, -6.22051e-5, 2.41531e-7, -3.1872e-10}},
      {16, T23, 2.7, {8.35897, -18.89048, 10.47651, 0.99352}, {17.58328, -34.84355, 10.70536, 8.49042}},
      {16, T4, 200, {46.00978, -298.64993, 727.40936, -607.66797}, {63.61259, -399.89494, 959.62055, -795.20699}},
      {18, T56, 400, {-0.04669, 0.00764, -4.32726e-5, 9.31942e-8}, {0.44889, 0.01102, -6.46629e-5, 5.66857e-9, 7.21818e-10, -1.2201e-12}},
      {26, TALL, 350, {1.28593, -0.02209, 0.000179764, -6.21556e-7, 7.59444e-10}, {0.68544, -0.01394, 0.000120845, -4.29071e-7, 5.29169e-10}},
      {29, T56, 1200, {-260484.85724, 4267590, -23301600, 42410200}, {-480055.67991, 7874840, -43054600, 78469900}},
      {15, TALL, INF, {1.25332, -0.02065, 0.00013107, -3.67006e-7, 4.58792e-10, -2.09069e-13}, {0.81716, -0.01436, 9.31143e-5, -2.6539e-7, 3.30773e-10, -1.51207e-13}},
  };
  for (const auto& c : cases) {
    int found = 0;
    for (int i = 0; i < NPIECES; i++) {
      const lam_piece& p = lam_pieces[i];
      if (p.cell != c.cell || p.types != c.types || p.rhi != c.rhi || p.win) continue;
      found++;
      EXPECT_EQ(p.supplied, 0) << c.cell;
      for (int k = 0; k < 6; k++) {
        EXPECT_EQ(p.b[k], c.b[k]) << c.cell << " b" << k;
        EXPECT_EQ(p.g[k], c.g[k]) << c.cell << " g" << k;
      }
    }
    EXPECT_EQ(found, 1) << c.cell;
  }
}

// Where a star leaves a fit for a tabulated value (a window's pair or formula, the next piece,
// the pair beyond the fitted range for the classes whose stars reach it), lambda_b and lambda_g
// change by 10 % at most, except at the bounds where the tabulated values themselves jump.
TEST_F(Lambda, ContinuityAtWindowAndRangeBounds) {
  // (cell, K, R) where the table itself jumps: a tabulated row or formula meets a window or the
  // pair beyond, or a window meets the next window at one radius that the fit holds alone.
  struct Jump { int cell, K; double R; };
  const Jump part_jumps[] = {
      {0, 2, 160},  {0, 3, 160},  {11, 5, 540},  {17, 4, 8.5}, {17, 4, 60},  {16, 2, 200}, {16, 3, 200},
      {16, 2, 2.7}, {16, 3, 2.7}, {16, 5, 200}, {16, 6, 200}, {16, 4, 200}, {29, 5, 1200}, {29, 6, 1200},
      {27, 4, 69},  {27, 4, 126}, {17, 5, 340}, {17, 6, 340}, {18, 5, 400}, {18, 6, 400}, {26, 2, 350},
      {26, 3, 350}, {26, 4, 350}, {26, 5, 350}, {26, 6, 350}, {12, 5, 650}, {13, 5, 850},
  };
  double worst = 0.0;
  int nbounds = 0;
  for (int cell = 0; cell < 32; cell++) {
    const int bin = cell % 16;
    if (bin >= 14) continue;
    const double Mz = bin_mass(bin) + 0.25;
    const lam_cell& c = lam_cells[cell];
    for (int K = 2; K <= 6; K++) {
      std::vector<double> bounds;
      for (int i = 0; i < NPIECES; i++) {
        const lam_piece& p = lam_pieces[i];
        if (p.cell != cell || !(p.types & (1 << K))) continue;
        if (p.win) {
          bounds.push_back(p.rlo);
          bounds.push_back(p.rhi);
        } else if (p.rlo != -INF) {
          bounds.push_back(p.rlo);
        } else if (p.rhi < c.Rmax) {
          bounds.push_back(p.rhi);
        }
      }
      // the end of the fitted range where stars of the class reach it: AGB stars in every cell,
      // at high Z every class of 18-35 Msun, at low Z core helium burning of 18-35 Msun
      const bool reach = type_class(K) == 2 || cell == 29 || (cell == 13 && K == 4);
      if (reach) bounds.push_back(c.Rmax);
      for (double R : bounds) {
        if (R <= 0.0) continue;
        const LbLg at = lam_at(cell, Mz, K, R);
        const LbLg below = lam_at(cell, Mz, K, std::nextafter(R, 0.0));
        const LbLg above = lam_at(cell, Mz, K, std::nextafter(R, 1e9));
        const double j = std::fmax(jump(at, below), jump(at, above));
        bool listed = false;
        for (const auto& pj : part_jumps) listed = listed || (pj.cell == cell && pj.K == K && pj.R == R);
        nbounds++;
        if (listed) continue;
        worst = std::fmax(worst, j);
        EXPECT_LE(j, 1.1) << "cell " << cell << " K " << K << " R " << R << " b " << below.b << " " << at.b << " "
                          << above.b << " g " << below.g << " " << at.g << " " << above.g;
      }
    }
  }
  EXPECT_GT(nbounds, 100) << nbounds;
  std::printf("worst jump at a window or range bound: %.4f\n", worst);
}

// At every bin bound, for each type and at radii where both bins hold stars of that type in the
// tracks (or the pair beyond the range reaches them), with a supplied fit on one side: lambda
// changes by a factor of 2 at most, or by the tabulated values' own ratio there when that is
// larger (the generator's samples, tests/binary/lambda_bounds.inc). The samples where the jump
// still exceeds that are listed: the 35 and 75 Msun bounds (one polynomial in R cannot fall as
// steeply as the rows beside it and stay within the floor out to the largest giants), high Z at
// 2.5 Msun for core helium burning (beside the fixed 3, 1.2 below 60 Rsun, which the 1.5-2.5 Msun
// row itself drops to the floor just above), and AGB samples near the ends of the fitted ranges.
TEST_F(Lambda, JumpsAtBinBounds) {
  struct Sample { int branch; double Mb; int K; double R, jb, allowed_b, jg, allowed_g; };
  const Sample samples[] = {
#include "binary/lambda_bounds.inc"
  };
  struct Open { int branch; double Mb; int K; double R; };
  const Open open[] = {
      {0, 4.5, 5, 327.0},  {0, 4.5, 6, 327.0},  {0, 15, 6, 646.3},   {1, 2.5, 4, 21.44}, {1, 2.5, 4, 30.14},
      {1, 2.5, 4, 42.37},  {1, 8.5, 5, 459.7},  {1, 8.5, 6, 459.7},  {1, 9.5, 5, 459.7}, {1, 9.5, 6, 459.7},
      {1, 11, 5, 646.3},   {1, 11, 6, 646.3},   {0, 75, 2, 30.14},   {0, 75, 2, 42.37},  {0, 75, 2, 117.7},
      {0, 75, 2, 327.0},   {0, 75, 2, 908.5},   {0, 75, 2, 1277.0},  {0, 75, 3, 30.14},  {0, 75, 3, 42.37},
      {0, 75, 3, 117.7},   {0, 75, 3, 327.0},   {0, 75, 3, 908.5},   {0, 75, 3, 1277.0}, {1, 35, 2, 30.14},
      {1, 35, 2, 327.0},   {1, 35, 2, 1277.0},  {1, 35, 3, 30.14},   {1, 35, 3, 327.0},  {1, 35, 3, 1277.0},
      {1, 35, 4, 1277.0},
  };
  double worst = 0.0, worst_ratio = 0.0;
  int nopen = 0;
  for (const auto& s : samples) {
    ZZ = s.branch ? 0.02 : 0.001;
    int bin = 0;
    while (bin < 16 && bin_mass(bin) != s.Mb) bin++;
    const int cell = s.branch * 16 + bin;
    const LbLg lo = lam_at(cell - 1, std::nextafter(s.Mb, 0.0), s.K, s.R), hi = lam_at(cell, s.Mb, s.K, s.R);
    const double jb = std::fmax(lo.b / hi.b, hi.b / lo.b), jg = std::fmax(lo.g / hi.g, hi.g / lo.g);
    EXPECT_NEAR(jb, s.jb, 1e-6 * jb) << s.branch << " " << s.Mb << " " << s.K << " " << s.R;
    EXPECT_NEAR(jg, s.jg, 1e-6 * jg) << s.branch << " " << s.Mb << " " << s.K << " " << s.R;
    const double j = std::fmax(jb, jg), over = std::fmax(jb / s.allowed_b, jg / s.allowed_g);
    bool listed = false;
    for (const auto& o : open) listed = listed || (o.branch == s.branch && o.Mb == s.Mb && o.K == s.K && o.R == s.R);
    worst = std::fmax(worst, j);
    worst_ratio = std::fmax(worst_ratio, over);
    if (listed) {
      nopen++;
      EXPECT_GT(over, 1.0001) << "listed but within: " << s.branch << " " << s.Mb << " " << s.K << " " << s.R;
      continue;
    }
    EXPECT_LE(over, 1.0001) << s.branch << " " << s.Mb << " " << s.K << " " << s.R;
  }
  EXPECT_GT(static_cast<int>(sizeof samples / sizeof samples[0]), 700);
  EXPECT_EQ(nopen, static_cast<int>(sizeof open / sizeof open[0]));
  std::printf("bin bounds: worst jump %.3f, worst jump over allowed %.3f, %d of %d samples open\n", worst,
              worst_ratio, nopen, static_cast<int>(sizeof samples / sizeof samples[0]));
}
