// Tests of the fatal numerical exit (both channels: "error.dat" and, while it is not open, the
// standard error) and of the 1-based vectors and matrices.
#include <gtest/gtest.h>

#include <climits>

#include "numerics/fatal.h"
#include "numerics/fatal_detail.h"
#include "support/subprocess.h"

namespace {

// Run in a child process with error.dat open (second argument true), num_fatal ends with status 1
// and writes exactly the text fatal_text builds for its message to error.dat, while standard error
// stays empty.
TEST(NumFatal, ThreeLinesToErrorDatAndStatusOne) {
  const child_result r = run_child([] { num_fatal("something went wrong"); }, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.edat, fatal_text("something went wrong"));
  EXPECT_EQ(r.err, "");
}

// With error.dat not open (second argument false), the same text goes to standard error instead,
// and the status is still 1.
TEST(NumFatal, FallsBackToStandardErrorWhenErrorDatIsNotOpen) {
  const child_result r = run_child([] { num_fatal("early"); }, false);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fatal_text("early"));
}

// dvector(1, 4) is indexed from 1 to 4 inclusive, so the sum is 10 + 20 + 30 + 40 = 100;
// free_dvector takes the same bounds.
TEST(Dvector, OneBasedElementsUsable) {
  double* v = dvector(1, 4);
  for (int i = 1; i <= 4; i++) v[i] = 10.0 * i;
  double s = 0.0;
  for (int i = 1; i <= 4; i++) s += v[i];
  EXPECT_EQ(s, 100.0);
  free_dvector(v, 1, 4);
}

// Each lower bound gives six usable elements, nl to nl + 5.
TEST(Dvector, OtherLowerBounds) {
  const long lows[] = {0, 1, 3};
  for (const long nl : lows) {
    double* v = dvector(nl, nl + 5);
    for (long i = nl; i <= nl + 5; i++) v[i] = static_cast<double>(i);
    EXPECT_EQ(v[nl + 5], static_cast<double>(nl + 5));
    free_dvector(v, nl, nl + 5);
  }
}

// Asking for LONG_MAX / 2 doubles cannot be met; this failure writes one bare error line, not the
// fatal_text form that matrix uses.
TEST(Dvector, AllocationFailureEndsWithItsLine) {
  const child_result r = run_child([] { dvector(1, LONG_MAX / 2); }, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.edat, "error: allocation failure in dvector()\n");
}

// The rows lie one after another in a single block: a row of two columns begins two doubles after
// the one before it, so row 3 begins four doubles after row 1. Filling m[i][j] = 10 i + j gives
// m[3][2] = 32.
TEST(Matrix, RowsContiguous) {
  double** m = matrix(1, 3, 1, 2);
  EXPECT_EQ(&m[2][1], &m[1][1] + 2);
  EXPECT_EQ(&m[3][1], &m[1][1] + 4);
  for (int i = 1; i <= 3; i++)
    for (int j = 1; j <= 2; j++) m[i][j] = i * 10 + j;
  EXPECT_EQ(m[3][2], 32.0);
  EXPECT_EQ(m[2][1], 21.0);
  free_matrix(m, 1, 3, 1, 2);
}

// In a 10 by 10 block, m[10][10] lies (10 - 1) * 10 + (10 - 1) = 99 doubles after m[1][1].
TEST(Matrix, TenByTenAsTheDerivativeUsesIt) {
  double** m = matrix(1, 10, 1, 10);
  for (int i = 1; i <= 10; i++)
    for (int j = 1; j <= 10; j++) m[i][j] = i * j;
  EXPECT_EQ(m[10][10], 100.0);
  EXPECT_EQ(&m[10][10], &m[1][1] + 99);
  free_matrix(m, 1, 10, 1, 10);
}

// Too many rows gives message 1; few rows but too many columns gives message 2.
TEST(Matrix, AllocationFailuresEndThroughNumFatal) {
  const child_result r1 = run_child([] { matrix(1, LONG_MAX / 2, 1, 2); }, true);
  EXPECT_EQ(r1.status, 1);
  EXPECT_EQ(r1.edat, fatal_text("allocation failure 1 in matrix()"));
  const child_result r2 = run_child([] { matrix(1, 2, 1, LONG_MAX / 2); }, true);
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.edat, fatal_text("allocation failure 2 in matrix()"));
}

}  // namespace
