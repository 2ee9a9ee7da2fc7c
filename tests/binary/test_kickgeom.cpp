// Tests of the kick geometry against closed forms: Kepler's equation (and the line of its
// bisection fallback), quadrant-correct angles, rotations, orbit <-> Cartesian round trips,
// vis-viva energy and angular momentum, the Blaauw limit of instantaneous mass loss, and the
// hyperbolic escape with its collision test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "binary/kickgeom.h"
#include "binary/kickgeom_detail.h"
#include "numerics/random.h"
#include "run/runstate.h"
#include "support/fixtures.h"
#include "support/subprocess.h"

namespace {

constexpr double G = 2938.408721;
constexpr double PI = 3.1415926536;
constexpr double TWOPI = 6.2831853072;

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dotp(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void crossp(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
// Difference of two angles folded into [-pi, pi].
double ang_diff(double x, double y) { return std::remainder(x - y, 2.0 * M_PI); }

TEST(KeplerE, CircularOrbitAndZeroAnomaly) {
  const double Ms[] = {0.0, 0.3, 1.0, 2.5, 4.0, 6.2};
  for (double M : Ms) EXPECT_NEAR(kepler_E(M, 0.0), M, 1e-6) << M;
  const double es[] = {0.0, 0.5, 0.9, 0.999};
  for (double e : es) EXPECT_EQ(kepler_E(0.0, e), 0.0) << e;
}

TEST(KeplerE, SolvesKeplersEquationUpToHighEccentricity) {
  const double es[] = {0.1, 0.5, 0.9, 0.99, 0.999999, 0.9999999999};
  for (double e : es)
    for (int j = 0; j <= 64; j++) {
      const double M = j * TWOPI / 64.0;
      const double E = kepler_E(M, e);
      EXPECT_LE(std::fabs(M - (E - e * std::sin(E))), 1e-6) << e << " " << M;
    }
}

TEST(KeplerE, BisectionFallbackWritesOneLine) {
  // A mean anomaly far outside one orbit at e close to 1: Newton's steps from the degree grid
  // do not settle, the bisection finds the root and one line says so.
  ErrFile ef;
  iidd_old = 5;
  const double M = 100.0, e = 0.99999;
  const double E = kepler_E(M, e);
  EXPECT_LE(std::fabs(M - (E - e * std::sin(E))), 1e-6);
  EXPECT_EQ(ef.unflushed(), "error: in kepler_E() Newton's method did not converge, M: 100, e: 0.99999, 5\n");
  // An ordinary anomaly writes nothing.
  kepler_E(2.0, 0.99999);
  EXPECT_EQ(ef.text(), "error: in kepler_E() Newton's method did not converge, M: 100, e: 0.99999, 5\n");
  iidd_old = 0;
}

TEST(KeplerE, NotANumberReturnsTheGridStartWithoutALine) {
  // A NaN anomaly or eccentricity has no root to look for: the search ends at once, at the
  // first point of its grid, with neither a Newton step (which would give NaN) nor the
  // bisection's error line.
  ErrFile ef;
  EXPECT_EQ(kepler_E(std::nan(""), 0.5), 0.0);
  EXPECT_EQ(kepler_E(1.0, std::nan("")), 0.0);
  EXPECT_EQ(ef.text(), "");
}

TEST(GetAng, Quadrants) {
  struct Case { double s, c, want; };
  const Case cases[] = {
      {0.0, -1.0, 3.1415926536},                        // pi
      {0.0, 1.0, 0.0},
      {-0.5, 0.0, 3.1415926536 + std::asin(0.5)},      // the c <= 0 rule: pi + pi/6
      {-0.5, 0.8, 6.2831853072 - std::asin(0.5)},      // 2 pi - asin 0.5
      {0.5, std::sqrt(0.75), std::asin(0.5)},
      {0.5, -std::sqrt(0.75), 3.1415926536 - std::asin(0.5)},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(get_ang(c.s, c.c), c.want) << c.s << " " << c.c;
  EXPECT_NEAR(get_ang(-0.5, 0.0), PI + PI / 6.0, 1e-10);
}

TEST(GetAng, RoundingPastOneStaysFinite) {
  EXPECT_DOUBLE_EQ(get_ang(1.0 + 1e-12, 0.0), std::asin(1.0));
  EXPECT_DOUBLE_EQ(get_ang(-1.0 - 1e-12, 1e-20), std::asin(-1.0) + TWOPI);
}

TEST(GetAng, NotANumberWritesTheMessageAndGivesAFiniteAngle) {
  double a = -1.0;
  const std::string out = capture_error_dat([&] { a = get_ang(std::nan(""), 0.5); });
  EXPECT_EQ(out, "something is wrong in get_ang()\n");
  EXPECT_TRUE(std::isfinite(a));
}

TEST(RotVec, InverseUndoesTheRotation) {
  const double L[3] = {0.3, -1.2, 0.7};
  const double Lxy = std::hypot(L[0], L[1]), Ln = norm(L);
  const double c1 = L[0] / Lxy, s1 = -L[1] / Lxy, c2 = L[2] / Ln, s2 = Lxy / Ln;
  double w[3], back[3];
  rot_vec(L, w, c1, s1, c2, s2);  // L itself turns onto +z
  EXPECT_NEAR(w[0], 0.0, 1e-15);
  EXPECT_NEAR(w[1], 0.0, 1e-15);
  EXPECT_NEAR(w[2], Ln, 1e-15);
  const double v[3] = {1.5, -2.0, 3.25};
  rot_vec(v, w, c1, s1, c2, s2);
  rot_vec_inv(w, back, c1, s1, c2, s2);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], v[i], 1e-14);
  EXPECT_NEAR(norm(w), norm(v), 1e-14);
}

TEST(SmallVectors, Dist3CopyZero) {
  EXPECT_DOUBLE_EQ(dist3(1.0, 2.0, 3.0, 4.0, 6.0, 15.0), 13.0);
  const double a[3] = {1.0, -2.0, 3.0};
  double b[3] = {9.0, 9.0, 9.0};
  vec_copy(a, b);
  for (int i = 0; i < 3; i++) EXPECT_EQ(b[i], a[i]);
  vec_zero(b);
  for (int i = 0; i < 3; i++) EXPECT_EQ(b[i], 0.0);
}

struct Orbit { double M1, M2, a, e, inc, node, argp, tperi, t; };
const Orbit orbits[] = {
    {10.0, 5.0, 20.0, 0.3, 0.7, 1.1, 2.3, 0.0, 1.7},
    {1.4, 8.0, 150.0, 0.05, 2.5, 5.9, 0.2, 3.0, 40.0},
    {14.0, 20.0, 3000.0, 0.9, 1.5, 3.3, 4.4, 0.0, 900.0},
    {1.0, 1.0, 5.0, 0.6, 0.01, 0.4, 6.0, 0.2, 0.9},
    {30.0, 2.0, 50.0, 0.99, 3.1, 2.0, 1.0, 0.0, 5.0},
};

TEST(OrbToCart, PeriastronAtTperi) {
  for (const Orbit& o : orbits) {
    double r[3], v[3];
    orb_to_cart(o.tperi, o.M1, o.M2, o.a, o.e, o.inc, o.node, o.argp, o.tperi, r, v);
    const double ci = std::cos(o.inc), sO = std::sin(o.node), cO = std::cos(o.node);
    const double sw = std::sin(o.argp), cw = std::cos(o.argp);
    const double Ph[3] = {cw * cO - ci * sw * sO, cw * sO + ci * sw * cO, std::sin(o.inc) * sw};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(r[i], o.a * (1.0 - o.e) * Ph[i], 1e-12 * o.a);
    // Vis-viva at periastron, perpendicular to the radius.
    const double M = o.M1 + o.M2;
    EXPECT_NEAR(norm(v), std::sqrt(G * M * (1.0 + o.e) / (o.a * (1.0 - o.e))), 1e-10 * norm(v));
    EXPECT_NEAR(dotp(r, v), 0.0, 1e-10 * norm(r) * norm(v));
  }
}

TEST(OrbToCart, EnergyAndAngularMomentumOfTheOrbit) {
  for (const Orbit& o : orbits) {
    double r[3], v[3], h[3];
    orb_to_cart(o.t, o.M1, o.M2, o.a, o.e, o.inc, o.node, o.argp, o.tperi, r, v);
    const double M = o.M1 + o.M2, d = norm(r);
    EXPECT_NEAR(dotp(v, v), G * M * (2.0 / d - 1.0 / o.a), 1e-9 * dotp(v, v));
    crossp(r, v, h);
    EXPECT_NEAR(norm(h), std::sqrt(G * M * o.a * (1.0 - o.e * o.e)), 1e-9 * norm(h));
    // The plane: h along (sin i sin node, -sin i cos node, cos i).
    EXPECT_NEAR(h[2] / norm(h), std::cos(o.inc), 1e-10);
    EXPECT_NEAR(h[0] / norm(h), std::sin(o.inc) * std::sin(o.node), 1e-10);
  }
}

TEST(CartToOrb, RoundTripReturnsTheOrbit) {
  for (const Orbit& o : orbits) {
    double r[3], v[3];
    orb_to_cart(o.t, o.M1, o.M2, o.a, o.e, o.inc, o.node, o.argp, o.tperi, r, v);
    double a, e, inc, node, argp, tperi;
    ASSERT_EQ(cart_to_orb(o.t, o.M1, o.M2, r, v, &a, &e, &inc, &node, &argp, &tperi), 1);
    EXPECT_NEAR(a, o.a, 1e-9 * o.a);
    EXPECT_NEAR(e, o.e, 1e-8);
    EXPECT_NEAR(inc, o.inc, 1e-7);
    EXPECT_NEAR(ang_diff(node, o.node), 0.0, 1e-6);
    EXPECT_NEAR(ang_diff(argp, o.argp), 0.0, 1e-6);
    const double P = TWOPI * o.a * std::sqrt(o.a / (G * (o.M1 + o.M2)));
    EXPECT_NEAR(std::remainder(tperi - o.tperi, P), 0.0, 1e-6 * P);
    EXPECT_GE(tperi, 0.0);
    // And back again: the same state at the same time.
    double r2[3], v2[3];
    orb_to_cart(o.t, o.M1, o.M2, a, e, inc, node, argp, tperi, r2, v2);
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(r2[i], r[i], 1e-6 * norm(r));
      EXPECT_NEAR(v2[i], v[i], 1e-6 * norm(v));
    }
  }
}

// A circular state: e = sqrt(radicand), where rounding leaves the radicand a hair below 0
// (replaced by 1e-10, so e = 1e-5), exactly 0 (e floored at 1e-10) or a hair above 0.
TEST(CartToOrb, CircularStateFollowsTheRadicandGuard) {
  const double M1 = 3.0, M2 = 2.0, mu = M1 * M2 / (M1 + M2);
  struct Case { double d, radicand, e; };
  const Case cases[] = {
      {12.0, -2.220446049250313e-16, 1e-5},  // negative and tiny: sqrt(1e-10)
      {1.74, 0.0, 1e-10},                    // exactly 0: the floor
      {7.3, 3.3306690738754696e-16, 1.8250120749944284e-08},  // 2 E (L L) rounds above 0
  };
  for (const Case& c : cases) {
    const double vc = std::sqrt(G * (M1 + M2) / c.d);
    const double r[3] = {0.0, c.d, 0.0}, v[3] = {-vc, 0.0, 0.0};
    // The radicand in its written form.
    const double L = mu * std::sqrt((c.d * vc) * (c.d * vc));
    const double E = 0.5 * mu * (vc * vc) - G * M1 * M2 / c.d;
    const double x = 1.0 + 2.0 * E * (L * L) / ((G * M1 * M2) * (G * M1 * M2) * mu);
    EXPECT_EQ(x, c.radicand) << c.d;
    double a, e, inc, node, argp, tperi;
    ASSERT_EQ(cart_to_orb(0.0, M1, M2, r, v, &a, &e, &inc, &node, &argp, &tperi), 1);
    const double want = c.radicand < 0.0 ? std::sqrt(1e-10) : std::max(std::sqrt(c.radicand), 1e-10);
    EXPECT_EQ(e, want) << c.d;
    EXPECT_NEAR(e, c.e, 1e-6 * c.e) << c.d;
    EXPECT_NEAR(a, c.d, 1e-9 * c.d);
    EXPECT_TRUE(std::isfinite(node) && std::isfinite(argp) && std::isfinite(tperi));
    EXPECT_NEAR(inc, 0.0, 1e-12);  // equatorial: sin i floored, angles stay finite
  }
}

TEST(CartToOrb, UnboundStateLeavesTheOutputs) {
  // Exactly zero energy: mu = 1, G M1 M2 / d = 1, |v|^2 = 2.
  const double rz[3] = {4.0 * G, 0.0, 0.0}, vz[3] = {1.0, 1.0, 0.0};
  double a = -7, e = -7, inc = -7, node = -7, argp = -7, tperi = -7;
  EXPECT_EQ(cart_to_orb(3.0, 2.0, 2.0, rz, vz, &a, &e, &inc, &node, &argp, &tperi), 0);
  const double rh[3] = {10.0, 0.0, 0.0}, vh[3] = {0.0, 200.0, 5.0};
  EXPECT_EQ(cart_to_orb(3.0, 2.0, 2.0, rh, vh, &a, &e, &inc, &node, &argp, &tperi), 0);
  for (double x : {a, e, inc, node, argp, tperi}) EXPECT_EQ(x, -7.0);
}

TEST(CartToOrb, RadialStateStaysFinite) {
  const double r[3] = {10.0, 0.0, 0.0}, v[3] = {1.0, 0.0, 0.0};
  double a, e, inc, node, argp, tperi;
  ASSERT_EQ(cart_to_orb(0.0, 1.0, 1.0, r, v, &a, &e, &inc, &node, &argp, &tperi), 1);
  EXPECT_DOUBLE_EQ(e, 0.9999999999);
  for (double x : {a, inc, node, argp, tperi}) EXPECT_TRUE(std::isfinite(x)) << x;
}

// Post-kick orbit from vis-viva and the specific angular momentum, by hand.
TEST(CartToOrb, KickedOrbitMatchesVisViva) {
  const double M1 = 1.4, M2 = 6.0;  // after the explosion
  const double r[3] = {8.0, -3.0, 1.0};
  const double v[3] = {20.0, 50.0, -6.0};  // Rsun/day, bound
  const double d = norm(r), M = M1 + M2;
  const double a_hand = 1.0 / (2.0 / d - dotp(v, v) / (G * M));
  double h[3];
  crossp(r, v, h);
  const double e_hand = std::sqrt(1.0 - dotp(h, h) / (G * M * a_hand));
  double a, e, inc, node, argp, tperi;
  ASSERT_EQ(cart_to_orb(2.0, M1, M2, r, v, &a, &e, &inc, &node, &argp, &tperi), 1);
  EXPECT_NEAR(a, a_hand, 1e-10 * a_hand);
  EXPECT_NEAR(e, e_hand, 1e-10);
  EXPECT_NEAR(std::cos(inc), h[2] / norm(h), 1e-12);
}

// Instantaneous loss of mass from a circular orbit (no kick): a' / a = M' / (2 M' - M) and
// e' = (M - M') / M' while M' > M / 2; unbound once more than half the mass is gone.
TEST(CartToOrb, BlaauwLimit) {
  const double Mc = 5.0, Mpre = 10.0, a0 = 30.0;
  double r[3], v[3];
  orb_to_cart(4.0, Mpre, Mc, a0, 0.0, 0.4, 1.0, 2.0, 0.0, r, v);
  struct Case { double Mrem; int bound; };
  const Case cases[] = {{9.0, 1}, {5.0, 1}, {3.0, 1}, {2.6, 1}, {2.4, 0}, {1.4, 0}};
  for (const Case& c : cases) {
    double a = -1, e = -1, inc = -1, node = -1, argp = -1, tperi = -1;
    const int b = cart_to_orb(4.0, c.Mrem, Mc, r, v, &a, &e, &inc, &node, &argp, &tperi);
    ASSERT_EQ(b, c.bound) << c.Mrem;
    if (!b) continue;
    const double M = Mpre + Mc, Mn = c.Mrem + Mc;
    EXPECT_NEAR(a, a0 * Mn / (2.0 * Mn - M), 1e-8 * a) << c.Mrem;
    EXPECT_NEAR(e, (M - Mn) / Mn, 1e-8) << c.Mrem;
    EXPECT_NEAR(inc, 0.4, 1e-9);
    // The explosion point is the new periastron: the periastron time is now.
    const double P = TWOPI * a * std::sqrt(a / (G * Mn));
    EXPECT_NEAR(std::remainder(tperi - 4.0, P), 0.0, 1e-6 * P) << c.Mrem;
  }
}

// --- sn_unbound ---------------------------------------------------------------------------

struct Escape { double Mrem, Mpre, Mc, Rc; double r[3], v[3], k[3]; };

// Asymptotic relative velocity of the hyperbola from the eccentricity vector, by hand.
void vinf_hand(const Escape& s, double out[3]) {
  const double GM = G * (s.Mrem + s.Mc);
  double vk[3], h[3], ev[3], q[3];
  for (int i = 0; i < 3; i++) vk[i] = s.v[i] + s.k[i];
  crossp(s.r, vk, h);
  double vxh[3];
  crossp(vk, h, vxh);
  const double d = norm(s.r);
  for (int i = 0; i < 3; i++) ev[i] = vxh[i] / GM - s.r[i] / d;
  const double eh = norm(ev);
  for (int i = 0; i < 3; i++) ev[i] /= eh;
  crossp(h, ev, q);
  const double qn = norm(q);
  const double vinf = std::sqrt(dotp(vk, vk) - 2.0 * GM / d);
  const double cn = -1.0 / eh, sn = std::sqrt(1.0 - cn * cn);
  // Outgoing asymptote direction at true anomaly nu_inf; velocity parallel to it.
  for (int i = 0; i < 3; i++) out[i] = vinf * (cn * ev[i] + sn * q[i] / qn);
}

TEST(SnUnbound, MomentumEnergyAndAsymptote) {
  const Escape cases[] = {
      {1.4, 12.0, 8.0, 5.0, {10.0, 2.0, -1.0}, {30.0, 120.0, 10.0}, {60.0, -20.0, 45.0}},   // receding
      {7.0, 25.0, 15.0, 8.0, {-20.0, 5.0, 3.0}, {-40.0, -90.0, 20.0}, {-30.0, 80.0, 150.0}},
      {1.3, 4.0, 1.0, 0.9, {3.0, 0.0, 0.0}, {0.0, 60.0, 0.0}, {0.0, 0.0, 140.0}},
      {1.4, 12.0, 8.0, 0.01, {10.0, 2.0, -1.0}, {-30.0, 120.0, 10.0}, {-60.0, -20.0, 45.0}},  // approaching
      {9.0, 20.0, 3.0, 0.01, {0.0, -4.0, 6.0}, {50.0, 0.0, 80.0}, {-20.0, 90.0, -200.0}},  // approaching
      // In the reference plane (L_xy = 0 <= 1e-7): angular momentum along +z and along -z.
      {1.4, 12.0, 8.0, 0.01, {10.0, 0.0, 0.0}, {0.0, 120.0, 0.0}, {100.0, 80.0, 0.0}},
      {1.4, 12.0, 8.0, 0.01, {10.0, 0.0, 0.0}, {0.0, -120.0, 0.0}, {100.0, -80.0, 0.0}},
      // At the hyperbolic periastron (r . v' = 0): cos nu0 above 0.99999 is taken as 1.
      {1.4, 12.0, 8.0, 0.01, {10.0, 0.0, 0.0}, {0.0, 120.0, 0.0}, {0.0, 80.0, 0.0}},
  };
  const double Vsys[3] = {1.0, -2.0, 0.5};
  for (const Escape& s : cases) {
    double Vp[3], Vc[3];
    EXPECT_EQ(sn_unbound(s.Mrem, s.Mpre, s.Mc, s.Rc, s.r, s.v, s.k, Vsys, Vp, Vc), 0);
    // Centre-of-mass velocity: pre-explosion systemic + shift.
    const double vp0 = 1.0 * s.Mc / (s.Mc + s.Mpre);
    for (int i = 0; i < 3; i++) {
      const double cm = (s.Mrem * Vp[i] + s.Mc * Vc[i]) / (s.Mrem + s.Mc);
      const double H = (s.Mrem * (s.v[i] * vp0 + s.k[i]) + s.Mc * (s.v[i] * vp0 - s.v[i])) /
                       (s.Mrem + s.Mc);
      EXPECT_NEAR(cm, Vsys[i] + H, 1e-10 * (1.0 + std::fabs(cm)));
    }
    double rel[3], want[3];
    for (int i = 0; i < 3; i++) rel[i] = Vp[i] - Vc[i];
    vinf_hand(s, want);
    ASSERT_GT(norm(want), 0.0);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(rel[i], want[i], 1e-8 * norm(want)) << i;
  }
}

TEST(SnUnbound, CollisionOnlyWhenApproachingInsideTheCompanion) {
  // A star driven straight at its companion with a nearly head-on kick.
  const double r[3] = {10.0, 0.0, 0.0};
  const double v[3] = {0.0, 100.0, 0.0};
  const double k[3] = {-400.0, -99.0, 0.0};  // v' = (-400, 1, 0): approaching, periastron tiny
  const double V0[3] = {0.0, 0.0, 0.0};
  double Vp[3], Vc[3];
  EXPECT_EQ(sn_unbound(1.4, 10.0, 5.0, 3.0, r, v, k, V0, Vp, Vc), 1);
  EXPECT_EQ(sn_unbound(1.4, 10.0, 5.0, 1e-6, r, v, k, V0, Vp, Vc), 0);  // companion too small
  // The same speed receding never collides, however large the companion.
  const double kout[3] = {400.0, -99.0, 0.0};
  EXPECT_EQ(sn_unbound(1.4, 10.0, 5.0, 1e6, r, v, kout, V0, Vp, Vc), 0);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(std::isfinite(Vp[i]) && std::isfinite(Vc[i]));
}

TEST(SnUnbound, RadialEscapeStaysFinite) {
  const double r[3] = {10.0, 2.0, 5.0};
  const double v[3] = {0.0, 0.0, 0.0};
  const double k[3] = {100.0, 20.0, 50.0};  // along r: no angular momentum
  const double V0[3] = {0.0, 0.0, 0.0};
  double Vp[3], Vc[3];
  EXPECT_EQ(sn_unbound(1.4, 10.0, 5.0, 3.0, r, v, k, V0, Vp, Vc), 0);
  const double d = norm(r);
  const double vinf = std::sqrt(dotp(k, k) - 2.0 * G * 6.4 / d);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(Vp[i] - Vc[i], vinf * r[i] / d, 1e-9 * vinf);
}

}  // namespace

TEST(VelAbs, LengthOfTheVelocity) {
  star_rec s{};
  s.vel[0] = 3.0;
  s.vel[1] = -4.0;
  s.vel[2] = 12.0;
  EXPECT_EQ(vel_abs(s), 13.0);
  s.vel[0] = s.vel[1] = s.vel[2] = 0.0;
  EXPECT_EQ(vel_abs(s), 0.0);
}
