// The size record of the checkpoints: its lines written with single blanks and a check sum
// each, and read back only when every line is whole and of one known form.
#include "run/cprecord.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The line's own sum, its last word, over the text before it.
bool sum_holds(const std::string& line, const std::vector<std::string>& w) {
  unsigned long long sum;
  if (!uint_word(w.back(), &sum) || sum > 4294967295ULL) return false;
  return line_sum(line.substr(0, line.size() - w.back().size() - 1)) == sum;
}

// One checkpoint line of 6, 8 or 12 words.
bool parse_entry(const std::string& line, const std::vector<std::string>& w, cp_sizes* e) {
  const size_t n = w.size();
  if (n != 6 && n != 8 && n != 12) return false;
  long long v[7] = {0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < (n == 6 ? 6u : 7u); ++i)
    if (!int_word(w[i], &v[i])) return false;
  if (v[0] < INT_MIN || v[0] > INT_MAX || v[6] < INT_MIN || v[6] > INT_MAX) return false;
  if (n != 6 && !sum_holds(line, w)) return false;
  e->j = static_cast<int>(v[0]);
  e->pp = v[1];
  for (int i = 0; i < CP_FILES; ++i) e->size[i] = v[2 + i];
  e->seed = static_cast<int>(v[6]);
  e->summed = n == 12;
  for (int i = 0; i < CP_FILES; ++i) {
    e->sum[i] = CONTENT_SUM_START;
    if (n == 12 && !uint_word(w[7 + i], &e->sum[i])) return false;
  }
  return true;
}

}  // namespace

std::string format_record(const cp_sizes& last, const cp_sizes& prev, const std::string& params) {
  std::string text;
  for (const cp_sizes* e : {&last, &prev}) {
    char body[400];
    std::snprintf(body, sizeof body, "%d %lld %lld %lld %lld %lld %d %llu %llu %llu %llu", e->j, e->pp, e->size[0],
                  e->size[1], e->size[2], e->size[3], e->seed, e->sum[0], e->sum[1], e->sum[2], e->sum[3]);
    text += with_sum(body);
  }
  return text + with_sum("params " + params);
}

cp_record parse_record(const std::string& text) {
  cp_record r;
  r.entries = 0;
  r.has_params = false;
  int k = 0;
  size_t form = 0;
  std::vector<std::string> w;
  for (size_t at = 0; at < text.size();) {
    const size_t eol = text.find('\n', at);
    if (eol == std::string::npos || r.has_params) return cp_record{0, {}, false, {}};  // cut short, or after the end
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (!words_of(line, &w)) return cp_record{0, {}, false, {}};
    if (w[0] == "params") {
      // The parameters close a record of the present form.
      if (form != 12 || w.size() < 2 || !sum_holds(line, w)) return cp_record{0, {}, false, {}};
      r.has_params = true;
      const std::string body = line.substr(0, line.size() - w.back().size() - 1);
      r.params = body.size() > 7 ? body.substr(7) : "";
      continue;
    }
    if (k == 2 || (form != 0 && w.size() != form) || !parse_entry(line, w, &r.e[k])) return cp_record{0, {}, false, {}};
    form = w.size();
    ++k;
  }
  if (k == 0 || (form == 12 && !r.has_params)) return cp_record{0, {}, false, {}};
  r.entries = k;
  return r;
}

std::string format_done_record(int j, long long pp, const std::string& params) {
  return std::to_string(j) + " " + std::to_string(pp) + "\n" + with_sum("params " + params);
}

done_record parse_done_record(const std::string& text) {
  const done_record bad = {false, -1, -1, false, std::string()};
  const size_t eol = text.find('\n');
  if (eol == std::string::npos) return bad;
  done_record r = {true, -1, -1, false, std::string()};
  const std::string first = text.substr(0, eol + 1);
  int used = -1;
  if (std::sscanf(first.c_str(), "%d %lld\n%n", &r.j, &r.pp, &used) != 2 || used != static_cast<int>(first.size()))
    return bad;
  if (eol + 1 == text.size()) return r;  // the older form
  const std::string line = text.substr(eol + 1, text.size() - eol - 2);
  std::vector<std::string> w;
  if (text.back() != '\n' || !words_of(line, &w) || w[0] != "params" || w.size() < 2 || !sum_holds(line, w)) return bad;
  const std::string body = line.substr(0, line.size() - w.back().size() - 1);
  r.has_params = true;
  r.params = body.size() > 7 ? body.substr(7) : "";
  return r;
}
