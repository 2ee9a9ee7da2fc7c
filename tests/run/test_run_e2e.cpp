// The program end to end, each run in a fresh directory with a fixed seed: population runs
// with their checkpoints and final cleaning, the seed check, the start-up checks of
// parameters and command lines, and the single-system and mass-counting modes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "run/checkpoint.h"
#include "run/cprecord.h"
#include "run/params.h"
#include "run/recversion.h"
#include "run/runctl.h"
#include "run/runctl_detail.h"
#include "run/runstate.h"
#include "support/cpfiles.h"
#include "support/e2e.h"
#include "support/record_check.h"

namespace {

const char* const FATAL_SEED =
    "Not only Numerical Recipes run-time error...\n"
    "at start: idum must be negative and smaller then -1000000!\n\n"
    "...now exiting to system...\n";

// Standard error of a run: before the library starts it is the process's own, after that
// the library's "stderr.txt".
std::string all_stderr(const std::string& dir, const run_result& r) { return r.err + read_file(dir, "stderr.txt"); }

std::vector<std::string> lines_starting(const std::string& log, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& m : log_messages(log))
    if (m.rfind(prefix, 0) == 0) out.push_back(m);
  return out;
}

// The j of a "making checkpoint: j: %d; iidd: %lld" message, or -1 when it has another form.
int checkpoint_j(const std::string& m) {
  int j = -1;
  long long iidd = -1;
  char tail = 0;
  if (std::sscanf(m.c_str(), "making checkpoint: j: %d; iidd: %lld%c", &j, &iidd, &tail) != 2 || iidd < 0) return -1;
  return j;
}

// The j of every "making checkpoint: " message of a log, in order.
std::vector<int> checkpoints_made(const std::string& log) {
  std::vector<int> js;
  for (const std::string& m : lines_starting(log, "making checkpoint: ")) js.push_back(checkpoint_j(m));
  return js;
}

void expect_no_checkpoint_files(const std::string& dir) {
  for (const char* name : {"data0.tmp", "data1.tmp", "data2.tmp", "error.tmp", "checkpoint.dat",
                           "checkpoint.sizes", "checkpoint.dat.new", "checkpoint.sizes.new"})
    EXPECT_FALSE(file_exists(dir, name)) << name;
}

// Number of "%d " tokens that make up the whole line, or -1 when it has another form.
int counter_tokens(const std::string& line) {
  int k = 0;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = i;
    if (j < line.size() && line[j] == '-') ++j;
    const size_t digits = j;
    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
    if (j == digits || j >= line.size() || line[j] != ' ') return -1;
    i = j + 1;
    ++k;
  }
  return k;
}

// The single-system summary ends the standard output (the step trace comes before it): the
// final state, the flags, the Darwin count and the three supernova counter rows, 20 stripped
// and then 20 envelope-retaining and 20 direct-collapse counters on one line.
void expect_summary(const std::string& out) {
  const size_t at = out.rfind("\n t: ");
  ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
  std::vector<std::string> lines;
  for (size_t i = at + 1; i < out.size();) {
    const size_t e = out.find('\n', i);
    ASSERT_NE(e, std::string::npos) << "summary must end in a newline";
    lines.push_back(out.substr(i, e - i));
    i = e + 1;
  }
  ASSERT_EQ(lines.size(), 5u) << out.substr(at);
  double t, Ma, Mb, Ra, Rb, a, e;
  int Ka, Kb, i1, i2, i3, i4, i5, end = -1;
  EXPECT_EQ(std::sscanf(lines[0].c_str(), " t: %lf, Ma: %lf, Mb: %lf, Ra: %lf, Rb: %lf, a: %lg, e: %lf, Ka: %d, Kb: %d%n",
                        &t, &Ma, &Mb, &Ra, &Rb, &a, &e, &Ka, &Kb, &end),
            9)
      << lines[0];
  EXPECT_EQ(end, static_cast<int>(lines[0].size())) << lines[0];
  char want[256];
  std::snprintf(want, sizeof want, " t: %.1f, Ma: %.3f, Mb: %.3f, Ra: %f, Rb: %f, a: %g, e: %f, Ka: %d, Kb: %d", t,
                Ma, Mb, Ra, Rb, a, e, Ka, Kb);
  EXPECT_EQ(lines[0], want);
  end = -1;
  EXPECT_EQ(std::sscanf(lines[1].c_str(), " mtflag1a: %d, mtflag1b: %d, mtflag1ab: %d, flagbra: %d, flagbrb: %d%n", &i1,
                        &i2, &i3, &i4, &i5, &end),
            5)
      << lines[1];
  EXPECT_EQ(end, static_cast<int>(lines[1].size())) << lines[1];
  std::snprintf(want, sizeof want, " mtflag1a: %d, mtflag1b: %d, mtflag1ab: %d, flagbra: %d, flagbrb: %d", i1, i2, i3,
                i4, i5);
  EXPECT_EQ(lines[1], want);
  end = -1;
  EXPECT_EQ(std::sscanf(lines[2].c_str(), " darwin: %d%n", &i1, &end), 1) << lines[2];
  EXPECT_EQ(lines[2], " darwin: " + std::to_string(i1));
  EXPECT_EQ(counter_tokens(lines[3]), 20) << lines[3];
  EXPECT_EQ(counter_tokens(lines[4]), 40) << lines[4];
}

struct temp_dir {
  std::string path;
  explicit temp_dir(const char* tag) : path(make_temp_dir(tag)) {}
  ~temp_dir() { remove_dir(path); }
};

// Time limits that only guard against a hang, far above what a slow machine needs in the
// sanitizer build: for a run that ends at start, and for a population run of a few thousand
// short systems.
constexpr double START_GUARD = 120;
constexpr double RUN_GUARD = 1200;

}  // namespace

TEST(RunE2E, TwoSystemsCheckpointAndCleanWithTheLowestSeed) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET idum -1000000\nSET num_tested 2\n");
  const run_result r = run_binpop(d.path, {});
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string log = read_file(d.path, "log.txt");
  EXPECT_EQ(lines_starting(log, "records version "),
            std::vector<std::string>{"records version " + std::to_string(RECORDS_VERSION)});
  EXPECT_EQ(lines_starting(log, "idum: "), std::vector<std::string>{"idum: -1000000; num_tested: 2"});
  const std::vector<std::string> cps = lines_starting(log, "making checkpoint: ");
  ASSERT_EQ(cps.size(), 1u);
  EXPECT_EQ(checkpoint_j(cps[0]), 1) << cps[0];
  EXPECT_EQ(lines_starting(log, "cleaning checkpoints").size(), 2u);  // at start and at the end
  EXPECT_EQ(lines_starting(log, "PROGRAM END ").size(), 1u);
  // Start and end carry the ctime date (24 characters and its newline); the end line's
  // second clock counts from the moment taken just before it.
  const std::vector<std::string> start = lines_starting(log, "PROGRAM START: ");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].size(), 15u + 24u) << start[0];
  const size_t end = log.find("PROGRAM END ");
  ASSERT_GE(end, 9u);
  const std::string clock2 = log.substr(end - 9, 9);
  EXPECT_TRUE(clock2 == "00:00:00 " || clock2 == "00:00:01 ") << clock2;
  EXPECT_EQ(log.size() - end, 12u + 25u) << log.substr(end);
  for (const char* f : {"data0.dat", "data1.dat", "data2.dat", "error.dat"}) EXPECT_TRUE(file_exists(d.path, f)) << f;
  expect_no_checkpoint_files(d.path);
}

TEST(RunE2E, CheckpointsOf2500Systems) {
  temp_dir d("e2e");
  // A short evolution time keeps each system cheap; only the checkpoints are counted.
  write_file(d.path, "param.in", "SET idum -777\nSET num_tested 2500\nSET hub_val 0.1\n");
  const run_result r = run_binpop(d.path, {});
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string log = read_file(d.path, "log.txt");
  EXPECT_EQ(checkpoints_made(log), (std::vector<int>{1000, 2000, 2499}));
  expect_no_checkpoint_files(d.path);
}

// A start that cannot be carried out whole (here: an output to remove that is a directory with a
// file in it) ends with a file error before it changes any file (it used to remove the other
// outputs first); once the directory is gone the run goes on.
TEST(RunE2E, RestartAfterTheLastCheckpointStillCleans) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET idum -5\nSET num_tested 2\n");
  write_program_checkpoint(d.path, 1, 8, -5, {"rec 0\n", "", "", "err 0\n"});
  // An append cut after the checkpoint.
  write_file(d.path, "data0.tmp", "rec 0\nrec 1 cut");
  write_file(d.path, "data0.dat", "rec 1 cut short\n");
  write_file(d.path, "error.dat", "err 1\n");
  write_file(d.path, "data1.dat", "rec 1\n");
  ASSERT_EQ(::mkdir((d.path + "/data2.dat").c_str(), 0755), 0);
  write_file(d.path + "/data2.dat", "kept", "a file of the user\n");
  const auto files_now = [&d] {
    std::vector<std::string> files;
    for (const char* f : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp", "data0.dat", "error.dat",
                          "data1.dat", "data2.dat/kept"})
      files.push_back(read_file(d.path, f));
    return files;
  };
  const std::vector<std::string> files = files_now();
  const run_result refused = run_binpop(d.path, {}, START_GUARD);
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find("file error: cannot remove \"data2.dat\": Directory not empty\n"), std::string::npos)
      << refused.err;
  EXPECT_EQ(files_now(), files);
  std::remove((d.path + "/data2.dat/kept").c_str());
  ASSERT_EQ(::rmdir((d.path + "/data2.dat").c_str()), 0);
  const run_result r = run_binpop(d.path, {});
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  EXPECT_EQ(read_file(d.path, "data0.dat"), "rec 0\n");
  EXPECT_EQ(read_file(d.path, "error.dat"), "err 0\n");
  EXPECT_EQ(read_file(d.path, "data1.dat"), "");
  expect_no_checkpoint_files(d.path);
  EXPECT_TRUE(lines_starting(read_file(d.path, "log.txt"), "making checkpoint").empty());
}

// Three arguments also run a population run. An accumulator of a data file left from another
// run goes with the run's own files (it used to survive the run and make every later
// single-system run in the directory take it for a population run's), and so do the data files
// of another run, here of an interrupted run of OUTPUT 8 whose checkpoint files were removed by
// hand (they used to stand beside this run's completion record as if they were its records).
TEST(RunE2E, OutputZeroOpensNoDataFile) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET idum -5\nSET num_tested 2\nSET OUTPUT 0\n");
  write_file(d.path, "data1.tmp", "of another run\n");
  for (const char* f : {"data0.dat", "data1.dat", "data2.dat"}) write_file(d.path, f, "partial, of another run\n");
  const run_result r = run_binpop(d.path, {"5", "4", "100"});
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  EXPECT_TRUE(file_exists(d.path, "error.dat"));
  for (const char* f : {"data0.dat", "data1.dat", "data2.dat"}) EXPECT_FALSE(file_exists(d.path, f)) << f;
  expect_no_checkpoint_files(d.path);
  const std::string log = read_file(d.path, "log.txt");
  EXPECT_EQ(lines_starting(log, "making checkpoint: ").size(), 1u);
  const size_t started = log.find("idum: -5; num_tested: 2");
  ASSERT_NE(started, std::string::npos);
  EXPECT_EQ(log.find("data0", started), std::string::npos) << log;
  // A single system there afterwards writes its own "error.dat" (OUTPUT 0: no data file).
  std::remove((d.path + "/finished.dat").c_str());
  std::remove((d.path + "/error.dat").c_str());
  const run_result one = run_binpop(d.path, {"5", "4", "100", "0"}, START_GUARD);
  EXPECT_EQ(one.status, 0) << all_stderr(d.path, one);
  EXPECT_EQ(one.err.find("records of this system not written"), std::string::npos) << one.err;
  EXPECT_TRUE(file_exists(d.path, "error.dat"));
}

TEST(RunE2E, EarlyExits) {
  struct Case {
    const char* param;
    std::vector<std::string> args;
    int status;
    const char* stderr_has;   // nullptr: not checked
    bool fatal_seed;          // error.dat holds the seed-check text
  };
  const Case cases[] = {
      {"SET idum 0\n", {}, 1, nullptr, true},
      {"SET idum -1000001\n", {}, 1, nullptr, true},
      {"SET idum 5\n", {}, 1, "invalid parameter: idum = 5: the seed must be from -1000000 to -1\n", true},
      // Seeds beyond 32 bits used to wrap into the legal -1 (atoi of -4294967297 and 4294967295).
      {"SET idum -4294967297\n", {}, 1, nullptr, true},
      {"SET idum 4294967295\n", {}, 1, nullptr, true},
      // The refusal shows the seed as written, not the 32-bit value it was held to.
      {"SET idum 2147483648\n", {}, 1,
       "invalid parameter: idum = 2147483648: the value does not fit into a 32-bit integer (the seed must be from "
       "-1000000 to -1)\n",
       true},
      {"SET idum -99999999999\n", {}, 1, "invalid parameter: idum = -99999999999: the value does not fit", true},
      // 4294967297 wrapped into one system.
      {"SET idum -5\nSET num_tested 4294967297\n", {}, 2, "invalid parameter: num_tested = 4294967297: ", false},
      {"SET idum -5\nSET MB 4\n", {}, 2, "invalid parameter: MB = 4: the magnetic-braking law must be 1, 2 or 3\n",
       false},
      {"SET idum -5\nSET XEdd 3\n", {"5", "4", "100", "0"}, 2, "invalid parameter: XEdd = 3: ", false},
      {"SET idum -5\nSET BINARY_FRACTION 99999999999\n", {"calculateMass"}, 2,
       "invalid parameter: BINARY_FRACTION = 99999999999: the value does not fit into a 32-bit integer (a switch must be an "
       "integer from -2147483648 to 2147483647)\n",
       false},
      // A single system in a directory without a population run's files: the fatal text goes
      // to its own "error.dat", as in a population run.
      {"SET idum 0\n", {"5", "4", "100", "0"}, 1, nullptr, true},
      {"SET idum -1000001\n", {"calculateMass"}, 1, FATAL_SEED, false},  // mass counting: no file of its own
      // A re-run takes the seeds the generator takes, and says so: its own message alone (the
      // fatal text of the seed of "param.in" does not belong to it), status 1.
      {"SET idum -5\n", {"-161803399", "0"}, 1,
       "invalid argument: idum = -161803399: the seed of a re-run must be from -161803398 to 161803398\n", false},
      {"SET idum -5\n", {"161803399", "3"}, 1, "invalid argument: idum = 161803399: the seed of a re-run must be ",
       false},
      {"SET idum -5\n", {"-2147483648", "3"}, 1, "invalid argument: idum = -2147483648: the seed of a re-run must be ",
       false},
      {"SET idum -5\n", {"99999999999999999999", "3"}, 1,
       "invalid argument: idum = 99999999999999999999: the seed of a re-run must be ", false},
      {"SET MERGERS_OUTPUT_num 4\n", {}, 10, "Wrong output file number for MERGERS_OUTPUT_num (4)!!!\n", false},
      {"SET idum -5\nSET ZZ 0\n", {}, 2, "invalid parameter: ZZ = 0: the metallicity must be from 0.0001 to 0.06\n",
       false},
      // Values that used to hang the evolution: every radius trial rejected, the helium-giant
      // driver spinning on NaN masses, a wide double compact object stepped 100 Myr at a time
      // for 1e308 Myr. Each is refused at once.
      {"SET idum -5\nSET maxdR 0\n", {}, 2, "invalid parameter: maxdR = 0: a relative radius change must be from 0.0001 to 1\n",
       false},
      {"SET idum -5\nSET maxdR -0.01\n", {}, 2, "invalid parameter: maxdR = -0.01: ", false},
      {"SET idum -5\nSET WIND2 nan\n", {}, 2, "invalid parameter: WIND2 = nan: the wind multiplier must be from 0 to 1e8\n",
       false},
      {"SET idum -5\nSET WIND2 inf\n", {}, 2, "invalid parameter: WIND2 = inf: ", false},
      {"SET idum -5\nSET hub_val 1e308\n", {}, 2,
       "invalid parameter: hub_val = 1e308: the evolution time (Myr) must be a number at most 1e6\n", false},
      {"SET idum -5\nSET Mmaxb nan\n", {"calculateMass"}, 2, "invalid parameter: Mmaxb = nan: ", false},
      {"SET idum -5\nSET REMNANT 9\n", {"5", "4", "100", "0"}, 2, "invalid parameter: REMNANT = 9", false},
      {"", {"abc", "5"}, 2, "invalid argument: idum = abc: not an integer\n", false},
      {"", {"-5", "7x"}, 2, "invalid argument: iidd = 7x: not an integer\n", false},
      {"", {"-5", "-1"}, 2, "invalid argument: iidd = -1: a draw count must not be negative\n", false},
      {"", {"-5", "1000000000001"}, 2,
       "invalid argument: iidd = 1000000000001: a draw count must be at most 1000000000000\n", false},
      {"", {"x", "4", "100", "0"}, 2, "invalid argument: Ma = x: not a finite number\n", false},
      {"", {"5", "0", "100", "0"}, 2, "invalid argument: Mb = 0: a mass must be from 0.001 to 200 (Msun)\n", false},
      {"", {"5", "4", "-100", "0"}, 2, "invalid argument: a = -100: a separation must be from 0.001 to 1e9 (Rsun)\n",
       false},
      // Values far outside anything the fits and the orbit represent: inf and NaN periods and
      // spins, with status 0.
      {"", {"1e308", "4", "100", "0"}, 2, "invalid argument: Ma = 1e308: a mass must be from 0.001 to 200 (Msun)\n",
       false},
      // Above 200 Msun the fits swell a star past every radius a default population reaches (a
      // star of 650 Msun at Z = 0.02 to 2.7e5 Rsun): the bound of Mmaxa.
      {"", {"5", "201", "100", "0"}, 2, "invalid argument: Mb = 201: a mass must be from 0.001 to 200 (Msun)\n",
       false},
      {"", {"650", "4", "100", "0"}, 2, "invalid argument: Ma = 650: a mass must be from 0.001 to 200 (Msun)\n",
       false},
      {"", {"5", "4", "1e-300", "0"}, 2,
       "invalid argument: a = 1e-300: a separation must be from 0.001 to 1e9 (Rsun)\n", false},
      {"", {"5", "4", "1e300", "0"}, 2, "invalid argument: a = 1e300: a separation must be from 0.001 to 1e9 (Rsun)\n",
       false},
      {"", {"5", "4", "100", "1"}, 2, "invalid argument: e = 1: must be at least 0 and below 1\n", false},
      {"", {"5", "4", "100", "-0.1"}, 2, "invalid argument: e = -0.1: must be at least 0 and below 1\n", false},
      {"", {"5", "4", "100", "nan"}, 2, "invalid argument: e = nan: not a finite number\n", false},
      {"", {"5", "4", "1e400", "0"}, 2, "invalid argument: a = 1e400: not a finite number\n", false},
      {"", {"5", "4", "", "0"}, 2, "invalid argument: a = : not a finite number\n", false},
  };
  for (const Case& c : cases) {
    std::string trace = c.param;
    for (const std::string& a : c.args) trace += " [" + a + "]";
    SCOPED_TRACE(trace);
    temp_dir d("e2e");
    write_file(d.path, "param.in", c.param);
    const run_result r = run_binpop(d.path, c.args, START_GUARD);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    if (c.stderr_has != nullptr) {
      EXPECT_NE(all_stderr(d.path, r).find(c.stderr_has), std::string::npos) << all_stderr(d.path, r);
    }
    const std::vector<std::string> log = log_messages(read_file(d.path, "log.txt"));
    if (c.status == 10) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), "PARAMIN: MERGERS_OUTPUT_num = 4");  // nothing logged after it
    }
    if (c.status == 1 && c.args.size() != 2) {  // a bad seed of "param.in" ends before its log line
      for (const std::string& m : log) EXPECT_NE(m.rfind("idum: ", 0), 0u) << m;
    }
    if (c.status == 1 && c.args.size() == 2) {  // a re-run seed: its own message alone
      EXPECT_EQ(all_stderr(d.path, r).find("Not only Numerical Recipes"), std::string::npos) << all_stderr(d.path, r);
      std::string says = c.stderr_has;
      if (says.back() == '\n') says.pop_back();
      EXPECT_EQ(lines_starting(read_file(d.path, "log.txt"), says).size(), 1u);
    }
    if (c.fatal_seed) {
      EXPECT_EQ(read_file(d.path, "error.dat"), FATAL_SEED);
    } else {
      EXPECT_FALSE(file_exists(d.path, "error.dat"));
    }
    // Every case ends before the data files are opened.
    for (const char* f : {"data0.dat", "data1.dat", "data2.dat"}) EXPECT_FALSE(file_exists(d.path, f)) << f;
    EXPECT_FALSE(file_exists(d.path, "boinc_finish_called"));
    expect_no_checkpoint_files(d.path);
    if (c.status == 2 && c.args.size() != 0 && std::string(c.param).empty()) {
      EXPECT_FALSE(file_exists(d.path, "log.txt"));  // refused before anything started
    }
    if (std::string(c.stderr_has ? c.stderr_has : "").rfind("invalid parameter", 0) == 0) {
      EXPECT_NE(read_file(d.path, "log.txt").find(c.stderr_has), std::string::npos);
    }
  }
}

// The single-system modes write their own records, as a population run does: the re-run of a
// system whose population record is a double-compact-object block writes that block (it used
// to write none, and its error lines went to the standard error). Beside a population run's
// files, interrupted or finished, they leave every file as it is and say so on the terminal,
// and still print their trace; their error lines then go to the terminal (they used to go to the
// library's "stderr.txt" of the population's directory). They never read, write or remove a
// checkpoint.
TEST(RunE2E, SingleSystemModesWriteTheirOwnRecords) {
  // The system of seed -5 after 74773 draws, with primaries of 20 Msun and more, ends as a
  // double compact object; its population record is a block of ten lines and an empty one. At
  // ZZ 0.04 it writes one error line.
  const char* const param = "SET Mmina 20\nSET Mminb 15\nSET ZZ 0.04\n";
  const char* const error_line = "error: in Ragbf() radius -8145.31 not positive for M=33.6459 L=360686 Z=0.04: R_TMS "
                                 "used, iidd_old: 74773\n";
  const std::vector<std::string> rerun = {"-5", "74773"}, four = {"5", "4", "100", "0"};
  const std::vector<std::pair<const char*, const char*>> interrupted = {
      {"checkpoint.dat", "1000 4004 0  1 "},
      {"checkpoint.sizes", "1000 4004 4 0 0 0\n-1 0 0 0 0 0\n"},
      {"data0.tmp", "acc\n"},
      {"data0.dat", "records after the checkpoint\n"},
      {"error.dat", "errors after the checkpoint\n"}};
  const std::vector<std::pair<const char*, const char*>> finished = {
      {"finished.dat", "999 4004\n"}, {"data0.dat", "records of a finished run\n"}, {"data1.dat", ""},
      {"data2.dat", ""}, {"error.dat", "errors of a finished run\n"}};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<const char*, const char*>> files;
    const char* kept;  // the population file the run names; nullptr: it writes its records
  };
  const Case cases[] = {
      {"a re-run in an empty directory", rerun, {}, nullptr},
      {"four arguments in an empty directory", four, {}, nullptr},
      {"a re-run beside an interrupted population", rerun, interrupted, "checkpoint.dat"},
      {"four arguments beside an interrupted population", four, interrupted, "checkpoint.dat"},
      {"a re-run beside a finished population", rerun, finished, "finished.dat"},
      {"four arguments beside an accumulator left alone", four, {{"error.tmp", "e\n"}}, "error.tmp"},
  };
  std::vector<temp_dir> dirs;
  dirs.reserve(sizeof cases / sizeof cases[0]);
  std::vector<run_job> jobs;
  for (const Case& c : cases) {
    dirs.emplace_back("e2e");
    write_file(dirs.back().path, "param.in", param);
    for (const auto& f : c.files) write_file(dirs.back().path, f.first, f.second);
    jobs.push_back({dirs.back().path, c.args});
  }
  const std::vector<run_result> results = run_jobs(jobs, 600);
  for (size_t i = 0; i < dirs.size(); ++i) {
    const Case& c = cases[i];
    const std::string& dir = dirs[i].path;
    const run_result& r = results[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(r.status, 0) << all_stderr(dir, r);
    expect_summary(r.out);
    const std::string log = read_file(dir, "log.txt");
    for (const char* none : {"checkpoint", "reading checkpoint", "making checkpoint", "no checkpoint", "cleaning"})
      EXPECT_TRUE(lines_starting(log, none).empty()) << none << "\n" << log;
    if (c.kept == nullptr) {
      for (const char* f : {"error.dat", "data0.dat", "data1.dat", "data2.dat"}) EXPECT_TRUE(file_exists(dir, f)) << f;
      expect_no_checkpoint_files(dir);
      if (c.args == rerun) {
        const std::string block = read_file(dir, "data0.dat");
        EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 11) << block;
        EXPECT_NE(block.find(" -5 74773\n"), std::string::npos) << block;
        EXPECT_EQ(block.substr(block.size() - 2), "\n\n");
        EXPECT_EQ(read_file(dir, "error.dat"), error_line);
      }
      continue;
    }
    if (c.args == rerun) {
      EXPECT_NE(r.err.find(error_line), std::string::npos) << r.err;
      EXPECT_EQ(read_file(dir, "stderr.txt").find("error: "), std::string::npos);
    }
    for (const auto& f : c.files) EXPECT_EQ(read_file(dir, f.first), f.second) << f.first;
    for (const char* f : {"error.dat", "data0.dat", "data1.dat", "data2.dat"}) {
      bool laid_out = false;
      for (const auto& g : c.files) laid_out = laid_out || std::string(g.first) == f;
      if (!laid_out) {
        EXPECT_FALSE(file_exists(dir, f)) << f;
      }
    }
    const std::string says = "records of this system not written: this directory holds a population run (\"" +
                             std::string(c.kept) + "\"), whose files stay as they are";
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(lines_starting(log, says).size(), 1u) << log;
  }
}

TEST(RunE2E, TwoArgumentsReplayTheDrawCount) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET idum -5\n");
  const run_result r = run_binpop(d.path, {"-4242", "12345"});
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string log = read_file(d.path, "log.txt");
  EXPECT_EQ(lines_starting(log, "ARGS: "), std::vector<std::string>{"ARGS: idum: -4242; iidd: 12345"});
  expect_summary(r.out);
  EXPECT_FALSE(file_exists(d.path, "checkpoint.dat"));
}

TEST(RunE2E, CalculateMassWithNoSystemsPrintsZeroPercent) {
  temp_dir d("e2e");
  // Primaries of 0.5 to 0.9 Msun are only a range to count: the drawing runs over 0.08 to 150.
  // (num_tested 0 and below stop after the first pass as well.)
  write_file(d.path, "param.in", "SET idum -5\nSET num_tested 1\nSET Mmina 0.5\nSET Mmaxa 0.9\nSET Mminb 0.1\n");
  write_file(d.path, "data0.dat", "records of a finished run\n");
  const run_result r = run_binpop(d.path, {"calculateMass"});
  EXPECT_EQ(read_file(d.path, "data0.dat"), "records of a finished run\n");
  EXPECT_FALSE(file_exists(d.path, "error.dat"));
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  EXPECT_EQ(r.out.rfind("Calculating the total Mass\n0/1 (0%)  0/2147483647 (0%)  Mtot: 0\nMtot: ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nMtot_bin: "), std::string::npos) << r.out;
  expect_no_checkpoint_files(d.path);
}

TEST(RunE2E, RestartResumesAfterTheCheckpointWithTheDrawsReplayed) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET idum -5\nSET num_tested 2002\n");
  const std::string acc = "error: from systems 0 to 2000\n";
  write_program_checkpoint(d.path, 2000, 123456, -5, {"", "", "", acc});
  write_file(d.path, "error.dat", "error: from system 2001 before the interruption\n");
  const run_result r = run_binpop(d.path, {});
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string log = read_file(d.path, "log.txt");
  EXPECT_EQ(lines_starting(log, "checkpoint: "),
            (std::vector<std::string>{"checkpoint: istart: 2000; pp: 123456; n: 1",
                                      "checkpoint: seed -5 kept with the checkpoint",
                                      "checkpoint: random number generator initialised: 123456"}));
  EXPECT_EQ(checkpoints_made(log), std::vector<int>{2001});
  EXPECT_EQ(read_file(d.path, "error.dat").rfind("error: from systems 0 to 2000\n", 0), 0u);
  EXPECT_EQ(read_file(d.path, "error.dat").find("before the interruption"), std::string::npos);
  expect_no_checkpoint_files(d.path);
}

// One argument that is not exactly "calculateMass" runs a population run.
TEST(RunE2E, OneSystemWritesDirectly) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET idum -5\nSET num_tested 1\n");
  const run_result r = run_binpop(d.path, {"calculatemass"});
  EXPECT_EQ(r.out.find("Calculating"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string log = read_file(d.path, "log.txt");
  EXPECT_TRUE(lines_starting(log, "making checkpoint").empty());
  EXPECT_EQ(lines_starting(log, "cleaning checkpoints").size(), 1u);  // only the one at start
  EXPECT_TRUE(file_exists(d.path, "data0.dat"));
  expect_no_checkpoint_files(d.path);
}

// The clock seed always passes the seed check: at a whole multiple of 1000000 s the residue 0
// becomes -1000000 (it was 0, a refused run and the same again at its restart).
TEST(RunE2E, ClockSeed) {
  for (time_t t : {static_cast<time_t>(0), static_cast<time_t>(2000000), static_cast<time_t>(1766000000)}) {
    EXPECT_EQ(clock_seed(t), -1000000) << t;
    EXPECT_EQ(seed_is_valid(clock_seed(t)), 1);
  }
  EXPECT_EQ(clock_seed(1766000001), -1);
  EXPECT_EQ(clock_seed(1765000123), -123);
  EXPECT_EQ(clock_seed(1765999999), -999999);
  EXPECT_EQ(clock_seed(999999), -999999);
}

// A "param.in" that cannot be read as a parameter file ends the run as a file error, at once:
// an endless device or a pipe that nobody writes used to grow memory or hang the start.
TEST(RunE2E, UnreadableParamFileIsAFileError) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;  // lays out "param.in"
    const char* reason;
  };
  const Case cases[] = {
      {"directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }, "Is a directory"},
      {"endless zeros", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
       "not a regular file"},
      {"endless random bytes", [](const std::string& p) { return ::symlink("/dev/urandom", p.c_str()) == 0; },
       "not a regular file"},
      {"pipe without a writer", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
       "not a regular file"},
      {"larger than any real one",
       [](const std::string& p) {
         std::string big;
         while (big.size() <= (1u << 20)) big += "SET OUTPUT 8\n";
         FILE* f = std::fopen(p.c_str(), "w");
         const bool ok = f != nullptr && std::fwrite(big.data(), 1, big.size(), f) == big.size();
         return f != nullptr && std::fclose(f) == 0 && ok;
       },
       "larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir d("e2e");
    ASSERT_TRUE(c.make(d.path + "/param.in"));
    const run_result r = run_binpop(d.path, {}, START_GUARD);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 3) << all_stderr(d.path, r);
    const std::string log = read_file(d.path, "log.txt");
    EXPECT_EQ(lines_starting(log, std::string("file error: cannot read \"param.in\": ") + c.reason).size(), 1u) << log;
    EXPECT_TRUE(lines_starting(log, "idum: ").empty()) << log;  // no run with the clock seed
    for (const char* f : {"error.dat", "data0.dat", "data1.dat", "data2.dat", "finished.dat"})
      EXPECT_FALSE(file_exists(d.path, f)) << f;
  }
}

namespace {

const char* const OUTS[4] = {"data0.dat", "data1.dat", "data2.dat", "error.dat"};

// The outputs of a finished run in dir.
std::vector<std::string> outputs_of(const std::string& dir) {
  std::vector<std::string> out;
  for (const char* f : OUTS) out.push_back(read_file(dir, f));
  return out;
}

// Kills the run pid once the log after its first `from` bytes says the run ended (the final
// cleaning is done), during the sleep before the library's finish. False if that never came.
bool kill_at_end(int pid, const std::string& dir, size_t from) {
  for (int i = 0; i < RUN_GUARD * 200; ++i) {
    const std::string log = read_file(dir, "log.txt");
    if (log.size() > from && log.find("PROGRAM END", from) != std::string::npos) {
      ::kill(pid, SIGKILL);
      return wait_binpop(pid, dir).status == -1;
    }
    usleep(5000);
  }
  ::kill(pid, SIGKILL);
  wait_binpop(pid, dir);
  return false;
}

// An uninterrupted run of param in dir, the reference for a run under test: started at once, to
// go on beside the test's own run where the test may run two processes at a time, else run to
// its end first.
struct reference_run {
  std::string dir;
  int pid = -1;
  run_result result{-1, "", ""};
  reference_run(const std::string& d, const std::string& param) : dir(d) {
    write_file(dir, "param.in", param);
    if (run_slots() >= 2)
      pid = start_binpop(dir, {});
    else
      result = run_binpop(dir, {}, RUN_GUARD);
  }
  const run_result& wait() {
    if (pid > 0) result = wait_binpop(pid, dir, RUN_GUARD);
    pid = -1;
    return result;
  }
};

void expect_outputs(const std::string& dir, const std::vector<std::string>& want) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read_file(dir, OUTS[i]), want[i]) << OUTS[i];
}

const char* const SMALL_RUN = "SET idum -5\nSET num_tested 2\nSET hub_val 50\n";

}  // namespace

// Checkpoints that cannot be trusted: each is logged, told on the terminal and dropped, and the
// run starts from the first system, ending with the outputs of a run that never had a
// checkpoint.
TEST(RunE2E, UntrustedCheckpointsStartAfresh) {
  temp_dir ref("e2e");
  write_file(ref.path, "param.in", SMALL_RUN);
  struct Case {
    const char* checkpoint;  // nullptr: the program's checkpoint of system 5 of a larger run
    std::string sizes;       // empty: no "checkpoint.sizes"
    const char* data0_tmp;
    const char* why;         // the reason logged
    const char* data0_dat = nullptr;
  };
  const Case cases[] = {
      // As a kill in the next checkpoint's append leaves it, once its size record is lost: the
      // accumulator holds part of that append, the output all of it (the appended systems came
      // out twice, and the run ended normally).
      {"1 8 0  1 ", "", "rec 0\nrec 1\nre", "no size record \"checkpoint.sizes\": the accumulators cannot be verified",
       "rec 1\nrec 2\n"},
      {"1 -5 0  1 ", "", "acc\n", "draw count -5 outside 0 to 1000000000000"},
      {"1 -5 0 ", "", "acc\n", "draw count -5 outside 0 to 1000000000000"},
      {"1 1000000000001 0  1 ", "", "acc\n", "draw count 1000000000001 outside 0 to 1000000000000"},
      {"1 8 0  1 ", crafted_size_record(1, 8, {-6, 0, 0, 0}), "rec 0\n",
       "impossible size -6 of \"data0.tmp\" (it holds 6 bytes)"},
      {"1 8 0  1 ", crafted_size_record(1, 8, {100, 0, 0, 0}), "rec 0\n",
       "impossible size 100 of \"data0.tmp\" (it holds 6 bytes)"},
      // The oldest form of the size record of development builds: any six integers a line passed
      // (a checkpoint was resumed under other parameters, mixing two configurations in one set
      // of records); no form but this release's vouches for accumulators.
      {"1 8 0  1 ", "1 8 6 0 0 0\n-1 0 0 0 0 0\n", "rec 0\n",
       "\"checkpoint.sizes\" cannot be verified (cut short, edited or of an older form)"},
      // A checkpoint of a larger run (num_tested lowered since): not this run's records.
      {nullptr, "", "rec 0\n", "last system 5 is beyond num_tested 2"},
  };
  // The cases run side by side, as many as there are cores; each mostly waits in the end-of-run
  // sleep.
  const int N = sizeof cases / sizeof cases[0];
  std::vector<temp_dir> dirs;
  dirs.reserve(N);
  std::vector<run_job> jobs = {{ref.path, {}}};
  for (const Case& c : cases) {
    dirs.emplace_back("e2e");
    const std::string& dir = dirs.back().path;
    write_file(dir, "param.in", SMALL_RUN);
    if (c.checkpoint == nullptr) {
      write_program_checkpoint(dir, 5, 40, -5, {c.data0_tmp, "", "", ""}, [] { hub_val = 50; });
    } else {
      write_file(dir, "checkpoint.dat", c.checkpoint);
      if (!c.sizes.empty()) write_file(dir, "checkpoint.sizes", c.sizes);
      write_file(dir, "data0.tmp", c.data0_tmp);
    }
    if (c.data0_dat != nullptr) write_file(dir, "data0.dat", c.data0_dat);
    jobs.push_back({dir, {}});
  }
  const std::vector<run_result> results = run_jobs(jobs, RUN_GUARD);
  const run_result& rr = results[0];
  EXPECT_EQ(rr.status, 0) << all_stderr(ref.path, rr);
  const std::vector<std::string> want = outputs_of(ref.path);
  for (int i = 0; i < N; ++i) {
    const Case& c = cases[i];
    const temp_dir& d = dirs[i];
    SCOPED_TRACE(std::string(c.checkpoint ? c.checkpoint : "system 5") + " / " + c.why);
    const run_result& r = results[i + 1];
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
    const std::string log = read_file(d.path, "log.txt");
    const std::string dropped = "checkpoint: " + std::string(c.why) + ": starting from the first system";
    EXPECT_EQ(lines_starting(log, dropped).size(), 1u) << log;
    EXPECT_NE(r.err.find(dropped + "\n"), std::string::npos) << r.err;
    EXPECT_TRUE(lines_starting(log, "checkpoint: random number generator initialised").empty()) << log;
    EXPECT_EQ(checkpoints_made(log), std::vector<int>{1});
    expect_outputs(d.path, want);
    expect_no_checkpoint_files(d.path);
  }
}

// A finished run killed after its final cleaning (in the sleep before the library's finish)
// and started again: nothing is evolved again and the outputs stay as they were. Removing the
// completion record, as the log says, starts a new run.
TEST(RunE2E, KilledAfterTheFinalCleaningOnlyFinishes) {
  const std::string param = "SET idum -5\nSET num_tested 3\nSET hub_val 50\n";
  temp_dir ref("e2e"), d("e2e");
  reference_run reference(ref.path, param);
  write_file(d.path, "param.in", param);
  const int pid = start_binpop(d.path, {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(kill_at_end(pid, d.path, 0));
  EXPECT_FALSE(file_exists(d.path, "boinc_finish_called"));  // killed before the finish
  const std::vector<std::string> at_kill = outputs_of(d.path);

  const size_t before = read_file(d.path, "log.txt").size();
  const run_result again = run_binpop(d.path, {}, RUN_GUARD);
  const run_result& rr = reference.wait();
  EXPECT_EQ(rr.status, 0) << all_stderr(ref.path, rr);
  const std::vector<std::string> want = outputs_of(ref.path);
  EXPECT_EQ(at_kill, want);
  EXPECT_EQ(read_file(d.path, "finished.dat"), read_file(ref.path, "finished.dat"));
  EXPECT_EQ(again.status, 0) << all_stderr(d.path, again);
  const std::string log2 = read_file(d.path, "log.txt").substr(before);
  EXPECT_EQ(lines_starting(log2, "run already finished (\"finished.dat\" present): nothing to do; remove "
                                 "\"finished.dat\" to start a new run in this directory")
                .size(),
            1u)
      << log2;
  for (const char* none : {"making checkpoint", "cleaning checkpoints", "idum: ", "checkpoint: "})
    EXPECT_TRUE(lines_starting(log2, none).empty()) << none << "\n" << log2;
  EXPECT_EQ(lines_starting(log2, "PROGRAM END ").size(), 1u);
  EXPECT_EQ(again.out, "run already finished: its records stand in this directory; remove \"finished.dat\" to start "
                       "a new run here\n");
  expect_outputs(d.path, want);
  expect_no_checkpoint_files(d.path);
  EXPECT_TRUE(file_exists(d.path, "finished.dat"));

  // Started under other parameters (the size and a seed set in "param.in" among them) the
  // finished run is refused and every file stays as it was; a seed outside its range is refused
  // without touching "error.dat" (it used to truncate it for the fatal text). The finished run
  // used to stay silent, or give way to a new run. A completion record that cannot be read or
  // verified protects the records the same way: the start is refused and names the way out (it
  // used to be removed, and the records replaced by a new run, under a new seed where the clock
  // gave it).
  struct Start {
    const char* set;
    int status;
    const char* says;  // on the standard error
    std::function<void(const std::string&)> spoil = nullptr;  // the completion record as the start finds it
    bool clock_seed = false;  // "param.in" without idum
  };
  const std::string other = "invalid start: the finished run in this directory was made with other parameters: ";
  const std::string unverified = "invalid start: the completion record \"finished.dat\" cannot be verified: ";
  const char* const not_one = "it is not a completion record (cut short, edited or of an older form)";
  const auto cut = [](const std::string& dir) { ASSERT_EQ(::truncate((dir + "/finished.dat").c_str(), 100), 0); };
  const auto replaced_by = [](std::function<int(const char*)> make) {
    return [make](const std::string& dir) {
      const std::string path = dir + "/finished.dat";
      ASSERT_EQ(std::remove(path.c_str()), 0);
      ASSERT_EQ(make(path.c_str()), 0);
    };
  };
  const Start starts[] = {
      {"SET OUTPUT 8\n", 2, "OUTPUT from 3 to 8"},
      {"SET num_tested 4\n", 2, "num_tested from 3 to 4"},
      {"SET num_tested 2\nSET ZZ 0.01\n", 2, "num_tested from 3 to 2, ZZ from 0.02 to 0.01"},
      {"SET idum -6\n", 2, "idum from -5 to -6"},
      {"SET idum 5\n", 1, "at start: idum must be negative and smaller then -1000000!"},
      // The same run in other words: a prescription number that does what 2 does, a key the run
      // does not read.
      {"SET WIND 7\nSET Mmaxb 7\n", 0, "run already finished"},
      {"SET OUTPUT 8\n", 2, not_one, cut},
      {"", 2, not_one, cut, true},
      // The older form of development builds kept only the run's size, and took a start under
      // any other parameters as the finished run (exit 0).
      {"SET ZZ 0.01\n", 2, not_one,
       [](const std::string& dir) {
         const done_record rec = parse_done_record(read_file(dir, "finished.dat"));
         write_file(dir, "finished.dat", std::to_string(rec.j) + " " + std::to_string(rec.pp) + "\n");
       }},
      {"SET OUTPUT 8\n", 2, not_one,
       [](const std::string& dir) {
         const std::string t = read_file(dir, "finished.dat");
         write_file(dir, "finished.dat", t.substr(0, t.find('\n') + 1));
       }},
      {"", 2, not_one,
       [](const std::string& dir) {
         std::string t = read_file(dir, "finished.dat");
         t.replace(t.find("hub_val=50"), 10, "hub_val=60");
         write_file(dir, "finished.dat", t);
       }},
      {"", 2, "it is unreadable (not a regular file)", replaced_by([](const char* p) { return ::mkdir(p, 0755); })},
      {"", 2, "it is unreadable (not a regular file)", replaced_by([](const char* p) { return ::mkfifo(p, 0644); })},
      {"", 2, "it names no file (a link to nothing)",
       replaced_by([](const char* p) { return ::symlink("finished.gone", p); })},
  };
  const std::string finished = read_file(d.path, "finished.dat");
  for (const Start& st : starts) {
    SCOPED_TRACE(std::string(st.set) + st.says);
    write_file(d.path, "param.in", (st.clock_seed ? param.substr(param.find('\n') + 1) : param) + st.set);
    if (st.spoil) st.spoil(d.path);
    struct stat before;
    ASSERT_EQ(::lstat((d.path + "/finished.dat").c_str(), &before), 0);
    const std::string spoilt = S_ISREG(before.st_mode) ? read_file(d.path, "finished.dat") : "";
    const run_result r = run_binpop(d.path, {}, RUN_GUARD);
    EXPECT_EQ(r.status, st.status) << all_stderr(d.path, r);
    const std::string says = st.spoil ? unverified + st.says + "\n"
                             : st.status == 2 ? other + st.says + "\n"
                                              : std::string(st.says);
    EXPECT_NE((st.status == 0 ? r.out : r.err).find(says), std::string::npos) << r.out << r.err;
    if (st.spoil) {
      EXPECT_NE(r.err.find(says + "invalid start: no record was changed; remove \"finished.dat\" to start a new run in "
                                  "this directory (its records are then replaced)\n"),
                std::string::npos)
          << r.err;
    } else if (st.status == 2) {
      EXPECT_NE(r.err.find("invalid start: no record was changed; put those values back into \"param.in\" to keep it "
                           "as it is, or remove \"finished.dat\" to start a new run in this directory"),
                std::string::npos)
          << r.err;
    }
    expect_outputs(d.path, want);
    expect_no_checkpoint_files(d.path);
    struct stat after;
    ASSERT_EQ(::lstat((d.path + "/finished.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(read_file(d.path, "finished.dat"), st.spoil ? spoilt : finished);
    }
    if (st.spoil) {
      const std::string path = d.path + "/finished.dat";
      if (S_ISDIR(after.st_mode)) {
        ::rmdir(path.c_str());
      } else {
        std::remove(path.c_str());
      }
      write_file(d.path, "finished.dat", finished);
    }
  }
  write_file(d.path, "param.in", param);

  // A deliberate new run in the same directory, once the record is removed: it evolves every
  // system again (its end is not waited for).
  ASSERT_EQ(std::remove((d.path + "/finished.dat").c_str()), 0);
  const size_t before3 = read_file(d.path, "log.txt").size();
  const int fresh = start_binpop(d.path, {});
  ASSERT_TRUE(kill_at_end(fresh, d.path, before3));
  const std::string log3 = read_file(d.path, "log.txt").substr(before3);
  EXPECT_EQ(lines_starting(log3, "making checkpoint: ").size(), 1u) << log3;
  expect_outputs(d.path, want);
  EXPECT_TRUE(file_exists(d.path, "finished.dat"));
}

// Keys whose range has no upper bound run at huge values, and the step keys all at their bounds
// together (delms, delhg and delhe have none; above 1, maxdR would no longer keep a sub-step's
// radius above 0): the records stay possible. Gamma is read by the angular-momentum treatment only.
TEST(RunE2E, HugeValuesOfUnboundedKeysKeepRecordsPossible) {
  const char* const sets[3] = {"SET SS 1\n", "SET SS 0\n", "SET CE 2\n"};
  std::vector<temp_dir> dirs;
  dirs.reserve(3);
  std::vector<run_job> jobs;
  for (int i = 0; i < 3; ++i) {
    dirs.emplace_back("e2e");
    std::string param = std::string("SET idum -5\nSET num_tested 4\nSET OUTPUT 9\nSET kickback 1\n") + sets[i];
    for (const char* k : {"Mmaxb", "famin", "kickback0", "kickback1", "kickback2", "Alfa", "Cd", "golambda",
                          "DDIcrit1", "DDIcrit2", "DDIcrit3", "Lxcrit1", "Lxcrit2", "Mmaxns", "QS_Mmaxns", "Gamma",
                          "Beta", "f_ill", "delms", "delhg", "delhe"})
      param += std::string("SET ") + k + " 1e300\n";
    param += "SET MCh 1e15\nSET maxdR 1\nSET delrg 1\nSET delag 1\nSET maxdM 0.9\n";
    write_file(dirs[i].path, "param.in", param);
    jobs.push_back({dirs[i].path, {}});
  }
  const std::vector<run_result> results = run_jobs(jobs, RUN_GUARD);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(sets[i]);
    const run_result& r = results[i];
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << all_stderr(dirs[i].path, r);
    const records_report check = check_records(dirs[i].path);
    EXPECT_GT(check.lines, 0);
    EXPECT_TRUE(check.faults.empty()) << faults_text(check);
  }
}

// A run without "idum" in "param.in" (the clock seed) restarted from a checkpoint goes on with
// the seed of the run that wrote it, kept with the checkpoint: its files equal those of an
// uninterrupted run of that seed (they used to hold systems of two seeds).
TEST(RunE2E, RestartKeepsTheSeedOfTheCheckpoint) {
  temp_dir ref("e2e"), two("e2e");
  reference_run reference(ref.path, "SET idum -5\nSET num_tested 3\nSET hub_val 50\n");
  write_file(two.path, "param.in", SMALL_RUN);  // the first two systems of the same seed
  const run_result r2 = run_binpop(two.path, {}, RUN_GUARD);
  ASSERT_EQ(r2.status, 0) << all_stderr(two.path, r2);
  const done_record finished = parse_done_record(read_file(two.path, "finished.dat"));
  ASSERT_TRUE(finished.ok);
  ASSERT_EQ(finished.j, 1);
  const long long draws = finished.pp;
  const std::vector<std::string> first_two = outputs_of(two.path);
  scoped_workdir w("e2e");
  // The checkpoint after system 1 of the seed -5, as the program writes it.
  const int saved = idum_run;
  idum_run = -5;
  OUTPUT = 3;
  hub_val = 50;  // the run's parameters, kept with the checkpoint
  ASSERT_EQ(open_outputs(), 0);
  FILE* s[4] = {fp_data0, fp_data1, fp_data2, fp_err};
  for (int i = 0; i < 4; ++i) std::fputs(first_two[i].c_str(), s[i]);
  ASSERT_EQ(make_checkpoint(1, draws), 0);
  ASSERT_EQ(close_outputs(), 0);
  idum_run = saved;
  hub_val = 1000;
  write_file(w.dir, "param.in", "SET num_tested 3\nSET hub_val 50\n");
  const run_result r = run_binpop(w.dir, {}, RUN_GUARD);
  EXPECT_EQ(r.status, 0) << all_stderr(w.dir, r);
  const run_result& rr = reference.wait();
  ASSERT_EQ(rr.status, 0) << all_stderr(ref.path, rr);
  expect_outputs(w.dir, outputs_of(ref.path));
  const std::vector<std::string> kept = lines_starting(w.log(), "checkpoint: seed -5 kept with the checkpoint (not the seed ");
  EXPECT_EQ(kept.size(), 1u) << w.log();
  EXPECT_EQ(lines_starting(w.log(), "idum: -5; num_tested: 3").size(), 1u) << w.log();
}

// Refusals at start reach the terminal of a standalone run (the library sends the standard
// error to "stderr.txt" once it is up, and nowhere when that cannot be made), and the log.
TEST(RunE2E, RefusalsAtStartReachTheTerminal) {
  struct Case {
    const char* param;
    bool no_stderr_txt;  // "stderr.txt" cannot be made (a link into a directory that does not exist)
    int status;
    const char* message;
    bool logged;
  };
  const Case cases[] = {
      {"SET idum -5\nSET ZZ 0\n", false, 2, "invalid parameter: ZZ = 0: the metallicity must be ", true},
      {"SET idum -5\nSET ZZ 0\n", true, 2, "invalid parameter: ZZ = 0: the metallicity must be ", true},
      {"SET idum 0\n", false, 1, "invalid parameter: idum = 0: the seed must be from -1000000 to -1\n", true},
      {"SET idum -1000001\n", true, 1, "invalid parameter: idum = -1000001: the seed must be from -1000000 to -1\n",
       true},
      {"SET MERGERS_OUTPUT_num 4\n", true, 10, "Wrong output file number for MERGERS_OUTPUT_num (4)!!!\n", false},
      {"SET idum -5\nSET Mminb 149\n", false, 2,
       "invalid parameter: the mass limits Mmina = 5, Mmaxa = 150, Mminb = 149 and Sal = -2.3 leave the mass drawing "
       "of SS 1 almost no room: a system needs about 2e+08 draws, more than 1e+08\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.param) + (c.no_stderr_txt ? " without stderr.txt" : ""));
    temp_dir d("e2e");
    write_file(d.path, "param.in", c.param);
    if (c.no_stderr_txt) {
      ASSERT_EQ(::symlink("missing/stderr.txt", (d.path + "/stderr.txt").c_str()), 0);
    }
    const run_result r = run_binpop(d.path, {}, START_GUARD);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.logged) {
      EXPECT_NE(read_file(d.path, "log.txt").find(c.message), std::string::npos);
    }
  }
}

// Metallicities at the ends of the legal range: every record finite, and a floor of the fits
// met at every step written once per system (ZZ 0.1, once taken, wrote some 8000 lines a system).
// (Mode 8: the Teff of mode 9's step records at a star's first massless step is another matter.)
TEST(RunE2E, MetallicityExtremesKeepRecordsFiniteAndErrorLinesFew) {
  struct Case {
    const char* ZZ;
    int max_lines;  // error lines for the 4 systems
  };
  const Case cases[] = {{"0.0001", 40}, {"0.06", 40}};
  std::vector<temp_dir> dirs;
  std::vector<run_job> jobs;
  dirs.reserve(2);
  for (const Case& c : cases) {
    dirs.emplace_back("e2e");
    write_file(dirs.back().path, "param.in",
               std::string("SET idum -5\nSET num_tested 4\nSET OUTPUT 8\nSET ZZ ") + c.ZZ + "\n");
    jobs.push_back({dirs.back().path, {}});
  }
  const std::vector<run_result> results = run_jobs(jobs, RUN_GUARD);
  for (size_t i = 0; i < dirs.size(); ++i) {
    SCOPED_TRACE(cases[i].ZZ);
    const std::string& dir = dirs[i].path;
    const run_result& r = results[i];
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << all_stderr(dir, r);
    const records_report check = check_records(dir);
    EXPECT_GT(check.lines, 0);
    EXPECT_TRUE(check.faults.empty()) << faults_text(check);
    const std::string err = read_file(dir, "error.dat");
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), cases[i].max_lines) << err.substr(0, 2000);
    EXPECT_EQ(err.find("nan"), std::string::npos) << err.substr(0, 2000);
  }
}

namespace {

// What a value of "param.in" does: taken with the meaning of another setting (the records of a
// small run equal those of that setting, and pass the record checker), taken as no output mode
// (empty data files), or refused at start.
enum outcome { TAKEN_AS, NO_RECORDS, REFUSED };

struct ValueCase {
  const char* base;    // the small run
  const char* set;     // the case's "SET key value" lines
  outcome what;
  const char* as;      // TAKEN_AS: the lines of the equivalent setting
  const char* unlike;  // TAKEN_AS, NO_RECORDS: lines whose records differ, so that the run shows
                       // the feature (nullptr: none, the key is not read by the run)
  const char* says;    // TAKEN_AS, NO_RECORDS: the log line (nullptr: none); REFUSED: the reason
};

// The records of a run: the data files and "error.dat" (and, for "calculateMass", the standard
// output).
std::string records_of(const std::string& dir, const run_result& r) {
  std::string all = r.out;
  for (const char* f : OUTS) all += std::string("\n== ") + f + "\n" + read_file(dir, f);
  return all;
}

}  // namespace

namespace {

const char* const B8 = "SET idum -5\nSET num_tested 20\nSET OUTPUT 8\n";
const char* const B1 = "SET idum -5\nSET num_tested 60\nSET OUTPUT 1\nSET Lxcrit1 0\nSET Lxcrit2 0\n";
const char* const B9 = "SET idum -5\nSET num_tested 10\nSET OUTPUT 9\nSET Mmaxa 8\n";
const char* const BC = "SET idum -5\nSET num_tested 60\nSET Mmina 0.08\nSET Mminb 0.08\ncalculateMass\n";

// Runs every setting of the cases once, in a directory of its own, as many at a time as the
// test has cores, and checks what each case says of its value.
void expect_values(const std::vector<ValueCase>& cases) {
  // Each setting once, in a directory of its own, as many at a time as there are cores.
  struct Run {
    std::string param;
    std::vector<std::string> args;
    temp_dir dir;
    run_result result;
  };
  std::vector<std::unique_ptr<Run>> runs;
  auto run_of = [&](const char* base, const char* lines) -> Run& {
    std::string param = base;
    std::vector<std::string> args;
    const size_t calc = param.find("calculateMass\n");
    if (calc != std::string::npos) {
      param.erase(calc);
      args = {"calculateMass"};
    }
    param += lines;
    for (auto& r : runs)
      if (r->param == param && r->args == args) return *r;
    runs.push_back(std::unique_ptr<Run>(new Run{param, args, temp_dir("e2e"), {}}));
    write_file(runs.back()->dir.path, "param.in", param);
    return *runs.back();
  };
  for (const ValueCase& c : cases) {
    run_of(c.base, c.set);
    if (c.as != nullptr) run_of(c.base, c.as);
    if (c.unlike != nullptr) run_of(c.base, c.unlike);
  }
  std::vector<run_job> jobs;
  for (const auto& r : runs) jobs.push_back({r->dir.path, r->args});
  // The limit only guards against a hang: a run here takes seconds, a few minutes at most in the
  // sanitizer build on a busy machine.
  const std::vector<run_result> results = run_jobs(jobs, 900);
  for (size_t i = 0; i < runs.size(); ++i) runs[i]->result = results[i];
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + c.set);
    const Run& r = run_of(c.base, c.set);
    const std::string log = read_file(r.dir.path, "log.txt");
    EXPECT_FALSE(r.result.timed_out);
    if (c.what == REFUSED) {
      const std::string want = std::string("invalid parameter: ") + c.says + "\n";
      EXPECT_EQ(r.result.status, 2);
      EXPECT_NE(all_stderr(r.dir.path, r.result).find(want), std::string::npos) << all_stderr(r.dir.path, r.result);
      EXPECT_NE(log.find(want), std::string::npos) << log;
      for (const char* f : {"data0.dat", "data1.dat", "data2.dat", "error.dat"})
        EXPECT_FALSE(file_exists(r.dir.path, f)) << f;
      continue;
    }
    ASSERT_EQ(r.result.status, 0) << all_stderr(r.dir.path, r.result);
    // Taken means possible records, not only exit status 0.
    const records_report check = check_records(r.dir.path);
    EXPECT_TRUE(check.faults.empty()) << faults_text(check);
    // Named once in the log, or not at all for a value taken as it stands.
    std::vector<std::string> notes;
    for (const std::string& m : log_messages(log))
      if (m.rfind(std::string(c.set).substr(4, std::string(c.set).find(' ', 4) - 4) + " ", 0) == 0) notes.push_back(m);
    EXPECT_EQ(notes, c.says == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.says}) << log;
    const std::string got = records_of(r.dir.path, r.result);
    if (c.what == TAKEN_AS) {
      const Run& as = run_of(c.base, c.as);
      EXPECT_EQ(as.result.status, 0);
      EXPECT_TRUE(got == records_of(as.dir.path, as.result)) << "records differ from those of " << c.as;
    } else {
      for (const char* f : {"data0.dat", "data1.dat", "data2.dat"}) {
        EXPECT_TRUE(file_exists(r.dir.path, f)) << f;
        EXPECT_EQ(read_file(r.dir.path, f), "") << f;
      }
    }
    if (c.unlike != nullptr) {
      const Run& unlike = run_of(c.base, c.unlike);
      EXPECT_EQ(unlike.result.status, 0);
      EXPECT_FALSE(got == records_of(unlike.dir.path, unlike.result)) << "the run does not show the feature of " << c.unlike;
    }
  }
}

}  // namespace

// Values outside a key's models to which the physics gives a meaning are taken with it and
// named once in the log: the records of a small run equal those of the equivalent setting, and
// differ from a setting that shows the feature at work.
TEST(RunE2E, ValuesTakenWithTheirMeaning) {
  expect_values({
      {B8, "SET kick 0\n", TAKEN_AS, "SET kick 4\n", "", "kick 0: no natal kick (the models are 1 to 9)"},
      {B8, "SET kick 10\n", TAKEN_AS, "SET kick 4\n", "", "kick 10: no natal kick (the models are 1 to 9)"},
      {B8, "SET kick -1\n", TAKEN_AS, "SET kick 4\n", "", "kick -1: no natal kick (the models are 1 to 9)"},
      {B8, "SET BHSPIN -1\n", TAKEN_AS, "SET BHSPIN 0\n", "",
       "BHSPIN -1: no natal spin and no spin-up, as 0 (the models are 1 to 4 and 10)"},
      {B8, "SET MERGERS 2\n", TAKEN_AS, "SET MERGERS 0\n", "SET MERGERS 1\n",
       "MERGERS 2: off, as 0 (the switch is on only at 1)"},
      {B8, "SET QS_flag 2\n", TAKEN_AS, "SET QS_flag 0\n", "SET QS_flag 1\n",
       "QS_flag 2: off, as 0 (the switch is on only at 1)"},
      // No override below any threshold is an override below 0; thresholds above every fallback
      // override all.
      {B8, "SET kickback 2\n", TAKEN_AS, "SET kickback 1\nSET kickback0 0\nSET kickback1 0\nSET kickback2 0\n",
       "SET kickback 1\nSET kickback0 1e300\nSET kickback1 1e300\nSET kickback2 1e300\n",
       "kickback 2: no fallback-type override (the override modes are 0 and 1)"},
      {B8, "SET WIND 17\n", TAKEN_AS, "SET WIND 2\n", "SET WIND 1\n",
       "WIND 17: the second prescription, as 2 (1 is the first)"},
      {B8, "SET Sigma3 -0.0005\n", TAKEN_AS, "SET Sigma3 0\n", "",
       "Sigma3 -0.0005: no Maxwellian kick (a dispersion below 0.001 in size gives none)"},
      {B8, "SET Mmina 0.07999999995\n", TAKEN_AS, "SET Mmina 0.08\n", "", nullptr},
      // Keys the run does not read are not checked by it.
      {B8, "SET famin 0\n", TAKEN_AS, "", nullptr, nullptr},
      {B8, "SET Mmaxb nan\nSET BINARY_FRACTION 99999999999\n", TAKEN_AS, "", nullptr, nullptr},
      // A triple split over lines is read whole: the run has 3 systems, not the base's 20.
      {B8, "SET num_tested\n\n3\n", TAKEN_AS, "SET num_tested 3\n", "", nullptr},
      // Common-envelope treatments outside 1 to 3: the stripped-giant rule alone, one meaning
      // for all of them.
      {B8, "SET CE 0\n", TAKEN_AS, "SET CE 4\n", "SET CE 1\n",
       "CE 0: in a common envelope only the stripped-giant rule acts: the giants take the types of their cores, masses "
       "and separation stay (1 is the energy treatment, 2 and 3 the angular-momentum one)"},
      // The keys a treatment does not read.
      {B8, "SET Gamma -1e300\n", TAKEN_AS, "", nullptr, nullptr},
      {B8, "SET CE 2\nSET Alfa 0\nSET golambda nan\nSET chlambda 7\nSET Cd 0\n", TAKEN_AS, "SET CE 2\n", "", nullptr},
  });
}

// Values beyond a threshold that no quantity reaches from that side act as the threshold and
// are named; values outside what the old bounds took that the physics defines run as they
// stand (the case's own setting is its equivalent), and a run of no systems writes none.
TEST(RunE2E, ValuesBeyondTheUsualRangeTaken) {
  expect_values({
      {B8, "SET DDIcrit1 -1\n", TAKEN_AS, "SET DDIcrit1 0\n", "", "DDIcrit1 -1: as 0 (values below 0 act as 0)"},
      {B8, "SET hub_val -1\n", TAKEN_AS, "SET hub_val 0\n", "", "hub_val -1: as 0 (values below 0 act as 0)"},
      {B8, "SET Mminb -1\n", TAKEN_AS, "SET Mminb 0\n", "", "Mminb -1: as 0 (values below 0 act as 0)"},
      {B8, "SET Divide 2\nSET kick 1\n", TAKEN_AS, "SET Divide 1\nSET kick 1\n", "SET kick 1\n",
       "Divide 2: as 1 (values above 1 act as 1)"},
      {B8, "SET kickback2 -5\nSET kickback 1\n", TAKEN_AS, "SET kickback2 0\nSET kickback 1\n", nullptr,
       "kickback2 -5: as 0 (values below 0 act as 0)"},
      {B1, "SET Lxcrit1 inf\n", TAKEN_AS, "SET Lxcrit1 1.7976931348623157e308\n", nullptr,
       "Lxcrit1 inf: as the largest number (infinity acts as it)"},
      {B1, "SET Lxcrit2 -1\n", TAKEN_AS, "SET Lxcrit2 0\n", "SET Lxcrit2 1e300\n",
       "Lxcrit2 -1: as 0 (values below 0 act as 0)"},
      {B8, "SET delms 0.0005\n", TAKEN_AS, "SET delms 0.0005\n", "", nullptr},
      {B8, "SET Beta 1e6\n", TAKEN_AS, "SET Beta 1e6\n", "", nullptr},
      {B8, "SET num_tested 0\n", NO_RECORDS, nullptr, "",
       "num_tested 0: a run of no systems (a population run evolves num_tested systems; calculateMass stops after its first pass)"},
  });
}

// Values at the bounds the records set: infinite thresholds, the largest masses that can be
// drawn, every step key at its bound at once, and the other bounds where records start to be
// impossible; each run's records pass the record checker.
TEST(RunE2E, ValuesTakenAtTheirBounds) {
  expect_values({
      // Infinite thresholds act as the largest number (the lowest, for Divide).
      {B8, "SET DDIcrit1 inf\n", TAKEN_AS, "SET DDIcrit1 1.7976931348623157e308\n", nullptr,
       "DDIcrit1 inf: as the largest number (infinity acts as it)"},
      {B8, "SET kickback2 inf\nSET kickback 1\n", TAKEN_AS, "SET kickback2 1.7976931348623157e308\nSET kickback 1\n",
       nullptr, "kickback2 inf: as the largest number (infinity acts as it)"},
      {B8, "SET Divide -inf\nSET kick 1\n", TAKEN_AS, "SET Divide -1.7976931348623157e308\nSET kick 1\n", "SET kick 1\n",
       "Divide -inf: as the lowest number (-infinity acts as it)"},
      {B8, "SET Mmaxns inf\n", TAKEN_AS, "SET Mmaxns 1.7976931348623157e308\n", "",
       "Mmaxns inf: as the largest number (infinity acts as it)"},
      // The largest masses that can be drawn, with a flat slope that draws near them, at the
      // lowest metallicity (where the fits swell the heaviest stars most).
      {B8, "SET Mmaxa 200\nSET Sal -0\nSET ZZ 0.0001\n", TAKEN_AS, "SET Mmaxa 200\nSET Sal -0\nSET ZZ 0.0001\n", "",
       nullptr},
      {B8, "SET Mmina 150\nSET Mmaxa 200\nSET Mminb 100\n", TAKEN_AS, "SET Mmina 150\nSET Mmaxa 200\nSET Mminb 100\n",
       "", nullptr},
      // Every step key at its bound at once.
      {B8, "SET delms 1e300\nSET delhg 1e300\nSET delhe 1e300\nSET maxdR 1\nSET delrg 1\nSET delag 1\nSET maxdM 0.9\n",
       TAKEN_AS, "SET delms 1e300\nSET delhg 1e300\nSET delhe 1e300\nSET maxdR 1\nSET delrg 1\nSET delag 1\nSET maxdM 0.9\n",
       "", nullptr},
      {B8, "SET MCh 1e15\n", TAKEN_AS, "SET MCh 1e15\n", "", nullptr},
      {B8, "SET WIND1 2000\n", TAKEN_AS, "SET WIND1 2000\n", "", nullptr},
      {B8, "SET CE 2\nSET Gamma -1e70\n", TAKEN_AS, "SET CE 2\nSET Gamma -1e70\n", "", nullptr},
      // The energy treatment takes any efficiency and multiplier whose product is 1e-12 or more.
      {B8, "SET Alfa 1e-13\nSET golambda 10\n", TAKEN_AS, "SET Alfa 1e-13\nSET golambda 10\n", "", nullptr},
  });
}

// The step keys all at their bounds at the ends of the metallicity range (at the lowest, the
// first sub-step of a naked helium star's main sequence ran far past its end, to radii below 0),
// and MERGERS 1 at every metallicity (the merged-away star kept its mass, a neutron star took
// the mass of a helium star far above Mmaxns; above 0.03 every floor of the fits once per
// system), and both at once: possible records, by the record checker.
TEST(RunE2E, ValuesTakenAtTheirBoundsAtEveryMetallicity) {
  const std::string step =
      "SET delms 1e300\nSET delhg 1e300\nSET delhe 1e300\nSET maxdR 1\nSET delrg 1\nSET delag 1\nSET maxdM 0.9\n";
  const std::string low = step + "SET ZZ 0.0001\n", high = step + "SET ZZ 0.06\n";
  const std::string merged = step + "SET MERGERS 1\nSET hub_val 100\n";
  expect_values({
      {B8, low.c_str(), TAKEN_AS, low.c_str(), "", nullptr},
      {B8, high.c_str(), TAKEN_AS, high.c_str(), "", nullptr},
      {B8, "SET MERGERS 1\n", TAKEN_AS, "SET MERGERS 1\n", "", nullptr},
      {B8, "SET MERGERS 1\nSET ZZ 0.0001\n", TAKEN_AS, "SET MERGERS 1\nSET ZZ 0.0001\n", "", nullptr},
      {B8, "SET MERGERS 1\nSET ZZ 0.06\n", TAKEN_AS, "SET MERGERS 1\nSET ZZ 0.06\n", "", nullptr},
      {B8, merged.c_str(), TAKEN_AS, merged.c_str(), "", nullptr},
  });
}

// The step keys at their bounds with MERGERS 1 (seed -1414, hub_val 100): in system 22994 a
// common envelope stripped a gap star to a naked helium star, whose first step, delms times its
// lifetime, was infinite; the merger that followed ("MERGER: 11 7 -> 9") gave the product a
// white dwarf's 1e50 Myr, and it exploded at t = 1e50 Myr. Re-run with its trace: that step now
// ends at the end of the helium main sequence (and the system goes another way), no step is
// 1e50 Myr, and every record lies within the run.
TEST(RunE2E, ValuesTakenGiveNoRemnantStepToALivingStar) {
  temp_dir d("e2e");
  write_file(d.path, "param.in",
             "SET OUTPUT 8\nSET hub_val 100\nSET MERGERS 1\nSET delms 1e300\nSET delhg 1e300\nSET delhe 1e300\n"
             "SET maxdR 1\nSET delrg 1\nSET delag 1\nSET maxdM 0.9\n");
  const run_result r = run_binpop(d.path, {"-1414", "22994"}, RUN_GUARD);
  ASSERT_EQ(r.status, 0) << all_stderr(d.path, r);
  EXPECT_NE(r.out.find("MERGER: "), std::string::npos);
  EXPECT_EQ(r.out.find("dt: 1e+50"), std::string::npos);
  const records_report check = check_records(d.path, 1);
  EXPECT_GT(check.lines, 0);
  EXPECT_TRUE(check.faults.empty()) << faults_text(check);
}

// The same in the other output modes and in calculateMass, and output modes that write no
// records.
TEST(RunE2E, ValuesTakenWithTheirMeaningInOtherModes) {
  expect_values({
      {B1, "SET OUTPUT_WIND 2\n", TAKEN_AS, "SET OUTPUT_WIND 0\n", "",
       "OUTPUT_WIND 2: off, as 0 (the switch is on only at 1)"},
      {B9, "SET WindRLOF 2\n", TAKEN_AS, "SET WindRLOF 0\n", "SET WindRLOF 1\n",
       "WindRLOF 2: off, as 0 (the switch is on only at 1)"},
      {B9, "SET AtmoRLOF 2\n", TAKEN_AS, "SET AtmoRLOF 0\n", "SET AtmoRLOF 1\n",
       "AtmoRLOF 2: off, as 0 (the switch is on only at 1)"},
      {BC, "SET BINARY_FRACTION 2\n", TAKEN_AS, "SET BINARY_FRACTION 0\n", "SET BINARY_FRACTION 1\n",
       "BINARY_FRACTION 2: off, as 0 (the switch is on only at 1)"},
      {B8, "SET OUTPUT 2\n", NO_RECORDS, nullptr, "",
       "OUTPUT 2: no records of an output mode (the modes are 0, 1, 3, 5 to 9, 501, 601 and 901 to 904)"},
      {B8, "SET OUTPUT -1\n", NO_RECORDS, nullptr, "",
       "OUTPUT -1: no records of an output mode (the modes are 0, 1, 3, 5 to 9, 501, 601 and 901 to 904)"},
      {B8, "SET OUTPUT 905\n", NO_RECORDS, nullptr, "",
       "OUTPUT 905: no records of an output mode (the modes are 0, 1, 3, 5 to 9, 501, 601 and 901 to 904)"},
  });
}

// WIND2 1e8 (the bound) gave system 2588 of seed -2024 a main-sequence star of 4062.8 Msun: its
// companion, a helium giant, ended its phase as a white dwarf inside a step over which the star
// still took 0.2 of the giant's wind of the step before. Re-run with its trace, the system keeps
// possible records, and no star ends heavier than both were born.
TEST(RunE2E, ValuesTakenGiveNoMassFromNowhere) {
  temp_dir d("e2e");
  write_file(d.path, "param.in", "SET OUTPUT 8\nSET WIND2 1e8\n");
  const run_result r = run_binpop(d.path, {"-2024", "2588"}, RUN_GUARD);
  ASSERT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string line = read_file(d.path, "data2.dat");
  double t, ageA, ageB, MA, MB, a, e, MzA, MzB;
  int KA, KB;
  ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %d %d %lf %lf %lf %lf %lf %lf", &t, &ageA, &ageB, &KA, &KB, &MA, &MB,
                        &a, &e, &MzA, &MzB),
            11)
      << line;
  EXPECT_LT(MB, MzA + MzB) << line;
  const records_report check = check_records(d.path, 1);
  EXPECT_EQ(check.lines, 1);
  EXPECT_TRUE(check.faults.empty()) << faults_text(check);
}

// Values the physics gives no meaning or calls an error, and values that would break a run,
// are refused at start with their reason.
TEST(RunE2E, ValuesRefusedWithTheirReason) {
  expect_values({
      // Above 0.06: at 0.07 a merger product of 1.23 Msun took a zero-age radius of -1.3 Rsun
      // and then a mass that is not a number (seed -17, system 27281, MERGERS 1); at 0.1 a
      // thermally pulsing giant of 1.39 Msun, its radius floored to 1.5 zero-age radii, took
      // 1.4e6 Rsun beside a pole of the zero-age radius fit (seed -17, system 15464).
      {B8, "SET ZZ 0.07\nSET MERGERS 1\n", REFUSED, nullptr, nullptr, "ZZ = 0.07: the metallicity must be from 0.0001 to 0.06"},
      {B8, "SET ZZ 0.1\n", REFUSED, nullptr, nullptr, "ZZ = 0.1: the metallicity must be from 0.0001 to 0.06"},
      {B8, "SET REMNANT 9\n", REFUSED, nullptr, nullptr, "REMNANT = 9: the remnant-mass prescription must be 0 to 8"},
      {B8, "SET XEdd 0\n", REFUSED, nullptr, nullptr, "XEdd = 0: the Eddington-limit treatment must be 1 or 2"},
      {B8, "SET MB 4\n", REFUSED, nullptr, nullptr, "MB = 4: the magnetic-braking law must be 1, 2 or 3"},
      {B8, "SET chlambda -1\n", REFUSED, nullptr, nullptr, "chlambda = -1: the binding-energy choice must be 0 to 3"},
      {B8, "SET BHSPIN 7\n", REFUSED, nullptr, nullptr,
       "BHSPIN = 7: the natal black-hole spin model must be 0 to 4 or 10, or below 0"},
      {B8, "SET WIND 2147483648\n", REFUSED, nullptr, nullptr,
       "WIND = 2147483648: the value does not fit into a 32-bit integer (the wind prescription must be an integer from "
       "-2147483648 to 2147483647)"},
      {B8, "SET num_tested 3000000000\n", REFUSED, nullptr, nullptr,
       "num_tested = 3000000000: the value does not fit into a 32-bit integer (the number of systems must be 1 to "
       "2147483647, or below 1)"},
      {B8, "SET Sigma3 -0.001\n", REFUSED, nullptr, nullptr,
       "Sigma3 = -0.001: a kick dispersion (km/s) must be above -0.001 and at most 5000"},
      {B8, "SET kick 1\nSET Sigma2 1e5\n", REFUSED, nullptr, nullptr,
       "Sigma2 = 1e5: a kick dispersion (km/s) must be from -5000 to 5000"},
      {B8, "SET Mmina 0.0799999998\n", REFUSED, nullptr, nullptr,
       "Mmina = 0.0799999998: the smallest primary mass (Msun) must be a finite number not below 0.0799999999"},
      // The mass drawing calls every draw with these limits an error.
      {B8, "SET Mmaxa 1.00000000005\nSET Mmina 0.5\n", REFUSED, nullptr, nullptr,
       "Mmaxa = 1.00000000005: the largest primary mass (Msun) must be from 1.0000000001 to 200"},
      // Stars above 200 Msun swell past every radius a default population reaches.
      {B8, "SET Mmina 1200\nSET Mmaxa 2000\nSET Mminb 1000\n", REFUSED, nullptr, nullptr,
       "Mmaxa = 2000: the largest primary mass (Msun) must be from 1.0000000001 to 200"},
      {B8, "SET Sal -0\nSET Mmaxa 1e300\n", REFUSED, nullptr, nullptr,
       "Mmaxa = 1e300: the largest primary mass (Msun) must be from 1.0000000001 to 200"},
      // White dwarfs of 1e98 Rsun.
      {B8, "SET MCh 1e300\n", REFUSED, nullptr, nullptr,
       "MCh = 1e300: the Chandrasekhar mass (Msun) must be above 0 and at most 1e15"},
      // With the other step keys at their bounds, masses that are not numbers; a radius limit
      // that keeps no radius above 0.
      {B8, "SET maxdM 1\n", REFUSED, nullptr, nullptr, "maxdM = 1: a mass-loss fraction must be from 0.0001 to 0.9"},
      {B8, "SET maxdR 1e300\nSET delms 1e300\n", REFUSED, nullptr, nullptr,
       "maxdR = 1e300: a relative radius change must be from 0.0001 to 1"},
      {B8, "SET delag 1.5\n", REFUSED, nullptr, nullptr, "delag = 1.5: a time-step fraction must be from 0.0001 to 1"},
      // A flood of error lines.
      {B8, "SET WIND1 5000\n", REFUSED, nullptr, nullptr, "WIND1 = 5000: the wind multiplier must be from 0 to 2000"},
      {B8, "SET Alfa 1e-14\n", REFUSED, nullptr, nullptr,
       "Alfa = 1e-14: the common-envelope efficiency times golambda (1) must be at least 1e-12"},
      {B8, "SET Alfa 1e-12\nSET golambda 1e-12\n", REFUSED, nullptr, nullptr,
       "Alfa = 1e-12: the common-envelope efficiency times golambda (1e-12) must be at least 1e-12"},
      // Kicks that are not numbers after an orbit widened by the square of Gamma.
      {B8, "SET CE 3\nSET Gamma -1e80\n", REFUSED, nullptr, nullptr,
       "Gamma = -1e80: a specific angular momentum of lost mass must be a finite number not below -1e70"},
      // Messages name what the file gives.
      {B8, "SET Mminb nan\n", REFUSED, nullptr, nullptr, "Mminb = nan: the smallest secondary mass (Msun) must be a number"},
      {B8, "SET Mmina 5\nSET Mmaxa 5.0000001\n", REFUSED, nullptr, nullptr,
       "the mass limits Mmina = 5, Mmaxa = 5.0000001, Mminb = 3 and Sal = -2.3 leave the mass drawing of SS 1 almost no "
       "room: a system needs about 6.7e+09 draws, more than 1e+08"},
      {B8, "SET BINARY 2\n", REFUSED, nullptr, nullptr, "BINARY = 2: the choice of binaries or single stars must be 0 or 1"},
      {B8, "SET Cd 0.5\n", REFUSED, nullptr, nullptr, "Cd = 0.5: the drag constant must be a finite number not below 1"},
      {B8, "SET SS 0\nSET famin 0\n", REFUSED, nullptr, nullptr, "famin = 0: famin must be a finite number above 0 with SS 0"},
  });
}

namespace {

// Stops process pid and waits until it is stopped (a SIGSTOP takes effect later): true, or false
// when it is gone.
bool hold_still(int pid) {
  if (::kill(pid, SIGSTOP) != 0) return false;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 100000; ++i) {
    std::FILE* f = std::fopen(stat.c_str(), "r");
    if (f == nullptr) return false;
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* end = got ? std::strrchr(line, ')') : nullptr;  // the state follows the name
    if (end == nullptr) return false;
    if (end[1] == ' ' && (end[2] == 'T' || end[2] == 't')) return true;
    if (end[1] == ' ' && (end[2] == 'Z' || end[2] == 'X')) return false;
    usleep(100);
  }
  return false;
}

// Every file of a directory but the log and the library's standard error, by name.
std::vector<std::pair<std::string, std::string>> files_of(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* name : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "data1.tmp", "data2.tmp", "error.tmp",
                           "data0.dat", "data1.dat", "data2.dat", "error.dat", "finished.dat", "param.in"})
    out.emplace_back(name, file_exists(dir, name) ? read_file(dir, name) : std::string("(none)"));
  return out;
}

// Every entry of a directory by name, as what it is: a regular file by its content, anything
// else by its kind (never opened: a FIFO would block), a link by its target. The files in which
// the test catches a run's standard output and error are left out.
std::vector<std::pair<std::string, std::string>> entries_of(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name.rfind(".test_", 0) == 0) continue;
    struct stat st;
    std::string what = "(gone)";
    if (::lstat((dir + "/" + name).c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) {
        what = "file: " + read_file(dir, name);
      } else if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        const ssize_t n = ::readlink((dir + "/" + name).c_str(), target, sizeof target - 1);
        what = "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
      } else {
        what = S_ISFIFO(st.st_mode) ? "fifo" : S_ISDIR(st.st_mode) ? "directory" : "other";
      }
    }
    out.emplace_back(name, what);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// A finished run vouches for its outputs: its completion record keeps the size and content sum
// of each, and a start in its directory reads them all. One removed, cut, changed or replaced
// refuses the start with status 2, names the file and the way on, and changes no file (such a
// start used to end with status 0 and "run already finished: its records stand in this
// directory").
TEST(RunE2E, FinishedRunVouchesForItsOutputs) {
  const std::string param = "SET idum -6161\nSET num_tested 200\nSET hub_val 10\nSET OUTPUT 8\nSET ZZ 0.04\n";
  temp_dir d("e2e");
  write_file(d.path, "param.in", param);
  const run_result first = run_binpop(d.path, {}, RUN_GUARD);
  ASSERT_EQ(first.status, 0) << all_stderr(d.path, first);
  const std::vector<std::string> outputs = outputs_of(d.path);
  for (int i = 0; i < 4; ++i) ASSERT_GT(outputs[i].size(), 10u) << OUTS[i];  // every case has bytes to spoil
  struct Spoil {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    std::string says;
  };
  const Spoil spoils[] = {
      {"data1.dat", [](const std::string& p) { ASSERT_EQ(std::remove(p.c_str()), 0); }, "\"data1.dat\" is missing"},
      {"data0.dat", [&](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), outputs[0].size() / 2), 0); },
       "\"data0.dat\" holds " + std::to_string(outputs[0].size() / 2) + " bytes, not the " +
           std::to_string(outputs[0].size()) + " the run left in it"},
      {"error.dat",
       [&](const std::string& p) {
         std::string t = outputs[3];
         t[t.size() / 2] = t[t.size() / 2] == '1' ? '2' : '1';
         write_file(p.substr(0, p.rfind('/')), "error.dat", t);
       },
       "\"error.dat\" does not hold the records the run left in it (changed)"},
      {"data2.dat",
       [](const std::string& p) {
         ASSERT_EQ(std::remove(p.c_str()), 0);
         ASSERT_EQ(::mkdir(p.c_str(), 0755), 0);
       },
       "\"data2.dat\" cannot be read (not a regular file)"},
  };
  for (const Spoil& sp : spoils) {
    SCOPED_TRACE(sp.says);
    const std::string path = d.path + "/" + sp.name;
    sp.spoil(path);
    const auto before = files_of(d.path);
    const size_t from = read_file(d.path, "log.txt").size();
    const run_result r = run_binpop(d.path, {}, RUN_GUARD);
    EXPECT_EQ(r.status, 2) << all_stderr(d.path, r);
    const std::string said =
        "invalid start: the records of the finished run in this directory are not those it left: " + sp.says + "\n";
    EXPECT_NE(r.err.find(said + "invalid start: no record was changed; remove \"finished.dat\" to start a new run in "
                                "this directory (its records are then replaced)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    const std::string log = read_file(d.path, "log.txt").substr(from);
    EXPECT_EQ(lines_starting(log, said.substr(0, said.size() - 1)).size(), 1u) << log;
    EXPECT_TRUE(files_of(d.path) == before);
    ::rmdir(path.c_str());
    write_file(d.path, sp.name, outputs[std::find(OUTS, OUTS + 4, std::string(sp.name)) - OUTS]);
  }
  // Put back as the run left them, they stand again.
  const run_result again = run_binpop(d.path, {}, RUN_GUARD);
  EXPECT_EQ(again.status, 0) << all_stderr(d.path, again);
  EXPECT_EQ(again.out.rfind("run already finished", 0), 0u) << again.out;
  expect_outputs(d.path, outputs);
}

// Records of a release of another records version, crafted as such a release leaves them: a
// checkpoint and a finished run of the release before the version was kept (its records are
// those of this release without their first line) and of a later release. Each start is
// refused with status 2, names both versions and the ways on, and changes no file (a
// checkpoint of the release before was resumed, and its records mixed with this release's).
TEST(RunE2E, RecordsOfAnotherReleaseRefused) {
  temp_dir fin("e2e");
  write_file(fin.path, "param.in", SMALL_RUN);
  const run_result finished = run_binpop(fin.path, {}, RUN_GUARD);
  ASSERT_EQ(finished.status, 0) << all_stderr(fin.path, finished);
  const std::string done = read_file(fin.path, "finished.dat");
  const auto line = [](const std::string& text, int k) {
    size_t at = 0;
    for (int i = 0; i < k; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) + 1 - at);
  };
  const done_record rec = parse_done_record(done);
  ASSERT_TRUE(rec.ok);
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> make;
    int version;
    bool checkpoint;
  };
  const int later = RECORDS_VERSION + 1;
  const Case cases[] = {
      {"a checkpoint of the release before", [](const std::string& dir) {
         write_program_checkpoint(dir, 1, 8, -5, {"rec 0\n", "", "", ""}, [] { hub_val = 50; });
         const std::string sizes = read_file(dir, "checkpoint.sizes");
         write_file(dir, "checkpoint.sizes", sizes.substr(sizes.find('\n') + 1));
       },
       1, true},
      {"a checkpoint of a later release", [=](const std::string& dir) {
         write_program_checkpoint(dir, 1, 8, -5, {"rec 0\n", "", "", ""}, [] { hub_val = 50; });
         write_file(dir, "checkpoint.sizes", records_line(later) + "1 8 of its own form\n");
       },
       later, true},
      {"a finished run of the release before", [&](const std::string& dir) {
         for (const char* f : OUTS) write_file(dir, f, read_file(fin.path, f));
         write_file(dir, "finished.dat", std::to_string(rec.j) + " " + std::to_string(rec.pp) + "\n" + line(done, 2));
       },
       1, false},
      {"a finished run of a later release", [&](const std::string& dir) {
         for (const char* f : OUTS) write_file(dir, f, read_file(fin.path, f));
         write_file(dir, "finished.dat", records_line(later) + line(done, 1) + line(done, 2));
       },
       later, false},
  };
  const int N = sizeof cases / sizeof cases[0];
  std::vector<temp_dir> dirs;
  dirs.reserve(N);
  std::vector<run_job> jobs;
  std::vector<std::vector<std::pair<std::string, std::string>>> before;
  for (const Case& c : cases) {
    dirs.emplace_back("e2e");
    write_file(dirs.back().path, "param.in", SMALL_RUN);
    c.make(dirs.back().path);
    before.push_back(files_of(dirs.back().path));
    jobs.push_back({dirs.back().path, {}});
  }
  const std::vector<run_result> results = run_jobs(jobs, RUN_GUARD);
  for (int i = 0; i < N; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const run_result& r = results[i];
    EXPECT_EQ(r.status, 2) << all_stderr(dirs[i].path, r);
    const std::string head = c.checkpoint ? "invalid restart: " : "invalid start: ";
    const std::string what = c.checkpoint ? "the checkpoint of system 1" : "the finished run in this directory";
    const std::string kept = c.checkpoint ? "no record or checkpoint file was changed" : "no record was changed";
    const std::string files =
        c.checkpoint ? "checkpoint.dat\", \"checkpoint.sizes\" and the accumulators" : "finished.dat\"";
    const std::string said = head + what + " was made by a release of records version " + std::to_string(c.version) +
                             "; this release writes records version " + std::to_string(RECORDS_VERSION) + "\n" +
                             head + kept + "; go on with the release that made it, or remove \"" + files;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    const std::string log = read_file(dirs[i].path, "log.txt");
    EXPECT_EQ(lines_starting(log, said.substr(0, said.find('\n'))).size(), 1u) << log;
    EXPECT_EQ(lines_starting(log, "records version " + std::to_string(RECORDS_VERSION)).size(), 1u) << log;
    EXPECT_TRUE(files_of(dirs[i].path) == before[i]);
  }
}

// A run killed after a checkpoint and started again with "param.in" edited: each restart under
// other values, a seed that "param.in" sets among them, is refused, names the keys that changed
// and leaves every file as it was; with the values put back (and no seed in "param.in": the
// clock's gives way to the checkpoint's) the run goes on and ends with the records of an
// uninterrupted run (it used to mix two configurations in one set of files, and an explicit
// seed that differed was logged only).
TEST(RunE2E, ParamInEditedBetweenAKillAndTheRestart) {
  // Killed after its checkpoint of system 1000 or 2000: some 2000 systems give the kill time
  // (a few seconds, more in a sanitizer build).
  const std::string param = "SET idum -12345\nSET num_tested 3000\nSET hub_val 4\nSET OUTPUT 8\n";
  temp_dir ref("e2e"), d("e2e");
  reference_run reference(ref.path, param);
  write_file(d.path, "param.in", param);
  const int pid = start_binpop(d.path, {});
  ASSERT_GT(pid, 0);
  int kept = -1;
  for (int i = 0; i < 600000 && kept < 0 && !file_exists(d.path, "finished.dat"); ++i) {
    const std::string cp = read_file(d.path, "checkpoint.dat");
    if (cp.rfind("1000 ", 0) == 0 || cp.rfind("2000 ", 0) == 0) {
      ::kill(pid, SIGKILL);
      kept = std::atoi(cp.c_str());
    } else {
      usleep(1000);
    }
  }
  wait_binpop(pid, d.path);
  ASSERT_GT(kept, 0);
  ASSERT_FALSE(file_exists(d.path, "finished.dat"));
  ASSERT_TRUE(file_exists(d.path, "data1.tmp"));
  const auto at_kill = files_of(d.path);
  struct Edit {
    const char* set;
    const char* changes;
  };
  const Edit edits[] = {
      {"SET ZZ 0.01\n", "ZZ from 0.02 to 0.01"},
      {"SET OUTPUT 3\n", "OUTPUT from 8 to 3"},
      {"SET OUTPUT 0\n", "OUTPUT from 8 to 0"},
      {"SET hub_val 10\nSET kick 4\n", "hub_val from 4 to 10, kick from 6 to 4"},
      {"SET BINARY 0\n", "BINARY from 1 to 0"},
      {"SET idum -1\n", "idum from -12345 to -1"},
      {"SET idum -1\nSET ZZ 0.01\n", "idum from -12345 to -1, ZZ from 0.02 to 0.01"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.set);
    write_file(d.path, "param.in", param + e.set);
    const auto before = files_of(d.path);
    const size_t from = read_file(d.path, "log.txt").size();
    const run_result r = run_binpop(d.path, {}, RUN_GUARD);
    EXPECT_EQ(r.status, 2);
    const std::string said = "invalid restart: the checkpoint of system " + std::to_string(kept) +
                             " was made with other parameters: " + e.changes + "\n";
    EXPECT_NE(r.err.find(said + "invalid restart: no record or checkpoint file was changed; put those values back into "
                                "\"param.in\""),
              std::string::npos)
        << r.err;
    const std::string log = read_file(d.path, "log.txt").substr(from);
    EXPECT_EQ(lines_starting(log, said.substr(0, said.size() - 1)).size(), 1u) << log;
    EXPECT_TRUE(files_of(d.path) == before);
  }
  // The values back, under the clock's seed: the seed of the checkpoint goes on.
  write_file(d.path, "param.in", "SET num_tested 3000\nSET hub_val 4\nSET OUTPUT 8\n");
  auto back = at_kill;
  back.back().second = read_file(d.path, "param.in");
  EXPECT_TRUE(files_of(d.path) == back);
  const size_t from = read_file(d.path, "log.txt").size();
  const run_result r = run_binpop(d.path, {}, RUN_GUARD);
  EXPECT_EQ(r.status, 0) << all_stderr(d.path, r);
  const std::string log = read_file(d.path, "log.txt").substr(from);
  EXPECT_EQ(lines_starting(log, "checkpoint: seed -12345 kept with the checkpoint (not the seed ").size(), 1u) << log;
  const run_result& rr = reference.wait();
  ASSERT_EQ(rr.status, 0) << all_stderr(ref.path, rr);
  expect_outputs(d.path, outputs_of(ref.path));
  EXPECT_EQ(read_file(d.path, "finished.dat"), read_file(ref.path, "finished.dat"));
  expect_no_checkpoint_files(d.path);
}

// Accumulators and outputs changed under a running process after its first checkpoint: the run
// ends with status 3 and a message naming the file, on the terminal too, at the next checkpoint
// (an accumulator cut short, an output cut while the run wrote to it) or at the final cleaning,
// which reads every byte (an accumulator changed in place, its size kept); the restart finds the
// damage by the content sums and starts afresh, or resumes the checkpoint still in force, and
// ends with the records of an uninterrupted run (each used to end normally with records lost,
// changed or replaced by NULs).
TEST(RunE2E, FilesChangedWhileTheRunGoesOn) {
  // 600 systems after the checkpoint of system 1000 give the change time; ZZ 0.04 gives error
  // lines, and OUTPUT 8 black-hole lines in "data1.dat".
  const std::string param = "SET idum -4711\nSET num_tested 1600\nSET hub_val 4\nSET OUTPUT 8\nSET ZZ 0.04\n";
  const auto after_first_checkpoint = [](const std::string& dir) {
    return read_file(dir, "checkpoint.dat").rfind("1000 ", 0) == 0;
  };
  // The output reopened after the checkpoint and written to, at least `bytes` of it on the disk:
  // not the tail of the accumulator that it was appended to.
  const auto written_since = [&](const char* name, size_t bytes) {
    return [=](const std::string& dir) {
      if (!after_first_checkpoint(dir)) return false;
      const std::string out = read_file(dir, name);
      const std::string acc = read_file(dir, std::string(name).replace(std::strlen(name) - 3, 3, "tmp"));
      return out.size() >= bytes &&
             (out.size() > acc.size() || acc.compare(acc.size() - out.size(), out.size(), out) != 0);
    };
  };
  struct Case {
    const char* what;
    // The moment to change the file has come (the run is held still while it is changed).
    std::function<bool(const std::string& dir)> ready;
    std::function<bool(const std::string& dir)> change;
    const char* says;  // the start of the message
    bool resumes;      // the restart resumes the checkpoint of system 1000 (else it starts afresh)
  };
  const Case cases[] = {
      {"an accumulator cut by a byte", after_first_checkpoint,
       [](const std::string& dir) {
         const std::string acc = read_file(dir, "data1.tmp");
         return !acc.empty() && ::truncate((dir + "/data1.tmp").c_str(), static_cast<off_t>(acc.size() - 1)) == 0;
       },
       "file error: cannot append to \"data1.tmp\": it holds ", false},
      {"an accumulator overwritten in place", after_first_checkpoint,
       [](const std::string& dir) {
         std::FILE* f = std::fopen((dir + "/data1.tmp").c_str(), "r+");
         const bool ok = f != nullptr && std::fseek(f, 100, SEEK_SET) == 0 && std::fputs("XXXX", f) >= 0;
         return f != nullptr && std::fclose(f) == 0 && ok;
       },
       "file error: cannot copy back \"data1.tmp\": its content is not that of the checkpoint of system 1599 (changed "
       "in place)",
       false},
      {"an output cut to nothing once the run has written to it", written_since("data1.dat", 1),
       [](const std::string& dir) { return ::truncate((dir + "/data1.dat").c_str(), 0) == 0; },
       "file error: cannot append \"data1.dat\": ", true},
      // Its size kept: only the content sum of what the run wrote tells (the run used to end
      // normally with the other bytes in its records).
      {"four bytes of an output overwritten in place", written_since("data1.dat", 304),
       [](const std::string& dir) {
         std::FILE* f = std::fopen((dir + "/data1.dat").c_str(), "r+");
         const bool ok = f != nullptr && std::fseek(f, 300, SEEK_SET) == 0 && std::fputs("XXXX", f) >= 0;
         return f != nullptr && std::fclose(f) == 0 && ok;
       },
       "file error: cannot append \"data1.dat\": its content is not what the run wrote to it (changed in place)", true},
      {"an output cut and written again to its size with other bytes, as an editor saves it",
       written_since("error.dat", 1),
       [](const std::string& dir) {
         write_file(dir, "error.dat", std::string(read_file(dir, "error.dat").size(), 'x'));
         return true;
       },
       "file error: cannot append \"error.dat\": its content is not what the run wrote to it (changed in place)", true},
  };
  temp_dir ref("e2e");
  reference_run reference(ref.path, param);
  std::vector<std::string> want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir d("e2e");
    write_file(d.path, "param.in", param);
    const int pid = start_binpop(d.path, {});
    ASSERT_GT(pid, 0);
    bool changed = false;
    for (int i = 0; i < 600000 && !changed && !file_exists(d.path, "finished.dat"); ++i) {
      // Decided again once the run is held still: the change must come before the last
      // checkpoint begins, or the run has read the file whole already and its records are right.
      if (c.ready(d.path) && hold_still(pid)) {
        if (c.ready(d.path) && read_file(d.path, "log.txt").find("making checkpoint: j: 1599;") == std::string::npos)
          changed = c.change(d.path);
        ::kill(pid, SIGCONT);
      }
      if (!changed) usleep(1000);
    }
    ASSERT_TRUE(changed);
    const run_result r = wait_binpop(pid, d.path, RUN_GUARD);
    EXPECT_EQ(r.status, 3) << all_stderr(d.path, r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    const std::string log = read_file(d.path, "log.txt");
    const std::vector<std::string> said = lines_starting(log, "file error: cannot ");
    ASSERT_EQ(said.size(), 1u) << log;
    EXPECT_EQ(said[0].rfind(c.says, 0), 0u) << said[0];
    EXPECT_EQ(lines_starting(log, "run ended after a file error").size(), 1u) << log;
    EXPECT_FALSE(file_exists(d.path, "finished.dat"));

    const run_result again = run_binpop(d.path, {}, RUN_GUARD);
    EXPECT_EQ(again.status, 0) << all_stderr(d.path, again);
    const std::string log2 = read_file(d.path, "log.txt").substr(log.size());
    EXPECT_EQ(lines_starting(log2, "checkpoint: random number generator initialised").size(), c.resumes ? 1u : 0u)
        << log2;
    if (want.empty()) {
      const run_result& rr = reference.wait();
      ASSERT_EQ(rr.status, 0) << all_stderr(ref.path, rr);
      want = outputs_of(ref.path);
    }
    expect_outputs(d.path, want);
    expect_no_checkpoint_files(d.path);
  }
}

// A fresh start reads, copies and opens only regular files: accumulators left as an endless
// device or a FIFO are not copied (they filled the disk, or hung the start) and go with the
// cleaning; an output or log that is a FIFO or a device ends the start at once as a file
// error instead of hanging it. The BOINC library's own files are looked at before the library
// starts: one that is a FIFO (the library waited on it for ever: at its start, or after the
// final cleaning for "boinc_finish_called"), a directory or a device ends the start with status
// 3 and changes no file, the log included; a link is followed, and one to nothing is a file
// the library makes. A second start by hand in a directory that a run holds is refused at once
// and changes no file (it used to wait 35 s and end with status 0, its message only in
// "stderr.txt"), and the run that holds it goes on to its own records; a lock that cannot be
// made ends the start at once too (it used to wait 35 s and end with status 0, having run
// nothing).
TEST(RunE2E, SpecialFilesAtStartNeverHang) {
  struct Case {
    const char* name;
    const char* make;  // "fifo", "directory", "held" (a run holds the directory), or the target of a link
    int status;
    const char* logged;  // in the log, or nullptr
    std::string told;    // on the terminal, or empty
    bool untouched;      // every file of the directory stays as it was
  };
  const auto refused = [](const char* name) {
    return std::string("file error: cannot start: the BOINC library's file \"") + name +
           "\" is not a regular file (remove it to run in this directory); no file was changed\n";
  };
  const Case cases[] = {
      {"data0.tmp", "/dev/zero", 0, "gw_cpfile: source file \"data0.tmp\" is not a regular file: not copied", "",
       false},
      {"data1.tmp", "fifo", 0, "gw_cpfile: source file \"data1.tmp\" is not a regular file: not copied", "", false},
      {"data0.dat", "fifo", 3, "file error: cannot open \"data0.dat\": not a regular file", "", false},
      {"error.dat", "/dev/null", 3, "file error: cannot open \"error.dat\": not a regular file", "", false},
      {"log.txt", "fifo", 3, nullptr, "file error: cannot open \"log.txt\"", false},
      {"stderr.txt", "fifo", 3, nullptr, refused("stderr.txt"), true},
      {"init_data.xml", "fifo", 3, nullptr, refused("init_data.xml"), true},
      {"boinc_lockfile", "fifo", 3, nullptr, refused("boinc_lockfile"), true},
      {"boinc_mmap_file", "fifo", 3, nullptr, refused("boinc_mmap_file"), true},
      {"boinc_finish_called", "fifo", 3, nullptr, refused("boinc_finish_called"), true},
      {"boinc_temporary_exit", "fifo", 3, nullptr, refused("boinc_temporary_exit"), true},
      {"boinc_lockfile", "directory", 3, nullptr, refused("boinc_lockfile"), true},
      {"init_data.xml", "/dev/zero", 3, nullptr, refused("init_data.xml"), true},
      {"stderr.txt", "library.txt", 0, nullptr, "", false},  // made through the link
      {"boinc_lockfile", "missing/boinc_lockfile", 3, nullptr,
       "file error: cannot open \"boinc_lockfile\": No such file or directory\n", true},
      {"boinc_lockfile", "held", 2, nullptr,
       "invalid start: another binpop process runs in this directory (it holds \"boinc_lockfile\"); no file was "
       "changed; start again once it has ended\n",
       true},
  };
  temp_dir ref("e2e");
  write_file(ref.path, "param.in", SMALL_RUN);
  std::vector<temp_dir> dirs;
  dirs.reserve(sizeof cases / sizeof cases[0]);
  std::vector<run_job> jobs = {{ref.path, {}}};
  // A run held still, ended if the test stops before it has let it go on. What it writes to
  // the standard output and error goes on into its own files, moved aside while the second
  // start uses the directory's.
  struct held_run {
    int pid = -1;
    std::string dir;
    void move_output(const char* from, const char* to) const {
      for (const char* f : {"stdout", "stderr"})
        std::rename((dir + "/" + from + f).c_str(), (dir + "/" + to + f).c_str());
    }
    run_result wait() {
      move_output(".test_held_", ".test_");
      const run_result r = wait_binpop(pid, dir, RUN_GUARD);
      pid = -1;
      return r;
    }
    ~held_run() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      wait();
    }
  } holder;
  for (const Case& c : cases) {
    dirs.emplace_back("e2e");
    const std::string& dir = dirs.back().path;
    const std::string path = dir + "/" + c.name;
    write_file(dir, "param.in", SMALL_RUN);
    const std::string make = c.make;
    if (make == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else if (make == "directory") {
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    } else if (make == "held") {
      // A run of the same population, held still while it runs (before the pause that ends it).
      holder.dir = dir;
      holder.pid = start_binpop(dir, {});
      ASSERT_GT(holder.pid, 0);
      for (int i = 0; i < 600000 && read_file(dir, "log.txt").find("PROGRAM START") == std::string::npos; ++i)
        usleep(1000);
      ASSERT_TRUE(hold_still(holder.pid));
      ASSERT_FALSE(file_exists(dir, "boinc_finish_called"));
      holder.move_output(".test_", ".test_held_");
    } else {
      ASSERT_EQ(::symlink(c.make, path.c_str()), 0);
    }
    jobs.push_back({dir, {}});
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> before;
  for (const temp_dir& d : dirs) before.push_back(entries_of(d.path));
  const std::vector<run_result> results = run_jobs(jobs, RUN_GUARD);
  ASSERT_EQ(results[0].status, 0);
  for (size_t i = 0; i < dirs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + " " + c.make);
    const std::string& dir = dirs[i].path;
    const run_result& r = results[i + 1];
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << all_stderr(dir, r);
    if (!c.told.empty()) {
      EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    if (c.untouched) {
      EXPECT_TRUE(entries_of(dir) == before[i]);
    }
    if (c.logged != nullptr) {
      const std::string log = read_file(dir, "log.txt");
      EXPECT_EQ(lines_starting(log, c.logged).size(), 1u) << log;
    }
    if (c.status == 0) {
      expect_outputs(dir, outputs_of(ref.path));
      expect_no_checkpoint_files(dir);
    }
    if (std::string(c.name) == "stderr.txt" && c.status == 0) {  // the library's lines in the file it made
      EXPECT_NE(read_file(dir, c.make).find("called boinc_finish(0)"), std::string::npos);
    }
  }
  // The run that held its directory goes on as if no other start had come.
  ASSERT_GT(holder.pid, 0);
  ::kill(holder.pid, SIGCONT);
  const run_result h = holder.wait();
  EXPECT_EQ(h.status, 0) << all_stderr(holder.dir, h);
  expect_outputs(holder.dir, outputs_of(ref.path));
}
