// Golden records: fixed-seed populations in several output modes and with non-default physics,
// and the two single-system trace modes, compared byte for byte (by SHA-256) with committed
// digests. Any change to a record, an "error.dat" line or a trace line fails here. Every case's
// records also pass the record checker: the digests guard possible records.
//
// The digests belong to one records version (run/recversion.h): "records_version.txt" beside
// them names it with a digest of all the digest files, and the test fails when either no longer
// agrees. A change that means to move results moves RECORDS_VERSION up and then regenerates the
// digests and that file with BINPOP_GOLDEN_UPDATE=1 (GoldenVersion.MovesWithTheDigests runs every
// case and writes them all); the update refuses to write changed digests under a version that did
// not move, so that no release of other records ever takes up another's checkpoint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/recversion.h"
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

const std::string golden_dir = std::string(BINPOP_SOURCE_DIR) + "/tests/run/golden/";

std::string digest_path(const GoldenCase& c) { return golden_dir + c.name + ".sha256"; }

std::string read_whole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

bool updating() {
  const char* update = std::getenv("BINPOP_GOLDEN_UPDATE");
  return update != nullptr && *update == '1';
}

// The runs of the cases, as many at a time as the test has cores: each case's digests, its
// records checked.
std::vector<std::string> digests_of_runs(const std::vector<GoldenCase>& cases) {
  std::vector<std::string> dirs;
  std::vector<run_job> jobs;
  for (const GoldenCase& c : cases) {
    dirs.push_back(make_temp_dir(std::string("golden-") + c.name));
    if (*c.param) write_file(dirs.back(), "param.in", c.param);
    jobs.push_back({dirs.back(), c.args});
  }
  const std::vector<run_result> results = run_jobs(jobs, 0);
  std::vector<std::string> got;
  for (size_t i = 0; i < cases.size(); ++i) {
    const GoldenCase& c = cases[i];
    EXPECT_EQ(results[i].status, 0) << c.name << ": " << results[i].err;
    got.push_back(digests_of(c, dirs[i], results[i]));
    const records_report check = check_records(dirs[i], c.population ? 0 : 1);
    EXPECT_TRUE(check.faults.empty()) << c.name << ": " << faults_text(check);
    remove_dir(dirs[i]);
  }
  return got;
}

// What "records_version.txt" says: "records version V" and "digests D", D the SHA-256 of the
// digest files of every case, each as its name, a newline and its content, in the order of the
// cases.
struct version_file {
  int version;          // 0: no such file or line
  std::string digests;  // of the digest files when the version was moved
};
const std::string version_path = golden_dir + "records_version.txt";

version_file read_version_file() {
  std::istringstream in(read_whole(version_path));
  version_file v = {0, std::string()};
  std::string w1, w2;
  in >> w1 >> w2 >> v.version;
  if (w1 != "records" || w2 != "version") v.version = 0;
  in >> w1 >> v.digests;
  if (w1 != "digests") v.digests.clear();
  return v;
}

std::string digest_of_digest_files() {
  std::string all;
  for (const GoldenCase& c : golden_cases) all += std::string(c.name) + "\n" + read_whole(digest_path(c));
  return sha256_hex(all);
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputsMatchTheCommittedDigests) {
  // An update writes the digests of every case at once, with their version (below).
  if (updating()) return;
  const GoldenCase& c = GetParam();
  const std::string got = digests_of_runs({c})[0];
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

// The committed digests are those of the records version of the code: a commit that moves a
// digest moves RECORDS_VERSION too, and the update (BINPOP_GOLDEN_UPDATE=1) writes changed
// digests only under a version moved past the one they were made under.
TEST(GoldenVersion, MovesWithTheDigests) {
  const version_file v = read_version_file();
  ASSERT_NE(v.version, 0) << "no records version in " << version_path;
  if (!updating()) {
    EXPECT_EQ(v.version, RECORDS_VERSION)
        << "RECORDS_VERSION (run/recversion.h) is " << RECORDS_VERSION << ", the golden digests are of records version "
        << v.version << ": update them with BINPOP_GOLDEN_UPDATE=1";
    EXPECT_EQ(v.digests, digest_of_digest_files())
        << "the golden digests changed but " << version_path << " still names them for records version " << v.version
        << ": move RECORDS_VERSION (run/recversion.h) up and update with BINPOP_GOLDEN_UPDATE=1";
    return;
  }
  const std::vector<GoldenCase> cases = cases_of_this_build();
  const std::vector<std::string> got = digests_of_runs(cases);
  ASSERT_FALSE(testing::Test::HasFailure());
  std::string changed;
  for (size_t i = 0; i < cases.size(); ++i)
    if (got[i] != read_whole(digest_path(cases[i]))) changed += std::string(" ") + cases[i].name;
  if (RECORDS_VERSION <= v.version) {
    // Not moved: the digests must stand as they are.
    ASSERT_TRUE(changed.empty()) << "the records of" << changed << " changed, but RECORDS_VERSION is still "
                                 << RECORDS_VERSION << " (the digests are of version " << v.version
                                 << "): move it up in run/recversion.h, then update again; nothing was written";
    ASSERT_EQ(RECORDS_VERSION, v.version) << "RECORDS_VERSION moved back below " << v.version;
    ASSERT_EQ(v.digests, digest_of_digest_files()) << version_path << " does not name the committed digests";
    return;
  }
  for (size_t i = 0; i < cases.size(); ++i) std::ofstream(digest_path(cases[i]), std::ios::binary) << got[i];
  std::ofstream(version_path, std::ios::binary)
      << "records version " << RECORDS_VERSION << "\ndigests " << digest_of_digest_files() << "\n";
  std::printf("golden digests of records version %d written; changed:%s\n", RECORDS_VERSION,
              changed.empty() ? " none" : changed.c_str());
}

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
