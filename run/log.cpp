// The run log: every line starts with the time since the start of the run and since the
// previous line, and is flushed at once so that a killed run keeps its log. Messages for the
// user reach the terminal also where the library has sent the standard error to its file.
#include "run/log.h"
#include "run/log_detail.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "numerics/random.h"
#include "run/runstate.h"

FILE* fp_log = nullptr;
time_t log_t0 = 0;
time_t log_tprev = 0;
FILE* fp_term = nullptr;

const char* hms_str(unsigned long s) {
  static char buf[40];
  const unsigned int v = static_cast<unsigned int>(s);
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02lu", static_cast<int>(v / 3600), static_cast<int>((v % 3600) / 60),
                static_cast<unsigned long>(v % 60));
  return buf;
}

// Whole seconds from `from` to `now`; a clock that stepped back counts as 0.
static unsigned long elapsed(time_t now, time_t from) {
  const double d = std::difftime(now, from);
  return d > 0.0 ? static_cast<unsigned long>(d) : 0UL;
}

// The formatted text to f, flushed at once when flush.
static void vput(FILE* f, bool flush, const char* format, va_list ap) {
  std::vfprintf(f, format, ap);
  if (flush) std::fflush(f);
}

void log_msg(const char* format, ...) {
  char s1[40];
  const time_t now1 = std::time(nullptr);
  std::snprintf(s1, sizeof s1, "%s", hms_str(elapsed(now1, log_t0)));
  const time_t now2 = std::time(nullptr);
  const char* s2 = hms_str(elapsed(now2, log_tprev));
  FILE* f = fp_log;
  if (f != nullptr) std::fprintf(f, "%s %s ", s1, s2);
  log_tprev = now2;
  if (f == nullptr) return;
  va_list ap;
  va_start(ap, format);
  vput(f, true, format, ap);
  va_end(ap);
}

// Error lines go to "error.dat"; without it to the terminal of a run started by hand (a single
// system beside a population run has no "error.dat" of its own), else the standard error.
static void err_vline(bool flush, const char* format, va_list ap) {
  vput(fp_err != nullptr ? fp_err : fp_term != nullptr ? fp_term : stderr, flush, format, ap);
}

void err_line(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  err_vline(true, format, ap);
  va_end(ap);
}

void err_line_nf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  err_vline(false, format, ap);
  va_end(ap);
}

bool first_in_system(long long* last) {
  if (*last == iidd_old) return false;
  *last = iidd_old;
  return true;
}

static std::string vformat(const char* format, va_list ap) {
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0u, '\0');
  if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, ap);
  return text;
}

static void tell_text(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  if (fp_term != nullptr) {
    std::fputs(text.c_str(), fp_term);
    std::fflush(fp_term);
  }
}

void tell(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = vformat(format, ap);
  va_end(ap);
  tell_text(text);
}

void log_and_tell(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = vformat(format, ap);
  va_end(ap);
  for (size_t at = 0; at < text.size();) {
    size_t eol = text.find('\n', at);
    eol = eol == std::string::npos ? text.size() : eol + 1;
    log_msg("%s", text.substr(at, eol - at).c_str());
    at = eol;
  }
  tell_text(text);
}

void to_terminal(const char* format, ...) {
  if (fp_term == nullptr || fp_err == nullptr) return;  // the error lines went there already
  va_list ap;
  va_start(ap, format);
  vput(fp_term, true, format, ap);
  va_end(ap);
}

void log_file_error(const char* what, const char* name) {
  char why[160];
  std::snprintf(why, sizeof why, "%s", std::strerror(errno));
  log_file_error(what, name, why);
}

void log_file_error(const char* what, const char* name, const char* why) {
  log_msg("file error: cannot %s \"%s\": %s\n", what, name, why);
  tell("file error: cannot %s \"%s\": %s\n", what, name, why);
}
