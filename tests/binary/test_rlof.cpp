// Tests of the overflow stage: donor choice, neutron-star and black-hole donors, the stable,
// thermal and white-dwarf rates against their formulae, the critical mass ratios and the flags
// they raise with the merger or coalescence that follows, the unsustainable-rate limit, the end of
// a thermal episode, f_ill, the next step's time step, the history tokens once per type pair, the
// lobe exponent, the delayed-dynamical test (silent in its trial portions), the radius
// derivatives, a rate that is not finite and the error lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "binary/accretion.h"
#include "binary/rlof.h"
#include "binary/rlof_detail.h"
#include "binary/roche.h"
#include "binary/tides.h"
#include "numerics/interp.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "stages_support.h"
#include "star/evolve.h"
#include "star/zconst.h"

namespace {

constexpr double G_day = 2938.408721;
constexpr double c_day = 37216.235736120005;

// A star evolved from birth to time t (through the stops its own limits make).
star_rec evolved(double M, double t) {
  star_rec s = init_star(M, 1.0, 0.0);
  s.tstar = 0.0;
  s = star_evol(s, 0.0, 0, 0);
  double from = 0.0;
  for (int i = 0; i < 100000 && from < t; i++) {
    s.tstar = t;
    s = star_evol(s, from, 0, 0);
    from = s.tstar;
  }
  return s;
}

// A naked helium star of mass M shortly after birth.
star_rec helium_star(double M) {
  star_rec s = init_star(M, 1.0, 0.0);
  s.K = K_HEMS;
  s.tstar = 0.1;
  return star_evol(s, 0.0, 0, 0);
}

star_rec neutron_star(double M) {
  star_rec s = init_star(M, 1.0, 0.0);
  s.K = K_NS;
  s.R = 1.7e-5;
  s.dt = 1e50;
  return s;
}

// A bound circular pair with A filling its lobe by the factor fill, at time t after a step dt.
sys_rec pair(const star_rec& A, const star_rec& B, double fill, double t, double dt) {
  const double a = sep_from_rl(B.M / A.M, A.R) / fill;
  sys_rec S = init_binary(A, B, a, 0.0, 1);
  S = set_rl(S);
  S.t = t;
  S.dt = dt;
  S.tprev = t - dt;
  S.mttype = 0;
  return S;
}

// The same pair with the roles of the two stars exchanged (B the filling star).
sys_rec swapped(const sys_rec& S) {
  sys_rec T = S;
  T.A = S.B;
  T.B = S.A;
  return T;
}

// Gravitational-wave rate of change of the orbital angular momentum, per Myr.
double gw_rate(double Md, double Ma, double a) {
  const double P = 6.2831853072 * a * std::sqrt(a / (G_day * (Md + Ma)));
  return -32.0 * std::pow(6.2831853072, 8.0 / 3.0) * std::pow(G_day, 5.0 / 3.0) * Md * Ma *
         std::pow(Md + Ma, -1.0 / 3.0) * std::pow(P, -8.0 / 3.0) / (5.0 * std::pow(c_day, 5.0)) * 3.6525e8;
}

class Rlof : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    set_metallicity(0.02);
    iidd_old = 77;
  }
};

TEST_F(Rlof, ThermalTimescale) {
  EXPECT_DOUBLE_EQ(tkhf(2.0, 3.0, 4.0), 10.0);
  EXPECT_DOUBLE_EQ(tkhf(1.0, 1.0, 1.0), 30.0);
}

TEST_F(Rlof, LobeExponent) {
  // Compact accretor, equal masses, t = Fa = 0.5: by hand 0.0927.
  const double o = 0.333333 / 2.0 + 0.4;
  const double want = (2.0 - 0.5 - 2.0) / 2.0 + 1.5 * (0.6666667 - o / (std::log(2.0) + 0.6));
  EXPECT_DOUBLE_EQ(zeta_rlf(1, 13, 1.4, 1.4, 10.0, 0.0, 0.0), want);
  EXPECT_NEAR(want, 0.0927, 5e-5);
  // A white-dwarf donor uses last step's kept fraction instead of Fa: 1 after no transfer,
  // capped at 1, else |accretor rate| / donor rate.
  const double want1 = 0.0 + 2.0 * (0.6666667 - o / (std::log(2.0) + 0.6));
  EXPECT_DOUBLE_EQ(zeta_rlf(10, 11, 1.4, 1.4, 10.0, 0.0, 0.0), want1);
  EXPECT_DOUBLE_EQ(zeta_rlf(10, 11, 1.4, 1.4, 10.0, 1.0, -3.0), want1);
  EXPECT_DOUBLE_EQ(zeta_rlf(10, 11, 1.4, 1.4, 10.0, 1.0, -0.5), want);
  // Conservative transfer (Fa = 1): the 1% difference quotient agrees with the analytic form.
  Fa = 1.0;
  for (double q : {0.5, 1.0, 2.0, 3.0}) {
    const double num = zeta_rlf(1, 1, q, 1.0, 20.0, 0.0, 0.0);
    const double ana = zeta_rlf(1, 13, q, 1.0, 20.0, 0.0, 0.0);
    EXPECT_NEAR(num, ana, 0.03 * std::fabs(ana) + 0.01) << q;
  }
  // The lobe of a heavier donor shrinks as it loses mass.
  Fa = 0.5;
  EXPECT_GT(zeta_rlf(1, 1, 3.0, 1.0, 20.0, 0.0, 0.0), 0.0);
  EXPECT_LT(zeta_rlf(1, 1, 0.5, 2.0, 20.0, 0.0, 0.0), 0.0);
}

TEST_F(Rlof, DelayedDynamicalTest) {
  // A donor much heavier than its companion: the lobe shrinks first and grows again.
  EXPECT_EQ(decide(5.0, 1.0, 20.0, 0.0, 2, 1, 1.0, 1.0, 0.0), 1);
  EXPECT_EQ(decide(5.0, 1.0, 20.0, 0.0, 4, 1, 1.0, 1.0, 0.0), 1);
  // A lighter donor's lobe grows at once.
  EXPECT_EQ(decide(1.0, 5.0, 20.0, 0.0, 2, 1, 1.0, 1.0, 0.0), 0);
  // An eccentric orbit is reported (flushed) and the test goes on.
  ErrFile ef;
  EXPECT_EQ(decide(5.0, 1.0, 20.0, 0.1, 2, 1, 1.0, 1.0, 0.0), 1);
  EXPECT_EQ(ef.unflushed(), "error: in decide() e is not zero, e: 0.1!!!, 77\n");
}

TEST_F(Rlof, DelayedDynamicalTestRunsTheAccretionRuleSilently) {
  // The 998 trial portions would each write the accretion rule's lines (an unknown XEdd, an
  // accretor of type 15); the test writes none, its own eccentricity line apart.
  const int xedds[] = {3, 2, 3};
  const int Kas[] = {1, 15, 15};
  for (int k = 0; k < 3; k++) {
    XEdd = xedds[k];
    ErrFile ef;
    decide(5.0, 1.0, 20.0, 0.0, 2, Kas[k], 1.0, 1.0, 0.0);
    EXPECT_EQ(ef.text(), "") << xedds[k] << " " << Kas[k];
  }
  XEdd = 2;
}

TEST_F(Rlof, RadiusDerivatives) {
  const star_rec d = evolved(3.0, 300.0);
  ASSERT_EQ(d.K, 1);
  ErrFile ef;
  int fail = 0;
  const double zad = dlnRdlnM(d.M, 299.0, d, fail);
  const double gt = dlnRdt(300.0, 1.0, 299.0, d, fail);
  EXPECT_EQ(fail, 0);
  EXPECT_GT(zad, 0.0);
  EXPECT_LT(zad, 2.0);
  // A main-sequence star swells: d ln R / dt close to the slope of its own track.
  const star_rec later = evolved(3.0, 301.0);
  EXPECT_NEAR(gt, std::log(later.R / d.R), 0.1 * std::fabs(gt));
  EXPECT_GT(gt, 0.0);
  EXPECT_EQ(ef.text(), "");
}

TEST_F(Rlof, ProbeMessages) {
  star_rec d = evolved(3.0, 300.0);
  {
    ErrFile ef;
    star_rec c = d;
    const double lnR = infunclnR(std::log(d.M), 0.0, &c);
    EXPECT_EQ(ef.unflushed(), "error: infunclnR() wrong Mass (lnM) supplied, 77\n");
    EXPECT_TRUE(std::isfinite(lnR));
  }
  {
    ErrFile ef;
    star_rec c = d;
    infunclnR_t(d.tstar - 1.0, 0.0, &c);
    EXPECT_EQ(ef.unflushed(), "error: infunclnR() wrong t supplied, 77\n");
  }
  {
    // A probe below the present mass writes nothing and loses the mass asked for.
    ErrFile ef;
    star_rec c = d;
    infunclnR(std::log(0.99 * d.M), 0.0, &c);
    EXPECT_EQ(ef.text(), "");
    EXPECT_NEAR(c.M, 0.99 * d.M, 1e-6);
    EXPECT_EQ(c.Mexpl, 100.0);
  }
}

TEST_F(Rlof, NeutronStarOrBlackHoleDonorStops) {
  for (int K : {13, 14}) {
    star_rec ns = neutron_star(1.4);
    ns.K = K;
    sys_rec S = pair(evolved(1.0, 100.0), ns, 0.5, 100.0, 1.0);
    S.B.R = 2.0 * S.B.Rl;  // the compact star overfills
    const sys_rec R = rlof_dispatch(S, S);
    EXPECT_EQ(R.flagcoal, 1);
    EXPECT_EQ(R.endflag, 1);
    sys_rec T = R;
    T.flagcoal = S.flagcoal;
    T.endflag = S.endflag;
    EXPECT_EQ(std::memcmp(&T, &S, sizeof S), 0);  // nothing else changed, no token
  }
}

TEST_F(Rlof, DonorChoice) {
  // Both overfill: only A is treated.
  sys_rec S = pair(evolved(3.0, 390.0), evolved(2.0, 390.0), 1.02, 390.0, 0.1);
  S.B.R = 1.5 * S.B.Rl;
  sys_rec R = rlof_dispatch(S, S);
  EXPECT_GT(R.A.dMmt, 0.0);
  EXPECT_LT(R.B.dMmt, 0.0);
  EXPECT_STREQ(R.hist, "MT1(4-1) ");
  // B collapsed in this very step: A is not treated; B is tested in its place.
  star_rec ns = neutron_star(1.4);
  S = pair(evolved(3.0, 390.0), ns, 1.02, 390.0, 0.1);
  sys_rec P = S;
  P.B.K = 4;
  R = rlof_dispatch(P, S);
  EXPECT_EQ(std::memcmp(&R, &S, sizeof S), 0);
  S.B.R = 2.0 * S.B.Rl;
  R = rlof_dispatch(P, S);
  EXPECT_EQ(R.flagcoal, 1);
  EXPECT_EQ(R.endflag, 1);
  EXPECT_EQ(R.A.dMmt, 0.0);
  // A pending common envelope stops the stage; an unknown mark changes nothing.
  S = pair(evolved(3.0, 390.0), evolved(2.0, 390.0), 1.02, 390.0, 0.1);
  S.flagmtce = 1;
  R = rlof_dispatch(S, S);
  EXPECT_EQ(std::memcmp(&R, &S, sizeof S), 0);
  S.flagmtce = 0;
  R = do_RLOF(S, S, "AB");
  EXPECT_EQ(std::memcmp(&R, &S, sizeof S), 0);
  // Nobody overfills.
  S = pair(evolved(3.0, 390.0), evolved(2.0, 390.0), 0.9, 390.0, 0.1);
  R = rlof_dispatch(S, S);
  EXPECT_EQ(std::memcmp(&R, &S, sizeof S), 0);
}

TEST_F(Rlof, StableDrivenRate) {
  // A core-helium-burning donor whose driven timescale exceeds its thermal one: type 1.
  const sys_rec S = pair(evolved(3.0, 390.0), evolved(2.0, 390.0), 1.02, 390.0, 0.1);
  const star_rec& d = S.A;
  const star_rec& a = S.B;
  ASSERT_EQ(d.K, 4);
  int fail = 0;
  const double gt = dlnRdt(S.t, S.dt, S.tprev, d, fail);
  const double zad = dlnRdlnM(d.M, S.tprev, d, fail);
  const double zrl = zeta_rlf(d.K, a.K, d.M, a.M, S.a, 0.0, 0.0);
  const double tkh = tkhf(d.M, d.R, d.L);
  const double td = tmbf(d.M, d.R, d.w, a.M, S.a, d.L, d.K);
  const double ta = tmbf(a.M, a.R, a.w, d.M, S.a, a.L, a.K);
  const double Mdr = d.M * (2.0 / (ta + td) + gt + 2.0 / (-1.0 / gw_rate(d.M, a.M, S.a))) / (zad - zrl);
  ASSERT_GT(d.M / Mdr, tkh);

  const sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.mttype, 1);
  EXPECT_EQ(R.mttypeold, 1);
  EXPECT_DOUBLE_EQ(R.A.dMmt, Mdr);
  EXPECT_DOUBLE_EQ(R.A.tkh, tkh);
  EXPECT_DOUBLE_EQ(R.A.dMth, d.M / tkh);
  EXPECT_EQ(R.A.nth, 0);
  EXPECT_EQ(R.mt, 1);
  EXPECT_EQ(R.flagmtce + R.flagmtmerge + R.flagmerge + R.flagcoal + R.endflag, 0);
  // Donor loss = accretor gain (Fa) + loss from the system.
  EXPECT_DOUBLE_EQ(-R.B.dMmt, 0.5 * R.A.dMmt);
  // Next step: the smallest of 1% of the donor's mass at this rate, both stars' steps and 100.
  EXPECT_DOUBLE_EQ(R.dtmt, minf(4, 0.01 * d.M / Mdr, d.dt, a.dt, 100.0));
  // The donor and accretor records change only in their rates and thermal marks.
  star_rec A = R.A;
  A.dMmt = d.dMmt, A.tkh = d.tkh, A.dMth = d.dMth, A.nth = d.nth;
  EXPECT_EQ(std::memcmp(&A, &d, sizeof d), 0);
}

TEST_F(Rlof, ThermalEpisode) {
  // A main-sequence donor whose lobe shrinks faster than it does: thermal rate M / tkh.
  sys_rec S = pair(evolved(3.0, 300.0), evolved(2.0, 300.0), 1.15, 300.0, 1.0);
  const star_rec d = S.A;
  sys_rec R = rlof_dispatch(S, S);
  const double tkh = tkhf(d.M, d.R, d.L);
  EXPECT_EQ(R.mttype, 4);
  EXPECT_DOUBLE_EQ(R.A.tkh, tkh);
  EXPECT_DOUBLE_EQ(R.A.dMmt, d.M / tkh);
  EXPECT_EQ(R.A.nth, 1);
  EXPECT_DOUBLE_EQ(-R.B.dMmt, 0.5 * R.A.dMmt);
  // The next step keeps tkh and dMth and, still above 1.1 lobe radii, runs the delayed test.
  sys_rec P = R;
  P.mttype = R.mttype;
  sys_rec S2 = R;
  S2.mttype = 0;
  S2.A.dMmt = S2.B.dMmt = 0.0;
  S2.A.tkh = 2.0 * tkh;
  R = rlof_dispatch(P, S2);
  EXPECT_EQ(R.mttype, 4);
  EXPECT_EQ(R.A.nth, 2);
  EXPECT_DOUBLE_EQ(R.A.tkh, 2.0 * tkh);
  EXPECT_DOUBLE_EQ(R.A.dMmt, d.M / tkh);  // the stored dMth
  EXPECT_STREQ(R.hist, "MT1(1-1) ");       // once per type pair
  EXPECT_EQ(R.hist_count, 1);
  // A stable episode that turns thermal keeps its driven rate.
  S2.mttypeold = 1;
  R = rlof_dispatch(P, S2);
  EXPECT_EQ(R.mttype, 4);
  EXPECT_NE(R.A.dMmt, d.M / tkh);
  EXPECT_GT(R.A.dMmt, 0.0);
}

TEST_F(Rlof, UnsustainableRate) {
  // A thermal rate at or above 2 Medd RL_a / R_a becomes a merger flag with type 0.
  sys_rec S = pair(evolved(3.0, 300.0), evolved(2.0, 300.0), 1.02, 300.0, 1.0);
  S.A.L = 1e12;
  const double Lim = 2.0 * dMeddf_r(1, S.B.R, 1) * roche_lobe(S.A.M / S.B.M, S.a) / S.B.R;
  ASSERT_GE(S.A.M / tkhf(S.A.M, S.A.R, S.A.L), Lim);
  const sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.mttype, 0);
  EXPECT_EQ(R.flagmtmerge, 1);
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.mt, 0);
  EXPECT_STREQ(R.hist, "");
}

TEST_F(Rlof, CriticalMassRatios) {
  struct Case {
    star_rec donor, acc;
    int swap;  // 1: the donor is star B
    int ce, mtmerge, merge, coal;
  };
  const star_rec ms35 = evolved(3.5, 100.0), ms1 = evolved(1.0, 100.0);
  const star_rec rg = evolved(1.0, 12000.0), rg_acc = evolved(0.3, 100.0);
  const star_rec he3 = helium_star(3.0), ns = neutron_star(1.4);
  const Case cases[] = {
      {ms35, ms1, 0, 0, 1, 1, 0},   // main sequence above DDIcrit1: merger
      {ms35, ms1, 1, 0, 1, 1, 0},
      {rg, rg_acc, 0, 1, 0, 0, 0},  // giant above DDIcrit1: common envelope
      {he3, ns, 0, 0, 1, 1, 0},     // helium star A above DDIcrit2 onto a neutron star: merger
      {he3, ns, 1, 0, 1, 0, 1},     // the same as star B: coalescence
  };
  for (const auto& c : cases) {
    sys_rec S = pair(c.donor, c.acc, 1.02, c.donor.tstar, 0.01);
    if (c.swap) S = swapped(S);
    const sys_rec R = rlof_dispatch(S, S);
    EXPECT_EQ(R.flagmtce, c.ce) << c.donor.K << " " << c.swap;
    EXPECT_EQ(R.flagmtmerge, c.mtmerge) << c.donor.K << " " << c.swap;
    EXPECT_EQ(R.flagmerge, c.merge) << c.donor.K << " " << c.swap;
    EXPECT_EQ(R.flagcoal, c.coal) << c.donor.K << " " << c.swap;
    EXPECT_EQ(R.A.dMmt, 0.0);
    EXPECT_EQ(R.B.dMmt, 0.0);
    EXPECT_STREQ(R.hist, "");
  }
  // Below the ratio the helium star transfers stably.
  sys_rec S = pair(helium_star(1.0), ns, 1.02, 0.1, 0.01);
  const sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.mttype, 1);
  EXPECT_STREQ(R.hist, "MT1(7-13) ");
}

TEST_F(Rlof, WhiteDwarfDonor) {
  const star_rec co = evolved(3.0, 500.0);
  ASSERT_EQ(co.K, 11);
  star_rec he = co;
  he.K = 10;
  he.M = 0.2;
  he.tstar = 500.0;
  he = star_evol(he, 500.0, 0, 0);
  // Stable: rate = -I Md / D with the adiabatic exponent of the dwarf, type 5.
  sys_rec S = pair(he, co, 1.02, 500.0, 1.0);
  int fail = 0;
  const double zad = dlnRdlnM(he.M, S.tprev, he, fail);
  const double q = co.M / he.M;
  const double D = zad / 2.0 + 0.8333333333333334 - 0.0 - (0.0 + 1.0) / q;
  const double want = -gw_rate(he.M, co.M, S.a) * he.M / D;
  sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.mttype, 5);
  EXPECT_DOUBLE_EQ(R.A.dMmt, want);
  EXPECT_EQ(R.A.tkh, 0.0);
  EXPECT_EQ(R.A.nth, 0);
  EXPECT_STREQ(R.hist, "MT1(10-11) ");
  EXPECT_LE(-R.B.dMmt, R.A.dMmt);
  EXPECT_GT(-R.B.dMmt, 0.0);
  // The same as star B gives the token of transfer from B with A's type first.
  R = rlof_dispatch(swapped(S), swapped(S));
  EXPECT_STREQ(R.hist, "MT2(11-10) ");
  EXPECT_DOUBLE_EQ(R.B.dMmt, want);
  // D < 0 (the heavier dwarf): no rate, type 5, coalescence with a white-dwarf companion.
  S = pair(co, he, 1.02, 500.0, 1.0);
  R = rlof_dispatch(S, S);
  EXPECT_EQ(R.mttype, 5);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.flagmtmerge, 1);
  EXPECT_EQ(R.flagcoal, 1);
  EXPECT_EQ(R.flagmerge, 0);
  EXPECT_STREQ(R.hist, "");
  // ... and a merger with a normal companion.
  S = pair(co, evolved(0.2, 500.0), 1.02, 500.0, 1.0);
  R = rlof_dispatch(S, S);
  EXPECT_EQ(R.flagmtmerge, 1);
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.flagcoal, 0);
}

TEST_F(Rlof, WhiteDwarfDonorAboveLimit) {
  // D just above 0 makes the rate unsustainable: no rate, merger flag, the type stays 5.
  const star_rec co = evolved(3.0, 500.0);
  star_rec he = co;
  he.K = 10;
  he.M = 0.2;
  he = star_evol(he, 500.0, 0, 0);
  int fail = 0;
  const double zad = dlnRdlnM(he.M, 499.0, he, fail);
  star_rec acc = co;
  acc.M = he.M / (zad / 2.0 + 0.8333333333333334 - 1e-6);
  const sys_rec S = pair(he, acc, 1.02, 500.0, 1.0);
  const double Lim = 2.0 * dMeddf_r(acc.K, acc.R, he.K) * roche_lobe(he.M / acc.M, S.a) / acc.R;
  ASSERT_GE(-gw_rate(he.M, acc.M, S.a) * he.M / 2e-6, Lim);
  const sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.mttype, 5);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.flagmtmerge, 1);
  EXPECT_EQ(R.flagcoal, 1);
  EXPECT_EQ(R.mt, 0);
}

TEST_F(Rlof, ThermalCountResetsWithinLobeMargin) {
  // nth returns to 0 at or below 1.1 lobe radii; above it the count goes on.
  struct Case { double fill; int nth_in, nth_out; };
  const Case cases[] = {{1.05, 3, 1}, {1.15, 3, 4}};
  for (const auto& c : cases) {
    sys_rec S = pair(evolved(3.0, 300.0), evolved(2.0, 300.0), c.fill, 300.0, 1.0);
    S.A.tkh = tkhf(S.A.M, S.A.R, S.A.L);
    S.A.dMth = S.A.M / S.A.tkh;
    S.A.nth = c.nth_in;
    const sys_rec R = rlof_dispatch(S, S);
    EXPECT_EQ(R.A.nth, c.nth_out) << c.fill;
    EXPECT_EQ(R.mttype, 4) << c.fill;
  }
}

TEST_F(Rlof, IrradiationFactorAndTokens) {
  // With a neutron-star accretor f_ill scales the donor's stored rate; dtmt follows.
  const sys_rec S = pair(helium_star(1.0), neutron_star(1.4), 1.02, 0.1, 0.01);
  const sys_rec R1 = rlof_dispatch(S, S);
  f_ill = 2.0;
  const sys_rec R2 = rlof_dispatch(S, S);
  EXPECT_DOUBLE_EQ(R2.A.dMmt, 2.0 * R1.A.dMmt);
  EXPECT_DOUBLE_EQ(R2.dtmt, minf(4, 0.01 * S.A.M / R2.A.dMmt, S.A.dt, S.B.dt, 100.0));
  // Tokens: once per type pair, a new pair adds its own.
  sys_rec T = R2;
  T = rlof_dispatch(S, T);
  EXPECT_STREQ(T.hist, "MT1(7-13) ");
  EXPECT_EQ(T.mt1log[7][13], 1);
  const star_rec co = evolved(3.0, 500.0);
  star_rec he = co;
  he.K = 10;
  he.M = 0.2;
  he = star_evol(he, 500.0, 0, 0);
  sys_rec U = pair(he, neutron_star(1.4), 1.02, 500.0, 1.0);
  std::memcpy(U.hist, T.hist, sizeof T.hist);
  U.hist_count = T.hist_count;
  std::memcpy(U.mt1log, T.mt1log, sizeof T.mt1log);
  U = rlof_dispatch(U, U);
  EXPECT_STREQ(U.hist, "MT1(7-13) MT1(10-13) ");
  EXPECT_EQ(U.hist_count, 2);
}

TEST_F(Rlof, EndOfThermalEpisodeStillOverfilling) {
  // The previous step was thermal, this one is not, and the donor is beyond 1.99 lobe radii.
  const star_rec co = evolved(3.0, 500.0);
  star_rec he = co;
  he.K = 10;
  he.M = 0.2;
  he = star_evol(he, 500.0, 0, 0);
  struct Case { star_rec d, a; double t, dt; int ce, coal, merge, token; };
  const Case cases[] = {
      {he, co, 500.0, 1.0, 0, 1, 0, 0},                                    // dwarf: coalescence
      {evolved(3.0, 390.0), evolved(2.0, 390.0), 390.0, 0.1, 1, 0, 0, 0},  // giant: envelope
  };
  for (const auto& c : cases) {
    sys_rec S = pair(c.d, c.a, 1.02, c.t, c.dt);
    sys_rec P = S;
    P.mttype = 4;
    S.A.Rl = S.A.R / 2.0;
    const sys_rec R = rlof_dispatch(P, S);
    EXPECT_EQ(R.flagmtce, c.ce) << c.d.K;
    EXPECT_EQ(R.flagcoal, c.coal) << c.d.K;
    EXPECT_EQ(R.flagmerge, c.merge) << c.d.K;
    EXPECT_EQ(R.mt, c.ce ? 0 : 1);
    if (c.ce) {
      // The envelope follows in this step: neither star keeps the rate computed before it.
      EXPECT_EQ(R.A.dMmt, 0.0) << c.d.K;
      EXPECT_EQ(R.B.dMmt, 0.0) << c.d.K;
    }
    // Below 1.99 lobe radii nothing is raised.
    S.A.Rl = S.A.R / 1.98;
    const sys_rec R2 = rlof_dispatch(P, S);
    EXPECT_EQ(R2.flagmtce + R2.flagcoal + R2.flagmerge + R2.flagmtmerge, 0) << c.d.K;
  }
}

TEST_F(Rlof, RateThatIsNotFiniteStopsTheSystem) {
  // A later step of a thermal episode whose stored thermal rate is not a number: the rate
  // would reach both stars; instead nothing is transferred, the system stops, one line.
  sys_rec S = pair(evolved(3.0, 300.0), evolved(2.0, 300.0), 1.15, 300.0, 1.0);
  S.A.tkh = tkhf(S.A.M, S.A.R, S.A.L);
  S.A.dMth = std::nan("");
  S.A.nth = 1;
  ErrFile ef;
  const sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.B.dMmt, 0.0);
  EXPECT_EQ(R.flagmerge, 1);
  EXPECT_EQ(R.mt, 0);
  EXPECT_STREQ(R.hist, "");
  EXPECT_TRUE(std::isfinite(R.dtmt));
  EXPECT_EQ(ef.unflushed(), "error: in do_RLOF() transfer rate is not finite, Ka: 1, Kb: 1, 77\n");
}

TEST_F(Rlof, UnknownTypeForCriticalRatio) {
  // A donor without a critical ratio transfers nothing; the line is left unflushed.
  sys_rec S = pair(evolved(3.0, 300.0), evolved(2.0, 300.0), 1.02, 300.0, 1.0);
  S.A.K = 15;
  ErrFile ef;
  const sys_rec R = rlof_dispatch(S, S);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.mt, 0);
  EXPECT_EQ(ef.unflushed().find("unknown type Ka: 15 for DDI, 77\n"), std::string::npos);
  EXPECT_NE(ef.text().find("unknown type Ka: 15 for DDI, 77\n"), std::string::npos);
}

}  // namespace
