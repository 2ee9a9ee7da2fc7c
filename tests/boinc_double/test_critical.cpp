// Critical sections of the run against the test double of the library: whatever
// boinc_time_to_checkpoint answers, every pass stays inside a section from its start to its
// end (checkpoint, fraction done and final cleaning included), and the run finishes outside.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run/runctl.h"
#include "support/cpfiles.h"
#include "support/e2e.h"

namespace {

struct traced_run {
  int status;
  std::vector<std::string> events;
};

// Runs the program in a child process in a fresh directory prepared by the caller.
traced_run run_traced(const std::string& dir, const char* ttc, std::vector<std::string> args) {
  traced_run t{-1, {}};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    setenv("BINPOP_DOUBLE_TTC", ttc, 1);
    std::vector<char*> argv;
    static char name[] = "binpop";
    argv.push_back(name);
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const int r = binpop_main(static_cast<int>(args.size()) + 1, argv.data());
    _exit(100 + r);  // binpop_main never returns past boinc_finish
  }
  int st = 0;
  if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) t.status = WEXITSTATUS(st);
  std::istringstream in(read_file(dir, "boinc_trace.txt"));
  for (std::string line; std::getline(in, line);) t.events.push_back(line);
  return t;
}

int depth_of(const std::string& e) { return std::atoi(e.substr(e.rfind(' ') + 1).c_str()); }

// Every pass: begin to depth 1, nothing inside drops to 0 before its own end, finish at 0.
void expect_balanced(const traced_run& t, int passes, int checkpoints) {
  ASSERT_FALSE(t.events.empty());
  EXPECT_EQ(t.events.front(), "init");
  EXPECT_EQ(t.events.back(), "finish 0 0");
  int begins = 0, fracs = 0, dones = 0;
  for (size_t i = 1; i + 1 < t.events.size(); ++i) {
    const std::string& e = t.events[i];
    EXPECT_EQ(e.find("violation"), std::string::npos) << e;
    if (e == "begin 1") {
      ++begins;
      continue;
    }
    if (e == "end 0") continue;
    // Anything else happens inside a pass's own section.
    EXPECT_GE(depth_of(e), 1) << "event " << i << ": " << e;
    if (e.rfind("frac ", 0) == 0) ++fracs;
    if (e.rfind("done ", 0) == 0) ++dones;
  }
  EXPECT_EQ(dones, checkpoints);
  EXPECT_EQ(fracs, passes);
  EXPECT_GE(begins, passes);
}

struct temp_dir {
  std::string path;
  explicit temp_dir(const char* tag) : path(make_temp_dir(tag)) {}
  ~temp_dir() { remove_dir(path); }
};

}  // namespace

TEST(CriticalSections, PopulationRunWhateverTheCheckpointAnswer) {
  for (const char* ttc : {"0", "1", "alt"}) {
    SCOPED_TRACE(ttc);
    temp_dir d("cs");
    // A short evolution time keeps each of the 2001 systems cheap.
    write_file(d.path, "param.in", "SET idum -3\nSET num_tested 2001\nSET hub_val 0.1\n");
    const traced_run t = run_traced(d.path, ttc, {});
    EXPECT_EQ(t.status, 0);
    expect_balanced(t, 2001, 2);
    EXPECT_EQ(t.events[t.events.size() - 3], "frac 0.99950024987506247 1");
    EXPECT_FALSE(file_exists(d.path, "checkpoint.dat"));
  }
}

TEST(CriticalSections, FinalCleaningAfterARestart) {
  temp_dir d("cs");
  write_file(d.path, "param.in", "SET idum -3\nSET num_tested 2\n");
  write_program_checkpoint(d.path, 1, 8, -3, {"rec\n", "", "", ""});
  const traced_run t = run_traced(d.path, "0", {});
  EXPECT_EQ(t.status, 0);
  const std::vector<std::string> want = {"init", "begin 1", "end 0", "finish 0 0"};
  EXPECT_EQ(t.events, want);
  EXPECT_EQ(read_file(d.path, "data0.dat"), "rec\n");
}

TEST(CriticalSections, SingleSystemAndMassCountingModes) {
  {
    temp_dir d("cs");
    write_file(d.path, "param.in", "SET idum -3\n");
    const traced_run t = run_traced(d.path, "1", {"5", "4", "100", "0"});
    EXPECT_EQ(t.status, 0);
    expect_balanced(t, 1, 0);
  }
  {
    temp_dir d("cs");
    write_file(d.path, "param.in", "SET idum -3\nSET num_tested 3\nSET Mmina 0.08\nSET Mminb 0.08\n");
    const traced_run t = run_traced(d.path, "1", {"calculateMass"});
    EXPECT_EQ(t.status, 0);
    expect_balanced(t, 0, 0);
    int begins = 0, ends = 0;
    for (const std::string& e : t.events) {
      begins += e == "begin 1";
      ends += e == "end 0";
    }
    EXPECT_GE(begins, 1);  // stops once num_tested - 1 systems fall into the ranges
    EXPECT_EQ(ends, begins);
  }
}
