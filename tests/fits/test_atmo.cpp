// Atmospheric Roche-lobe overflow rate dMamtf: the lobe-geometry factor and scale-height
// correction by mass ratio, the molecular weight by type, the gap exponent, the remnant case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fits/atmo.h"
#include "fits/atmo_detail.h"
#include "fits/rhoph.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/teff.h"
#include "support/fixtures.h"

namespace {

struct ZZGuard {
  double saved = ZZ;
  ZZGuard() { ZZ = 0.02; }
  ~ZZGuard() { ZZ = saved; }
};

double scale_height(double M, double L, double R, double mu) {
  const double T = Tefff(L, R);
  const double Rcm = 6.9599e10 * R;
  return 83144621.74999999 * T * (Rcm * Rcm) / (mu * 6.672598500000001e-08 * (1.989e33 * M));
}

// The rate written out from its physics, for a given geometry factor F and correction gam.
double rate(double M, double L, double R, double RL, double mu, double F, double gam) {
  const double T = Tefff(L, R);
  const double Rcm = 6.9599e10 * R;
  const double pre = (6.2831853072 / std::sqrt(2.71828)) * std::pow(83144621.74999999 * T / mu, 1.5) *
                     std::pow(Rcm, 3.0) * rho_ph_Z(M, R, T) * F /
                     (6.672598500000001e-08 * (1.989e33 * M));
  return pre * std::exp(-6.9599e10 * (RL - R) * gam / scale_height(M, L, R, mu)) * 1.586572448466566e-20;
}

// The general geometry factor, RL and s in Rsun.
double F_general(double q, double RL, double s) {
  const double u = 1.0 / std::pow(1.0 - RL, 3.0) + q / std::pow(RL, 3.0);
  return std::pow(RL / s, -1.5) * std::pow((u - (1.0 + q)) * u, -0.5);
}

// Runs fn with "error.dat" on a fresh file; returns what reached the file before any flush of
// ours (so an unflushed line would be missing).
template <class Fn>
std::string error_text(Fn fn) {
  ErrFile e;
  EXPECT_NE(e.f, nullptr);
  fn();
  return e.unflushed();
}

}  // namespace

TEST(DMamtf, EqualMassesAtTheLobe) {
  ZZGuard z;
  // q = 1: F = 1.23, gamma = 1; R = RL: the exponential is 1 and the rate is the prefactor.
  const double got = dMamtf(1.0, 1.0, 1.0, 1.0, 1.0, 5.0, 1);
  EXPECT_NEAR(got, rate(1.0, 1.0, 1.0, 1.0, 0.612, 1.23, 1.0), 1e-13 * got);
  EXPECT_GT(got, 0.0);
  // A gap of 1e-4 Rsun is 0.243 scale heights of the Sun-like star (H = 2.861e7 cm).
  EXPECT_NEAR(scale_height(1.0, 1.0, 1.0, 0.612), 2.861e7, 0.001e7);
  const double gap = dMamtf(1.0, 1.0, 1.0, 1.0, 1.0001, 5.0, 1);
  EXPECT_NEAR(gap / got, std::exp(-6.9599e10 * 1e-4 / scale_height(1.0, 1.0, 1.0, 0.612)), 1e-12);
}

TEST(DMamtf, GeometryFactorAndCorrectionByMassRatio) {
  ZZGuard z;
  const double lq05 = std::log10(0.5), lq2 = std::log10(2.0), lq06 = std::log10(0.6);
  const double lq9 = std::log10(9.0), lq01 = std::log10(0.1);
  struct Case { double M, M2, R, RL, s, F, gam; };
  const Case cases[] = {
      // Inside 0.5 < q < 10 the simple factor; both corrections by side of q = 1.
      {0.6, 1.0, 0.7, 0.7002, 3.0, 1.23 + 0.5 * lq06, 0.954 + 0.025 * lq06 - 0.038 * (lq06 * lq06)},
      {2.0, 1.0, 1.5, 1.5003, 3.0, 1.23 + 0.5 * lq2, 0.954 + 0.039 * lq2 + 0.114 * (lq2 * lq2)},
      {9.0, 1.0, 4.0, 4.001, 3.0, 1.23 + 0.5 * lq9, 0.954 + 0.039 * lq9 + 0.114 * (lq9 * lq9)},
      // q = 0.5 and q = 10 exactly take the general factor.
      {0.5, 1.0, 0.6, 0.6001, 3.0, F_general(0.5, 0.6001, 3.0),
       0.954 + 0.025 * lq05 - 0.038 * (lq05 * lq05)},
      {10.0, 1.0, 0.8, 0.8001, 3.0, F_general(10.0, 0.8001, 3.0), 0.954 + 0.039 + 0.114},
      {0.1, 1.0, 0.12, 0.12001, 3.0, F_general(0.1, 0.12001, 3.0),
       0.954 + 0.025 * lq01 - 0.038 * (lq01 * lq01)},
      // q = 0.04 and q = 20 exactly: gamma = 1.
      {0.04, 1.0, 0.1, 0.10001, 3.0, F_general(0.04, 0.10001, 3.0), 1.0},
      {20.0, 1.0, 0.8, 0.8001, 3.0, F_general(20.0, 0.8001, 3.0), 1.0},
      {30.0, 1.0, 0.8, 0.8001, 3.0, F_general(30.0, 0.8001, 3.0), 1.0},
  };
  for (const auto& c : cases) {
    // L for a 4500 K star of that radius.
    const double L = c.R * c.R * std::pow(4500.0 / 5772.0, 4.0);
    ASSERT_TRUE(std::isfinite(c.F)) << c.M;
    const double want = rate(c.M, L, c.R, c.RL, 0.612, c.F, c.gam);
    const double got = dMamtf(c.M, c.M2, L, c.R, c.RL, c.s, 0);
    EXPECT_NEAR(got, want, 1e-12 * want) << c.M;
    EXPECT_GT(got, 0.0) << c.M;
  }
}

TEST(DMamtf, MolecularWeightByType) {
  ZZGuard z;
  const double M = 1.0, L = 0.5, R = 0.9, RL = 0.9002;
  struct Case { int K; double mu; };
  const Case cases[] = {{-1, 0.612}, {0, 0.612}, {3, 0.612}, {6, 0.612},
                        {7, 1.34},   {8, 1.34},  {9, 1.34}};
  for (const auto& c : cases) {
    const double got = dMamtf(M, 1.0, L, R, RL, 3.0, c.K);
    const double want = rate(M, L, R, RL, c.mu, 1.23, 1.0);
    EXPECT_NEAR(got, want, 1e-12 * want) << c.K;
  }
  // At the lobe the helium star's prefactor is (0.612 / 1.34)^1.5 of the hydrogen star's.
  EXPECT_NEAR(dMamtf(M, 1.0, L, R, R, 3.0, 8) / dMamtf(M, 1.0, L, R, R, 3.0, 2),
              std::pow(0.612 / 1.34, 1.5), 1e-12);
}

TEST(DMamtf, StarOverfillingItsLobeGrowsWithoutBound) {
  ZZGuard z;
  const double at = dMamtf(1.0, 1.0, 1.0, 1.0, 1.0, 3.0, 1);
  const double over = dMamtf(1.0, 1.0, 1.0, 1.0, 0.999, 3.0, 1);
  // The gap is negative: 2.43 scale heights inside the star raise the rate elevenfold.
  EXPECT_NEAR(over / at, std::exp(6.9599e10 * 1e-3 / scale_height(1.0, 1.0, 1.0, 0.612)), 1e-12);
  EXPECT_GT(over / at, 11.0);
}

TEST(DMamtf, UndefinedGeneralFactorPassesThrough) {
  ZZGuard z;
  // q = 30, RL = 1.5 Rsun: u = -8 + 30/3.375 lies between 0 and 1 + q, the square root of a
  // negative number is not a number, and so is the rate.
  EXPECT_TRUE(std::isnan(dMamtf(30.0, 1.0, 1000.0, 1.5, 1.5, 3.0, 1)));
}

TEST(DMamtf, RemnantHasNoAtmosphericOverflow) {
  ZZGuard z;
  for (int K : {10, 11, 12, 13, 14, 15, 16, 17, 18}) {
    double got = -1.0;
    const std::string text = error_text([&] { got = dMamtf(1.0, 1.0, 1e-3, 0.01, 0.0101, 3.0, K); });
    EXPECT_EQ(got, 0.0) << K;
    // One flushed message, without a line end.
    EXPECT_EQ(text, "error: wrong donor type in function dMamtf " + std::to_string(K));
  }
}
