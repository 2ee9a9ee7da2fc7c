// End-to-end test of the "calculateMass" mode: the real program draws systems without
// evolving them and prints the total mass; the totals are checked against the same draws
// made here through the library, and against a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "run/draw.h"
#include "run/params.h"
#include "star/zconst.h"
#include "support/e2e.h"
#include "support/fixtures.h"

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
};

// The mass pass of the mode, made here with the library: the user's ranges decide what is
// counted, while the systems are drawn from the whole mass range. With BINARY_FRACTION 1 the
// single star is drawn below 10 Msun, and only beside a primary below 10 Msun (else no draw).
// The mode stops once num - 1 systems, and at least one, were counted.
Totals expected_totals(int binary_fraction, int num = NUM) {
  set_defaults();
  set_zconsts();
  const double uMmina = Mmina, uMmaxa = Mmaxa, uMminb = Mminb, uMmaxb = Mmaxb;
  Mmina = 0.08;
  Mmaxa = 150;
  Mminb = 0.08;
  Mmaxb = 150;
  idum = SEED;
  iidd = 0;
  static const char* argv[] = {"binpop", "calculateMass", nullptr};
  Totals t{0, 0, 0, 0};
  int counted = 0;
  for (int j = 0; j < 2147483647; ++j) {
    iidd_old = iidd;
    get_flat(0.0, 0.0);  // birth time
    const sys_rec S = draw_system(2, argv);
    double Msin;
    if (binary_fraction == 1)
      Msin = S.A.Mzams < 10 ? get_M(0.08, 10.0) : 0.0;
    else
      Msin = get_M(0.08, 150.0);
    const double MA = S.A.Mzams, MB = S.B.Mzams;
    if (uMmina <= MA && MA <= uMmaxa && uMminb <= MB && MB <= uMmaxb) counted += 1;
    if (Msin >= 22) t.Mtot_sin22 += Msin;
    t.Mtot_bin += (MB + MA);
    t.Mtot_sin += Msin;
    t.Mtot += (MB + MA) + Msin;
    if (counted >= std::max(num - 1, 1)) break;
  }
  set_defaults();
  return t;
}

// A fresh temporary working directory, removed with everything in it at the end of the test.
struct work_dir {
  std::string path;
  explicit work_dir(const char* tag) : path(make_temp_dir(tag)) {}
  ~work_dir() { remove_dir(path); }
  work_dir(const work_dir&) = delete;
  work_dir& operator=(const work_dir&) = delete;
};

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

}  // namespace

TEST(CalculateMassE2E, PrintsTheTotalsOfTheDrawnPopulationTheSameOnEveryRun) {
  for (int bf : {0, 1}) {
    const std::string param = "SET idum " + std::to_string(SEED) + "\nSET num_tested " + std::to_string(NUM) +
                              "\nSET BINARY_FRACTION " + std::to_string(bf) + "\n";
    work_dir d1("calcmass");
    ASSERT_FALSE(d1.path.empty());
    write_file(d1.path, "param.in", param);
    const run_result r1 = run_binpop(d1.path, {"calculateMass"});
    EXPECT_EQ(r1.status, 0) << r1.err << read_file(d1.path, "stderr.txt");
    const std::vector<std::string> out = lines_of(r1.out);
    ASSERT_EQ(out.size(), 4u) << r1.out;
    EXPECT_EQ(out[0], "Calculating the total Mass");
    EXPECT_EQ(out[1], "0/" + std::to_string(NUM) + " (0%)  0/2147483647 (0%)  Mtot: 0");

    // The totals of the same draws, in the formats of the mode.
    const Totals t = expected_totals(bf);
    if (bf == 0) {
      EXPECT_GT(t.Mtot_sin22, 0.0);
    } else {
      EXPECT_EQ(t.Mtot_sin22, 0.0);  // no single star of 22 Msun below 10 Msun
      EXPECT_GT(t.Mtot_sin, 0.0);
    }
    EXPECT_EQ(out[2], fmt("Mtot: %.3g", t.Mtot)) << "BINARY_FRACTION " << bf;
    EXPECT_EQ(out[3], fmt("Mtot_bin: %.3g; Mtot_sin: %.3g; Mtot_sin22: %.3g", t.Mtot_bin, t.Mtot_sin, t.Mtot_sin22))
        << "BINARY_FRACTION " << bf;

    // A second run in a fresh directory from the same seed prints the same.
    if (bf == 1) continue;
    work_dir d2("calcmass");
    write_file(d2.path, "param.in", param);
    const run_result r2 = run_binpop(d2.path, {"calculateMass"});
    EXPECT_EQ(r2.status, 0);
    EXPECT_EQ(r2.out, r1.out);
  }
}

// Ranges no drawn system can meet, or so rarely that num_tested of them need more than the
// mode's 2147483647 passes, are refused at start (they used to run all the passes, some 45
// minutes, and end with status 0 and no totals); a count of 1 or below stops after one
// counted system (it stopped after one uncounted draw).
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    work_dir d("calcmass");
    write_file(d.path, "param.in", std::string("SET idum -4242\n") + c.param);
    const run_result r = run_binpop(d.path, {"calculateMass"}, 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    const std::string& where = c.status == 0 ? r.out : r.err;
    EXPECT_NE(where.find(c.says), std::string::npos) << where;
  }
  // num_tested 1: the totals of the draws up to the first system inside the ranges.
  const Totals t = expected_totals(0, 1);
  work_dir d("calcmass");
  write_file(d.path, "param.in", "SET idum -4242\nSET num_tested 1\n");
  const run_result r = run_binpop(d.path, {"calculateMass"}, 60);
  EXPECT_NE(r.out.find(fmt("Mtot: %.3g\n", t.Mtot)), std::string::npos) << r.out;
}
