// Photospheric-density fits: the gold values and the two atmosphere rows of z12, block
// selection, strict windows, the lowest block, the outside-window rule, and the metallicity
// interpolation rho_ph_Z. Which block serves a point is seen from the fit alone: a block is
// linear in log g in log10 rho, so the point lies on the line through two points that the
// block's own node serves (its node and a quarter dex above, at the same Teff).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fits/rhoph.h"
#include "fits/rhoph_detail.h"
#include "fits/rhoph_table.h"
#include "run/params.h"
#include "tests/fits/rhoph_poly.h"

namespace {

// The two rows of z12 from detailed atmospheres, written out here independently of the table.
const double P40[10] = {-1865804518.13831, 3586791020.39791, -2833217616.33473, 1119133889.65081,
                        -179796095.669848, -26217692.0530368, 18325920.4711049, -3710233.33206884,
                        358620.783730947, -14025.9113879676};
const double P45[10] = {-519090551.8163, 972877215.342903, -747347998.969125, 285563818.313146,
                        -43258424.2308917, -7082791.09442964, 4498204.55202969, -874207.308006581,
                        81484.9269378181, -3073.99559686238};

// Table row of fit f (0-based) at log g node n.
const rhoph_row& row(int f, double n) {
  return rhoph_rows[rhoph_first[f] + static_cast<int>(std::lround((n - rhoph_node0[f]) / 0.5))];
}

using fitfn = double (*)(double, double);
const fitfn FITS[RHOPH_NFIT] = {rho_ph_z01, rho_ph_z02, rho_ph_z03, rho_ph_z04, rho_ph_z05,
                                rho_ph_z06, rho_ph_z07, rho_ph_z08, rho_ph_z09, rho_ph_z10,
                                rho_ph_z11, rho_ph_z12, rho_ph_z13, rho_ph_z14, rho_ph_z15};

const int Z12 = 11;

double E(fitfn fit, double logg, double x) { return std::log10(fit(logg, x)); }

// log10 rho at log g on the line of the rule that serves node n at this x: through the fit's
// own values at log g = n and n + 0.25 (both served by node n when x lies in its window, or by
// node n's constants when x lies outside every window that the order reaches).
double on_line(fitfn fit, double n, double logg, double x) {
  const double e0 = E(fit, n, x), e1 = E(fit, n + 0.25, x);
  return e0 + (logg - n) / 0.25 * (e1 - e0);
}

// The point (logg, x) of the fit is served by node n: by its block, or (outside) by its
// constants, which keep rho within 0.1 % of 1 g cm^-3.
void expect_served_by(fitfn fit, double n, double logg, double x, bool outside, const char* what) {
  EXPECT_NEAR(E(fit, logg, x), on_line(fit, n, logg, x), 1e-11) << what << ": log g " << logg << " x " << x;
  const double rho = fit(logg, x);
  if (outside) {
    EXPECT_NEAR(rho, 1.0, 1e-3) << what << ": log g " << logg << " x " << x;
  } else {
    EXPECT_LT(rho, 1e-2) << what << ": log g " << logg << " x " << x;  // a photosphere, not the constants
  }
}

// Saves and restores the metallicity around a test.
struct ZZGuard {
  double saved = ZZ;
  ~ZZGuard() { ZZ = saved; }
};

}  // namespace

TEST(RhoPh, SolarGoldValues) {
  // To the digits printed; 2.0285e-7 also tells the sum's order: Horner's rule, or the exact
  // polynomial, gives 2.02856e-7 here.
  const double x = std::log10(5772.0);
  EXPECT_NEAR(rho_ph_z12(4.5, x), 2.185e-7, 0.0005e-7);
  EXPECT_NEAR(rho_ph_z12(4.44, x), 2.0285e-7, 0.00005e-7);
}

TEST(RhoPh, GivenRowsAreInTheTable) {
  for (int k = 0; k < 10; k++) {
    EXPECT_EQ(row(Z12, 4.0).c[k], P40[k]);
    EXPECT_EQ(row(Z12, 4.5).c[k], P45[k]);
  }
}

TEST(RhoPh, GivenRowsReproduceTheirPolynomials) {
  // On its own node a block returns 10^P_n: node 4.0 over 3.38..3.9, node 4.5 over 3.38..3.89,
  // to the difference between the fixed-order double sum and the exact polynomial.
  struct Case { double logg; const double* c; double x; double want_log; };
  const Case cases[] = {
      {4.0, P40, 3.45, -6.0413}, {4.0, P40, 3.6, -6.4379}, {4.0, P40, 3.7613, -6.9295},
      {4.0, P40, 3.895, -7.7650}, {4.5, P45, 3.45, -5.5686}, {4.5, P45, 3.6, -6.1452},
      {4.5, P45, 3.7613, -6.6605}, {4.5, P45, 3.885, -7.3346}};
  for (const auto& c : cases) {
    const double got = std::log10(rho_ph_z12(c.logg, c.x));
    EXPECT_NEAR(got, poly_ref(c.c, c.x), 5e-5) << c.logg << " " << c.x;
    EXPECT_NEAR(got, c.want_log, 1e-4) << c.logg << " " << c.x;
  }
  for (double x = 3.385; x < 3.889; x += 0.0025) {
    EXPECT_NEAR(std::log10(rho_ph_z12(4.0, x)), poly_ref(P40, x), 5e-5) << x;
    EXPECT_NEAR(std::log10(rho_ph_z12(4.5, x)), poly_ref(P45, x), 5e-5) << x;
  }
}

TEST(RhoPh, BlocksAreTriedFromTheHighestNodeDown) {
  // node: the node expected to serve; outside: no block matches and its constants apply.
  struct Case { int f; double logg, x, node; bool outside; const char* what; };
  const Case cases[] = {
      {Z12, 5.2, 3.50, 5.0, false, "inside the top block's window 3.38..3.59"},
      {Z12, 5.2, 3.70, 4.5, false, "outside it: block 4.5, extrapolated beyond 5.0"},
      {Z12, 6.3, 3.50, 5.0, false, "above the highest block node"},
      {Z12, 4.7, 3.895, 4.0, false, "outside 4.5's window (..3.89), inside 4.0's (..3.9)"},
      {Z12, 4.44, 3.7613, 4.0, false, "the solar point"},
      {Z12, 1.2, 3.85, 1.0, true, "beyond block 1 (..3.83) and every block below it"},
      {Z12, 1.7, 3.88, 1.5, true, "beyond block 1.5 (..3.875) and every block below it"},
      // z05: 3.43 is below block 0.5's window (3.462..) but inside the lowest block 0
      // (3.415..3.6), which then extrapolates in log g beyond its upper node.
      {4, 0.7, 3.43, 0.0, false, "z05 lowest block extrapolated"},
      {4, 3.1, 3.43, 3.0, false, "z05 block 3"},
  };
  for (const auto& c : cases) expect_served_by(FITS[c.f], c.node, c.logg, c.x, c.outside, c.what);
}

TEST(RhoPh, EveryBlockJoinsTheNextAtItsUpperNode) {
  // A block runs from its own node's polynomial to the next node's: where Teff lies in the
  // windows of both nodes, log10 rho is continuous across the node (2 (log g - n) reaches 1).
  for (int f = 0; f < RHOPH_NFIT; f++) {
    for (int i = 1; i < rhoph_nnode[f] - 1; i++) {
      const double n = rhoph_node0[f] + 0.5 * i;
      const rhoph_row& below = row(f, n - 0.5);
      const rhoph_row& here = row(f, n);
      const double lo = std::max(below.lo, here.lo), hi = std::min(below.hi, here.hi);
      for (int j = 1; j < 8; j++) {
        const double x = lo + (hi - lo) * j / 8.0;
        if (!(lo < x && x < hi)) continue;
        const double left = E(FITS[f], n - 1e-9, x), at = E(FITS[f], n, x);
        EXPECT_NEAR(left, at, 1e-7) << "fit " << f + 1 << " node " << n << " x " << x;
      }
    }
  }
  // The given rows: node 4.5 of z12 is 10^P_4.5 from below too, and halfway between the nodes
  // the block gives the mean of the two polynomials.
  for (double x : {3.45, 3.6, 3.7613}) {
    EXPECT_NEAR(E(rho_ph_z12, 4.5 - 1e-9, x), poly_ref(P45, x), 5e-5) << x;
    EXPECT_NEAR(E(rho_ph_z12, 4.0 + 0.25, x), 0.5 * (poly_ref(P40, x) + poly_ref(P45, x)), 5e-5) << x;
  }
}

TEST(RhoPh, WindowBoundsAreOutside) {
  // x = 3.59 is the upper bound of block 5 of z12: it falls to block 4.5; a hair inside it,
  // block 5 holds.
  expect_served_by(rho_ph_z12, 4.5, 5.2, 3.59, false, "z12 block 5's upper bound");
  expect_served_by(rho_ph_z12, 5.0, 5.2, std::nextafter(3.59, 0.0), false, "z12 just inside block 5");
  // 3.38 is the lower bound of every z12 block: no block matches, the constants apply.
  expect_served_by(rho_ph_z12, 4.0, 4.2, 3.38, true, "z12 lower bound of every block");
  expect_served_by(rho_ph_z12, 4.0, 4.2, std::nextafter(3.38, 4.0), false, "z12 just inside");
  // z01's lowest block 1 has 3.53..3.72.
  expect_served_by(rho_ph_z01, 1.0, 1.2, 3.53, true, "z01 lowest block's lower bound");
  expect_served_by(rho_ph_z01, 1.0, 1.2, 3.72, true, "z01 lowest block's upper bound");
  expect_served_by(rho_ph_z01, 1.0, 1.2, std::nextafter(3.72, 0.0), false, "z01 just inside");
}

TEST(RhoPh, LowestBlockHasNoLogGCondition) {
  // z12's lowest block -0.5 (3.38..3.65) takes any log g that reaches it.
  for (double logg : {-3.0, -0.7, -0.2}) {
    for (double x : {3.4, 3.52, 3.64}) expect_served_by(rho_ph_z12, -0.5, logg, x, false, "z12 lowest block");
  }
  // Beyond its window at low log g: the constants of the lowest node.
  expect_served_by(rho_ph_z12, -0.5, -2.0, 3.68, true, "z12 below the lowest node, beyond its window");
  // At log g 0.2 block 0 (3.38..3.7) holds 3.68; 3.72 is beyond it and block -0.5.
  expect_served_by(rho_ph_z12, 0.0, 0.2, 3.68, false, "z12 block 0");
  expect_served_by(rho_ph_z12, 0.0, 0.2, 3.72, true, "z12 beyond blocks 0 and -0.5");
}

TEST(RhoPh, OutsideWindowsRuleOnTheConstants) {
  // Below the lowest node the lowest constants extrapolate; above the top block the top ones.
  expect_served_by(rho_ph_z12, -0.5, -1.0, 3.95, true, "z12 below the lowest node");
  expect_served_by(rho_ph_z12, 5.0, 6.0, 3.95, true, "z12 above the top node");
  expect_served_by(rho_ph_z12, 3.0, 3.3, 3.3, true, "z12 between nodes, below every window");
  expect_served_by(rho_ph_z01, 1.0, 0.4, 3.3, true, "z01 below its lowest node");
  // Outside every window the constants make a broken line in log g: 10^k_n at each block node n,
  // straight between nodes and continuous across them.
  for (int f : {0, 4, Z12, 14}) {
    for (double x : {3.3, 3.95}) {
      for (int i = 0; i < rhoph_nnode[f] - 1; i++) {
        const double n = rhoph_node0[f] + 0.5 * i;
        EXPECT_NEAR(E(FITS[f], n, x), row(f, n).k, 1e-15) << "fit " << f + 1 << " node " << n << " x " << x;
        if (i > 0) {
          EXPECT_NEAR(E(FITS[f], n - 1e-9, x), row(f, n).k, 1e-12) << "fit " << f + 1 << " node " << n;
        }
      }
    }
  }
  // Every fit, every log g in -1..6, Teff below and above all windows: within 0.1 % of 1.
  for (int f = 0; f < RHOPH_NFIT; f++) {
    for (double logg = -1.0; logg <= 6.0; logg += 0.05) {
      for (double x : {3.2, 3.38, 3.9, 4.2}) {
        const double got = FITS[f](logg, x);
        EXPECT_NEAR(got, 1.0, 1e-3) << f << " " << logg << " " << x;
      }
    }
  }
}

TEST(RhoPhZ, AtNodesTheUpperFitOfTheBracketBelow) {
  ZZGuard g;
  const double M = 1.0, R = 1.0, T = 5772.0;
  const double logg = std::log10(27542.29 * M / (R * R));
  const double x = std::log10(T);
  for (int f = 1; f < RHOPH_NFIT; f++) {
    ZZ = rhoph_znode[f];
    const double want = FITS[f](logg, x);
    const double lower = FITS[f - 1](logg, x);
    // Up to the rounding of the tabulated width.
    const double w = rhoph_zwidth[f - 1];
    const double tol = std::fabs(want - lower) * std::fabs((ZZ - rhoph_zlow[f - 1]) - w) / w + 1e-14 * want;
    EXPECT_NEAR(rho_ph_Z(M, R, T), want, tol * 1.01 + 1e-20) << f;
  }
  ZZ = 0.020267;
  EXPECT_NEAR(rho_ph_Z(1.0, 1.0, 5772.0), 2.0285e-7, 0.00005e-7);
}

TEST(RhoPhZ, LinearInRhoBetweenNodes) {
  ZZGuard g;
  struct Case { double Z; int k; };
  const Case cases[] = {{0.025, 11}, {0.001, 5}, {2e-5, 2}, {5e-7, 0}, {0.06, 13}, {0.0123, 10}};
  const double M = 0.8, R = 0.9, T = 4800.0;
  const double logg = std::log10(27542.29 * M / (R * R));
  const double x = std::log10(T);
  for (const auto& c : cases) {
    ZZ = c.Z;
    const double f0 = FITS[c.k](logg, x);
    const double f1 = FITS[c.k + 1](logg, x);
    const double want = f0 + (f1 - f0) * (c.Z - rhoph_zlow[c.k]) / rhoph_zwidth[c.k];
    EXPECT_DOUBLE_EQ(rho_ph_Z(M, R, T), want) << c.Z;
    EXPECT_GT(want, 0.0);
  }
}

TEST(RhoPhZ, ExtrapolatesBeyondTheOutermostNodes) {
  ZZGuard g;
  const double M = 0.5, R = 0.5, T = 3800.0;
  const double logg = std::log10(27542.29 * M / (R * R));
  const double x = std::log10(T);
  // Above the top node: the (z14, z15) pair.
  ZZ = 0.07;
  const double f14 = rho_ph_z14(logg, x), f15 = rho_ph_z15(logg, x);
  EXPECT_DOUBLE_EQ(rho_ph_Z(M, R, T), f14 + (f15 - f14) * (0.07 - 0.048359) / 0.018859);
  // Below the bottom node, and at the second lowest node exactly: the (z01, z02) pair.
  const double f01 = rho_ph_z01(logg, x), f02 = rho_ph_z02(logg, x);
  for (double z : {1e-8, 0.0, 1.341446e-6}) {
    ZZ = z;
    const double want = f01 + (f02 - f01) * (z - 1.3415e-07) / 1.207e-06;
    EXPECT_DOUBLE_EQ(rho_ph_Z(M, R, T), std::max(want, 0.0)) << z;
  }
}

TEST(RhoPhZ, NegativeResultIsZero) {
  ZZGuard g;
  // Far above the top node the (z14, z15) line goes negative wherever z15 is the thinner
  // photosphere; the result is then 0.
  int seen = 0;
  for (double T : {3000.0, 3500.0, 4000.0, 4500.0, 5000.0, 6000.0}) {
    for (double M : {0.3, 1.0}) {
      const double R = 1.0;
      const double logg = std::log10(27542.29 * M / (R * R));
      const double x = std::log10(T);
      const double f14 = rho_ph_z14(logg, x), f15 = rho_ph_z15(logg, x);
      ZZ = 1.0;
      const double line = f14 + (f15 - f14) * (1.0 - 0.048359) / 0.018859;
      if (line < 0.0) {
        EXPECT_EQ(rho_ph_Z(M, R, T), 0.0) << T << " " << M;
        seen++;
      } else {
        EXPECT_DOUBLE_EQ(rho_ph_Z(M, R, T), line) << T << " " << M;
      }
    }
  }
  EXPECT_GT(seen, 0);
}
