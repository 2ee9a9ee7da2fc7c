// Tests of the orbit and spin integration: the small orbit functions, Peters' inspiral time and
// decay (closed forms against the integration and the synchronised solution), angular-momentum
// conservation under tides, tidal spin-up, wind widening, the tidal-lock counter, the mass-loss
// angular momentum, and every status path (remnant step, no bracket, forced contact, failure).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "binary/orbit.h"
#include "binary/orbit_detail.h"
#include "binary/roche.h"
#include "binary/tides.h"
#include "numerics/ode.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

constexpr double G_day = 2938.408721;
constexpr double G_myr = 2938.408721 * (3.6525e8 * 3.6525e8);
constexpr double c_myr = 13593198857139.902;

class Orbit : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    set_metallicity(0.02);
    set_conv_limits();
    iidd_old = 42;
    idum_run = -17;
  }
};

star_rec star(int K, double M, double R, double L, double Mc = 0.0, double w = 0.0) {
  star_rec s = init_star(M, R, w);
  s.K = K;
  s.L = L;
  s.Mc = Mc;
  s.age = 1.0;
  return s;
}

sys_rec system_of(const star_rec& A, const star_rec& B, double a, double e, double t, double dt) {
  sys_rec S = init_binary(A, B, a, e, 1);
  S.t = t;
  S.dt = dt;
  S.mttype = 0;
  return set_rl(S);
}

double jorb(double MA, double MB, double a) { return MA * MB * std::sqrt(G_myr * a / (MA + MB)); }
double omega(double M, double a) { return std::sqrt(G_myr * M) * std::pow(a, -1.5); }
// Peters' constant of the circular decay: d(a^4)/dt = -kgw.
double kgw(double MA, double MB) {
  return 51.2 * std::pow(G_myr, 3.0) * (MA + MB) * MA * MB / std::pow(c_myr, 5.0);
}
// Peters' invariant of the eccentric decay.
double peters_c0(double a, double e) {
  return a * (1.0 - e * e) / (std::pow(e, 12.0 / 19.0) * std::pow(1.0 + 121.0 / 304.0 * e * e, 870.0 / 2299.0));
}

// ---------------------------------------------------------------------------------------------
// Small orbit functions.

TEST_F(Orbit, AngularVelocityPeriodAndBreakUp) {
  sys_rec S = system_of(star(1, 1.0, 1.0, 1.0), star(1, 3.0e-6, 0.01, 0.0), 215.032, 0.0, 0.0, 1.0);
  EXPECT_NEAR(porb(S), 365.25, 0.5);  // the Earth's year at 1 AU
  EXPECT_NEAR(porb(S) * worbf(S), 6.2831853072 * 3.6525e8, 1e-9 * 6.2831853072 * 3.6525e8);
  EXPECT_DOUBLE_EQ(worbf(S), std::sqrt(G_myr * (1.0 + 3.0e-6)) * std::pow(215.032, -1.5));
  EXPECT_NEAR(wkep(1.0 + 3.0e-6, 215.032), worbf(S), 1e-12 * worbf(S));
  EXPECT_DOUBLE_EQ(wkep(1.4, 2.0), std::sqrt(G_myr * 1.4 / 8.0));
}

TEST_F(Orbit, TotalAngularMomentum) {
  sys_rec S = system_of(star(1, 1.0, 1.0, 1.0), star(1, 0.5, 0.5, 0.1), 10.0, 0.3, 0.0, 1.0);
  S.A.Imom = 0.2;
  S.A.w = 100.0;
  S.B.Imom = 0.03;
  S.B.w = -5.0;
  EXPECT_DOUBLE_EQ(jtot(S), jorb(1.0, 0.5, 10.0) + 20.0 - 0.15);  // no eccentricity factor
}

TEST_F(Orbit, CircularisationSynchronisationAndRemnantSpins) {
  sys_rec S = system_of(star(3, 1.0, 5.0, 10.0, 0.3, 7.0), star(13, 1.4, 1e-5, 0.0, 1.4, 9e9), 40.0, 0.25, 0.0,
                        1.0);
  const sys_rec C = circ_peri(S);
  EXPECT_EQ(C.a, 30.0);
  EXPECT_EQ(C.e, 0.0);
  const sys_rec Y = sync_spins(C);
  EXPECT_EQ(Y.A.w, worbf(C));
  EXPECT_EQ(Y.B.w, 9e9);
  const sys_rec Z = zero_co_spin(Y);
  EXPECT_EQ(Z.A.w, Y.A.w);
  EXPECT_EQ(Z.B.w, 0.0);
}

TEST_F(Orbit, DarwinInstability) {
  sys_rec S = system_of(star(3, 1.0, 5.0, 10.0, 0.3), star(1, 1.0, 1.0, 1.0), 20.0, 0.0, 0.0, 1.0);
  const double J = jorb(1.0, 1.0, 20.0);
  S.A.Imom = 10.0;
  S.A.w = J / 30.0;  // spins hold exactly a third of the orbital momentum
  S.B.Imom = 0.0;
  EXPECT_EQ(darwin_unstable(S), 0);  // detached: never, whatever the spins
  S.A.w = 1e30;
  EXPECT_EQ(darwin_unstable(S), 0);
  S.A.R = S.A.Rl * 1.001;
  S.A.w = J / 30.0;
  EXPECT_EQ(darwin_unstable(S), 1);
  S.A.w = 0.999 * J / 30.0;
  EXPECT_EQ(darwin_unstable(S), 0);
}

TEST_F(Orbit, SpinCapAtBreakUp) {
  sys_rec S = system_of(star(1, 1.0, 1.0, 1.0), star(13, 1.4, 1e-5, 0.0, 1.4), 10.0, 0.0, 0.0, 1.0);
  struct Case { double w; double dMmt; int mttype; double Rcap; int counted; };
  const double Rl = S.A.Rl;
  const Case cases[] = {
      {wkep(1.0, 1.0), 0.0, 0, 1.0, 0},            // exactly at break-up: unchanged, not counted
      {2.0 * wkep(1.0, 1.0), 0.0, 0, 1.0, 1},
      {2.0 * wkep(1.0, 1.0), 1.0, 1, 1.0, 1},      // stable transfer: own radius
      {wkep(1.0, 1.01 * Rl) * 1.5, 1.0, 4, 1.01 * Rl, 1},  // thermal donor: 1.01 Rl
      {wkep(1.0, 1.0) * 0.5, 1e-10, 4, 1.0, 0},
  };
  for (const Case& c : cases) {
    sys_rec T = S;
    T.A.w = c.w;
    T.A.dMmt = c.dMmt;
    T.mttype = c.mttype;
    T.A.flagbr = 3;
    const sys_rec R = limit_spin(T);
    EXPECT_EQ(R.A.flagbr, 3 + c.counted) << c.w;
    EXPECT_EQ(R.A.w, c.counted ? wkep(1.0, c.Rcap) : c.w) << c.w;
  }
  // Remnants are capped too.
  S.B.w = 2.0 * wkep(1.4, 1e-5);
  EXPECT_EQ(limit_spin(S).B.w, wkep(1.4, 1e-5));
  EXPECT_EQ(limit_spin(S).B.flagbr, 1);
}

// ---------------------------------------------------------------------------------------------
// Inspiral time.

TEST_F(Orbit, ConstantsOfTheInspiralTime) {
  // 1623740364301.23 is 64 G^3 (G in Rsun^3 Msun^-1 day^-2) to the digits printed.
  EXPECT_NEAR(64.0 * std::pow(G_day, 3.0), 1623740364301.23, 0.005);
  // The circular time built from 64 G^3 and c in Rsun/day, in Myr.
  sys_rec S = system_of(star(13, 1.4, 1e-5, 0.0, 1.4), star(14, 7.0, 3e-5, 0.0, 7.0), 6.0, 0.0, 0.0, 1.0);
  const double c = 37216.235736120005;
  const double beta = 64.0 * std::pow(G_day, 3.0) * 1.4 * 7.0 * 8.4 / (5.0 * std::pow(c, 5.0));
  EXPECT_NEAR(t_gw_merger(S), std::pow(6.0, 4.0) / (4.0 * beta) / 3.6525e8, 1e-14 * t_gw_merger(S));
}

TEST_F(Orbit, InspiralTimeOfACircularOrbit) {
  sys_rec S = system_of(star(13, 1.4, 1e-5, 0.0, 1.4), star(13, 1.3, 1e-5, 0.0, 1.3), 3.0, 0.0, 0.0, 1.0);
  const double c = 37216.235736120005;
  const double beta = 1623740364301.23 * 1.4 * 1.3 * 2.7 / (5.0 * std::pow(c, 5.0));
  EXPECT_DOUBLE_EQ(t_gw_merger(S), std::pow(3.0, 4.0) / (4.0 * beta) / 3.6525e8);
  // The same time in the integration's units (Rsun, Myr).
  // The same time in the integration's units (Rsun, Myr); its speed of light is 2.3e-6 lower than
  // the one in Rsun/day, so the two times differ by 5 times that.
  EXPECT_NEAR(t_gw_merger(S), std::pow(3.0, 4.0) / kgw(1.4, 1.3), 1.3e-5 * t_gw_merger(S));
  // A nearly circular orbit tends to the circular time.
  const double Tc = t_gw_merger(S);
  S.e = 5e-11;
  EXPECT_EQ(t_gw_merger(S), Tc);
  S.e = 1e-3;
  EXPECT_NEAR(t_gw_merger(S), Tc, 1e-5 * Tc);
}

TEST_F(Orbit, InspiralTimeOfAnEccentricOrbit) {
  sys_rec S = system_of(star(13, 1.4, 1e-5, 0.0, 1.4), star(14, 10.0, 4e-5, 0.0, 10.0), 50.0, 0.0, 0.0, 1.0);
  const double Tc = t_gw_merger(S);
  // Against the fit Tc (1 - e^2)^3.5 (1 + 0.27 e^10 + 0.33 e^20 + 0.2 e^1000) of Peters' integral.
  for (const double e : {0.3, 0.5, 0.9, 0.99, 0.999}) {
    S.e = e;
    const double fit = Tc * std::pow(1.0 - e * e, 3.5) *
                       (1.0 + 0.27 * std::pow(e, 10.0) + 0.33 * std::pow(e, 20.0) + 0.2 * std::pow(e, 1000.0));
    EXPECT_NEAR(t_gw_merger(S) / fit, 1.0, 0.03) << e;
  }
  // Capped at e = 0.9999.
  S.e = 0.9999;
  const double T4 = t_gw_merger(S);
  S.e = 0.99995;
  EXPECT_EQ(t_gw_merger(S), T4);
  S.e = 1.0;
  EXPECT_EQ(t_gw_merger(S), T4);
}

TEST_F(Orbit, InspiralIntegrand) {
  EXPECT_EQ(tmerge_integrand(0.0), 0.0);
  const double e = 0.6;
  EXPECT_DOUBLE_EQ(tmerge_integrand(e), std::pow(e, 29.0 / 19.0) *
                                            std::pow(1.0 + 121.0 / 304.0 * e * e, 1181.0 / 2299.0) /
                                            std::pow(1.0 - e * e, 1.5));
}

// ---------------------------------------------------------------------------------------------
// Right-hand sides.

void derivs(double* y, double* d, double kTA, double kTB, double MA, double MB, double dMwA, double dMwB, double IA,
            double IB, double RA, double RB, double LA, double LB, int KA, int KB, int mbA = 0, int mbB = 0,
            double wsA = 0.0, double wsB = 0.0) {
  const orb_args args = {kTA, kTB, MA, MB, dMwA, dMwB, IA, IB, RA, RB, 0.0, 0.0, wsA, wsB, LA, LB, KA, KB, mbA, mbB};
  orb_derivs(0.0, y, d, &args);
}

TEST_F(Orbit, GravitationalRadiationRates) {
  double y[5] = {0.0, 2.0, 0.0, 0.0, 0.0};
  double d[5];
  derivs(y, d, 0.0, 0.0, 0.6, 0.8, 0.0, 0.0, 1e-6, 1e-6, 0.01, 0.01, 1e-3, 1e-3, 11, 11);
  const double Xgw = std::pow(G_myr, 3.0) * 1.4 * 0.6 * 0.8 / (std::pow(c_myr, 5.0) * 8.0);
  EXPECT_DOUBLE_EQ(d[1], -12.8 * Xgw);
  EXPECT_EQ(d[2], 0.0);  // circular stays circular
  EXPECT_EQ(d[3], 0.0);
  EXPECT_EQ(d[4], 0.0);
  // Eccentric: Peters' de/da.
  for (const double e : {0.1, 0.5, 0.9}) {
    y[2] = e;
    derivs(y, d, 0.0, 0.0, 0.6, 0.8, 0.0, 0.0, 1e-6, 1e-6, 0.01, 0.01, 1e-3, 1e-3, 11, 11);
    const double e2 = e * e;
    const double want = 19.0 / 12.0 * e * (1.0 - e2) * (1.0 + 121.0 / 304.0 * e2) /
                        (2.0 * (1.0 + 73.0 / 24.0 * e2 + 37.0 / 96.0 * e2 * e2));
    EXPECT_NEAR(d[2] / d[1], want, 1e-7 * want) << e;
  }
}

TEST_F(Orbit, NearlyCircularOrbitUsesUnitHutPolynomials) {
  // Below e = 1e-10 e^2 is taken as 0: every rate but the eccentricity's equals the circular one,
  // and de/dt is only the tiny terms proportional to e.
  const double MA = 1.5, MB = 1.0, a = 25.0;
  double y0[5] = {0.0, a, 0.0, 0.3 * omega(MA + MB, a), 1.7 * omega(MA + MB, a)};
  double y1[5] = {0.0, a, 5e-11, y0[3], y0[4]};
  double d0[5], d1[5];
  derivs(y0, d0, 2.0, 0.5, MA, MB, 1e-4, 0.0, 5.0, 0.08, 8.0, 1.0, 30.0, 1.0, 3, 1);
  derivs(y1, d1, 2.0, 0.5, MA, MB, 1e-4, 0.0, 5.0, 0.08, 8.0, 1.0, 30.0, 1.0, 3, 1);
  EXPECT_EQ(d1[1], d0[1]);
  EXPECT_EQ(d1[3], d0[3]);
  EXPECT_EQ(d1[4], d0[4]);
  EXPECT_EQ(d0[2], 0.0);
  EXPECT_NE(d1[2], 0.0);
  EXPECT_LT(std::fabs(d1[2]), 1e-6);
}

TEST_F(Orbit, RemnantsWithoutMomentOfInertiaKeepTheirSpin) {
  double y[5] = {0.0, 2.0, 0.0, 5.0, 7.0};
  double d[5];
  derivs(y, d, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.1, 0.0, 1.0, 0.0, 1.0, 0.0, 13, 15);
  EXPECT_EQ(d[3], 0.0);
  EXPECT_EQ(d[4], 0.0);
}

TEST_F(Orbit, WindWidening) {
  double y[5] = {0.0, 30.0, 0.2, 0.0, 0.0};
  double d[5], d0[5];
  derivs(y, d0, 0.0, 0.0, 2.0, 1.0, 0.0, 0.0, 0.1, 0.1, 1.0, 1.0, 10.0, 1.0, 13, 13);
  derivs(y, d, 0.0, 0.0, 2.0, 1.0, 1e-3, 2e-3, 0.1, 0.1, 1.0, 1.0, 10.0, 1.0, 13, 13);
  EXPECT_DOUBLE_EQ(d[1] - d0[1], 30.0 * 3e-3 / 3.0);
  EXPECT_EQ(d[2], d0[2]);
}

TEST_F(Orbit, TidesExchangeAngularMomentumOnACircularOrbit) {
  // A convective giant below synchronism and a main-sequence companion: the orbit gives what the
  // spins gain (radiative gyration radius 0.1 for the 3 Msun star does not conserve it exactly,
  // so both take the convective form here: a cool giant and a solar-type star).
  const double MA = 1.5, MB = 1.0, a = 25.0, RA = 8.0, RB = 1.0, IA = 5.0, IB = 0.08;
  double y[5] = {0.0, a, 0.0, 0.3 * omega(MA + MB, a), 1.7 * omega(MA + MB, a)};
  double d[5], g[5];
  derivs(y, d, 2.0, 0.5, MA, MB, 0.0, 0.0, IA, IB, RA, RB, 30.0, 1.0, 3, 1);
  derivs(y, g, 0.0, 0.0, MA, MB, 0.0, 0.0, IA, IB, RA, RB, 30.0, 1.0, 3, 1);  // radiation only
  const double dJorb = jorb(MA, MB, a) * (d[1] - g[1]) / (2.0 * a);
  EXPECT_GT(d[3], 0.0);  // sub-synchronous star spun up
  EXPECT_LT(d[4], 0.0);  // super-synchronous star spun down
  EXPECT_NEAR(dJorb + IA * d[3] + IB * d[4], 0.0, 1e-12 * IA * d[3]);
  EXPECT_EQ(d[2], 0.0);
}

TEST_F(Orbit, HutsEquationsConserveAngularMomentumAtAnyEccentricity) {
  // With gyration radii from the moments of inertia (convective stars), what the tides take from
  // the orbit, d/dt of mu sqrt(G M a (1 - e^2)), the spins gain: every coefficient of f1 to f5,
  // of the three rates and of Omega enters (0.61111111 stands for 11/18 to eight digits).
  const double MA = 1.5, MB = 1.0, a = 25.0, RA = 8.0, RB = 1.0, IA = 5.0, IB = 0.08;
  for (const double e : {0.1, 0.4, 0.7, 0.9}) {
    double y[5] = {0.0, a, e, 0.3 * omega(MA + MB, a), 1.7 * omega(MA + MB, a)};
    double d[5], g[5];
    derivs(y, d, 2.0, 0.5, MA, MB, 0.0, 0.0, IA, IB, RA, RB, 30.0, 1.0, 3, 1);
    derivs(y, g, 0.0, 0.0, MA, MB, 0.0, 0.0, IA, IB, RA, RB, 30.0, 1.0, 3, 1);  // radiation only
    const double J = jorb(MA, MB, a) * std::sqrt(1.0 - e * e);
    const double dJorb = J * ((d[1] - g[1]) / (2.0 * a) - e * (d[2] - g[2]) / (1.0 - e * e));
    EXPECT_NEAR(dJorb + IA * d[3] + IB * d[4], 0.0, 1e-8 * IA * std::fabs(d[3])) << e;
  }
}

TEST_F(Orbit, TidalAndBrakingRatesOfOneStar) {
  // Star A alone under tides (its companion a neutron star), against the rates as written; the
  // gyration radius is 0.31622777 for a radiative envelope, else sqrt(I / M) / R.
  MB = 3;
  const double MB_ = 1.4, a = 12.0, e = 0.3, RA = 2.0, IA = 0.6, kT = 0.7, w = 2e8;
  struct Case { double MA, LA; int KA; int radiative; };
  const Case cases[] = {{3.0, 80.0, 1, 1}, {1.0, 1.0, 1, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(radiative_env(c.MA, c.KA, c.LA, RA), c.radiative);
    double y[5] = {0.0, a, e, w, 5.0};
    double d[5], g[5];
    derivs(y, d, kT, 0.0, c.MA, MB_, 0.0, 0.0, IA, 1e-10, RA, 1e-5, c.LA, 1e-3, c.KA, 13, 1, 0, 1e12, 0.0);
    derivs(y, g, 0.0, 0.0, c.MA, MB_, 0.0, 0.0, IA, 1e-10, RA, 1e-5, c.LA, 1e-3, c.KA, 13, 0, 0, 1e12, 0.0);
    const double e2 = e * e, e4 = e2 * e2, e6 = e4 * e2;
    const double f1 = 1.0 + 15.5 * e2 + 31.875 * e4 + 11.5625 * e6 + 0.390625 * (e4 * e4);
    const double f2 = 1.0 + 7.5 * e2 + 5.625 * e4 + 0.3125 * e6;
    const double f3 = 1.0 + 3.75 * e2 + 1.875 * e4 + 0.078125 * e6;
    const double f4 = 1.0 + 1.5 * e2 + 0.125 * e4;
    const double f5 = 1.0 + 3.0 * e2 + 0.375 * e4;
    const double om = omega(c.MA + MB_, a), Om = w / om, q = MB_ / c.MA, se = 1.0 - e2;
    const double rg = c.radiative ? 0.31622777 : std::sqrt(IA / c.MA) / RA;
    const double T = IA * 3.0 * kT * (q * q) * std::pow(RA / a, 6.0) * om * std::pow(se, -6.0) *
                     (f2 - std::pow(se, 1.5) * f5 * Om) / (rg * rg);
    const double ad = -6.0 * kT * q * (1.0 + q) * std::pow(RA / a, 8.0) * a * std::pow(se, -7.5) *
                      (f1 - std::pow(se, 1.5) * f2 * Om);
    const double ed = -27.0 * kT * q * (1.0 + q) * std::pow(RA / a, 8.0) * e * std::pow(se, -6.5) *
                      (f3 - 0.61111111 * std::pow(se, 1.5) * f4 * Om);
    const double tau = mb_torque(c.MA, RA, w, 1e12);
    EXPECT_DOUBLE_EQ(d[1] - g[1], ad) << c.MA;
    EXPECT_DOUBLE_EQ(d[2] - g[2], ed) << c.MA;
    EXPECT_DOUBLE_EQ(d[3], (tau + T) / IA) << c.MA;
    EXPECT_EQ(g[3], 0.0);
    EXPECT_EQ(d[4], 0.0);  // no tide and no braking on the neutron star
  }
}

TEST_F(Orbit, GravitationalRadiationRatesOfAnEccentricOrbit) {
  const double MA = 1.4, MB = 1.3, a = 3.0, e = 0.5;
  double y[5] = {0.0, a, e, 0.0, 0.0};
  double d[5];
  derivs(y, d, 0.0, 0.0, MA, MB, 0.0, 0.0, 1e-10, 1e-10, 1e-5, 1e-5, 1e-3, 1e-3, 13, 13);
  const double Xgw = std::pow(G_myr, 3.0) * (MA + MB) * MA * MB / (std::pow(c_myr, 5.0) * std::pow(a, 3.0));
  const double e2 = e * e;
  EXPECT_DOUBLE_EQ(d[1], -12.8 * Xgw * (1.0 + 3.0416667 * e2 + 0.38541667 * e2 * e2) / std::pow(1.0 - e2, 3.5));
  EXPECT_DOUBLE_EQ(d[2], -20.266667 * Xgw * e * (1.0 + 0.39802632 * e2) / (a * std::pow(1.0 - e2, 2.5)));
}

TEST_F(Orbit, PetersDecayIntegrated) {
  const double MA = 0.6, MB = 0.8, a0 = 0.1;
  const double tgw = std::pow(a0, 4.0) / kgw(MA, MB);
  double y[5] = {0.0, a0, 0.0, 0.0, 0.0};
  int nok = 0, nbad = 0;
  const orb_args args = {0.0, 0.0, MA, MB, 0.0, 0.0, 1e-6, 1e-6, 1e-4, 1e-4, 0.0, 0.0, 0.0, 0.0, 1e-3, 1e-3, 11, 11, 0, 0};
  const lobe_args lobes = {MA, MB, 1e-4, 1e-4};
  const int r =
      odeint1(y, 4, 0.0, 0.9 * tgw, 0.001, 1e-3 * tgw, 0.0, &nok, &nbad, orb_derivs, rkqs1, &args, lobe_reached, &lobes);
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(y[1], a0 * std::pow(0.1, 0.25), 1e-4 * a0);
}

// ---------------------------------------------------------------------------------------------
// orb_change.

TEST_F(Orbit, PetersDecayOfACircularWhiteDwarfPairBySynchronisedSolution) {
  const double MA = 0.6, MB = 0.8, a0 = 0.1;
  const double tgw = std::pow(a0, 4.0) / kgw(MA, MB);
  const double dt = 0.01 * tgw;
  sys_rec S = system_of(star(11, MA, 0.012, 1e-3, MA, 3.0), star(11, MB, 0.01, 1e-3, MB, 4.0), a0, 0.0, 100.0, dt);
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.A.nsync, 1000.0);  // compact stars lock at once
  EXPECT_EQ(R.B.nsync, 1000.0);
  // One explicit step of the angular-momentum loss: J1 = J0 (1 - dt / (8 tgw)).
  const double euler = a0 * std::pow(1.0 - dt / (8.0 * tgw), 2.0);
  EXPECT_NEAR(R.a, euler, 2e-6 * a0);
  EXPECT_NEAR(R.a, a0 * std::pow(1.0 - dt / tgw, 0.25), 2e-5 * a0);
  EXPECT_EQ(R.A.w, 3.0);  // compact spins are kept
  EXPECT_EQ(R.B.w, 4.0);
  EXPECT_EQ(R.e, 0.0);
}

TEST_F(Orbit, PetersDecayOfAnEccentricPairByIntegration) {
  const double MA = 1.4, MB = 1.3, a0 = 2.0, e0 = 0.5;
  sys_rec S = system_of(star(13, MA, 1e-5, 0.0, MA), star(13, MB, 1e-5, 0.0, MB), a0, e0, 10.0, 1.0);
  const double T0 = t_gw_merger(S);
  S.dt = 0.2 * T0;
  S.t = 10.0 + S.dt;
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.A.nsync, -1.0);
  EXPECT_LT(R.e, e0);
  EXPECT_LT(R.a, a0);
  EXPECT_NEAR(peters_c0(R.a, R.e), peters_c0(a0, e0), 2e-4 * peters_c0(a0, e0));
  EXPECT_NEAR(t_gw_merger(R), T0 - S.dt, 3e-3 * T0);
}

// A cool giant below synchronism with a neutron star: no braking, no wind.
sys_rec giant_ns(double dt, double wA) {
  star_rec A = star(3, 1.5, 10.0, 40.0, 0.3, wA);
  star_rec B = star(13, 1.4, 1e-5, 1e-3, 1.4, 1e3);
  return system_of(A, B, 100.0, 0.0, 1e4 + dt, dt);
}

TEST_F(Orbit, TidesConserveTotalAngularMomentum) {
  MB = 0;  // no braking law
  for (const double dt : {0.01, 1.0, 30.0, 1000.0}) {
    sys_rec S = giant_ns(dt, 0.0);
    S.A.Imom = inertia(1.5, 0.3, 10.0, rcore(S.A.age, 1.5, 1.5, 0.3, 3), 3);
    const double J0 = jtot(S);
    const sys_rec R = orb_change(S, S);
    ASSERT_EQ(R.orbstat, ORB_OK) << dt;
    EXPECT_GT(R.A.kT, 0.0);
    EXPECT_EQ(R.B.kT, 0.0);
    EXPECT_NEAR(jtot(R), J0, 1e-6 * J0) << dt;
    EXPECT_EQ(R.B.w, 1e3);  // no torque on the neutron star
    EXPECT_LT(R.a, S.a);
  }
}

TEST_F(Orbit, TidesSpinUpANonRotatingStarTowardSynchronism) {
  MB = 0;
  double wprev = 0.0;
  for (const double dt : {0.003, 0.01, 0.03, 0.1, 1.0}) {
    sys_rec S = giant_ns(dt, 0.0);
    const sys_rec R = orb_change(S, S);
    ASSERT_EQ(R.orbstat, ORB_OK);
    const double w = worbf(R);
    EXPECT_GT(R.A.w, wprev) << dt;
    EXPECT_LE(R.A.w, w * (1.0 + 1e-6)) << dt;
    wprev = R.A.w;
  }
  EXPECT_NEAR(wprev, worbf(orb_change(giant_ns(1.0, 0.0), giant_ns(1.0, 0.0))), 1e-3 * wprev);
}

TEST_F(Orbit, WindSpinLossAndWidening) {
  MB = 0;
  // A 2 Msun main-sequence star (radiative, not braked) losing mass far from a neutron star:
  // tides and radiation are negligible, so the orbit widens as a exp(dMw dt / M) (masses fixed
  // over the step) and the spin keeps what the wind left it.
  star_rec A = star(1, 2.0, 1.6, 16.0, 0.0, 500.0);
  A.dMwind = 1e-3;
  const double I = inertia(2.0, 0.0, 1.6, 0.0, 1);
  A.Imom = 1.1 * I;  // the star expanded over the step
  star_rec B = star(13, 1.4, 1e-5, 1e-3, 1.4, 0.0);
  const double dt = 50.0, a0 = 1e4;
  sys_rec S = system_of(A, B, a0, 0.0, 100.0 + dt, dt);
  sys_rec P = S;
  P.A.R = 1.5;
  const sys_rec R = orb_change(S, P);
  ASSERT_EQ(R.orbstat, ORB_OK);
  const double r = (1.5 + 1.6) / 2.0;
  const double w1 = (1.1 * I * 500.0 - (2.0 / 3.0) * r * r * 1e-3 * dt * 500.0) / I;
  EXPECT_NEAR(R.A.w, w1, 1e-9 * w1);
  EXPECT_NEAR(R.a, a0 * std::exp(1e-3 * dt / 3.4), 1e-6 * a0);
  EXPECT_EQ(R.A.Imom, I);
  // A spin the wind would make negative stops at 0.
  S.A.dMwind = 1.0;
  EXPECT_LT(orb_change(S, P).A.w, 1e-20);  // then only the vanishing tide of this wide orbit
}

TEST_F(Orbit, StepAfterARemnantFormedOrACommonEnvelope) {
  sys_rec S = system_of(star(3, 1.5, 10.0, 40.0, 0.3, 7.0), star(1, 1.0, 1.0, 1.0, 0.0, 9.0), 80.0, 0.9995, 5.0, 1.0);
  S.A.kT = S.B.kT = 3.0;
  S.A.nsync = 4.0;
  S.B.nsync = 5.0;
  S.B.Imom = 0.5;
  sys_rec P = S;
  P.A.K = -1;
  const sys_rec R = orb_change(S, P);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.e, 0.999);
  EXPECT_EQ(R.a, 80.0);
  EXPECT_EQ(R.A.Imom, inertia(1.5, 0.3, 10.0, rcore(1.0, 1.5, 1.5, 0.3, 3), 3));
  EXPECT_EQ(R.B.Imom, 0.5);  // only the star that formed its remnant
  EXPECT_EQ(R.A.kT, 0.0);
  EXPECT_EQ(R.B.kT, 0.0);
  EXPECT_EQ(R.A.w, 7.0);
  EXPECT_EQ(R.B.w, 9.0);
  EXPECT_EQ(R.A.nsync, 4.0);
  EXPECT_EQ(R.B.nsync, 5.0);
  // After a common envelope both are refreshed.
  S.ce = 1;
  const sys_rec C = orb_change(S, S);
  EXPECT_EQ(C.orbstat, ORB_OK);
  EXPECT_EQ(C.B.Imom, inertia(1.0, 0.0, 1.0, 0.0, 1));
  EXPECT_EQ(C.A.Imom, R.A.Imom);
}

TEST_F(Orbit, EccentricityRounding) {
  // Integration path: two 2 Msun main-sequence stars, not spinning.
  sys_rec S = system_of(star(1, 2.0, 1.6, 16.0), star(1, 2.0, 1.6, 16.0), 50.0, 5e-5, 11.0, 1.0);
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.e, 0.0);
  // A wide compact pair at e = 0.9995 leaves at 0.999 (radiation changes nothing measurable).
  sys_rec W = system_of(star(11, 0.6, 0.01, 1e-3, 0.6), star(11, 0.7, 0.01, 1e-3, 0.7), 1e5, 0.9995, 11.0, 1.0);
  const sys_rec X = orb_change(W, W);
  EXPECT_EQ(X.orbstat, ORB_OK);
  EXPECT_NEAR(X.e, 0.999, 1e-12);
}

TEST_F(Orbit, EccentricityCapOnEveryPath) {
  // e = 0.9995 on entry leaves at 0.999 whatever the path that keeps e.
  StreamCapture cap;
  MB = 0;
  Beta = 1.0;
  // Remnant step.
  sys_rec S = system_of(star(3, 1.5, 10.0, 40.0, 0.3, 7.0), star(1, 1.0, 1.0, 1.0), 80.0, 0.9995, 5.0, 1.0);
  sys_rec P = S;
  P.B.K = -1;
  EXPECT_EQ(orb_change(S, P).e, 0.999);
  // Transfer without a synchronised solution.
  star_rec A = star(1, 1.0, 1.0, 1.0, 0.0, 3.0);
  A.dMmt = 10.0;
  S = system_of(A, star(1, 1.0, 0.9, 0.8, 0.0, 4.0), 10.0, 0.9995, 2.0, 1.0);
  S.mttype = MT_STABLE;
  sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_NOSYNC_MT);
  EXPECT_EQ(R.e, 0.999);
  // Transfer with a synchronised solution.
  A.dMmt = 1e-2;
  star_rec B = star(1, 0.8, 0.8, 0.4);
  B.dMmt = -4e-3;
  S = system_of(A, B, 5.0, 0.9995, 3.0, 1.0);
  S.mttype = MT_STABLE;
  R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.A.w, worbf(R));
  EXPECT_EQ(R.e, 0.999);
  // Failed integration.
  S = system_of(star(1, 1.0, 0.0, 1.0, 0.0, std::nan("")), star(1, 0.8, 0.7, 0.4), 3.0, 0.9995, 3.0, 1.0);
  S.A.R = 1.05 * S.A.Rl;
  R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_FAIL);
  EXPECT_EQ(R.e, 0.999);
}

TEST_F(Orbit, EccentricityRoundingBoundary) {
  // e < 1e-4 becomes 0; 1e-4 itself stays (seen on the path that leaves e as it is).
  MB = 0;
  Beta = 1.0;
  for (const double e : {1e-4, std::nextafter(1e-4, 0.0)}) {
    star_rec A = star(1, 1.0, 1.0, 1.0, 0.0, 3.0);
    A.dMmt = 10.0;
    sys_rec S = system_of(A, star(1, 1.0, 0.9, 0.8, 0.0, 4.0), 10.0, e, 2.0, 1.0);
    S.mttype = MT_STABLE;
    const sys_rec R = orb_change(S, S);
    ASSERT_EQ(R.orbstat, ORB_NOSYNC_MT);
    EXPECT_EQ(R.e, e < 1e-4 ? 0.0 : e) << e;
  }
}

TEST_F(Orbit, ElevenLockedStepsTurnOnTheSynchronisedTreatment) {
  sys_rec S = system_of(star(1, 2.0, 1.6, 16.0), star(1, 2.0, 1.6, 16.0), 20.0, 0.0, 0.0, 1.0);
  S.A.w = S.B.w = 1.02 * worbf(S);
  for (int k = 1; k <= 11; k++) {
    S.t = S.t + 1.0;
    const sys_rec P = S;
    S = orb_change(S, P);
    ASSERT_EQ(S.orbstat, ORB_OK);
    EXPECT_EQ(S.A.nsync, k);
    EXPECT_EQ(S.B.nsync, k);
    if (k <= 10) {
      EXPECT_NE(S.A.w, worbf(S)) << k;
    } else {
      EXPECT_EQ(S.A.w, worbf(S));
      EXPECT_EQ(S.B.w, worbf(S));
    }
  }
  // A spin 5% off the orbit resets the counter.
  S.A.w = 1.06 * worbf(S);
  S.t = S.t + 1.0;
  S = orb_change(S, S);
  EXPECT_EQ(S.A.nsync, -1.0);
  EXPECT_EQ(S.B.nsync, 12.0);
}

TEST_F(Orbit, LargeStarsLockAtOnce) {
  // A star larger than half its lobe spinning with the orbit jumps to 1000.
  sys_rec S = system_of(star(3, 1.5, 9.0, 40.0, 0.3), star(13, 1.4, 1e-5, 1e-3, 1.4), 30.0, 0.0, 2.0, 1.0);
  S.A.w = worbf(S);
  MB = 0;
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.A.nsync, 1000.0);
  EXPECT_EQ(R.B.nsync, 1000.0);
  EXPECT_EQ(R.A.w, worbf(R));
}

TEST_F(Orbit, HalfTheLobeItselfDoesNotLock) {
  // The jump to 1000 needs a radius above half the lobe: exactly half counts one step.
  MB = 0;
  for (const int above : {0, 1}) {
    sys_rec S = system_of(star(3, 1.5, 9.0, 40.0, 0.3), star(13, 1.4, 1e-5, 1e-3, 1.4), 30.0, 0.0, 2.0, 1.0);
    const double half = 0.5 * roche_lobe(1.4 / 1.5, 30.0);
    S.A.R = above ? std::nextafter(half, 1e9) : half;
    S.A.w = worbf(S);
    const sys_rec R = orb_change(S, S);
    EXPECT_EQ(R.A.nsync, above ? 1000.0 : 1.0) << above;
    EXPECT_EQ(R.B.nsync, 1000.0);
  }
}

// A thermal-timescale donor (giant) and a main-sequence accretor.
sys_rec thermal_pair(double dMmt) {
  star_rec A = star(3, 1.5, 10.0, 40.0, 0.3, 0.0);
  star_rec B = star(1, 1.0, 1.0, 1.0, 0.0, 0.0);
  A.dMmt = dMmt;
  sys_rec S = system_of(A, B, 30.0, 0.0, 6.0, 1.0);
  S.mttype = MT_THERMAL;
  return S;
}

TEST_F(Orbit, ThermalDonorUsesItsLobeAsRadius) {
  MB = 0;
  const double RL = roche_lobe(1.0 / 1.5, 30.0);
  const double Rc = rcore(1.0, 1.5, 1.5, 0.3, 3);
  sys_rec S = thermal_pair(2e-10);
  sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.A.Imom, inertia(1.5, 0.3, 1.01 * RL, Rc, 3));
  EXPECT_EQ(R.A.kT, tidal_kT(1.0, 1.5, 1.5, 1.5, 0.3, 1.01 * RL, Rc, 40.0, 0.0, 3, 1.0, 30.0, 0.0));
  EXPECT_EQ(R.A.w, worbf(R));  // synchronised treatment during transfer
  // A rate of exactly 1e-10 is no transfer: own radius, integration.
  S = thermal_pair(1e-10);
  R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(R.A.Imom, inertia(1.5, 0.3, 10.0, Rc, 3));
  EXPECT_EQ(R.A.kT, tidal_kT(1.0, 1.5, 1.5, 1.5, 0.3, 10.0, Rc, 40.0, 0.0, 3, 1.0, 30.0, 0.0));
  EXPECT_NE(R.A.w, worbf(R));
}

// The separation that the synchronised solution must find for the target J (declared below).
double root_of(double MA, double MB, double IA, double IB, int KA, int KB, double J, double lo, double hi);

TEST_F(Orbit, ThermalDonorBrakesWithItsLobeAsRadius) {
  // The synchronised solution of a braked thermal-timescale donor: its torque is taken at 1.01
  // times its lobe, not at its own radius.
  MB = 3;
  Beta = 1.0;
  const double MA = 1.5, MB_ = 1.0, a = 30.0, dt = 10.0, dMd = 2e-10;
  sys_rec S = thermal_pair(dMd);
  S.dt = dt;
  S.t = 6.0 + dt;
  const double w0 = 0.5 * worbf(S);
  S.A.w = w0;
  const double RL = roche_lobe(MB_ / MA, a), Rs = 1.01 * RL;
  const double Rc = rcore(1.0, MA, MA, 0.3, 3);
  const double IA = inertia(MA, 0.3, Rs, Rc, 3), IB = inertia(MB_, 0.0, 1.0, 0.0, 1);
  const sys_rec R = orb_change(S, S);
  ASSERT_EQ(R.orbstat, ORB_OK);
  const double M = MA + MB_;
  const double dJgw = -32.0 * std::pow(G_myr, 3.5) * (MA * MA) * (MB_ * MB_) * std::pow(M, 0.5) * dt /
                      (5.0 * std::pow(c_myr, 5.0) * std::pow(a, 3.5));
  const double dJmt = -1.0 * ((dMd * dt) / M) * jorb(MA, MB_, a);
  const double MA0 = MA + dt * dMd;
  auto J_with = [&](double Rbrake) {
    return MA0 * MB_ * std::sqrt(G_myr * a / (MA0 + MB_)) + IA * w0 +
           dt * mb_torque(MA, Rbrake, w0, mag_break0(MA, 3)) + dJgw + dJmt;
  };
  const double want = root_of(MA, MB_, IA, IB, 3, 1, J_with(Rs), 0.5 * a, 2.0 * a);
  const double other = root_of(MA, MB_, IA, IB, 3, 1, J_with(10.0), 0.5 * a, 2.0 * a);
  ASSERT_GT(std::fabs(want - other), 1e-4 * a);
  EXPECT_NEAR(R.a, want, 2e-6 * a);
  EXPECT_EQ(R.A.Imom, IA);
  EXPECT_EQ(R.A.w, worbf(R));
}

// The separation that the synchronised solution must find for the target J.
double root_of(double MA, double MB, double IA, double IB, int KA, int KB, double J, double lo, double hi) {
  for (int i = 0; i < 200; i++) {
    const double m = 0.5 * (lo + hi);
    const double f = jtot_sync_root(m, MA, MB, IA, IB, KA, KB, J);
    if ((f < 0.0) == (jtot_sync_root(lo, MA, MB, IA, IB, KA, KB, J) < 0.0))
      lo = m;
    else
      hi = m;
  }
  return 0.5 * (lo + hi);
}

TEST_F(Orbit, MassLostDuringTransferCarriesAngularMomentum) {
  MB = 0;
  Beta = 0.7;
  const double MA = 1.0, a = 5.0, dt = 1.0, dMd = 1e-2, dMa = -4e-3;
  for (const int KB : {13, 1}) {
    const double MBm = (KB == 13) ? 1.4 : 0.8;
    star_rec A = star(1, MA, 1.0, 1.0, 0.0, 0.0);
    star_rec B = (KB == 13) ? star(13, MBm, 1e-5, 1e-3, MBm, 1234.0) : star(1, MBm, 0.8, 0.4, 0.0, 0.0);
    A.dMmt = dMd;
    B.dMmt = dMa;
    sys_rec S = system_of(A, B, a, 0.0, 3.0, dt);
    S.mttype = MT_STABLE;
    const sys_rec R = orb_change(S, S);
    ASSERT_EQ(R.orbstat, ORB_OK) << KB;
    const double M = MA + MBm, dM = (dMd + dMa) * dt;
    const double IA = inertia(MA, 0.0, 1.0, 0.0, 1), IB = (KB == 13) ? inertia(MBm, MBm, 1e-5, 0.0, 13)
                                                                       : inertia(MBm, 0.0, 0.8, 0.0, 1);
    const double MA0 = MA + dt * dMd, MB0 = MBm + dt * dMa;
    const double dJgw = -32.0 * std::pow(G_myr, 3.5) * MA * MA * MBm * MBm * std::sqrt(M) * dt /
                        (5.0 * std::pow(c_myr, 5.0) * std::pow(a, 3.5));
    double dJmt;
    if (KB == 13) {
      const double aacc = a * MA / M;  // the accretor's distance from the centre of mass
      dJmt = -dM * aacc * aacc * omega(M, a);
    } else {
      dJmt = -Beta * (dM / M) * jorb(MA, MBm, a);
    }
    const double J = MA0 * MB0 * std::sqrt(G_myr * a / (MA0 + MB0)) + dJgw + dJmt +
                     ((KB == 13) ? IB * 1234.0 : 0.0);
    const double want = root_of(MA, MBm, IA, IB, 1, KB, J, 0.5 * a, 2.0 * a);
    EXPECT_NEAR(R.a, want, 2e-6 * a) << KB;
    EXPECT_EQ(R.A.w, worbf(R));
    if (KB == 13)
      EXPECT_EQ(R.B.w, 1234.0);  // a compact star keeps its spin
    else
      EXPECT_EQ(R.B.w, worbf(R));
    EXPECT_EQ(R.A.Imom, IA);
    EXPECT_NEAR(jtot_sync_root(R.a, MA, MBm, IA, IB, 1, KB, J), 0.0, 1e-5 * J);
  }
}

TEST_F(Orbit, NoSynchronisedSolutionDuringTransfer) {
  MB = 0;
  Beta = 1.0;
  // Five times the orbital momentum leaves with the transferred mass: no separation can hold it.
  star_rec A = star(1, 1.0, 1.0, 1.0, 0.0, 3.0);
  star_rec B = star(1, 1.0, 0.9, 0.8, 0.0, 4.0);
  A.dMmt = 10.0;
  sys_rec S = system_of(A, B, 10.0, 0.2, 2.0, 1.0);
  S.mttype = MT_STABLE;
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_NOSYNC_MT);
  EXPECT_EQ(R.a, 10.0);
  EXPECT_EQ(R.e, 0.2);
  EXPECT_EQ(R.A.w, 3.0);
  EXPECT_EQ(R.B.w, 4.0);
  EXPECT_EQ(R.A.Imom, inertia(1.0, 0.0, 1.0, 0.0, 1));
  EXPECT_EQ(R.B.Imom, inertia(1.0, 0.0, 0.9, 0.0, 1));
}

TEST_F(Orbit, ForcedContactAfterTwoFailedAttempts) {
  StreamCapture cap;
  // Locked pair (a white dwarf, and a main-sequence star overfilling its lobe) whose target
  // momentum is not a number: no bracket, no transfer, so the integration with mark 2; each
  // attempt stops at once on the lobe with a spin that is not a number.
  star_rec A = star(10, 0.4, 0.02, 1e-3, 0.4, std::nan(""));
  star_rec B = star(1, 0.8, 0.0, 0.4, 0.0, 0.0);
  sys_rec S = system_of(A, B, 2.0, 0.0, 3.0, 1.0);
  S.B.R = 1.2 * S.B.Rl;
  S.B.w = worbf(S);
  S.B.nsync = 20.0;
  S.darwin = 2;
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_NOSYNC);
  EXPECT_EQ(R.darwin, 3);
  EXPECT_EQ(R.e, 0.0);
  const double aA = 0.99 * sep_from_rl(0.8 / 0.4, 0.02), aB = 0.99 * sep_from_rl(0.4 / 0.8, S.B.R);
  EXPECT_EQ(R.a, aA > aB ? aA : aB);
  EXPECT_EQ(R.B.w, worbf(R));
  EXPECT_TRUE(std::isnan(R.A.w));  // compact spins are not locked
  EXPECT_EQ(R.B.Imom, inertia(0.8, 0.0, S.B.R, 0.0, 1));
  EXPECT_EQ(cap.text(), "");
}

TEST_F(Orbit, FifthAttemptAlwaysFails) {
  StreamCapture cap;
  star_rec A = star(1, 1.0, 0.0, 1.0, 0.0, std::nan(""));
  star_rec B = star(1, 0.8, 0.7, 0.4, 0.0, 0.0);
  sys_rec S = system_of(A, B, 3.0, 0.1, 3.0, 1.0);
  S.A.R = 1.05 * S.A.Rl;
  const sys_rec R = orb_change(S, S);
  EXPECT_EQ(R.orbstat, ORB_FAIL);
  EXPECT_EQ(R.a, 3.0);
  EXPECT_EQ(R.e, 0.1);
  EXPECT_EQ(R.A.Imom, inertia(1.0, 0.0, S.A.R, 0.0, 1));  // computed once, as it was not set yet
  EXPECT_TRUE(std::isnan(R.A.w));
  EXPECT_EQ(cap.flushed(),  // flushed at once
            "error: odeint1 can't solve the case (i: 4, mark: 0), idum_run: -17, iidd_old: 42\n\n");
  EXPECT_EQ(cap.text(), "error: odeint1 can't solve the case (i: 4, mark: 0), idum_run: -17, iidd_old: 42\n\n");
}

TEST_F(Orbit, WrongStarTypeIsReported) {
  StreamCapture cap;
  sys_rec S = system_of(star(1, 1.0, 1.0, 1.0), star(1, 1.0, 1.0, 1.0), 10.0, 0.0, 2.0, 1.0);
  S.A.K = -1;
  sys_rec P = S;
  const sys_rec R = orb_change(S, P);
  EXPECT_EQ(R.orbstat, ORB_OK);
  EXPECT_EQ(cap.flushed(), "error: wrong star type (Ka,Kb: -1,1) in orb_change(), iidd_old: 42\n");  // flushed
  S.A.K = 1;
  S.B.K = 15;
  orb_change(S, P);
  EXPECT_EQ(cap.text(), "error: wrong star type (Ka,Kb: -1,1) in orb_change(), iidd_old: 42\n"
                        "error: wrong star type (Ka,Kb: 1,15) in orb_change(), iidd_old: 42\n");
}

}  // namespace
