// Preloaded into binpop by tests/client/test_client.sh: forwards the two critical-section calls
// of the BOINC library unchanged and writes, for every system pass, the wall-clock moment it
// enters and leaves its outermost section ("b <s>" / "e <s>"), to "$BINPOP_PASS_LOG.<pid>".
// Each line is one write(2), so a killed process loses nothing already written.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int depth = 0;
int fd = -2;  // -2: not opened yet; -1: no log wanted

void mark(char what) {
  if (fd == -2) {
    const char* base = std::getenv("BINPOP_PASS_LOG");
    fd = -1;
    if (base != nullptr && *base != '\0') {
      char name[4096];
      std::snprintf(name, sizeof name, "%s.%ld", base, static_cast<long>(getpid()));
      fd = open(name, O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
  }
  if (fd < 0) return;
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%c %lld.%06ld\n", what, static_cast<long long>(t.tv_sec),
                              t.tv_nsec / 1000);
  if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) fd = -1;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int boinc_begin_critical_section() {
  static int (*real)() = next<int (*)()>("boinc_begin_critical_section");
  if (depth++ == 0) mark('b');
  return real();
}

extern "C" int boinc_end_critical_section() {
  static int (*real)() = next<int (*)()>("boinc_end_critical_section");
  // Written before the call: the library may end or suspend the process inside it.
  if (depth > 0 && --depth == 0) mark('e');
  return real();
}
