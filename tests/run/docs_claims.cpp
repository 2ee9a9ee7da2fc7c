// What the pages of the manual claim the program writes and does, held against the program
// itself: the texts they quote (its messages, log lines and records), the "param.in" they show,
// the columns of the records they list (those of the reading script, which its own test checks
// on real runs) and the table of exit statuses.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "boinc_api.h"
#include "docs_pages.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/validate.h"
#include "support/e2e.h"

namespace docs {

namespace {

// ---- The texts the program writes: its string literals cut at the places of printed values.

// The pieces of the literals: each run of text between two printed values (a printf conversion,
// a Python {field}, a shell $name) or line ends, blanks collapsed to one.
struct text_corpus {
  std::unordered_set<std::string> whole;
  std::vector<std::string> sorted, reversed;  // every piece, and every piece read backwards
  std::map<std::string, std::vector<std::string>> by_start;  // the pieces by their first two bytes
  std::string all;                           // every piece, joined by \x01
};

enum literal_kind { C_TEXT, PY_TEXT, SH_TEXT };

void add_piece(std::set<std::string>* pieces, const std::string& raw) {
  std::string p;
  for (char ch : raw) {
    const bool blank = ch == ' ' || ch == '\t' || ch == '\r';
    if (blank && !p.empty() && p.back() == ' ') continue;
    p += blank ? ' ' : ch;
  }
  if (!p.empty()) pieces->insert(p);
}

// The length of the printf conversion at s[i] ("%d", "%-10.3f", "%lld"); 0 for none.
size_t conversion_length(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && std::strchr("-+ #0", s[j]) != nullptr) ++j;
  while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
  }
  while (j < s.size() && std::strchr("hlLzjt", s[j]) != nullptr) ++j;
  return j < s.size() && std::strchr("diouxXeEfFgGaAcsp", s[j]) != nullptr ? j + 1 - i : 0;
}

void add_text(std::set<std::string>* pieces, const std::string& text, literal_kind kind) {
  std::string p;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\n') {
      add_piece(pieces, p);
      p.clear();
    } else if (ch == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      p += '%';
      ++i;
    } else if (ch == '%' && conversion_length(text, i) > 0) {
      add_piece(pieces, p);
      p.clear();
      i += conversion_length(text, i) - 1;
    } else if (kind == PY_TEXT && ch == '{' && i + 1 < text.size() && text[i + 1] != '{' && text.find('}', i) != std::string::npos) {
      add_piece(pieces, p);
      p.clear();
      i = text.find('}', i);
    } else if (kind == SH_TEXT && ch == '$' && i + 1 < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[i + 1])) || std::strchr("_{(#?@*", text[i + 1]) != nullptr)) {
      add_piece(pieces, p);
      p.clear();
      const char open = text[i + 1];
      if (open == '{' || open == '(') {
        const size_t close = text.find(open == '{' ? '}' : ')', i);
        i = close == std::string::npos ? text.size() : close;
      } else {
        ++i;
        while (i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) ++i;
      }
    } else {
      p += ch;
    }
  }
  add_piece(pieces, p);
}

// The string literals of a C or C++ file, adjacent ones joined, escapes read; comments and
// character literals skipped.
std::vector<std::string> c_literals(const std::string& s) {
  std::vector<std::string> out;
  bool joinable = false;  // only blanks since the last literal
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    if (s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\') ++i;
      ++i;
      joinable = false;
      continue;
    }
    if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"') {
      const size_t open = s.find('(', i);
      if (open == std::string::npos) break;
      const std::string end = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const size_t close = s.find(end, open);
      if (close == std::string::npos) break;
      out.push_back(s.substr(open + 1, close - open - 1));
      i = close + end.size();
      joinable = false;
      continue;
    }
    if (s[i] != '"') {
      if (!std::isspace(static_cast<unsigned char>(s[i]))) joinable = false;
      ++i;
      continue;
    }
    std::string lit;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] != '\\' || i + 1 >= s.size()) {
        lit += s[i];
        continue;
      }
      const char e = s[++i];
      lit += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    ++i;
    if (joinable && !out.empty())
      out.back() += lit;
    else
      out.push_back(lit);
    joinable = true;
  }
  return out;
}

// The quoted strings of a Python or shell file, line by line, with \n read as a line end.
std::vector<std::string> script_literals(const std::string& s) {
  std::vector<std::string> out;
  static const std::regex lit(R"re("((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)')re");
  for (std::sregex_iterator it(s.begin(), s.end(), lit), end; it != end; ++it) {
    std::string t = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    std::string r;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 1 < t.size()) {
        r += t[i + 1] == 'n' ? '\n' : t[i + 1];
        ++i;
      } else {
        r += t[i];
      }
    }
    out.push_back(r);
  }
  return out;
}

// The printable strings of the BOINC library the program links (its own lines in "stderr.txt",
// such as "Can't acquire lockfile (-154) - waiting 35s"), and the system's error texts.
const std::set<std::string>& outside_pieces() {
  static const std::set<std::string> pieces = [] {
    std::set<std::string> p;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&boinc_init), &info) != 0 && info.dli_fname != nullptr) {
      FILE* f = std::fopen(info.dli_fname, "rb");
      std::string run;
      for (int ch; f != nullptr && (ch = std::fgetc(f)) != EOF;) {
        if (ch >= 0x20 && ch < 0x7f) {
          run += static_cast<char>(ch);
          continue;
        }
        if (run.size() >= 6 && run.find(' ') != std::string::npos) add_text(&p, run, C_TEXT);
        run.clear();
      }
      if (f != nullptr) std::fclose(f);
    }
    for (int e = 1; e < 200; ++e) {
      const std::string s = std::strerror(e);
      if (s.rfind("Unknown error", 0) != 0) add_piece(&p, s);
    }
    return p;
  }();
  return pieces;
}

// The corpus of a tree: the sources of the program's folders and of scripts/, and the texts
// from outside it.
const text_corpus& corpus_of(const std::string& root) {
  static std::map<std::string, text_corpus> cache;
  auto it = cache.find(root);
  if (it != cache.end()) return it->second;
  std::set<std::string> pieces = outside_pieces();
  namespace fs = std::filesystem;
  for (const char* folder : {"run", "numerics", "star", "binary", "fits", "scripts"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root + "/" + folder, ec)) {
      const std::string ext = e.path().extension().string();
      const std::string text = read_file(root, std::string(folder) + "/" + e.path().filename().string());
      if (ext == ".cpp" || ext == ".h") {
        for (const std::string& l : c_literals(text)) add_text(&pieces, l, C_TEXT);
      } else if (ext == ".py" || ext == ".sh") {
        for (const std::string& l : script_literals(text)) add_text(&pieces, l, ext == ".py" ? PY_TEXT : SH_TEXT);
      }
    }
  }
  text_corpus c;
  for (const std::string& p : pieces) {
    c.whole.insert(p);
    c.sorted.push_back(p);
    c.reversed.emplace_back(p.rbegin(), p.rend());
    c.all += p + '\x01';
    c.by_start[p.substr(0, 2)].push_back(p);
  }
  std::sort(c.reversed.begin(), c.reversed.end());
  return cache.emplace(root, std::move(c)).first->second;
}

bool starts_some(const std::vector<std::string>& sorted, const std::string& s) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), s);
  return it != sorted.end() && it->compare(0, s.size(), s) == 0;
}

// ---- Quoted texts.

bool is_param_key(const std::string& w) { return param_row(w.c_str()) != nullptr; }

// A word the program may print in the place of a value: a number or any word with a digit, a
// name in capitals or with a capital first (keys, values, placeholders such as N or REASON), a
// word with the punctuation of file names, settings and paths, or a key of "param.in".
bool value_word(const std::string& w) {
  if (w.empty()) return false;
  if (std::any_of(w.begin(), w.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
    return true;
  if (std::isupper(static_cast<unsigned char>(w[0]))) return true;
  if (w.find_first_of("._=/<>#") != std::string::npos) return true;
  return is_param_key(w);
}

// Whether the program writes the quoted text q: q is a run of pieces of the corpus, each whole,
// with values between them (a word of value_word, the text of a quote within the quote), where
// the text may begin or end inside a piece, and "..." leaves out a part of it.
bool written_by_program(const std::string& q, const text_corpus& c) {
  const size_t n = q.size();
  std::vector<bool> free_left(n + 1, false), free_right(n + 1, false);
  free_left[0] = free_right[n] = true;
  for (size_t at = q.find("..."); at != std::string::npos; at = q.find("...", at + 1)) {
    free_right[at] = true;
    free_left[at + 3] = true;
  }
  // Pieces found whole in q, as [from, to).
  std::vector<std::vector<size_t>> whole_to(n + 1);
  for (size_t at = 0; at < n; ++at) {
    for (size_t k = 1; k <= 2 && at + k <= n; ++k) {
      const auto it = c.by_start.find(q.substr(at, k));
      if (it == c.by_start.end()) continue;
      for (const std::string& p : it->second)
        if (p.size() >= k && q.compare(at, p.size(), p) == 0) whole_to[at].push_back(at + p.size());
    }
  }
  // Quotes inside the quote: their text is a value.
  std::vector<size_t> inner_to(n + 1, 0);
  for (size_t a = q.find('"'); a != std::string::npos;) {
    const size_t b = q.find('"', a + 1);
    if (b == std::string::npos) break;
    inner_to[a + 1] = b;
    a = q.find('"', b + 1);
  }
  enum : int { NONE = 0, AFTER_TEXT = 1, AFTER_VALUE = 2 };
  std::vector<int> reach(n + 1, NONE);
  reach[0] = AFTER_TEXT;
  auto alnum = [&q](size_t i) { return std::isalnum(static_cast<unsigned char>(q[i])) != 0; };
  for (size_t i = 0; i < n; ++i) {
    if (reach[i] == NONE) continue;
    for (size_t j : whole_to[i]) reach[j] |= AFTER_TEXT;
    // A piece begun or ended inside: at the ends of the quote and around a "...".
    for (size_t j = i + 1; j <= n; ++j) {
      const bool l = free_left[i], r = free_right[j];
      if (!l && !r) continue;
      const std::string s = q.substr(i, j - i);
      const std::string back(s.rbegin(), s.rend());
      const bool found = (l && r && c.all.find(s) != std::string::npos) || (l && starts_some(c.reversed, back)) ||
                         (r && starts_some(c.sorted, s));
      if (found) reach[j] |= AFTER_TEXT;
    }
    if (q.compare(i, 3, "...") == 0) reach[i + 3] |= AFTER_VALUE;
    if ((reach[i] & AFTER_TEXT) == 0) continue;  // no two values in a row
    if (inner_to[i] > i) reach[inner_to[i]] |= AFTER_VALUE;
    if (i > 0 && alnum(i - 1)) continue;
    for (size_t j = i + 1; j <= n && q[j - 1] != ' '; ++j)
      if ((j == n || !alnum(j)) && value_word(q.substr(i, j - i))) reach[j] |= AFTER_VALUE;
  }
  return reach[n] != NONE;
}

// The prose of a page in paragraphs, table rows and headings, each with the line it starts on
// and the line of each of its characters.
struct prose_unit {
  std::string text;
  std::vector<int> line;
};

std::vector<prose_unit> prose_units(const std::vector<md_line>& lines) {
  static const std::regex item(R"(^ {0,3}([-*+]|[0-9]{1,9}[.)]) +\S)");
  static const std::regex heading(R"(^ {0,3}#{1,6}([ \t]|$))");
  std::vector<prose_unit> out;
  bool open = false;
  for (const md_line& l : lines) {
    const bool blank = l.text.find_first_not_of(" \t") == std::string::npos;
    if (l.kind != PROSE || blank) {
      open = false;
      continue;
    }
    const bool alone = table_row(l.text) || std::regex_search(l.text, heading);
    if (alone || std::regex_search(l.text, item) || !open) {
      out.emplace_back();
    } else {
      out.back().text += ' ';
      out.back().line.push_back(l.no);
    }
    const size_t from = l.text.find_first_not_of(" \t");
    out.back().text += l.text.substr(from);
    out.back().line.insert(out.back().line.end(), l.text.size() - from, l.no);
    open = !alone;
  }
  return out;
}

// The outermost double-quoted texts of a unit, outside code spans, as [from, to) of their
// content: a quote opens after a blank or an opening bracket and closes before anything else,
// so a quote may hold quotes ("file error: cannot read "param.in": ...").
std::vector<std::pair<size_t, size_t>> quotes_of(const std::string& text) {
  const std::string s = without_code_spans(text);
  std::vector<std::pair<size_t, size_t>> out;
  std::vector<size_t> open;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '"') continue;
    const char prev = i > 0 ? s[i - 1] : ' ', next = i + 1 < s.size() ? s[i + 1] : ' ';
    if (std::strchr(" ([{", prev) != nullptr && next != ' ') {
      open.push_back(i);
    } else if (!open.empty()) {
      const size_t from = open.back() + 1;
      open.pop_back();
      if (open.empty()) out.emplace_back(from, i);
    }
  }
  return out;
}

}  // namespace

void check_quotes(docs_check& c, const std::string& page, const std::vector<md_line>& lines) {
  const text_corpus& corpus = corpus_of(c.root);
  for (const prose_unit& u : prose_units(lines)) {
    for (const auto& q : quotes_of(u.text)) {
      std::string text;
      for (size_t i = q.first; i < q.second; ++i)
        if (!(u.text[i] == ' ' && !text.empty() && text.back() == ' ')) text += u.text[i];
      if (text.find(' ') == std::string::npos) continue;  // a file name, a token
      if (!written_by_program(text, corpus))
        c.fault(page, u.line[q.first], "quoted text \"" + text +
                                           "\" is written by no source of the program or its scripts, no line of the "
                                           "BOINC library and no system error text");
    }
  }
}

// ---- The "param.in" the pages show.

namespace {

std::vector<std::string> words_of(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// Why the program would not start with this "param.in"; empty when it would. The answer
// depends on the text alone: each text is tried once.
std::string settings_problem(const std::string& text) {
  static std::map<std::string, std::string> tried;
  const auto known = tried.find(text);
  if (known != tried.end()) return known->second;
  const std::vector<std::string> w = words_of(text);
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == "SET" && !is_param_key(w[i + 1])) return w[i + 1] + " is not a key of \"param.in\"";
  const int idum_keep = idum;
  std::string why;
  {
    scoped_workdir dir("docs_set");
    write_file(dir.dir, "param.in", text);
    idum = -1;  // the clock's seed where "param.in" sets none
    testing::internal::CaptureStderr();
    set_defaults();
    const int read = read_param();
    int bad = read != 0;
    if (bad == 0 && !(idum >= -1000000 && idum < 0)) {
      std::fputs(seed_refusal().c_str(), stderr);
      bad = 1;
    }
    if (bad == 0) bad = validate_params(RUN_POPULATION);
    why = testing::internal::GetCapturedStderr();
    if (bad == 0) why.clear();
    if (bad != 0 && why.empty()) why = "the reader refuses it";
  }
  while (!why.empty() && why.back() == '\n') why.pop_back();
  set_defaults();
  idum = idum_keep;
  return tried[text] = why;
}

void check_setting(docs_check& c, const std::string& page, int no, const std::string& shown, const std::string& text) {
  const std::vector<std::string> w = words_of(text);
  if (w.size() == 3 && w[1] == "key" && w[2] == "value") return;  // the form of a line
  std::string why;
  if (w.size() == 2)
    why = is_param_key(w[1]) ? "" : w[1] + " is not a key of \"param.in\"";
  else
    why = settings_problem(text);
  if (!why.empty()) c.fault(page, no, "\"param.in\" of " + shown + ": " + why);
}

std::string escapes_read(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 't')) {
      r += s[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

void check_settings(docs_check& c, const std::string& page, const std::vector<md_line>& lines) {
  std::string block;  // the SET lines of the code block in hand
  int block_no = 0;
  auto end_block = [&] {
    if (!block.empty()) check_setting(c, page, block_no, "the code block", block);
    block.clear();
  };
  for (const md_line& l : lines) {
    if (l.kind == PROSE) {
      if (l.text.find_first_not_of(" \t") != std::string::npos) end_block();
      for (const std::string& span : code_spans(l.text))
        if (span.rfind("SET ", 0) == 0) check_setting(c, page, l.no, "`" + span + "`", span);
      continue;
    }
    if (l.kind == FENCE) {
      end_block();
      continue;
    }
    const std::vector<std::string> w = words_of(l.text);
    if (!w.empty() && w[0] == "SET") {
      if (block.empty()) block_no = l.no;
      block += l.text + "\n";
    }
    for (const std::vector<std::string>& cmd : simple_commands(l.text)) {
      if (cmd.empty() || (cmd[0] != "printf" && cmd[0] != "echo")) continue;
      std::string text;
      for (size_t i = 1; i < cmd.size(); ++i) text += (i > 1 ? " " : "") + cmd[i];
      if (text.find("SET") != std::string::npos) check_setting(c, page, l.no, "\"" + l.text.substr(l.text.find_first_not_of(" ")) + "\"", escapes_read(text));
    }
  }
  end_block();
}

// ---- The columns of the records.

namespace {

// The layouts of the reading script, by name: each part of a block ("" for a line layout) with
// its column names; and whether the layout is a record of its own (a block, or a line layout that
// is neither a part of a block nor the start of another layout).
struct layout {
  std::vector<std::pair<std::string, std::vector<std::string>>> parts;
  bool record = false;
};

const char* const LAYOUTS_PY =
    "import importlib.util, sys\n"
    "spec = importlib.util.spec_from_file_location('reader', sys.argv[1])\n"
    "m = importlib.util.module_from_spec(spec)\n"
    "spec.loader.exec_module(m)\n"
    "def is_line(v):\n"
    "    return isinstance(v, list) and len(v) > 0 and all(isinstance(c, tuple) and len(c) == 2 and "
    "isinstance(c[0], str) and isinstance(c[1], type) for c in v)\n"
    "def is_block(v):\n"
    "    return isinstance(v, list) and len(v) > 0 and all(isinstance(c, tuple) and len(c) == 2 and "
    "isinstance(c[0], str) and is_line(c[1]) for c in v)\n"
    "names = lambda cols: [c[0] for c in cols]\n"
    "values = {n: v for n, v in vars(m).items() if n.isupper()}\n"
    "parts = [cols for v in values.values() if is_block(v) for _, cols in v]\n"
    "lines = [v for v in values.values() if is_line(v)]\n"
    "for n, v in values.items():\n"
    "    if is_block(v):\n"
    "        for part, cols in v: print(n, 'record', part, *names(cols), sep='\\t')\n"
    "    elif is_line(v):\n"
    "        k = len(v)\n"
    "        alone = v not in parts and not any(len(o) > k and names(o)[:k] == names(v) for o in lines)\n"
    "        print(n, 'record' if alone else 'part', '', *names(v), sep='\\t')\n";

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// The layouts of scripts/read_records.py as Python reads them (one run per content of the file).
std::map<std::string, layout> script_layouts(const std::string& path, std::string* problem) {
  static std::map<std::string, std::pair<std::map<std::string, layout>, std::string>> cache;
  std::ifstream f(path);
  std::stringstream whole;
  whole << f.rdbuf();
  const std::string content = whole.str();
  auto it = cache.find(content);
  if (it != cache.end()) {
    *problem = it->second.second;
    return it->second.first;
  }
  std::map<std::string, layout> out;
  std::string text;
  const std::string cmd = "python3 -I -S -B -c " + shell_quoted(LAYOUTS_PY) + " " + shell_quoted(path) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p != nullptr) {
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, got);
  }
  const int status = p == nullptr ? -1 : pclose(p);
  if (status != 0) {
    *problem = "python3 cannot read its layouts: " + text;
  } else {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
      if (f.size() < 3) continue;
      layout& l = out[f[0]];
      l.record = f[1] == "record";
      l.parts.emplace_back(f[2], std::vector<std::string>(f.begin() + 3, f.end()));
    }
  }
  cache[content] = {out, *problem};
  return out;
}

std::string listed(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "`" : ", `") + n + "`";
  return s.empty() ? "none" : s;
}

// The first difference of two column lists, in words.
std::string difference(const std::vector<std::string>& page, const std::vector<std::string>& script) {
  for (size_t i = 0; i < std::max(page.size(), script.size()); ++i) {
    if (i < page.size() && i < script.size() && page[i] == script[i]) continue;
    const std::string got = i < page.size() ? "`" + page[i] + "`" : "nothing";
    const std::string want = i < script.size() ? "`" + script[i] + "`" : "nothing";
    return "column " + std::to_string(i + 1) + " is " + got + " where scripts/read_records.py has " + want +
           " (the page: " + listed(page) + "; the script: " + listed(script) + ")";
  }
  return "";
}

// The column table that follows the marker at lines[at]: its parts (one, named "", for a line
// table) with their columns, numbered from 1 in each part.
std::vector<std::pair<std::string, std::vector<std::string>>> page_columns(docs_check& c, const std::vector<md_line>& lines,
                                                                             size_t at, bool block) {
  const std::string page = "docs/records.md";
  std::vector<std::pair<std::string, std::vector<std::string>>> parts;
  size_t r = at + 1;
  while (r < lines.size() && lines[r].text.find_first_not_of(" \t") == std::string::npos) ++r;
  if (r >= lines.size() || !table_row(lines[r].text)) {
    c.fault(page, lines[at].no, "no table after the marker");
    return parts;
  }
  const std::vector<std::string> header = row_cells(lines[r].text);
  const auto col = std::find(header.begin(), header.end(), "columns");
  const auto nam = std::find(header.begin(), header.end(), "names");
  if (col == header.end() || nam == header.end()) {
    c.fault(page, lines[r].no, "the table has no \"columns\" and \"names\" columns");
    return parts;
  }
  const size_t ci = static_cast<size_t>(col - header.begin()), ni = static_cast<size_t>(nam - header.begin());
  if (!block) parts.emplace_back("", std::vector<std::string>());
  static const std::regex line_cell(R"(^([0-9]+)(?:\s*\(`([^`]+)`\))?$)");
  static const std::regex range(R"(^([0-9]+)(?:\s*(?:–|-)\s*([0-9]+))?$)");
  bool in_part = !block;
  int last = 0;
  for (r += 2; r < lines.size() && lines[r].kind == PROSE && table_row(lines[r].text); ++r) {
    const std::vector<std::string> cells = row_cells(lines[r].text);
    std::smatch m;
    if (block && !cells.empty() && std::regex_match(cells[0], m, line_cell)) {
      in_part = m[2].matched;
      if (in_part) parts.emplace_back(m[2].str(), std::vector<std::string>());
      last = 0;
    }
    const std::string cols = ci < cells.size() ? cells[ci] : "";
    std::vector<std::string> names;
    if (ni < cells.size())
      for (const std::string& n : code_spans(cells[ni])) names.push_back(n);
    if (!std::regex_match(cols, m, range)) {
      if (!names.empty()) c.fault(page, lines[r].no, "names " + listed(names) + " without column numbers");
      continue;
    }
    if (!in_part) {
      c.fault(page, lines[r].no, "columns of a line that has no part");
      continue;
    }
    const int from = std::stoi(m[1].str()), to = m[2].matched ? std::stoi(m[2].str()) : from;
    if (from != last + 1)
      c.fault(page, lines[r].no, "columns " + cols + " follow column " + std::to_string(last));
    if (static_cast<int>(names.size()) != to - from + 1)
      c.fault(page, lines[r].no, "columns " + cols + " with " + std::to_string(names.size()) + " names: " + listed(names));
    last = to;
    parts.back().second.insert(parts.back().second.end(), names.begin(), names.end());
  }
  return parts;
}

}  // namespace

void check_columns(docs_check& c) {
  const std::string page = "docs/records.md", script = "scripts/read_records.py";
  const bool has_page = file_exists(c.root, page), has_script = file_exists(c.root, script);
  if (!has_page && !has_script) return;
  if (!has_script) return c.fault(page, 0, "no " + script + " to hold its column tables against");
  std::string problem;
  const std::map<std::string, layout> layouts = script_layouts(c.root + "/" + script, &problem);
  if (!problem.empty()) return c.fault(script, 0, problem);
  const std::vector<md_line> lines = has_page ? md_lines(read_file(c.root, page)) : std::vector<md_line>();
  static const std::regex marker(R"(<!-- columns of scripts/read_records\.py: ([A-Za-z_0-9]+) -->)");
  std::set<std::string> marked;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (lines[i].kind != PROSE || !std::regex_search(lines[i].text, m, marker)) continue;
    const std::string name = m[1].str();
    marked.insert(name);
    const auto it = layouts.find(name);
    if (it == layouts.end()) {
      c.fault(page, lines[i].no, "the marker names " + name + ", which is no layout of " + script);
      continue;
    }
    const layout& want = it->second;
    const bool block = !(want.parts.size() == 1 && want.parts[0].first.empty());
    const auto got = page_columns(c, lines, i, block);
    for (size_t k = 0; k < std::max(got.size(), want.parts.size()); ++k) {
      const std::string gp = k < got.size() ? got[k].first : "", wp = k < want.parts.size() ? want.parts[k].first : "";
      if (gp != wp) {
        c.fault(page, lines[i].no, name + ": part " + std::to_string(k + 1) + " is " + (gp.empty() ? "missing" : "`" + gp + "`") +
                                       " where " + script + " has " + (wp.empty() ? "none" : "`" + wp + "`"));
        break;
      }
      const std::string d = difference(got[k].second, want.parts[k].second);
      if (!d.empty()) c.fault(page, lines[i].no, name + (gp.empty() ? "" : " `" + gp + "`") + ": " + d);
    }
  }
  for (const auto& l : layouts)
    if (l.second.record && marked.count(l.first) == 0)
      c.fault(page, 0, "no column table of " + l.first + " (" + script + ")");
}

// ---- The exit statuses.

void check_exit_statuses(docs_check& c) {
  const std::vector<md_line> readme = md_lines(read_file(c.root, "README.md"));
  std::vector<std::string> listed_statuses;
  int at = 0;
  for (size_t i = 0; i < readme.size() && at == 0; ++i) {
    if (readme[i].kind != PROSE || !table_row(readme[i].text)) continue;
    const std::vector<std::string> h = row_cells(readme[i].text);
    if (h.empty() || h[0] != "status") continue;
    at = readme[i].no;
    for (size_t r = i + 2; r < readme.size() && readme[r].kind == PROSE && table_row(readme[r].text); ++r) {
      const std::vector<std::string> cells = row_cells(readme[r].text);
      listed_statuses.push_back(cells.empty() ? "" : cells[0]);
    }
  }
  if (at == 0) return c.fault("README.md", 0, "no exit-status table (a table whose header starts \"| status |\")");
  std::vector<std::string> statuses;
  static const std::regex entry(R"(^// {3}([0-9]+|none) +\S)");
  std::istringstream in(read_file(c.root, "run/runctl.h"));
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, entry)) statuses.push_back(m[1].str());
  }
  auto words = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
  };
  if (statuses.empty()) return c.fault("run/runctl.h", 0, "no list of exit statuses (\"//   0    ...\")");
  if (listed_statuses != statuses)
    c.fault("README.md", at, "the exit-status table lists " + words(listed_statuses) + ", but run/runctl.h " +
                                 words(statuses));
}

}  // namespace docs
