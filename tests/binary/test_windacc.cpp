// Tests of wind accretion: the Bondi-Hoyle fraction with its wind-speed factors and cap, the wind
// Roche-lobe-overflow fraction and its window, dMwindf's choice of rate and white-dwarf rules, the
// accretor choice and luminosities of accretion_compact, Laccf, and Xcvf's one draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "binary/accretion.h"
#include "binary/windacc.h"
#include "binary/windacc_detail.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/xray.h"
#include "run/records.h"
#include "stages_support.h"
#include "star/teff.h"

namespace {

// The loop's accretion stage of one step: the luminosity of the fed compact star, then its
// X-ray lines.
sys_rec feed_step(const sys_rec& P, const sys_rec& S) {
  const sys_rec R = accretion_compact(P, S);
  out_xray_lines(P, R);
  return R;
}

}  // namespace

namespace {

constexpr double G_yr = 2938.408721 * (365.25 * 365.25);
constexpr double G_myr = 2938.408721 * (3.6525e8 * 3.6525e8);

// Bondi-Hoyle capture for wind speed factor beta, written out.
double bhl(double beta, double Md, double Rd, double Ma, double a, double e) {
  const double vw2 = 2.0 * beta * G_yr * Md / Rd;
  const double q = G_yr * Ma / vw2;
  return 1.5 * q * q / (std::pow(1.0 + G_yr * (Md + Ma) / (a * vw2), 1.5) * 2.0 * a * a * std::sqrt(1.0 - e * e));
}

star_rec star_of(double M, int K, double R) {
  star_rec s = init_star(M, R, 0.0);
  s.K = K;
  s.M = M;
  s.R = R;
  return s;
}

class WindAcc : public ::testing::Test {
 protected:
  RandomKeep keep;  // the random stream as before the test
  void TearDown() override { set_defaults(); }
  void SetUp() override {
    set_defaults();
    idum_run = -31;
    iidd_old = 5;
  }
};

TEST_F(WindAcc, BondiFractionWindSpeedFactors) {
  struct Case { double Md; int Kd; double beta; };
  const Case cases[] = {
      {1.0, 1, 0.5},   {1.4, 0, 0.5},   {10.0, 1, 0.05480607082630692 * 10.0 + 0.4232715008431702},
      {120.0, 1, 7.0}, {150.0, 1, 7.0}, {5.0, 3, 0.125},
      {10.0, 4, 0.125}, {50.0, 7, 0.052884615384615384 * 50.0 - 0.4038461538461542},
      {140.0, 2, 7.0}, {200.0, 5, 7.0},
  };
  for (const auto& c : cases) {
    const double want = bhl(c.beta, c.Md, 30.0, 1.4, 3000.0, 0.3);
    ASSERT_LT(want, 0.8);
    EXPECT_NEAR(bondi_wind_frac(c.Md, 30.0, 1.4, 3000.0, 0.3, c.Kd), want, 1e-14 * want) << c.Md << " " << c.Kd;
  }
  // The factor runs on continuously across both ends of each band.
  EXPECT_NEAR(0.05480607082630692 * 1.4 + 0.4232715008431702, 0.5, 1e-15);
  EXPECT_NEAR(0.05480607082630692 * 120.0 + 0.4232715008431702, 7.0, 1e-14);
  EXPECT_NEAR(0.052884615384615384 * 10.0 - 0.4038461538461542, 0.125, 1e-15);
  EXPECT_NEAR(0.052884615384615384 * 140.0 - 0.4038461538461542, 7.0, 1e-14);
}

TEST_F(WindAcc, BondiFractionCapAndEccentricity) {
  // A slow wind in a tight orbit would capture more than it carries: at most 0.8.
  EXPECT_DOUBLE_EQ(bondi_wind_frac(5.0, 100.0, 20.0, 10.0, 0.0, 3), 0.8);
  EXPECT_GT(bhl(0.125, 5.0, 100.0, 20.0, 10.0, 0.0), 0.8);
  // The orbit-averaged capture grows as 1 / sqrt(1 - e^2).
  const double f0 = bondi_wind_frac(10.0, 20.0, 1.4, 2000.0, 0.0, 1);
  EXPECT_NEAR(bondi_wind_frac(10.0, 20.0, 1.4, 2000.0, 0.6, 1), f0 / 0.8, 1e-15);
}

TEST_F(WindAcc, WindRocheLobeOverflowWindow) {
  // T = 1500 K puts the dust radius at half the stellar radius: x = 0.5 R / RL.
  struct Case { double Md, Ma, Rd, RL, want; };
  const Case cases[] = {
      {2.0, 1.0, 2.0, 1.0, 2.7777777777777777 * 0.25 * 0.4},  // x = 1
      {2.0, 1.0, 0.5579, 1.0, 0.0},                            // x = 0.27895, below the window
      {2.0, 1.0, 5.9069, 1.0, 0.0},                            // x = 2.95345, above it
      {1.0, 1.0, 3.2324, 1.0, 0.5},                            // peak near x = 1.616: capped
      {2.0, 1.0, 0.6, 1.0, 2.7777777777777777 * 0.25 * (-0.284 * 0.09 + 0.918 * 0.3 - 0.234)},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(wrlof_frac(c.Md, c.Ma, 1500.0, c.Rd, c.RL), c.want, 1e-15) << c.Rd;
  // The window is x in (0.27898, 2.95341): the roots of the quadratic.
  for (double x : {0.27897, 0.27898, 2.95342, 0.1, 3.5})
    EXPECT_EQ(wrlof_frac(1.0, 1.0, 1500.0, 2.0 * x, 1.0), 0.0) << x;
  for (double x : {0.27899, 2.95341}) {
    EXPECT_GT(wrlof_frac(1.0, 1.0, 1500.0, 2.0 * x, 1.0), 0.0) << x;
    EXPECT_LT(wrlof_frac(1.0, 1.0, 1500.0, 2.0 * x, 1.0), 1e-4) << x;
  }
  // Inside the window the fraction is positive, and never above 0.5.
  for (double x = 0.28; x < 2.95; x += 0.01) {
    const double f = wrlof_frac(1.0, 3.0, 1500.0, 2.0 * x, 1.0);
    EXPECT_GT(f, 0.0) << x;
    EXPECT_LE(f, 0.5) << x;
  }
  // Hotter giants blow their dust farther out: R_dust = 0.5 R (T / 1500)^2.5.
  EXPECT_NEAR(wrlof_frac(2.0, 1.0, 1500.0 * std::pow(2.0, 0.4), 1.0, 1.0), 2.7777777777777777 * 0.25 * 0.4, 1e-15);
}

TEST_F(WindAcc, DMwindfNormalStarsBothTreatments) {
  star_rec star = star_of(3.0, 1, 2.0);
  star_rec comp = star_of(20.0, 1, 8.0);
  comp.dMwind = 1e-3;
  sys_rec S = init_binary(star, comp, 400.0, 0.2, 1);
  int fce = 0, fmg = 0;
  XEdd = 1;
  star_rec r = dMwindf(star, comp, S, fce, fmg);
  EXPECT_DOUBLE_EQ(r.dMimp, -1e-3 * bondi_wind_frac(20.0, 8.0, 3.0, 400.0, 0.2, 1));
  XEdd = 2;
  r = dMwindf(star, comp, S, fce, fmg);
  EXPECT_DOUBLE_EQ(r.dMimp, -1e-3 * wind_acc_frac(1e-3, 20.0, 8.0, 2.0, 3.0, 400.0, 0.2, 1, 1, star.aspin));
  EXPECT_LT(r.dMimp, 0.0);
  EXPECT_EQ(fce + fmg, 0);
  // A hydrogen-rich degenerate remnant (16) is no white dwarf here: it takes the rate itself.
  star_rec h = star_of(0.05, 16, 0.1);
  r = dMwindf(h, comp, S, fce, fmg);
  EXPECT_DOUBLE_EQ(r.dMimp, -1e-3 * wind_acc_frac(1e-3, 20.0, 8.0, 0.1, 0.05, 400.0, 0.2, 1, 16, h.aspin));
  // No companion wind, no gain.
  comp.dMwind = 0.0;
  r = dMwindf(star, comp, S, fce, fmg);
  EXPECT_EQ(r.dMimp, 0.0);
  // A massless companion (M = R = 0) gives a capture that is not a number: the other share, 0.
  star_rec gone = star_of(0.0, 15, 0.0);
  r = dMwindf(star, gone, S, fce, fmg);
  EXPECT_EQ(r.dMimp, 0.0);
}

TEST_F(WindAcc, DMwindfWindRocheLobeOverflowOfCoolGiants) {
  XEdd = 1;
  WindRLOF = 1;
  star_rec star = star_of(1.0, 1, 1.0);
  // A 2 Msun AGB star at 3000 K with its dust radius near its Roche lobe.
  star_rec comp = star_of(2.0, 5, 150.0);
  comp.L = 12.5663706144 * (150.0 * 150.0) * 7.181710295763826e-17 * std::pow(3000.0, 4.0);
  comp.dMwind = 1e-1;
  const double Teff = Tefff(comp.L, comp.R);
  EXPECT_NEAR(Teff, 3000.0, 1e-9);
  comp.Rl = 0.5 * 150.0 * std::pow(Teff / 1500.0, 2.5) / 1.2;  // x = 1.2
  sys_rec S = init_binary(star, comp, 1000.0, 0.0, 1);
  int fce = 0, fmg = 0;
  const double A = 0.1 * bondi_wind_frac(2.0, 150.0, 1.0, 1000.0, 0.0, 5);
  const double B = 0.1 * wrlof_frac(2.0, 1.0, Teff, 150.0, comp.Rl);
  ASSERT_GT(B, A);
  EXPECT_DOUBLE_EQ(dMwindf(star, comp, S, fce, fmg).dMimp, -B);
  // Above 8 Msun, or not a giant of types 3 to 6: the Bondi-Hoyle rate only.
  star_rec heavy = comp;
  heavy.M = 9.0;
  EXPECT_DOUBLE_EQ(dMwindf(star, heavy, S, fce, fmg).dMimp, -0.1 * bondi_wind_frac(9.0, 150.0, 1.0, 1000.0, 0.0, 5));
  star_rec gap = comp;
  gap.K = 2;
  EXPECT_DOUBLE_EQ(dMwindf(star, gap, S, fce, fmg).dMimp, -0.1 * bondi_wind_frac(2.0, 150.0, 1.0, 1000.0, 0.0, 2));
  // Switched off: Bondi-Hoyle only.
  WindRLOF = 0;
  EXPECT_DOUBLE_EQ(dMwindf(star, comp, S, fce, fmg).dMimp, -A);
  // When the Bondi-Hoyle capture is the larger it is kept.
  WindRLOF = 1;
  star_rec close = comp;
  sys_rec T = init_binary(star, close, 40.0, 0.0, 1);
  const double A2 = 0.1 * bondi_wind_frac(2.0, 150.0, 1.0, 40.0, 0.0, 5);
  ASSERT_GT(A2, B);
  EXPECT_DOUBLE_EQ(dMwindf(star, close, T, fce, fmg).dMimp, -A2);
}

TEST_F(WindAcc, DMwindfWhiteDwarfRules) {
  XEdd = 1;
  // A carbon-oxygen dwarf capturing a weak wind is in the low-rate regime: Mexpl = M + 0.1.
  star_rec wd = star_of(0.8, 11, 0.01);
  star_rec comp = star_of(1.5, 3, 20.0);
  comp.dMwind = 1e-6;
  sys_rec S = init_binary(wd, comp, 200.0, 0.0, 1);
  int fce = 0, fmg = 0;
  const double rate = 1e-6 * bondi_wind_frac(1.5, 20.0, 0.8, 200.0, 0.0, 3);
  star_rec r = dMwindf(wd, comp, S, fce, fmg);
  EXPECT_DOUBLE_EQ(r.dMimp, -rate);
  EXPECT_DOUBLE_EQ(r.Mexpl, 0.9);
  EXPECT_EQ(r.flagexpl, 1);
  EXPECT_EQ(r.flaglow, 1);
  EXPECT_DOUBLE_EQ(r.Mlow, 0.8);
  // A helium dwarf under a hydrogen-rich giant's strong wind accretes nothing and raises flagmtce.
  star_rec he = star_of(0.3, 10, 0.02);
  comp.dMwind = 1.0;
  sys_rec T = init_binary(he, comp, 30.0, 0.0, 1);
  for (int x : {1, 2}) {
    XEdd = x;
    fce = fmg = 0;
    r = dMwindf(he, comp, T, fce, fmg);
    EXPECT_EQ(r.dMimp, 0.0) << x;
    EXPECT_EQ(fce, 1) << x;
    EXPECT_EQ(fmg, 0) << x;
    EXPECT_DOUBLE_EQ(r.Mexpl, 100.0);
    EXPECT_DOUBLE_EQ(r.MHeign, 100.0);
  }
}

TEST_F(WindAcc, Laccf) {
  // G M Mdot / R for 1e-8 Msun/yr onto a 1.4 Msun star of 1.4e-5 Rsun.
  EXPECT_NEAR(Laccf(star_of(1.4, 13, 1.4e-5), 1e-8), 1.20177e38, 5e32);
  // A black hole radiates from 3 R with half the efficiency.
  const star_rec bh = star_of(10.0, 14, 4.24e-5);
  EXPECT_NEAR(Laccf(bh, 1e-8), 4.72394e37, 5e31);
  star_rec ns_like = bh;
  ns_like.K = 13;
  EXPECT_NEAR(Laccf(bh, 1e-8), Laccf(ns_like, 1e-8) / 6.0, 1e-15 * Laccf(bh, 1e-8));
  EXPECT_EQ(Laccf(star_of(1.0, 11, 0.01), 1e-8), 0.0);  // only neutron stars and black holes
}

struct pair_sys {
  sys_rec P, S;
};
// A 10 Msun main-sequence star feeding a neutron star (star B) in a 30 Rsun orbit.
pair_sys ns_pair(double dMmt, double dMwind) {
  star_rec d = star_of(10.0, 1, 6.0);
  d.dMmt = dMmt;
  d.dMwind = dMwind;
  star_rec ns = star_of(1.4, 13, 1.4e-5);
  ns.dMmt = -dMmt;
  sys_rec S = init_binary(d, ns, 30.0, 0.0, 1);
  return {S, S};
}

TEST_F(WindAcc, AccretionCompactOverflowXEdd1) {
  XEdd = 1;
  OUTPUT = 1;
  out_files of;
  // Fed below its disc's critical rate the source is transient: Eddington luminosity in outburst.
  pair_sys p = ns_pair(1e-4, 0.0);
  p.S.dMtran = 1.0;
  sys_rec R = feed_step(p.P, p.S);
  const double LE = Laccf(p.S.B, dMeddf(p.S.B, p.S.A) / 1e6);
  EXPECT_DOUBLE_EQ(R.Lx_rlof, LE);
  EXPECT_DOUBLE_EQ(rlof_accretion_compact(p.S.A, p.S.B, p.S), LE);
  // Above it, a persistent source at the accreted rate min(r, E).
  p.S.dMtran = 1e-5;
  R = feed_step(p.P, p.S);
  EXPECT_DOUBLE_EQ(R.Lx_rlof, Laccf(p.S.B, 1e-4 / 1e6));
  p.S.A.dMmt = 1.0;  // far above Eddington
  R = feed_step(p.P, p.S);
  EXPECT_DOUBLE_EQ(R.Lx_rlof, LE);
  EXPECT_EQ(R.Lx_wind, 0.0);
  // Three long lines, nothing wind-fed.
  const std::string d0 = of.data0();
  EXPECT_EQ(std::count(d0.begin(), d0.end(), '\n'), 3);
  EXPECT_EQ(of.data1(), "");
  EXPECT_EQ(rlof_accretion_compact(p.S.B, p.S.A, p.S), 0.0);  // a gaining "donor": no overflow
}

TEST_F(WindAcc, AccretionCompactAccretorChoice) {
  XEdd = 1;
  OUTPUT = 3;  // no lines
  // Two compact stars at both ends of the step: star B is the accretor.
  star_rec bh = star_of(8.0, 14, 4.24e-6 * 8.0);
  star_rec ns = star_of(1.3, 13, 1.4e-5);
  bh.dMmt = 1e-3;  // even when it is A that "gains"
  ns.dMmt = 1e-3;
  sys_rec S = init_binary(bh, ns, 10.0, 0.0, 1);
  S.dMtran = 0.0;
  sys_rec R = feed_step(S, S);
  EXPECT_DOUBLE_EQ(R.Lx_rlof, Laccf(ns, std::min(1e-3, dMeddf(ns, bh)) / 1e6));
  // Star A when only it was compact at both ends.
  sys_rec P = init_binary(bh, star_of(20.0, 4, 300.0), 10.0, 0.0, 1);
  sys_rec Q = P;
  Q.B.dMmt = 1e-3;
  R = feed_step(P, Q);
  EXPECT_DOUBLE_EQ(R.Lx_rlof, Laccf(bh, 1e-3 / 1e6));
  // A neutron star formed in this step is no accretor yet.
  P.B = star_of(20.0, 4, 300.0);
  Q.A = ns;
  P.A = star_of(20.0, 4, 300.0);
  R = feed_step(P, Q);
  EXPECT_EQ(R.Lx_rlof, 0.0);
}

TEST_F(WindAcc, NoLuminosityDuringCommonEnvelope) {
  OUTPUT = 1;
  for (int x : {1, 2}) {
    XEdd = x;
    Lxcrit1 = 0.0;
    for (int which : {0, 1}) {
      out_files of;
      pair_sys p = ns_pair(1e-3, 1e-3);
      if (which == 0) p.S.ce = 1;
      else p.S.flagmtce = 1;
      const sys_rec R = feed_step(p.P, p.S);
      EXPECT_EQ(R.Lx_rlof, 0.0);
      EXPECT_EQ(R.Lx_wind, 0.0);
      EXPECT_EQ(of.data0(), "");
      EXPECT_EQ(of.data1(), "");
    }
  }
}

TEST_F(WindAcc, AccretionCompactWindXEdd1) {
  XEdd = 1;
  OUTPUT = 1;
  pair_sys p = ns_pair(0.0, 1e-2);
  {
    // No overflow and OUTPUT_WIND 0: nothing computed.
    out_files of;
    OUTPUT_WIND = 0;
    const sys_rec R = feed_step(p.P, p.S);
    EXPECT_EQ(R.Lx_wind, 0.0);
    EXPECT_EQ(of.data0() + of.data1(), "");
  }
  out_files of;
  OUTPUT_WIND = 1;
  sys_rec R = feed_step(p.P, p.S);
  const double vw2 = 2.0 * (0.05480607082630692 * 10.0 + 0.4232715008431702) * G_yr * 10.0 / 6.0;
  double m = 1e-2 * 1.5 * std::pow(G_yr * 1.4 / vw2, 2.0) /
             (std::pow(1.0 + G_yr * 11.4 / (30.0 * vw2), 1.5) * 2.0 * 900.0);
  EXPECT_NEAR(wind_capture_compact(p.S.A, p.S.B, p.S), m, 1e-14 * m);
  EXPECT_NEAR(R.Lx_wind, Laccf(p.S.B, m / 1e6), 1e-13 * R.Lx_wind);
  EXPECT_EQ(R.Lx_rlof, 0.0);
  EXPECT_EQ(of.data0(), "");
  const std::string d1 = of.data1();
  EXPECT_EQ(std::count(d1.begin(), d1.end(), '\n'), 1);
  // The wind speed of the most extended giants is slow: 0.125.
  star_rec rsg = star_of(20.0, 4, 950.0);
  rsg.dMwind = 1e-2;
  sys_rec T = init_binary(rsg, p.S.B, 5000.0, 0.0, 1);
  const double vw = 2.0 * 0.125 * G_yr * 20.0 / 950.0;
  const double mq = 1e-2 * 1.5 * std::pow(G_yr * 1.4 / vw, 2.0) / (std::pow(1.0 + G_yr * 21.4 / (5000.0 * vw), 1.5) * 2.0 * 25e6);
  EXPECT_NEAR(wind_capture_compact(rsg, p.S.B, T), mq, 1e-14 * mq);
  // Capped at 0.8 of the wind, then at Eddington for the luminosity.
  star_rec slow = star_of(1.0, 3, 950.0);
  slow.dMwind = 1e-2;
  sys_rec close = init_binary(slow, p.S.B, 100.0, 0.0, 1);
  EXPECT_DOUBLE_EQ(wind_capture_compact(slow, p.S.B, close), 0.8e-2);
  EXPECT_DOUBLE_EQ(wind_accretion_compact(slow, p.S.B, close), Laccf(p.S.B, 0.8e-2 / 1e6));
  star_rec bright = slow;
  bright.dMwind = 1.0;
  EXPECT_DOUBLE_EQ(wind_accretion_compact(bright, p.S.B, close), Laccf(p.S.B, dMeddf(p.S.B, bright) / 1e6));
  // A donor of no mass and no radius gives a luminosity that is not a number: no line.
  out_files of2;
  pair_sys q = ns_pair(0.0, 1e-2);
  q.S.A.M = 0.0;
  q.S.A.R = 0.0;
  R = feed_step(q.P, q.S);
  EXPECT_TRUE(std::isnan(R.Lx_wind));
  EXPECT_EQ(of2.data1(), "");
}

TEST_F(WindAcc, AccretionCompactXEdd2StoresNothing) {
  XEdd = 2;
  OUTPUT = 1;
  OUTPUT_WIND = 1;
  Lxcrit1 = 0.0;
  Lxcrit2 = 0.0;
  out_files of;
  pair_sys p = ns_pair(1e-3, 1e-2);
  p.S.Lx_rlof = 7.0;
  p.S.Lx_wind = 8.0;
  const sys_rec R = feed_step(p.P, p.S);
  EXPECT_EQ(R.Lx_rlof, 7.0);
  EXPECT_EQ(R.Lx_wind, 8.0);
  // Both the overflow-fed and the wind-fed line of the step.
  const std::string d0 = of.data0(), d1 = of.data1();
  EXPECT_EQ(std::count(d0.begin(), d0.end(), '\n'), 1);
  EXPECT_EQ(std::count(d1.begin(), d1.end(), '\n'), 1);
  // Any other treatment: nothing at all.
  XEdd = 3;
  out_files of2;
  const sys_rec R3 = feed_step(p.P, p.S);
  EXPECT_EQ(R3.Lx_rlof, 7.0);
  EXPECT_EQ(of2.data0() + of2.data1(), "");
}

TEST_F(WindAcc, AccretionCompactLinesByOutputMode) {
  XEdd = 1;
  OUTPUT_WIND = 1;
  {
    // Mode 6: the short overflow-fed line; the wind-fed luminosity is kept but not written.
    OUTPUT = 6;
    out_files of;
    pair_sys p = ns_pair(1e-3, 0.0);
    sys_rec R = feed_step(p.P, p.S);
    EXPECT_GT(R.Lx_rlof, 0.0);
    const std::string d0 = of.data0();
    EXPECT_EQ(std::count(d0.begin(), d0.end(), ' '), 10);  // eleven fields
    pair_sys q = ns_pair(0.0, 1e-2);
    q.S.Lx_rlof = 4.0;
    R = feed_step(q.P, q.S);
    EXPECT_GT(R.Lx_wind, 0.0);
    EXPECT_EQ(R.Lx_rlof, 4.0);  // the other luminosity keeps its last value
    EXPECT_EQ(of.data0(), d0);
    EXPECT_EQ(of.data1(), "");
  }
  {
    // Other modes store the luminosity and write nothing.
    OUTPUT = 3;
    out_files of;
    pair_sys p = ns_pair(1e-3, 0.0);
    EXPECT_GT(feed_step(p.P, p.S).Lx_rlof, 0.0);
    EXPECT_EQ(of.data0() + of.data1(), "");
  }
  {
    // An overflow-fed luminosity that is not a number writes no line.
    OUTPUT = 1;
    out_files of;
    pair_sys p = ns_pair(1e-3, 0.0);
    p.S.B.R = 0.0;
    p.S.B.M = 0.0;
    const sys_rec R = feed_step(p.P, p.S);
    EXPECT_TRUE(std::isnan(R.Lx_rlof));
    EXPECT_EQ(of.data0(), "");
  }
}

TEST_F(WindAcc, XcvfOneDrawAndTwoModes) {
  int seen1 = 0, seen2 = 0;
  for (int seed = 1; seed <= 40; seed++) {
    idum = -seed;
    const double u = ran_sub(&idum);
    idum = -seed;
    const long long n0 = iidd;
    double acc = -1.0;
    int mode = -1;
    const double L = Xcvf(1, 11, 1.0, 0.008, 1e-3, acc, mode);
    EXPECT_EQ(iidd, n0 + 1);
    const double E = dMeddf_r(11, 0.008, 1);
    if (u <= 0.2) {
      seen1++;
      EXPECT_EQ(mode, 1);
      EXPECT_DOUBLE_EQ(acc, 0.95 * std::min(1e-3, E));
      EXPECT_DOUBLE_EQ(L, G_myr * 1.0 * acc / 0.008 * 3.06596e14 * 0.09);
    } else {
      seen2++;
      EXPECT_EQ(mode, 2);
      EXPECT_DOUBLE_EQ(acc, 1e-3);
      EXPECT_DOUBLE_EQ(L, G_myr * 1.0 * acc / 0.008 * 3.06596e14 * 0.5);
    }
  }
  EXPECT_GT(seen1, 0);
  EXPECT_GT(seen2, 0);
}

TEST_F(WindAcc, XcvfRefusesOtherAccretorsWithoutADraw) {
  ErrFile ef;
  idum = -3;
  ran_sub(&idum);
  const long long n0 = iidd;
  double acc = 5.0;
  int mode = 7;
  EXPECT_EQ(Xcvf(1, 13, 1.4, 1e-5, 1e-3, acc, mode), 0.0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(Xcvf(1, 11, 1.0, 0.01, 1e-10, acc, mode), 0.0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(iidd, n0);
  // Not flushed by its writer.
  EXPECT_EQ(ef.unflushed(), "");
  EXPECT_EQ(ef.text(),
            "error: in Xcvf() unknown accretor (Kb: 13) and/or no ongoing RLOF (dMmta: 0.001)\n"
            "error: in Xcvf() unknown accretor (Kb: 11) and/or no ongoing RLOF (dMmta: 1e-10)\n");
}

}  // namespace
