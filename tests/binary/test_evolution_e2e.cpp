// End-to-end checks of the binary evolution on a real population (fixed seed, 300 systems) in
// the default output mode, in mode 8 and with the other Eddington treatment (XEdd 1): no
// record holds a value that is not a number, no system has two double-compact-object blocks,
// and "error.dat" stays below one line per system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

// Population runs only: the sanitizer build (BINPOP_GOLDEN_SMALL) registers none of them.
#ifndef BINPOP_GOLDEN_SMALL
namespace {

constexpr int NSYS = 300;

struct PopCase {
  const char* name;
  const char* param;  // added to the seed and the number of systems
};

const PopCase pop_cases[] = {
    {"default", ""},
    {"mode8", "SET OUTPUT 8\n"},
    {"xedd1", "SET XEdd 1\n"},  // an unknown treatment (XEdd 3) is refused at start now
};

void PrintTo(const PopCase& c, std::ostream* os) { *os << c.name; }

// The whitespace-separated fields of a text that print a NaN or an infinity ("nan", "-nan",
// "inf", "-inf" in any case).
std::vector<std::string> non_finite_fields(const std::string& text) {
  std::vector<std::string> bad;
  std::istringstream in(text);
  std::string f;
  while (in >> f) {
    std::string low(f);
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (low.find("nan") != std::string::npos || low.find("inf") != std::string::npos) bad.push_back(f);
  }
  return bad;
}

int line_count(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The system identifiers ("idum iidd", the end of each block's second line) of the
// double-compact-object blocks of a mode-3 "data0.dat"; the blocks are separated by blank lines.
std::vector<std::string> dco_block_ids(const std::string& data0) {
  std::vector<std::string> ids;
  std::istringstream in(data0);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    if (line.empty()) {
      row = 0;
      continue;
    }
    if (++row != 2) continue;
    std::istringstream f(line);
    std::vector<std::string> t;
    std::string x;
    while (f >> x) t.push_back(x);
    if (t.size() >= 2) ids.push_back(t[t.size() - 2] + " " + t[t.size() - 1]);
  }
  return ids;
}

class Population : public ::testing::TestWithParam<PopCase> {};

TEST_P(Population, RecordsFiniteOneBlockPerSystemFewErrorLines) {
  const PopCase& c = GetParam();
  const std::string dir = make_temp_dir(std::string("evolution-") + c.name);
  ASSERT_FALSE(dir.empty());
  write_file(dir, "param.in", "SET idum -2024\nSET num_tested " + std::to_string(NSYS) + "\n" + c.param);
  const run_result r = run_binpop(dir, {});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string err = read_file(dir, "error.dat");
  std::string data[3];
  for (int i = 0; i < 3; i++) data[i] = read_file(dir, "data" + std::to_string(i) + ".dat");
  remove_dir(dir);

  for (int i = 0; i < 3; i++) {
    const std::vector<std::string> bad = non_finite_fields(data[i]);
    EXPECT_TRUE(bad.empty()) << "data" << i << ".dat: " << bad.size() << " fields such as " << bad[0];
  }
  EXPECT_LT(line_count(err), NSYS) << err.substr(0, 2000);

  if (std::string(c.param).empty()) {
    // Default output mode 3: one block per double compact object, never two for one system.
    const std::vector<std::string> ids = dco_block_ids(data[0]);
    EXPECT_FALSE(ids.empty());
    const std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Evolution, Population, ::testing::ValuesIn(pop_cases),
                         [](const ::testing::TestParamInfo<PopCase>& i) { return std::string(i.param.name); });

}  // namespace
#endif  // BINPOP_GOLDEN_SMALL
