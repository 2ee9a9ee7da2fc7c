// Tests of the trapezoid stages and qtrap (known integrals, the early stop of a linear integrand,
// the zero-width interval, the failure line and -1 of an integrand that never settles) and of
// Ridders' derivative (known derivatives, its fresh star copies and both failure results).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "numerics/quad.h"
#include "numerics/quad_detail.h"
#include "numerics/random.h"
#include "support/subprocess.h"

namespace {

int ncalls = 0;
double linear(double x) { ++ncalls; return 3.0 * x + 1.0; }
double square(double x) { return x * x; }
double sine(double x) { return std::sin(x); }
double expo(double x) { return std::exp(x); }
double gw_like(double e) {  // the inspiral integrand, steep near e = 1
  return std::pow(e, 29.0 / 19.0) * std::pow(1.0 + (121.0 / 304.0) * e * e, 1181.0 / 2299.0) /
         std::pow(1.0 - e * e, 1.5);
}
double not_a_number(double) { return std::numeric_limits<double>::quiet_NaN(); }

TEST(TrapStage, StagesOfTheExtendedRule) {
  // Over [0, 2] for x^2: stage 1 = 0.5*2*(0+4) = 4; stage 2 adds x = 1: 0.5*(4 + 2*1) = 3;
  // stage 3 adds 0.5 and 1.5: 0.5*(3 + 2*(0.25+2.25)/2) = 2.75.
  EXPECT_EQ(trap_stage(square, 0.0, 2.0, 1), 4.0);
  EXPECT_EQ(trap_stage(square, 0.0, 2.0, 2), 3.0);
  EXPECT_EQ(trap_stage(square, 0.0, 2.0, 3), 2.75);
  EXPECT_EQ(trap_stage(square, 0.0, 2.0, 1), 4.0);  // stage 1 starts afresh
}

TEST(Qtrap, KnownIntegrals) {
  struct Case { quad_fn f; double a, b, want; };
  const Case cases[] = {
      {square, 0.0, 1.0, 1.0 / 3.0},
      {sine, 0.0, 3.14159265358979323846, 2.0},
      {expo, 0.0, 1.0, std::exp(1.0) - 1.0},
      {square, 1.0, 0.0, -1.0 / 3.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(qtrap(c.f, c.a, c.b), c.want, 2e-5 * std::fabs(c.want));
  }
}

TEST(Qtrap, SteepInspiralIntegrandConverges) {
  // e up to 0.9999, the largest eccentricity the inspiral time integrates to.
  // Substituting e = sin(t) removes the (1 - e^2)^-1.5 end: a smooth integral for comparison.
  const double v = qtrap(gw_like, 0.0, 0.9999);
  const double tmax = std::asin(0.9999);
  double ref = 0.0;
  const int n = 200000;
  for (int i = 0; i < n; i++) {  // midpoint rule in t
    const double t = (i + 0.5) * tmax / n;
    ref += gw_like(std::sin(t)) * std::cos(t);
  }
  ref *= tmax / n;
  EXPECT_NEAR(v, ref, 1e-3 * ref);
}

TEST(Qtrap, LinearIntegrandStopsAfterStageTwo) {
  ncalls = 0;
  EXPECT_NEAR(qtrap(linear, 0.0, 2.0), 8.0, 1e-14);
  EXPECT_EQ(ncalls, 3);  // stage 1: two ends; stage 2: the midpoint
}

TEST(Qtrap, ZeroWidthIntervalIsZero) {
  EXPECT_EQ(qtrap(square, 1.5, 1.5), 0.0);
  const std::string line = capture_error_dat([] { qtrap(square, 2.0, 2.0); });
  EXPECT_EQ(line, "");
}

double zero_at_first_nodes(double x) { return x * x * (x - 0.5) * (x - 1.0); }

TEST(Qtrap, TwoZeroStagesOverAnIntervalGoOnToTheIntegral) {
  // Stages 1 and 2 only see x = 0, 1/2, 1, where the integrand vanishes; the integral is -1/120.
  EXPECT_EQ(trap_stage(zero_at_first_nodes, 0.0, 1.0, 1), 0.0);
  EXPECT_EQ(trap_stage(zero_at_first_nodes, 0.0, 1.0, 2), 0.0);
  EXPECT_NEAR(qtrap(zero_at_first_nodes, 0.0, 1.0), -1.0 / 120.0, 2e-5 / 120.0);
}

TEST(Qtrap, NeverSettlingIntegrandWritesItsLineAndGivesMinusOne) {
  iidd_old = 4321;
  double v = 0.0;
  const std::string line = capture_error_dat([&v] { v = qtrap(not_a_number, 0.0, 1.0); });
  EXPECT_EQ(v, -1.0);
  EXPECT_EQ(line, "iidd_old: 4321, Too many steps in routine qtrap (tmerge=-1.0)\n");
  iidd_old = 0;
}

// Grows with every evaluation: each stage's new points outweigh the sum so far, so the stages
// never settle while staying finite.
long long growth_calls = 0;
double growing(double) { return static_cast<double>(++growth_calls); }
int nan_calls = 0;
double counted_nan(double) { ++nan_calls; return std::numeric_limits<double>::quiet_NaN(); }
double inverse(double x) { return 1.0 / x; }

TEST(Qtrap, FiniteNeverSettlingIntegrandStopsAtTheStageCapWithItsLine) {
  iidd_old = 77;
  growth_calls = 0;
  double v = 0.0;
  const std::string line = capture_error_dat([&v] { v = qtrap(growing, 0.0, 1.0); });
  EXPECT_EQ(v, -1.0);
  EXPECT_EQ(line, "iidd_old: 77, Too many steps in routine qtrap (tmerge=-1.0)\n");
  // Stages 1..N cost 2 + 2^(N-1) - 1 evaluations: the cap lies well above the ~22 stages of the
  // steepest convergent integral of the run, and far below where the point count would overflow.
  int N = 1;
  while ((1LL << (N - 1)) + 1 < growth_calls) N++;
  EXPECT_EQ((1LL << (N - 1)) + 1, growth_calls);
  EXPECT_GE(N, 26);
  EXPECT_LE(N, 32);
  iidd_old = 0;
}

TEST(Qtrap, SumThatIsNotFiniteGivesUpAtOnceWithTheSameLine) {
  iidd_old = 5;
  nan_calls = 0;
  double v = 0.0;
  std::string line = capture_error_dat([&v] { v = qtrap(counted_nan, 0.0, 1.0); });
  EXPECT_EQ(v, -1.0);
  EXPECT_EQ(line, "iidd_old: 5, Too many steps in routine qtrap (tmerge=-1.0)\n");
  EXPECT_EQ(nan_calls, 2);  // stage 1 only: a NaN sum stays NaN at every later stage
  line = capture_error_dat([&v] { v = qtrap(inverse, 0.0, 1.0); });  // f(0) infinite
  EXPECT_EQ(v, -1.0);
  EXPECT_EQ(line, "iidd_old: 5, Too many steps in routine qtrap (tmerge=-1.0)\n");
  iidd_old = 0;
}

// Ridders' derivative; the data of the callbacks is a mass.
int nevals = 0;
double lin_star(double x, double p, const void* M) {
  ++nevals;
  return p * x + *static_cast<const double*>(M);
}
double sin_star(double x, double, const void*) { return std::sin(x); }
double exp_star(double x, double p, const void*) { return std::exp(p * x); }
double nan_star(double, double, const void*) { return std::numeric_limits<double>::quiet_NaN(); }
// Checks that every evaluation gets the caller's data and parameter.
const void* seen_data = nullptr;
double seen_p = 0.0;
int same = 1;
double meddle(double x, double p, const void* d) {
  if (d != seen_data || p != seen_p) same = 0;
  return x * x;
}

TEST(Dfridr1, KnownDerivatives) {
  const double st = 1.0;
  struct Case { deriv_fn f; double x, h, p, want; };
  const Case cases[] = {
      {sin_star, 1.0, 0.1, 0.0, std::cos(1.0)},
      {exp_star, 0.5, 0.1, 2.0, 2.0 * std::exp(1.0)},
      {lin_star, 3.0, 0.5, -4.0, -4.0},
  };
  for (const Case& c : cases) {
    double err = -1.0;
    int fail = 0;
    const double d = dfridr1(c.f, c.x, c.h, &err, c.p, &st, &fail);
    EXPECT_NEAR(d, c.want, 1e-9 * std::fabs(c.want));
    EXPECT_LT(err, 1e-8);
    EXPECT_EQ(fail, 0);
  }
}

// The tableau written out: steps divided by 1.4, extrapolation factors the literal 1.96 and its
// powers, the estimate with the smallest error (ties to the later), stop once the diagonal grows.
double ridders_by_hand(double (*g)(double), double x, double h, double* err) {
  double a[11][11];
  a[1][1] = (g(x + h) - g(x - h)) / (2.0 * h);
  *err = 1e30;
  double ans = 0.0;
  for (int i = 2; i <= 10; i++) {
    h = h / 1.4;
    a[1][i] = (g(x + h) - g(x - h)) / (2.0 * h);
    double fac = 1.96;
    for (int j = 2; j <= i; j++) {
      a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
      fac = fac * 1.96;
      const double e = std::fmax(std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1]));
      if (e <= *err) {
        *err = e;
        ans = a[j][i];
      }
    }
    if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2.0 * (*err)) break;
  }
  return ans;
}
double plain_sin(double x) { return std::sin(x); }
double plain_exp2(double x) { return std::exp(2.0 * x); }
double sin_any(double x, double, const void*) { return std::sin(x); }

TEST(Dfridr1, BitForBitTheWrittenTableau) {
  const double st = 1.0;
  struct Case { deriv_fn f; double (*g)(double); double x, h; };
  const Case cases[] = {{sin_any, plain_sin, 1.0, 0.1}, {sin_any, plain_sin, 0.3, 0.5},
                        {exp_star, plain_exp2, 0.5, 0.1}, {exp_star, plain_exp2, -1.0, 0.7}};
  for (const Case& c : cases) {
    double err = 0.0, want_err = 0.0;
    int fail = 0;
    const double d = dfridr1(c.f, c.x, c.h, &err, 2.0, &st, &fail);
    const double want = ridders_by_hand(c.g, c.x, c.h, &want_err);
    EXPECT_EQ(d, want) << c.x << " " << c.h;
    EXPECT_EQ(err, want_err) << c.x << " " << c.h;
  }
}

TEST(Dfridr1, LinearCallbackGivesSlopeAndStopsAfterSecondRow) {
  double st = 1.0;
  double err = -1.0;
  int fail = 0;
  // Slope 7: the slope to rounding, err near 0.
  double d = dfridr1(lin_star, 2.0, 0.25, &err, 7.0, &st, &fail);
  EXPECT_NEAR(d, 7.0, 1e-13);
  EXPECT_LT(err, 1e-13);
  // Slope 4 through the origin: every difference is exact, err is 0 and the second row stops.
  st = 0.0;
  nevals = 0;
  d = dfridr1(lin_star, 0.0, 0.25, &err, 4.0, &st, &fail);
  EXPECT_EQ(d, 4.0);
  EXPECT_EQ(err, 0.0);
  EXPECT_EQ(nevals, 4);
}

TEST(Dfridr1, EveryEvaluationGetsTheCallersDataAndParameter) {
  const double st = 2.0;
  double err;
  int fail = 0;
  seen_data = &st;
  seen_p = 0.25;
  same = 1;
  const double d = dfridr1(meddle, 1.0, 0.1, &err, 0.25, &st, &fail);
  EXPECT_EQ(same, 1);
  EXPECT_NEAR(d, 2.0, 1e-10);
}

TEST(Dfridr1, ZeroStepWritesItsLineAndFails) {
  const double st = 1.0;
  iidd_old = 17;
  double err = 5.0, d = 1.0;
  int fail = 0;
  const std::string line = capture_error_dat([&] { d = dfridr1(sin_star, 1.0, 0.0, &err, 0.0, &st, &fail); });
  EXPECT_EQ(line, "h must be nonzero in dfridr1 (evol. of system halted), iidd_old: 17\n");
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(d, 0.0);
  iidd_old = 0;
}

TEST(Dfridr1, NoUsableEstimateFailsWithZero) {
  const double st = 1.0;
  double err = 0.0, d = 1.0;
  int fail = 0;
  const std::string line = capture_error_dat([&] { d = dfridr1(nan_star, 1.0, 0.1, &err, 0.0, &st, &fail); });
  EXPECT_EQ(line, "");
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(d, 0.0);
}

TEST(Dfridr1, FailFlagLeftAsTheCallerSetIt) {
  const double st = 1.0;
  double err;
  int fail = 1;
  dfridr1(sin_star, 1.0, 0.1, &err, 0.0, &st, &fail);
  EXPECT_EQ(fail, 1);
}

}  // namespace
