// Helpers of the end-to-end tests: a fresh temporary working directory, running the real
// program in it, and reading back the files it writes.
#pragma once

#include <string>
#include <vector>

struct run_result {
  int status;          // exit status (-1 if it did not exit normally)
  std::string out;     // standard output
  std::string err;     // standard error
  bool timed_out = false;  // killed at the time limit
};

// Makes a fresh empty directory under the system's temporary directory; returns its path.
std::string make_temp_dir(const std::string& tag);
// Removes a directory and everything in it.
void remove_dir(const std::string& dir);
// Writes text to dir/name.
void write_file(const std::string& dir, const std::string& name, const std::string& text);
// Whole content of dir/name; empty when the file is missing.
std::string read_file(const std::string& dir, const std::string& name);
bool file_exists(const std::string& dir, const std::string& name);
// Runs the binpop executable with the given arguments in dir, no standard input; with a time
// limit (seconds, 0 none) a run still going at the limit is killed and marked timed_out.
run_result run_binpop(const std::string& dir, const std::vector<std::string>& args, double limit = 0);
// The same in two halves: start_binpop returns the process id (-1 on failure) at once,
// wait_binpop waits for it (or kills it at the limit) and collects its result.
int start_binpop(const std::string& dir, const std::vector<std::string>& args);
run_result wait_binpop(int pid, const std::string& dir, double limit = 0);

// The most processes one test runs at once: its share of the cores this process may run on (a
// taskset counts) when ctest runs BINPOP_CTEST_JOBS tests at once, at least 1.
int run_slots();
// One run of a batch: binpop with args in dir.
struct run_job {
  std::string dir;
  std::vector<std::string> args;
};
// Runs the jobs, at most run_slots() at a time, each killed at its time limit (seconds from its
// own start; 0 none); the results in the order of the jobs.
std::vector<run_result> run_jobs(const std::vector<run_job>& jobs, double limit);

// The messages of a "log.txt" text, each without its two clocks and its final newline; a
// message written without a newline ends where the next line's clocks begin.
std::vector<std::string> log_messages(const std::string& log);

// Makes a fresh temporary directory the working directory for its lifetime, with "log.txt"
// open in it as the run log; restores the previous directory and log and removes it after.
struct scoped_workdir {
  std::string dir;
  std::string old;
  explicit scoped_workdir(const std::string& tag);
  ~scoped_workdir();
  scoped_workdir(const scoped_workdir&) = delete;
  scoped_workdir& operator=(const scoped_workdir&) = delete;
  // The log text so far (flushed).
  std::string log() const;
};
