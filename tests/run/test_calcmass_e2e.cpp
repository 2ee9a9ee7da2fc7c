// End-to-end test of the "calculateMass" mode: the real program draws systems without
// evolving them and prints the total masses. The totals are checked against what the mode must
// give by its rules: the stop rule (num_tested - 1 counted systems), the user's
// ranges deciding what is counted while the draws cover the whole range, the single star's law,
// and the means of a large population against the initial distributions integrated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

constexpr int SEED = -4242;
constexpr int NUM = 25;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

struct Totals {
  double Mtot, Mtot_bin, Mtot_sin, Mtot_sin22;
  bool read;  // both total lines found
};

// The two total lines of the mode's standard output.
Totals totals_of(const std::string& out) {
  Totals t{0, 0, 0, 0, false};
  const size_t at = out.find("\nMtot: ");
  if (at == std::string::npos) return t;
  const int n = std::sscanf(out.c_str() + at, "\nMtot: %lg\nMtot_bin: %lg; Mtot_sin: %lg; Mtot_sin22: %lg", &t.Mtot,
                            &t.Mtot_bin, &t.Mtot_sin, &t.Mtot_sin22);
  t.read = (n == 4);
  return t;
}

// Integral of f over [a, b] by Simpson's rule on n intervals in ln M (the laws span four decades).
double integrate(const std::function<double(double)>& f, double a, double b, int n = 200000) {
  const double la = std::log(a), h = (std::log(b) - la) / n;
  double s = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double M = std::exp(la + i * h);
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
    s += w * f(M) * M;
  }
  return s * h / 3.0;
}

// Density of the initial-mass function (unnormalised): M^-1.3 up to 0.5, M^-2.2 up to 1 and
// M^-2.3 above, joined continuously.
double imf(double M) {
  const double c = std::pow(0.5, -1.3 + 2.2);
  if (M <= 0.5) return std::pow(M, -1.3);
  if (M <= 1.0) return c * std::pow(M, -2.2);
  return c * std::pow(M, -2.3);
}

// Mean and variance per pass of one of the mode's sums, and the fraction of passes counted.
struct Law {
  double mean, var;
};

// The binaries the mode draws (default set 1 over the whole range): M1 from the mass function on
// [0.08, 150], q flat on [0.1, 1], both redrawn until q M1 >= 0.08. g is the density of M1 then.
double qlo(double M1) { return std::max(0.1, 0.08 / M1); }
double g(double M1) { return imf(M1) * (1.0 - qlo(M1)) / 0.9; }

// A fresh temporary working directory, removed with everything in it at the end of the test.
struct work_dir {
  std::string path;
  explicit work_dir(const char* tag) : path(make_temp_dir(tag)) {}
  ~work_dir() { remove_dir(path); }
  work_dir(const work_dir&) = delete;
  work_dir& operator=(const work_dir&) = delete;
};

// A time limit that only guards against a hang: a run here draws for seconds at most, far more
// in the sanitizer build on a busy machine.
constexpr double RUN_GUARD = 1200;

// Runs the mode once per "param.in" text, as many at a time as there are cores, each in its own
// fresh directory; the totals each run printed (the run ending with status 0).
std::vector<Totals> totals_of_runs(const std::vector<std::string>& params) {
  std::vector<std::string> dirs;
  std::vector<run_job> jobs;
  for (const std::string& p : params) {
    dirs.push_back(make_temp_dir("calcmass"));
    write_file(dirs.back(), "param.in", p);
    jobs.push_back({dirs.back(), {"calculateMass"}});
  }
  const std::vector<run_result> results = run_jobs(jobs, RUN_GUARD);
  std::vector<Totals> out;
  for (size_t i = 0; i < params.size(); ++i) {
    const run_result& r = results[i];
    EXPECT_EQ(r.status, 0) << params[i] << r.err;
    out.push_back(totals_of(r.out));
    EXPECT_TRUE(out.back().read) << params[i] << r.out;
    remove_dir(dirs[i]);
  }
  return out;
}

}  // namespace

TEST(CalculateMassE2E, PrintsItsLinesAndTheSameTotalsOnEveryRun) {
  const std::string param =
      "SET idum " + std::to_string(SEED) + "\nSET num_tested " + std::to_string(NUM) + "\n";
  work_dir d1("calcmass");
  ASSERT_FALSE(d1.path.empty());
  write_file(d1.path, "param.in", param);
  const run_result r1 = run_binpop(d1.path, {"calculateMass"});
  EXPECT_EQ(r1.status, 0) << r1.err << read_file(d1.path, "stderr.txt");
  const std::vector<std::string> out = lines_of(r1.out);
  ASSERT_EQ(out.size(), 4u) << r1.out;
  EXPECT_EQ(out[0], "Calculating the total Mass");
  EXPECT_EQ(out[1], "0/" + std::to_string(NUM) + " (0%)  0/2147483647 (0%)  Mtot: 0");
  EXPECT_EQ(out[2].substr(0, 6), "Mtot: ");
  EXPECT_EQ(out[3].substr(0, 10), "Mtot_bin: ");
  const Totals t = totals_of(r1.out);
  ASSERT_TRUE(t.read) << r1.out;
  EXPECT_NEAR(t.Mtot, t.Mtot_bin + t.Mtot_sin, 1e-2 * t.Mtot);  // three digits each
  EXPECT_LE(t.Mtot_sin22, t.Mtot_sin);
  // A second run in a fresh directory from the same seed prints the same.
  work_dir d2("calcmass");
  write_file(d2.path, "param.in", param);
  const run_result r2 = run_binpop(d2.path, {"calculateMass"});
  EXPECT_EQ(r2.status, 0);
  EXPECT_EQ(r2.out, r1.out);
}

// The mode stops once num_tested - 1 systems fell into the ranges: num_tested 1 after the first
// pass whatever the ranges let in, and with the whole range, where every pass counts,
// num_tested N after N - 1 passes (1 and 2 alike).
TEST(CalculateMassE2E, StopsAfterNumTestedLessOneCountedSystems) {
  const std::string whole = "SET Mmina 0.08\nSET Mminb 0.08\n";
  std::vector<std::string> params;
  for (const std::string& ranges : {whole, std::string(), std::string("SET Mmina 200\n")})
    for (int num : {1, 2, 3}) params.push_back("SET idum -4242\nSET num_tested " + std::to_string(num) + "\n" + ranges);
  params.resize(7);  // ranges that select nothing only with num_tested 1: the others are refused
  const std::vector<Totals> t = totals_of_runs(params);
  ASSERT_EQ(t.size(), 7u);
  // One pass: the first system drawn, the same whatever the ranges.
  for (int k : {3, 6}) {
    EXPECT_EQ(t[k].Mtot, t[0].Mtot) << k;
    EXPECT_EQ(t[k].Mtot_bin, t[0].Mtot_bin) << k;
    EXPECT_EQ(t[k].Mtot_sin, t[0].Mtot_sin) << k;
  }
  EXPECT_EQ(t[1].Mtot_bin, t[0].Mtot_bin);
  EXPECT_GT(t[2].Mtot_bin, t[1].Mtot_bin);
  // The default ranges (primary 5 to 150, secondary 3 to 150) count few of the systems drawn
  // from 0.08 Msun up: to one counted system, and to two, the same seed goes on far beyond.
  EXPECT_GT(t[4].Mtot_bin, t[2].Mtot_bin);
  EXPECT_GT(t[5].Mtot_bin, t[4].Mtot_bin);
}

// With the whole range and num_tested 2 the mode makes one pass, so the printed sums are one
// system's: the single star counts towards Mtot_sin22 from 22 Msun on, and with
// BINARY_FRACTION 1 it is drawn only beside a primary below 10 Msun (with q <= 1 a binary of
// 20 Msun or more has a primary of at least 10, one below 10 a primary below 10). Seeds whose
// first system lies next to a threshold (found from the stream; each case checks its kind).
TEST(CalculateMassE2E, OneSystemShowsTheRulesOfTheSingleStar) {
  struct Case {
    int seed, bf;
    double lo, hi;     // the range the case's sum lies in: Mtot_sin for BINARY_FRACTION 0, else Mtot_bin
    bool single;       // a single star is counted (BINARY_FRACTION 1) or is of 22 Msun and more (0)
  };
  const Case cases[] = {{-6613, 0, 20.0, 22.0, false}, {-26435, 0, 22.0, 22.6, true},
                        {-4072, 1, 20.0, 22.0, false}, {-17, 1, 5.0, 9.0, true}};
  std::vector<std::string> params;
  for (const Case& c : cases)
    params.push_back("SET idum " + std::to_string(c.seed) + "\nSET num_tested 2\nSET Mmina 0.08\nSET Mminb 0.08\n" +
                     "SET BINARY_FRACTION " + std::to_string(c.bf) + "\n");
  const std::vector<Totals> t = totals_of_runs(params);
  ASSERT_EQ(t.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(params[i]);
    EXPECT_NEAR(t[i].Mtot, t[i].Mtot_bin + t[i].Mtot_sin, 1e-2 * t[i].Mtot);  // three digits each
    const double shown = c.bf == 0 ? t[i].Mtot_sin : t[i].Mtot_bin;
    EXPECT_GE(shown, c.lo);
    EXPECT_LT(shown, c.hi);
    if (c.bf == 0) {
      EXPECT_EQ(t[i].Mtot_sin22, c.single ? t[i].Mtot_sin : 0.0);
    } else {
      EXPECT_EQ(t[i].Mtot_sin22, 0.0);
      if (c.single) {
        EXPECT_GT(t[i].Mtot_sin, 0.0);
        EXPECT_LE(t[i].Mtot_sin, 10.0);
      } else {
        EXPECT_EQ(t[i].Mtot_sin, 0.0);
      }
    }
  }
}

// Over a large population each sum per pass comes near its mean under the initial laws: the
// whole range counts every pass (N - 1 passes), the default ranges count a fraction p of them
// (so they need about 1/p times as many passes for the same N), a single star of BINARY_FRACTION
// 0 follows the mass function on [0.08, 150], and one of BINARY_FRACTION 1 is drawn on
// [0.08, 10] only beside a primary below 10 Msun. Five standard deviations of each mean.
TEST(CalculateMassE2E, SumsFollowTheInitialLawsOfTheDrawnPopulation) {
  const double Z = integrate(g, 0.08, 150.0);
  auto moment = [&](const std::function<double(double)>& h) { return integrate([&](double M) { return g(M) * h(M); }, 0.08, 150.0) / Z; };
  // M1 (1 + q) given M1: q uniform on [qlo, 1].
  const double bin1 = moment([](double M) { return M * (1.0 + (1.0 + qlo(M)) / 2.0); });
  const double bin2 = moment([](double M) {
    const double l = qlo(M);
    return M * M * (8.0 - (1.0 + l) * (1.0 + l) * (1.0 + l)) / (3.0 * (1.0 - l));
  });
  // Counted by the default ranges: M1 in [5, 150] and q M1 in [3, 150].
  const double p = moment([](double M) {
    if (M < 5.0) return 0.0;
    const double l = qlo(M), lo = std::max(l, 3.0 / M);
    return lo >= 1.0 ? 0.0 : (1.0 - lo) / (1.0 - l);
  });
  // The single star's laws.
  auto imf_moment = [](double hi, double lo_cut, int k) {
    return integrate([&](double M) { return M >= lo_cut ? imf(M) * std::pow(M, k) : 0.0; }, 0.08, hi) /
           integrate(imf, 0.08, hi);
  };
  const double s1 = imf_moment(150.0, 0.0, 1), s2 = imf_moment(150.0, 0.0, 2);
  const double h1 = imf_moment(150.0, 22.0, 1), h2 = imf_moment(150.0, 22.0, 2);
  const double P10 = integrate(g, 0.08, 10.0) / Z;
  const double t1 = P10 * imf_moment(10.0, 0.0, 1), t2 = P10 * imf_moment(10.0, 0.0, 2);
  const Law bin{bin1, bin2 - bin1 * bin1}, sin0{s1, s2 - s1 * s1}, sin22{h1, h2 - h1 * h1}, sin1{t1, t2 - t1 * t1};
  ASSERT_GT(p, 0.001);
  ASSERT_LT(p, 0.1);

  auto near = [](double sum, const Law& L, double n, const char* what) {
    const double sd = std::sqrt(L.var / n);
    EXPECT_NEAR(sum / n, L.mean, 5.0 * sd + 1e-3 * L.mean) << what;  // three digits printed
  };
  const double n = 200000.0;
  const std::string whole = "SET idum -777\nSET Mmina 0.08\nSET Mminb 0.08\nSET num_tested 200001\n";
  const std::vector<Totals> runs =
      totals_of_runs({whole, whole + "SET BINARY_FRACTION 1\n", "SET idum -777\nSET num_tested 2001\n"});
  ASSERT_EQ(runs.size(), 3u);
  const Totals &all0 = runs[0], &all1 = runs[1], &def = runs[2];
  near(all0.Mtot_bin, bin, n, "binaries, whole range");
  near(all0.Mtot_sin, sin0, n, "single stars, BINARY_FRACTION 0");
  near(all0.Mtot_sin22, sin22, n, "single stars of 22 Msun and more");
  near(all1.Mtot_bin, bin, n, "binaries, BINARY_FRACTION 1");
  near(all1.Mtot_sin, sin1, n, "single stars, BINARY_FRACTION 1");
  EXPECT_EQ(all1.Mtot_sin22, 0.0);
  // The default ranges with 2001 counted systems: about 2000 / p passes. The number of passes
  // to the 2000th count has a relative spread of sqrt((1 - p) / 2000).
  const double passes = def.Mtot_bin / bin.mean;
  EXPECT_NEAR(passes * p / 2000.0, 1.0, 5.0 * std::sqrt((1.0 - p) / 2000.0) + 5.0 * std::sqrt(bin.var / (2000.0 / p)) / bin.mean)
      << "p " << p;
}

// Ranges no drawn system can meet, or so rarely that num_tested of them need more than the
// mode's 2147483647 passes, are refused at start (they used to run all the passes, some 45
// minutes, and end with status 0 and no totals); a count of 1 stops after its first pass,
// counted or not, so no range is refused with it.
TEST(CalculateMassE2E, RangesThatCannotBeCountedAndTheSmallestCounts) {
  struct Case {
    const char* param;
    int status;
    const char* says;  // in the standard error (status 2) or the standard output (status 0)
  };
  const Case cases[] = {
      {"SET Mmina 200\n", 2,
       "invalid parameter: the mass ranges Mmina = 200, Mmaxa = 150, Mminb = 3 and Mmaxb = 150 select none of the "
       "systems calculateMass draws (primaries from 0.08 to 150 Msun)\n"},
      {"SET Mmina 100\nSET Mmaxa 50\n", 2, "select none of the systems calculateMass draws"},
      {"SET Mminb 160\nSET Mmaxb 200\n", 2, "select none of the systems calculateMass draws"},
      {"SET BINARY 0\nSET Mminb 151\nSET Mmaxb 200\n", 2, "select none of the systems calculateMass draws"},
      {"SET SS 2\nSET Mmina 10\nSET Mmaxa 40\n", 2, "select none of the systems calculateMass draws"},
      {"SET Mmina 149.99\n", 2, "of them needs about 5e+10 systems drawn, more than 2147483647\n"},
      {"SET num_tested 1\n", 0, "0/1 (0%)  0/2147483647 (0%)  Mtot: 0\nMtot: "},
      {"SET num_tested 1\nSET Mmina 200\n", 0, "0/1 (0%)  0/2147483647 (0%)  Mtot: 0\nMtot: "},
      {"SET num_tested 2\nSET Mmina 200\n", 2, "select none of the systems calculateMass draws"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    work_dir d("calcmass");
    write_file(d.path, "param.in", std::string("SET idum -4242\n") + c.param);
    const run_result r = run_binpop(d.path, {"calculateMass"}, RUN_GUARD);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    const std::string& where = c.status == 0 ? r.out : r.err;
    EXPECT_NE(where.find(c.says), std::string::npos) << where;
  }
}
