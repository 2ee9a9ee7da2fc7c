// Winds: both prescriptions against values worked out by hand from the rate terms, at the
// named temperatures and luminosities, the probe and imposed-rate rules, the plateaus of the
// hot-star fit and the multipliers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "run/params.h"
#include "run/runstate.h"
#include "star/modstate.h"
#include "star/teff.h"
#include "star/wind.h"
#include "star/wind_detail.h"
#include "numerics/elemfn.h"

namespace {

// Radius at which a star of luminosity L has effective temperature T.
double radius_at(double L, double T) {
  return std::sqrt(L / (12.5663706144 * 7.181710295763826e-17 * T * T * T * T));
}

void reset(double Z) {
  set_defaults();
  ZZ = Z;
  mstate.probe = 0;
  mstate.dMimp_yr = 0.0;
}

struct Case {
  double M, L, R, Mc;
  int K;
  double want1, want2;  // windf1, windf2 (Msun/yr)
};

// Z = 0.02. Comments: what the case exercises, and Teff.
const Case cases_solar[] = {
    {1.0, 3000, 5, 0, 0, 0.0, 1.5934129406e-08},               // type 0 below 4000 Lsun; cool side of the jump, 19096 K
    {1.0, 3000, 5, 0, 1, 7.2454821758e-10, 1.5934129406e-08},  // type 1: full giant-branch term
    {5.0, 4250, 50, 0, 0, 4.6606277302e-09, 4.6606277302e-09}, // ramp f = 0.5; 6588 K
    {5.0, 4250, 50, 0, 2, 8.5e-09, 8.5e-09},                   // Reimers beats N
    {3.0, 2000, 100, 0.5, 3, 1.3333333333e-08, 1.3333333333e-08},
    {3.0, 5000, 300, 0.6, 5, 1.0e-07, 1.0e-07},                // pulsation rate
    {6.0, 3e4, 500, 1.0, 6, 6.9915181990e-07, 6.9915181990e-07},
    {20, 1e5, radius_at(1e5, 20000), 0, 1, 3.4738827187e-07, 7.0357745038e-07},  // cool side
    {20, 1e5, radius_at(1e5, 40000), 0, 1, 1.1301772457e-07, 2.4803517428e-07},  // hot side
    {40, 5e5, radius_at(5e5, 60000), 0, 1, 9.2437709580e-07, 3.3163654940e-06},  // above 50000 K
    {10, 1e5, 15, 9.5, 4, 2.9725410006e-06, 2.2324286939e-07},  // small envelope; 26491 K
    {60, 1e6, 200, 20, 2, 6.6703872388e-02, 1.5e-04},           // luminous blue variable
    {5, 1e4, 0.5, 0, 7, 1.0e-07, 1.0e-07},                      // helium stars
    {5, 2e4, 1, 3, 8, 2.8284271247e-07, 2.8284271247e-07},
    {0.5, 0.05, 0.45, 0, 0, 0.0, 0.0},
    {1.0, 1000, 100, 0.9, 3, 2.0e-08, 2.0e-08},
    {1, 100, 50, 0, 8, 1.0e-09, 1.0e-10},                      // helium giant: Reimers beats W in windf1
    {10, 2e4, 200, 9.9, 3, 2.7755120985e-07, 2.7755120985e-07}, // cool: small envelope beats N and G
    {3, 5000, 1000, 0.6, 6, 6.8e-06, 6.8e-06},                 // pulsation, P0 and 1.36e-9 L caps
    {2, 3000, 367, 0.5, 5, 9.7295828553e-07, 9.7295828553e-07}, // pulsation below its cap
    {2, 3000, 367, 0.5, 4, 1.101e-07, 1.101e-07},              // same star off the AGB: Reimers
};

const Case cases_low[] = {  // Z = 0.001
    {20, 1e5, radius_at(1e5, 20000), 0, 1, 7.7678379050e-08, 5.5136147244e-08},
    {10, 1e5, 15, 9.5, 4, 2.2606954349e-07, 1.7494522758e-08},
    {5, 1e4, 0.5, 0, 7, 7.6052624152e-09, 7.6052624152e-09},
    {5.0, 4250, 50, 0, 2, 8.5e-09, 8.5e-09},
};

void check(const Case& c) {
  EXPECT_NEAR(windf1(c.M, c.L, c.R, c.Mc, c.K), c.want1, 1e-9 * c.want1) << c.M << " " << c.K;
  EXPECT_NEAR(windf2(c.M, c.L, c.R, c.Mc, c.K), c.want2, 1e-9 * c.want2) << c.M << " " << c.K;
}

}  // namespace

TEST(Wind, RatesAtSolarMetallicity) {
  reset(0.02);
  for (const auto& c : cases_solar) check(c);
}

TEST(Wind, RatesAtLowMetallicity) {
  reset(0.001);
  for (const auto& c : cases_low) check(c);
}

TEST(Wind, LowLuminosityMainSequence) {
  reset(0.02);
  // Type 0 at 4000 Lsun and below loses nothing; type 1 the full term.
  const double R = radius_at(4000, 8000);
  EXPECT_EQ(windf1(1.5, 4000, R, 0, 0), 0.0);
  EXPECT_EQ(windf2(1.5, 4000, R, 0, 0), 0.0);
  const double N = 9.6e-15 * bp_pow(R, 0.81) * bp_pow(4000.0, 1.24) * bp_pow(1.5, 0.16);
  EXPECT_NEAR(windf1(1.5, 4000, R, 0, 1), N, 1e-12 * N);
  EXPECT_NEAR(windf2(1.5, 4000, R, 0, 1), N, 1e-12 * N);
  // At 4500 Lsun the ramp is complete: type 0 equals type 1.
  EXPECT_DOUBLE_EQ(windf1(1.5, 4500, R, 0, 0), windf1(1.5, 4500, R, 0, 1));
}

TEST(Wind, LuminousBlueVariableFixedRate) {
  reset(0.02);
  WIND1 = 2.0;
  // x = 1e-5 R sqrt(L) > 1 above 600000 Lsun: 1.5e-4 whatever the temperature.
  ASSERT_GT(Tefff(7e5, 120), 12500.0);  // hot: would otherwise take the hot-star fit
  ASSERT_LT(Tefff(7e5, 500), 12500.0);
  EXPECT_DOUBLE_EQ(windf2(80, 7e5, 120, 30, 1), 3e-4);
  EXPECT_DOUBLE_EQ(windf2(80, 7e5, 500, 30, 3), 3e-4);
  // x of exactly 1 is not enough.
  EXPECT_NE(windf2(80, 1e10, 1.0, 30, 3), 3e-4);
  // At exactly 600000 Lsun the rule does not apply.
  EXPECT_NE(windf2(80, 6e5, 500, 30, 3), 3e-4);
}

TEST(Wind, ProbeReturnsImposedRateOnly) {
  reset(0.02);
  mstate.probe = 1;
  mstate.dMimp_yr = 3e-7;
  EXPECT_EQ(windf1(20, 1e5, 30, 5, 3), 3e-7);
  EXPECT_EQ(windf2(20, 1e5, 30, 5, 3), 3e-7);
  mstate.dMimp_yr = -2e-6;
  EXPECT_EQ(windf2(20, 1e5, 30, 5, 8), -2e-6);
  mstate.dMimp_yr = 5e-11;
  EXPECT_EQ(windf1(20, 1e5, 30, 5, 3), 0.0);
  EXPECT_EQ(windf2(20, 1e5, 30, 5, 3), 0.0);
}

TEST(Wind, ImposedRateAddsToWind) {
  reset(0.02);
  const double w = windf2(3.0, 2000, 100, 0.5, 3);
  mstate.dMimp_yr = -1e-5;  // accretion larger than the wind
  EXPECT_DOUBLE_EQ(windf2(3.0, 2000, 100, 0.5, 3), -1e-5 + w);
  EXPECT_LT(windf1(3.0, 2000, 100, 0.5, 3), 0.0);
}

TEST(Wind, MultipliersByType) {
  reset(0.02);
  const double g = windf1(3.0, 2000, 100, 0.5, 3);
  const double h = windf1(5, 1e4, 0.5, 0, 7);
  WIND1 = 0.5;
  WIND2 = 3.0;
  EXPECT_DOUBLE_EQ(windf1(3.0, 2000, 100, 0.5, 3), 0.5 * g);
  EXPECT_DOUBLE_EQ(windf1(5, 1e4, 0.5, 0, 7), 3.0 * h);
  EXPECT_DOUBLE_EQ(windf2(5, 1e4, 0.5, 0, 9), 3.0 * h);
}

TEST(Wind, SelectionByWind) {
  reset(0.02);
  WIND = 1;
  EXPECT_EQ(windf(10, 1e5, 15, 9.5, 4), windf1(10, 1e5, 15, 9.5, 4));
  WIND = 2;
  EXPECT_EQ(windf(10, 1e5, 15, 9.5, 4), windf2(10, 1e5, 15, 9.5, 4));
  WIND = 0;
  EXPECT_EQ(windf(10, 1e5, 15, 9.5, 4), windf2(10, 1e5, 15, 9.5, 4));
}

TEST(Wind, HotStarPlateaus) {
  reset(0.02);
  const double L = 2e5, M = 25;
  const double at22500 = windf2(M, L, radius_at(L, 22500), 0, 1);
  const double at27500 = windf2(M, L, radius_at(L, 27500), 0, 1);
  for (double T : {22600.0, 23500.0, 24999.0}) {
    const double R = radius_at(L, T);
    ASSERT_GT(Tefff(L, R), 22500.0);
    EXPECT_DOUBLE_EQ(windf2(M, L, R, 0, 1), at22500) << T;
  }
  for (double T : {25001.0, 26000.0, 27400.0}) {
    EXPECT_DOUBLE_EQ(windf2(M, L, radius_at(L, T), 0, 1), at27500) << T;
  }
  // Above 50000 K the fit is held at 50000 K.
  EXPECT_DOUBLE_EQ(windf2(M, L, radius_at(L, 60000), 0, 1), windf2(M, L, radius_at(L, 80000), 0, 1));
  // Just above 12500 K the hot-star fit replaces the cool-star terms.
  const double Rc = radius_at(L, 12500 * (1 - 1e-6));
  const double Rh = radius_at(L, 12500 * (1 + 1e-6));
  EXPECT_DOUBLE_EQ(windf2(M, L, Rc, 0, 1), windf1(M, L, Rc, 0, 1));
  EXPECT_NE(windf2(M, L, Rh, 0, 1), windf1(M, L, Rh, 0, 1));
}

TEST(Wind, ExactlyAtTheJumpTakesTheCoolSide) {
  reset(0.02);
  const double M = 25, R = 10;
  // Find L with Tefff exactly 25000 K.
  double L = 12.5663706144 * R * R * 7.181710295763826e-17 * bp_pow(25000.0, 4);
  for (int i = 0; i < 64 && Tefff(L, R) != 25000.0; i++) L = std::nextafter(L, Tefff(L, R) < 25000.0 ? 1e300 : 0.0);
  if (Tefff(L, R) != 25000.0) GTEST_SKIP() << "no luminosity gives exactly 25000 K";
  const double cool = windf2(M, L, radius_at(L, 22500), 0, 1);
  EXPECT_DOUBLE_EQ(windf2(M, L, R, 0, 1), cool);
}

TEST(Wind, UnknownTypeKeepsImposedRate) {
  reset(0.02);
  mstate.dMimp_yr = 1e-6;
  EXPECT_EQ(windf2(5, 1e4, 5, 1, 12), 1e-6);
  EXPECT_EQ(windf1(5, 1e4, 5, 1, -10), 1e-6);
}

TEST(Wind, NotANumberStaysVisible) {
  reset(0.02);
  EXPECT_TRUE(std::isnan(windf2(5, NAN, 5, 1, 3)));
  EXPECT_TRUE(std::isnan(windf1(5, NAN, 5, 1, 3)));
}

// The hot side of the jump as a fit: at a fixed temperature the rate scales as L^2.194,
// M^-1.313 and Z^0.85, and along the temperature as 10^(0.933 y - 10.92 y^2) with
// y = log10(Teff / 40000), so that it peaks near 44,100 K.
TEST(Wind, HotSideScalings) {
  reset(0.02);
  const double T = 35000.0, L = 2e5, M = 25;
  const double w0 = windf2(M, L, radius_at(L, T), 0, 1);
  ASSERT_GT(w0, 0.0);
  EXPECT_NEAR(windf2(M, 2 * L, radius_at(2 * L, T), 0, 1) / w0, bp_pow(2.0, 2.194), 1e-9);
  EXPECT_NEAR(windf2(2 * M, L, radius_at(L, T), 0, 1) / w0, bp_pow(2.0, -1.313), 1e-9);
  struct Case { double T; };
  const Case temps[] = {{28000.0}, {32000.0}, {40000.0}, {45000.0}, {49000.0}};
  for (const Case& c : temps) {
    const double y = bp_log10(c.T / 40000.0), y0 = bp_log10(T / 40000.0);
    const double want = bp_pow(10.0, 0.933 * (y - y0) - 10.92 * (y * y - y0 * y0));
    EXPECT_NEAR(windf2(M, L, radius_at(L, c.T), 0, 1) / w0, want, 1e-9 * want) << c.T;
  }
  const double peak = windf2(M, L, radius_at(L, 40000.0 * bp_pow(10.0, 0.933 / 21.84)), 0, 1);
  for (const Case& c : temps) EXPECT_LT(windf2(M, L, radius_at(L, c.T), 0, 1), peak) << c.T;
  ZZ = 0.002;
  EXPECT_NEAR(windf2(M, L, radius_at(L, T), 0, 1) / w0, bp_pow(0.1, 0.85), 1e-9);
}

TEST(Wind, TypeOutOfRangeIsReported) {
  reset(0.02);
  FILE* saved = fp_err;
  fp_err = nullptr;  // error lines go to the standard error while "error.dat" is not open
  testing::internal::CaptureStderr();
  windf2(5, 1e4, 5, 1, 13);
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  windf2(5, 1e4, 5, 1, 9);
  windf1(5, 1e4, 5, 1, 13);
  const std::string none = testing::internal::GetCapturedStderr();
  fp_err = saved;
  EXPECT_EQ(err, "error: you are out of stellar type range: windf2()\n");
  EXPECT_EQ(none, "");
}
