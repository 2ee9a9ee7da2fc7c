// The manual stays true: README.md and every page of docs/, read as GitHub shows them. Every
// link to a page, a source file or a heading resolves (the anchors GitHub makes of headings);
// every row of a parameter table (header "| key | default |") names a key of "param.in" with its
// default, and a page's tables hold every key once; every binpop command shown in a code block
// or a code span is one of the program's modes with arguments it takes; and what the pages claim
// the program writes and does holds (tests/run/docs_claims.cpp: quoted texts, example
// parameters, record columns, exit statuses). Crafted pages show each fault caught.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs_pages.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/params_detail.h"
#include "run/runctl_detail.h"
#include "support/e2e.h"

namespace docs {

namespace {

// ---- Anchors, as GitHub makes them of headings.

// The heading's text as shown: code spans as their content, links and images as their text,
// HTML tags, emphasis marks and escapes dropped.
std::string heading_text(const std::string& md) {
  std::string out;
  for (size_t i = 0; i < md.size();) {
    const char c = md[i];
    const char next = i + 1 < md.size() ? md[i + 1] : '\0';
    if (c == '`') {
      const size_t end = md.find_first_not_of('`', i);
      const size_t run = (end == std::string::npos ? md.size() : end) - i;
      const size_t close = md.find(std::string(run, '`'), i + run);
      if (close == std::string::npos) {
        out += md.substr(i, run);
        i += run;
        continue;
      }
      out += md.substr(i + run, close - i - run);
      i = close + run;
    } else if (c == '\\' && std::ispunct(static_cast<unsigned char>(next))) {
      out += next;
      i += 2;
    } else if (c == ']' && next == '(') {
      const size_t close = md.find(')', i);
      i = close == std::string::npos ? md.size() : close + 1;
    } else if (c == '<' && (std::isalpha(static_cast<unsigned char>(next)) || next == '/') &&
               md.find('>', i) != std::string::npos) {
      i = md.find('>', i) + 1;
    } else if (c == '_') {
      // Emphasis, unless inside a word (snake_case stays as it is).
      const size_t end = md.find_first_not_of('_', i);
      const size_t after = end == std::string::npos ? md.size() : end;
      const bool inside = i > 0 && std::isalnum(static_cast<unsigned char>(md[i - 1])) && after < md.size() &&
                          std::isalnum(static_cast<unsigned char>(md[after]));
      if (inside) out += md.substr(i, after - i);
      i = after;
    } else {
      if (c != '[' && !(c == '!' && next == '[') && c != '*' && c != '~') out += c;
      ++i;
    }
  }
  return out;
}

// A code point of the letters (and marks) that GitHub keeps, lower-cased; 0 for one it drops
// (punctuation and symbols: dashes, quotes, arrows, operators, superscripts).
unsigned kept_letter(unsigned cp) {
  if (cp == 0xAA || cp == 0xB5 || cp == 0xBA) return cp;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  if (cp >= 0xDF && cp <= 0xFF && cp != 0xF7) return cp;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp % 2 == 0 ? cp + 1 : cp;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 == 1 ? cp + 1 : cp;
  if (cp == 0x178) return 0xFF;
  if (cp >= 0x138 && cp <= 0x36F) return cp;
  if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20;
  if (cp >= 0x3AC && cp <= 0x3FF) return cp;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
  if (cp >= 0x430 && cp <= 0x52F) return cp;
  if (cp >= 0x3040 && cp <= 0xFFEF && !(cp >= 0xFE30 && cp <= 0xFE4F) && !(cp >= 0xFF00 && cp <= 0xFF20)) return cp;
  return 0;
}

void put_utf8(std::string* s, unsigned cp) {
  if (cp < 0x800) {
    *s += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    *s += static_cast<char>(0xE0 | (cp >> 12));
    *s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  *s += static_cast<char>(0x80 | (cp & 0x3F));
}

// GitHub's anchor of a heading text: lower case, each space a '-', letters, digits, '-' and '_'
// kept, every other character dropped.
std::string github_slug(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) s += static_cast<char>(std::tolower(c));
      if (c == ' ') s += '-';
      if (c == '-' || c == '_') s += static_cast<char>(c);
      ++i;
      continue;
    }
    const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    unsigned cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    for (int k = 1; k < len && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    const unsigned kept = len == 4 || len == 1 ? 0 : kept_letter(cp);
    if (kept != 0) put_utf8(&s, kept);
    i += static_cast<size_t>(len);
  }
  return s;
}

// Every anchor of a page: its ATX headings (a repeated one gains -1, -2, ...) and the ids and
// names of its HTML elements.
std::set<std::string> anchors_of(const std::vector<md_line>& lines) {
  static const std::regex heading(R"(^ {0,3}#{1,6}(?:[ \t]+(.*?))?[ \t]*$)");
  static const std::regex closing(R"((^|[ \t]+)#+$)");
  static const std::regex html_id(R"re(\s(?:id|name)="([^"]+)")re");
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const md_line& l : lines) {
    if (l.kind != PROSE) continue;
    std::smatch m;
    if (std::regex_match(l.text, m, heading)) {
      const std::string content = std::regex_replace(m[1].str(), closing, "");
      std::string slug = github_slug(heading_text(content));
      const int n = seen[slug]++;
      if (n > 0) slug += "-" + std::to_string(n);
      anchors.insert(slug);
    }
    const std::string prose = without_code_spans(l.text);
    for (std::sregex_iterator it(prose.begin(), prose.end(), html_id), end; it != end; ++it)
      anchors.insert((*it)[1].str());
  }
  return anchors;
}

}  // namespace

// ---- The checks. Each fault is "page:line: what is wrong".

const std::set<std::string>& docs_check::anchors(const std::string& page) {
  auto it = anchor_cache.find(page);
  if (it == anchor_cache.end()) it = anchor_cache.emplace(page, anchors_of(md_lines(read_file(root, page)))).first;
  return it->second;
}

namespace {

std::string percent_decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The path of a link from page, as a path of the tree ("docs/x.md"); empty when it leaves it.
std::string tree_path(const std::string& page, const std::string& path) {
  std::vector<std::string> parts;
  std::string dir = page.find('/') == std::string::npos ? "" : page.substr(0, page.rfind('/') + 1);
  std::istringstream in(dir + path);
  for (std::string p; std::getline(in, p, '/');) {
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else {
      parts.push_back(p);
    }
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out.empty() ? "." : out;
}

int line_count(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
         (text.empty() || text.back() == '\n' ? 0 : 1);
}

void check_target(docs_check& c, const std::string& page, int no, const std::string& raw) {
  std::string target = raw;
  if (target.size() >= 2 && target.front() == '<' && target.back() == '>')
    target = target.substr(1, target.size() - 2);
  static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
  if (std::regex_search(target, scheme) || target.rfind("//", 0) == 0) return;  // not in the tree
  const std::string what = "link " + raw + ": ";
  const size_t hash = target.find('#');
  const std::string path = percent_decoded(target.substr(0, hash));
  const std::string anchor = hash == std::string::npos ? "" : percent_decoded(target.substr(hash + 1));
  if (path.empty() && anchor.empty()) return c.fault(page, no, what + "links to nothing");
  if (!path.empty() && path[0] == '/')
    return c.fault(page, no, what + "an absolute path (links are relative to the page)");
  const std::string file = path.empty() ? page : tree_path(page, path);
  if (file.empty()) return c.fault(page, no, what + "leads outside the source tree");
  struct stat st;
  if (::stat((c.root + "/" + file).c_str(), &st) != 0)
    return c.fault(page, no, what + "no such file or directory: " + file);
  if (anchor.empty()) return;
  if (S_ISDIR(st.st_mode)) return c.fault(page, no, what + "a heading in a directory");
  const bool markdown = file.size() > 3 && file.compare(file.size() - 3, 3, ".md") == 0;
  if (markdown) {
    if (c.anchors(file).count(anchor) == 0)
      c.fault(page, no, what + "no heading of " + file + " has the anchor #" + anchor);
    return;
  }
  // A source file's anchors are its lines: #L12 or #L12-L20.
  static const std::regex lines(R"(^L([0-9]{1,9})(?:-L([0-9]{1,9}))?$)");
  std::smatch m;
  const int n = line_count(read_file(c.root, file));
  bool within = std::regex_match(anchor, m, lines);
  if (within) {
    const int from = std::stoi(m[1].str()), to = m[2].matched ? std::stoi(m[2].str()) : from;
    within = from >= 1 && from <= to && to <= n;
  }
  if (!within)
    c.fault(page, no, what + file + " has no line anchor #" + anchor + " (it has " + std::to_string(n) + " lines)");
}

// Inline links and images [text](target "title"), reference definitions [name]: target, and
// HTML href and src, outside code.
void check_links(docs_check& c, const std::string& page, const std::vector<md_line>& lines) {
  static const std::regex definition(R"(^ {0,3}\[[^\]]+\]:[ \t]*(\S+))");
  static const std::regex html(R"re(\s(?:href|src)="([^"]*)")re");
  for (const md_line& l : lines) {
    if (l.kind != PROSE) continue;
    const std::string s = without_code_spans(l.text);
    std::smatch m;
    if (std::regex_search(s, m, definition)) check_target(c, page, l.no, m[1].str());
    for (std::sregex_iterator it(s.begin(), s.end(), html), end; it != end; ++it)
      check_target(c, page, l.no, (*it)[1].str());
    for (size_t at = s.find("]("); at != std::string::npos; at = s.find("](", at + 2)) {
      size_t i = at + 2;
      int depth = 0;
      while (i < s.size() && s[i] == ' ') ++i;
      std::string target;
      if (i < s.size() && s[i] == '<') {
        const size_t close = s.find('>', i);
        if (close == std::string::npos) continue;
        target = s.substr(i, close - i + 1);
      } else {
        for (; i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])); ++i) {
          if (s[i] == '(') ++depth;
          if (s[i] == ')' && depth-- == 0) break;
          target += s[i];
        }
      }
      check_target(c, page, l.no, target);
    }
  }
}

}  // namespace


namespace {

// Whether the cell shows row p's default: its words where the key has none of its own, else a
// number of the same value.
bool shows_default(const param_def& p, std::string cell) {
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
    cell = cell.substr(1, cell.size() - 2);
  if (!p.has_default) return cell == p.def_text;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(cell.c_str(), &end);
  return !cell.empty() && *end == '\0' && errno == 0 && v == p.def;
}

// Parameter tables: header "| key | default |...", a delimiter row, then one row per key.
// Returns whether the page holds one.
bool check_param_tables(docs_check& c, const std::string& page, const std::vector<md_line>& lines) {
  static const std::regex header(R"(^\s*\|\s*key\s*\|\s*default\s*\|)");
  std::map<std::string, int> rows;
  bool found = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != PROSE || !std::regex_search(lines[i].text, header)) continue;
    found = true;
    size_t r = i + 2;  // after the delimiter row
    for (; r < lines.size() && lines[r].kind == PROSE && table_row(lines[r].text); ++r) {
      const int no = lines[r].no;
      const std::vector<std::string> cells = row_cells(lines[r].text);
      const std::string key_cell = cells.empty() ? "" : cells[0];
      static const std::regex in_ticks(R"(^`([^`\s]+)`$)");
      std::smatch m;
      if (!std::regex_match(key_cell, m, in_ticks)) {
        c.fault(page, no, "parameter row " + key_cell + ": the key cell is not a key in backticks");
        continue;
      }
      const std::string key = m[1].str();
      const param_def* p = param_row(key.c_str());
      if (p == nullptr) {
        c.fault(page, no, "parameter row `" + key + "`: not a key of \"param.in\" (run/param_table.h)");
        continue;
      }
      if (rows.count(key) != 0)
        c.fault(page, no, "parameter row `" + key + "`: the key has a row already (line " +
                              std::to_string(rows[key]) + ")");
      rows.emplace(key, no);
      const std::string shown = cells.size() > 1 ? cells[1] : "";
      if (!shows_default(*p, shown))
        c.fault(page, no, "parameter row `" + key + "`: default " + shown + ", but the program's default is " +
                              default_text(*p));
    }
    i = r - 1;
  }
  if (!found) return false;
  for (int k = 0; k < param_count; ++k)
    if (rows.count(param_table[k].key) == 0)
      c.fault(page, 0, std::string("parameter tables: no row for `") + param_table[k].key + "`");
  return true;
}

// ---- Commands.

}  // namespace

namespace {

bool names_binpop(const std::string& w) {
  return w == "binpop" || (w.size() > 7 && w.compare(w.size() - 7, 7, "/binpop") == 0);
}

// Why these arguments of binpop name none of its modes; empty when they name one.
std::string mode_problem(const std::vector<std::string>& args) {
  const size_t n = args.size();
  if (n == 0) return "";
  if (n == 1) return args[0] == "calculateMass" ? "" : "one argument other than calculateMass, which no mode takes";
  if (n != 2 && n != 4)
    return std::to_string(n) + " arguments, which no mode takes (a seed and a draw count, or two masses, a " +
           "separation and an eccentricity)";
  std::vector<std::string> words = {"binpop"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  long long seed = 0, count = 0;
  testing::internal::CaptureStderr();
  const int bad = check_args(static_cast<int>(words.size()), argv.data(), &seed, &count);
  std::string why = testing::internal::GetCapturedStderr();
  if (!why.empty() && why.back() == '\n') why.pop_back();
  if (bad != 0) return "the program refuses it: " + why;
  if (n == 2 && seed_is_valid(seed) == 0) return "the seed " + args[0] + " is one the generator does not take";
  return "";
}

// A placeholder of a command shown in a code span: a word in capitals (IDUM, IIDD, MA), which
// stands for any value the mode takes.
bool is_placeholder(const std::string& w) {
  static const std::regex caps(R"(^[A-Z][A-Z0-9_]*$)");
  return std::regex_match(w, caps);
}

// The simple commands of a command line that start with binpop or a path ending in /binpop, after
// any VAR=value words, a "$ " prompt and a time, nohup, exec or env before it; those of a code
// block take real values, those of a code span may show placeholders.
void check_command_line(docs_check& c, const std::string& page, int no, std::string cmd, bool placeholders) {
  static const std::regex assignment(R"(^[A-Za-z_][A-Za-z0-9_]*=)");
  const size_t first = cmd.find_first_not_of(" \t");
  if (first == std::string::npos) return;
  cmd = cmd.substr(first);
  const std::string shown = cmd;
  if (cmd.compare(0, 2, "$ ") == 0) cmd = cmd.substr(2);
  for (const std::vector<std::string>& words : simple_commands(cmd)) {
    size_t w = 0;
    while (w < words.size() && (std::regex_search(words[w], assignment) || words[w] == "time" ||
                                words[w] == "nohup" || words[w] == "exec" || words[w] == "env"))
      ++w;
    if (w == words.size() || !names_binpop(words[w])) continue;
    const std::vector<std::string> args(words.begin() + static_cast<long>(w) + 1, words.end());
    // The form of a mode shown with placeholders: only its number of arguments is checked.
    const bool form = placeholders && std::any_of(args.begin(), args.end(), is_placeholder);
    const std::string why = form && (args.size() == 2 || args.size() == 4) ? "" : mode_problem(args);
    if (!why.empty()) c.fault(page, no, "command \"" + shown + "\" names no mode of binpop: " + why);
  }
}

// Every line of a code block (continued by a final backslash), and every code span of the prose.
void check_commands(docs_check& c, const std::string& page, const std::vector<md_line>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == PROSE) {
      for (const std::string& span : code_spans(lines[i].text)) check_command_line(c, page, lines[i].no, span, true);
      continue;
    }
    if (lines[i].kind != CODE) continue;
    const int no = lines[i].no;
    std::string cmd = lines[i].text;
    while (!cmd.empty() && cmd.back() == '\\' && i + 1 < lines.size() && lines[i + 1].kind == CODE)
      cmd = cmd.substr(0, cmd.size() - 1) + " " + lines[++i].text;
    check_command_line(c, page, no, cmd, false);
  }
}

// Every fault of README.md and the pages docs/*.md under root.
std::vector<std::string> docs_faults(const std::string& root) {
  docs_check c;
  c.root = root;
  std::vector<std::string> pages;
  if (file_exists(root, "README.md"))
    pages.push_back("README.md");
  else
    c.fault("README.md", 0, "missing");
  std::error_code ec;
  std::vector<std::string> docs;
  for (const auto& e : std::filesystem::directory_iterator(root + "/docs", ec))
    if (e.path().extension() == ".md") docs.push_back("docs/" + e.path().filename().string());
  std::sort(docs.begin(), docs.end());
  pages.insert(pages.end(), docs.begin(), docs.end());
  bool tables = false;
  for (const std::string& page : pages) {
    const std::vector<md_line> lines = md_lines(read_file(root, page));
    check_links(c, page, lines);
    tables = check_param_tables(c, page, lines) || tables;
    check_commands(c, page, lines);
    check_quotes(c, page, lines);
    check_settings(c, page, lines);
  }
  check_columns(c);
  check_exit_statuses(c);
  if (!tables) c.fault("docs", 0, "no parameter table (a table whose header starts \"| key | default |\")");
  return c.faults;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += "\n  " + x;
  return s;
}

}  // namespace

TEST(Docs, ReadmeAndPagesStayTrue) {
  const std::vector<std::string> faults = docs_faults(BINPOP_SOURCE_DIR);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults in README.md and docs/:" << joined(faults);
}

namespace {

// A small tree that holds none of the faults: links to a page, its headings (a repeated one,
// one of code and punctuation), a source file, a line of it, a folder and the web; links shown
// as code; the parameter tables in two groups, with a column of their own; a command of each
// mode, with redirections, pipes, a prompt, a continued line and a path; quotes of a source's
// message, of one with a printed value, of the BOINC library and of a system error text, and a
// quoted file name; commands and settings in code spans, a form with placeholders, and a
// "param.in" written by printf; the column tables of a block and a line of its reading script;
// and the exit-status table of its run/runctl.h.
std::map<std::string, std::string> sound_tree() {
  std::string table = "| key | default | meaning |\n|---|---|---|\n";
  std::string drawing = table, rest = table;
  for (int k = 0; k < param_count; ++k)
    (k < 10 ? drawing : rest) +=
        std::string("| `") + param_table[k].key + "` | " + default_text(param_table[k]) + " | x |\n";
  return {
      {"README.md",
       "# Tiny\n\nSee [the parameters](docs/parameters.md), [drawing](docs/parameters.md#drawing-the-systems),\n"
       "[reading on](#where-to-read-on), [again](docs/other.md#example-1), [a file](run/x.h),\n"
       "[its line](run/x.h#L2), [a folder](run/), [the web](https://example.org/x.md#none) and\n"
       "`[no link](nowhere.md)`.\n\n"
       "## Where to read on\n\n"
       "```sh\nbuild/binpop\ncd run && ../build/binpop -5 19462 > trace.txt 2>&1\n"
       "binpop calculateMass | tail -2\n$ /path/to/binpop/build/binpop 5 4 100 0\n"
       "build/binpop \\\n  -7 3\nSET idum -5\n```\n\n"
       "Indented:\n\n    binpop -123456 4711\n"
       "\n## Exit status\n\n| status | meaning |\n|---|---|\n| 0 | done |\n| 2 | refused |\n| none | a signal |\n\n"
       "A finished run says \"invalid start: no record was changed; remove \"finished.dat\" to start a new run\n"
       "here\", a missing file \"file error: cannot open \"data0.dat\": No such file or directory\", the library\n"
       "\"Can't acquire lockfile (-154) - waiting 35s\" and the log \"idum: -5; num_tested: 20\" (a word in\n"
       "quotes, \"param.in\", is no message).\n\n"
       "Run `binpop 10 8 20 0.3` or `binpop IDUM IIDD` with `SET ZZ 0.001`, `SET kick 7x` and `SET key value`;\n"
       "`SET Mmina` names a key.\n\n"
       "    printf 'SET idum -5\\nSET ZZ 0.001\\n' > param.in\n"},
      {"docs/other.md",
       "# Other\n\n## Example\n\n## Example\n\n### \"error.dat\" and `OUTPUT` 8 — the end\n\n"
       "[back](../README.md#tiny), [here](#errordat-and-output-8--the-end), [table](parameters.md#run_control)\n\n"
       "~~~text\n## not a heading\n[not a link](nowhere.md)\n~~~\n\n"
       "- a list item\n\n    its own paragraph, binpop 1 2 3 (prose), [a link](#example)\n"},
      {"docs/parameters.md",
       "# Parameters\n\n## Drawing the systems\n\n" + drawing + "\n## run_control\n\n" + rest},
      {"run/x.h", "// one\n// two\n"},
      {"run/x.cpp",
       "#include <cstdio>\n// \"a comment is no message\"\n"
       "const char* done = \"invalid start: no record was changed; remove \\\"finished.dat\\\" to start a new run here\";\n"
       "void f(const char* name, const char* why, int i, int n) {\n"
       "  std::printf(\"file error: cannot open \\\"%s\\\": %s\\n\", name, why);\n"
       "  std::printf(\"idum: %d; num_tested: %d\\n\", i, n);\n}\n"},
      {"run/runctl.h", "// Exit statuses:\n//   0    done\n//   2    refused\n//   none a signal\n"},
      {"scripts/read_records.py",
       "FIRST = [(\"t\", float), (\"K_A\", int)]\nSECOND = [(\"a\", float), (\"hist\", str)]\n"
       "BLOCK = [(\"first\", FIRST), (\"second\", SECOND)]\n"
       "LINE = [(\"t\", float), (\"M_A\", float), (\"hist\", str)]\n"},
      {"docs/records.md",
       "# Records\n\n<!-- columns of scripts/read_records.py: BLOCK -->\n\n"
       "| line (part) | columns | names | content |\n|---|---|---|---|\n"
       "| 1 (`first`) | 1 | `t` | time |\n| | 2 | `K_A` | type |\n"
       "| 2 (`second`) | 1 | `a` | separation |\n| | 2 | `hist` | history |\n| 3 | | | empty |\n\n"
       "<!-- columns of scripts/read_records.py: LINE -->\n\n"
       "| columns | names | content |\n|---|---|---|\n| 1–2 | `t`, `M_A` | time, mass |\n| 3 | `hist` | history |\n"},
  };
}

struct Fault {
  const char* what;
  const char* file;
  const char* from;  // text of the sound tree replaced...
  const char* to;    // ...by this
  std::vector<std::string> want;  // the faults found, each by a piece of its text
};

}  // namespace

TEST(Docs, CraftedPagesShowEachFault) {
  const Fault cases[] = {
      {"none", "README.md", "", "", {}},
      {"a page that does not exist", "README.md", "(docs/parameters.md)", "(docs/parameter.md)",
       {"README.md:3: link docs/parameter.md: no such file or directory: docs/parameter.md"}},
      {"a heading of a page", "README.md", "#drawing-the-systems", "#drawing",
       {"no heading of docs/parameters.md has the anchor #drawing"}},
      {"a heading of the page itself", "README.md", "(#where-to-read-on)", "(#where-to-read)",
       {"no heading of README.md has the anchor #where-to-read"}},
      {"punctuation kept in an anchor", "docs/other.md", "#errordat-and-output-8--the-end",
       "#error.dat-and-output-8-the-end", {"the anchor #error.dat-and-output-8-the-end"}},
      {"a repeated heading numbered from 1", "README.md", "#example-1", "#example-2", {"the anchor #example-2"}},
      {"a heading in a code block", "docs/other.md", "(../README.md#tiny)", "(#not-a-heading)",
       {"the anchor #not-a-heading"}},
      {"a source file that does not exist", "README.md", "(run/x.h)", "(run/y.h)",
       {"no such file or directory: run/y.h"}},
      {"a line beyond the file", "README.md", "#L2", "#L3", {"run/x.h has no line anchor #L3 (it has 2 lines)"}},
      {"a path out of the tree", "docs/other.md", "(../README.md#tiny)", "(../../README.md)",
       {"docs/other.md:9: link ../../README.md: leads outside the source tree"}},
      {"a wrong default", "docs/parameters.md", "| `ZZ` | 0.02 |", "| `ZZ` | 0.03 |",
       {"parameter row `ZZ`: default 0.03, but the program's default is 0.02"}},
      {"a default in words", "docs/parameters.md", "| `idum` | clock |", "| `idum` | 0 |",
       {"`idum`: default 0, but the program's default is clock"}},
      {"an unknown key", "docs/parameters.md", "| `ZZ` |", "| `Z` |",
       {"`Z`: not a key of \"param.in\"", "no row for `ZZ`"}},
      {"a key twice", "docs/parameters.md", "| `ZZ` | 0.02 | x |\n", "| `ZZ` | 0.02 | x |\n| `ZZ` | 0.02 | y |\n",
       {"`ZZ`: the key has a row already"}},
      {"a key without backticks", "docs/parameters.md", "| `BINARY` |", "| BINARY |",
       {"parameter row BINARY: the key cell is not a key in backticks", "no row for `BINARY`"}},
      {"no parameter table", "docs/parameters.md", "| key | default |", "| Key | Default |", {"no parameter table"}},
      {"an option that is no mode", "README.md", "build/binpop\n", "build/binpop --help\n",
       {"README.md:11: command \"build/binpop --help\" names no mode of binpop: one argument other than "
        "calculateMass"}},
      {"a mode's name in other letters", "README.md", "binpop calculateMass", "binpop calculatemass",
       {"one argument other than calculateMass"}},
      {"three arguments", "README.md", "-5 19462 >", "-5 19462 3 >", {"3 arguments, which no mode takes"}},
      {"a continued line", "README.md", "  -7 3\n", "  -7 3 1\n",
       {"README.md:15: command \"build/binpop    -7 3 1\" names no mode of binpop: 3 arguments"}},
      {"an eccentricity of 1", "README.md", "5 4 100 0", "5 4 100 1",
       {"the program refuses it: invalid argument: e = 1: must be at least 0 and below 1"}},
      {"a seed the generator does not take", "README.md", "-123456 4711", "-200000000 4711",
       {"README.md:22: command \"binpop -200000000 4711\" names no mode of binpop: the seed -200000000 is one the "
        "generator does not take"}},
      {"placeholders", "README.md", "-123456 4711", "<IDUM> <IIDD>",
       {"invalid argument: idum = <IDUM>: not an integer"}},
      {"a word of a message changed", "README.md", "no record was changed", "no record was kept",
       {"README.md:32: quoted text \"invalid start: no record was kept; remove \"finished.dat\" to start a new run "
        "here\" is written by no source of the program or its scripts"}},
      {"a line of the library changed", "README.md", "- waiting 35s", "- pausing 35s",
       {"quoted text \"Can't acquire lockfile (-154) - pausing 35s\" is written by no source"}},
      {"a system error text changed", "README.md", "No such file or directory", "No such folder or directory",
       {"quoted text \"file error: cannot open \"data0.dat\": No such folder or directory\""}},
      {"a message the program no longer writes", "run/x.cpp", "num_tested: %d", "systems: %d",
       {"quoted text \"idum: -5; num_tested: 20\""}},
      {"an inline command refused", "README.md", "`binpop 10 8 20 0.3`", "`binpop 10 8 20 1`",
       {"README.md:37: command \"binpop 10 8 20 1\" names no mode of binpop: the program refuses it: invalid "
        "argument: e = 1"}},
      {"an inline form without its draw count", "README.md", "`binpop IDUM IIDD`", "`binpop IDUM`",
       {"command \"binpop IDUM\" names no mode of binpop: one argument other than calculateMass"}},
      {"a setting refused", "README.md", "`SET ZZ 0.001`", "`SET ZZ 1`",
       {"README.md:37: \"param.in\" of `SET ZZ 1`: invalid parameter: ZZ = 1"}},
      {"an unknown key set", "README.md", "`SET kick 7x`", "`SET Kick 7x`",
       {"\"param.in\" of `SET Kick 7x`: Kick is not a key of \"param.in\""}},
      {"an unknown key named", "README.md", "`SET Mmina`", "`SET Mmin`", {"Mmin is not a key of \"param.in\""}},
      {"a seed refused in a file written by printf", "README.md", "printf 'SET idum -5", "printf 'SET idum 5",
       {"README.md:40: \"param.in\" of \"printf 'SET idum 5\\nSET ZZ 0.001\\n' > param.in\": invalid parameter: "
        "idum = 5: the seed must be from -1000000 to -1"}},
      {"a column dropped", "docs/records.md", "| | 2 | `K_A` | type |\n", "",
       {"docs/records.md:3: BLOCK `first`: column 2 is nothing where scripts/read_records.py has `K_A`"}},
      {"names out of order", "docs/records.md", "| 1–2 | `t`, `M_A` |", "| 1–2 | `M_A`, `t` |",
       {"docs/records.md:13: LINE: column 1 is `M_A` where scripts/read_records.py has `t`"}},
      {"a gap in the numbering", "docs/records.md", "| 3 | `hist` |", "| 4 | `hist` |",
       {"docs/records.md:18: columns 4 follow column 2"}},
      {"more columns than names", "docs/records.md", "| 1–2 | `t`, `M_A` |", "| 1–3 | `t`, `M_A` |",
       {"columns 1–3 with 2 names: `t`, `M_A`", "columns 3 follow column 3"}},
      {"a part renamed", "docs/records.md", "2 (`second`)", "2 (`other`)",
       {"BLOCK: part 2 is `other` where scripts/read_records.py has `second`"}},
      {"a layout without its table", "docs/records.md", "<!-- columns of scripts/read_records.py: LINE -->",
       "<!-- the columns of LINE -->", {"docs/records.md: no column table of LINE (scripts/read_records.py)"}},
      {"a marker of no layout", "docs/records.md", "read_records.py: LINE -->", "read_records.py: LINES -->",
       {"the marker names LINES, which is no layout of scripts/read_records.py", "no column table of LINE"}},
      {"a column the script no longer reads", "scripts/read_records.py", "(\"M_A\", float), ", "",
       {"LINE: column 2 is `M_A` where scripts/read_records.py has `hist`"}},
      {"an exit status left out", "README.md", "| 2 | refused |\n", "",
       {"README.md:26: the exit-status table lists 0 none, but run/runctl.h 0 2 none"}},
      {"an exit status the program lacks", "run/runctl.h", "//   2    refused\n", "",
       {"the exit-status table lists 0 2 none, but run/runctl.h 0 none"}},
      {"no exit-status table", "README.md", "| status | meaning |", "| code | meaning |", {"no exit-status table"}},
  };
  const std::string root = make_temp_dir("docs");
  ASSERT_FALSE(root.empty());
  int n = 0;
  for (const Fault& f : cases) {
    std::map<std::string, std::string> tree = sound_tree();
    std::string& text = tree[f.file];
    const std::string from = f.from, to = f.to;
    if (!from.empty()) {
      size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << f.what;
      for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    }
    const std::string dir = root + "/" + std::to_string(n++);
    for (const auto& file : tree) {
      std::filesystem::create_directories(std::filesystem::path(dir + "/" + file.first).parent_path());
      write_file(dir, file.first, file.second);
    }
    const std::vector<std::string> got = docs_faults(dir);
    ASSERT_EQ(got.size(), f.want.size()) << f.what << ":" << joined(got);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NE(got[i].find(f.want[i]), std::string::npos) << f.what << ": " << got[i];
  }
  remove_dir(root);
}

}  // namespace docs
