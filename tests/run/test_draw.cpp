// Tests of the initial-condition samplers and draw_system: the number and order of random
// draws per system for every set (the system identifier), the replay from the seed and the
// draw count, the laws of each set against their cumulative distributions, and edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "numerics/special.h"
#include "run/draw.h"
#include "run/draw_detail.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "star/mainseq.h"
#include "star/zconst.h"
#include "support/e2e.h"
#include "support/fixtures.h"
#include "numerics/elemfn.h"

namespace {

constexpr double G_day = 2938.408721;
constexpr double PI = 3.1415926536;
constexpr double TWOPI = 6.2831853072;
constexpr double AU = 0.00465047;

// Seeds whose stream holds an exact 0 or 1.0 at a known draw (found by a search of the stream).
constexpr int SEED_ZERO = -662144;
constexpr long long DRAW_ZERO = 4323;
constexpr int SEED_ONE = -699700;
constexpr long long DRAW_ONE = 81;
constexpr int SEED_HALF = -166671;  // draw 52 of this seed is exactly 0.5
constexpr long long DRAW_HALF = 52;

void seed(int s) {
  idum = s;
  iidd = 0;
}
void advance(long long n) {
  for (long long i = 0; i < n; ++i) ran_sub(&idum);
}
// Seeds the stream and advances it so that the next draw is draw number n.
void seed_before(int s, long long n) {
  seed(s);
  advance(n - 1);
}

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    set_defaults();
    set_zconsts();
  }
  void TearDown() override { set_defaults(); }
};

// Kolmogorov-Smirnov distance of a sample from a cumulative distribution.
double ks_distance(std::vector<double> x, const std::function<double(double)>& F) {
  std::sort(x.begin(), x.end());
  const double n = static_cast<double>(x.size());
  double D = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double f = F(x[i]);
    D = std::max(D, std::max(std::fabs(f - i / n), std::fabs((i + 1) / n - f)));
  }
  return D;
}
// Critical distance at the 0.1% level for n values.
double ks_limit(size_t n) { return 1.95 / std::sqrt(static_cast<double>(n)); }
// Four binomial standard deviations of a fraction p estimated from n values.
double frac_tol(double p, size_t n) { return 4.0 * std::sqrt(p * (1.0 - p) / static_cast<double>(n)); }

double Phi(double x, double mean, double sigma) { return 0.5 * std::erfc(-(x - mean) / (std::sqrt(2.0) * sigma)); }
std::function<double(double)> trunc_normal_cdf(double mean, double sigma, double lo, double hi) {
  return [=](double x) {
    return (Phi(x, mean, sigma) - Phi(lo, mean, sigma)) / (Phi(hi, mean, sigma) - Phi(lo, mean, sigma));
  };
}
// Power law of density x^Ex on [a, b] (Ex not -1).
std::function<double(double)> power_cdf(double a, double b, double Ex) {
  const double d = Ex + 1.0;
  return [=](double x) { return (bp_pow(x, d) - bp_pow(a, d)) / (bp_pow(b, d) - bp_pow(a, d)); };
}
std::function<double(double)> flat_cdf(double a, double b) {
  return [=](double x) { return (x - a) / (b - a); };
}
// Linear density slope * x + k normalised on [b, c].
std::function<double(double)> line_cdf(double slope, double b, double c) {
  const double k = (1.0 - slope / 2.0 * (c * c - b * b)) / (c - b);
  return [=](double x) { return slope / 2.0 * (x * x - b * b) + k * (x - b); };
}
// The three-segment initial-mass function on [0.08, Mmax], written from its densities.
std::function<double(double)> imf_cdf(double Mmax, double Sal_) {
  // Unnormalised cumulative masses of the segments, with densities joined continuously.
  const double c1 = 1.0;                           // M^-1.3 on [0.08, 0.5]
  const double c2 = c1 * bp_pow(0.5, -1.3 + 2.2);  // M^-2.2 on [0.5, 1]
  const double c3 = c2;                            // M^Sal on [1, Mmax], equal at 1
  auto seg = [](double c, double e, double a, double x) { return c * (bp_pow(x, e + 1) - bp_pow(a, e + 1)) / (e + 1); };
  const double W1 = seg(c1, -1.3, 0.08, 0.5), W2 = seg(c2, -2.2, 0.5, 1.0), W3 = seg(c3, Sal_, 1.0, Mmax);
  const double W = W1 + W2 + W3;
  return [=](double M) {
    if (M <= 0.5) return seg(c1, -1.3, 0.08, M) / W;
    if (M <= 1.0) return (W1 + seg(c2, -2.2, 0.5, M)) / W;
    return (W1 + W2 + seg(c3, Sal_, 1.0, M)) / W;
  };
}

double period_days(const sys_rec& S) { return TWOPI * S.a * std::sqrt(S.a / (G_day * (S.A.M + S.B.M))); }

struct Config {
  int binary, ss;
};
const Config all_configs[] = {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}};

// Draws n systems from seed s in one stream; iidd_old of each is kept in starts.
std::vector<sys_rec> draw_stream(int s, int n, std::vector<long long>* starts, std::vector<long long>* counts) {
  static const char* argv1[] = {"binpop", nullptr};
  seed(s);
  std::vector<sys_rec> out;
  for (int j = 0; j < n; ++j) {
    const long long before = iidd;
    if (starts) starts->push_back(before);
    out.push_back(draw_system(1, argv1));
    if (counts) counts->push_back(iidd - before);
  }
  return out;
}

void expect_same_system(const sys_rec& X, const sys_rec& Y, const std::string& what) {
  EXPECT_EQ(X.A.M, Y.A.M) << what;
  EXPECT_EQ(X.B.M, Y.B.M) << what;
  EXPECT_EQ(X.A.R, Y.A.R) << what;
  EXPECT_EQ(X.B.R, Y.B.R) << what;
  EXPECT_EQ(X.A.w, Y.A.w) << what;
  EXPECT_EQ(X.B.w, Y.B.w) << what;
  EXPECT_EQ(X.A.Rl, Y.A.Rl) << what;
  EXPECT_EQ(X.B.Rl, Y.B.Rl) << what;
  EXPECT_EQ(X.a, Y.a) << what;
  EXPECT_EQ(X.e, Y.e) << what;
  EXPECT_EQ(X.inc, Y.inc) << what;
  EXPECT_EQ(X.node, Y.node) << what;
  EXPECT_EQ(X.argp, Y.argp) << what;
  EXPECT_EQ(X.binary, Y.binary) << what;
}

// The draws of one system written out from the table of sets, sampler by sampler.
struct Drawn {
  double M1, M2, a, e, inc, node, argp;
};
Drawn by_hand(int binary, int ss) {
  Drawn d{0, 0, 0, 0, -1, -1, -1};
  if (binary == 0) {
    d.M1 = get_M(Mmina, Mmaxa);
    d.M2 = get_M(Mmina, Mmaxa);
    d.a = 1e6;
    return d;
  }
  double P = 0.0;
  switch (ss) {
    case 0: {
      do {
        d.M1 = get_M(Mmina, Mmaxa);
        const double q = get_flat(0.08 / d.M1, 1.0);
        d.M2 = q * d.M1;
      } while (d.M2 < Mminb);
      d.e = std::sqrt(static_cast<double>(ran_sub(&idum)));
      double amin = (famin * Rzamsf(d.M2) + famin * Rzamsf(d.M1)) / (1.0 - d.e);
      if (amin > 1e5) amin = 1e4;
      d.a = get_logflat(amin, 1e5);
      P = TWOPI * d.a * std::sqrt(d.a / (G_day * (d.M1 + d.M2)));
      break;
    }
    case 1:
    case 6: {
      do {
        d.M1 = get_M(Mmina, Mmaxa);
        const double q = ss == 1 ? get_SS(0.1, 1.0, 0.0) : get_SS(0.08 / d.M1, 1.0, 0.0);
        d.M2 = q * d.M1;
      } while (d.M2 < Mminb);
      d.e = get_SS(0.0, 0.9, -0.42);
      P = bp_pow(10.0, get_SS(0.15, ss == 1 ? 5.5 : 7.5, -0.55));
      if (ss == 6 && P >= 3000.0) {
        do {
          const double q = get_SS(0.08 / d.M1, 1.0, -0.5);
          d.M2 = q * d.M1;
        } while (d.M2 < Mminb);
      }
      d.a = bp_pow(P * P * G_day * (d.M1 + d.M2) / 39.47841760461396, 1.0 / 3.0);
      break;
    }
    case 2: {
      d.M1 = get_gauss_trunc(101.4, 40.4, 50.0, 200.0);
      const double q = get_flat(0.02, 0.2);
      d.M2 = q * d.M1;
      d.e = get_gauss_trunc(0.537, 0.277, 0.0, 0.95);
      const double x = get_gauss_trunc(bp_log(0.135), 1.862, bp_log(1e-4), bp_log(100.0));
      d.a = bp_pow(2.718282, x) / AU;
      break;
    }
    case 3: {
      do {
        d.M1 = get_SS_mix2(3.0, 90.0, -0.512, 90.0, 180.0, -0.399);
        const double q = get_gauss_trunc(0.493, 0.348, 0.027, 0.99);
        d.M2 = q * d.M1;
      } while (!(d.M1 >= 5.0 && d.M1 <= 150.0 && d.M2 >= 3.0));
      d.e = get_line(0.424, 0.07, 0.99);
      const double x = get_gauss_trunc(bp_log(0.187), 1.613, bp_log(0.0028), bp_log(78.653));
      d.a = bp_pow(2.718282, x) / AU;
      break;
    }
    case 4: {
      do {
        d.M1 = get_SS_gauss_mix(3.0, 70.0, -0.547, 143.958, 10.993, 70.0, 181.0);
        const double q = get_q_mix(d.M1, 0.002, 0.3, -0.355, 0.778, 0.139, 0.1, 0.995);
        d.M2 = q * d.M1;
      } while (!(d.M1 >= 5.0 && d.M1 <= 150.0 && d.M2 >= 3.0));
      d.e = get_line(0.076, 0.04, 0.99);
      d.a = get_gauss_trunc(0.419, 0.333, 0.005, 5.0) / AU;
      break;
    }
    default: {
      do {
        d.M1 = get_gauss_trunc(128.1, 52.23, 9.596, 138.3);
        const double q = get_gauss_trunc(0.92, 0.288, 0.029, 0.99);
        d.M2 = q * d.M1;
      } while (!(d.M1 >= 5.0 && d.M1 <= 150.0 && d.M2 >= 3.0));
      d.e = get_gauss_trunc(0.803, 0.251, 0.098, 0.9997);
      d.a = get_logflat3(0.1, 10.0, 1000.0, 100000.0, 0.14, 0.72) / AU;
      break;
    }
  }
  if (ss >= 2 && ss <= 5) advance(3);  // the orientation the massive-binary sets discard
  if ((ss == 0 || ss == 1 || ss == 6) && std::fabs(d.e - 1.0) < 1e-6) d.e = 0.999999;
  d.inc = get_flat(0.0, PI);
  d.node = get_flat(0.0, TWOPI);
  d.argp = get_flat(0.0, TWOPI);
  if ((ss == 0 || ss == 1 || ss == 6) && P < 4.3) d.e = 0.0;
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Draw accounting and replay.

TEST_F(Draw, DrawCountsWithoutRejectionAreFixedPerSet) {
  // With Mmina at the bottom of the mass function and no companion floor no try is rejected.
  Mmina = 0.08;
  Mminb = 0.0;
  struct Case { int binary, ss, draws; };
  const Case cases[] = {{0, 1, 2}, {0, 4, 2}, {1, 0, 7}, {1, 1, 7}, {1, 6, 7}};
  for (const Case& c : cases) {
    BINARY = c.binary;
    SS = c.ss;
    std::vector<long long> counts;
    const std::vector<sys_rec> sys = draw_stream(-4711, 200, nullptr, &counts);
    int wide = 0;
    for (size_t j = 0; j < sys.size(); ++j) {
      // Set 6 redraws the mass ratio once for periods of 3000 days and more.
      const int extra = (c.ss == 6 && c.binary == 1 && period_days(sys[j]) >= 3000.0) ? 1 : 0;
      wide += extra;
      EXPECT_EQ(counts[j], c.draws + extra) << "BINARY " << c.binary << " SS " << c.ss << " system " << j;
    }
    if (c.ss == 6 && c.binary == 1) {
      EXPECT_GT(wide, 0);
    }
  }
}

TEST_F(Draw, EverySetDrawsInTheOrderOfItsTable) {
  for (const Config& c : all_configs) {
    BINARY = c.binary;
    SS = c.ss;
    std::vector<long long> counts;
    const std::vector<sys_rec> sys = draw_stream(-2024, 60, nullptr, &counts);
    seed(-2024);
    for (size_t j = 0; j < sys.size(); ++j) {
      const long long before = iidd;
      const Drawn d = by_hand(c.binary, c.ss);
      const std::string what = "BINARY " + std::to_string(c.binary) + " SS " + std::to_string(c.ss) +
                               " system " + std::to_string(j);
      EXPECT_EQ(iidd - before, counts[j]) << what;
      EXPECT_EQ(sys[j].A.M, d.M1) << what;
      EXPECT_EQ(sys[j].B.M, d.M2) << what;
      EXPECT_EQ(sys[j].a, d.a) << what;
      EXPECT_EQ(sys[j].e, d.e) << what;
      EXPECT_EQ(sys[j].inc, d.inc) << what;
      EXPECT_EQ(sys[j].node, d.node) << what;
      EXPECT_EQ(sys[j].argp, d.argp) << what;
      EXPECT_EQ(sys[j].A.R, Rzamsf(d.M1)) << what;
      EXPECT_EQ(sys[j].B.R, Rzamsf(d.M2)) << what;
    }
  }
}

TEST_F(Draw, MassiveSetsMakeAtLeastTheirFixedDraws) {
  // Sets 2 to 5: the table's draws, then three discarded and three orientation draws.
  struct Case { int ss; long long least; };
  const Case cases[] = {{2, 10}, {3, 11}, {4, 11}, {5, 11}};
  for (const Case& c : cases) {
    SS = c.ss;
    std::vector<long long> counts;
    draw_stream(-77, 100, nullptr, &counts);
    for (long long n : counts) EXPECT_GE(n, c.least) << "SS " << c.ss;
  }
}

TEST_F(Draw, ReseedingAndAdvancingByTheDrawCountRedrawsTheSameSystem) {
  static const char* argv1[] = {"binpop", nullptr};
  for (const Config& c : all_configs) {
    BINARY = c.binary;
    SS = c.ss;
    std::vector<long long> starts;
    const std::vector<sys_rec> sys = draw_stream(-123456, 40, &starts, nullptr);
    for (int j : {0, 1, 17, 39}) {
      seed(-123456);
      advance(starts[j]);
      iidd_old = iidd;
      const sys_rec again = draw_system(1, argv1);
      expect_same_system(again, sys[j], "BINARY " + std::to_string(c.binary) + " SS " + std::to_string(c.ss) +
                                            " system " + std::to_string(j));
    }
  }
}

TEST_F(Draw, FourArgumentModeMakesOnlyTheOrientationDraws) {
  static const char* argv5[] = {"binpop", "10", "8", "100", "0.3", nullptr};
  struct Case { int binary, ss; long long draws; };
  const Case cases[] = {{0, 1, 0}, {1, 0, 3}, {1, 1, 3}, {1, 6, 3}, {1, 2, 6}, {1, 3, 6}, {1, 4, 6}, {1, 5, 6}};
  for (const Case& c : cases) {
    BINARY = c.binary;
    SS = c.ss;
    seed(-31);
    const sys_rec S = draw_system(5, argv5);
    EXPECT_EQ(iidd, c.draws) << "BINARY " << c.binary << " SS " << c.ss;
    EXPECT_EQ(S.A.M, 10.0);
    EXPECT_EQ(S.B.M, 8.0);
    EXPECT_EQ(S.A.R, Rzamsf(10.0));
    if (c.binary == 1) {
      EXPECT_EQ(S.a, 100.0);
      EXPECT_EQ(S.e, 0.3);  // P is about 13.3 days: no tidal locking
      EXPECT_EQ(S.binary, 1);
      EXPECT_EQ(S.tperi, 0.0);
    } else {
      EXPECT_EQ(S.a, 1e6);
      EXPECT_EQ(S.e, 0.0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Edge cases of draw_system.

TEST_F(Draw, TwoSingleStarsHaveNoOrbitNoOrientationAndTwoMassDraws) {
  BINARY = 0;
  static const char* argv1[] = {"binpop", nullptr};
  seed(-99);
  const sys_rec S = draw_system(1, argv1);
  const long long n = iidd;
  seed(-99);
  const double M1 = get_M(Mmina, Mmaxa);
  const double M2 = get_M(Mmina, Mmaxa);
  EXPECT_EQ(iidd, n);
  EXPECT_EQ(S.A.M, M1);
  EXPECT_EQ(S.B.M, M2);
  EXPECT_EQ(S.a, 1e6);
  EXPECT_EQ(S.e, 0.0);
  EXPECT_EQ(S.binary, 0);
  for (double v : {S.inc, S.node, S.argp, S.tperi, S.inc0, S.node0, S.argp0, S.tperi0}) EXPECT_EQ(v, -1.0);
  EXPECT_EQ(S.A.w, spin_zams(M1, Rzamsf(M1)));
  EXPECT_GT(S.A.Rl, S.A.R);  // lobes of a 1e6 Rsun orbit
}

TEST_F(Draw, ShortGivenPeriodIsLockedAndCircularised) {
  SS = 1;
  struct Case { const char* a; double P, e; bool locked; };
  const Case cases[] = {{"20", 2.44, 0.0, true}, {"30", 4.49, 0.3, false}};
  for (const Case& c : cases) {
    const char* argv5[] = {"binpop", "10", "8", c.a, "0.3", nullptr};
    seed(-5);
    const sys_rec S = draw_system(5, argv5);
    EXPECT_EQ(iidd, 3);
    const double a = std::atof(c.a);
    EXPECT_NEAR(TWOPI * a * std::sqrt(a / (G_day * 18.0)), c.P, 0.005);
    EXPECT_EQ(S.a, a);
    EXPECT_EQ(S.e, c.e);
    if (c.locked) {
      const double worb = std::sqrt(G_day * (365250000.0 * 365250000.0) * (10.0 + 8.0)) * bp_pow(a, -1.5);
      EXPECT_EQ(S.A.w, worb);  // G x 365250000^2 x (M1 + M2), as written
      EXPECT_EQ(S.B.w, S.A.w);
    } else {
      EXPECT_EQ(S.A.w, spin_zams(10.0, Rzamsf(10.0)));
      EXPECT_EQ(S.B.w, spin_zams(8.0, Rzamsf(8.0)));
    }
    EXPECT_GE(S.inc, 0.0);
    EXPECT_LE(S.inc, PI);
    EXPECT_EQ(S.inc0, S.inc);
    EXPECT_EQ(S.argp0, S.argp);
  }
}

TEST_F(Draw, WideFloorAboveTheTopSeparationDrawsBetween1e4And1e5) {
  SS = 0;
  famin = 1e6;  // famin (R1 + R2) far above 1e5
  std::vector<sys_rec> sys = draw_stream(-8, 300, nullptr, nullptr);
  std::vector<double> la;
  for (const sys_rec& S : sys) {
    ASSERT_GE(S.a, 1e4 * (1 - 1e-12));
    ASSERT_LE(S.a, 1e5 * (1 + 1e-12));
    la.push_back(bp_log10(S.a));
  }
  EXPECT_LT(ks_distance(la, flat_cdf(4.0, 5.0)), ks_limit(la.size()));
}

TEST_F(Draw, Set6WideOrbitsRedrawOnlyTheMassRatioWithExponentMinusHalf) {
  SS = 6;
  Mminb = 0.0;
  std::vector<double> uwide, unarrow;
  const std::vector<sys_rec> sys = draw_stream(-66, 3000, nullptr, nullptr);
  for (const sys_rec& S : sys) {
    const double q = S.B.M / S.A.M, qmin = 0.08 / S.A.M;
    if (period_days(S) >= 3000.0)
      uwide.push_back(power_cdf(qmin, 1.0, -0.5)(q));
    else
      unarrow.push_back(flat_cdf(qmin, 1.0)(q));
  }
  ASSERT_GT(uwide.size(), 300u);
  ASSERT_GT(unarrow.size(), 300u);
  EXPECT_LT(ks_distance(uwide, flat_cdf(0.0, 1.0)), ks_limit(uwide.size()));
  EXPECT_LT(ks_distance(unarrow, flat_cdf(0.0, 1.0)), ks_limit(unarrow.size()));
}

TEST_F(Draw, ParameterCheckNamesTheKeyAtFault) {
  struct Case { int binary, ss; double Mmaxa_, Mminb_, famin_; const char* key; };
  const Case cases[] = {
      {1, 1, 150, 3, 2, nullptr},   {0, 9, 150, 3, 2, nullptr},  {0, 1, 150, 200, 2, nullptr},
      {1, 7, 150, 3, 2, "SS"},      {1, -1, 150, 3, 2, "SS"},    {1, 1, 150, 150, 2, "Mminb"},
      {1, 6, 150, 151, 2, "Mminb"}, {1, 0, 50, 60, 2, "Mminb"},  {1, 2, 150, 200, 2, nullptr},
      {1, 0, 150, 3, 0, "famin"},   {1, 0, 150, 3, -1, "famin"}, {1, 1, 150, 3, 0, nullptr},
  };
  for (const Case& c : cases) {
    BINARY = c.binary;
    SS = c.ss;
    Mmaxa = c.Mmaxa_;
    Mminb = c.Mminb_;
    famin = c.famin_;
    const char* why = draw_params_problem();
    if (c.key == nullptr) {
      EXPECT_EQ(why, nullptr) << "BINARY " << c.binary << " SS " << c.ss << ": " << (why ? why : "");
    } else {
      ASSERT_NE(why, nullptr) << "BINARY " << c.binary << " SS " << c.ss;
      EXPECT_NE(std::string(why).find(c.key), std::string::npos) << why;
    }
  }
  // A slope of the mass function that is not a finite number makes every mass NaN, for single
  // stars too; a slope near -1 still gives finite masses (after its message).
  set_defaults();
  struct SalCase { int binary; double Sal_; bool bad; };
  const SalCase sals[] = {{0, std::nan(""), true}, {1, HUGE_VAL, true}, {1, -HUGE_VAL, true},
                          {1, -1.0 + 5e-11, false}, {0, -2.3, false}};
  for (const SalCase& c : sals) {
    BINARY = c.binary;
    Sal = c.Sal_;
    const char* why = draw_params_problem();
    if (c.bad) {
      ASSERT_NE(why, nullptr) << c.Sal_;
      EXPECT_EQ(std::string(why).substr(0, 4), "Sal ") << why;
    } else {
      EXPECT_EQ(why, nullptr) << c.Sal_;
    }
  }
  // The mass range, for both BINARY values.
  set_defaults();
  struct RangeCase { int binary; double lo, hi; const char* key; };
  const RangeCase ranges[] = {{0, 150, 150, "Mmina"}, {1, 160, 150, "Mmina"}, {0, std::nan(""), 150, "Mmina"},
                              {1, 0.08, 0.9, "Mmaxa"}, {0, 0.08, 1.0, nullptr},  {1, 0.08, 150, nullptr}};
  for (const RangeCase& c : ranges) {
    BINARY = c.binary;
    Mmina = c.lo;
    Mmaxa = c.hi;
    Mminb = 0.0;
    const char* why = draw_params_problem();
    if (c.key == nullptr) {
      EXPECT_EQ(why, nullptr) << c.lo << " " << c.hi;
    } else {
      ASSERT_NE(why, nullptr) << c.lo << " " << c.hi;
      EXPECT_EQ(std::string(why).substr(0, std::strlen(c.key) + 1), std::string(c.key) + " ") << why;
    }
  }
  set_defaults();
  Sal = -1.0 + 5e-11;
  seed(-8);
  EXPECT_TRUE(std::isfinite(get_M(0.08, 150.0)));
  Sal = std::nan("");
  seed(-8);
  EXPECT_TRUE(std::isnan(get_M(0.08, 150.0)));  // what the check keeps out of a run
}

// ---------------------------------------------------------------------------------------------
// Samplers: edge cases that carry numbers.

TEST_F(Draw, StreamHoldsTheExactEndsUsedBelow) {
  seed_before(SEED_ZERO, DRAW_ZERO);
  EXPECT_EQ(ran_sub(&idum), 0.0f);
  seed_before(SEED_ONE, DRAW_ONE);
  EXPECT_EQ(ran_sub(&idum), 1.0f);
}

TEST_F(Draw, MassFunctionEndsAtTheBoundsOfItsRange) {
  seed_before(SEED_ONE, DRAW_ONE);
  EXPECT_NEAR(get_M(0.08, 150.0), 150.0, 1e-9 * 150.0);
  EXPECT_EQ(iidd, DRAW_ONE);
  seed_before(SEED_ZERO, DRAW_ZERO);
  EXPECT_NEAR(get_M(0.08, 150.0), 0.08, 1e-12);  // not rounded below 0.08: no redraw
  EXPECT_EQ(iidd, DRAW_ZERO);
}

TEST_F(Draw, MassFunctionRejectsDrawsBelowMminOneDrawPerTry) {
  std::vector<double> m;
  for (int s = -1; s >= -300; --s) {
    seed(s);
    const double got = get_M(5.0, 150.0);
    const long long tries = iidd;
    // The same stream through the whole mass function (one draw per call): the first mass of
    // at least 5 Msun is the answer, after as many draws as get_M made.
    seed(s);
    double x;
    long long k = 0;
    do {
      x = get_M(0.08, 150.0);
      ++k;
    } while (x < 5.0);
    EXPECT_EQ(got, x);
    EXPECT_EQ(tries, k);
    EXPECT_EQ(iidd, k);
  }
  seed(-3);
  for (int i = 0; i < 2000; ++i) {
    m.push_back(get_M(5.0, 150.0));
    ASSERT_GE(m.back(), 5.0);
    ASSERT_LE(m.back(), 150.0);
  }
  // Above 5 Msun the mass function is the single power law M^Sal.
  EXPECT_LT(ks_distance(m, power_cdf(5.0, 150.0, Sal)), ks_limit(m.size()));
}

TEST_F(Draw, MassFunctionFollowsItsThreeSegments) {
  seed(-11);
  const size_t N = 20000;
  std::vector<double> m;
  for (size_t i = 0; i < N; ++i) m.push_back(get_M(0.08, 150.0));
  EXPECT_EQ(iidd, static_cast<long long>(N));  // Mmin at the bottom: one draw each
  EXPECT_GE(*std::min_element(m.begin(), m.end()), 0.08 * (1 - 1e-12));
  EXPECT_LE(*std::max_element(m.begin(), m.end()), 150.0);
  const auto F = imf_cdf(150.0, Sal);
  EXPECT_LT(ks_distance(m, F), ks_limit(N));
  // The weight of each segment.
  const double p1 = F(0.5), p2 = F(1.0) - F(0.5);
  const double f1 = std::count_if(m.begin(), m.end(), [](double x) { return x <= 0.5; }) / double(N);
  const double f2 = std::count_if(m.begin(), m.end(), [](double x) { return x > 0.5 && x <= 1.0; }) / double(N);
  EXPECT_NEAR(f1, p1, frac_tol(p1, N));
  EXPECT_NEAR(f2, p2, frac_tol(p2, N));
  // Another slope above 1 Msun.
  Sal = -2.7;
  std::vector<double> m2;
  for (size_t i = 0; i < N / 2; ++i) m2.push_back(get_M(0.08, 100.0));
  EXPECT_LT(ks_distance(m2, imf_cdf(100.0, -2.7)), ks_limit(m2.size()));
}

TEST_F(Draw, PowerLawNeverReturnsBelowItsFloorOfOneMillionth) {
  seed_before(SEED_ZERO, DRAW_ZERO);
  EXPECT_NEAR(get_SS(0.0, 0.9, -0.42), 1e-6, 1e-15);
  seed(-21);
  std::vector<double> e;
  for (int i = 0; i < 5000; ++i) e.push_back(get_SS(0.0, 0.9, -0.42));
  EXPECT_GE(*std::min_element(e.begin(), e.end()), 1e-6 * (1 - 1e-12));
  EXPECT_LT(ks_distance(e, power_cdf(1e-6, 0.9, -0.42)), ks_limit(e.size()));
}

TEST_F(Draw, TruncatedNormalTakesTheBracketEndForExactZeroAndOne) {
  // Without this the bisection finds no sign change and the run ends with status -1.
  struct Case { int s; long long n; };
  const Case ends[] = {{SEED_ZERO, DRAW_ZERO}, {SEED_ONE, DRAW_ONE}};
  struct Law { double mean, sigma, min, max; };
  const Law laws[] = {{101.4, 40.4, 50, 200}, {0.537, 0.277, 0, 0.95}, {0.92, 0.288, 0.029, 0.99},
                      {128.1, 52.23, 9.596, 138.3}};
  for (const Case& c : ends) {
    for (const Law& l : laws) {
      seed_before(c.s, c.n);
      const double x = get_gauss_trunc(l.mean, l.sigma, l.min, l.max);
      const long long used = iidd - (c.n - 1);
      EXPECT_GE(x, l.min);
      EXPECT_LE(x, l.max);
      // The end draw is one rejected try: the result is that of the next draw onward.
      seed_before(c.s, c.n + 1);
      const double y = get_gauss_trunc(l.mean, l.sigma, l.min, l.max);
      EXPECT_EQ(x, y);
      EXPECT_EQ(used, iidd - c.n + 1);
    }
  }
}

TEST_F(Draw, LinearDensityAtTheEndsOfTheDrawStaysInItsInterval) {
  struct Law { double slope, b, c; };
  const Law laws[] = {{0.424, 0.07, 0.99}, {0.076, 0.04, 0.99}, {-0.5, 0.1, 0.9}};
  for (const Law& l : laws) {
    seed_before(SEED_ONE, DRAW_ONE);
    const double x1 = get_line(l.slope, l.b, l.c);
    EXPECT_GE(x1, l.b);
    EXPECT_LE(x1, l.c);
    EXPECT_NEAR(x1, l.c, 1e-9);
    seed_before(SEED_ZERO, DRAW_ZERO);
    const double x0 = get_line(l.slope, l.b, l.c);
    EXPECT_GE(x0, l.b);
    EXPECT_LE(x0, l.c);
    EXPECT_NEAR(x0, l.b, 1e-9);
  }
}

TEST_F(Draw, LogFlat3PicksTheRangeByItsFirstDraw) {
  // The first draw of each seed, read back from the stream, decides the range.
  int counted[3] = {0, 0, 0};
  for (int s = -1; s >= -400; --s) {
    seed(s);
    const double v = ran_sub(&idum);
    seed(s);
    const double x = get_logflat3(0.1, 10.0, 1000.0, 100000.0, 0.14, 0.72);
    EXPECT_EQ(iidd, 2);
    const int want = (0.14 >= v) ? 0 : (0.14 + 0.72 >= v) ? 1 : 2;
    const double lo[] = {0.1, 10.0, 1000.0}, hi[] = {10.0, 1000.0, 100000.0};
    EXPECT_GE(x, lo[want] * (1 - 1e-12)) << v;
    EXPECT_LE(x, hi[want] * (1 + 1e-12)) << v;
    ++counted[want];
  }
  EXPECT_GT(counted[0], 0);
  EXPECT_GT(counted[1], 0);
  EXPECT_GT(counted[2], 0);
}

TEST_F(Draw, ZeroAgeSpinUsesTheLowMassBranchUpTo6p34) {
  struct Case { double M, R; bool low; };
  const Case cases[] = {{1.0, 0.9, true}, {6.34, 2.5, true}, {6.35, 2.5, false}, {40.0, 8.0, false}};
  for (const Case& c : cases) {
    const double v0 = c.low ? 10.0 * bp_pow(c.M, 0.0354) : 13.4 * bp_pow(c.M, -0.12);
    const double want = v0 / (bp_pow(c.M, -7.95) + 0.0389) * 45350000.0 / c.R;
    EXPECT_EQ(spin_zams(c.M, c.R), want) << c.M;
  }
  // The two branches differ at the join, so the branch taken at 6.34 shows.
  EXPECT_GT(std::fabs(13.4 * bp_pow(6.34, -0.12) - 10.0 * bp_pow(6.34, 0.0354)), 0.01);
}

TEST_F(Draw, UniformNamesAreOneOperation) {
  using F = double (*)(double, double);
  const F fs[] = {get_flat, get_flat_q, get_flat_inc, get_flat_node, get_flat_argp, get_flat_phase, get_flat_kick};
  for (F f : fs) {
    seed(-17);
    const double x = f(3.0, 1.0);  // a + u |b - a|
    seed(-17);
    const double u = ran_sub(&idum);
    EXPECT_EQ(x, 3.0 + u * 2.0);
    EXPECT_EQ(iidd, 1);
  }
  seed(-17);
  EXPECT_EQ(get_flat(0.0, 0.0), 0.0);  // the birth time: always 0, one draw
  EXPECT_EQ(iidd, 1);
}

// ---------------------------------------------------------------------------------------------
// Distributions of the samplers and of each set.

TEST_F(Draw, ThermalEccentricityAndLogFlatSeparation) {
  seed(-41);
  std::vector<double> e, la;
  for (int i = 0; i < 5000; ++i) e.push_back(get_ecc_thermal(0.0));
  for (int i = 0; i < 5000; ++i) la.push_back(bp_log10(get_logflat(20.0, 1e5)));
  EXPECT_LT(ks_distance(e, [](double x) { return x * x; }), ks_limit(e.size()));
  EXPECT_LT(ks_distance(la, flat_cdf(bp_log10(20.0), 5.0)), ks_limit(la.size()));
}

TEST_F(Draw, LinearDensityAndTruncatedNormalFollowTheirLaws) {
  seed(-42);
  std::vector<double> x, y;
  for (int i = 0; i < 4000; ++i) x.push_back(get_line(0.424, 0.07, 0.99));
  for (int i = 0; i < 2000; ++i) y.push_back(get_gauss_trunc(0.92, 0.288, 0.029, 0.99));
  EXPECT_LT(ks_distance(x, line_cdf(0.424, 0.07, 0.99)), ks_limit(x.size()));
  EXPECT_LT(ks_distance(y, trunc_normal_cdf(0.92, 0.288, 0.029, 0.99)), ks_limit(y.size()));
}

TEST_F(Draw, Set0MassRatioIsFlatAboveTheHydrogenBurningLimit) {
  SS = 0;
  Mminb = 0.0;
  const std::vector<sys_rec> sys = draw_stream(-100, 3000, nullptr, nullptr);
  std::vector<double> u, m1;
  for (const sys_rec& S : sys) {
    u.push_back(flat_cdf(0.08 / S.A.M, 1.0)(S.B.M / S.A.M));
    m1.push_back(S.A.M);
  }
  EXPECT_LT(ks_distance(u, flat_cdf(0.0, 1.0)), ks_limit(u.size()));
  EXPECT_LT(ks_distance(m1, power_cdf(Mmina, Mmaxa, Sal)), ks_limit(m1.size()));
}

TEST_F(Draw, Sets1And6FollowTheirRatioPeriodAndEccentricityLaws) {
  struct Case { int ss; double logPmax; };
  const Case cases[] = {{1, 5.5}, {6, 7.5}};
  for (const Case& c : cases) {
    SS = c.ss;
    Mminb = 0.0;
    const std::vector<sys_rec> sys = draw_stream(-200 - c.ss, 3000, nullptr, nullptr);
    std::vector<double> uq, logP, e;
    for (const sys_rec& S : sys) {
      const double P = period_days(S);
      logP.push_back(bp_log10(P));
      if (P >= 4.3) e.push_back(S.e);  // shorter periods are circularised
      if (c.ss == 1) uq.push_back(flat_cdf(0.1, 1.0)(S.B.M / S.A.M));
      EXPECT_LT(S.e, 0.9 + 1e-12);
    }
    EXPECT_LT(ks_distance(logP, power_cdf(0.15, c.logPmax, -0.55)), ks_limit(logP.size())) << c.ss;
    EXPECT_LT(ks_distance(e, power_cdf(1e-6, 0.9, -0.42)), ks_limit(e.size())) << c.ss;
    if (c.ss == 1) {
      EXPECT_LT(ks_distance(uq, flat_cdf(0.0, 1.0)), ks_limit(uq.size()));
    }
  }
}

TEST_F(Draw, Set2FollowsItsMassRatioEccentricityAndSeparationLaws) {
  SS = 2;
  const std::vector<sys_rec> sys = draw_stream(-300, 2000, nullptr, nullptr);
  std::vector<double> M1, q, e, lna;
  for (const sys_rec& S : sys) {
    M1.push_back(S.A.M);
    q.push_back(S.B.M / S.A.M);
    e.push_back(S.e);
    lna.push_back(bp_log(S.a * AU) / bp_log(2.718282));
  }
  EXPECT_LT(ks_distance(M1, trunc_normal_cdf(101.4, 40.4, 50, 200)), ks_limit(M1.size()));
  EXPECT_LT(ks_distance(q, flat_cdf(0.02, 0.2)), ks_limit(q.size()));
  EXPECT_LT(ks_distance(e, trunc_normal_cdf(0.537, 0.277, 0, 0.95)), ks_limit(e.size()));
  EXPECT_LT(ks_distance(lna, trunc_normal_cdf(bp_log(0.135), 1.862, bp_log(1e-4), bp_log(100.0))),
            ks_limit(lna.size()));
}

TEST_F(Draw, Sets3To5KeepTheirMassWindowAndOrbitLaws) {
  for (int ss : {3, 4, 5}) {
    SS = ss;
    const std::vector<sys_rec> sys = draw_stream(-400 - ss, 2000, nullptr, nullptr);
    std::vector<double> e, x;
    int ranges[3] = {0, 0, 0};
    for (const sys_rec& S : sys) {
      ASSERT_GE(S.A.M, 5.0);
      ASSERT_LE(S.A.M, 150.0);
      ASSERT_GE(S.B.M, 3.0);
      e.push_back(S.e);
      const double aAU = S.a * AU;
      if (ss == 3) x.push_back(bp_log(aAU) / bp_log(2.718282));
      if (ss == 4) x.push_back(aAU);
      if (ss == 5) {
        ASSERT_GE(S.A.M, 9.596);
        ASSERT_LE(S.A.M, 138.3);
        ++ranges[aAU <= 10.0 ? 0 : aAU <= 1000.0 ? 1 : 2];
        x.push_back(aAU);
      }
    }
    const size_t n = sys.size();
    if (ss == 3) {
      EXPECT_LT(ks_distance(e, line_cdf(0.424, 0.07, 0.99)), ks_limit(n));
      EXPECT_LT(ks_distance(x, trunc_normal_cdf(bp_log(0.187), 1.613, bp_log(0.0028), bp_log(78.653))),
                ks_limit(n));
    } else if (ss == 4) {
      EXPECT_LT(ks_distance(e, line_cdf(0.076, 0.04, 0.99)), ks_limit(n));
      EXPECT_LT(ks_distance(x, trunc_normal_cdf(0.419, 0.333, 0.005, 5.0)), ks_limit(n));
    } else {
      EXPECT_LT(ks_distance(e, trunc_normal_cdf(0.803, 0.251, 0.098, 0.9997)), ks_limit(n));
      const double p[3] = {0.14, 0.72, 0.14};
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(ranges[r] / double(n), p[r], frac_tol(p[r], n)) << r;
      // Within its range each separation is log-uniform: log10 a spans [-1, 1], [1, 3], [3, 5].
      std::vector<double> u;
      for (double aAU : x) {
        const double l = bp_log10(aAU);
        u.push_back(l <= 1.0 ? (l + 1.0) / 2.0 : l <= 3.0 ? (l - 1.0) / 2.0 : (l - 3.0) / 2.0);
      }
      EXPECT_LT(ks_distance(u, flat_cdf(0.0, 1.0)), ks_limit(n));
    }
  }
}

TEST_F(Draw, OrientationIsUniformInEachAngleAndUncorrelated) {
  SS = 1;
  const std::vector<sys_rec> sys = draw_stream(-500, 4000, nullptr, nullptr);
  std::vector<double> inc, node, argp;
  for (const sys_rec& S : sys) {
    inc.push_back(S.inc);
    node.push_back(S.node);
    argp.push_back(S.argp);
    EXPECT_EQ(S.tperi, 0.0);
  }
  const size_t n = sys.size();
  EXPECT_LT(ks_distance(inc, flat_cdf(0.0, PI)), ks_limit(n));
  EXPECT_LT(ks_distance(node, flat_cdf(0.0, TWOPI)), ks_limit(n));
  EXPECT_LT(ks_distance(argp, flat_cdf(0.0, TWOPI)), ks_limit(n));
  auto corr = [n](const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) mx += x[i] / n, my += y[i] / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
      sxy += (x[i] - mx) * (y[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
  };
  const double lim = 4.0 / std::sqrt(static_cast<double>(n));
  EXPECT_LT(std::fabs(corr(inc, node)), lim);
  EXPECT_LT(std::fabs(corr(node, argp)), lim);
  EXPECT_LT(std::fabs(corr(inc, argp)), lim);
}

// ---------------------------------------------------------------------------------------------
// Sampler formulae, draw counts and messages, against the written forms.

namespace {

// The stream's next uniform number, widened from single precision.
double next_u() { return static_cast<double>(ran_sub(&idum)); }

// Log-uniform distribution on [a, b].
std::function<double(double)> logflat_cdf(double a, double b) {
  return [=](double x) { return (std::log10(x) - std::log10(a)) / (std::log10(b) - std::log10(a)); };
}

}  // namespace

TEST_F(Draw, EachSamplerInvertsItsDistributionAtTheWidenedDraws) {
  // Each sampler is the inverse of its law's cumulative distribution (written here from the
  // densities, not from the sampler's formula) at its widened draws: F(x) = u. Mixtures and the
  // three-range law take their branch from the first draw and invert the branch at the second.
  struct Case {
    const char* what;
    std::function<double()> sampler;
    long long draws;
    // The law's distribution at x, given the draws the sampler made: it must equal the last one.
    std::function<double(double x, const double* u)> F;
  };
  const auto imf150 = imf_cdf(150.0, -2.3);
  const Case cases[] = {
      {"get_flat", [] { return get_flat(2.0, -1.0); }, 1, [](double x, const double*) { return (x - 2.0) / 3.0; }},
      {"get_logflat", [] { return get_logflat(20.0, 1e5); }, 1,
       [](double x, const double*) { return logflat_cdf(20.0, 1e5)(x); }},
      {"get_logflat3", [] { return get_logflat3(0.1, 10.0, 1000.0, 100000.0, 0.14, 0.72); }, 2,
       [](double x, const double* u) {
         const double lo = u[0] <= 0.14 ? 0.1 : u[0] <= 0.14 + 0.72 ? 10.0 : 1000.0;
         return logflat_cdf(lo, 100.0 * lo)(x);
       }},
      {"get_ecc_thermal", [] { return get_ecc_thermal(7.0); }, 1, [](double x, const double*) { return x * x; }},
      {"get_SS", [] { return get_SS(0.15, 5.5, -0.55); }, 1,
       [](double x, const double*) { return power_cdf(0.15, 5.5, -0.55)(x); }},
      {"get_SS floor", [] { return get_SS(1e-11, 0.9, -0.42); }, 1,
       [](double x, const double*) { return power_cdf(1e-6, 0.9, -0.42)(x); }},
      {"get_SS flat", [] { return get_SS(0.1, 1.0, 0.0); }, 1,
       [](double x, const double*) { return flat_cdf(0.1, 1.0)(x); }},
      {"get_M", [] { return get_M(0.08, 150.0); }, 1, [&](double x, const double*) { return imf150(x); }},
      {"get_M Sal -2.7", [] { Sal = -2.7; const double M = get_M(0.08, 40.0); Sal = -2.3; return M; }, 1,
       [](double x, const double*) { return imf_cdf(40.0, -2.7)(x); }},
      {"get_line", [] { return get_line(0.424, 0.07, 0.99); }, 1,
       [](double x, const double*) { return line_cdf(0.424, 0.07, 0.99)(x); }},
      {"get_line falling", [] { return get_line(-0.5, 0.1, 0.9); }, 1,
       [](double x, const double*) { return line_cdf(-0.5, 0.1, 0.9)(x); }},
      {"get_SS_mix2", [] { return get_SS_mix2(3, 90, -0.512, 90, 180, -0.399); }, 2,
       [](double x, const double* u) {
         return u[0] < 0.55 ? power_cdf(3, 90, -0.512)(x) : power_cdf(90, 180, -0.399)(x);
       }},
  };
  for (const Case& c : cases) {
    for (int s : {-3, -1234, -987654}) {
      for (int i = 0; i < 50; ++i) {
        seed(s);
        advance(i);
        const double x = c.sampler();
        EXPECT_EQ(iidd - i, c.draws) << c.what;
        seed(s);
        advance(i);
        double u[2];
        for (long long k = 0; k < c.draws; ++k) u[k] = next_u();
        EXPECT_NEAR(c.F(x, u), u[c.draws - 1], 1e-12) << c.what << " seed " << s << " draw " << i;
      }
    }
  }
  // The branches with a truncated normal (one draw per try; bounds wide enough to keep the
  // first): the root of the normal distribution at the draw to the bisection's 1e-6, which moves
  // the distribution by at most 1e-6 times the largest density (twice that, for safety). get_q_mix makes no draw of its own: M1 chooses.
  const auto mix_power = power_cdf(3, 70, -0.547), q_power = power_cdf(0.002, 0.3, -0.355);
  const auto mix_normal = trunc_normal_cdf(143.958, 10.993, -1e300, 1e300);
  const auto q_normal = trunc_normal_cdf(0.778, 0.139, -1e300, 1e300);
  int mix_branches[2] = {0, 0};
  for (int i = 0; i < 200; ++i) {
    seed(-7);
    advance(i);
    const double x = get_SS_gauss_mix(3, 70, -0.547, 143.958, 10.993, -1e9, 1e9);
    EXPECT_EQ(iidd, i + 2);
    seed(-7);
    advance(i);
    const double v = next_u(), u = next_u();
    ++mix_branches[v < 0.5 ? 0 : 1];
    if (v < 0.5) {
      EXPECT_NEAR(mix_power(x), u, 1e-12) << i;
    } else {
      EXPECT_NEAR(mix_normal(x), u, 2e-6 / (10.993 * std::sqrt(TWOPI))) << i;
    }
    for (const double M1 : {70.0, 69.9}) {
      seed(-7);
      advance(i);
      const double q = get_q_mix(M1, 0.002, 0.3, -0.355, 0.778, 0.139, -1e9, 1e9);
      EXPECT_EQ(iidd, i + 1) << M1;
      seed(-7);
      advance(i);
      const double w = next_u();
      if (M1 >= 70.0) {
        EXPECT_NEAR(q_power(q), w, 1e-12) << i;
      } else {
        EXPECT_NEAR(q_normal(q), w, 2e-6 / (0.139 * std::sqrt(TWOPI))) << i;
      }
    }
  }
  EXPECT_GT(mix_branches[0], 0);
  EXPECT_GT(mix_branches[1], 0);
  // The truncated normal: one draw per try, and the result is the root of the distribution at
  // the widened draw to the bisection's accuracy of 1e-6.
  for (int i = 0; i < 200; ++i) {
    seed(-55);
    advance(i);
    const double x = get_gauss_trunc(0.5, 0.2, -1e9, 1e9);
    EXPECT_EQ(iidd, i + 1);
    seed(-55);
    advance(i);
    const double v = next_u();
    EXPECT_NEAR(gauss_cdf(x, 0.5, 0.2), v, 1e-6 * 2.0 / (0.2 * std::sqrt(TWOPI)));
  }
  // Draws that consume nothing.
  seed(-3);
  spin_zams(10.0, 4.0);
  gauss_cdf(0.3, 0.5, 0.2);
  gauss_cdf_root(0.3, 0.5, 0.2, 0.4);
  EXPECT_EQ(iidd, 0);
  EXPECT_EQ(gauss_cdf_root(0.3, 0.5, 0.2, 0.4), 0.4 - gauss_cdf(0.3, 0.5, 0.2));
  EXPECT_EQ(gauss_cdf(0.3, 0.5, 0.2), 0.5 - 0.5 * error_function(-((0.3 - 0.5) / (std::sqrt(2.0) * 0.2))));
  EXPECT_EQ(gauss_cdf(0.7, 0.5, 0.2), 0.5 + 0.5 * error_function((0.7 - 0.5) / (std::sqrt(2.0) * 0.2)));
}

TEST_F(Draw, SamplerMessagesHaveTheirTextsAndFlushAsWritten) {
  const double slope0 = -2.0 / (0.7 * 0.7);  // density vanishing at c: D rounds below 0 at u = 1
  struct Case {
    const char* what;
    int s;
    long long n;  // the call starts at draw n of seed s
    std::function<double()> call;
    const char* text;
    bool flushed;
    double result;  // NaN: not checked
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"get_SS Ex -1", -3, 1, [] { return get_SS(0.1, 1.0, -1.0); },
       "error: in get_SS() wrong integration for exponent Ex=-1.0!!!", false, nan},
      {"get_SS Ex near -1", -3, 1, [] { return get_SS(0.1, 1.0, -1.0 + 5e-11); },
       "error: in get_SS() wrong integration for exponent Ex=-1.0!!!", false, nan},
      {"get_SS Ex off -1", -3, 1, [] { return get_SS(0.1, 1.0, -1.0 - 2e-10); }, "", false, nan},
      {"get_M Mmin", -3, 1, [] { return get_M(0.05, 150.0); },
       "error: in get_M() wrong choice for either Min or/and Max value\n", true, nan},
      {"get_M Mmax", -3, 1, [] { return get_M(0.08, 1.0); },
       "error: in get_M() wrong choice for either Min or/and Max value\n", true, nan},
      {"get_M bounds kept", -3, 1, [] { return get_M(0.0799999999, 1.0000000001); }, "", false, nan},
      {"get_M Sal -1", -3, 1,
       [] {
         Sal = -1.0;
         const double M = get_M(0.08, 150.0);
         Sal = -2.3;
         return M;
       },
       "error: in get_M() wrong integration for IMF exponent Sal=-1.0!!!", true, nan},
      {"get_line root above c", SEED_ONE, DRAW_ONE, [] { return get_line(0.424, 0.07, 0.99); },
       "something is wrong (I) in get_line(); x1: 0.990000, x2: -5.057153, P0: 1.000000\n", false, 0.99},
      {"get_line root below b", SEED_ZERO, DRAW_ZERO, [] { return get_line(-0.5, 0.1, 0.9); },
       "something is wrong (I) in get_line(); x1: 0.100000, x2: 5.900000, P0: 0.000000\n", false, 0.1},
      {"get_line two roots", SEED_ONE, DRAW_ONE, [] { return get_line(-10.0, 0.0, 1.0); },
       "something is wrong (II) in get_line(); x1: 0.200000, x2: 1.000000\n", false, 0.2},
  };
  for (const Case& c : cases) {
    ErrFile err;
    seed_before(c.s, c.n);
    const double x = c.call();
    EXPECT_EQ(iidd, c.n) << c.what;  // one draw
    EXPECT_EQ(err.unflushed(), c.flushed ? c.text : "") << c.what;
    EXPECT_EQ(err.text(), c.text) << c.what;
    if (!std::isnan(c.result)) {
      EXPECT_NEAR(x, c.result, 1e-12) << c.what;
    }
  }
  // No real root (D below 0 by rounding): both messages, the roots printed as NaN (whose sign
  // the platform prints its own way), and the vertex of the parabola, here c, as the value.
  ErrFile err;
  seed_before(SEED_ONE, DRAW_ONE);
  const double x = get_line(slope0, 0.0, 0.7);
  EXPECT_EQ(err.unflushed(), "");
  const std::string text = err.text();
  const std::string first = "something is wrong in get_line(); P0: 1.000000\n";
  const std::string second = "something is wrong (I) in get_line(); x1: ";
  ASSERT_EQ(text.substr(0, first.size()), first);
  EXPECT_EQ(text.substr(first.size(), second.size()), second);
  EXPECT_NE(text.find("nan, P0: 1.000000\n", first.size()), std::string::npos) << text;
  EXPECT_NEAR(x, 0.7, 1e-12);
  EXPECT_LE(x, 0.7);
}

TEST_F(Draw, LinearDensityClampsToItsIntervalAtTheDrawOfOne) {
  // Rounding puts the root of u = 1 just above c: the value is clamped to c itself.
  seed_before(SEED_ONE, DRAW_ONE);
  EXPECT_EQ(get_line(0.424, 0.07, 0.99), 0.99);
  seed_before(SEED_ZERO, DRAW_ZERO);
  EXPECT_EQ(get_line(-0.5, 0.1, 0.9), 0.1);
}

TEST_F(Draw, LogFlat3TakesTheMiddleRangeForAFirstDrawOfOneHalf) {
  seed_before(SEED_HALF, DRAW_HALF);
  EXPECT_EQ(ran_sub(&idum), 0.5f);
  seed_before(SEED_HALF, DRAW_HALF);
  const double x = get_logflat3(0.1, 10.0, 1000.0, 100000.0, 0.14, 0.72);
  EXPECT_EQ(iidd, DRAW_HALF + 1);
  seed_before(SEED_HALF, DRAW_HALF + 1);
  EXPECT_EQ(x, bp_pow(10.0, 1.0 + next_u() * 2.0));  // log-uniform on [10, 1000]
  EXPECT_GE(x, 10.0);
  EXPECT_LE(x, 1000.0);
}

TEST_F(Draw, OnlyDrawnEccentricitiesNearOneBecome0p999999) {
  // Set 0 with every try accepted: M1, q, then the thermal eccentricity at the draw of 1.0.
  SS = 0;
  Mmina = 0.08;
  Mminb = 0.0;
  static const char* argv1[] = {"binpop", nullptr};
  seed_before(SEED_ONE, DRAW_ONE - 2);
  const sys_rec S = draw_system(1, argv1);
  EXPECT_EQ(iidd, DRAW_ONE - 3 + 7);
  EXPECT_EQ(S.e, 0.999999);
  // amin of e = 1 is infinite, above 1e5: the separation is drawn on [1e4, 1e5].
  EXPECT_GE(S.a, 1e4 * (1 - 1e-12));
  EXPECT_LE(S.a, 1e5 * (1 + 1e-12));
  // A given eccentricity of 1 stays as given.
  for (int ss : {0, 1, 6}) {
    SS = ss;
    static const char* argv5[] = {"binpop", "10", "8", "100", "1", nullptr};
    seed(-9);
    const sys_rec G = draw_system(5, argv5);
    EXPECT_EQ(G.e, 1.0) << ss;
  }
}

namespace {

// Cumulative distribution of a density f on [lo, hi] by the trapezoid rule on a fine grid,
// linear between the nodes and normalised to 1 at hi.
std::function<double(double)> numeric_cdf(const std::function<double(double)>& f, double lo, double hi) {
  const int n = 40000;
  const double h = (hi - lo) / n;
  std::vector<double> c(n + 1, 0.0);
  double prev = f(lo);
  for (int i = 1; i <= n; ++i) {
    const double cur = f(lo + i * h);
    c[i] = c[i - 1] + 0.5 * h * (prev + cur);
    prev = cur;
  }
  const double total = c[n];
  return [=](double x) {
    if (x <= lo) return 0.0;
    if (x >= hi) return 1.0;
    const double t = (x - lo) / h;
    const int i = std::min(n - 1, static_cast<int>(t));
    return (c[i] + (t - i) * (c[i + 1] - c[i])) / total;
  };
}
double tn_pdf(double x, double mean, double sigma, double lo, double hi) {
  if (x < lo || x > hi) return 0.0;
  return bp_exp(-0.5 * (x - mean) * (x - mean) / (sigma * sigma)) /
         ((Phi(hi, mean, sigma) - Phi(lo, mean, sigma)) * sigma * std::sqrt(TWOPI));
}
double pl_pdf(double x, double a, double b, double Ex) {
  if (x < a || x > b) return 0.0;
  const double d = Ex + 1.0;
  return bp_pow(x, Ex) * d / (bp_pow(b, d) - bp_pow(a, d));
}
// A law's distribution clamped to [0, 1] outside its range.
double clamped(const std::function<double(double)>& F, double lo, double hi, double x) {
  return x <= lo ? 0.0 : x >= hi ? 1.0 : F(x);
}

}  // namespace

TEST_F(Draw, Sets3To5DrawPrimaryAndRatioFromTheirLawsUnderTheMassWindow) {
  // A try is kept when 5 <= M1 <= 150 and q M1 >= 3: given M1, q follows its law cut below at
  // 3/M1, and M1 follows its law weighted by the chance that q reaches 3/M1.
  struct QLaw {
    std::function<double(double)> F;
    double lo, hi;
  };
  auto tn_law = [](double m, double s, double lo, double hi) {
    return QLaw{trunc_normal_cdf(m, s, lo, hi), lo, hi};
  };
  auto pl_law = [](double a, double b, double Ex) { return QLaw{power_cdf(a, b, Ex), a, b}; };
  const QLaw q3 = tn_law(0.493, 0.348, 0.027, 0.99);
  const QLaw q4hi = pl_law(0.002, 0.3, -0.355), q4lo = tn_law(0.778, 0.139, 0.1, 0.995);
  const QLaw q5 = tn_law(0.92, 0.288, 0.029, 0.99);
  struct Case {
    int ss;
    std::function<double(double)> f1;          // density of M1 as drawn
    std::function<const QLaw&(double)> qlaw;  // law of q given M1
    double lo, hi;                             // range of the kept M1
  };
  const Case cases[] = {
      {3, [](double M) { return 0.55 * pl_pdf(M, 3, 90, -0.512) + 0.45 * pl_pdf(M, 90, 180, -0.399); },
       [&](double) -> const QLaw& { return q3; }, 5.0, 150.0},
      {4, [](double M) { return 0.5 * pl_pdf(M, 3, 70, -0.547) + 0.5 * tn_pdf(M, 143.958, 10.993, 70, 181); },
       [&](double M) -> const QLaw& { return M >= 70.0 ? q4hi : q4lo; }, 5.0, 150.0},
      {5, [](double M) { return tn_pdf(M, 128.1, 52.23, 9.596, 138.3); },
       [&](double) -> const QLaw& { return q5; }, 9.596, 138.3},
  };
  for (const Case& c : cases) {
    SS = c.ss;
    const auto kept = [&](double M) {
      const QLaw& L = c.qlaw(M);
      return c.f1(M) * (1.0 - clamped(L.F, L.lo, L.hi, 3.0 / M));
    };
    const auto F1 = numeric_cdf(kept, c.lo, c.hi);
    const std::vector<sys_rec> sys = draw_stream(-600 - c.ss, 3000, nullptr, nullptr);
    std::vector<double> m1, uq;
    for (const sys_rec& S : sys) {
      const double M = S.A.M, q = S.B.M / S.A.M;
      const QLaw& L = c.qlaw(M);
      const double cut = clamped(L.F, L.lo, L.hi, 3.0 / M);
      m1.push_back(M);
      uq.push_back((L.F(q) - cut) / (1.0 - cut));
    }
    EXPECT_LT(ks_distance(m1, F1), ks_limit(m1.size())) << "SS " << c.ss;
    EXPECT_LT(ks_distance(uq, flat_cdf(0.0, 1.0)), ks_limit(uq.size())) << "SS " << c.ss;
  }
}

TEST_F(Draw, TheConstantsOfTheTableReachTheDrawnSystem) {
  // Read back from the stream at the known place of each draw: the orientation angles are the
  // last three draws times pi and 2 pi (3.1415926536, 6.2831853072); sets 2 to 5 give their
  // separation in AU over 0.00465047 Rsun (sets 2 and 3 as 2.718282^x), from the accepted draws
  // just before the three discarded ones; sets 1 and 6 keep Kepler's law with G = 2938.408721
  // between the drawn period and the separation; a period below 4.3 days spins both stars at
  // the orbital angular velocity, 2 pi over the period in Myr (365250000 days each).
  Mmina = 0.08;  // sets 0, 1 and 6 take every try: the period is the fourth draw of a system
  Mminb = 0.0;
  int locked = 0;
  for (int ss = 0; ss <= 6; ++ss) {
    SS = ss;
    std::vector<long long> starts, counts;
    const std::vector<sys_rec> sys = draw_stream(-31337 - ss, 80, &starts, &counts);
    for (size_t j = 0; j < sys.size(); ++j) {
      const sys_rec& S = sys[j];
      const long long end = starts[j] + counts[j];  // the system's last draw
      const std::string what = "SS " + std::to_string(ss) + " system " + std::to_string(j);
      seed(-31337 - ss);
      advance(end - 3);
      const double u1 = next_u(), u2 = next_u(), u3 = next_u();
      EXPECT_EQ(S.inc, u1 * 3.1415926536) << what;
      EXPECT_EQ(S.node, u2 * 6.2831853072) << what;
      EXPECT_EQ(S.argp, u3 * 6.2831853072) << what;
      const double M = S.A.M + S.B.M;
      const double P = 6.2831853072 * S.a * std::sqrt(S.a / (2938.408721 * M));  // days
      if (ss >= 2 && ss <= 5) {
        seed(-31337 - ss);
        advance(end - 6 - (ss == 5 ? 2 : 1));
        double aAU;
        if (ss == 2) aAU = std::pow(2.718282, get_gauss_trunc(bp_log(0.135), 1.862, bp_log(1e-4), bp_log(100.0)));
        else if (ss == 3) aAU = std::pow(2.718282, get_gauss_trunc(bp_log(0.187), 1.613, bp_log(0.0028), bp_log(78.653)));
        else if (ss == 4) aAU = get_gauss_trunc(0.419, 0.333, 0.005, 5.0);
        else aAU = get_logflat3(0.1, 10.0, 1000.0, 100000.0, 0.14, 0.72);
        EXPECT_EQ(iidd, end - 6) << what;  // the accepted try, read back in one go
        EXPECT_NEAR(S.a * 0.00465047 / aAU, 1.0, 1e-14) << what;
      }
      if (ss == 1 || ss == 6) {
        seed(-31337 - ss);
        advance(starts[j] + 3);
        const double logP = get_SS(0.15, ss == 1 ? 5.5 : 7.5, -0.55);
        EXPECT_NEAR(P / bp_pow(10.0, logP), 1.0, 1e-13) << what;
      }
      if (ss <= 1 || ss == 6) {
        if (P < 4.3) {
          ++locked;
          EXPECT_EQ(S.e, 0.0) << what;
          EXPECT_NEAR(S.A.w / (6.2831853072 / (P / 365250000.0)), 1.0, 1e-13) << what;
          EXPECT_EQ(S.B.w, S.A.w) << what;
        } else {
          EXPECT_EQ(S.A.w, spin_zams(S.A.M, S.A.R)) << what;
        }
      }
    }
  }
  EXPECT_GT(locked, 3);
}

TEST_F(Draw, Set0SeparationIsLogFlatAboveItsFloor) {
  // Given the masses and eccentricity, a is log-uniform on [amin, 1e5]; systems left eccentric
  // (P >= 4.3 days) are those with a above the separation of a 4.3-day period as well.
  SS = 0;
  const std::vector<sys_rec> sys = draw_stream(-700, 4000, nullptr, nullptr);
  std::vector<double> u;
  for (const sys_rec& S : sys) {
    if (period_days(S) < 4.3) continue;
    double amin = (famin * S.B.Rzams + famin * S.A.Rzams) / (1.0 - S.e);
    if (amin > 1e5) amin = 1e4;
    const double a43 = bp_pow(4.3 * 4.3 * G_day * (S.A.M + S.B.M) / 39.47841760461396, 1.0 / 3.0);
    const double lo = bp_log10(std::max(amin, a43));
    u.push_back((bp_log10(S.a) - lo) / (5.0 - lo));
  }
  ASSERT_GT(u.size(), 2000u);
  EXPECT_LT(ks_distance(u, flat_cdf(0.0, 1.0)), ks_limit(u.size()));
}
