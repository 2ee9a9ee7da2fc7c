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
#include <unistd.h>

#include "binary/lambda.h"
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
    EXPECT_NEAR(lb(c.Mzams, c.M, c.Mc, c.R, c.K), b, 1e-12 * b) << c.what;
    EXPECT_NEAR(lg(c.Mzams, c.M, c.Mc, c.R, c.K), g, 1e-12 * g) << c.what;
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

// Caps that differ by type class within a cell, at a small radius where every fit there lies
// above 1 (lambda_b) and 0.5 (lambda_g).
TEST_F(Lambda, CapsByTypeClass) {
  struct Case { double Z, Mzams; int K; double capb, capg; };
  const Case cases[] = {
      {0.02, 8.0, 4, 1, 0.5},   {0.02, 10.0, 2, 1, 0.6},  {0.02, 10.0, 3, 1, 0.6},
      {0.02, 3.0, 2, 2.5, 1.5}, {0.02, 4.0, 4, 2.5, 1.5}, {0.001, 7.0, 3, 2.5, 1},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    chlambda = 2;
    const double b = lamf(c.Mzams, c.Mzams, 1.0, 1.0, c.K);
    chlambda = 3;
    const double g = lamf(c.Mzams, c.Mzams, 1.0, 1.0, c.K);
    EXPECT_LE(b, c.capb) << c.Z << " " << c.Mzams << " " << c.K;
    EXPECT_LE(g, c.capg) << c.Z << " " << c.Mzams << " " << c.K;
    if (c.capb <= 1) {
      EXPECT_EQ(b, c.capb) << c.Z << " " << c.Mzams << " " << c.K;
    }
    if (c.capg <= 0.6) {
      EXPECT_EQ(g, c.capg) << c.Z << " " << c.Mzams << " " << c.K;
    }
  }
  // the same cells leave the other classes below their own, larger caps
  chlambda = 2;
  EXPECT_GT(lamf(8.0, 8.0, 1.0, 1.0, 2), 1.0);
  EXPECT_GT(lamf(10.0, 10.0, 1.0, 1.0, 4), 1.0);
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

// The supplied AGB fits meet the pair beyond their range at its end.
TEST_F(Lambda, SuppliedAgbFitsMeetThePairBeyond) {
  struct Case { double Z, Mzams, Rmax; };
  const Case cases[] = {{0.02, 4.0, 410},   {0.02, 5.0, 430},   {0.02, 6.0, 440},  {0.02, 7.0, 420},
                        {0.02, 8.0, 490},   {0.02, 9.0, 530},   {0.02, 10.0, 600}, {0.02, 14.0, 1000},
                        {0.02, 16.0, 1050}, {0.001, 2.0, 350},  {0.001, 3.0, 400}, {0.001, 4.0, 410},
                        {0.001, 5.0, 320},  {0.001, 6.0, 330},  {0.001, 7.0, 360}, {0.001, 8.0, 400},
                        {0.001, 9.0, 440},  {0.001, 10.0, 500}, {0.001, 12.0, 600}, {0.001, 14.0, 650},
                        {0.001, 16.0, 750}, {0.001, 20.0, 900}};
  for (const auto& c : cases) {
    ZZ = c.Z;
    const double above = std::nextafter(c.Rmax, 1e9);
    for (int q = 2; q <= 3; q++) {
      chlambda = q;
      const double in = lamf(c.Mzams, c.Mzams, 1.0, c.Rmax, 6), out = lamf(c.Mzams, c.Mzams, 1.0, above, 6);
      EXPECT_NEAR(in, out, 1e-3 * out) << c.Z << " " << c.Mzams << " " << q;
    }
  }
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
