// Test double of the seven volunteer-computing calls the program makes. It keeps the
// library's critical-section count the way the library does (boinc_time_to_checkpoint enters a
// section only when it answers 1; boinc_checkpoint_completed always leaves one) and writes
// every call with the count after it to "boinc_trace.txt" in the working directory.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boinc_api.h"

namespace {

int depth = 0;
int ttc_calls = 0;
FILE* trace = nullptr;

void event(const char* format, ...) {
  if (trace == nullptr) trace = std::fopen("boinc_trace.txt", "w");
  if (trace == nullptr) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(trace, format, ap);
  va_end(ap);
  std::fputc('\n', trace);
  std::fflush(trace);
}

// Leaving a section that was never entered is what lets the client stop a pass midway.
void leave(const char* what) {
  if (depth == 0)
    event("violation %s at 0", what);
  else
    --depth;
}

}  // namespace

extern "C" {

// The double stands for a client: the standard error is left as it is.
int boinc_is_standalone(void) { return 0; }

int boinc_init(void) {
  depth = 0;
  event("init");
  return 0;
}

void boinc_begin_critical_section(void) {
  ++depth;
  event("begin %d", depth);
}

void boinc_end_critical_section(void) {
  leave("end");
  event("end %d", depth);
}

// Answer from BINPOP_DOUBLE_TTC: "0", "1" or "alt" (1 at every other call).
int boinc_time_to_checkpoint(void) {
  const char* mode = std::getenv("BINPOP_DOUBLE_TTC");
  ++ttc_calls;
  int r = 0;
  if (mode != nullptr && std::strcmp(mode, "1") == 0) r = 1;
  if (mode != nullptr && std::strcmp(mode, "alt") == 0) r = ttc_calls % 2;
  if (r == 1) ++depth;
  event("ttc %d %d", r, depth);
  return r;
}

int boinc_checkpoint_completed(void) {
  leave("checkpoint_completed");
  event("done %d", depth);
  return 0;
}

int boinc_fraction_done(double f) {
  event("frac %.17g %d", f, depth);
  return 0;
}

int boinc_finish(int status) {
  event("finish %d %d", status, depth);
  std::fflush(nullptr);
  _exit(status);
}

}  // extern "C"
