// The size record and the completion record: their lines written with single blanks and a check
// sum each, and read back only when every line is whole and of this release's form. A record of
// another release is read only as far as its records version.
#include "run/cprecord.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "run/recversion.h"

unsigned long long content_sum(unsigned long long h, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 1099511628211ULL;
  }
  return h;
}

namespace {

// Check sum of a record line: 32-bit FNV-1a of its text before the sum.
unsigned int line_sum(const std::string& text) {
  unsigned int h = 2166136261u;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

std::string with_sum(const std::string& body) { return body + " " + std::to_string(line_sum(body)) + "\n"; }

// The lines of a text, each closed by a newline; false when the last one is not.
bool lines_of(const std::string& text, std::vector<std::string>* lines) {
  lines->clear();
  for (size_t at = 0; at < text.size();) {
    const size_t eol = text.find('\n', at);
    if (eol == std::string::npos) return false;
    lines->push_back(text.substr(at, eol - at));
    at = eol + 1;
  }
  return true;
}

// The words of a line as it is written: single blanks, none at either end.
bool words_of(const std::string& line, std::vector<std::string>* w) {
  w->clear();
  size_t at = 0;
  for (;;) {
    const size_t blank = line.find(' ', at);
    const std::string word = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    if (word.empty()) return false;
    w->push_back(word);
    if (blank == std::string::npos) return true;
    at = blank + 1;
  }
}

// A decimal integer that is the whole word (an optional minus, digits) and fits 64 bits.
bool int_word(const std::string& s, long long* v) {
  const char* p = s.c_str();
  if (*p == '-') ++p;
  if (*p == '\0' || std::strspn(p, "0123456789") != std::strlen(p)) return false;
  errno = 0;
  *v = std::strtoll(s.c_str(), nullptr, 10);
  return errno != ERANGE;
}

bool uint_word(const std::string& s, unsigned long long* v) {
  if (s.empty() || std::strspn(s.c_str(), "0123456789") != s.size()) return false;
  errno = 0;
  *v = std::strtoull(s.c_str(), nullptr, 10);
  return errno != ERANGE;
}

// The words of a line that ends with its own sum (the last word, over the text before it), and
// has n words in all (0: any number from 2).
bool summed_words(const std::string& line, size_t n, std::vector<std::string>* w) {
  if (!words_of(line, w) || (n != 0 && w->size() != n) || w->size() < 2) return false;
  unsigned long long sum;
  if (!uint_word(w->back(), &sum) || sum > 4294967295ULL) return false;
  return line_sum(line.substr(0, line.size() - w->back().size() - 1)) == sum;
}

// The records version line "records V sum": V, or 0 when the line is none.
int version_of(const std::string& line) {
  std::vector<std::string> w;
  long long v;
  if (line.rfind("records ", 0) != 0 || !summed_words(line, 3, &w) || !int_word(w[1], &v)) return 0;
  return v >= 1 && v <= INT_MAX ? static_cast<int>(v) : 0;
}

// The parameter line "params key=value ... sum": its words.
bool params_line(const std::string& line, std::string* params) {
  std::vector<std::string> w;
  if (line.rfind("params ", 0) != 0 || !summed_words(line, 0, &w) || w.size() < 3) return false;
  const std::string body = line.substr(0, line.size() - w.back().size() - 1);
  *params = body.substr(7);
  return true;
}

// n integers from the words w, each within [lo, hi].
bool ints_of(const std::vector<std::string>& w, size_t n, long long* v, long long lo, long long hi) {
  for (size_t i = 0; i < n; ++i)
    if (!int_word(w[i], &v[i]) || v[i] < lo || v[i] > hi) return false;
  return true;
}

// One checkpoint line: "j pp s0 s1 s2 s3 seed c0 c1 c2 c3 sum".
bool parse_entry(const std::string& line, cp_sizes* e) {
  std::vector<std::string> w;
  long long v[7];
  if (!summed_words(line, 12, &w) || !ints_of(w, 7, v, LLONG_MIN, LLONG_MAX)) return false;
  if (v[0] < INT_MIN || v[0] > INT_MAX || v[6] < INT_MIN || v[6] > INT_MAX) return false;
  e->j = static_cast<int>(v[0]);
  e->pp = v[1];
  for (int i = 0; i < CP_FILES; ++i) e->size[i] = v[2 + i];
  e->seed = static_cast<int>(v[6]);
  for (int i = 0; i < CP_FILES; ++i)
    if (!uint_word(w[7 + i], &e->sum[i])) return false;
  return true;
}

// The lines of a size record after its version line: two checkpoints and the parameters.
bool parse_record_body(const std::vector<std::string>& lines, size_t from, cp_record* r) {
  return lines.size() == from + 3 && parse_entry(lines[from], &r->e[0]) && parse_entry(lines[from + 1], &r->e[1]) &&
         params_line(lines[from + 2], &r->params);
}

}  // namespace

std::string records_line(int v) { return with_sum("records " + std::to_string(v)); }

std::string format_record(const cp_sizes& last, const cp_sizes& prev, const std::string& params) {
  std::string text = records_line(RECORDS_VERSION);
  for (const cp_sizes* e : {&last, &prev}) {
    char body[400];
    std::snprintf(body, sizeof body, "%d %lld %lld %lld %lld %lld %d %llu %llu %llu %llu", e->j, e->pp, e->size[0],
                  e->size[1], e->size[2], e->size[3], e->seed, e->sum[0], e->sum[1], e->sum[2], e->sum[3]);
    text += with_sum(body);
  }
  return text + with_sum("params " + params);
}

cp_record parse_record(const std::string& text) {
  cp_record r = {};
  std::vector<std::string> lines;
  if (!lines_of(text, &lines) || lines.empty()) return r;
  const int v = version_of(lines[0]);
  if (v == RECORDS_VERSION) {
    r.ok = parse_record_body(lines, 1, &r);
    r.version = r.ok ? v : 0;
  } else if (v != 0) {
    r.version = v;  // another release's: its form may be another
  } else {
    // The release before the version was kept wrote the same lines without it.
    cp_record old = {};
    r.version = parse_record_body(lines, 0, &old) ? 1 : 0;
  }
  if (!r.ok) r.params.clear();
  return r;
}

std::string format_done_record(const done_record& r) {
  char body[400];
  std::snprintf(body, sizeof body, "%d %lld %lld %lld %lld %lld %llu %llu %llu %llu", r.j, r.pp, r.size[0], r.size[1],
                r.size[2], r.size[3], r.sum[0], r.sum[1], r.sum[2], r.sum[3]);
  return records_line(RECORDS_VERSION) + with_sum(body) + with_sum("params " + r.params);
}

done_record parse_done_record(const std::string& text) {
  done_record r = {};
  std::vector<std::string> lines, w;
  if (!lines_of(text, &lines) || lines.empty()) return r;
  const int v = version_of(lines[0]);
  if (v == 0) {
    // The release before the version was kept: "j pp", then the parameters.
    long long jp[2];
    std::string params;
    if (lines.size() == 2 && words_of(lines[0], &w) && w.size() == 2 && ints_of(w, 2, jp, 0, LLONG_MAX) &&
        params_line(lines[1], &params))
      r.version = 1;
    return r;
  }
  if (v != RECORDS_VERSION) {
    r.version = v;
    return r;
  }
  long long n[6];
  if (lines.size() != 3 || !summed_words(lines[1], 11, &w) || !ints_of(w, 6, n, -1, LLONG_MAX) || n[0] > INT_MAX ||
      !params_line(lines[2], &r.params)) {
    r.params.clear();
    return r;
  }
  for (int i = 0; i < CP_FILES; ++i)
    if (!uint_word(w[6 + i], &r.sum[i])) return done_record{};
  r.j = static_cast<int>(n[0]);
  r.pp = n[1];
  for (int i = 0; i < CP_FILES; ++i) r.size[i] = n[2 + i];
  r.version = v;
  r.ok = true;
  return r;
}
