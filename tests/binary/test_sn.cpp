// Tests of the supernova stage: draws per kick model, the speeds and scalings of each model,
// the ends of the uniform range, the orbit after the kick against hand calculations, the
// bound / disrupted / collision outcomes, velocities, history tokens and the four snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "binary/kickgeom.h"
#include "binary/sn.h"
#include "binary/sn_detail.h"
#include "numerics/interp.h"
#include "numerics/random.h"
#include "numerics/special.h"
#include "numerics/trig.h"
#include "run/draw.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "support/subprocess.h"

namespace {

constexpr double G = 2938.408721;
constexpr double KMS = 0.12414;
constexpr double TWOPI = 6.2831853072;

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dotp(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Puts the stream at draw n of seed s: the next ran_sub is draw n + 1.
void seek(int s, long long n) {
  idum = -s;
  for (long long i = 0; i < n; i++) ran_sub(&idum);
}
// Known places in the stream: draw 2492660 of seed -29 is exactly 1.0, draw 10167114 of seed
// -11 exactly 0.0.
constexpr int SEED_ONE = 29;
constexpr long long AT_ONE = 2492660;
constexpr int SEED_ZERO = 11;
constexpr long long AT_ZERO = 10167114;

class Sn : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    idum = -4711;
    idum_run = -4711;
    iidd_old = 77;
  }
  void TearDown() override { set_defaults(); }  // leave the parameters as other tests expect
};

// A bound pair before (P) and after (S) star A collapsed to a neutron star of mass Mrem.
struct Pair { sys_rec P, S; };
Pair make_pair(double Mpre, double Mrem, double Mc, double a, double e) {
  star_rec A = init_star(Mpre, 5.0, 0.0);
  star_rec B = init_star(Mc, 3.0, 0.0);
  sys_rec P = init_binary(A, B, a, e, 1);
  P.inc = 0.6;
  P.node = 1.2;
  P.argp = 2.0;
  P.tperi = 17.0;
  P.t = 12.5;
  P.vsys[0] = 1.0;
  P.vsys[1] = -2.0;
  P.vsys[2] = 0.25;
  P.A.vel[0] = 3.0;
  P.B.vel[1] = -4.0;
  sys_rec S = P;
  S.A.M = Mrem;
  S.A.K = K_NS;
  S.A.R = 1e-5;
  S.A.fb = 0.0;
  S.A.fba = FB_LOW;
  S.A.flagsn = 0;
  return Pair{P, S};
}

long long draws_of(const std::function<void()>& f) {
  const long long before = iidd;
  f();
  return iidd - before;
}

// --- the samplers --------------------------------------------------------------------------

TEST_F(Sn, DrawsPerExplosionForEveryModel) {
  struct Case { int kick; int K; double Sigma3; long long draws; };
  const Case cases[] = {
      {1, K_NS, 265, 5}, {2, K_NS, 265, 5}, {3, K_NS, 265, 5}, {3, K_BH, 265, 2},
      {4, K_NS, 265, 1}, {5, K_NS, 265, 4}, {6, K_NS, 265, 4}, {6, K_NS, 0.0005, 1},
      {7, K_BH, 265, 4}, {7, K_NS, -0.0009, 1}, {8, K_BH, 265, 4}, {9, K_NS, 265, 3},
      {0, K_NS, 265, 1}, {10, K_NS, 265, 1}, {-2, K_NS, 265, 1},
  };
  for (const Case& c : cases) {
    kick = c.kick;
    Sigma3 = c.Sigma3;
    Pair p = make_pair(12.0, 1.4, 6.0, 40.0, 0.2);
    p.S.A.K = c.K;
    double n1[3], n2[3];
    EXPECT_EQ(draws_of([&] { apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2); }), c.draws)
        << "kick " << c.kick << " K " << c.K;
    // The same count for an electron-capture star, a single star and BINARY 0.
    p.S.A.nsform = 1;
    EXPECT_EQ(draws_of([&] { apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2); }), c.draws);
    p.S.binary = 0;
    EXPECT_EQ(draws_of([&] { apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2); }), c.draws);
    BINARY = 0;
    EXPECT_EQ(draws_of([&] { apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2); }), c.draws);
    BINARY = 1;
  }
}

TEST_F(Sn, GaussianComponentsInvertTheNormalDistribution) {
  Sigma1 = 90.0;
  Sigma2 = 500.0;
  for (int s = 1; s <= 6; s++) {
    seek(100 + s, 0);
    double u[4];
    for (double& x : u) x = ran_sub(&idum);
    seek(100 + s, 0);
    double V[3];
    get_Vkick1(V);
    const double sigma = u[0] <= Divide ? Sigma1 : Sigma2;
    for (int i = 0; i < 3; i++) {
      const double xi = V[i] / (std::sqrt(2.0) * sigma * KMS);
      EXPECT_NEAR(0.5 * (1.0 + std::erf(xi)), u[i + 1], 2e-5) << s << " " << i;
    }
  }
}

// The deviate of each Gaussian component lies within the bisection accuracy 3e-5 of the exact
// root of 0.5 (1 + erf xi) = u.
TEST_F(Sn, GaussianDeviateWithinTheBisectionAccuracy) {
  Sigma1 = 90.0;
  Sigma2 = 90.0;
  for (int s = 1; s <= 8; s++) {
    seek(150 + s, 0);
    double u[4];
    for (double& x : u) x = ran_sub(&idum);
    seek(150 + s, 0);
    double V[3];
    get_Vkick2(V, 0.0, 0);
    for (int i = 0; i < 3; i++) {
      double lo = -30.0, hi = 30.0;
      for (int k = 0; k < 200; k++) {
        const double mid = 0.5 * (lo + hi);
        (0.5 * (1.0 + std::erf(mid)) < u[i + 1] ? lo : hi) = mid;
      }
      EXPECT_LE(std::fabs(V[i] / (std::sqrt(2.0) * 90.0 * KMS) - lo), 3e-5) << s << " " << i;
    }
  }
}

TEST_F(Sn, DefaultsOfTheKickModels) {
  EXPECT_EQ(kick, 6);
  EXPECT_EQ(Divide, 0.4);
  EXPECT_EQ(Sigma1, 90.0);
  EXPECT_EQ(Sigma2, 500.0);
  EXPECT_EQ(Sigma3, 265.0);
  EXPECT_EQ(Mmaxns, 2.5);
}

TEST_F(Sn, FirstDrawEqualToDivideSelectsSigma1) {
  seek(5, 0);
  Divide = ran_sub(&idum);  // exactly the value of the coming first draw
  Sigma1 = 100.0;
  Sigma2 = 0.0;
  seek(5, 0);
  double V[3];
  get_Vkick1(V);
  EXPECT_GT(norm(V), 0.0);
  Sigma1 = 0.0;
  Sigma2 = 100.0;
  seek(5, 0);
  get_Vkick1(V);
  EXPECT_EQ(norm(V), 0.0);
}

TEST_F(Sn, GaussianEndsOfTheUniformRangeAreFinite) {
  Sigma1 = 265.0;
  Sigma2 = 265.0;
  double V[3];
  seek(SEED_ONE, AT_ONE - 2);  // x component draws exactly 1
  get_Vkick1(V);
  EXPECT_DOUBLE_EQ(V[0], std::sqrt(2.0) * 265.0 * 1.0 * KMS);
  EXPECT_TRUE(std::isfinite(V[1]) && std::isfinite(V[2]));
  seek(SEED_ZERO, AT_ZERO - 3);  // y component draws exactly 0
  get_Vkick1(V);
  EXPECT_EQ(V[1], 0.0);
  EXPECT_TRUE(std::isfinite(V[0]) && std::isfinite(V[2]));
}

TEST_F(Sn, FallbackScalingOfModelsTwoAndFive) {
  double V1[3], V2[3];
  struct Case { double fb; int fba; double factor; };
  const Case cases[] = {{0.4, 0, 1.0}, {0.4, 1, 0.6}, {1.0, 2, 0.0}, {0.25, 2, 0.75}};
  for (const Case& c : cases) {
    seek(9, 0);
    get_Vkick1(V1);
    seek(9, 0);
    EXPECT_EQ(draws_of([&] { get_Vkick2(V2, c.fb, c.fba); }), 4);
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(V2[i], V1[i] * c.factor) << c.fba;
    seek(9, 0);
    get_Vkick5(V1, K_NS, 0.0, 0);
    seek(9, 0);
    EXPECT_EQ(draws_of([&] { get_Vkick5(V2, K_NS, c.fb, c.fba); }), 3);
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(V2[i], V1[i] * c.factor) << c.fba;
  }
}

TEST_F(Sn, UnknownFallbackTypeIsReportedPerComponentAndKeepsTheKick) {
  double V1[3], V2[3];
  seek(9, 0);
  get_Vkick1(V1);
  seek(9, 0);
  std::string out = capture_error_dat([&] { get_Vkick2(V2, 0.5, -1); });
  EXPECT_EQ(out, "error: in get_Vkick2() wrong fba: -1\nerror: in get_Vkick2() wrong fba: -1\n"
                 "error: in get_Vkick2() wrong fba: -1\n");
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(V2[i], V1[i]);
  out = capture_error_dat([&] { get_Vkick5(V2, K_NS, 0.5, 3); });
  EXPECT_EQ(out, "error: in get_Vkick5() wrong fba: 3\nerror: in get_Vkick5() wrong fba: 3\n"
                 "error: in get_Vkick5() wrong fba: 3\n");
  kick = 7;  // no scaling in model 7, but the check and its message still happen
  out = capture_error_dat([&] { get_Vkick6(V2, 0.5, -1); });
  EXPECT_EQ(out, "error: in get_Vkick6() wrong fba: -1 (-4711 77)\nerror: in get_Vkick6() wrong fba: -1 "
                 "(-4711 77)\nerror: in get_Vkick6() wrong fba: -1 (-4711 77)\n");
}

TEST_F(Sn, PaczynskiTable) {
  const double *x, *F;
  ASSERT_EQ(paczynski_table(&x, &F), 1461);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(F[0], 0.0);
  EXPECT_EQ(F[1459], 0.99999958578087478);
  EXPECT_NEAR((1.0 - F[1459]) * 1e7, 4.0, 0.2);  // about four draws in ten million lie above
  EXPECT_NEAR(x[1459], 100.81, 1e-9);
  EXPECT_NEAR(x[1460], 100.91, 1e-9);
  EXPECT_GT(x[1460] + 0.1, 101.0);  // the next node would pass 101
  for (int i = 1; i < 1461; i++) ASSERT_GT(F[i], F[i - 1]) << i;
  EXPECT_NEAR(x[501] - x[500], 0.01, 1e-12);  // fine steps up to 5, then 0.1
  EXPECT_NEAR(x[502] - x[501], 0.1, 1e-12);
}

TEST_F(Sn, PaczynskiSpeedAndTheEndsOfItsTable) {
  double V[3];
  for (int s = 1; s <= 5; s++) {
    seek(200 + s, 0);
    const double u1 = ran_sub(&idum), u2 = ran_sub(&idum), u3 = ran_sub(&idum);
    seek(200 + s, 0);
    get_Vkick5(V, K_NS, 0.0, 0);
    // w from the closed form of the cumulative distribution: (atan w + w/(1+w^2)) 2/pi = u3.
    const double w = norm(V) / (600.0 * KMS);
    EXPECT_NEAR((std::atan(w) + w / (1.0 + w * w)) * 2.0 / 3.1415926536, u3, 2e-5) << s;
    EXPECT_NEAR(V[2] / norm(V), 2.0 * u2 - 1.0, 1e-12);
    EXPECT_NEAR(std::atan2(V[1], V[0]), std::remainder(TWOPI * u1, 2.0 * M_PI), 1e-9);
  }
  const double *x, *F;
  paczynski_table(&x, &F);
  seek(SEED_ONE, AT_ONE - 3);  // u3 exactly 1: above the table
  get_Vkick5(V, K_NS, 0.0, 0);
  EXPECT_NEAR(norm(V), 600.0 * x[1459] * KMS, 1e-9);
  seek(SEED_ZERO, AT_ZERO - 3);  // u3 exactly 0: at the foot of the table
  get_Vkick5(V, K_NS, 0.0, 0);
  EXPECT_EQ(norm(V), 0.0);
}

// Closed-form Maxwell cumulative distribution.
double maxwell_cdf(double v, double s) {
  const double z = v / s;
  return std::erf(z / std::sqrt(2.0)) - std::sqrt(2.0 / M_PI) * z * std::exp(-z * z / 2.0);
}

TEST_F(Sn, MaxwellianCumulativeDistribution) {
  Sigma3 = 265.0;
  EXPECT_NEAR(0.636619772365513, 2.0 / 3.1415926536, 1e-15);  // 2/pi with the code's pi
  EXPECT_NEAR(maxwell_pdf(265.0), std::sqrt(0.636619772365513) * std::exp(-0.5) / 265.0, 1e-15);
  const double vs[] = {50.0, 265.0, 400.0, 1000.0};
  for (double v : vs) EXPECT_NEAR(vkick_cdf_root(v, 0.0), maxwell_cdf(v, 265.0), 1e-5) << v;
  EXPECT_NEAR(vkick_cdf_root(1e6, 0.0), 1.0, 1e-10);
  EXPECT_NEAR(vkick_cdf_root(300.0, 0.25), maxwell_cdf(300.0, 265.0) - 0.25, 1e-5);
}

TEST_F(Sn, MaxwellianSpeedIsTheRootOfItsDistribution) {
  kick = 7;
  Sigma3 = 265.0;
  double V[3];
  for (int s = 1; s <= 3; s++) {
    seek(300 + s, 0);
    const double u = ran_sub(&idum), u2 = ran_sub(&idum);
    seek(300 + s, 0);
    get_Vkick6(V, 0.0, 0);
    const double v = norm(V) / KMS;
    EXPECT_NEAR(vkick_cdf_root(v, u), 0.0, 1e-6) << s;
    EXPECT_NEAR(V[2] / norm(V), -1.0 + 2.0 * u2, 1e-12);
  }
  seek(SEED_ONE, AT_ONE - 1);  // u exactly 1: 1e6 km/s
  get_Vkick6(V, 0.0, 0);
  EXPECT_NEAR(norm(V), 1e6 * KMS, 1e-6);
}

TEST_F(Sn, MaxwellianModelsSixSevenEight) {
  Sigma3 = 265.0;
  double V6[3], V7[3], V8[3];
  kick = 7;
  seek(33, 0);
  get_Vkick6(V7, 0.3, 1);  // model 7: no fallback scaling
  kick = 6;
  seek(33, 0);
  get_Vkick6(V6, 0.3, 1);
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(V6[i], V7[i] * (1.0 - 0.3));
  seek(33, 0);
  get_Vkick8(V8, 5.0);  // M = 5 with the default Mmaxns 2.5: halved
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(V8[i], V7[i] * 2.5 / 5.0);
  EXPECT_NEAR(norm(V8), 0.5 * norm(V7), 1e-12 * norm(V7));
  seek(33, 0);
  get_Vkick8(V8, Mmaxns);  // at Mmaxns: no scaling
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(V8[i], V7[i]);
  Sigma3 = 0.0009;
  EXPECT_EQ(draws_of([&] { get_Vkick6(V6, 0.0, 0); }), 0);
  EXPECT_EQ(norm(V6), 0.0);
}

// The density and the directions in their written forms, bit for bit: sqrt(2/pi) (v v), and
// k = v (sin t cos p, sin t sin p, cos t) x 0.12414.
TEST_F(Sn, WrittenFormsBitForBit) {
  Sigma3 = 265.0;
  const double vs[] = {3.0, 6.0, 12.0, 21.0, 265.0, 1000.0};
  for (double v : vs)
    EXPECT_EQ(maxwell_pdf(v), std::sqrt(0.636619772365513) * (v * v) *
                                  std::exp(-(v * v) / (2.0 * (265.0 * 265.0))) / (265.0 * 265.0 * 265.0))
        << v;
  const double PI = 3.1415926536;
  const double *x, *F;
  paczynski_table(&x, &F);
  for (int s = 1; s <= 40; s++) {
    // Model 9: cos(theta) then phi, both from the flat sampler; the program's own circular functions.
    seek(400 + s, 0);
    const double ct = -1.0 + ran_sub(&idum) * 2.0;
    const double ph = -PI + ran_sub(&idum) * std::fabs(PI - -PI);
    const double th = bp_acos(ct), v9 = std::fabs(60.0 * (10.0 - 2.0) / 2.0 + 130.0);
    seek(400 + s, 0);
    double V[3];
    get_Vkick9(V, 10.0, 2.0);
    EXPECT_EQ(V[0], v9 * (bp_sin(th) * bp_cos(ph)) * KMS) << s;
    EXPECT_EQ(V[1], v9 * (bp_sin(th) * bp_sin(ph)) * KMS) << s;
    EXPECT_EQ(V[2], v9 * bp_cos(th) * KMS) << s;
    // Model 5: phi, theta, then the speed from the table.
    seek(400 + s, 0);
    const double p5 = 6.2831853072 * ran_sub(&idum);
    const double t5 = bp_acos(2.0 * ran_sub(&idum) - 1.0);
    const double w = interp(ran_sub(&idum), x, F, 1460);
    seek(400 + s, 0);
    get_Vkick5(V, K_NS, 0.0, 0);
    EXPECT_EQ(V[0], 600.0 * w * (bp_sin(t5) * bp_cos(p5)) * KMS) << s;
    EXPECT_EQ(V[1], 600.0 * w * (bp_sin(t5) * bp_sin(p5)) * KMS) << s;
    EXPECT_EQ(V[2], 600.0 * w * bp_cos(t5) * KMS) << s;
  }
}

TEST_F(Sn, MaxwellianDrawOfZeroGivesNoSpeed) {
  kick = 7;
  Sigma3 = 265.0;
  double V[3];
  seek(SEED_ZERO, AT_ZERO - 1);  // u exactly 0
  EXPECT_EQ(draws_of([&] { get_Vkick6(V, 0.0, 0); }), 3);
  EXPECT_EQ(norm(V), 0.0);
}

// Every branch of the orbit after the kick makes the same draws: the phase, then the model's.
TEST_F(Sn, DrawsAreTheSameOnEveryBranch) {
  struct Case { int kick; int fba; double Mrem; double Rc; int binary; int outcome; long long draws; };
  const Case cases[] = {
      {6, 0, 9.0, 1e-5, 1, -9, 4},    // bound (or not, as the kick falls)
      {4, 0, 2.0, 1e-5, 1, KICK_UNBOUND, 1},  // disrupted by the mass lost
      {4, 0, 3.0, 1e3, 1, KICK_COLLIDE, 1},   // bound, periastron inside the companion
      {6, -1, 9.0, 1e-5, 1, -9, 4},   // unknown fallback type: reported, same draws
      {7, -1, 9.0, 1e-5, 1, -9, 4},
      {2, 5, 9.0, 1e-5, 1, -9, 5},
      {5, -1, 9.0, 1e-5, 1, -9, 4},
      {6, 0, 9.0, 1e-5, 0, KICK_UNBOUND, 4},  // single star
  };
  for (const Case& c : cases) {
    kick = c.kick;
    Pair p = make_pair(10.0, c.Mrem, 5.0, 30.0, 0.0);
    p.S.A.fba = c.fba;
    p.S.B.R = c.Rc;
    p.S.binary = c.binary;
    sys_pair pre = blank_pair(), post = blank_pair();
    int outcome = 5;
    seek(21, 0);
    long long n = 0;
    capture_error_dat([&] { n = draws_of([&] { do_SN(p.P, p.S, "A", pre, post, outcome); }); });
    EXPECT_EQ(n, c.draws) << c.kick << " " << c.fba;
    if (c.outcome != -9) {
      EXPECT_EQ(outcome, c.outcome) << c.kick;
    }
  }
}

TEST_F(Sn, BinaryZeroAndSingleStarsHaveNoOrbitNormals) {
  kick = 9;
  Pair p = make_pair(10.0, 2.0, 5.0, 30.0, 0.1);
  double n1[3] = {7, 7, 7}, n2[3] = {7, 7, 7};
  BINARY = 0;
  sys_rec R = apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2);
  EXPECT_EQ(R.orbstat, KICK_UNBOUND);
  EXPECT_EQ(R.a, 30.0);
  EXPECT_EQ(R.e, 0.1);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(n1[i], 0.0);
    EXPECT_EQ(n2[i], 0.0);
    EXPECT_EQ(R.vsys[i], p.S.vsys[i]);
    EXPECT_EQ(R.vex[i], p.S.vex[i]);
  }
  BINARY = 1;
  p.S.binary = 0;
  for (int i = 0; i < 3; i++) n1[i] = n2[i] = 7.0;
  R = apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2);
  EXPECT_EQ(R.orbstat, KICK_UNBOUND);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(n1[i], 0.0);
    EXPECT_EQ(n2[i], 0.0);
  }
}

TEST_F(Sn, ModelNineSpeedFromTheMassLost) {
  double V[3];
  get_Vkick9(V, 8.0, 8.0);
  EXPECT_NEAR(norm(V), 130.0 * KMS, 1e-12);
  EXPECT_EQ(draws_of([&] { get_Vkick9(V, 10.0, 2.0); }), 2);
  EXPECT_NEAR(norm(V), 370.0 * KMS, 1e-12);
  get_Vkick9(V, 1.0, 2.0);  // |60 (1 - 2) / 2 + 130| = 100
  EXPECT_NEAR(norm(V), 100.0 * KMS, 1e-12);
}

TEST_F(Sn, ModelThreeGivesBlackHolesNoKick) {
  double V[3];
  EXPECT_EQ(draws_of([&] { get_Vkick3(V, K_BH); }), 1);
  EXPECT_EQ(norm(V), 0.0);
  EXPECT_EQ(draws_of([&] { get_Vkick3(V, K_NS); }), 4);
  EXPECT_GT(norm(V), 0.0);
}

// --- the kick on the orbit -------------------------------------------------------------------

// Replays the phase and kick of one explosion of model 9 (deterministic in direction only).
void replay_tau_k9(int s, double Porb, double Mpre, double Mrem, double* tau, double k[3]) {
  seek(s, 0);
  *tau = get_flat_phase(0.0, Porb);
  get_Vkick9(k, Mpre, Mrem);
}

TEST_F(Sn, ZeroKickWithoutMassLossLeavesTheOrbit) {
  kick = 4;
  for (double e : {0.0, 0.3, 0.8}) {
    Pair p = make_pair(1.4, 1.4, 6.0, 40.0, e);
    p.S.tperi = 0.0;
    double n1[3], n2[3];
    const sys_rec R = apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2);
    EXPECT_EQ(R.orbstat, KICK_BOUND);
    EXPECT_NEAR(R.a, 40.0, 1e-8);
    EXPECT_NEAR(R.e, e, 2e-5);
    if (e > 0.0) {
      EXPECT_NEAR(R.inc, 0.6, 1e-8);
      EXPECT_NEAR(std::remainder(R.node - 1.2, 2.0 * M_PI), 0.0, 1e-7);
      EXPECT_NEAR(std::remainder(R.argp - 2.0, 2.0 * M_PI), 0.0, 1e-6);
    }
    for (int i = 0; i < 3; i++) {
      EXPECT_DOUBLE_EQ(R.vsys[i], p.S.vsys[i]);
      EXPECT_NEAR(n1[i], n2[i], 1e-12);
      EXPECT_EQ(R.A.vel[i], p.S.A.vel[i]);
      EXPECT_EQ(R.B.vel[i], p.S.B.vel[i]);
    }
    const double h[3] = {std::sin(0.6) * std::sin(1.2), -std::sin(0.6) * std::cos(1.2), std::cos(0.6)};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(n1[i], h[i], 1e-12);
  }
}

TEST_F(Sn, KickedOrbitAgainstVisViva) {
  kick = 9;
  const double Mpre = 3.0, Mrem = 1.3, Mc = 7.0, a0 = 10.0, e0 = 0.4;
  Pair p = make_pair(Mpre, Mrem, Mc, a0, e0);
  p.S.tperi = 0.0;
  const double Porb = TWOPI * a0 * std::sqrt(a0 / (G * (Mpre + Mc)));
  int nbound = 0, nfree = 0;
  for (int s = 1; s <= 8; s++) {
    double tau, k[3];
    replay_tau_k9(s, Porb, Mpre, Mrem, &tau, k);
    double r[3], v[3], vk[3];
    orb_to_cart(tau, Mpre, Mc, a0, e0, 0.6, 1.2, 2.0, 0.0, r, v);
    for (int i = 0; i < 3; i++) vk[i] = v[i] + k[i];
    const double inv_a = 2.0 / norm(r) - dotp(vk, vk) / (G * (Mrem + Mc));
    seek(s, 0);
    double n1[3], n2[3];
    const sys_rec R = apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2);
    if (inv_a <= 0.0) {
      nfree++;
      EXPECT_NE(R.orbstat, KICK_BOUND) << s;
      EXPECT_EQ(R.a, a0);
      continue;
    }
    nbound++;
    const double a = 1.0 / inv_a;
    double h[3];
    h[0] = r[1] * vk[2] - r[2] * vk[1];
    h[1] = r[2] * vk[0] - r[0] * vk[2];
    h[2] = r[0] * vk[1] - r[1] * vk[0];
    const double e = std::sqrt(1.0 - dotp(h, h) / (G * (Mrem + Mc) * a));
    EXPECT_NEAR(R.a, a, 1e-9 * a) << s;
    EXPECT_NEAR(R.e, e, 1e-9) << s;
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(n2[i], h[i] / norm(h), 1e-12);
      // Centre of mass: old systemic + Mrem/(Mrem+Mc) k + the shift from the lost mass.
      const double dV = Mrem / (Mrem + Mc) * k[i] + (Mrem - Mpre) * Mc / ((Mrem + Mc) * (Mpre + Mc)) * v[i];
      EXPECT_NEAR(R.vsys[i], p.S.vsys[i] + dV, 1e-9);
    }
  }
  EXPECT_GE(nbound, 2);
  EXPECT_GE(nfree, 1);
}

TEST_F(Sn, BlaauwDisruptionAndTheBoundSide) {
  kick = 4;
  const double a0 = 30.0;
  // More than half of the mass lost from a circular orbit: disrupted.
  Pair p = make_pair(10.0, 2.0, 5.0, a0, 0.0);
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  sys_rec R = do_SN(p.P, p.S, "A", pre, post, outcome);
  EXPECT_EQ(outcome, KICK_UNBOUND);
  EXPECT_EQ(R.binary, 0);
  EXPECT_EQ(R.a, 1e50);
  EXPECT_EQ(R.e, 0.0);
  EXPECT_EQ(R.tsn, 12.5);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(R.vsys[i], 0.0);
    EXPECT_EQ(R.ldir[i], 0.0);
    EXPECT_EQ(R.A.vsys_sn[i], 0.0);
  }
  // The stars fly apart at v_inf^2 = v^2 - 2 G M' / a, sharing the momentum of the new centre.
  const double vorb = std::sqrt(G * 15.0 / a0);
  double rel[3];
  for (int i = 0; i < 3; i++) rel[i] = R.A.vel[i] - R.B.vel[i];
  EXPECT_NEAR(norm(rel), std::sqrt(vorb * vorb - 2.0 * G * 7.0 / a0), 1e-9 * vorb);
  // Less than half lost: a' = a M' / (2 M' - M), e' = (M - M') / M', bound.
  p = make_pair(10.0, 3.0, 5.0, a0, 0.0);
  R = do_SN(p.P, p.S, "A", pre, post, outcome);
  EXPECT_EQ(outcome, KICK_BOUND);
  EXPECT_EQ(R.binary, 1);
  EXPECT_NEAR(R.a, a0 * 8.0 / (16.0 - 15.0), 1e-7 * R.a);
  EXPECT_NEAR(R.e, 7.0 / 8.0, 1e-9);
  double dV[3];
  for (int i = 0; i < 3; i++) dV[i] = R.vsys[i] - p.S.vsys[i];
  EXPECT_NEAR(norm(dV), 7.0 * 5.0 / (8.0 * 15.0) * vorb, 1e-9 * vorb);
  for (int i = 0; i < 3; i++) EXPECT_EQ(R.A.vsys_sn[i], R.vsys[i]);
}

TEST_F(Sn, BoundCollisionAndTheExactPeriastron) {
  kick = 4;
  Pair p = make_pair(10.0, 3.0, 5.0, 30.0, 0.0);
  p.S.tperi = 0.0;  // as do_SN sets it
  double n1[3], n2[3];
  seek(3, 0);
  sys_rec R = apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2);
  ASSERT_EQ(R.orbstat, KICK_BOUND);
  const double q = R.a * (1.0 - R.e);
  p.S.B.R = q;  // exactly at periastron: no collision
  seek(3, 0);
  EXPECT_EQ(apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2).orbstat, KICK_BOUND);
  p.S.B.R = std::nextafter(q, 1e9);
  seek(3, 0);
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  R = do_SN(p.P, p.S, "A", pre, post, outcome);
  EXPECT_EQ(outcome, KICK_COLLIDE);
  EXPECT_EQ(R.orbstat, KICK_COLLIDE);
  EXPECT_EQ(R.binary, 1);
  EXPECT_NEAR(R.a, 240.0, 1e-6);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(R.A.vel[i], p.S.vsys[i]);  // both stars at the systemic velocity before
    EXPECT_EQ(R.B.vel[i], p.S.vsys[i]);
    EXPECT_EQ(R.A.vsys_sn[i], R.vsys[i]);
  }
  EXPECT_NE(R.vsys[0], p.S.vsys[0]);
}

TEST_F(Sn, UnboundCollisionOnTheWayIn) {
  kick = 4;
  // Eccentric orbit; the phase draw places the star after apastron (approaching) and the
  // mass loss unbinds it; a huge companion is hit on the way in.
  int s = 1;
  for (; s < 100; s++) {
    seek(s, 0);
    const double u = ran_sub(&idum);
    if (u > 0.6 && u < 0.9) break;
  }
  ASSERT_LT(s, 100);
  Pair p = make_pair(20.0, 1.4, 1.0, 30.0, 0.5);  // unbound at every phase
  p.S.B.R = 1000.0;
  seek(s, 0);
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  const sys_rec R = do_SN(p.P, p.S, "A", pre, post, outcome);
  EXPECT_EQ(outcome, KICK_COLLIDE);
  EXPECT_EQ(R.binary, 1);
  EXPECT_EQ(R.a, 30.0);
  EXPECT_EQ(R.e, 0.5);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(R.vsys[i], 0.0);
    EXPECT_EQ(R.A.vsys_sn[i], 0.0);
    EXPECT_EQ(R.ldir[i], 0.0);
    EXPECT_EQ(R.A.vel[i], p.S.vsys[i]);
    EXPECT_EQ(R.B.vel[i], p.S.vsys[i]);
  }
  // A small companion is missed: disrupted.
  p.S.B.R = 1e-3;
  seek(s, 0);
  EXPECT_EQ(do_SN(p.P, p.S, "A", pre, post, outcome).binary, 0);
  EXPECT_EQ(outcome, KICK_UNBOUND);
}

TEST_F(Sn, SingleStarsAndBinaryZero) {
  kick = 9;
  Pair p = make_pair(10.0, 2.0, 5.0, 30.0, 0.1);
  p.S.binary = 0;
  p.S.a = 1e50;
  p.S.vex[0] = 99.0;
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  seek(7, 1);
  double k[3];
  get_Vkick9(k, 10.0, 2.0);
  seek(7, 0);
  sys_rec R = do_SN(p.P, p.S, "A", pre, post, outcome);
  EXPECT_EQ(outcome, KICK_UNBOUND);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(R.A.vel[i], p.S.A.vel[i]);
    EXPECT_DOUBLE_EQ(R.vex[i], p.S.A.vel[i] + k[i]);
    EXPECT_EQ(R.ldir[i], 0.0);
    EXPECT_EQ(pre.current.ldir[i], 0.0);
  }
  EXPECT_EQ(R.a, 1e50);
  // BINARY 0: the star's velocity is the kick itself; star B here, so the swap is exercised.
  BINARY = 0;
  p = make_pair(10.0, 2.0, 5.0, 1e6, 0.0);
  p.S.binary = 0;
  p.P.B = p.S.A;
  std::swap(p.S.A, p.S.B);
  p.S.B.K = K_BH;
  p.P.B.M = 10.0;
  seek(7, 0);
  R = do_SN(p.P, p.S, "B", pre, post, outcome);
  EXPECT_EQ(outcome, KICK_UNBOUND);
  for (int i = 0; i < 3; i++) {
    EXPECT_DOUBLE_EQ(R.B.vel[i], k[i]);
    EXPECT_EQ(R.A.vel[i], p.S.A.vel[i]);
    EXPECT_EQ(R.vsys[i], p.S.vsys[i]);
  }
  EXPECT_EQ(R.a, 1e6);
  EXPECT_EQ(R.B.flagsn, 1);
  EXPECT_STREQ(R.hist, "SN2 ");
}

TEST_F(Sn, ElectronCaptureGivesNoKick) {
  kick = 9;
  Pair p = make_pair(10.0, 1.26, 5.0, 1e50, 0.0);
  p.S.binary = 0;
  p.S.A.nsform = 1;
  double n1[3], n2[3];
  const sys_rec R = apply_kick(p.P.A, p.S.A, p.S.B, p.S, n1, n2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(R.vex[i], p.S.A.vel[i]);
}

TEST_F(Sn, SnapshotsTokensAndTimes) {
  kick = 4;
  Pair p = make_pair(10.0, 3.0, 5.0, 30.0, 0.2);
  std::strcpy(p.S.hist, "MT1(1-1) ");
  p.S.hist_count = 1;
  p.S.ldir[2] = 7.0;
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  const sys_rec R = do_SN(p.P, p.S, "A", pre, post, outcome);
  EXPECT_STREQ(R.hist, "MT1(1-1) SN1 ");
  EXPECT_EQ(R.hist_count, 2);
  EXPECT_EQ(R.A.trem, 12.5);
  EXPECT_EQ(R.A.flagsn, 1);
  EXPECT_EQ(R.A.Mrem, 3.0);
  EXPECT_STREQ(pre.current.hist, "MT1(1-1) SN1 ");
  EXPECT_EQ(pre.current.tperi, 0.0);
  EXPECT_EQ(pre.current.A.flagsn, 0);
  EXPECT_EQ(pre.current.a, 30.0);
  EXPECT_EQ(pre.previous.tperi, 17.0);  // P unchanged
  EXPECT_EQ(std::memcmp(&post.current, &R, sizeof R), 0);
  EXPECT_EQ(post.previous.A.M, 10.0);
  // Star A's pre-snapshot carries the pre-explosion orbit normal; the system the new one.
  const double h[3] = {std::sin(0.6) * std::sin(1.2), -std::sin(0.6) * std::cos(1.2), std::cos(0.6)};
  for (int i = 0; i < 3; i++) EXPECT_NEAR(pre.current.ldir[i], h[i], 1e-12);
  EXPECT_NEAR(norm(R.ldir), 1.0, 1e-12);
}

TEST_F(Sn, AccretionInducedCollapse) {
  kick = 6;
  Pair p = make_pair(1.38, 1.26, 5.0, 30.0, 0.2);
  p.S.flagaic = 1;
  p.S.A.nsform = 2;
  p.S.A.trem = 3.0;
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  sys_rec R;
  EXPECT_EQ(draws_of([&] { R = do_SN(p.P, p.S, "A", pre, post, outcome); }), 4);
  EXPECT_STREQ(R.hist, "");
  EXPECT_EQ(R.A.trem, 3.0);
  EXPECT_EQ(R.A.Mrem, 1.26);
  EXPECT_EQ(outcome, KICK_BOUND);
  // No kick, little mass lost: the orbit barely changes.
  EXPECT_LT(std::fabs(R.a - 30.0), 3.0);
}

TEST_F(Sn, WrongProgenitorMark) {
  Pair p = make_pair(10.0, 3.0, 5.0, 30.0, 0.2);
  sys_pair pre = blank_pair(), post = blank_pair();
  int outcome = 5;
  sys_rec R;
  const std::string out = capture_error_dat([&] { R = do_SN(p.P, p.S, "C", pre, post, outcome); });
  EXPECT_EQ(out, "Wrong progenitorMark in do_SN(): C\n");
  EXPECT_EQ(std::memcmp(&R, &p.S, sizeof R), 0);
  EXPECT_EQ(outcome, 5);
  EXPECT_EQ(pre.current.A.M, 0.0);  // still blank
}

TEST_F(Sn, DispatchBothStarsInOneStep) {
  kick = 9;
  Pair p = make_pair(12.0, 1.4, 20.0, 200.0, 0.1);
  p.S.B.M = 8.0;
  p.S.B.K = K_BH;
  p.S.B.fba = FB_DIRECT;
  p.S.B.fb = 1.0;
  p.S.mt = 1;
  p.S.ce = 1;
  p.S.A.dMmt = 3.0;
  p.S.B.dMmt = -3.0;
  int outcome = 5;
  sys_rec R;
  const long long n = draws_of([&] { R = sn_dispatch(p.P, p.S, snA_pre, snA_post, snB_pre, snB_post, outcome); });
  EXPECT_EQ(n, 6);
  EXPECT_STREQ(R.hist, "SN1 SN2 ");
  EXPECT_EQ(R.sn, 1);
  EXPECT_EQ(R.ce, 0);
  EXPECT_EQ(R.mt, 0);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.B.dMmt, 0.0);
  EXPECT_EQ(R.A.flagsn, 1);
  EXPECT_EQ(R.B.flagsn, 1);
  EXPECT_EQ(outcome, R.orbstat);
  EXPECT_STREQ(snA_pre.current.hist, "SN1 ");
  EXPECT_STREQ(snB_pre.current.hist, "SN1 SN2 ");
  // B's kick acts on the orbit A's left; B's pre-snapshot keeps the system's orbit normal.
  EXPECT_EQ(snB_pre.current.a, snA_post.current.a);
  EXPECT_EQ(snB_pre.current.e, snA_post.current.e);
  for (int i = 0; i < 3; i++) EXPECT_EQ(snB_pre.current.ldir[i], snA_post.current.ldir[i]);
  EXPECT_EQ(std::memcmp(&snB_post.current, &R, sizeof R), 0);
  EXPECT_EQ(snA_post.current.A.flagsn, 1);
  EXPECT_EQ(snA_post.current.B.flagsn, 0);
  // A second pass finds nothing to do: sn is cleared and nothing else changes.
  outcome = 9;
  const sys_rec R2 = sn_dispatch(p.P, R, snA_pre, snA_post, snB_pre, snB_post, outcome);
  EXPECT_EQ(R2.sn, 0);
  EXPECT_EQ(outcome, 9);
  snA_pre = snA_post = snB_pre = snB_post = blank_pair();
}

TEST_F(Sn, MasslessStarOnlyRaisesTheMark) {
  Pair p = make_pair(12.0, 1.4, 20.0, 200.0, 0.1);
  p.S.A.K = K_MASSLESS;
  p.S.binary = 0;
  p.S.mt = 1;
  p.S.A.dMmt = 2.0;
  p.S.B.dMmt = -2.0;
  sys_pair a1 = blank_pair(), a2 = blank_pair(), b1 = blank_pair(), b2 = blank_pair();
  int outcome = 7;
  sys_rec R;
  EXPECT_EQ(draws_of([&] { R = sn_dispatch(p.P, p.S, a1, a2, b1, b2, outcome); }), 0);
  EXPECT_EQ(R.sn, 1);
  EXPECT_EQ(R.mt, 0);
  EXPECT_EQ(R.A.dMmt, 0.0);
  EXPECT_EQ(R.B.dMmt, 0.0);
  EXPECT_EQ(outcome, 7);
  EXPECT_STREQ(R.hist, "");
  EXPECT_EQ(R.A.flagsn, 0);
  EXPECT_EQ(a1.current.A.M, 0.0);
  // Nothing qualifies: only sn and ce are cleared.
  p.S.A.K = K_MS;
  p.S.ce = 1;
  R = sn_dispatch(p.P, p.S, a1, a2, b1, b2, outcome);
  EXPECT_EQ(R.sn, 0);
  EXPECT_EQ(R.ce, 0);
  EXPECT_EQ(R.mt, 1);
}

}  // namespace

// Small legal dispersions, whose distribution the trapezoid rule integrates over the 1e6 km/s
// bracket only after millions of points or never: the speeds still follow the Maxwellian
// (they used to be clamped to 1e6 km/s with an unterminated qtrap line per kick, or to take
// seconds a kick). Three draws a kick, no error line.
TEST_F(Sn, SmallMaxwellianDispersionsFollowTheirDistribution) {
  kick = 7;
  const double sigmas[] = {0.001, 0.01, 0.3, 10.0};
  for (double s : sigmas) {
    SCOPED_TRACE(s);
    Sigma3 = s;
    seek(321, 0);
    double sum = 0.0, top = 0.0;
    int below = 0;
    constexpr int N = 400;
    const std::string out = capture_error_dat([&] {
      for (int i = 0; i < N; ++i) {
        double V[3];
        EXPECT_EQ(draws_of([&] { get_Vkick6(V, 0.0, 0); }), 3);
        const double v = norm(V) / KMS;
        sum += v;
        top = std::max(top, v);
        below += v < s ? 1 : 0;
      }
    });
    EXPECT_EQ(out, "");
    EXPECT_NEAR(sum / N / s, 2.0 * std::sqrt(2.0 / 3.1415926536), 0.1);  // mean speed 2 sigma sqrt(2/pi)
    EXPECT_LT(top, 6.0 * s);
    EXPECT_NEAR(static_cast<double>(below) / N, maxwell_cdf(s, s), 0.06);  // 0.199 below sigma
  }
}
