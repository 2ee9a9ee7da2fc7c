// Golden records: fixed-seed populations in several output modes and with non-default physics,
// and the two single-system trace modes, compared byte for byte (by SHA-256) with committed
// digests. Any change to a record, an "error.dat" line or a trace line fails here; a change
// that means to move results regenerates the digests with BINPOP_GOLDEN_UPDATE=1 and says why.
// Every case's records also pass the record checker: the digests guard possible records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/record_check.h"
#include "support/sha256.h"

namespace {

struct GoldenCase {
  const char* name;
  const char* param;             // "param.in": a fixed idum always (even the four-argument
                                 // mode draws the orientation and kicks from the run's seed)
  std::vector<std::string> args;  // command line
  bool population;               // digests of the run's files; otherwise of its trace
};

const GoldenCase golden_cases[] = {
    {"default_m777", "SET idum -777\nSET num_tested 300\n", {}, true},
    {"mode8_m3", "SET idum -3\nSET num_tested 100\nSET OUTPUT 8\n", {}, true},
    {"mode9_m123456", "SET idum -123456\nSET num_tested 80\nSET OUTPUT 9\n", {}, true},
    {"physics_m4242",
     "SET idum -4242\nSET num_tested 60\nSET OUTPUT 8\nSET REMNANT 1\nSET WIND 1\nSET XEdd 1\n"
     "SET MERGERS 1\nSET ZZ 0.002\nSET BHSPIN 1\n",
     {}, true},
    // Mergers evolved on, with the merged-away stars, merger products that are neutron stars
    // above Mmaxns (system 12390) and products of two main-sequence stars (system 3641).
    {"mergers_m4242", "SET idum -4242\nSET num_tested 200\nSET OUTPUT 8\nSET hub_val 10\nSET MERGERS 1\n", {}, true},
    {"trace_seed_m777_3414", "", {"-777", "3414"}, false},
    {"trace_seed_m3_10620", "SET OUTPUT 8\n", {"-3", "10620"}, false},
    {"trace_system_20_15", "SET idum -20\n", {"20", "15", "300", "0.1"}, false},
    {"trace_system_60_30", "SET idum -60\nSET ZZ 0.001\n", {"60", "30", "2000", "0.4"}, false},
};

// The library's own lines in "stderr.txt" carry a clock and a process id; the program's error
// lines of the trace modes are the rest.
std::string own_stderr_lines(const std::string& text) {
  std::istringstream in(text);
  std::string line, kept;
  while (std::getline(in, line)) {
    const bool library = line.size() > 10 && line[2] == ':' && line[5] == ':' && line[8] == ' ' && line[9] == '(';
    if (!library) kept += line + "\n";
  }
  return kept;
}

// "name digest" lines of what a case produced, in a fixed order.
std::string digests_of(const GoldenCase& c, const std::string& dir, const run_result& r) {
  std::string lines;
  auto add = [&](const std::string& what, const std::string& bytes) {
    lines += what + " " + sha256_hex(bytes) + "\n";
  };
  if (c.population) {
    for (const char* f : {"data0.dat", "data1.dat", "data2.dat", "error.dat"}) add(f, read_file(dir, f));
    add("stdout", r.out);
  } else {
    add("stdout", r.out);
    add("stderr", own_stderr_lines(read_file(dir, "stderr.txt")) + r.err);
  }
  return lines;
}

std::string digest_path(const GoldenCase& c) {
  return std::string(BINPOP_SOURCE_DIR) + "/tests/run/golden/" + c.name + ".sha256";
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputsMatchTheCommittedDigests) {
  const GoldenCase& c = GetParam();
  const std::string dir = make_temp_dir(std::string("golden-") + c.name);
  ASSERT_FALSE(dir.empty());
  if (*c.param) write_file(dir, "param.in", c.param);
  const run_result r = run_binpop(dir, c.args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string got = digests_of(c, dir, r);
  const records_report check = check_records(dir, c.population ? 0 : 1);
  EXPECT_TRUE(check.faults.empty()) << faults_text(check);
  remove_dir(dir);

  const char* update = std::getenv("BINPOP_GOLDEN_UPDATE");
  if (update && *update == '1') {
    std::ofstream(digest_path(c), std::ios::binary) << got;
    return;
  }
  std::ifstream f(digest_path(c), std::ios::binary);
  ASSERT_TRUE(f.good()) << "no committed digests at " << digest_path(c);
  std::stringstream want;
  want << f.rdbuf();
  EXPECT_EQ(got, want.str()) << "outputs of " << c.name << " changed";
}

// The cases this build registers: the sanitizer build (BINPOP_GOLDEN_SMALL) leaves out the
// population cases, which would take it far too long, rather than report them skipped.
std::vector<GoldenCase> cases_of_this_build() {
  std::vector<GoldenCase> v;
  for (const GoldenCase& c : golden_cases) {
#ifdef BINPOP_GOLDEN_SMALL
    if (c.population) continue;
#endif
    v.push_back(c);
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Records, Golden, ::testing::ValuesIn(cases_of_this_build()),
                         [](const ::testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

// The digest itself, on the standard's test vectors and across the padding boundaries.
TEST(Sha256, KnownVectors) {
  struct Case { std::string in; const char* want; };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.in), c.want) << c.in.size() << " bytes";
}

}  // namespace
