// Runs a piece of code in a forked child with its standard output, standard error and
// "error.dat" stream captured, for the exit-status tests of the fatal channels; and captures
// what a piece of code run in this process writes to "error.dat".
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run/runstate.h"
#include "support/fixtures.h"

struct child_result {
  int status;        // exit status (0..255), or -1 when the child did not exit normally
  std::string out;   // standard output
  std::string err;   // standard error
  std::string edat;  // "error.dat" (empty when it was not open)
};

inline std::string slurp_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// with_error_dat: open "error.dat" (a temporary file) as fp_err in the child before running fn.
template <typename Fn>
child_result run_child(Fn fn, bool with_error_dat) {
  char dir[] = "/tmp/binpop_numXXXXXX";
  if (mkdtemp(dir) == nullptr) return {-2, "", "", ""};
  const std::string d = dir;
  const std::string pout = d + "/out", perr = d + "/err", pdat = d + "/error.dat";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(pout.c_str(), "w", stdout)) _exit(120);
    if (!std::freopen(perr.c_str(), "w", stderr)) _exit(121);
    fp_err = with_error_dat ? std::fopen(pdat.c_str(), "w") : nullptr;
    fn();
    std::fflush(nullptr);
    _exit(77);  // fn returned: not a fatal path
  }
  int st = 0;
  waitpid(pid, &st, 0);
  child_result r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = slurp_file(pout);
  r.err = slurp_file(perr);
  r.edat = slurp_file(pdat);
  std::remove(pout.c_str());
  std::remove(perr.c_str());
  std::remove(pdat.c_str());
  rmdir(dir);
  return r;
}

// Runs fn in this process with "error.dat" (fp_err) pointing at a temporary file; returns what
// was written to it. fp_err is restored afterwards.
template <typename Fn>
std::string capture_error_dat(Fn fn) {
  StreamCapture cap;
  fn();
  return cap.text();
}

// The three lines of the fatal numerical exit around one message.
inline std::string fatal_text(const std::string& msg) {
  return "Not only Numerical Recipes run-time error...\n" + msg + "\n...now exiting to system...\n";
}
