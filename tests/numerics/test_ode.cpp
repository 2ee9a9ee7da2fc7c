// Tests of the ODE drivers and steppers on problems with closed-form solutions (forward and
// backward), the step rules (growth, shrink limit, halving on a negative eccentricity), the stop
// test (the orbit's Roche-lobe stop), the step limits and every failure return, including
// non-finite derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "binary/orbit.h"
#include "binary/roche.h"
#include "numerics/ode.h"
#include "numerics/ode_detail.h"
#include "numerics/random.h"
#include "support/subprocess.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// ---- the common-envelope integrator: two doubles as the right-hand side's data -----------
// The data of one call: two doubles that the right-hand side reads as p1, p2.
const double* two(double p1, double p2) {
  static double p[2];
  p[0] = p1;
  p[1] = p2;
  return p;
}
double p1_of(const void* d) { return static_cast<const double*>(d)[0]; }
double p2_of(const void* d) { return static_cast<const double*>(d)[1]; }

double xmin_seen, xmax_seen;
void decay(double x, double* y, double* dydx, const void* d) {  // y' = p1 y, y2' = p2
  const double p1 = p1_of(d), p2 = p2_of(d);
  xmin_seen = std::fmin(xmin_seen, x);
  xmax_seen = std::fmax(xmax_seen, x);
  dydx[1] = p1 * y[1];
  dydx[2] = p2;
}
void oscillator(double, double* y, double* dydx, const void* d) {
  const double w = p1_of(d);
  dydx[1] = w * y[2];
  dydx[2] = -w * y[1];
}
void zero_rate(double, double*, double* dydx, const void*) { dydx[1] = 0.0; dydx[2] = 0.0; }
void nan_rate(double, double*, double* dydx, const void*) { dydx[1] = NaN; dydx[2] = 0.0; }
// Smooth up to x = 0.5, wildly varying beyond: a first trial reaching past 0.5 is rejected.
void cliff(double x, double* y, double* dydx, const void*) {
  dydx[1] = std::fabs(x) > 0.5 ? 1e12 * std::sin(1e9 * x) : 0.0;
  dydx[2] = 0.0 * y[2];
}

int nderiv = 0;
void quartic(double x, double*, double* dydx, const void*) {  // y = x^5, y2 = x^4
  ++nderiv;
  dydx[1] = 5.0 * x * x * x * x;
  dydx[2] = 4.0 * x * x * x;
}

TEST(Rkck, FifthOrderExactOnAQuinticWithFiveEvaluations) {
  double y[3] = {0.0, 0.0, 0.0}, dydx[3] = {0.0, 0.0, 0.0}, yout[3], yerr[3];
  nderiv = 0;
  rkck(y, dydx, 2, 0.0, 1.0, yout, yerr, quartic, two(0.0, 0.0));
  EXPECT_EQ(nderiv, 5);
  EXPECT_NEAR(yout[1], 1.0, 1e-15);
  EXPECT_NEAR(yout[2], 1.0, 1e-15);
  EXPECT_NEAR(yerr[2], 0.0, 1e-15);  // the embedded fourth-order solution is exact for x^4 too
  EXPECT_GT(std::fabs(yerr[1]), 1e-6);  // but not for x^5
}

TEST(Odeint, OneDerivativeAtTheStartOfEachStepAndFivePerTrial) {
  double y[3] = {0.0, 1.0, 1.0};
  int nok, nbad;
  nderiv = 0;
  odeint(y, 2, 0.0, 0.001, 1e-3, 0.001, 0.0, &nok, &nbad, quartic, rkqs, two(0.0, 0.0));
  EXPECT_EQ(nok + nbad, 1);
  EXPECT_EQ(nderiv, 6);
}

TEST(Odeint, ExponentialForwardAndBackward) {
  struct Case { double x1, x2, rate, y0, want; };
  const Case cases[] = {
      {0.0, 1.0, -1.0, 1.0, std::exp(-1.0)},
      {0.0, 3.0, 0.7, 2.0, 2.0 * std::exp(2.1)},
      {1.0, 0.0, 1.0, 1.0, std::exp(-1.0)},   // backward, as the common-envelope inspiral runs
      {2.0, -1.0, -0.5, 1.0, std::exp(1.5)},
  };
  for (const Case& c : cases) {
    double y[3] = {0.0, c.y0, 0.0};
    int nok = -1, nbad = -1;
    xmin_seen = 1e300;
    xmax_seen = -1e300;
    odeint(y, 2, c.x1, c.x2, 1e-8, (c.x2 - c.x1) / 1000.0, 0.0, &nok, &nbad, decay, rkqs, two(c.rate, 2.0));
    EXPECT_NEAR(y[1], c.want, 1e-7 * c.want) << c.x1 << " " << c.x2;
    EXPECT_NEAR(y[2], 2.0 * (c.x2 - c.x1), 1e-12);
    EXPECT_GT(nok, 0);
    // Every evaluation lies inside [x1, x2]: the last step ends exactly on x2.
    EXPECT_GE(xmin_seen, std::fmin(c.x1, c.x2));
    EXPECT_LE(xmax_seen, std::fmax(c.x1, c.x2));
  }
}

TEST(Odeint, OscillatorReturnsAfterOnePeriod) {
  double y[3] = {0.0, 1.0, 0.0};
  int nok, nbad;
  odeint(y, 2, 0.0, 2.0 * M_PI, 1e-10, 0.01, 0.0, &nok, &nbad, oscillator, rkqs, two(1.0, 0.0));
  EXPECT_NEAR(y[1], 1.0, 1e-8);
  EXPECT_NEAR(y[2], 0.0, 1e-8);
}

TEST(Odeint, EqualEndsTakeOneStepOfZero) {
  double y[3] = {0.0, 1.5, -2.0};
  int nok = -1, nbad = -1;
  odeint(y, 2, 3.0, 3.0, 1e-6, 0.1, 0.0, &nok, &nbad, decay, rkqs, two(1.0, 1.0));
  EXPECT_EQ(nok, 1);
  EXPECT_EQ(nbad, 0);
  EXPECT_EQ(y[1], 1.5);
  EXPECT_EQ(y[2], -2.0);
}

TEST(Rkqs, GrowsFivefoldAfterAnErrorFreeStep) {
  double y[3] = {0.0, 1.0, 1.0}, dydx[3] = {0.0, 0.0, 0.0}, yscal[3] = {0.0, 1.0, 1.0};
  double x = 0.0, hdid = 0.0, hnext = 0.0;
  EXPECT_EQ(rkqs(y, dydx, 2, &x, 0.3, 1e-6, yscal, &hdid, &hnext, zero_rate, two(0.0, 0.0)), 0);
  EXPECT_EQ(hdid, 0.3);
  EXPECT_EQ(hnext, 5.0 * 0.3);
  EXPECT_EQ(x, 0.3);
}

TEST(Rkqs, OneRejectionShrinksAtMostTenfoldInEitherDirection) {
  for (const double h : {1.0, -1.0}) {
    double y[3] = {0.0, 1.0, 1.0}, dydx[3] = {0.0, 0.0, 0.0}, yscal[3] = {0.0, 1.0, 1.0};
    double x = 0.0, hdid = 0.0, hnext = 0.0;
    EXPECT_EQ(rkqs(y, dydx, 2, &x, h, 1e-6, yscal, &hdid, &hnext, cliff, two(0.0, 0.0)), 0);
    EXPECT_EQ(hdid, 0.1 * h);
    EXPECT_EQ(x, 0.1 * h);
  }
}

// A yscal for which |yerr / yscal| is exactly t (searched among neighbouring doubles); NaN if none.
double yscal_for(double yerr, double t) {
  const double y0 = std::fabs(yerr) / t;
  double up = y0, down = y0;
  for (int k = 0; k < 64; k++) {
    if (std::fabs(yerr / up) == t) return up;
    if (std::fabs(yerr / down) == t) return down;
    up = std::nextafter(up, 1e300);
    down = std::nextafter(down, 0.0);
  }
  return NaN;
}

// y1' = 5 x^4 from x = 0: every trial error is h^5 times one constant (dydx at the start is 0),
// so the scaled error of the first trial is set exactly through yscal (eps = 1).
struct StepCase { double h, errmax1; };
const StepCase step_cases[] = {
    {1.0, 1.89e-4},  // at the growth threshold: fivefold
    {1.0, 1.8900000000000004e-4},  // the next double above it: 0.9 h errmax^-0.2
    {1.0, 0.5},      {1.0, 1.0},  // accepted at errmax 1
    {1.0, 16.0},     // rejected: 0.9 h 16^-0.25 = 0.45 h
    {1.0, 1e4},      // rejected: 0.9 h 1e4^-0.25 = 0.09 h, held at a tenth
    {-1.0, 1.89e-4}, {-1.0, 0.5}, {-1.0, 16.0}, {-1.0, 1e4},
};

// Expected (hdid, hnext) from the first trial's scaled error e1 and the error of a retried step.
template <typename Retry>
void expect_step_control(double h, double e1, double hdid, double hnext, Retry retry_errmax) {
  double hd = h, em = e1;
  if (e1 > 1.0) {
    const double htemp = 0.9 * h * std::pow(e1, -0.25);
    hd = h >= 0.0 ? std::fmax(htemp, 0.1 * h) : std::fmin(htemp, 0.1 * h);
    em = retry_errmax(hd);
    ASSERT_LE(em, 1.0);
  }
  EXPECT_EQ(hdid, hd) << h << " " << e1;
  EXPECT_EQ(hnext, em > 1.89e-4 ? 0.9 * hd * std::pow(em, -0.2) : 5.0 * hd) << h << " " << e1;
}

TEST(Rkqs, StepControlConstantsExactly) {
  double z[3] = {0.0, 0.0, 0.0}, yout[3], yerr[3];
  rkck(z, z, 2, 0.0, 1.0, yout, yerr, quartic, two(0.0, 0.0));
  const double K = yerr[1];
  ASSERT_GT(std::fabs(K), 1e-6);
  ASSERT_GT(step_cases[1].errmax1, 1.89e-4);
  for (const StepCase& c : step_cases) {
    const double ys = yscal_for(K * c.h, c.errmax1);  // (h^5 = h for h = +-1)
    ASSERT_FALSE(std::isnan(ys)) << c.errmax1;
    double y[3] = {0.0, 0.0, 0.0}, dydx[3] = {0.0, 0.0, 0.0}, yscal[3] = {0.0, ys, 1.0};
    double x = 0.0, hdid = 0.0, hnext = 0.0;
    nderiv = 0;
    EXPECT_EQ(rkqs(y, dydx, 2, &x, c.h, 1.0, yscal, &hdid, &hnext, quartic, two(0.0, 0.0)), 0);
    // Five evaluations per trial: a rejected trial costs five more, never six.
    EXPECT_EQ(nderiv, c.errmax1 > 1.0 ? 10 : 5) << c.errmax1;
    expect_step_control(c.h, c.errmax1, hdid, hnext, [&](double hd) {
      double yo[3], ye[3];
      rkck(z, z, 2, 0.0, hd, yo, ye, quartic, two(0.0, 0.0));
      return std::fmax(std::fabs(ye[1] / ys), std::fabs(ye[2] / 1.0));
    });
    EXPECT_EQ(x, hdid);
  }
}

TEST(Odeint, TooSmallStepLineOnlyForAStepOfExactlyZero) {
  iidd_old = 12;
  double y[3] = {0.0, 1.0, 0.0};
  int nok, nbad;
  std::string lines = capture_error_dat(
      [&] { odeint(y, 2, 0.0, 1.0, 1e-6, 0.01, 0.0, &nok, &nbad, decay, rkqs, two(-1.0, 0.0)); });
  EXPECT_EQ(lines, "");
  // A first step of 0 never moves: 10000 zero steps, each followed by the too-small line, then
  // the too-many-steps line; the state keeps its start values.
  y[1] = 1.0;
  lines = capture_error_dat([&] { odeint(y, 2, 0.0, 1.0, 1e-6, 0.0, 0.0, &nok, &nbad, decay, rkqs, two(-1.0, 0.0)); });
  std::string want;
  for (int i = 0; i < 10000; i++) want += "error: Step size too small in odeint,iidd_old: 12\n";
  want += "error: Too many steps in routine odeint,iidd_old: 12\n";
  EXPECT_EQ(lines, want);
  EXPECT_EQ(nok, 10000);
  EXPECT_EQ(y[1], 1.0);
  iidd_old = 0;
}

TEST(Odeint, NonFiniteDerivativeGivesUpWithItsLinesAndKeepsTheState) {
  iidd_old = 99;
  double y[3] = {0.0, 1.0, 2.0};
  int nok, nbad;
  const std::string lines = capture_error_dat(
      [&] { odeint(y, 2, 10.0, 0.0, 1e-6, -0.01, 0.0, &nok, &nbad, nan_rate, rkqs, two(0.0, 0.0)); });
  EXPECT_EQ(lines,
            "error: stepsize underflow in rkqs,iidd_old: 99\n"
            "error: Too many steps in routine odeint,iidd_old: 99\n");
  EXPECT_EQ(y[1], 1.0);
  EXPECT_EQ(y[2], 2.0);
  iidd_old = 0;
}

// ---- the orbit integrator: its data a record, its stop the orbit's Roche-lobe test ---------
// da, de: rates of a and e (constants; e_prop = 1 makes de/dx de e), spin_rate: rate of y3
// proportional to y3, w: frequency of a drive of y3 (0: none), nan: NaN injected into the spin
// rate when 1. M1, M2, R1, R2: the masses and radii of the lobe stop.
struct Orbit {
  double da = 0, de = 0, M1 = 1, M2 = 1, spin_rate = 0, w = 0, nan = 0, R1 = 0.01, R2 = 0.01;
  int e_prop = 0;
};

int ncall1 = 0;
void orbit_rates(double x, double* y, double* dydx, const void* data) {
  const Orbit& o = *static_cast<const Orbit*>(data);
  ++ncall1;
  dydx[1] = o.da;
  dydx[2] = o.de * (o.e_prop == 1 ? y[2] : 1.0);
  if (o.w != 0.0) {
    dydx[3] = o.w * std::cos(o.w * x);  // y3 = sin(w x): a fast drive that keeps steps short
    dydx[4] = 0.0;
  } else {
    dydx[3] = o.spin_rate * y[3];
    dydx[4] = 0.0;
  }
  if (o.nan == 1.0) dydx[4] = NaN;
}

int run1(double* y, double x1, double x2, double h1, double hmin, const Orbit& o, int* nok, int* nbad) {
  const lobe_args lobes = {o.M1, o.M2, o.R1, o.R2};
  return odeint1(y, 4, x1, x2, 1e-3, h1, hmin, nok, nbad, orbit_rates, rkqs1, &o, lobe_reached, &lobes);
}

bool never(const double*, const void*) { return false; }
bool below(const double* y, const void* data) { return y[1] < *static_cast<const double*>(data); }

// The stop test sees the state before every step, with its own data; without a stop the
// integration runs to x2.
TEST(Odeint1, StopTestBeforeEachStep) {
  Orbit o;
  o.da = -1.0;
  int nok, nbad;
  double y[5] = {0.0, 100.0, 0.0, 1.0, 1.0};
  EXPECT_EQ(odeint1(y, 4, 0.0, 60.0, 1e-3, 0.5, 0.0, &nok, &nbad, orbit_rates, rkqs1, &o, never, nullptr), 0);
  EXPECT_NEAR(y[1], 40.0, 1e-9);
  // Steps of 0.5 and then 2.5 (an exact step grows fivefold): a = 99.5, 97, where 97 < 98 stops.
  const double floor = 98.0;
  double z[5] = {0.0, 100.0, 0.0, 1.0, 1.0};
  EXPECT_EQ(odeint1(z, 4, 0.0, 60.0, 1e-3, 0.5, 0.0, &nok, &nbad, orbit_rates, rkqs1, &o, below, &floor), 0);
  EXPECT_EQ(z[1], 97.0);
  EXPECT_EQ(nok, 2);
}

TEST(Odeint1, ClosedFormsForwardAndBackward) {
  Orbit o;
  o.da = -2.0;
  o.de = -0.5;
  o.e_prop = 1;  // e' = -0.5 e
  o.spin_rate = 0.3;
  for (const double dir : {1.0, -1.0}) {
    double y[5] = {0.0, 100.0, 0.4, 1.0, 7.0};
    int nok, nbad;
    const double x2 = 3.0 * dir;
    EXPECT_EQ(run1(y, 0.0, x2, 0.01 * dir, 0.0, o, &nok, &nbad), 0);
    EXPECT_NEAR(y[1], 100.0 - 2.0 * x2, 1e-10);
    EXPECT_NEAR(y[2], 0.4 * std::exp(-0.5 * x2), 1e-3 * 0.4 * std::exp(-0.5 * x2));
    EXPECT_NEAR(y[3], std::exp(0.3 * x2), 1e-3 * std::exp(0.3 * x2));
    EXPECT_EQ(y[4], 7.0);
  }
}

TEST(Odeint1, EqualEndsTakeOneStepOfZero) {
  Orbit o;
  o.da = -1.0;
  double y[5] = {0.0, 50.0, 0.1, 2.0, 3.0};
  int nok = -1, nbad = -1;
  EXPECT_EQ(run1(y, 5.0, 5.0, 0.1, 0.0, o, &nok, &nbad), 0);
  EXPECT_EQ(nok, 1);
  EXPECT_EQ(nbad, 0);
  EXPECT_EQ(y[1], 50.0);
  EXPECT_EQ(y[2], 0.1);
}

TEST(Odeint1, StarAlreadyAtItsLobeStopsAtOnce) {
  for (const int which : {1, 2}) {
    Orbit o;
    o.da = -1.0;
    o.M1 = 2.0;
    o.M2 = 1.0;
    const double P = 40.0 * (1.0 - 0.5);
    if (which == 1) o.R1 = 1.01 * roche_lobe(o.M2 / o.M1, P);
    if (which == 2) o.R2 = 1.01 * roche_lobe(o.M1 / o.M2, P) * 1.0000001;
    double y[5] = {0.0, 40.0, 0.5, 1.0, 1.0};
    int nok = -1, nbad = -1;
    ncall1 = 0;
    EXPECT_EQ(run1(y, 0.0, 10.0, 0.1, 0.0, o, &nok, &nbad), 0);
    EXPECT_EQ(nok, 0);
    EXPECT_EQ(nbad, 0);
    EXPECT_EQ(ncall1, 0);
    EXPECT_EQ(y[1], 40.0);
  }
}

TEST(Odeint1, ShrinkingOrbitStopsAtTheLobe) {
  // a' = -1 from a = 100, e = 0, equal masses: star 1 reaches 1.01 of its lobe at a = 50.
  Orbit o;
  o.da = -1.0;
  o.R1 = 1.01 * roche_lobe(1.0, 50.0);
  double y[5] = {0.0, 100.0, 0.0, 1.0, 1.0};
  int nok, nbad;
  EXPECT_EQ(run1(y, 0.0, 99.0, 0.001, 0.0, o, &nok, &nbad), 0);
  EXPECT_LE(y[1], 50.0);
  EXPECT_GT(y[1], 1.0);  // stopped well before x2 (where a would be 1)
  EXPECT_GE(o.R1, 1.01 * roche_lobe(1.0, y[1] * (1.0 - y[2])));
}

TEST(Rkqs1, NegativeEccentricityTrialIsHalvedWithoutErrorTest) {
  double y[5] = {0.0, 10.0, 0.001, 1.0, 1.0}, dydx[5] = {0.0, 0.0, -1.0, 0.0, 0.0};
  double yscal[5] = {0.0, 10.0, 0.001, 1.0, 1.0};
  double x = 0.0, hdid = 0.0, hnext = 0.0;
  Orbit o;
  o.de = -1.0;
  const int r = rkqs1(y, dydx, 4, &x, 1.0, 1.0, yscal, &hdid, &hnext, orbit_rates, &o);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(hdid, 1.0 / 1024.0);  // the first power of two with 0.001 - h >= 0
  EXPECT_NE(hdid, 1.0);           // so the driver counts the step as bad
  EXPECT_EQ(hnext, 5.0 * hdid);
  EXPECT_EQ(x, 1.0 / 1024.0);
  EXPECT_DOUBLE_EQ(y[2], 0.001 - 1.0 / 1024.0);
}

void quartic1(double x, double*, double* dydx, const void*) {
  ++ncall1;
  dydx[1] = 5.0 * x * x * x * x;
  dydx[2] = 0.0;
  dydx[3] = 0.0;
  dydx[4] = 0.0;
}

TEST(Rkqs1, StepControlConstantsExactly) {
  const double y0[5] = {0.0, 2.0, 0.5, 1.0, 1.0};
  const double z[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  auto trial = [&](double h, double* ye) {
    double yo[5];
    rkck(y0, z, 4, 0.0, h, yo, ye, quartic1, nullptr);
  };
  double ye1[5];
  trial(1.0, ye1);
  const double K = ye1[1];
  for (const StepCase& c : step_cases) {
    const double ys = yscal_for(K * c.h, c.errmax1);
    ASSERT_FALSE(std::isnan(ys)) << c.errmax1;
    double y[5] = {0.0, 2.0, 0.5, 1.0, 1.0}, dydx[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double yscal[5] = {0.0, ys, 1.0, 1.0, 1.0};
    double x = 0.0, hdid = 0.0, hnext = 0.0;
    ncall1 = 0;
    EXPECT_EQ(rkqs1(y, dydx, 4, &x, c.h, 1.0, yscal, &hdid, &hnext, quartic1, nullptr), 0);
    EXPECT_EQ(ncall1, c.errmax1 > 1.0 ? 10 : 5) << c.errmax1;
    expect_step_control(c.h, c.errmax1, hdid, hnext, [&](double hd) {
      double ye[5];
      trial(hd, ye);
      double m = 0.0;
      for (int i = 1; i <= 4; i++) m = std::fmax(m, std::fabs(ye[i] / yscal[i]));
      return m;
    });
    EXPECT_EQ(x, hdid);
  }
}

TEST(Odeint1, HalvedStepCountsAsBad) {
  // a' = -10, e' = -0.05 from a = 100, e = 0.5: the first trial of 20 would give a = -100 and is
  // halved to 10 (a = 0, e = 0, no error test on the way); the driver counts it bad, and the
  // lobe test before the next step stops the integration (a periastron of 0).
  Orbit o;
  o.da = -10.0;
  o.de = -0.05;
  double y[5] = {0.0, 100.0, 0.5, 1.0, 1.0};
  int nok = -1, nbad = -1;
  EXPECT_EQ(run1(y, 0.0, 20.0, 20.0, 0.0, o, &nok, &nbad), 0);
  EXPECT_EQ(nok, 0);
  EXPECT_EQ(nbad, 1);
  EXPECT_NEAR(y[1], 0.0, 1e-12);
  EXPECT_NEAR(y[2], 0.0, 1e-15);
}

TEST(Odeint1, FailureReturnsKeepTheState) {
  int nok, nbad;
  {  // proposed next step at or below hmin
    Orbit o;
    o.da = -1.0;
    double y[5] = {0.0, 100.0, 0.1, 1.0, 1.0};
    EXPECT_EQ(run1(y, 0.0, 10.0, 0.01, 1e6, o, &nok, &nbad), -1);
    EXPECT_EQ(y[1], 100.0);
  }
  {  // a spin rate that is not a number: step underflow
    Orbit o;
    o.nan = 1.0;
    double y[5] = {0.0, 100.0, 0.1, 1.0, 1.0};
    EXPECT_EQ(run1(y, 0.0, 10.0, 0.01, 0.0, o, &nok, &nbad), -2);
    EXPECT_EQ(y[1], 100.0);
    EXPECT_EQ(y[4], 1.0);
  }
  {  // a negative starting eccentricity can never be repaired by halving
    Orbit o;
    double y[5] = {0.0, 100.0, -0.1, 1.0, 1.0};
    EXPECT_EQ(run1(y, 0.0, 10.0, 0.01, 0.0, o, &nok, &nbad), -2);
    EXPECT_EQ(y[2], -0.1);
  }
  {  // an infinite separation rate
    Orbit o;
    o.da = -std::numeric_limits<double>::infinity();
    double y[5] = {0.0, 100.0, 0.1, 1.0, 1.0};
    EXPECT_EQ(run1(y, 0.0, 10.0, 0.01, 0.0, o, &nok, &nbad), -2);
    EXPECT_EQ(y[1], 100.0);
  }
  {  // a separation rate that is not a number
    Orbit o;
    o.da = NaN;
    double y[5] = {0.0, 100.0, 0.1, 1.0, 1.0};
    EXPECT_EQ(run1(y, 0.0, 10.0, 0.01, 0.0, o, &nok, &nbad), -2);
    EXPECT_EQ(y[1], 100.0);
  }
}

TEST(Odeint1, GivesUpAfterAMillionSteps) {
  // A fast drive of the spin keeps the steps short: x2 lies far beyond a million of them.
  Orbit o;
  o.w = 1e4;
  double y[5] = {0.0, 100.0, 0.1, 1.0, 0.0};
  int nok = -1, nbad = -1;
  EXPECT_EQ(run1(y, 0.0, 1e4, 1e-4, 0.0, o, &nok, &nbad), 1);
  EXPECT_EQ(nok + nbad, 1000000);
  EXPECT_EQ(y[3], 1.0);
  EXPECT_EQ(y[4], 0.0);
  // The same drive over a short span is integrated normally.
  EXPECT_EQ(run1(y, 0.0, 0.01, 1e-4, 0.0, o, &nok, &nbad), 0);
  EXPECT_NEAR(y[3], 1.0 + std::sin(1e4 * 0.01), 0.1);
}

}  // namespace
