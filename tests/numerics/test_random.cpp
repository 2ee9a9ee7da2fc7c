// Tests of the random stream: initialisation and the draw counter, replay from (seed, count),
// the range of the draws (both 0 and exactly 1.0 occur), the seed check, the second generator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <initializer_list>
#include <vector>

#include "numerics/random.h"
#include "numerics/random_detail.h"
#include "support/subprocess.h"

namespace {

std::vector<float> draws(int seed, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; i++) v.push_back(ran_sub(&seed));
  return v;
}

// The subtractive scheme written out in 64-bit arithmetic, as an oracle for the stream.
struct Oracle {
  long long ma[56];
  int inext, inextp;
  explicit Oracle(long long seed) {
    const long long mag = seed < 0 ? -seed : seed;
    long long mj = (161803398 - mag) % 1000000000;
    ma[55] = mj;
    long long mk = 1;
    for (int i = 1; i <= 54; i++) {
      const int ii = (21 * i) % 55;
      ma[ii] = mk;
      mk = mj - mk;
      if (mk < 0) mk += 1000000000;
      mj = ma[ii];
    }
    for (int k = 0; k < 4; k++)
      for (int i = 1; i <= 55; i++) {
        ma[i] -= ma[1 + (i + 30) % 55];
        if (ma[i] < 0) ma[i] += 1000000000;
      }
    inext = 0;
    inextp = 31;
  }
  float next() {
    if (++inext == 56) inext = 1;
    if (++inextp == 56) inextp = 1;
    long long mj = ma[inext] - ma[inextp];
    if (mj < 0) mj += 1000000000;
    ma[inext] = mj;
    return static_cast<float>(static_cast<double>(mj) * 1e-9);
  }
};

TEST(RanSub, FirstCallWithMinusOneInitialisesAndCounts) {
  iidd = 0;
  int s = -1;
  const float u = ran_sub(&s);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(iidd, 1);
  EXPECT_GE(u, 0.0f);
  EXPECT_LE(u, 1.0f);
  ran_sub(&s);  // a positive seed does not reinitialise
  EXPECT_EQ(s, 1);
  EXPECT_EQ(iidd, 2);
}

TEST(RanSub, SameNegativeSeedSameStream) { EXPECT_EQ(draws(-12345, 200), draws(-12345, 200)); }

// Behaviour at the first call of a process (the generator not yet initialised) needs a fresh
// process: these tests run only inside a re-executed copy of this program (fresh_run below);
// ctest does not register them (tests/CMakeLists.txt).
bool in_fresh_process() { return std::getenv("BINPOP_FRESH_RNG") != nullptr; }

child_result fresh_run(const char* test) {
  return run_child(
      [test] {
        const std::string filter = std::string("--gtest_filter=RanSubFresh.") + test;
        setenv("BINPOP_FRESH_RNG", "1", 1);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(126);
      },
      false);
}

TEST(RanSubFresh, PositiveSeedInitialisesAtFirstCall) {
  if (!in_fresh_process()) GTEST_SKIP() << "runs in a fresh process";
  iidd = 0;
  const std::vector<float> pos = draws(5, 50);  // first call: initialises from |5|
  EXPECT_EQ(iidd, 50);
  EXPECT_EQ(pos, draws(-5, 50));
}

TEST(RanSubFresh, SeedZeroInitialisesAtFirstCall) {
  if (!in_fresh_process()) GTEST_SKIP() << "runs in a fresh process";
  // Zero is no negative seed: only the first call of a process initialises from it, and the
  // stream is then the scheme's from magnitude 0.
  iidd = 0;
  int s = 0;
  Oracle o(0);
  for (int i = 0; i < 100; i++) ASSERT_EQ(ran_sub(&s), o.next()) << "draw " << i + 1;
  EXPECT_EQ(s, 1);
  EXPECT_EQ(iidd, 100);
}

TEST(RanSubFresh, LargePositiveSeedEndsThroughSeedCheck) {
  if (!in_fresh_process()) GTEST_SKIP() << "runs in a fresh process";
  int s = 2000000000;
  ran_sub(&s);
  ADD_FAILURE() << "returned";
}

TEST(RanSub, OnlyTheMagnitudeEntersAnInitialisation) {
  const child_result r = fresh_run("PositiveSeedInitialisesAtFirstCall");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(RanSub, SeedZeroInitialisesAtTheFirstCall) {
  const child_result r = fresh_run("SeedZeroInitialisesAtFirstCall");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(RanSub, LargePositiveSeedAtFirstCallEndsThroughSeedCheck) {
  const child_result r = fresh_run("LargePositiveSeedEndsThroughSeedCheck");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fatal_text("at start: idum must be negative and smaller then -1000000!\n"));
}

TEST(RanSub, TenDrawsEqualThreeThenSeven) {
  int s = -5;
  for (int i = 0; i < 10; i++) ran_sub(&s);
  const std::vector<float> after10 = draws(1, 20);  // seed 1: continue without reinitialising
  s = -5;
  for (int i = 0; i < 3; i++) ran_sub(&s);
  for (int i = 0; i < 7; i++) ran_sub(&s);
  EXPECT_EQ(draws(1, 20), after10);
}

TEST(RanSub, ReplayFromSeedAndCountContinuesIdentically) {
  const int seeds[] = {-1, -777, -1000000, -161803398};
  for (const int seed : seeds) {
    for (const int n : {0, 1, 54, 55, 56, 1000}) {
      const std::vector<float> full = draws(seed, n + 30);
      // Replay: reseed with the run's seed, draw n times, then draw on.
      int s = seed;
      iidd = 0;
      for (int i = 0; i < n; i++) ran_sub(&s);
      EXPECT_EQ(iidd, n);
      std::vector<float> tail;
      for (int i = 0; i < 30; i++) tail.push_back(ran_sub(&s));
      EXPECT_EQ(tail, std::vector<float>(full.begin() + n, full.end())) << seed << " " << n;
    }
  }
}

TEST(RanSub, DrawCounterIsSixtyFourBit) {
  iidd = 2147483647LL;
  int s = 1;
  ran_sub(&s);
  EXPECT_EQ(iidd, 2147483648LL);
  iidd = 0;
}

// Positions in the stream found by search: draw number k after seeding with s.
struct Hit { int seed; int k; float want; };
const Hit hits[] = {
    {-440051, 87, 1.0f},  // mj from 999999971 up rounds to 1.0 in single precision
    {-175674, 137, 1.0f},
    {-520, 992, 1.0f},
    {-1176947, 1521, 0.0f},  // mj = 0
};

TEST(RanSub, ZeroAndExactlyOneOccur) {
  for (const Hit& h : hits) {
    int s = h.seed;
    float u = -1.0f;
    for (int i = 0; i < h.k; i++) u = ran_sub(&s);
    EXPECT_EQ(u, h.want) << h.seed << " " << h.k;
  }
}

TEST(RanSub, DrawsStayInUnitIntervalForEdgeSeeds) {
  const int seeds[] = {-1, -1000000, -161803398, -161803397, 161803398, 1};
  for (const int seed : seeds) {
    int s = seed < 0 ? seed : -seed;
    for (int i = 0; i < 20000; i++) {
      const float u = ran_sub(&s);
      ASSERT_GE(u, 0.0f) << seed;
      ASSERT_LE(u, 1.0f) << seed;
    }
  }
}

TEST(RanSub, StreamIsPinned) {
  // Systems are replayed from recorded (seed, count) pairs: the stream must never change.
  const std::vector<float> a = {0.29822734f, 0.715119183f, 0.0330211073f, 0.874393582f, 0.53419441f};
  EXPECT_EQ(draws(-1, 5), a);
  const std::vector<float> b = {0.0319238491f, 0.688008785f, 0.530103981f};
  EXPECT_EQ(draws(-1000000, 3), b);
}

// The uniform value is the double product mj * 1e-9 rounded once to single precision. At these
// positions a product formed in single precision (float(mj) * 1e-9f) would give another float.
struct Pin { int seed; int k; int mj; float want; float single_product; };
const Pin pins[] = {
    {-1000000, 8, 792142683, 0x1.9593bap-1f, 0x1.9593b8p-1f},
    {-123456, 3, 362181802, 0x1.72dfcap-2f, 0x1.72dfc8p-2f},
    {-7, 1, 884048336, 0x1.c4a1fcp-1f, 0x1.c4a1fap-1f},
    {-1000000, 1000, 616648397, 0x1.3bb956p-1f, 0x1.3bb956p-1f},
    {-1000000, 3000, 436029973, 0x1.be7ea4p-2f, 0x1.be7ea4p-2f},
};

TEST(RanSub, DoubleProductRoundedOnceToSinglePrecision) {
  for (const Pin& p : pins) {
    int s = p.seed;
    float u = -1.0f;
    for (int i = 0; i < p.k; i++) u = ran_sub(&s);
    EXPECT_EQ(u, p.want) << p.seed << " " << p.k;
    EXPECT_EQ(p.want, static_cast<float>(p.mj * 1e-9));
    EXPECT_EQ(p.single_product, static_cast<float>(p.mj) * 1e-9f);
  }
  // The top of the range: from mj = 999999971 the rounded value is exactly 1.0.
  EXPECT_EQ(static_cast<float>(999999971 * 1e-9), 1.0f);
  EXPECT_LT(static_cast<float>(999999970 * 1e-9), 1.0f);
}

TEST(RanSub, PopulationSeedsFollowTheSchemeExactly) {
  std::vector<int> seeds = {-1, -2, -999999, -1000000, -161803398};
  for (int s = -1000000; s < 0; s += 4999) seeds.push_back(s);
  for (const int seed : seeds) {
    Oracle o(seed);
    int s = seed;
    const long long before = iidd;
    for (int i = 0; i < 300; i++) ASSERT_EQ(ran_sub(&s), o.next()) << seed << " draw " << i + 1;
    EXPECT_EQ(s, 1);
    EXPECT_EQ(iidd, before + 300);
  }
}

TEST(SeedIsValid, BoundsAndExtremes) {
  struct Case { long long seed; int want; };
  const Case cases[] = {{-1, 1},          {-1000000, 1},      {0, 1},           {5, 1},
                        {-161803398, 1},  {161803398, 1},     {-161803399, 0},  {161803399, 0},
                        {INT_MIN, 0},     {INT_MAX, 0},       {LLONG_MIN, 0},   {LLONG_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(seed_is_valid(c.seed), c.want) << c.seed;
}

TEST(RanSub, SeedBeyondTableRangeEndsThroughSeedCheck) {
  const int bad[] = {-161803399, INT_MIN, -2000000000};
  for (const int b : bad) {
    const child_result r = run_child(
        [b] {
          int s = b;
          ran_sub(&s);
        },
        true);
    EXPECT_EQ(r.status, 1) << b;
    EXPECT_EQ(r.edat, fatal_text("at start: idum must be negative and smaller then -1000000!\n")) << b;
  }
}

TEST(SeedFatal, MessageAndStatus) {
  const child_result r = run_child([] { seed_fatal(); }, false);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fatal_text("at start: idum must be negative and smaller then -1000000!\n"));
}

TEST(RanLecuyer, RangeCounterAndOwnState) {
  int s = -3;
  const long long before = iidd;
  std::vector<float> a;
  for (int i = 0; i < 1000; i++) {
    const float u = ran_lecuyer(&s);
    ASSERT_GT(u, 0.0f);
    ASSERT_LE(u, static_cast<float>(1.0 - 1.2e-7));
    a.push_back(u);
  }
  EXPECT_EQ(iidd, before + 1000);
  EXPECT_GT(s, 0);
  // Reseeding repeats the stream; ran_sub draws in between do not disturb it.
  s = -3;
  int r = -9;
  for (int i = 0; i < 1000; i++) {
    ran_sub(&r);
    EXPECT_EQ(ran_lecuyer(&s), a[i]);
  }
}

TEST(RanLecuyer, ZeroCountsAsOneAndExtremeSeedsStayInRange) {
  int z = 0, one = -1;
  std::vector<float> a, b;
  for (int i = 0; i < 100; i++) a.push_back(ran_lecuyer(&z));
  for (int i = 0; i < 100; i++) b.push_back(ran_lecuyer(&one));
  EXPECT_EQ(a, b);
  const std::vector<float> pinned = {0.2853809f, 0.253358185f, 0.093468532f};
  EXPECT_EQ(std::vector<float>(b.begin(), b.begin() + 3), pinned);
  for (const int seed : {INT_MIN, -2147483563, -2147483647}) {
    int s = seed;
    for (int i = 0; i < 1000; i++) {
      const float u = ran_lecuyer(&s);
      ASSERT_GT(u, 0.0f) << seed;
      ASSERT_LE(u, static_cast<float>(1.0 - 1.2e-7)) << seed;
    }
  }
}

}  // namespace
