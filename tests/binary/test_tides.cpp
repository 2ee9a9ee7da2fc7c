// Tests of the tidal coefficient (radiative and convective damping and their fallbacks), E2 bands,
// envelope depth and mass, core radius, moment of inertia and magnetic braking: printed values,
// band edges, the closed forms of each case, and the error lines with their fallback values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "binary/tides.h"
#include "binary/tides_detail.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/coreage.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/remnant.h"
#include "star/teff.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

constexpr double G_day = 2938.408721;
constexpr double G_myr = 2938.408721 * (3.6525e8 * 3.6525e8);
constexpr double RADS = 86400.0 * 1e6 * 365.25;  // rad/s in rad/Myr

class Tides : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    set_metallicity(0.02);
    set_conv_limits();
    iidd_old = 77;
  }
};

// L for an effective temperature well below (R = 2 Rsun) or above (R = 1 Rsun) 5370 K at 1 Lsun.
constexpr double Lcool = 1.0, Rcool = 2.0, Lhot = 1.0, Rhot = 1.0;

TEST_F(Tides, TemperatureTestPoints) {
  EXPECT_LT(Tefff(Lcool, Rcool), 5370.0);
  EXPECT_GE(Tefff(Lhot, Rhot), 5370.0);
}

TEST_F(Tides, RadiativeEnvelopeAndBrakingRules) {
  struct Case { double M; int K; double L, R; int rad, mb; };
  const double Mh = Mconv_high;
  const Case cases[] = {
      {0.2, 0, Lhot, Rhot, 0, 0},          // fully convective: no braking below Mconv_low
      {0.35, 0, Lhot, Rhot, 0, 1},         // Mconv_low itself brakes
      {1.0, 1, Lhot, Rhot, 0, 1},
      {Mh, 1, Lhot, Rhot, 0, 1},           // Mconv_high itself brakes, still convective
      {Mh + 1e-9, 1, Lhot, Rhot, 1, 0},
      {3.0, 2, Lhot, Rhot, 1, 0},          {3.0, 2, Lcool, Rcool, 0, 1},
      {3.0, 3, Lhot, Rhot, 0, 1},          {3.0, 4, Lhot, Rhot, 1, 0},
      {3.0, 4, Lcool, Rcool, 0, 1},        {3.0, 5, Lhot, Rhot, 0, 1},
      {3.0, 6, Lhot, Rhot, 0, 1},          {1.0, 7, Lhot, Rhot, 1, 0},
      {1.0, 8, Lhot, Rhot, 1, 0},          {3.0, 9, Lhot, Rhot, 1, 0},
      {2.99, 9, Lhot, Rhot, 0, 0},         {1.0, 10, Lhot, Rhot, 0, 0},
      {1.4, 13, Lhot, Rhot, 0, 0},         {1.0, -1, Lhot, Rhot, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(radiative_env(c.M, c.K, c.L, c.R), c.rad) << c.M << " " << c.K;
    EXPECT_EQ(mb_active(c.M, c.K, c.L, c.R), c.mb) << c.M << " " << c.K;
  }
}

TEST_F(Tides, E2BandsIncludeTheirLowerBound) {
  // Every cell of the table, for every type of its column, at the lower bound of its band and
  // just below the next one; type 0 as type 1.
  struct Row { double lo, hi; double E2[5]; };  // columns: K 0-1, 2, 3-4, 5-6, 7-9
  const Row rows[] = {
      {0.1, 2.3, {1e-8, 1e-10, 1e-12, 1e-14, 1e-15}},
      {2.3, 7.1, {1e-7, 1e-9, 1e-11, 1e-13, 1e-15}},
      {7.1, 35.5, {1e-6, 1e-9, 1e-11, 1e-13, 1e-15}},
      {35.5, 150.0, {1e-6, 1e-9, 1e-12, 1e-12, 1e-15}},
  };
  const int col_of[10] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 4};
  for (const Row& r : rows) {
    for (int K = 0; K <= 9; K++) {
      const double want = r.E2[col_of[K]];
      EXPECT_EQ(E2f(K, 99.0, r.lo), want) << K << " " << r.lo;
      EXPECT_EQ(E2f(K, 99.0, std::nextafter(r.hi, 0.0)), want) << K << " " << r.hi;
      EXPECT_EQ(E2f(K, 99.0, 0.5 * (r.lo + r.hi)), want) << K << " " << r.lo;
    }
  }
}

TEST_F(Tides, E2OfARemnantIsAnErrorAndZero) {
  StreamCapture cap;
  EXPECT_EQ(E2f(10, 1.0, 1.0), 0.0);
  EXPECT_EQ(cap.flushed(), "");  // this line is not flushed
  EXPECT_EQ(cap.text(), "error: func. E2f() should not be here\n");
}

TEST_F(Tides, TidalCoefficientOfRemnantsAndUnformedStarsIsZero) {
  for (const int K : {-1, 10, 11, 12, 13, 14, 15, 16, 17})
    EXPECT_EQ(tidal_kT(10.0, 1.4, 1.4, 20.0, 1.4, 1e-5, 0.0, 1e-3, 1.0, K, 1.0, 10.0, 0.0), 0.0) << K;
}

TEST_F(Tides, RadiativeDamping) {
  // A 3 Msun main-sequence star (radiative above Mconv_high) and a naked helium star.
  struct Case { double M, Mzams, R, L; int K; double M2, a, E2; };
  const Case cases[] = {{3.0, 3.0, 2.0, 80.0, 1, 1.0, 20.0, 1e-7}, {2.0, 12.0, 0.4, 300.0, 7, 8.0, 5.0, 1e-15}};
  for (const Case& c : cases) {
    const double want = 1.9782e10 * std::sqrt(c.M * (c.R * c.R) / std::pow(c.a, 5.0)) *
                        std::pow(1.0 + c.M2 / c.M, 0.8333333333333334) * c.E2;
    EXPECT_DOUBLE_EQ(tidal_kT(1.0, c.M, c.M, c.Mzams, 0.0, c.R, 0.0, c.L, 0.0, c.K, c.M2, c.a, 0.7), want);
  }
}

TEST_F(Tides, ThinEnvelopeFallbacks) {
  // A giant whose envelope holds less than 1e-6 of its mass: no tide.
  const double M = 1.0, Mc = 1.0 - 5e-7, R = 10.0, Rc = 0.02;
  EXPECT_EQ(tidal_kT(1.0, M, M, M, Mc, R, Rc, 50.0, 0.0, 3, 1.0, 30.0, 0.0), 0.0);
  // A main-sequence star at the very end of its life has no convective envelope left: radiative
  // damping instead (the envelope fraction (1 - tau)^0.25 vanishes).
  const double Ms = 1.0, age = tmsf(1.0), Rs = 1.2, Ls = 1.5, a = 10.0, M2 = 0.8;
  EXPECT_EQ(Renv_con(age, Ms, Ms, Rs, 0.0, Ls, 1), 0.0);
  const double want = 1.9782e10 * std::sqrt(Ms * (Rs * Rs) / std::pow(a, 5.0)) *
                      std::pow(1.0 + M2 / Ms, 0.8333333333333334) * 1e-8;
  EXPECT_DOUBLE_EQ(tidal_kT(age, Ms, Ms, Ms, 0.0, Rs, 0.0, Ls, 0.0, 1, M2, a, 0.0), want);
}

// Convective damping from its parts.
double conv_kT(double Menv, double Renv, double R, double L, double M, double M2, double a, double w) {
  const double tauc = 0.4311 * std::pow(Menv * Renv * (R - Renv / 2.0) / (3.0 * L), 1.0 / 3.0);
  const double P = 6.2831853072 * a * std::sqrt(a / ((M + M2) * G_day)) / 365.25;
  const double Ptid = (w < 1e-10) ? P : 1.0 / std::fabs(1.0 / P - 1.0 / (6283185.3072 / w));
  double f = std::pow(Ptid / (2.0 * tauc), 2.0);
  if (f > 1.0) f = 1.0;
  return 4761904.75 * f * Menv / (tauc * M);
}

TEST_F(Tides, ConvectiveDamping) {
  const double M = 1.2, Mc = 0.3, R = 8.0, Rc = rcore(0.0, M, M, Mc, 3), L = 30.0, M2 = 1.0;
  struct Case { double a, w; };
  const Case cases[] = {{20.0, 0.0}, {20.0, 50.0}, {300.0, 0.0}, {3000.0, 1e3}};
  for (const Case& c : cases) {
    const double got = tidal_kT(5.0, M, M, M, Mc, R, Rc, L, c.w, 3, M2, c.a, 0.0);
    EXPECT_DOUBLE_EQ(got, conv_kT(M - Mc, R - Rc, R, L, M, M2, c.a, c.w)) << c.a << " " << c.w;
    EXPECT_GT(got, 0.0);
  }
}

TEST_F(Tides, SynchronousConvectiveStarHasFullDamping) {
  const double M = 1.2, Mc = 0.3, R = 8.0, Rc = 0.02, L = 30.0, M2 = 1.0, a = 2000.0;
  const double P = 6.2831853072 * a * std::sqrt(a / ((M + M2) * G_day)) / 365.25;
  double w = 6283185.3072 / P;
  // The spin whose period in years is exactly the orbital period.
  for (int i = 0; i < 8 && 6283185.3072 / w != P; i++) w = std::nextafter(w, 6283185.3072 / w > P ? 1e300 : 0.0);
  ASSERT_EQ(6283185.3072 / w, P);
  const double Menv = M - Mc, Renv = R - Rc;
  const double tauc = 0.4311 * std::pow(Menv * Renv * (R - Renv / 2.0) / (3.0 * L), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(tidal_kT(1.0, M, M, M, Mc, R, Rc, L, w, 3, M2, a, 0.0), 4761904.75 * Menv / (tauc * M));
  // Not synchronised at this wide orbit the forcing period is long and f is 1 too; a close orbit
  // of a non-rotating star damps less.
  EXPECT_LT(tidal_kT(1.0, M, M, M, Mc, R, Rc, L, 0.0, 3, M2, 12.0, 0.0),
            4761904.75 * Menv / (tauc * M));
}

TEST_F(Tides, EnvelopeDepthAndMassByCase) {
  struct Case { const char* what; double age, M, M0, Mc, R, Rc, L; int K; double Renv, Menv; };
  const double Ml = Mconv_low, Mh = Mconv_high;
  const double t02 = tmsf(0.2), t1 = tmsf(1.0);
  const double tau1 = 0.3;
  const double part_R = Rmsf(Ml, tau1 * tmsf(Ml)) * std::pow((Mh - 1.0) / 0.9, 0.5) * std::pow(1.0 - tau1, 0.25);
  const double part_M = Ml * std::pow((Mh - 1.0) / 0.9, 2.0) * std::pow(1.0 - tau1, 0.25);
  const double M0g = 3.0, tms = tmsf(M0g), tbgb = tbgbf(M0g), tg = 0.36;
  const double ageg = tms + tg * (tbgb - tms);
  const Case cases[] = {
      {"giant", 1.0, 1.2, 1.2, 0.3, 8.0, 0.02, 30.0, 3, 7.98, 0.9},
      {"EAGB", 1.0, 4.0, 4.0, 1.0, 100.0, 0.01, 1e3, 5, 99.99, 3.0},
      {"TPAGB", 1.0, 4.0, 4.0, 1.0, 100.0, 0.01, 1e3, 6, 99.99, 3.0},
      {"cool CHeB", 1.0, 4.0, 4.0, 1.0, 40.0, 0.2, Lcool, 4, 39.8, 3.0},
      {"hot CHeB", 1.0, 4.0, 4.0, 1.0, Rhot, 0.2, Lhot, 4, 0.0, 0.0},
      {"light He giant", 1.0, 2.0, 2.0, 1.5, 5.0, 0.01, 1e3, 9, 4.99, 0.5},
      {"heavy He giant", 1.0, 3.0, 3.0, 1.5, 5.0, 0.01, 1e3, 9, 0.0, 0.0},
      {"He MS", 1.0, 3.0, 3.0, 0.0, 0.5, 0.0, 1e3, 7, 0.0, 0.0},
      {"He HG", 1.0, 3.0, 3.0, 1.0, 0.5, 0.0, 1e3, 8, 0.0, 0.0},
      {"hot gap", 1.0, 3.0, 3.0, 0.3, Rhot, 0.1, Lhot, 2, 0.0, 0.0},
      {"cool gap", ageg, 3.0, M0g, 0.3, 20.0, 0.1, Lcool, 2, std::sqrt(tg) * 19.9, tg * 2.7},
      {"fully convective", 0.5 * t02, 0.2, 0.2, 0.0, 0.25, 0.0, 0.01, 0, 0.25 * std::pow(0.5, 0.25),
       0.2 * std::pow(0.5, 0.25)},
      {"solar", tau1 * t1, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1, part_R, part_M},
      {"radiative MS", 1.0, 3.0, 3.0, 0.0, 2.0, 0.0, 80.0, 1, 0.0, 0.0},
      {"unformed", 1.0, 3.0, 3.0, 0.0, 2.0, 0.0, 80.0, -1, 0.0, 0.0},
      {"white dwarf", 1.0, 0.6, 0.6, 0.6, 0.01, 0.0, 1e-3, 11, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Renv_con(c.age, c.M, c.M0, c.R, c.Rc, c.L, c.K), c.Renv, 1e-12 * (1.0 + c.Renv)) << c.what;
    EXPECT_NEAR(Menv_con(c.age, c.M, c.M0, c.Mc, c.R, c.L, c.K), c.Menv, 1e-12 * (1.0 + c.Menv)) << c.what;
  }
}

TEST_F(Tides, EnvelopeAtTheEdgesOfItsPhase) {
  // A main-sequence age a rounding past its end and a gap age a rounding before its start give
  // an empty envelope, not the root of a negative number.
  const double t = tmsf(0.2);
  EXPECT_EQ(Renv_con(t * (1.0 + 1e-13), 0.2, 0.2, 0.25, 0.0, 0.01, 0), 0.0);
  EXPECT_EQ(Menv_con(t * (1.0 + 1e-13), 0.2, 0.2, 0.0, 0.25, 0.01, 0), 0.0);
  const double tg = tmsf(3.0);
  EXPECT_EQ(Renv_con(tg * (1.0 - 1e-13), 3.0, 3.0, 20.0, 0.1, Lcool, 2), 0.0);
  EXPECT_EQ(Menv_con(tg * (1.0 - 1e-13), 3.0, 3.0, 0.3, 20.0, Lcool, 2), 0.0);
}

TEST_F(Tides, EnvelopeOfAnUnknownTypeIsAnErrorAndZero) {
  StreamCapture cap;
  EXPECT_EQ(Renv_con(1.0, 1.0, 1.0, 1.0, 0.0, 1.0, -10), 0.0);
  EXPECT_EQ(Menv_con(1.0, 1.0, 1.0, 0.0, 1.0, 1.0, -10), 0.0);
  EXPECT_EQ(cap.flushed(),  // flushed at once
            "error: in Renv_con() unknown Ka type: -10, iidd_old: 77"
            "error: in Menv_con() unknown Ka type: -10, iidd_old: 77");
  EXPECT_EQ(cap.text(),
            "error: in Renv_con() unknown Ka type: -10, iidd_old: 77"
            "error: in Menv_con() unknown Ka type: -10, iidd_old: 77");
}

TEST_F(Tides, CoreRadius) {
  struct Case { const char* what; double age, M0, Mc; int K; double want; };
  const double hi = MHeF + 1.0, lo = MHeF - 0.5;
  const Case cases[] = {
      {"MS0", 1.0, 0.5, 0.0, 0, 0.0},
      {"MS", 1.0, 1.0, 0.0, 1, 0.0},
      {"He MS", 1.0, 1.0, 0.0, 7, 0.0},
      {"unformed", 1.0, 1.0, 0.3, -1, 0.0},
      {"NS", 1.0, 1.0, 1.4, 13, 0.0},
      {"massive gap", 1.0, hi, 0.4, 2, Rzhef(0.4)},
      {"massive giant", 1.0, hi, 0.4, 3, Rzhef(0.4)},
      {"light giant", 1.0, lo, 0.3, 3, Rwdf(0.3, 10)},
      {"light gap", 1.0, lo, 0.1, 2, Rwdf(0.1, 10)},
      {"start of CHeB", theif(5.0), 5.0, 0.7, 4, Rzhef(0.7)},
      {"TPAGB", 1.0, 4.0, 0.8, 6, Rwdf(0.8, 11)},
      {"He HG", 1.0, 4.0, 0.8, 8, Rwdf(0.8, 11)},
      {"He giant above MCh", 1.0, 4.0, 1.6, 9, Rwdf(MCh - 1e-10, 11)},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(rcore(c.age, 99.0, c.M0, c.Mc, c.K), c.want) << c.what;
}

TEST_F(Tides, CoreRadiusDuringCoreHeliumBurning) {
  const double M0 = 5.0, Mc = 0.7, tau = 0.5;
  const double age = theif(M0) + tau * thef(M0);
  const double kap = 0.4 - 0.22 * std::log10(Mc);
  EXPECT_NEAR(rcore(age, M0, M0, Mc, 4), Rzhef(Mc) * (1.0 + kap * tau - kap * std::pow(tau, 6.0)), 1e-14);
  // A core so heavy that kappa would be negative: the plain zero-age helium-star radius.
  EXPECT_DOUBLE_EQ(rcore(age, 60.0, 60.0, 100.0, 4), Rzhef(100.0));
}

TEST_F(Tides, CoreRadiusOnTheEarlyAgb) {
  const double M0 = 10.0;  // its carbon-oxygen core stays below the helium core up to tau = 3
  const double tb = tbagbf(M0), tend = agef(M0, M0, 5);
  const double McHe = Mcbagbf(M0), Lthe = Lthef(McHe), Rzhe = Rzhef(McHe);
  // tau = 3 (age - t_BAGB) / (t_end - t_BAGB): below 1 the luminosity is interpolated in log.
  for (const double tau : {0.4, 1.0, 1.6}) {
    const double age = tb + tau * (tend - tb) / 3.0;
    double L = Lhegbf(McHe, Mcagbf(M0, age));
    if (tau < 1.0) L = Lthe * std::pow(L / Lthe, tau);
    int K = 0;
    EXPECT_NEAR(rcore(age, M0, M0, 0.9, 5), Rhegf(McHe, L, Lthe, Rzhe, K), 1e-12) << tau;
  }
  // tau >= 1 uses the helium-giant luminosity itself.
  const double age = tb + 1.6 * (tend - tb) / 3.0;
  int K = 0;
  EXPECT_DOUBLE_EQ(rcore(age, M0, M0, 0.9, 5), Rhegf(McHe, Lhegbf(McHe, Mcagbf(M0, age)), Lthe, Rzhe, K));
}

TEST_F(Tides, MomentOfInertia) {
  struct Case { double M, Mc, R, Rc; int K; double want; };
  const Case cases[] = {
      {1.0, 0.0, 1.0, 0.0, 1, 0.204596},
      {0.5, 0.0, 0.5, 0.0, 0, 0.204596 * 0.5 * 0.25},
      {2.0, 0.0, 0.3, 0.0, 7, 0.075356 * 2.0 * 0.09},  // naked helium MS: the main-sequence form
      {1.4, 1.4, 1.4e-5, 0.0, 13, 0.075356 * 1.4 * 1.96e-10},
      {5.0, 1.0, 50.0, 0.02, 3, 0.1 * 4.0 * 2500.0 + 0.204596 * 1.0 * 4e-4},
      {5.0, 1.0, 50.0, 0.02, 9, 0.1 * 4.0 * 2500.0 + 0.204596 * 1.0 * 4e-4},
  };
  for (const Case& c : cases) EXPECT_NEAR(inertia(c.M, c.Mc, c.R, c.Rc, c.K), c.want, 1e-14 * c.want) << c.K;
}

TEST_F(Tides, SaturationSpin) {
  EXPECT_EQ(RADS, 3.15576e13);  // 1 rad/s in rad/Myr
  EXPECT_EQ(mag_break0(1.25, 0), 3.15576e19);
  EXPECT_EQ(mag_break0(3.0, 3), 3.15576e19);
  EXPECT_EQ(mag_break0(1.0, 13), 3.15576e19);
  struct Case { double M; double ws; };  // bands including their upper end
  const Case cases[] = {
      {0.1, 1.444e-5 * 0.1 - 5.64e-7},   {0.5, 1.444e-5 * 0.5 - 5.64e-7},  {0.55, 4.84e-5 * 0.55 - 1.744e-5},
      {0.6, 4.84e-5 * 0.6 - 1.744e-5},   {0.7, 2.9e-5 * 0.7 - 5.8e-6},     {0.8, 3.7e-5 * 0.8 - 1.14e-5},
      {0.9, 4.5e-5 * 0.9 - 1.78e-5},     {1.0, 7.3e-5 * 1.0 - 4.3e-5},     {1.1, 0.000139 * 1.1 - 0.000109},
      {1.2, 0.000427 * 1.2 - 0.0004258}, {1.5, 1e6},                       {2.0, 1e6},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(mag_break0(c.M, 1), c.ws * 86400.0 * 1e6 * 365.25) << c.M;
  // Just above each upper end the next band's line holds.
  struct Edge { double M; double slope, icpt; };
  const Edge above[] = {
      {0.5, 4.84e-5, -1.744e-5}, {0.6, 2.9e-5, -5.8e-6},      {0.7, 3.7e-5, -1.14e-5},
      {0.8, 4.5e-5, -1.78e-5},   {0.9, 7.3e-5, -4.3e-5},      {1.0, 0.000139, -0.000109},
      {1.1, 0.000427, -0.0004258},
  };
  for (const Edge& c : above) {
    const double M = std::nextafter(c.M, 3.0);
    EXPECT_EQ(mag_break0(M, 0), (c.slope * M + c.icpt) * 86400.0 * 1e6 * 365.25) << c.M;
  }
  EXPECT_EQ(mag_break0(std::nextafter(1.2, 3.0), 1), 3.15576e19);
}

TEST_F(Tides, SaturationSpinOutsideTheFit) {
  StreamCapture cap;
  const std::string line = "error: donor mass Ma out of range in mag_break0()\n";
  EXPECT_EQ(mag_break0(2.5, 1), 3.15576e19);
  EXPECT_EQ(cap.flushed(), line);  // flushed at once
  EXPECT_EQ(mag_break0(std::nextafter(2.0, 3.0), 0), 3.15576e19);
  EXPECT_DOUBLE_EQ(mag_break0(0.05, 0), (1.444e-5 * 0.1 - 5.64e-7) * RADS);
  EXPECT_EQ(mag_break0(std::nextafter(0.1, 0.0), 1), (1.444e-5 * 0.1 - 5.64e-7) * RADS);
  EXPECT_TRUE(std::isfinite(mag_break0(std::nan(""), 0)));
  EXPECT_EQ(cap.text(), line + line + line + line + line);
}

TEST_F(Tides, BrakingTorqueLaws) {
  const double M = 1.0, R = 1.1;
  MB = 1;
  const double ws = 2e8;
  EXPECT_DOUBLE_EQ(mb_torque(M, R, 1e8, ws), -8.880123679706056e-22 * std::sqrt(R / M) * 1e24);
  EXPECT_DOUBLE_EQ(mb_torque(M, R, ws, ws), -8.880123679706056e-22 * std::sqrt(R / M) * 8e24);
  EXPECT_DOUBLE_EQ(mb_torque(M, R, 4e8, ws), -8.880123679706056e-22 * std::sqrt(R / M) * 4e8 * 4e16);
  MB = 2;
  EXPECT_DOUBLE_EQ(mb_torque(M, R, 1e8, ws), -5.832914747572693e-22 * M * R * R * 1e24);
  MB = 3;
  const double R4 = std::pow(R, 4.0);
  EXPECT_DOUBLE_EQ(mb_torque(M, R, 9.46e7, 0.0), -619.2 * R4);
  // At the saturation spin exactly: the unsaturated form, and both forms meet there.
  EXPECT_DOUBLE_EQ(mb_torque(M, R, 9.46e8, 0.0), -619.2 * R4 * 1000.0);
  EXPECT_NEAR(mb_torque(M, R, std::nextafter(9.46e8, 1e9), 0.0), -619.2 * R4 * 1000.0, 1e-9 * 619.2 * R4 * 1000.0);
  EXPECT_DOUBLE_EQ(mb_torque(M, R, 9.46e9, 0.0), -619.2 * R4 * std::pow(100.0, 1.3) * std::pow(10.0, 1.7));
  EXPECT_EQ(mb_torque(M, R, 0.0, 0.0), 0.0);
  MB = 7;
  EXPECT_EQ(mb_torque(M, R, 1e8, ws), 0.0);
}

TEST_F(Tides, BrakingTimescale) {
  StreamCapture cap;
  const double M = 1.0, R = 1.0, w = 5e8, M2 = 0.8, a = 5.0, L = 1.0;
  EXPECT_EQ(tmbf(M, R, w, M2, a, L, 7), 1e25);
  EXPECT_EQ(tmbf(3.0, 2.0, w, M2, a, 80.0, 1), 1e25);
  MB = 3;
  const double J = M * M2 * std::sqrt(G_myr * a / (M + M2));
  EXPECT_DOUBLE_EQ(tmbf(M, R, w, M2, a, L, 1), -J / mb_torque(M, R, w, mag_break0(M, 1)));
  EXPECT_GT(tmbf(M, R, w, M2, a, L, 1), 0.0);
  EXPECT_EQ(cap.text(), "");
  MB = 4;
  EXPECT_EQ(tmbf(M, R, w, M2, a, L, 1), 1e25);
  EXPECT_EQ(cap.flushed(), "error: unknown case in tmbf(), iidd_old: 77\n");  // flushed at once
  EXPECT_EQ(cap.text(), "error: unknown case in tmbf(), iidd_old: 77\n");
}

TEST_F(Tides, OldSynchronisationTimescale) {
  const double M = 1.2, M2 = 1.0, a = 30.0, I = 20.0, kT = 0.5, R = 8.0, L = 30.0;
  // Compact stars and a vanishing torque: 1e25.
  EXPECT_EQ(tide_t_old(1.4, M2, a, 0.0, 0.0, 1e-10, 1.0, 1e-5, 1e-3, 13), 1e25);
  const double om = std::sqrt(G_myr * (M + M2)) * std::pow(a, -1.5);
  EXPECT_EQ(tide_t_old(M, M2, a, 0.0, om, I, kT, R, L, 3), 1e25);
  // Circular, non-rotating convective giant: every Hut factor 1.
  const double rg = std::sqrt(I / M) / R;
  const double T = 3.0 * I * kT * std::pow(M2 / M, 2.0) * std::pow(R / a, 6.0) * om / (rg * rg);
  const double J = M * M2 * std::sqrt(G_myr * a / (M + M2));
  EXPECT_NEAR(tide_t_old(M, M2, a, 0.0, 0.0, I, kT, R, L, 3), -J / T, 1e-12 * J / T);
  // Eccentric: the factors in e^2 and sqrt(1 - e^2) of J.
  const double e = 0.3, e2 = e * e;
  const double f2 = 1 + 7.5 * e2 + 5.625 * e2 * e2 + 0.3125 * e2 * e2 * e2, f5 = 1 + 3 * e2 + 0.375 * e2 * e2;
  const double w = 0.5 * om;
  const double Te = (f2 - std::pow(1 - e2, 1.5) * f5 * w / om) * std::pow(1 - e2, -6.0) * 3.0 * I * kT *
                    std::pow(M2 / M, 2.0) * std::pow(R / a, 6.0) * om / (rg * rg);
  EXPECT_NEAR(tide_t_old(M, M2, a, e, w, I, kT, R, L, 3), -std::sqrt(1 - e2) * J / Te, 1e-12 * J / Te);
}

TEST_F(Tides, OldSynchronisationTimescaleTakesHutsPolynomialsAsWritten) {
  // f2 = 1 + 7.5 e^2 + 5.625 e^4 + 0.3125 e^6 with e^6 = e^4 e^2, the same polynomial as the
  // orbit integration; at this e the coefficient applied to e^4 first gives another last bit.
  const double M = 1.2, M2 = 1.0, a = 30.0, I = 20.0, kT = 0.5, R = 8.0, L = 30.0, e = 0.805;
  const double e2 = e * e, e4 = e2 * e2, e6 = e4 * e2;
  ASSERT_NE(1.0 + 7.5 * e2 + 5.625 * e4 + 0.3125 * e6, 1.0 + 7.5 * e2 + 5.625 * e4 + 0.3125 * e4 * e2);
  const double f2 = 1.0 + 7.5 * e2 + 5.625 * e4 + 0.3125 * e6, f5 = 1.0 + 3.0 * e2 + 0.375 * e4;
  const double om = std::sqrt(G_myr * (M + M2)) * std::pow(a, -1.5), w = 0.5 * om;
  const double rg = std::sqrt(I / M) / R, q = M2 / M;
  const double T = (f2 - std::pow(1.0 - e2, 1.5) * f5 * w / om) * std::pow(1.0 - e2, -6.0) * 3.0 * I * kT * (q * q) *
                   std::pow(R / a, 6.0) * om / (rg * rg);
  const double J = std::sqrt(1.0 - e2) * M * M2 * std::sqrt(G_myr * a / (M + M2));
  EXPECT_EQ(tide_t_old(M, M2, a, e, w, I, kT, R, L, 3), -J / T);
}

}  // namespace
