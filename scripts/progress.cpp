// Progress of a standalone run, for scripts/run.sh. Preloaded into binpop (LD_PRELOAD), it
// hands every fraction done and the finish on to the volunteer-computing library unchanged and,
// when BINPOP_PROGRESS_FD names an open descriptor, writes "progress: N% of the systems done"
// there at each further tenth. The program reports j / num_tested after system j, so its last
// report falls short of the whole; the finish with status 0, which comes only once every system
// is done, writes the 100% line. The program's own files and streams are left as they are.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "boinc_api.h"

namespace {

using fraction_fn = int (*)(double);
using finish_fn = int (*)(int);

int tenths_told = 0;

int progress_fd() {
  const char* text = std::getenv("BINPOP_PROGRESS_FD");
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  return (*end == '\0' && fd > 2 && fd < 1024) ? static_cast<int>(fd) : -1;
}

// The line of the tenths done, when it is further than the last one told.
void tell(int tenths) {
  static const int fd = progress_fd();
  if (fd < 0 || tenths <= tenths_told) return;
  tenths_told = tenths;
  char line[48];
  const int n = std::snprintf(line, sizeof line, "progress: %d%% of the systems done\n", tenths * 10);
  if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) {
    // The terminal went away: the run goes on without its progress lines.
  }
}

}  // namespace

int boinc_fraction_done(double x) {
  static const fraction_fn next = reinterpret_cast<fraction_fn>(dlsym(RTLD_NEXT, "boinc_fraction_done"));
  if (x >= 0 && x <= 1) tell(static_cast<int>(x * 10));
  return next != nullptr ? next(x) : 0;
}

int boinc_finish(int status) {
  static const finish_fn next = reinterpret_cast<finish_fn>(dlsym(RTLD_NEXT, "boinc_finish"));
  if (status == 0) tell(10);
  return next != nullptr ? next(status) : 0;
}
