// Tests of the Roche-lobe radius (the printed values), its inverses and the stage storing both
// lobes at periastron.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "binary/roche.h"

namespace {

// First d decimals of v, truncated, as an integer (the printed values end in "...").
long long digits(double v, int d) { return static_cast<long long>(std::floor(v * std::pow(10.0, d))); }

TEST(RocheLobe, PrintedRatios) {
  struct Case { double x; long long want; int d; };
  const Case cases[] = {{1.0, 378920, 6}, {0.5, 440004, 6}, {2.0, 320788, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(digits(roche_lobe(c.x, 1.0), c.d), c.want) << c.x;
    EXPECT_NEAR(roche_lobe(c.x, 250.0) / 250.0, roche_lobe(c.x, 1.0), 1e-15);
  }
  EXPECT_NEAR(roche_lobe(1.0, 1.0), 0.49 / (0.6 + std::log(2.0)), 1e-16);
}

TEST(RocheLobe, HeavierStarHasTheLargerLobe) {
  EXPECT_GT(roche_lobe(0.5, 10.0), roche_lobe(1.0, 10.0));
  EXPECT_GT(roche_lobe(1.0, 10.0), roche_lobe(2.0, 10.0));
}

// The fit remembers its last two mass ratios: whatever the order of the calls, each ratio gets
// the value it has when computed afresh (after two other ratios have pushed it out), adjacent
// doubles included.
TEST(RocheLobe, RememberedValuesBelongToTheirOwnRatio) {
  const double xs[] = {0.3, 1.7, 42.0, 1.0, std::nextafter(1.0, 2.0), 2.0, 0.5};
  const int n = sizeof xs / sizeof xs[0];
  double fresh[n];
  for (int i = 0; i < n; ++i) {
    roche_lobe(1e-3, 1.0);  // two ratios met nowhere else: the next call is computed
    roche_lobe(1e3, 1.0);
    fresh[i] = roche_lobe(xs[i], 1.0);
  }
  EXPECT_NE(fresh[3], fresh[4]);  // the adjacent doubles are told apart
  // Repeats, alternations, a third ratio evicting the older slot, and the inverses through
  // the same memory.
  const int order[] = {0, 0, 1, 0, 1, 2, 0, 2, 1, 3, 4, 3, 4, 4, 3, 5, 6, 5, 2, 2, 6, 0, 1, 2};
  for (const int i : order) {
    EXPECT_EQ(roche_lobe(xs[i], 1.0), fresh[i]) << xs[i];
    EXPECT_NEAR(sep_from_rl(xs[i], fresh[i]), 1.0, 4e-16) << xs[i];
  }
}

TEST(SepFromRl, ExactInverse) {
  const double xs[] = {1e-3, 0.1, 0.5, 1.0, 2.0, 17.0, 1e3};
  const double As[] = {0.01, 1.0, 123.4, 1e6};
  for (const double x : xs)
    for (const double A : As) EXPECT_NEAR(sep_from_rl(x, roche_lobe(x, A)), A, 4e-16 * A) << x << " " << A;
}

TEST(SepFromRlRec, FirstRecordFillsItsLobe) {
  star_rec a = init_star(2.0, 1.0, 0.0);
  star_rec b = init_star(1.0, 1.0, 0.0);
  a.M = 2.0;
  a.R = 3.0;
  b.M = 1.0;
  b.R = 1.5;
  const double ab = sep_from_rl_rec(a, b);
  const double ba = sep_from_rl_rec(b, a);
  EXPECT_NEAR(roche_lobe(b.M / a.M, ab), a.R, 1e-14);
  EXPECT_NEAR(roche_lobe(a.M / b.M, ba), b.R, 1e-14);
  EXPECT_NE(ab, ba);
  EXPECT_EQ(ab, sep_from_rl(b.M / a.M, a.R));
  b.M = 2.0;
  b.R = 3.0;
  EXPECT_EQ(sep_from_rl_rec(a, b), sep_from_rl_rec(b, a));
}

TEST(SetRl, UsesThePeriastron) {
  star_rec a = init_star(1.0, 1.0, 0.0), b = init_star(1.0, 1.0, 0.0);
  sys_rec S = init_binary(a, b, 100.0, 0.5, 1);
  S.A.M = S.B.M = 1.0;
  S.a = 100.0;
  S.e = 0.5;
  EXPECT_EQ(periastron(S), 50.0);
  const sys_rec T = set_rl(S);
  EXPECT_EQ(digits(T.A.Rl, 3), 18946);
  EXPECT_EQ(T.A.Rl, T.B.Rl);
  EXPECT_EQ(T.A.Rl, roche_lobe(1.0, 50.0));
  // Unequal masses: each star's lobe with its own ratio; nothing else changes.
  S.A.M = 3.0;
  const sys_rec U = set_rl(S);
  EXPECT_EQ(U.A.Rl, roche_lobe(1.0 / 3.0, 50.0));
  EXPECT_EQ(U.B.Rl, roche_lobe(3.0, 50.0));
  EXPECT_EQ(U.a, S.a);
  EXPECT_EQ(U.e, S.e);
  EXPECT_EQ(U.A.M, S.A.M);
  EXPECT_EQ(U.B.R, S.B.R);
  // Only the two lobe radii differ.
  EXPECT_EQ(U.A.R, S.A.R);
  EXPECT_EQ(U.A.L, S.A.L);
  EXPECT_EQ(U.A.Mc, S.A.Mc);
  EXPECT_EQ(U.A.K, S.A.K);
  EXPECT_EQ(U.B.M, S.B.M);
  EXPECT_EQ(U.B.K, S.B.K);
  EXPECT_EQ(U.binary, S.binary);
  EXPECT_EQ(U.t, S.t);
  EXPECT_EQ(U.dt, S.dt);
  EXPECT_EQ(U.hist_count, S.hist_count);
  EXPECT_EQ(std::strcmp(U.hist, S.hist), 0);
}

TEST(SetRl, UnboundMarkerGivesHugeLobesAndZeroMassNoFiniteLobe) {
  star_rec a = init_star(1.0, 1.0, 0.0), b = init_star(1.0, 1.0, 0.0);
  sys_rec S = init_binary(a, b, 1e50, 0.0, 0);
  S.a = 1e50;
  S.e = 0.0;
  S.A.M = 5.0;
  S.B.M = 1.0;
  const sys_rec T = set_rl(S);
  EXPECT_GT(T.A.Rl, 1e49);
  EXPECT_GT(T.B.Rl, 1e49);
  S.a = 10.0;
  S.B.M = 0.0;
  const sys_rec Z = set_rl(S);
  EXPECT_FALSE(std::isfinite(Z.A.Rl));
  EXPECT_FALSE(std::isfinite(Z.B.Rl));
  EXPECT_FALSE(Z.A.R > Z.A.Rl);  // so no overflow is seen
  EXPECT_FALSE(Z.B.R > Z.B.Rl);
}

}  // namespace
