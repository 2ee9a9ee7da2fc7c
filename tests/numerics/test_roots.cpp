// Tests of the bisection root finders (the f <= 0 side rule, the early return at an exact zero,
// both failures of each channel) and of the outward bracket search with its floor.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/random.h"
#include "numerics/roots.h"
#include "support/subprocess.h"

namespace {

int ncalls = 0;
// With p = 2 the root is sqrt(2); the function is negative below it, so the kept bound, where f <=
// 0, lies below the root.
double sq2(double x, double p) { ++ncalls; return x * x - p; }          // root sqrt(p)
double neg_sq2(double x, double p) { ++ncalls; return p - x * x; }      // decreasing
double line1(double x, double p) { ++ncalls; return x - p; }
double sq3(double x, double p1, double p2, double p3) { ++ncalls; return p1 * x * x + p2 * x + p3; }
double sq8(double x, double d1, double d2, double d3, double d4, int i5, int i6, double d7) {
  ++ncalls;
  // Every pass-through value enters: root at x = d7 when the others are as the tests give them.
  return (x - d7) * d1 + (d2 - 2.0) + (d3 - 3.0) + (d4 - 4.0) + (i5 - 5) + (i6 - 6);
}
// No bracket is possible here: no_root8 is positive everywhere, and const8 gives the same value at
// both ends, so every round is a tie of |f1| and |f2|.
double no_root8(double x, double, double, double, double, int, int, double) { ++ncalls; return x * x + 1.0; }
double const8(double, double, double, double, double, int, int, double) { ++ncalls; return 1.0; }

TEST(Rtbis1, FindsRootOnTheNonPositiveSide) {
  struct Case { double (*f)(double, double); double x1, x2, xacc, want; int side; };
  const Case cases[] = {
      {sq2, 0.0, 2.0, 1e-10, std::sqrt(2.0), -1},      // increasing: kept bound below the root
      {neg_sq2, 0.0, 2.0, 1e-10, std::sqrt(2.0), +1},  // decreasing: kept bound above it
      {sq2, 2.0, 0.0, 1e-10, std::sqrt(2.0), -1},      // bounds in either order
  };
  for (const Case& c : cases) {
    const double r = rtbis1(c.f, c.x1, c.x2, c.xacc, 2.0);
    EXPECT_NEAR(r, c.want, 2e-10);
    // Whichever order the bounds come in, the returned point is one where the callback is not
    // positive.
    EXPECT_LE(c.f(r, 2.0), 0.0);
    if (c.side < 0) {
      EXPECT_LE(r, c.want);
    }
    if (c.side > 0) {
      EXPECT_GE(r, c.want);
    }
  }
}

TEST(Rtbis1, ExactZeroAtMidpointReturnsAtOnce) {
  ncalls = 0;
  // With p = 1 on [0, 2], the first midpoint is exactly 1, where f is 0, so the search returns
  // after f(0), f(2) and that one midpoint.
  EXPECT_EQ(rtbis1(line1, 0.0, 2.0, 1e-12, 1.0), 1.0);
  EXPECT_EQ(ncalls, 3);  // two ends and one midpoint
}

TEST(Rtbis1, AccuracyStopsAfterTheFirstHalvingBelowIt) {
  ncalls = 0;
  // Traced from x = 0, where f = -2: mid 1 gives f = -1, kept; mid 1.5 gives 0.25, not kept; mid
  // 1.25 gives -0.4375, kept; dx is now 0.25 < 0.3, so the search stops.
  const double r = rtbis1(sq2, 0.0, 2.0, 0.3, 2.0);  // dx: 1, 0.5, 0.25 < 0.3
  EXPECT_EQ(ncalls, 2 + 3);
  EXPECT_EQ(r, 1.25);
}

TEST(Rtbis2, PassesEveryValueThrough) {
  // The pass-through values 1, 2, 3, 4, 5, 6 cancel every offset, leaving x - 7.5, with its root
  // inside [0, 10].
  const double r = rtbis2(sq8, 0.0, 10.0, 1e-9, 1.0, 2.0, 3.0, 4.0, 5, 6, 7.5);
  EXPECT_NEAR(r, 7.5, 1e-9);
}

TEST(Rtbis, ThreeParameterCallback) {
  const double r = rtbis(sq3, 0.0, 3.0, 1e-9, 1.0, 0.0, -4.0);
  EXPECT_NEAR(r, 2.0, 1e-9);
}

TEST(Rtbis1, FailuresEndThroughNumFatal) {
  struct Case { double x1, x2, xacc; const char* msg; };
  const Case cases[] = {
      {std::sqrt(2.0), 2.0, 1e-9, "Root must be bracketed for bisection in rtbis1"},  // f(x1) = 0 (rounded)
      {2.0, 3.0, 1e-9, "Root must be bracketed for bisection in rtbis1"},
      {0.0, 2.0, 0.0, "Too many bisections in rtbis1"},
  };
  for (const Case& c : cases) {
    // The failures end the process, so each runs in a child; edat holds what the child wrote as
    // error data.
    const child_result r = run_child([&c] { rtbis1(sq2, c.x1, c.x2, c.xacc, 2.0); }, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.edat, fatal_text(c.msg));
  }
}

TEST(Rtbis1, ExactZeroAtABoundIsNoSignChange) {
  // f(1) is exactly 0 at a bound: the test requires the bracketing failure, not a returned root.
  const child_result r = run_child([] { rtbis1(line1, 1.0, 2.0, 1e-9, 1.0); }, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.edat, fatal_text("Root must be bracketed for bisection in rtbis1"));
}

TEST(Rtbis2, FailuresEndThroughNumFatal) {
  const child_result r1 = run_child([] { rtbis2(no_root8, 1.0, 2.0, 1e-9, 0, 0, 0, 0, 0, 0, 0); }, true);
  EXPECT_EQ(r1.status, 1);
  EXPECT_EQ(r1.edat, fatal_text("Root must be bracketed for bisection in rtbis2"));
  const child_result r2 =
      run_child([] { rtbis2(sq8, 0.0, 10.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5, 6, std::sqrt(2.0)); }, true);
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.edat, fatal_text("Too many bisections in rtbis2"));
}

TEST(Rtbis, FailuresOnStandardOutputWithStatusMinusOne) {
  const child_result r1 = run_child([] { rtbis(sq3, 3.0, 4.0, 1e-9, 1.0, 0.0, -4.0); }, true);
  // An exit status of -1 is seen as 255; these messages go to standard output and leave the error
  // data empty.
  EXPECT_EQ(r1.status, 255);
  EXPECT_EQ(r1.out, "Root must be bracketed for bisection in rtbis\n");
  EXPECT_EQ(r1.edat, "");
  const child_result r2 = run_child([] { rtbis(sq3, 0.0, 3.0, 0.0, 1.0, 0.0, -2.0); }, true);
  EXPECT_EQ(r2.status, 255);
  EXPECT_EQ(r2.out, "Too many bisections in rtbis1\n");
}

TEST(Zbrac, MovesTheSmallerEndOutwardUntilBracketed) {
  // f = x - d7 (root 5) from [1, 2]: |f1| > |f2| so x2 moves: 3.6, then 7.76, bracketed.
  double x1 = 1.0, x2 = 2.0;
  // Traced: f(1) = -4 and f(2) = -3, so x2 moves to 3.6 (f = -1.4), then to 3.6 + 1.6 * 2.6 = 7.76
  // (f = 2.76), which brackets the root.
  EXPECT_EQ(zbrac(sq8, &x1, &x2, 1.0, 2.0, 3.0, 4.0, 5, 6, 5.0), 1);
  EXPECT_EQ(x1, 1.0);
  EXPECT_EQ(x2, 2.0 + 1.6 * (2.0 - 1.0) + 1.6 * ((2.0 + 1.6 * (2.0 - 1.0)) - 1.0));
}

TEST(Zbrac, NoRootStopsAtTheFloorWithMovedBounds) {
  // x^2 + 1 from [1, 2]: x1 moves to 1 + 1.6 (1 - 2) = -0.6, below the floor: 0.
  double x1 = 1.0, x2 = 2.0;
  ncalls = 0;
  // f(1) = 2 is smaller than f(2) = 5, so x1 moves; at -0.6 it is below the floor, and the search
  // ends after three calls.
  EXPECT_EQ(zbrac(no_root8, &x1, &x2, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(x1, 1.0 + 1.6 * (1.0 - 2.0));
  EXPECT_EQ(x2, 2.0);
  EXPECT_EQ(ncalls, 3);
}

TEST(Zbrac, FiftyRoundsOfTiesMoveTheUpperBound) {
  double x1 = 1.0, x2 = 2.0;
  ncalls = 0;
  // Every tie moves x2, 50 rounds in all, for 2 + 50 calls, and still no bracket.
  EXPECT_EQ(zbrac(const8, &x1, &x2, 0, 0, 0, 0, 0, 0, 0), 0);
  double w = 2.0;
  for (int i = 0; i < 50; i++) w = w + 1.6 * (w - 1.0);
  EXPECT_EQ(x1, 1.0);
  EXPECT_EQ(x2, w);
  EXPECT_EQ(ncalls, 52);
}

TEST(Zbrac, BoundBelowFloorAtStartReturnsZeroWithoutCalls) {
  double x1 = 1e-11, x2 = 2.0;
  ncalls = 0;
  // x1 starts below the floor, so zbrac returns 0 before any evaluation and leaves both bounds
  // untouched.
  EXPECT_EQ(zbrac(sq8, &x1, &x2, 1.0, 2.0, 3.0, 4.0, 5, 6, 5.0), 0);
  EXPECT_EQ(ncalls, 0);
  EXPECT_EQ(x1, 1e-11);
}

TEST(Zbrac, EqualBoundsAreFatal) {
  const child_result r = run_child(
      [] {
        double x1 = 3.0, x2 = 3.0;
        // With x1 equal to x2 there is no range to widen; the test requires the bad initial range
        // failure with status 1.
        zbrac(sq8, &x1, &x2, 1.0, 2.0, 3.0, 4.0, 5, 6, 5.0);
      },
      true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.edat, fatal_text("Bad initial range in zbrac"));
}

}  // namespace
