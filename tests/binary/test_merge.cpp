// Tests of mergers: the collision matrix against its rule by type ranges, the mass-loss rule,
// and the merged system (product in star A's slot with the matrix's type, an emptied massless
// companion, history token, no transfer marks of the pair, the product's first step).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "binary/bhspin.h"
#include "binary/merge.h"
#include "binary/merge_detail.h"
#include "run/history.h"
#include "run/params.h"
#include "run/runstate.h"
#include "support/fixtures.h"

namespace {

// The product type by the larger and smaller of the two types.
int rule(int K1, int K2) {
  const int mx = K1 > K2 ? K1 : K2, mn = K1 > K2 ? K2 : K1;
  if (mx <= 1) return 1;
  if (mx == 2) return mn < 2 ? 2 : 3;
  if (mx == 3) return 3;
  if (mx == 4) return 4;
  if (mx == 5) return mn < 2 ? 5 : 4;
  if (mx == 6) return (mn < 2 || mn == 6) ? 6 : (mn < 4 ? 5 : 4);
  if (mx == 7) return mn == 7 ? 7 : 4;
  if (mx == 8 || mx == 9) return (mn < 2 || mn == 6) ? 6 : (mn <= 5 ? 4 : mx);
  if (mx == 10) return mn < 4 ? 3 : mn < 6 ? 4 : mn == 6 ? 5 : mn <= 9 ? 7 : 15;
  if (mx == 11 || mx == 12) return mn < 2 ? 6 : mn < 4 ? 5 : mn < 6 ? 4 : mn == 6 ? 6 : mn <= 10 ? 9 : mx;
  return mx;
}

sys_rec pair_of(double MA, int KA, double MB, int KB) {
  sys_rec S = init_binary(init_star(MA, 1.0, 0.0), init_star(MB, 1.0, 0.0), 10.0, 0.3, 1);
  S.A.K = KA;
  S.B.K = KB;
  S.A.age = 123.0;
  S.A.flagsn = 1;
  S.B.flagsn = 0;
  S.flagmerge = 1;
  return S;
}

TEST(CollisionMatrix, FollowsTheTypeRangeRule) {
  for (int i = -1; i <= 14; ++i)
    for (int j = -1; j <= 14; ++j) {
      EXPECT_EQ(collision_matrix(i, j), rule(i, j)) << i << " " << j;
      EXPECT_EQ(collision_matrix(i, j), collision_matrix(j, i)) << i << " " << j;
    }
}

// Rules of the table that hold whatever the companion: a black hole swallows everything, a
// neutron star everything but a black hole; a helium star meeting a hydrogen-burning or giant
// star below the core-helium phases leaves a core-helium burner (type 4); two helium white
// dwarfs leave nothing, two carbon-oxygen or two oxygen-neon ones stay of their kind.
TEST(CollisionMatrix, CompactAndDegenerateRules) {
  for (int K = -1; K <= 14; ++K) {
    EXPECT_EQ(collision_matrix(K, 14), 14) << K;
    if (K != 14) {
      EXPECT_EQ(collision_matrix(13, K), 13) << K;
    }
  }
  for (int K = 2; K <= 5; ++K) EXPECT_EQ(collision_matrix(7, K), 4) << K;
  EXPECT_EQ(collision_matrix(10, 10), 15);
  EXPECT_EQ(collision_matrix(11, 11), 11);
  EXPECT_EQ(collision_matrix(12, 12), 12);
}

TEST(CollisionMatrix, NegativeTypesMergeAsLowMassMainSequence) {
  struct Case { int K1, K2, want; };
  const Case cases[] = {{-1, -1, 1}, {-1, 1, 1}, {-1, 2, 2}, {-1, 5, 5}, {-1, 6, 6}, {-1, 8, 6},
                        {-1, 10, 3}, {11, -1, 6}, {-1, 13, 13}, {-10, 14, 14}};
  for (const Case& c : cases) EXPECT_EQ(collision_matrix(c.K1, c.K2), c.want) << c.K1 << " " << c.K2;
  StreamCapture cap;
  EXPECT_EQ(collision_matrix(-1, 15), -1);
  EXPECT_EQ(cap.text(), "Wrong imput K-types in collision_matrix: -1 15");
}

TEST(CollisionMatrix, PrintedEntries) {
  struct Case { int K1, K2, want; };
  const Case cases[] = {{0, 0, 1}, {1, 3, 3}, {2, 2, 3}, {6, 2, 5}, {8, 7, 8}, {10, 10, 15},
                        {11, 10, 9}, {12, 11, 12}, {13, 3, 13}, {14, 13, 14}, {7, 6, 4}, {9, 6, 6}};
  for (const Case& c : cases) EXPECT_EQ(collision_matrix(c.K1, c.K2), c.want) << c.K1 << " " << c.K2;
}

TEST(CollisionMatrix, TypesAboveFourteenGiveMinusOneWithTheLine) {
  for (const int K : {15, 16, 17, 18}) {
    StreamCapture cap;
    EXPECT_EQ(collision_matrix(K, 3), -1);
    EXPECT_EQ(cap.text(), "Wrong imput K-types in collision_matrix: " + std::to_string(K) + " 3");
  }
  StreamCapture cap;
  EXPECT_EQ(collision_matrix(1, 16), -1);
  EXPECT_EQ(cap.text(), "Wrong imput K-types in collision_matrix: 1 16");
}

TEST(CollisionMatrix, WrongTypeLineIsFlushed) {
  char tmpl[] = "/tmp/binpop_merge_errXXXXXX";
  const int fd = mkstemp(tmpl);
  FILE* f = fdopen(fd, "w");
  FILE* old = fp_err;
  fp_err = f;
  EXPECT_EQ(collision_matrix(18, 0), -1);
  fp_err = old;
  std::ifstream in(tmpl);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "Wrong imput K-types in collision_matrix: 18 0");
  std::fclose(f);
  std::remove(tmpl);
}

TEST(MergerMass, CompactStarsKeepWhatFalls) {
  struct Case { double M1, M2; int K1, K2; double want; };
  const Case cases[] = {{1.0, 3.0, 1, 1, 3.5},  {1.4, 10.0, 13, 3, 6.4}, {10.0, 1.4, 3, 13, 6.4},
                        {8.0, 1.3, 14, 13, 9.3}, {0.6, 0.4, 10, 10, 0.8}, {3.0, 1.0, 1, 1, 3.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(merger_mass(c.M1, c.M2, c.K1, c.K2), c.want);
}

TEST(MergeStars, TwoMainSequenceStars) {
  sys_rec S = pair_of(1.0, 1, 3.0, 1);
  S.flagcoal = 1;
  const sys_rec R = merge_stars(S);
  EXPECT_EQ(R.A.K, 1);
  EXPECT_DOUBLE_EQ(R.A.M, 3.5);
  EXPECT_EQ(R.A.age, 0.0);
  EXPECT_EQ(R.A.flagsn, 0);
  EXPECT_EQ(R.B.K, K_MASSLESS);
  EXPECT_EQ(R.B.flagsn, 1);
  EXPECT_EQ(R.B.M, 0.0);  // the merged-away star weighs nothing
  EXPECT_EQ(R.a, 1e50);
  EXPECT_EQ(R.e, 0.0);
  EXPECT_EQ(R.binary, 0);
  EXPECT_EQ(R.flagcoal, 0);
  EXPECT_EQ(R.flagmerge, 0);
  EXPECT_STREQ(R.hist, "MERGER ");
  EXPECT_EQ(R.hist_count, 1);
  EXPECT_EQ(R.A.R, S.A.R);
  EXPECT_EQ(R.A.M0, S.A.M0);
}

// A neutron star and a 10 Msun giant give a neutron star of M_NS + 5 Msun, above Mmaxns or not:
// the merger keeps the collision matrix's type, and the step that follows collapses it
// (MergerNeutronStarAboveMmaxns in tests/binary/test_evolution_e2e.cpp). The supernova stage
// still has the product to handle (flagsn 0). Two helium white dwarfs leave a massless
// remnant, which weighs nothing.
TEST(MergeStars, CompactProducts) {
  struct Case { double MA; int KA; double MB; int KB; double Mmaxns; int K; double M; int flagsn; };
  const Case cases[] = {{1.4, 13, 10.0, 3, 2.5, 13, 6.4, 0},  {1.4, 13, 10.0, 3, 6.3, 13, 6.4, 0},
                        {1.4, 13, 10.0, 3, 6.5, 13, 6.4, 0},  {10.0, 3, 1.4, 13, 2.5, 13, 6.4, 0},
                        {2.0, 13, 1.3, 7, 2.5, 13, 2.65, 0},  {7.0, 14, 1.3, 13, 2.5, 14, 8.3, 0},
                        {1.3, 13, 0.9, 11, 2.5, 13, 1.75, 0}, {0.3, 10, 0.2, 10, 2.5, 15, 0.0, 1}};
  const double keep = Mmaxns;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.KA) + " " + std::to_string(c.KB) + ", Mmaxns " + std::to_string(c.Mmaxns));
    Mmaxns = c.Mmaxns;
    const sys_rec R = merge_stars(pair_of(c.MA, c.KA, c.MB, c.KB));
    EXPECT_EQ(R.A.K, c.K);
    EXPECT_DOUBLE_EQ(R.A.M, c.M);
    EXPECT_EQ(R.A.flagsn, c.flagsn);
    EXPECT_STREQ(R.hist, "MERGER ");
  }
  Mmaxns = keep;
}

// Star B, merged away, and a product of type 15 are emptied as every star destroyed in a step:
// no mass, radius, luminosity, spin or collision radius, no step of its own, and the time of
// its end unless it had one.
TEST(MergeStars, MasslessStarsAreEmptied) {
  struct Case { double MA; int KA; double MB; int KB; double trem; };
  const Case cases[] = {{3.0, 1, 1.0, 1, 0.0}, {6.0, 4, 0.9, 11, 40.0}, {0.3, 10, 0.2, 10, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.KA) + " " + std::to_string(c.KB));
    sys_rec S = pair_of(c.MA, c.KA, c.MB, c.KB);
    S.t = 55.0;
    S.A.w = S.B.w = 3.0;
    S.A.L = S.B.L = 2.0;
    S.A.RF = S.A.R;
    S.B.RF = S.B.R;
    S.A.dt = S.B.dt = 0.5;
    S.B.trem = c.trem;
    const sys_rec R = merge_stars(S);
    for (const star_rec* s : {&R.A, &R.B}) {
      if (s->K != K_MASSLESS) continue;
      EXPECT_EQ(s->M, 0.0);
      EXPECT_EQ(s->R, 0.0);
      EXPECT_EQ(s->RF, 0.0);
      EXPECT_EQ(s->L, 0.0);
      EXPECT_EQ(s->w, 0.0);
      EXPECT_EQ(s->dt, 1e50);
      EXPECT_EQ(s->flagsn, 1);
    }
    EXPECT_EQ(R.B.K, K_MASSLESS);
    EXPECT_EQ(R.B.trem, c.trem == 0.0 ? 55.0 : c.trem);
    EXPECT_EQ(R.A.K == K_MASSLESS, c.KA == 10);
  }
}

// The product's first step is the shorter of the two stars' own: a white dwarf (whose step is
// 1e50 Myr, that of every remnant) and a helium star leave a helium giant, which must not step
// to a time of 1e50 Myr now that the merged-away star has no step of its own. Two white dwarfs
// that leave a helium giant have no living star's step: the giant takes 1e-6 Myr, and so does
// one whose partner's step is not a number of Myr at all; a remnant product keeps 1e50.
TEST(MergeStars, ProductStepsNoLongerThanEitherStar) {
  const double inf = HUGE_VAL;
  struct Case { int KA; double dtA; int KB; double dtB; int K; double dt; };
  const Case cases[] = {{11, 1e50, 7, 0.031, 9, 0.031}, {7, 0.02, 11, 1e50, 9, 0.02},   {1, 0.5, 1, 2.0, 1, 0.5},
                        {10, 1e50, 11, 1e50, 9, 1e-6},  {11, 1e50, 7, inf, 9, 1e-6},    {11, 1e50, 12, 1e50, 12, 1e50},
                        {13, 1e50, 3, 0.2, 13, 0.2},    {13, 1e50, 11, 1e50, 13, 1e50}};
  for (const Case& c : cases) {
    sys_rec S = pair_of(1.0, c.KA, 2.5, c.KB);
    S.A.dt = c.dtA;
    S.B.dt = c.dtB;
    const sys_rec R = merge_stars(S);
    EXPECT_EQ(R.A.K, c.K);
    EXPECT_EQ(R.A.dt, c.dt);
    EXPECT_EQ(R.B.dt, 1e50);
  }
}

TEST(MergeStars, MasslessPartnerGivesTypeMinusOne) {
  StreamCapture cap;
  const sys_rec R = merge_stars(pair_of(1.0, 1, 0.0, 15));
  EXPECT_EQ(R.A.K, -1);
  EXPECT_EQ(cap.text(), "Wrong imput K-types in collision_matrix: 1 15");
}

TEST(MergeStars, NothingElseChanges) {
  sys_rec S = pair_of(2.0, 3, 1.5, 2);
  S.flagcoal = 1;
  S.A.w = 7.0;
  S.A.L = 30.0;
  S.A.Mc = 0.3;
  S.B.w = 4.0;
  S.t = 12.5;
  S.mttype = MT_STABLE;
  S.mt = 1;
  S.A.dMmt = 1e-3;
  S.B.dMmt = -5e-4;
  S.A.dMimp = 1e-3;
  S.B.dMimp = -5e-4;
  S.A.dt = 0.25;  // the product keeps the shorter step, star A's
  S.B.dt = 0.5;
  sys_rec want = add_hist(S, "MERGER ");
  want.mt = 0;  // the product starts without the pair's transfer
  want.A.dMmt = want.B.dMmt = 0;
  want.A.dMimp = want.B.dMimp = 0;
  want.a = 1e50;
  want.e = 0;
  want.flagcoal = 0;
  want.flagmerge = 0;
  want.binary = 0;
  want.A.M = 2.0 + 1.5 - 0.5 * 1.5;
  want.A.K = 3;  // giant and gap star: a giant
  want.A.age = 0;
  want.A.flagsn = 0;
  want.B.K = K_MASSLESS;
  want.B.flagsn = 1;
  want.B.M = want.B.R = want.B.RF = want.B.L = want.B.w = 0;
  want.B.dt = 1e50;
  want.B.trem = 12.5;
  const sys_rec R = merge_stars(S);
  EXPECT_EQ(std::memcmp(&R, &want, sizeof R), 0);
}

TEST(MergeStars, BlackHoleProductIsNotSpunUpByThePairsTransfer) {
  // A black hole fed by overflow merges with its donor (MERGERS 1): the next pass sees the
  // product as a black hole at the start and the end of its step, and would spin it up from
  // the overflow marks of the step before the merger, adding mass.
  BHSPIN = 4;
  sys_rec S = pair_of(8.0, K_BH, 3.0, 4);
  S.A.aspin = S.A.aspin0 = 0.1;
  S.mt = 1;
  S.dt = 0.5;
  S.B.dMmt = 1e-3;
  S.A.dMmt = -1e-3;
  S.A.dMimp = -1e-3;
  S.B.dMimp = 1e-3;
  const sys_rec M = merge_stars(S);
  ASSERT_EQ(M.A.K, K_BH);
  const double Mprod = M.A.M;
  const sys_rec R = set_bhspin(M, M);
  EXPECT_EQ(R.A.M, Mprod);
  EXPECT_EQ(R.A.aspin, 0.1);
  EXPECT_EQ(M.A.dMimp, 0.0);
}

TEST(MergeStars, OneTokenPerMerger) {
  sys_rec S = pair_of(1.0, 1, 3.0, 1);
  S = add_hist(S, "MT1(%d-%d) ", 1, 1);
  S = merge_stars(S);
  EXPECT_STREQ(S.hist, "MT1(1-1) MERGER ");
  EXPECT_EQ(S.hist_count, 2);
}

}  // namespace
