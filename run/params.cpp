// Parameter defaults and the reader of "param.in": whitespace-separated tokens, where the
// triple SET key value sets one parameter, across line ends; values convert as C's atoi/atof
// do, an integer that does not fit into 32 bits being kept as such for the start-up check.
// Every token that is not read is logged.
#include "run/params.h"
#include "run/params_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "run/log.h"

#define INT_KEY(key, var, def, values, others, check, reads, group, unit, what, meaning, why) int var = def;
#define INT_REF(key, var, def_text, values, others, check, reads, group, unit, what, meaning, why)
#define DBL_KEY(key, var, def, lo, hi, check, reads, group, unit, what, meaning, why) double var = def;
#include "run/param_table.h"
#undef INT_KEY
#undef INT_REF
#undef DBL_KEY

#define ABOVE(x) {x, true, false}
#define NOT_BELOW(x) {x, false, false}
#define AS_NOT_BELOW(x) {x, false, true}
#define AT_MOST(x) {x, false, false}
#define AS_AT_MOST(x) {x, false, true}
#define BELOW(x) {x, true, false}
#define NO_LIMIT {INFINITY, false, false}
#define NO_LOWER {-INFINITY, true, false}
#define ONLY {"", "", "", false, 0}
#define OTHERS(which, meaning, known) {which, meaning, known, false, 0}
#define OTHERS_AS(which, meaning, known, v) {which, meaning, known, true, v}
#define INT_KEY(key, var, def, values, others, check, reads, group, unit, what, meaning, why) \
  {key, P_INT, &var, true, def, "", values, others, NO_LIMIT, NO_LIMIT, check, reads, group, unit, what, meaning, why},
#define INT_REF(key, var, def_text, values, others, check, reads, group, unit, what, meaning, why) \
  {key, P_INT, &var, false, 0, def_text, values, others, NO_LIMIT, NO_LIMIT, check, reads, group, unit, what, meaning, why},
#define DBL_KEY(key, var, def, lo, hi, check, reads, group, unit, what, meaning, why) \
  {key, P_DOUBLE, &var, true, def, "", "", ONLY, lo, hi, check, reads, group, unit, what, meaning, why},
const param_def param_table[] = {
#include "run/param_table.h"
};
#undef INT_KEY
#undef INT_REF
#undef DBL_KEY
#undef ABOVE
#undef NOT_BELOW
#undef AS_NOT_BELOW
#undef AS_AT_MOST
#undef AT_MOST
#undef BELOW
#undef NO_LIMIT
#undef NO_LOWER
#undef ONLY
#undef OTHERS
#undef OTHERS_AS
const int param_count = sizeof param_table / sizeof param_table[0];

const param_def* param_row(const char* key) {
  for (const param_def& p : param_table)
    if (std::strcmp(key, p.key) == 0) return &p;
  return nullptr;
}

const char* param_reads_words(param_reads r) {
  switch (r) {
    case READ_EVOLVE: return "every mode but `calculateMass`";
    case READ_DRAW: return "every mode";
    case READ_SIZE: return "the population run and `calculateMass`";
    case READ_COUNT: return "`calculateMass` only";
    case READ_NONE: return "no mode; the reader checks it in every mode";
    case READ_SEED: return "every mode checks it; the re-run draws with the seed of its command line instead";
    case READ_SETS: return "every mode with `BINARY` 1; with `BINARY` 0 the modes that evolve systems, unchecked";
    case READ_IMF:
      return "`BINARY` 0, or `BINARY` 1 with `SS` 0, 1 or 6, in every mode but the one of four arguments; "
             "`calculateMass` always";
    case READ_COMPANION:
      return "`BINARY` 1 with `SS` 0, 1 or 6, in every mode but the one of four arguments; `calculateMass` always";
    case READ_SET0: return "`BINARY` 1 with `SS` 0, in every mode but the one of four arguments";
    case READ_KICK_TWO: return "`kick` 1, 2 or 3";
    case READ_KICK_MAXWELL: return "`kick` 6, 7 or 8";
    case READ_FALLBACK: return "`kickback` 1";
    case READ_SPIN1: return "`BHSPIN` 1";
    case READ_QS: return "`QS_flag` 1";
    case READ_LX1: return "`XEdd` 2 with `OUTPUT` 1 or 6";
    case READ_LX2: return "`XEdd` 2 with `OUTPUT` 1 and `OUTPUT_WIND` 1";
    case READ_CE_ENERGY: return "`CE` 1";
    case READ_CE_GAMMA: return "`CE` 2 or 3";
  }
  return "";
}

namespace {
void clear_read_marks();
}

void set_defaults() {
  clear_read_marks();
  for (const param_def& p : param_table) {
    if (!p.has_default) continue;
    if (p.type == P_INT)
      *static_cast<int*>(p.var) = static_cast<int>(p.def);
    else
      *static_cast<double*>(p.var) = p.def;
  }
  log_msg("default values set\n");
}

namespace {

// What the reader saw for each row: the value's text, the order of the reading (0: never
// read), and whether an integer was beyond 32 bits.
struct read_mark {
  std::string text;
  long seq = 0;
  bool overflow = false;
};
read_mark marks[sizeof param_table / sizeof param_table[0]];
long read_count = 0;

void clear_read_marks() {
  for (read_mark& m : marks) m = read_mark();
  read_count = 0;
}

int row_of(const param_def& p) { return static_cast<int>(&p - param_table); }

// The row of the same variable that was read last (p itself when none was read).
const param_def& last_read_of(const param_def& p) {
  const param_def* best = &p;
  for (const param_def& q : param_table)
    if (q.var == p.var && marks[row_of(q)].seq > marks[row_of(*best)].seq) best = &q;
  return *best;
}

// atoi's reading (leading blanks, sign, digits) in 64 bits; false when it does not fit into 32.
bool read_int(const std::string& text, int* v) {
  errno = 0;
  const long long x = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || x < INT_MIN || x > INT_MAX) {
    *v = x < 0 ? INT_MIN : INT_MAX;
    return false;
  }
  *v = static_cast<int>(x);
  return true;
}

// Applies one key/value pair; returns 1 for a MERGERS_OUTPUT_num outside 0 to 3.
int apply_pair(const std::string& key, const std::string& value) {
  for (const param_def& p : param_table) {
    if (key != p.key) continue;
    read_mark& m = marks[row_of(p)];
    m.text = value;
    m.seq = ++read_count;
    if (p.type == P_DOUBLE) {
      *static_cast<double*>(p.var) = std::atof(value.c_str());
      return 0;
    }
    int v;
    m.overflow = !read_int(value, &v);
    if (p.check == WHEN_READ && (m.overflow || !int_value_legal(p.values, v))) {
      std::fprintf(stderr, "Wrong output file number for %s (%s)!!!\n", key.c_str(), value.c_str());
      return 1;
    }
    *static_cast<int*>(p.var) = v;
    return 0;
  }
  log_msg("PARAMIN unknown parameter: name: %s; value: %s\n", shown_token(key).c_str(), shown_token(value).c_str());
  return 0;
}

// A real "param.in" holds a few dozen lines; anything larger than this is not one.
constexpr long PARAM_IN_LIMIT = 1 << 20;

// Reads "param.in" whole into text: 0 done, 1 no such file, -1 logged file error. Only a
// regular file of at most PARAM_IN_LIMIT bytes is read: a device or a pipe of that name could
// be endless or never answer.
int read_whole(std::string* text) {
  const int fd = ::open("param.in", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 1;
    log_file_error("read", "param.in");
    return -1;
  }
  struct stat st;
  const char* why = nullptr;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (st.st_size > PARAM_IN_LIMIT) {
    why = "larger than 1048576 bytes";
  }
  char buf[65536];
  while (why == nullptr) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    text->append(buf, static_cast<size_t>(n));
    if (static_cast<long>(text->size()) > PARAM_IN_LIMIT) why = "larger than 1048576 bytes";
  }
  ::close(fd);
  if (why == nullptr) return 0;
  log_msg("file error: cannot read \"param.in\": %s\n", why);
  std::fprintf(stderr, "file error: cannot read \"param.in\": %s\n", why);
  return -1;
}

// A token of "param.in" and the line it stands on.
struct token {
  std::string text;
  int line;
};

// The whitespace-separated tokens of the text, across line ends.
std::vector<token> tokens_of(const std::string& text) {
  std::vector<token> toks;
  std::string tok;
  int line = 1;
  for (const char ch : text) {
    if (std::isspace(static_cast<unsigned char>(ch))) {
      if (!tok.empty()) toks.push_back({tok, line});
      tok.clear();
      if (ch == '\n') ++line;
    } else {
      tok.push_back(ch);
    }
  }
  if (!tok.empty()) toks.push_back({tok, line});
  return toks;
}

// Tokens that are not read, named in the log a line at a time.
struct unread_tokens {
  std::string text;
  int line = 0;
  void add(const token& t) {
    if (!text.empty() && t.line != line) flush();
    text += (text.empty() ? "" : " ") + shown_token(t.text);
    line = t.line;
  }
  void flush() {
    if (!text.empty()) log_msg("param.in line %d: \"%s\" not read (not part of SET key value)\n", line, text.c_str());
    text.clear();
  }
};

}  // namespace

std::string shown_token(const std::string& token) {
  std::string out;
  for (const char ch : token) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string short_number(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
  // The fewest significant digits that read back as v, in exponent form ("1e+06" written
  // "1e6") and, where that is no more than two characters longer, in plain form (150, 0.08).
  char buf[400];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
  std::string s = buf;
  const size_t e = s.find('e');
  const int exp10 = std::atoi(s.c_str() + e + 1);
  std::string mant = s.substr(0, e);
  const std::string expo = "e" + std::to_string(exp10);
  const int decimals = digits - 1 - exp10;
  if (decimals >= 0 && decimals <= 20) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (std::strlen(buf) <= mant.size() + expo.size() + 2) return buf;
  } else if (decimals < 0 && exp10 < 20) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    if (std::strlen(buf) <= mant.size() + expo.size() + 2) return buf;
  }
  return mant + expo;
}

std::string param_text(const std::string& key) {
  for (const param_def& p : param_table) {
    if (key != p.key) continue;
    if (p.type == P_INT) return std::to_string(*static_cast<const int*>(p.var));
    return short_number(*static_cast<const double*>(p.var));
  }
  return std::string();
}

std::string record_params_words() {
  std::string w;
  for (const param_def& p : param_table) {
    if (!p.has_default || std::strcmp(p.key, "num_tested") == 0) continue;
    if (!w.empty()) w += ' ';
    w += std::string(p.key) + "=" + param_text(p.key);
  }
  return w;
}

param_shown param_as_read(const param_def& p) {
  const param_def& q = last_read_of(p);
  const read_mark& m = marks[row_of(q)];
  if (m.seq > 0) {
    // The text still gives the value (the variable was not set since).
    bool same;
    if (p.type == P_INT) {
      int iv;
      read_int(m.text, &iv);
      same = iv == *static_cast<const int*>(p.var);
    } else {
      const double was = std::atof(m.text.c_str()), now = *static_cast<const double*>(p.var);
      same = was == now || (std::isnan(was) && std::isnan(now));
    }
    if (same) return {q.key, shown_token(m.text)};
  }
  return {p.key, param_text(p.key)};
}

bool param_was_set(const param_def& p) { return marks[row_of(p)].seq > 0; }

bool param_overflowed(const param_def& p) {
  const param_def& q = last_read_of(p);
  const read_mark& m = marks[row_of(q)];
  if (m.seq == 0 || !m.overflow) return false;
  int iv;
  read_int(m.text, &iv);
  return iv == *static_cast<int*>(p.var);
}

bool int_value_legal(const char* values, long long v) {
  if (std::strcmp(values, "any") == 0) return v >= INT_MIN && v <= INT_MAX;
  // Items "a", "a to b" or "below a", separated by ", " or " or ".
  const char* s = values;
  while (*s != '\0') {
    const bool below = std::strncmp(s, "below ", 6) == 0;
    if (below) s += 6;
    char* end = nullptr;
    long long a = std::strtoll(s, &end, 10);
    long long b = a;
    s = end;
    if (below) {
      b = a - 1;
      a = INT_MIN;
    } else if (std::strncmp(s, " to ", 4) == 0) {
      b = std::strtoll(s + 4, &end, 10);
      s = end;
    }
    if (v >= a && v <= b) return true;
    if (std::strncmp(s, ", ", 2) == 0)
      s += 2;
    else if (std::strncmp(s, " or ", 4) == 0)
      s += 4;
    else
      break;
  }
  return false;
}

bool int_key_takes(const param_def& p, long long v) {
  if (v < INT_MIN || v > INT_MAX) return false;
  return int_value_legal(p.values, v) || (*p.others.which != '\0' && int_value_legal(p.others.which, v));
}

std::string double_range_text(const param_def& p) {
  const std::string lo = short_number(p.lo.v), hi = short_number(p.hi.v);
  if (std::isinf(p.lo.v))
    return std::isinf(p.hi.v) ? "a finite number" : std::string("a finite number ") + (p.hi.open ? "below " : "at most ") + hi;
  if (std::isinf(p.hi.v)) return std::string("a finite number ") + (p.lo.open ? "above " : "not below ") + lo;
  if (!p.lo.open && !p.hi.open) return "from " + lo + " to " + hi;
  return std::string(p.lo.open ? "above " : "at least ") + lo + " and " + (p.hi.open ? "below " : "at most ") + hi;
}

namespace {

bool below_range(const param_def& p, double v) { return p.lo.open ? !(v > p.lo.v) : !(v >= p.lo.v); }
bool above_range(const param_def& p, double v) {
  if (std::isinf(p.hi.v)) return std::isinf(v) && v > 0;
  return p.hi.open ? !(v < p.hi.v) : !(v <= p.hi.v);
}

}  // namespace

bool double_refused(const param_def& p, double v) {
  if (std::isnan(v)) return true;
  if (below_range(p, v)) return !p.lo.takes;
  if (above_range(p, v)) return !p.hi.takes;
  return false;
}

double double_as_used(const param_def& p, double v) {
  if (std::isnan(v)) return v;
  if (p.lo.takes && below_range(p, v)) return p.lo.v;
  if (p.hi.takes && above_range(p, v)) return p.hi.v;
  return v;
}

std::string default_text(const param_def& p) {
  if (!p.has_default) return p.def_text;
  return p.type == P_INT ? std::to_string(static_cast<int>(p.def)) : short_number(p.def);
}

std::string double_refusal_text(const param_def& p) {
  if (!p.lo.takes && !p.hi.takes) return double_range_text(p);
  if (p.lo.takes && p.hi.takes) return "a number";
  const std::string lo = short_number(p.lo.v), hi = short_number(p.hi.v);
  if (p.lo.takes)
    return std::isinf(p.hi.v) ? "a number other than infinity" : std::string("a number ") + (p.hi.open ? "below " : "at most ") + hi;
  if (std::isinf(p.lo.v)) return "a number other than -infinity";
  return std::string("a number ") + (p.lo.open ? "above " : "not below ") + lo;
}

std::string double_refusal_text(const param_def& p, double v) {
  // "a number other than infinity" of a NaN: it is no number at all.
  if (std::isnan(v) && p.lo.takes != p.hi.takes && std::isinf(p.lo.takes ? p.hi.v : p.lo.v)) return "a number";
  return double_refusal_text(p);
}

std::string double_beyond_text(const param_def& p) {
  std::string s;
  // The lowest double stands for "no limit": only -infinity lies beyond it.
  if (p.lo.takes)
    s = p.lo.v == -DBL_MAX ? "-infinity: as the lowest number"
                           : "below " + short_number(p.lo.v) + ": as " + short_number(p.lo.v);
  if (p.hi.takes) {
    // The largest double stands for "no limit": only an infinity lies beyond it.
    const std::string beyond = p.hi.v == DBL_MAX ? "infinity: as the largest number" : "above " + short_number(p.hi.v) + ": as " + short_number(p.hi.v);
    s += (s.empty() ? "" : ", ") + beyond;
  }
  return s;
}

int read_param() {
  std::string text;
  const int got = read_whole(&text);
  if (got < 0) return -1;
  if (got == 1) {
    log_msg("param.in file not found!\n");
    return 0;
  }
  clear_read_marks();
  log_msg("Reading param.in file\n");
  // An editor's byte-order mark would glue itself to the first keyword.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
    log_msg("param.in: byte-order mark at the start ignored\n");
  }
  // Tokens one by one, across line ends: "SET", then the key (whatever it is), then the value.
  enum { SEEK, KEY, VALUE } state = SEEK;
  std::string key;
  int from = 0;  // the line of the "SET" in hand
  unread_tokens unread;
  for (const token& t : tokens_of(text)) {
    if (state == SEEK) {
      if (t.text == "SET") {
        unread.flush();
        state = KEY;
        from = t.line;
      } else {
        unread.add(t);
      }
    } else if (state == KEY) {
      key = t.text;
      state = VALUE;
    } else {
      log_msg("PARAMIN: %s = %s\n", shown_token(key).c_str(), shown_token(t.text).c_str());
      if (apply_pair(key, t.text) != 0) return 1;
      state = SEEK;
    }
  }
  unread.flush();
  if (state != SEEK)
    log_msg("param.in line %d: \"%s\" not read (no value before the end of the file)\n", from,
            state == KEY ? "SET" : ("SET " + shown_token(key)).c_str());
  log_msg("param.in file read\n");
  return 0;
}
