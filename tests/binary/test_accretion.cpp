// Tests of the accretion rules: kept fractions by accretor type, the white-dwarf regimes and
// their limits, the XEdd caps of compact accretors, the Eddington family, the disc-instability
// rate, the angular-momentum loss of non-conservative transfer, the retention table, the error
// lines (the unknown-XEdd line once per system), the spin a black hole's limit uses, and that
// donor loss = accretor gain + mass lost from the system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "binary/accretion.h"
#include "binary/accretion_detail.h"
#include "binary/bhspin.h"
#include "binary/roche.h"
#include "binary/windacc.h"
#include "binary/windacc_detail.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "stages_support.h"

namespace {

constexpr double G_myr = 2938.408721 * (3.6525e8 * 3.6525e8);
constexpr double c2_myr = 1.8477505516974954e26;

// The scalar form with fresh white-dwarf fields; the fields and flags are kept for inspection.
struct gain {
  double Mexpl = 100.0, MHeign = 100.0, Mlow = 0.0;
  int flagexpl = 0, flagmtce = 0, flagmtmerge = 0, flaglow = 0;
  double run(double r, double Ma, int Kd, int Ka, double Ra = 0.01, double aspin = 0.0) {
    return dMgainf(r, Ma, Kd, Ka, Ra, Mexpl, MHeign, flagexpl, flagmtce, flagmtmerge, flaglow, Mlow, aspin);
  }
};

star_rec star_of(double M, int K, double R) {
  star_rec s = init_star(M, R, 0.0);
  s.K = K;
  s.R = R;
  return s;
}

class Accretion : public ::testing::Test {
 protected:
  void SetUp() override { set_defaults(); }
};

TEST_F(Accretion, EddingtonRates) {
  // Hydrogen-rich donors (0-6, 16) carry X = 0.7, the others none; black holes 3R and k = 0.5.
  struct Case { int Ka; double R; int Kd; double want; };
  const Case cases[] = {
      {13, 1.6e-5, 1, 2.08797e-3 * 1.6e-5 / 1.7 * 1e6},
      {13, 1.6e-5, 16, 2.08797e-3 * 1.6e-5 / 1.7 * 1e6},
      {13, 1.6e-5, 7, 2.08797e-3 * 1.6e-5 * 1e6},
      {11, 0.01, 3, 2.08797e-3 * 0.01 / 1.7 * 1e6},
      {1, 1.0, 12, 2.08797e-3 * 1e6},
      {14, 4e-5, 2, 2.08797e-3 * (3 * 4e-5) / (1.7 * 0.5) * 1e6},
      {14, 4e-5, 10, 2.08797e-3 * (3 * 4e-5) / 0.5 * 1e6},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(dMeddf_r(c.Ka, c.R, c.Kd), c.want) << c.Ka << " " << c.Kd;
    EXPECT_DOUBLE_EQ(dMeddf(star_of(1.0, c.Ka, c.R), star_of(1.0, c.Kd, 1.0)), c.want);
  }
  // Destroyed stars set no limit.
  EXPECT_GE(dMeddf_r(15, 0.0, 1), 1e49);
  EXPECT_GE(dMeddf_r(18, 0.0, 1), 1e49);
  EXPECT_DOUBLE_EQ(dMeddf_m(10.0, 1), 4.375e-8 * 10.0 / 1.7 * 1e6);
  EXPECT_DOUBLE_EQ(dMeddf_m(10.0, 8), 4.375e-8 * 10.0 * 1e6);
  // 4 pi G c m_p / sigma_T per solar mass: 1.258e38 erg/s for pure helium.
  EXPECT_NEAR(Leddf(1.0, 14), 1.2582e38, 1e34);
  EXPECT_DOUBLE_EQ(Leddf(2.0, 0), Leddf(2.0, 14) / 1.7);
  EXPECT_DOUBLE_EQ(dMcritf(10.0), 0.026);
  EXPECT_DOUBLE_EQ(wd_expl_margin(), 0.1);
}

TEST_F(Accretion, NoTransferChangesNothing) {
  // A rate of exactly 1e-10 or below gives 0 for every accretor and no field moves.
  for (int Ka : {0, 1, 7, 10, 11, 12, 13, 14, 16, 17})
    for (double r : {1e-10, 0.0, -1.0}) {
      gain g;
      g.Mexpl = 1.23;
      g.MHeign = 0.45;
      EXPECT_EQ(g.run(r, 0.8, 7, Ka), 0.0);
      EXPECT_EQ(g.Mexpl, 1.23);
      EXPECT_EQ(g.MHeign, 0.45);
      EXPECT_EQ(g.flagexpl + g.flaglow + g.flagmtce + g.flagmtmerge, 0);
    }
  star_rec acc = star_of(0.8, 11, 0.01);
  acc.Mexpl = 1.1;
  acc.dMmt = -5.0;
  star_rec don = star_of(1.0, 1, 1.0);
  don.dMmt = 1e-10;
  int ce = 0, mg = 0;
  const star_rec out = dMgain_rlof(acc, don, 0.0, ce, mg);
  EXPECT_EQ(out.dMmt, 0.0);
  EXPECT_EQ(out.Mexpl, 1.1);
}

TEST_F(Accretion, NormalStarsKeepFa) {
  for (int x : {1, 2})
    for (int Ka : {0, 1, 4, 9, 16}) {
      XEdd = x;
      gain g;
      EXPECT_DOUBLE_EQ(g.run(2.0, 3.0, 1, Ka, 2.0), -0.5 * 2.0) << Ka;
    }
  Fa = 0.25;
  gain g;
  EXPECT_DOUBLE_EQ(g.run(2.0, 3.0, 1, 1, 2.0), -0.5);
}

TEST_F(Accretion, NeutronStarSpherisation) {
  // XEdd 2: everything below the mass-scaled Eddington rate; above it R_in / R_sph of the flow.
  XEdd = 2;
  const double Ma = 1.4, LE = dMeddf_m(Ma, 1);
  gain g;
  EXPECT_DOUBLE_EQ(g.run(0.5 * LE, Ma, 1, 13), -0.5 * LE);
  EXPECT_DOUBLE_EQ(g.run(LE, Ma, 1, 13), -LE);
  const double r = 10.0 * LE;
  const double Rsph = (2.0 * G_myr * Ma / c2_myr) * 27.0 * r / (4.0 * LE);
  const double got = g.run(r, Ma, 1, 13);
  EXPECT_DOUBLE_EQ(got, -(Rnsmf(Ma) / Rsph) * r);
  EXPECT_LT(-got, r);
  // A black hole uses its ISCO for the spin handed in.
  const double Rsph_bh = (2.0 * G_myr * 10.0 / c2_myr) * 27.0 * 1.0 / (4.0 * dMeddf_m(10.0, 7));
  EXPECT_DOUBLE_EQ(g.run(1.0, 10.0, 7, 14, 1e-4, 0.5), -(Riscof(10.0, 0.5) / Rsph_bh) * 1.0);
  // A spin not set yet (-1) is a non-spinning hole: 6 GM/c^2, not the maximal-spin GM/c^2.
  EXPECT_DOUBLE_EQ(g.run(1.0, 10.0, 7, 14, 1e-4, -1.0), -(Riscof(10.0, 0.0) / Rsph_bh) * 1.0);
}

TEST_F(Accretion, BlackHoleSuperCriticalLaw) {
  XEdd = 1;
  const double Ma = 10.0, rc = 0.0026 * Ma;
  gain g;
  EXPECT_DOUBLE_EQ(g.run(0.5 * rc, Ma, 1, 14), -0.5 * rc);
  EXPECT_DOUBLE_EQ(g.run(rc, Ma, 1, 14), -rc);
  EXPECT_DOUBLE_EQ(g.run(4.0 * rc, Ma, 1, 14), -rc * std::pow(10.0, 0.544 * std::log10(4.0)));
  EXPECT_DOUBLE_EQ(g.run(10.0 * rc, Ma, 1, 14), -rc * std::pow(10.0, 0.544));
  EXPECT_DOUBLE_EQ(g.run(100.0 * rc, Ma, 1, 14), -rc * std::pow(10.0, 0.934 * 2.0 - 0.38));
  // Neutron stars and white dwarfs are capped at the Eddington rate under XEdd 1.
  const double E = dMeddf_r(13, 1.6e-5, 1);
  EXPECT_DOUBLE_EQ(g.run(0.5 * E, 1.4, 1, 13, 1.6e-5), -0.5 * E);
  EXPECT_DOUBLE_EQ(g.run(3.0 * E, 1.4, 1, 13, 1.6e-5), -E);
}

TEST_F(Accretion, HeliumDwarfHydrogenDonor) {
  // Nothing kept; above the critical rate unstable: merger for 0, 1, 2, 16; envelope for 3-6.
  // Ma = 0.3 at Z = 0.02: r_c = 0.3^8 1995262.3 / (0.7 * 105430392743.71744) * 1e6 = 1.774e-3.
  const double rc = std::pow(0.3, 8.0) * 1995262.3 / (0.7 * 105430392743.71744) * 1e6;
  EXPECT_NEAR(rc, 1.7738e-3, 1e-7);
  struct Case { int Kd; double r; int ce, merge; };
  const Case cases[] = {{1, 1.7e-3, 0, 0}, {1, 1.8e-3, 0, 1},  {0, 1.8e-3, 0, 1}, {2, rc, 0, 1},
                        {16, 1.0, 0, 1},   {3, 1.8e-3, 1, 0},  {6, 1.0, 1, 0},    {4, 1.7e-3, 0, 0}};
  for (const auto& c : cases)
    for (int Ka : {10, 17}) {
      gain g;
      g.Mexpl = 0.5;
      g.MHeign = 0.5;
      EXPECT_EQ(g.run(c.r, 0.3, c.Kd, Ka), 0.0);
      EXPECT_EQ(g.flagmtce, c.ce) << c.Kd << " " << c.r;
      EXPECT_EQ(g.flagmtmerge, c.merge) << c.Kd << " " << c.r;
      EXPECT_EQ(g.Mexpl, 100.0);
      EXPECT_EQ(g.MHeign, 100.0);
    }
  // Below Z = 0.01 the other law: (5, 31622.8, 0.8).
  ZZ = 0.001;
  const double rc2 = std::pow(0.3, 5.0) * 31622.8 / (0.8 * 105430392743.71744) * 1e6;
  gain g1, g2;
  g1.run(0.99 * rc2, 0.3, 1, 10);
  g2.run(rc2, 0.3, 1, 10);
  EXPECT_EQ(g1.flagmtmerge, 0);
  EXPECT_EQ(g2.flagmtmerge, 1);
}

TEST_F(Accretion, HeliumDwarfHeliumDonorLimits) {
  // r = 0.001: Mexpl = max(Ma, 0.94); r = 1: MHeign = max(0.35, Ma + 0.0502).
  struct Case { double Ma, r, Mexpl, MHeign; };
  const Case cases[] = {{0.3, 0.001, 0.94, 100.0},  {1.0, 0.001, 1.0, 100.0},
                        {0.3, 1.0, 100.0, 0.3502},  {0.2, 1.0, 100.0, 0.35},
                        {0.5, 0.02, 0.5, 100.0},    {1.2, 1e-4, 1.3, 100.0},
                        {0.5, 0.03, 100.0, 0.5 + 0.128 - 0.0778 * 0.03}};
  for (const auto& c : cases) {
    gain g;
    EXPECT_DOUBLE_EQ(g.run(c.r, c.Ma, 7, 10), -c.r);
    EXPECT_NEAR(g.Mexpl, c.Mexpl, 1e-12) << c.Ma << " " << c.r;
    EXPECT_NEAR(g.MHeign, c.MHeign, 1e-12) << c.Ma << " " << c.r;
  }
  // Carbon-oxygen dwarf donor: everything kept, no limit.
  gain g;
  EXPECT_DOUBLE_EQ(g.run(0.01, 0.3, 11, 17), -0.01);
  EXPECT_EQ(g.Mexpl, 100.0);
  EXPECT_EQ(g.MHeign, 100.0);
}

TEST_F(Accretion, CarbonOxygenDwarfRegimes) {
  // A 0.8 Msun dwarf fed below r_4 explodes 0.1 Msun above the mass at which that began.
  const double r4 = std::pow(10.0, 1.018 * 0.8 - 8.313) * 1e6;
  gain g;
  EXPECT_DOUBLE_EQ(g.run(0.5 * r4, 0.8, 1, 11), -0.5 * r4);
  EXPECT_DOUBLE_EQ(g.Mexpl, 0.9);
  EXPECT_EQ(g.flagexpl, 1);
  EXPECT_EQ(g.Mlow, 0.8);
  EXPECT_EQ(g.flaglow, 1);
  g.run(0.5 * r4, 0.85, 1, 11);
  EXPECT_DOUBLE_EQ(g.Mexpl, 0.9);
  EXPECT_EQ(g.Mlow, 0.8);
  // A higher rate clears the limit; back at low rates it is set anew from the mass reached.
  const double r1 = std::pow(10.0, 1.349 * 0.9 - 6.84) * 1e6;
  const double h = g.run(2.0 * r1, 0.9, 1, 11, 0.01);
  EXPECT_DOUBLE_EQ(h, -r1);
  EXPECT_EQ(g.Mexpl, 100.0);
  EXPECT_EQ(g.flagexpl, 0);
  g.run(1e-6, 0.95, 1, 12);
  EXPECT_DOUBLE_EQ(g.Mexpl, 0.95 + 0.1);
  EXPECT_EQ(g.Mlow, 0.8);
  // Between r_4 and the steady band the polynomial fraction, clamped to [0, 1].
  const double M = 1.0, rlo = std::pow(10.0, 1.018 * M - 8.313) * 1e6;
  const double r2 = std::pow(10.0, 2.29 * M - 8.115) * 1e6, r3 = std::pow(10.0, 2.022 * M - 8.233) * 1e6;
  const double r = 3.0 * rlo;
  ASSERT_LT(r, std::min(r2, r3));
  const double lg = std::log10(r * 1e-6);
  double f = 61.8651 + 12.5532 * lg - 31.0676 * M - 3.15082 * lg * M + 0.631685 * lg * lg + 4.12687 * M * M;
  f = std::min(1.0, std::max(0.0, f));
  gain gp;
  EXPECT_NEAR(gp.run(r, M, 1, 11), -f * r, 1e-15);
  EXPECT_EQ(gp.Mexpl, 100.0);
  // In the steady band everything is kept.
  gain gs;
  EXPECT_DOUBLE_EQ(gs.run(1.01 * std::max(r2, r3), M, 1, 11), -1.01 * std::max(r2, r3));
}

TEST_F(Accretion, WhiteDwarfEddingtonCap) {
  // XEdd 2 caps white dwarfs at dMeddf_r; the record form writes the same as the scalar form.
  const double E = dMeddf_r(11, 0.002, 7);
  const double r1 = std::pow(10.0, 1.349 * 1.2 - 6.84) * 1e6;
  ASSERT_GT(r1, E);
  gain g;
  EXPECT_DOUBLE_EQ(g.run(2.0 * r1, 1.2, 7, 11, 0.002), -E);
  star_rec acc = star_of(1.2, 11, 0.002);
  star_rec don = star_of(0.5, 7, 0.1);
  don.dMmt = 2.0 * r1;
  int ce = 0, mg = 0;
  EXPECT_DOUBLE_EQ(dMgain_rlof(acc, don, 0.0, ce, mg).dMmt, -E);
}

TEST_F(Accretion, MassConservation) {
  // Donor loss = accretor gain + loss from the system, the gain never above the supply.
  struct Case { int Ka, Kd; double Ma, Ra, r; };
  const Case cases[] = {{1, 1, 5.0, 3.0, 1e-3},  {4, 2, 10.0, 50.0, 0.3},  {11, 1, 0.7, 0.012, 1e-4},
                        {12, 7, 1.3, 0.004, 5.0}, {10, 8, 0.4, 0.02, 1e-3}, {13, 1, 1.4, 1.6e-5, 1e-3},
                        {13, 3, 1.4, 1.6e-5, 10}, {14, 7, 8.0, 3e-5, 0.5},  {14, 1, 8.0, 3e-5, 1e-9}};
  for (int x : {1, 2})
    for (const auto& c : cases) {
      XEdd = x;
      star_rec acc = star_of(c.Ma, c.Ka, c.Ra);
      acc.aspin = 0.3;
      star_rec don = star_of(2.0, c.Kd, 1.0);
      don.dMmt = c.r;
      int ce = 0, mg = 0;
      const double gain_r = -dMgain_rlof(acc, don, 0.0, ce, mg).dMmt;
      const double lost = c.r - gain_r;
      EXPECT_GE(gain_r, 0.0);
      EXPECT_GE(lost, -1e-15 * c.r) << c.Ka << " " << x;
      EXPECT_DOUBLE_EQ(gain_r + lost, c.r);
      gain g;
      EXPECT_DOUBLE_EQ(-g.run(c.r, c.Ma, c.Kd, c.Ka, c.Ra, 0.3), gain_r);
    }
}

TEST_F(Accretion, MessagesAndFallbacks) {
  struct Case { int x, Kd, Ka; const char* text; };
  const Case cases[] = {
      {2, 12, 10, "warning: dMgainf() unexpected type of donor1, Ka: 12!, 77\n"},
      {1, 13, 17, "warning: dMgainf() unexpected type of donor1, Ka: 13!, 77\n"},
      {1, 1, 15, "error: dMgainf() unexpected type of accretor, Kb: 15!, 77\n"},
      {2, 1, 18,
       "error: dMgainf() unexpected type of accretor, Kb: 18!, 77\n"
       "error: unknown value of compact object accretor (Kb: 18) in dMgainf(), 77\n"},
      {3, 1, 1, "error: unknown value of XEdd in dMgainf(), 77\n"},
  };
  iidd_old = 77;
  for (const auto& c : cases) {
    XEdd = c.x;
    ErrFile ef;
    gain g;
    const double h = g.run(0.01, 1.0, c.Kd, c.Ka);
    EXPECT_EQ(ef.unflushed(), c.text);  // flushed by the writer
    EXPECT_EQ(h, c.x == 3 ? -0.5 * 0.01 : 0.0);
  }
  // The record form reports the types but not the XEdd cases.
  XEdd = 2;
  {
    ErrFile ef;
    star_rec acc = star_of(1.0, 18, 0.0), don = star_of(1.0, 1, 1.0);
    don.dMmt = 0.01;
    int ce = 0, mg = 0;
    EXPECT_EQ(dMgain_rlof(acc, don, 0.0, ce, mg).dMmt, 0.0);
    EXPECT_EQ(ef.unflushed(), "error: dMgainf() unexpected type of accretor, Kb: 18!, 77\n");
  }
  XEdd = 3;
  {
    ErrFile ef;
    star_rec acc = star_of(1.0, 1, 1.0), don = star_of(1.0, 1, 1.0);
    don.dMmt = 0.01;
    int ce = 0, mg = 0;
    EXPECT_DOUBLE_EQ(dMgain_rlof(acc, don, 0.0, ce, mg).dMmt, -0.005);
    EXPECT_EQ(ef.unflushed(), "");
  }
}

TEST_F(Accretion, UnknownXEddLineOncePerSystem) {
  // A wind-fed dwarf asks the scalar form every step: the line is the same each time and is
  // written once per system.
  XEdd = 3;
  ErrFile ef;
  gain g;
  iidd_old = 90001;
  for (int i = 0; i < 5; i++) EXPECT_DOUBLE_EQ(g.run(0.01, 1.0, 1, 1), -0.005);
  iidd_old = 90002;
  for (int i = 0; i < 5; i++) g.run(0.01, 1.0, 1, 1);
  EXPECT_EQ(ef.unflushed(),
            "error: unknown value of XEdd in dMgainf(), 90001\n"
            "error: unknown value of XEdd in dMgainf(), 90002\n");
}

TEST_F(Accretion, DrawCountAboveThirtyOneBits) {
  // The system identifier is printed whole.
  iidd_old = 3000000000LL;
  ErrFile ef;
  gain g;
  g.run(0.01, 1.0, 1, 15);
  EXPECT_EQ(ef.unflushed(),
            "error: dMgainf() unexpected type of accretor, Kb: 15!, 3000000000\n"
            "error: unknown value of compact object accretor (Kb: 15) in dMgainf(), 3000000000\n");
}

TEST_F(Accretion, DiscInstabilityRate) {
  const double a = 20.0, e = 0.2, Md = 1.0, Ma = 1.4;
  const double Rd = 0.666667 * roche_lobe(Md / Ma, (1.0 - e) * a) * 6.9599;
  struct Case { int Kd; double want; };
  const Case cases[] = {
      {1, 1.5e15 * std::pow(Ma, -0.4) * std::pow(Rd, 2.1) * 1.586606334841629e-20},
      {16, 1.5e15 * std::pow(Ma, -0.4) * std::pow(Rd, 2.1) * 1.586606334841629e-20},
      {8, 5.9e16 * std::pow(Ma, -0.87) * std::pow(Rd, 2.62) * 1.586606334841629e-20},
      {17, 5.9e16 * std::pow(Ma, -0.87) * std::pow(Rd, 2.62) * 1.586606334841629e-20},
      {11, 1.2e16 * std::pow(Ma, -0.74) * std::pow(Rd, 2.21) * 1.586606334841629e-20},
      {12, 5e16 * std::pow(Ma, -0.68) * std::pow(Rd, 2.05) * 1.586606334841629e-20},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(dMtranf(Md, Ma, a, e, c.Kd, 13), c.want);
    sys_rec S = init_binary(star_of(Md, c.Kd, 1.0), star_of(Ma, 13, 1.6e-5), a, e, 1);
    EXPECT_DOUBLE_EQ(dMtran_bin(S), c.want);
    std::swap(S.A, S.B);
    EXPECT_DOUBLE_EQ(dMtran_bin(S), c.want);
    EXPECT_DOUBLE_EQ(dMtranf_rec(S.B, S.A, S), c.want);
  }
  EXPECT_EQ(dMtranf(Md, Ma, a, e, 1, 11), 0.0);
  EXPECT_EQ(dMtran_bin(init_binary(star_of(1.4, 13, 1e-5), star_of(1.3, 13, 1e-5), a, e, 1)), 0.0);
  EXPECT_EQ(dMtran_bin(init_binary(star_of(1.0, 1, 1.0), star_of(3.0, 4, 10.0), a, e, 1)), 0.0);
  iidd_old = 5;
  ErrFile ef;
  EXPECT_EQ(dMtranf(Md, Ma, a, e, 15, 14), 0.0);
  EXPECT_EQ(ef.unflushed(), "error: wrong type of donor in dMtranf(), Ka: 15, 5\n");
}

TEST_F(Accretion, AngularMomentumLoss) {
  // Fully conservative: nothing lost.
  XEdd = 2;
  double f = -1.0;
  EXPECT_EQ(dJmlf(1.0, 1.4, 5.0, 0.999, 1e-8, 1.6e-5, 1, 13, f, 0.0), 0.0);
  EXPECT_EQ(f, 1.0);
  // A normal accretor keeping Fa: Beta times the mean specific angular momentum of the lost part.
  const double Md = 2.0, Ma = 1.5, a = 10.0, dM = (Md - 0.002) - Md;
  const double want = std::sqrt(G_myr * a / (Md + Ma)) * Md * Ma * dM * (1.0 - 0.5) / (Md + Ma) * 1.0;
  EXPECT_DOUBLE_EQ(dJmlf(Md, Ma, a, Md - 0.002, 1e-3, 1.0, 1, 1, f, 0.0), want);
  EXPECT_EQ(f, 0.5);
  // A helium dwarf fed by hydrogen keeps nothing: the lost mass leaves from the accretor.
  const double x = a * Md / (Md + Ma);
  const double want_c = std::sqrt(G_myr * (Md + Ma)) * std::pow(a, -1.5) * dM * 1.0 * (x * x);
  EXPECT_DOUBLE_EQ(dJmlf(Md, Ma, a, Md - 0.002, 1e-3, 0.02, 1, 10, f, 0.0), want_c);
  EXPECT_EQ(f, 0.0);
  // A rate of 0 keeps nothing (no 0/0).
  const double j0 = dJmlf(Md, Ma, a, Md + dM, 0.0, 1.0, 1, 1, f, 0.0);
  EXPECT_EQ(f, 0.0);
  EXPECT_FALSE(std::isnan(j0));
}

TEST_F(Accretion, WindFraction) {
  // Normal accretors keep the Bondi-Hoyle capture; white dwarfs are capped at Eddington.
  const double W = 1.0, bf = bondi_wind_frac(10.0, 500.0, 1.0, 2000.0, 0.0, 5);
  EXPECT_DOUBLE_EQ(wind_acc_frac(W, 10.0, 500.0, 1.0, 1.0, 2000.0, 0.0, 5, 1, 0.0), std::fabs(W * bf / W));
  const double E = dMeddf_r(11, 1e-12, 5);
  ASSERT_LT(E, W * bf);
  EXPECT_DOUBLE_EQ(wind_acc_frac(W, 10.0, 500.0, 1e-12, 1.0, 2000.0, 0.0, 5, 11, 0.0), E / W);
  const double Wbig = 1e8 * dMeddf_m(1.4, 5);
  const double m = Wbig * bondi_wind_frac(10.0, 500.0, 1.4, 2000.0, 0.0, 5);
  const double LE = dMeddf_m(1.4, 5);
  ASSERT_GT(m, LE);
  const double Rsph = (2.0 * G_myr * 1.4 / c2_myr) * 27.0 * m / (4.0 * LE);
  EXPECT_DOUBLE_EQ(wind_acc_frac(Wbig, 10.0, 500.0, 1.6e-5, 1.4, 2000.0, 0.0, 5, 13, 0.0),
                   std::fabs((Rnsmf(1.4) / Rsph) * m / Wbig));
}

TEST_F(Accretion, NoWindNothingCaptured) {
  // With no wind the captured fraction is 0 (not 0/0) for every kind of accretor.
  for (int Ka : {1, 11, 13, 14})
    EXPECT_EQ(wind_acc_frac(0.0, 10.0, 500.0, 1e-5, 1.4, 2000.0, 0.0, 5, Ka, 0.0), 0.0) << Ka;
}

TEST_F(Accretion, TypeMinusOneAccretorHasTheEddingtonRateOfANormalStar) {
  // A stripped star waiting for its remnant (type -1) is limited as the types below 10 are.
  EXPECT_DOUBLE_EQ(dMeddf_r(-1, 2.0, 1), dMeddf_r(1, 2.0, 1));
  EXPECT_DOUBLE_EQ(dMeddf_r(-1, 2.0, 1), 2.08797e-3 * 2.0 / 1.7 * 1e6);
}

TEST_F(Accretion, BlackHoleSpinAsTheXrayLinesTakeIt) {
  // Above Eddington the kept fraction is R_in / R_sph with the ISCO of the spin the X-ray
  // lines use: a spin not set yet (-1) as 0, any other value as it is.
  XEdd = 2;
  const double Ma = 10.0, r = 100.0 * dMeddf_m(Ma, 1);
  const double LE = dMeddf_m(Ma, 1);
  const double Rsph = (2.0 * G_myr * Ma / c2_myr) * 27.0 * r / (4.0 * LE);
  struct Case { double aspin, chi; };
  const Case cases[] = {{-1.0, 0.0}, {-0.3, -0.3}, {0.0, 0.0}, {0.5, 0.5}};
  for (const auto& c : cases) {
    gain g;
    EXPECT_DOUBLE_EQ(g.run(r, Ma, 1, 14, 4.24e-5, c.aspin), -(Riscof(Ma, c.chi) / Rsph) * r) << c.aspin;
    EXPECT_DOUBLE_EQ(wind_acc_frac(1.0, 10.0, 500.0, 4.24e-5, Ma, 2000.0, 0.0, 5, 14, c.aspin),
                     wind_acc_frac(1.0, 10.0, 500.0, 4.24e-5, Ma, 2000.0, 0.0, 5, 14, c.chi)) << c.aspin;
  }
}

TEST_F(Accretion, RetentionTable) {
  struct Case { double M, b, want; };
  const Case cases[] = {
      {1.0, 1e-5, 0.0},                        // too slow: nothing kept
      {0.5, 0.1, 0.069 / 0.1},                 // above the upper rate
      {0.5, 0.03, 1.0},                        // steady band
      {1.0, 1e-4, 0.43},                       // table nodes
      {1.25, 1e-3, 0.47},
      {0.6, 1e-3, 0.45},                       // moved up to the first row
      {1.0, 0.55e-3, 0.43 + (0.46 - 0.43) * 0.5},  // halfway between two rates
  };
  for (const auto& c : cases) EXPECT_NEAR(interWD(c.M, c.b), c.want, 1e-8) << c.M << " " << c.b;
}

}  // namespace
