// Progress of a standalone run, for scripts/run.sh. Preloaded into binpop (LD_PRELOAD), it
// hands every fraction done on to the volunteer-computing library unchanged and, when
// BINPOP_PROGRESS_FD names an open descriptor, writes "progress: N% of the systems done" there
// at each further tenth. The program's own files and streams are left as they are.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "boinc_api.h"

namespace {

using fraction_fn = int (*)(double);

int progress_fd() {
  const char* text = std::getenv("BINPOP_PROGRESS_FD");
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  return (*end == '\0' && fd > 2 && fd < 1024) ? static_cast<int>(fd) : -1;
}

}  // namespace

int boinc_fraction_done(double x) {
  static const fraction_fn next = reinterpret_cast<fraction_fn>(dlsym(RTLD_NEXT, "boinc_fraction_done"));
  static const int fd = progress_fd();
  static int tenths = 0;
  if (fd >= 0 && x * 10 >= tenths + 1 && x <= 1) {
    tenths = static_cast<int>(x * 10);
    char line[48];
    const int n = std::snprintf(line, sizeof line, "progress: %d%% of the systems done\n", tenths * 10);
    if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) {
      // The terminal went away: the run goes on without its progress lines.
    }
  }
  return next != nullptr ? next(x) : 0;
}
