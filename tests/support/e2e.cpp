// Temporary directories and subprocess runs for the end-to-end tests.
#include "support/e2e.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <sstream>

#include "run/log.h"

// mkdtemp replaces the six X's with a unique suffix and creates the directory. An unset or empty
// TMPDIR falls back to /tmp, and a failure returns an empty string.
std::string make_temp_dir(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/binpop-" + tag + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return std::string();
  return std::string(buf.data());
}

void remove_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void write_file(const std::string& dir, const std::string& name, const std::string& text) {
  std::ofstream f(dir + "/" + name, std::ios::binary);
  f << text;
}

std::string read_file(const std::string& dir, const std::string& name) {
  std::ifstream f(dir + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& dir, const std::string& name) {
  struct stat st;
  return ::stat((dir + "/" + name).c_str(), &st) == 0;
}

static std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The executable comes from the BINPOP_EXE environment variable when set and non-empty, otherwise
// from the build-time BINPOP_EXE. In the child, a failed chdir, open or execv ends with
// _exit(127), so such a failure shows up as exit status 127 rather than as a fork error.
int start_binpop(const std::string& dir, const std::vector<std::string>& args) {
  const char* env_exe = std::getenv("BINPOP_EXE");
  const std::string exe = env_exe && *env_exe ? env_exe : BINPOP_EXE;
  const std::string out_path = dir + "/.test_stdout";
  const std::string err_path = dir + "/.test_stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  return pid < 0 ? -1 : static_cast<int>(pid);
}

run_result wait_binpop(int pid, const std::string& dir, double limit) {
  const std::string out_path = dir + "/.test_stdout";
  const std::string err_path = dir + "/.test_stderr";
  run_result r{-1, "", ""};
  if (pid < 0) return r;
  int st = 0;
  pid_t got = 0;
  // Polls every 5 ms until the child ends or the limit passes. A child still running is killed
  // with SIGKILL and then reaped with a blocking waitpid so it does not linger.
  if (limit > 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while ((got = waitpid(pid, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) usleep(5000);
    if (got == 0) {
      kill(pid, SIGKILL);
      r.timed_out = true;
      got = waitpid(pid, &st, 0);
    }
  } else {
    got = waitpid(pid, &st, 0);
  }
  // Status stays -1 when the run timed out or ended by a signal.
  if (got == pid && !r.timed_out && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  // The capture files are deleted after reading, so only the program's own files remain in dir.
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

run_result run_binpop(const std::string& dir, const std::vector<std::string>& args, double limit) {
  return wait_binpop(start_binpop(dir, args), dir, limit);
}

int run_slots() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  // ctest may run several tests at once (scripts/test.sh says how many): they share the cores.
  const char* jobs_text = std::getenv("BINPOP_CTEST_JOBS");
  const int jobs = jobs_text != nullptr && std::atoi(jobs_text) > 0 ? std::atoi(jobs_text) : 1;
  // Example: 8 allowed cores and BINPOP_CTEST_JOBS=3 give 2 slots. With 16 jobs the quotient is 0,
  // which is raised to 1.
  const int n = cores / jobs;
  return n > 0 ? n : 1;
}

std::vector<run_result> run_jobs(const std::vector<run_job>& jobs, double limit) {
  using clock = std::chrono::steady_clock;
  struct running {
    size_t job;
    int pid;
    clock::time_point end;
  };
  std::vector<run_result> results(jobs.size(), run_result{-1, "", ""});
  std::vector<running> now;
  size_t next = 0;
  const size_t slots = static_cast<size_t>(run_slots());
  // Each pass starts jobs until the slots are full, collects every job that has ended or passed
  // its own deadline, then sleeps 5 ms while any are still running. The deadline is taken when the
  // job starts, not when the batch starts.
  while (next < jobs.size() || !now.empty()) {
    while (next < jobs.size() && now.size() < slots) {
      const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(limit));
      now.push_back({next, start_binpop(jobs[next].dir, jobs[next].args), end});
      ++next;
    }
    for (size_t i = 0; i < now.size();) {
      const running& r = now[i];
      int st = 0;
      // A job whose start failed has pid -1. It is not 0, so the job is collected at once with
      // status -1.
      const pid_t got = r.pid < 0 ? r.pid : waitpid(r.pid, &st, WNOHANG);
      // With limit 0 a job is never late and runs until it ends.
      const bool late = limit > 0 && clock::now() >= r.end;
      if (got == 0 && !late) {
        ++i;
        continue;
      }
      run_result res{-1, "", ""};
      if (got == 0) {
        // At its limit: killed, and its result taken as a run that did not end.
        kill(r.pid, SIGKILL);
        waitpid(r.pid, &st, 0);
        res.timed_out = true;
      } else if (got == r.pid && WIFEXITED(st)) {
        res.status = WEXITSTATUS(st);
      }
      const std::string& dir = jobs[r.job].dir;
      res.out = slurp(dir + "/.test_stdout");
      res.err = slurp(dir + "/.test_stderr");
      std::remove((dir + "/.test_stdout").c_str());
      std::remove((dir + "/.test_stderr").c_str());
      results[r.job] = res;
      // i is not advanced after an erase, because the next entry has moved into position i.
      now.erase(now.begin() + static_cast<long>(i));
    }
    if (!now.empty()) usleep(5000);
  }
  return results;
}

// Length of a clock "%02d:%02d:%02lu" (two or more hour digits) at log[i], or 0.
static size_t clock_at(const std::string& log, size_t i) {
  // Example: "12:34:56" has two leading digits followed by two ":dd" groups, so the length is 8.
  // "5:00:00" gives 0 because the hour has only one digit.
  size_t k = i;
  while (k < log.size() && std::isdigit(static_cast<unsigned char>(log[k]))) ++k;
  if (k - i < 2) return 0;
  for (int part = 0; part < 2; ++part) {
    if (k + 3 > log.size() || log[k] != ':' || !std::isdigit(static_cast<unsigned char>(log[k + 1])) ||
        !std::isdigit(static_cast<unsigned char>(log[k + 2])))
      return 0;
    k += 3;
  }
  return k - i;
}

// Length of the two clocks and their blanks at log[i], or 0.
static size_t clocks_at(const std::string& log, size_t i) {
  const size_t a = clock_at(log, i);
  // Each clock must be followed by a blank, so "00:00:01 00:00:02 x" yields 8 + 8 + 2 = 18.
  if (a == 0 || i + a >= log.size() || log[i + a] != ' ') return 0;
  const size_t b = clock_at(log, i + a + 1);
  if (b == 0 || i + a + 1 + b >= log.size() || log[i + a + 1 + b] != ' ') return 0;
  return a + b + 2;
}

std::vector<std::string> log_messages(const std::string& log) {
  std::vector<std::string> msgs;
  size_t i = 0;
  while (i < log.size()) {
    const size_t c = clocks_at(log, i);
    // Text not at a clocks position is skipped one character at a time, so anything before the
    // first clocks is dropped.
    if (c == 0) {
      ++i;
      continue;
    }
    // The message runs to the next clocks (at a line start or glued to an unfinished line).
    size_t j = i + c;
    while (j < log.size() && clocks_at(log, j) == 0) ++j;
    std::string m = log.substr(i + c, j - i - c);
    // Only one final newline is removed. A blank line inside a message stays in it.
    if (!m.empty() && m.back() == '\n') m.pop_back();
    msgs.push_back(m);
    i = j;
  }
  return msgs;
}

scoped_workdir::scoped_workdir(const std::string& tag) {
  char buf[4096];
  // If getcwd fails, "." is kept as the directory to return to.
  old = getcwd(buf, sizeof buf) != nullptr ? buf : ".";
  dir = make_temp_dir(tag);
  // When chdir fails, dir is cleared so the destructor does not remove it. log.txt is then opened
  // in the current directory.
  if (chdir(dir.c_str()) != 0) dir.clear();
  fp_log = std::fopen("log.txt", "w");
}

scoped_workdir::~scoped_workdir() {
  if (fp_log != nullptr) std::fclose(fp_log);
  fp_log = nullptr;
  // If the old directory cannot be re-entered, the temporary directory is left in place.
  if (chdir(old.c_str()) != 0) return;
  if (!dir.empty()) remove_dir(dir);
}

std::string scoped_workdir::log() const {
  // Flushes first, so everything written through fp_log so far is in the file that is read.
  if (fp_log != nullptr) std::fflush(fp_log);
  return read_file(dir, "log.txt");
}
