// Tests of the inverse interpolation of a tabulated distribution (at and between nodes, and the
// exits outside the table) and of minf, min3, is_nan and is_inf.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/interp.h"
#include "numerics/interp_detail.h"
#include "support/subprocess.h"

namespace {

// F rises from 0 to 1 over the nodes X; interp(p, X, F, 4) returns the x at which F reaches p.
const double X[] = {0.0, 1.0, 2.0, 3.0};
const double F[] = {0.0, 0.1, 0.5, 1.0};
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Values between nodes are linear: p = 0.3 lies halfway from 0.1 to 0.5, so x = 1.5. Likewise p =
// 0.05 gives 0.5 and p = 0.75 gives 2.5.
TEST(Interp, AtAndBetweenNodes) {
  struct Case { double p, want; };
  const Case cases[] = {{0.1, 1.0}, {0.5, 2.0}, {1.0, 3.0}, {0.3, 1.5}, {0.05, 0.5}, {0.75, 2.5}};
  for (const Case& c : cases) EXPECT_NEAR(interp(c.p, X, F, 4), c.want, 1e-15) << c.p;
}

// F is 0.5 at both x = 1 and x = 2, so p = 0.5 gives the earlier node.
TEST(Interp, FirstNodeReachingPWinsOnFlatStretches) {
  const double x[] = {0.0, 1.0, 2.0, 3.0};
  const double f[] = {0.0, 0.5, 0.5, 1.0};
  EXPECT_NEAR(interp(0.5, x, f, 4), 1.0, 1e-15);
  EXPECT_NEAR(interp(0.75, x, f, 4), 2.5, 1e-15);
}

// p equal to F's first value counts as below the table; NaN takes the over line. Status 255 is the
// low byte of -1.
TEST(Interp, OutsideTheTableEndsWithMinusOne) {
  struct Case { double p; const char* line; };
  const Case cases[] = {{0.0, "error: in interp() p is below available distribuant\n"},
                        {-0.2, "error: in interp() p is below available distribuant\n"},
                        {1.0000001, "error: in interp() p is over available distribuant\n"},
                        {NaN, "error: in interp() p is over available distribuant\n"}};
  for (const Case& c : cases) {
    const child_result r = run_child([&c] { interp(c.p, X, F, 4); }, true);
    EXPECT_EQ(r.status, 255) << c.p;
    EXPECT_EQ(r.edat, c.line) << c.p;
  }
}

// The first argument is the count n. With n = 0 the first value is still returned; a NaN after the
// first value is passed over, but a NaN in first place is kept.
TEST(Minf, SmallestOfN) {
  EXPECT_EQ(minf(3, 2.0, 1.0, 1.0), 1.0);
  EXPECT_EQ(minf(1, 5.0), 5.0);
  EXPECT_EQ(minf(0, 5.0, 1.0), 5.0);
  EXPECT_EQ(minf(2, 5.0, 1.0, -7.0), 1.0);  // only the first n count
  EXPECT_EQ(minf(4, Inf, 3.0, 0.5, 100), 0.5);
  EXPECT_EQ(minf(2, 4.0, NaN), 4.0);
  EXPECT_TRUE(std::isnan(minf(2, NaN, 4.0)));
}

TEST(Min3, Cases) {
  struct Case { double a, b, c, want; };
  const Case cases[] = {{1, 2, 3, 1}, {2, 1, 3, 1}, {3, 2, 1, 1}, {1, 1, 2, 1}, {2, 3, 3, 2}, {5, 5, 5, 5}};
  for (const Case& c : cases) EXPECT_EQ(min3(c.a, c.b, c.c), c.want);
}

// Both tests return 1 or 0, and is_inf counts infinities of either sign.
TEST(FloatTests, NanAndInf) {
  struct Case { double x; int nan, inf; };
  const Case cases[] = {{0.0, 0, 0}, {-1.5, 0, 0}, {1e308, 0, 0}, {NaN, 1, 0}, {Inf, 0, 1}, {-Inf, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(is_nan(c.x), c.nan) << c.x;
    EXPECT_EQ(is_inf(c.x), c.inf) << c.x;
  }
}

}  // namespace
