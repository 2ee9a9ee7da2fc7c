// Tests of the black-hole spin: natal spin models by BHSPIN and metallicity, the once-only natal
// spin, spin-up by accretion from the ISCO (one sub-step by hand, sub-step counts, radiated mass),
// which hole is spun up, the ISCO radius, Kerr orbital energy, neutron-star radius, error lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "binary/bhspin.h"
#include "binary/bhspin_detail.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "stages_support.h"

namespace {

constexpr double G_myr = 2938.408721 * (3.6525e8 * 3.6525e8);
constexpr double c_myr = 13593198857139.902;
constexpr double c2_myr = 1.8477505516974954e26;
constexpr double GMC2 = G_myr / c2_myr;  // gravitational radius per Msun, Rsun

star_rec star_of(double M, int K) {
  star_rec s = init_star(M, 1.0, 0.0);
  s.K = K;
  s.M = M;
  if (K == K_BH) s.R = 4.24e-6 * M;
  return s;
}

sys_rec sys_of(const star_rec& A, const star_rec& B) { return init_binary(A, B, 20.0, 0.0, 1); }

class BhSpin : public ::testing::Test {
 protected:
  RandomKeep keep;  // the random stream as before the test
  void TearDown() override { set_defaults(); }
  void SetUp() override {
    set_defaults();
    idum_run = -4242;
    iidd_old = 77;
  }
};

TEST_F(BhSpin, NatalModelsPrintedValues) {
  struct Case { int model; double Z, Mco, want; };
  const Case cases[] = {
      {4, 0.02, 10.0, 0.099}, {4, 0.002, 10.0, 0.126}, {4, 0.002, 20.0, 0.127},
      {2, 0.02, 20.0, 0.456}, {2, 0.02, 30.0, 0.0},    {3, 0.02, 20.0, 0.498},
      {3, 0.02, 30.0, 0.128},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    BHSPIN = c.model;
    star_rec A = star_of(10.0, K_BH);
    A.Mco = c.Mco;
    const sys_rec S = sys_of(A, star_of(5.0, 1));
    const sys_rec R = set_bhspin(S, S);
    EXPECT_NEAR(R.A.aspin, c.want, 5e-13) << c.model << " " << c.Z << " " << c.Mco;
    EXPECT_DOUBLE_EQ(R.A.aspin0, R.A.aspin);  // a step without accretion only rounds it
    EXPECT_EQ(R.B.aspin, -1.0);  // not a black hole
  }
}

TEST_F(BhSpin, NatalModelBands) {
  // Ends of each band, every metallicity band of the two metallicity-dependent models.
  EXPECT_DOUBLE_EQ(bhspininit1(13.0), 0.9);
  EXPECT_DOUBLE_EQ(bhspininit1(27.0), 0.0);
  EXPECT_DOUBLE_EQ(bhspininit1(20.0), 1.736 - 0.064 * 20.0);
  struct Case { double Z, Mco, want2, want3; };
  const Case cases[] = {
      {0.02, 16.0, 0.85, 0.115 - 0.0016 * 16.0},       {0.00916, 24.205, 0.128, 0.115 - 0.0016 * 24.205},
      {0.005, 31.0, 0.85, 0.105 - 0.0006 * 31.0},      {0.005, 34.0, 3.578 - 0.088 * 34.0, 0.105 - 0.0006 * 34.0},
      {0.005, 40.0, 0.25, 0.105 - 0.0006 * 40.0},      {0.00346, 37.818, 0.25, 0.105 - 0.0006 * 37.818},
      {0.001, 12.09, 0.85, 0.05 + 0.0076 * 12.09},     {0.001, 12.1, 0.85, 0.165 - 0.0019 * 12.1},
      {0.001, 27.659, 0.0, 0.165 - 0.0019 * 27.659},   {0.00089, 20.0, 2.434 - 0.088 * 20.0, 0.165 - 0.0019 * 20.0},
      {0.0001, 32.0, 0.85, 0.125 - 0.001 * 32.0},      {0.0001, 35.0, 3.666 - 0.088 * 35.0, 0.125 - 0.001 * 35.0},
      {0.0001, 38.818, 0.25, 0.125 - 0.001 * 38.818},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    EXPECT_DOUBLE_EQ(bhspininit2(c.Mco), c.want2) << c.Z << " " << c.Mco;
    EXPECT_DOUBLE_EQ(bhspininit3(c.Mco), c.want3) << c.Z << " " << c.Mco;
  }
  EXPECT_DOUBLE_EQ(bhspin_const(), 0.01);
}

TEST_F(BhSpin, MassiveCoresAreBornWithoutNegativeSpin) {
  // The lines of the default model fall with the core mass; past their zero the spin is 0.
  struct Case { double Z, Mco, want; };
  const Case cases[] = {
      {0.02, 71.0, 0.115 - 0.0016 * 71.0}, {0.02, 72.0, 0.0},   {0.02, 300.0, 0.0},
      {0.005, 170.0, 0.105 - 0.0006 * 170.0}, {0.005, 180.0, 0.0},
      {0.001, 86.0, 0.165 - 0.0019 * 86.0}, {0.001, 87.0, 0.0},
      {0.0001, 124.0, 0.125 - 0.001 * 124.0}, {0.0001, 126.0, 0.0},
  };
  for (const auto& c : cases) {
    ZZ = c.Z;
    EXPECT_DOUBLE_EQ(bhspininit3(c.Mco), c.want) << c.Z << " " << c.Mco;
    EXPECT_GE(bhspininit3(c.Mco), 0.0);
  }
  // Such a hole is set once (a spin of 0 is no "not set" mark) and accretes without error lines.
  ErrFile ef;
  BHSPIN = 4;
  ZZ = 0.02;
  star_rec bh = star_of(80.0, K_BH);
  bh.Mco = 450.0;
  sys_rec P = sys_of(bh, star_of(30.0, 1)), S = P;
  S = set_bhspin(P, S);
  EXPECT_EQ(S.A.aspin, 0.0);
  EXPECT_EQ(S.A.aspin0, 0.0);
  P = S;
  S.A.M = 80.5;
  S = set_bhspin(P, S);
  EXPECT_GT(S.A.aspin, 0.0);
  EXPECT_EQ(S.A.aspin0, 0.0);
  EXPECT_EQ(ef.text(), "");
}

TEST_F(BhSpin, NatalModelMessages) {
  ErrFile ef;
  EXPECT_DOUBLE_EQ(bhspininit1(0.5), 0.9);
  // The core-mass lines are flushed by their writer.
  EXPECT_EQ(ef.unflushed(), "error: in bhspininit1(); Mco mass wrong: 0.500000\n");
  EXPECT_DOUBLE_EQ(bhspininit2(600.0), 0.128);
  bhspininit3(501.0);
  EXPECT_EQ(ef.unflushed(),
            "error: in bhspininit1(); Mco mass wrong: 0.500000\n"
            "error: in bhspininit2(); Mco mass wrong: 600.000000\n"
            "error: in bhspininit3(); Mco mass wrong: 501.000000\n");
  // Within 1 to 500 nothing is written.
  bhspininit1(1.0);
  bhspininit2(500.0);
  bhspininit3(250.0);
  ZZ = std::nan("");
  EXPECT_DOUBLE_EQ(bhspininit2(20.0), 0.0);
  EXPECT_DOUBLE_EQ(bhspininit3(20.0), 0.0);
  EXPECT_EQ(ef.text(),
            "error: in bhspininit1(); Mco mass wrong: 0.500000\n"
            "error: in bhspininit2(); Mco mass wrong: 600.000000\n"
            "error: in bhspininit3(); Mco mass wrong: 501.000000\n"
            "error: in bhspininit2 -- unrecognized metallicity: Torvel challenge\n"
            "error: in bhspininit3 -- unrecognized metallicity: Torvel challenge\n");
}

TEST_F(BhSpin, NatalSpinOnceAndOnlyForSupportedModels) {
  BHSPIN = 1;
  aspin_init = 0.3;
  star_rec A = star_of(10.0, K_BH), B = star_of(8.0, K_BH);
  B.aspin = 0.7;  // already set: kept
  B.aspin0 = 0.6;
  sys_rec S = sys_of(A, B);
  S = set_bhspin(S, S);
  EXPECT_DOUBLE_EQ(S.A.aspin, 0.3);
  EXPECT_DOUBLE_EQ(S.A.aspin0, 0.3);
  EXPECT_DOUBLE_EQ(S.B.aspin, 0.7);
  EXPECT_DOUBLE_EQ(S.B.aspin0, 0.6);
  // BHSPIN 10: the constant for a new hole; 0 and unsupported values set nothing.
  struct Case { int model; double want; };
  for (const Case c : {Case{10, 0.01}, Case{0, -1.0}, Case{-3, -1.0}, Case{5, -1.0}}) {
    BHSPIN = c.model;
    sys_rec T = sys_of(star_of(10.0, K_BH), star_of(5.0, 1));
    const sys_rec P = T;
    T.A.M = 10.5;  // accreted in the step
    T = set_bhspin(P, T);
    EXPECT_DOUBLE_EQ(T.A.aspin0, c.want) << c.model;
    if (c.want < 0.0) {
      // Without a spin there is no spin-up: the mass stays as the star left it.
      EXPECT_DOUBLE_EQ(T.A.aspin, -1.0);
      EXPECT_DOUBLE_EQ(T.A.M, 10.5);
    } else {
      // The natal spin is set first, then the wind accreted in the step spins the hole up.
      EXPECT_GT(T.A.aspin, c.want);
      EXPECT_LT(T.A.M, 10.5);
    }
  }
}

// One sub-step from the current M and spin, written out as the hole's ISCO physics.
void one_substep(double& M, double& a, double& Mrad, double dm) {
  const double Rs = 4.24e-6 * M, rg = Rs / 2.0;
  const double J = a * G_myr * M * M / c_myr, l = J / (M * c_myr);
  const double chi = 2.0 * l / Rs;
  double E, j;
  if (chi >= 1.0) {
    // The extreme-Kerr orbit at r = r_g.
    E = 1.0 / std::sqrt(3.0);
    j = 2.0 * rg * c_myr / std::sqrt(3.0);
  } else {
    const double Z1 = 1.0 + std::pow(1.0 - chi * chi, 0.333333) *
                                (std::pow(1.0 + chi, 0.333333) + std::pow(1.0 - chi, 0.333333));
    const double Z2 = std::sqrt(3.0 * chi * chi + Z1 * Z1);
    const double r = rg * (3.0 + Z2 - std::sqrt((3.0 - Z1) * (3.0 + Z1 + 2.0 * Z2)));
    const double srr = std::sqrt(rg * r);
    const double D = r * std::sqrt(r * r - 3.0 * rg * r + std::sqrt(2.0 * Rs * r) * l);
    E = (r * r - 2.0 * rg * r + l * srr) / D;
    j = srr * c_myr * (r * r - 2.0 * l * srr + l * l) / D;
  }
  const double Mn = M + E * dm;
  a = (J + j * dm) * c_myr / (G_myr * Mn * Mn);
  M = Mn;
  Mrad += dm - E * dm;
}

TEST_F(BhSpin, SpinUpOneSubStepOfANonSpinningHole) {
  ErrFile ef;
  double M = 10.0, a = 0.0, Mrad = -5.0;
  spin_evol(M, a, Mrad, 0.1);
  // E = sqrt(8/9) at the ISCO of a non-spinning hole, r = 6 r_g.
  EXPECT_NEAR(M, 10.0 + 0.1 * std::sqrt(8.0 / 9.0), 1e-14);
  EXPECT_NEAR((M - 10.0) / 0.1, 0.942809, 5e-7);
  EXPECT_NEAR(Mrad, 0.005719, 5e-7);
  EXPECT_NEAR(Mrad, 0.1 * (1.0 - std::sqrt(8.0 / 9.0)), 1e-15);
  EXPECT_GT(a, 0.0);
  // j = 2 sqrt(3) r_g c at the ISCO: the new spin is that angular momentum over M'^2.
  const double want_a = 2.0 * std::sqrt(3.0) * (4.24e-6 * 10.0 / 2.0) * c_myr * 0.1 * c_myr /
                        (G_myr * M * M);
  EXPECT_NEAR(a, want_a, 1e-12);
  EXPECT_EQ(ef.text(), "");
}

TEST_F(BhSpin, SubStepCounts) {
  struct Case { double Mrest; int n; };
  const Case cases[] = {{0.05, 1}, {0.1, 1}, {0.5, 10}, {1.0, 10}, {3.0, 100}, {10.0, 100}, {40.0, 1000}};
  for (const auto& c : cases) {
    double M = 8.0, a = 0.2, Mrad = 0.0;
    spin_evol(M, a, Mrad, c.Mrest);
    double Mw = 8.0, aw = 0.2, Rw = 0.0;
    for (int i = 0; i < c.n; i++) one_substep(Mw, aw, Rw, c.Mrest / c.n);
    EXPECT_EQ(M, Mw) << c.Mrest;
    EXPECT_EQ(a, aw) << c.Mrest;
    EXPECT_EQ(Mrad, Rw) << c.Mrest;
  }
  // 0.5 Msun in ten portions of 0.05: the same as ten calls of 0.05 each.
  double M = 12.0, a = 0.1, Mrad = 0.0, Msum = 12.0, asum = 0.1, Rsum = 0.0;
  spin_evol(M, a, Mrad, 0.5);
  for (int i = 0; i < 10; i++) {
    double r = 0.0;
    spin_evol(Msum, asum, r, 0.05);
    Rsum += r;
  }
  EXPECT_EQ(M, Msum);
  EXPECT_EQ(a, asum);
  EXPECT_EQ(Mrad, Rsum);
}

TEST_F(BhSpin, TooMuchAccretionWarnsAndTakesTenThousandPortions) {
  ErrFile ef;
  double M = 20.0, a = 0.1, Mrad = 0.0;
  spin_evol(M, a, Mrad, 150.0);
  // The warning is not flushed by its writer.
  EXPECT_EQ(ef.unflushed(), "");
  EXPECT_EQ(ef.text(), "warning: in spin_evol() too much accretion, Mrest: 150.000000!, idum: -4242, iidd_old: 77\n");
  double Mw = 20.0, aw = 0.1, Rw = 0.0;
  for (int i = 0; i < 10000; i++) one_substep(Mw, aw, Rw, 150.0 / 10000);
  EXPECT_EQ(M, Mw);
  EXPECT_EQ(a, aw);
  EXPECT_EQ(Mrad, Rw);
  // Accreting 7.5 times its mass spins the hole up to the top of the range without passing it.
  EXPECT_GT(a, 0.99);
  EXPECT_LE(a, 1.000001);
  EXPECT_TRUE(std::isfinite(M));
}

TEST_F(BhSpin, UnphysicalSubStepsAreReported) {
  ErrFile ef;
  double M = 10.0, a = 0.5, Mrad = 0.0;
  spin_evol(M, a, Mrad, -0.05);  // a mass loss is no accretion
  EXPECT_LT(M, 10.0);
  EXPECT_EQ(ef.text(), "error: wrong calculation in spin_evol(). idum: -4242, iidd_old: 77\n");
}

TEST_F(BhSpin, SpinPastTheRadiusFitLimitStaysANumber) {
  // With the radius fit in place of 2GM/c^2 the ISCO spin runs 1.000722 times aspin, so the
  // ISCO formula leaves its range above aspin = 0.999279.
  EXPECT_NEAR(GMC2 / (4.24e-6 / 2.0), 1.000722, 5e-7);
  EXPECT_NEAR(1.0 / (GMC2 / (4.24e-6 / 2.0)), 0.999279, 5e-7);
  // aspin above 1/1.000722 would give chi > 1 and a cube root of a negative number.
  ErrFile ef;
  double M = 10.0, a = 0.9995, Mrad = 0.0;
  spin_evol(M, a, Mrad, 0.05);
  EXPECT_TRUE(std::isfinite(M));
  EXPECT_TRUE(std::isfinite(a));
  EXPECT_TRUE(std::isfinite(Mrad));
  // At the limit the portion brings the extreme-Kerr energy 1/sqrt(3) (not the near-zero
  // value the orbit formulae give at r = r_g with the spin held at 1).
  EXPECT_NEAR(M, 10.0 + 0.05 / std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(Mrad, 0.05 * (1.0 - 1.0 / std::sqrt(3.0)), 1e-15);
  EXPECT_LT(a, 0.9995);  // drawn back towards the limit
  EXPECT_GT(a, 0.999279);
  EXPECT_EQ(ef.text(), "");
  // A mass that is not a number adds nothing, with the error line.
  double M2 = 10.0, a2 = 0.5, R2 = 3.0;
  spin_evol(M2, a2, R2, std::nan(""));
  EXPECT_EQ(M2, 10.0);
  EXPECT_EQ(a2, 0.5);
  EXPECT_EQ(R2, 0.0);
  EXPECT_EQ(ef.text(), "error: wrong calculation in spin_evol(). idum: -4242, iidd_old: 77\n");
}

TEST_F(BhSpin, SpinUpSaturatesAtTheLimitWithoutAJump) {
  ErrFile ef;
  const double alim = 1.0 / (GMC2 / (4.24e-6 / 2.0));  // chi = 1
  // The energy of a portion runs on continuously across the limit, towards 1/sqrt(3) = 0.57735.
  double M1 = 10.0, a1 = alim * (1.0 - 1e-12), R1 = 0.0;
  spin_evol(M1, a1, R1, 1e-3);
  double M2 = 10.0, a2 = alim * (1.0 + 1e-12), R2 = 0.0;
  spin_evol(M2, a2, R2, 1e-3);
  EXPECT_NEAR((M1 - 10.0) / 1e-3, 0.57735, 5e-4);
  EXPECT_NEAR((M2 - 10.0) / 1e-3, 0.577350, 5e-7);
  // Accreting 2.5 times its mass takes a non-spinning hole to the limit and holds it there:
  // never more radiated than the extreme-Kerr share, the spin never past the limit by more than
  // rounding, no error line.
  double M = 10.0, a = 0.0, Mrad = 0.0, Mr_sum = 0.0;
  for (int k = 0; k < 25; k++) {
    spin_evol(M, a, Mrad, 1.0);
    Mr_sum += Mrad;
    EXPECT_LE(Mrad, 1.0 - 1.0 / std::sqrt(3.0) + 1e-12) << k;
    EXPECT_LE(a, alim * (1.0 + 1e-9)) << k;
  }
  EXPECT_NEAR(a, alim, 2e-5);
  EXPECT_NEAR(M + Mr_sum, 35.0, 1e-9);
  EXPECT_EQ(ef.text(), "");
  // A spin set above 1 is drawn back to the limit, radiating at most the extreme-Kerr share.
  double Mh = 10.0, ah = 1.0, Rh = 0.0;
  spin_evol(Mh, ah, Rh, 20.0);
  EXPECT_LT(ah, 1.0);
  EXPECT_NEAR(ah, alim, 2e-5);
  EXPECT_LE(Rh, 20.0 * (1.0 - 1.0 / std::sqrt(3.0)) + 1e-9);
  EXPECT_GT(Rh, 0.4 * 20.0);
  EXPECT_EQ(ef.text(), "");
}

TEST_F(BhSpin, AccretedMassBySourceOfTheStep) {
  BHSPIN = 4;
  // Overflow step: Mrest = -dt dMmt from the start mass; dMrad kept.
  {
    star_rec bh = star_of(10.0, K_BH);
    bh.aspin = bh.aspin0 = 0.0;
    sys_rec P = sys_of(bh, star_of(15.0, 2));
    sys_rec S = P;
    S.mt = 1;
    S.dt = 0.02;
    S.A.dMmt = -5.0;  // 0.1 Msun over the step
    S.A.M = 10.3;     // whatever the star stage left
    S = set_bhspin(P, S);
    EXPECT_NEAR(S.A.M, 10.0 + 0.1 * std::sqrt(8.0 / 9.0), 1e-14);
    EXPECT_NEAR(S.A.dMrad, 0.1 * (1.0 - std::sqrt(8.0 / 9.0)), 1e-15);
    EXPECT_GT(S.A.aspin, 0.0);
    EXPECT_DOUBLE_EQ(S.A.aspin0, 0.0);
  }
  // Common envelope: Mrest = Mce - start Mce, from M - Mrest; dMrad cleared.
  {
    star_rec bh = star_of(10.0, K_BH);
    bh.aspin = 0.0;
    bh.Mce = 0.2;
    sys_rec P = sys_of(bh, star_of(15.0, 3));
    sys_rec S = P;
    S.ce = 1;
    S.A.Mce = 0.3;
    S.A.M = 10.1;
    S = set_bhspin(P, S);
    EXPECT_NEAR(S.A.M, 10.0 + 0.1 * std::sqrt(8.0 / 9.0), 1e-14);
    EXPECT_EQ(S.A.dMrad, 0.0);
  }
  // Wind from a normal companion: Mrest = M - start M; star B this time.
  {
    star_rec bh = star_of(10.0, K_BH);
    bh.aspin = 0.0;
    sys_rec P = sys_of(star_of(30.0, 4), bh);
    sys_rec S = P;
    S.B.M = 10.1;
    S = set_bhspin(P, S);
    EXPECT_NEAR(S.B.M, 10.0 + 0.1 * std::sqrt(8.0 / 9.0), 1e-14);
    EXPECT_EQ(S.B.dMrad, 0.0);
    EXPECT_GT(S.B.aspin, 0.0);
  }
  // A remnant companion, no overflow, no envelope: no spin-up.
  {
    star_rec bh = star_of(10.0, K_BH);
    bh.aspin = 0.0;
    sys_rec P = sys_of(bh, star_of(1.3, K_NS));
    sys_rec S = P;
    S.A.M = 10.1;
    S = set_bhspin(P, S);
    EXPECT_EQ(S.A.M, 10.1);
    EXPECT_EQ(S.A.aspin, 0.0);
  }
}

TEST_F(BhSpin, AccretedMassThatIsNotANumberKeepsTheHole) {
  // A common-envelope step whose accreted total is not a number: the hole keeps its mass and
  // spin instead of storing NaN.
  star_rec start = star_of(10.0, K_BH);
  start.aspin = 0.2;
  star_rec now = start;
  now.Mce = std::nan("");
  sys_rec S = sys_of(now, star_of(5.0, 1));
  S.ce = 1;
  S.mt = 0;
  S.dt = 0.1;
  ErrFile ef;
  const star_rec R = bh_accrete_spin(now, start, S);
  EXPECT_EQ(R.M, 10.0);
  EXPECT_EQ(R.aspin, 0.2);
  EXPECT_EQ(R.dMrad, 0.0);
  EXPECT_EQ(ef.text(), "error: wrong calculation in spin_evol(). idum: -4242, iidd_old: 77\n");
  // A spin that is not a number: nothing is added either.
  now = start;
  now.aspin = std::nan("");
  now.M = 10.5;
  S = sys_of(now, star_of(5.0, 1));
  S.mt = 0;
  S.ce = 0;
  const star_rec R2 = bh_accrete_spin(now, start, S);
  EXPECT_EQ(R2.M, 10.5);
  EXPECT_TRUE(std::isfinite(R2.M));
}

TEST_F(BhSpin, SpinNotSetCountsAsZero) {
  EXPECT_EQ(bh_spin_used(-1.0), 0.0);
  EXPECT_EQ(bh_spin_used(-0.6), 0.0);
  EXPECT_EQ(bh_spin_used(-0.3), -0.3);
  EXPECT_EQ(bh_spin_used(0.7), 0.7);
}

TEST_F(BhSpin, WhichHoleIsSpunUp) {
  BHSPIN = 4;
  star_rec a = star_of(10.0, K_BH), b = star_of(8.0, K_BH);
  a.aspin = b.aspin = 0.0;
  // Both holes accreting: only star A.
  {
    sys_rec P = sys_of(a, b), S = P;
    S.mt = 1;
    S.dt = 0.01;
    S.A.dMmt = -10.0;
    S.B.dMmt = -10.0;
    S = set_bhspin(P, S);
    EXPECT_GT(S.A.aspin, 0.0);
    EXPECT_EQ(S.B.aspin, 0.0);
    EXPECT_EQ(S.B.M, 8.0);
  }
  // The step in which a hole forms adds no accretion spin to it, even beside an older hole.
  {
    star_rec pre = star_of(30.0, 4);
    pre.Mco = 9.0;
    sys_rec P = sys_of(pre, b), S = P;
    S.A = star_of(9.5, K_BH);
    S.A.Mco = 9.0;
    S.ce = 1;
    S.B.Mce = 0.1;
    S = set_bhspin(P, S);
    EXPECT_DOUBLE_EQ(S.A.aspin, 0.115 - 0.0016 * 9.0);  // natal spin only
    EXPECT_EQ(S.A.M, 9.5);
    EXPECT_NEAR(S.B.M, 8.0 - 0.1 + 0.1 * std::sqrt(8.0 / 9.0), 1e-14);
    EXPECT_GT(S.B.aspin, 0.0);
  }
  // A hole just formed beside a normal star: natal spin, no spin-up.
  {
    sys_rec P = sys_of(star_of(30.0, 4), star_of(5.0, 1)), S = P;
    S.A = star_of(9.5, K_BH);
    S.A.Mco = 9.0;
    S.mt = 1;
    S.dt = 0.1;
    S.A.dMmt = -1.0;
    S = set_bhspin(P, S);
    EXPECT_DOUBLE_EQ(S.A.aspin, 0.115 - 0.0016 * 9.0);
    EXPECT_EQ(S.A.M, 9.5);
  }
}

TEST_F(BhSpin, CompactGeometry) {
  for (double M : {3.0, 10.0, 50.0}) {
    EXPECT_DOUBLE_EQ(Riscof(M, 0.0), 6.0 * GMC2 * M);
    EXPECT_NEAR(Riscof(M, 0.0) / M, 1.2729e-5, 5e-10);
    EXPECT_DOUBLE_EQ(Riscof(M, 1.0), GMC2 * M);
    EXPECT_NEAR(Ekerrf(Riscof(M, 0.9), M, 0.9), 0.84425, 5e-6);
    // The non-spinning ISCO binds sqrt(8/9) (cube roots as the power 0.333333 leave 1 exact).
    EXPECT_NEAR(Ekerrf(Riscof(M, 0.0), M, 0.0), std::sqrt(8.0 / 9.0), 1e-15);
  }
  EXPECT_NEAR(Riscof(10.0, 0.5) / (GMC2 * 10.0), 4.2330, 5e-5);
  // Neutron-star radius: flat outside 1.39 to 2.17, the cubic inside (both ends included).
  EXPECT_NEAR(Rnsmf(1.4) * 695990.0, 11.76185, 5e-6);
  EXPECT_DOUBLE_EQ(Rnsmf(1.0), 11.78 / 695990.0);
  EXPECT_DOUBLE_EQ(Rnsmf(2.5), 10.36 / 695990.0);
  for (double M : {1.39, 2.17})
    EXPECT_DOUBLE_EQ(Rnsmf(M), (47.4488 - 64.7709 * M + 39.1216 * (M * M) - 7.90307 * (M * M * M)) / 695990.0);
}

}  // namespace
