// The coefficient table of the photospheric-density fits: its structure, and the rows fitted to
// the grey H- photosphere against the model values the generator recorded beside them.
#include <gtest/gtest.h>

#include <cmath>

#include "fits/rhoph_table.h"
#include "tests/fits/rhoph_model.inc"
#include "tests/fits/rhoph_poly.h"

namespace {

// The two rows taken from detailed atmospheres: z12 (fit 11), log g 4.0 and 4.5.
bool given_row(int r) {
  const int base = rhoph_first[11] + 9;  // z12 nodes start at -0.5
  return r == base || r == base + 1;
}

// Fit and node of table row r.
void locate(int r, int& f, double& n) {
  f = RHOPH_NFIT - 1;
  while (rhoph_first[f] > r) f--;
  n = rhoph_node0[f] + 0.5 * (r - rhoph_first[f]);
}

}  // namespace

TEST(RhoPhTable, NodeStructure) {
  const int nnode[RHOPH_NFIT] = {9, 11, 11, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13};
  const double node0[RHOPH_NFIT] = {1, 0.5, 0.5, 0, 0, 0, -0.5, -0.5, -0.5, -0.5,
                                    -0.5, -0.5, -0.5, -0.5, -0.5};
  int first = 0;
  for (int f = 0; f < RHOPH_NFIT; f++) {
    EXPECT_EQ(rhoph_nnode[f], nnode[f]) << f;
    EXPECT_EQ(rhoph_node0[f], node0[f]) << f;
    EXPECT_EQ(rhoph_first[f], first) << f;
    first += nnode[f];
    for (int i = 0; i < nnode[f] - 1; i++) {
      const rhoph_row& row = rhoph_rows[rhoph_first[f] + i];
      EXPECT_GE(row.lo, 3.38);
      EXPECT_LE(row.hi, 3.9);
      EXPECT_LT(row.lo, row.hi);
      EXPECT_LT(std::fabs(row.k), 2e-4);
    }
    EXPECT_LT(std::fabs(rhoph_rows[rhoph_first[f] + nnode[f] - 1].k), 2e-4);
  }
  EXPECT_EQ(first, RHOPH_NROW);
  EXPECT_EQ(RHOPH_NROW, 184);
  // Two windows as printed: z02 block 0.5, z14 block -0.5.
  EXPECT_EQ(rhoph_rows[rhoph_first[1]].lo, 3.676);
  EXPECT_EQ(rhoph_rows[rhoph_first[1]].hi, 3.72);
  EXPECT_EQ(rhoph_rows[rhoph_first[13]].lo, 3.518);
  EXPECT_EQ(rhoph_rows[rhoph_first[13]].hi, 3.6);
  // The brackets: lower nodes are the fits' nodes, the widths as tabulated.
  for (int k = 0; k < RHOPH_NFIT - 1; k++) {
    EXPECT_EQ(rhoph_zlow[k], rhoph_znode[k]) << k;
    EXPECT_NEAR(rhoph_znode[k] + rhoph_zwidth[k], rhoph_znode[k + 1], 5e-4 * rhoph_zwidth[k]) << k;
  }
}

TEST(RhoPhTable, FitsAreFiniteAndFollowTheModel) {
  for (int r = 0; r < RHOPH_NROW; r++) {
    const rhoph_ref& ref = rhoph_model_ref[r];
    // Finite over the whole range the row is used over.
    for (int i = 0; i <= 200; i++) {
      const double x = ref.xlo + (ref.xhi - ref.xlo) * i / 200.0;
      EXPECT_TRUE(std::isfinite(poly_ref(rhoph_rows[r].c, x))) << r << " " << x;
    }
    // Within a factor of 3 of the model everywhere (the atmosphere rows included); the fitted
    // rows within 5 %.
    const double tol = given_row(r) ? std::log10(3.0) : std::log10(1.05);
    for (int i = 0; i < RHOPH_NREF; i++) {
      EXPECT_NEAR(poly_ref(rhoph_rows[r].c, ref.x[i]), ref.logrho[i], tol) << r << " " << i;
    }
  }
}

TEST(RhoPhTable, DensityFallsWithTeffAndRisesWithLogG) {
  for (int r = 0; r < RHOPH_NROW; r++) {
    if (given_row(r)) continue;
    int f;
    double n;
    locate(r, f, n);
    const rhoph_ref& ref = rhoph_model_ref[r];
    // The model falls at every step of its reference points, and so does the fit there.
    for (int i = 1; i < RHOPH_NREF; i++) {
      EXPECT_LT(ref.logrho[i], ref.logrho[i - 1]) << r;
      EXPECT_LT(poly_ref(rhoph_rows[r].c, ref.x[i]), poly_ref(rhoph_rows[r].c, ref.x[i - 1]))
          << "fit " << f + 1 << " node " << n << " x " << ref.x[i];
    }
    // Between them a fit may ripple about the model where the model is nearly flat, but never
    // rises above its running minimum by more than its fitting error.
    double low = poly_ref(rhoph_rows[r].c, ref.xlo);
    for (int i = 1; i <= 400; i++) {
      const double x = ref.xlo + (ref.xhi - ref.xlo) * i / 400.0;
      const double p = poly_ref(rhoph_rows[r].c, x);
      EXPECT_LT(p, low + 0.02) << "fit " << f + 1 << " node " << n << " x " << x;
      low = std::fmin(low, p);
    }
  }
  // Between consecutive nodes of one fit, over the window of the lower node's block.
  for (int f = 0; f < RHOPH_NFIT; f++) {
    for (int i = 0; i < rhoph_nnode[f] - 1; i++) {
      const int r = rhoph_first[f] + i;
      if (given_row(r) && given_row(r + 1)) continue;
      const rhoph_row& lo = rhoph_rows[r];
      for (int j = 1; j < 50; j++) {
        const double x = lo.lo + (lo.hi - lo.lo) * j / 50.0;
        EXPECT_GT(poly_ref(rhoph_rows[r + 1].c, x), poly_ref(lo.c, x)) << "fit " << f + 1 << " row " << i << " x " << x;
      }
    }
  }
}
