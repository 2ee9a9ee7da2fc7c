// README.md and the pages of docs/ as the test of the manual reads them: the lines of a page as
// Markdown sorts them into prose, code and fences, the code spans of a line, the cells of a table
// row, and the simple commands of a shell command line.
#include "docs_pages.h"

#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace docs {

namespace {

// ---- Lines of a page as Markdown reads them.

bool is_blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

size_t indent_of(const std::string& s) {
  size_t n = 0;
  for (char c : s) {
    if (c == ' ')
      n += 1;
    else if (c == '\t')
      n += 4 - n % 4;
    else
      break;
  }
  return n;
}

// The run of three or more backticks or tildes a line starts with (after any indentation).
std::string fence_of(const std::string& s) {
  const size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos || (s[i] != '`' && s[i] != '~')) return "";
  const size_t j = s.find_first_not_of(s[i], i);
  const size_t n = (j == std::string::npos ? s.size() : j) - i;
  return n >= 3 ? std::string(n, s[i]) : "";
}

// The column where a list item's content starts ("- x", "1. x"); npos for no list item.
size_t list_content(const std::string& s) {
  static const std::regex item(R"(^( {0,3}([-*+]|[0-9]{1,9}[.)]) +)\S)");
  std::smatch m;
  return std::regex_search(s, m, item) ? static_cast<size_t>(m.length(1)) : std::string::npos;
}

}  // namespace

std::vector<md_line> md_lines(const std::string& text) {
  std::vector<md_line> out;
  std::istringstream in(text);
  std::string line, fence;
  bool prev_blank = true, prev_code = false;
  size_t list = std::string::npos;  // content column of the list the prose is in
  for (int no = 1; std::getline(in, line); ++no) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line_kind kind = PROSE;
    const std::string f = fence_of(line);
    if (!fence.empty()) {
      const bool closes = !f.empty() && f[0] == fence[0] && f.size() >= fence.size() &&
                          is_blank(line.substr(line.find(f) + f.size()));
      kind = closes ? FENCE : CODE;
      if (closes) fence.clear();
    } else if (!f.empty()) {
      kind = FENCE;
      fence = f;
    } else if (!is_blank(line)) {
      const size_t base = list == std::string::npos ? 0 : list;
      if (indent_of(line) >= base + 4 && (prev_blank || prev_code)) kind = CODE;
      if (kind == PROSE) {
        const size_t item = list_content(line);
        static const std::regex heading(R"(^ {0,3}#{1,6}([ \t]|$))");
        if (item != std::string::npos)
          list = item;
        else if ((prev_blank && indent_of(line) < base) || std::regex_search(line, heading))
          list = std::string::npos;
      }
    }
    prev_code = kind == CODE && !is_blank(line);
    prev_blank = is_blank(line);
    out.push_back({no, line, kind});
  }
  return out;
}

namespace {

// The code spans of a line, as [start, end) of each whole span with its backticks and the
// length of its backtick run.
struct span {
  size_t from, to, ticks;
};

std::vector<span> spans_of(const std::string& s) {
  std::vector<span> out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '`') {
      ++i;
      continue;
    }
    const size_t run = s.find_first_not_of('`', i) == std::string::npos ? s.size() - i : s.find_first_not_of('`', i) - i;
    const std::string ticks(run, '`');
    size_t close = s.find(ticks, i + run);
    while (close != std::string::npos && close + run < s.size() && s[close + run] == '`')
      close = s.find(ticks, s.find_first_not_of('`', close));
    if (close == std::string::npos) {
      i += run;
      continue;
    }
    out.push_back({i, close + run, run});
    i = close + run;
  }
  return out;
}

}  // namespace

std::string without_code_spans(const std::string& s) {
  std::string out = s;
  for (const span& c : spans_of(s))
    std::fill(out.begin() + static_cast<long>(c.from), out.begin() + static_cast<long>(c.to), ' ');
  return out;
}

// A span's content loses one blank at each end when it has one at both (CommonMark).
std::vector<std::string> code_spans(const std::string& s) {
  std::vector<std::string> out;
  for (const span& c : spans_of(s)) {
    std::string text = s.substr(c.from + c.ticks, c.to - c.from - 2 * c.ticks);
    if (text.size() >= 2 && text.front() == ' ' && text.back() == ' ' && !is_blank(text))
      text = text.substr(1, text.size() - 2);
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> row_cells(const std::string& row) {
  const std::string masked = without_code_spans(row);
  std::vector<std::string> cells;
  std::string cell;
  size_t i = row.find('|') + 1;
  for (; i < row.size(); ++i) {
    if (masked[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (masked[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  if (!is_blank(cell)) cells.push_back(cell);
  for (std::string& s : cells) {
    const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
  return cells;
}

bool table_row(const std::string& line) {
  const size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && line[i] == '|';
}
// ---- Shell command lines.

// Split at |, &, ;, parentheses and their doubles; redirections are "> f", "2>&1", "<f";
// "<NAME>" stays a word (a placeholder, which no mode takes).
std::vector<std::vector<std::string>> simple_commands(const std::string& line) {
  static const std::regex placeholder(R"(^<[A-Za-z_][A-Za-z0-9_]*>)");
  std::vector<std::vector<std::string>> cmds(1);
  std::string word;
  bool in_word = false;  // a word is being read (it may be empty: "")
  bool target = false;   // the word being read, or the next one, is a redirection's target
  auto end_word = [&] {
    if (in_word && !target) cmds.back().push_back(word);
    if (in_word) target = false;
    word.clear();
    in_word = false;
  };
  auto is_digit = [](char d) { return std::isdigit(static_cast<unsigned char>(d)) != 0; };
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    std::smatch m;
    if (ch == '\'' || ch == '"') {
      const size_t close = std::min(line.find(ch, i + 1), line.size());
      word += line.substr(i + 1, close - i - 1);
      in_word = true;
      i = close;
    } else if (ch == '\\' && i + 1 < line.size()) {
      word += line[++i];
      in_word = true;
    } else if (ch == ' ' || ch == '\t') {
      end_word();
    } else if (ch == '#' && !in_word) {
      break;
    } else if (ch == '<' && !in_word && std::regex_search(line.begin() + static_cast<long>(i), line.end(), m,
                                                          placeholder)) {
      word = m[0].str();
      in_word = true;
      i += static_cast<size_t>(m.length(0)) - 1;
    } else if (((ch == '>' || ch == '<') && std::all_of(word.begin(), word.end(), is_digit)) ||
               (ch == '&' && next == '>')) {
      // A redirection ([n]>, >>, <, &>); its target is attached or the next word, unless it
      // duplicates a descriptor (2>&1).
      word.clear();
      in_word = false;
      size_t j = i + (ch == '&' ? 2 : 1);
      while (j < line.size() && (line[j] == '>' || line[j] == '<')) ++j;
      bool dup = false;
      if (j < line.size() && line[j] == '&') {
        const size_t k = ++j;
        while (j < line.size() && (is_digit(line[j]) || line[j] == '-')) ++j;
        dup = j > k;
      }
      target = !dup;
      i = j - 1;
    } else if (ch == '|' || ch == '&' || ch == ';' || ch == '(' || ch == ')') {
      end_word();
      target = false;
      if (!cmds.back().empty()) cmds.emplace_back();
    } else {
      word += ch;
      in_word = true;
    }
  }
  end_word();
  if (cmds.back().empty()) cmds.pop_back();
  return cmds;
}

}  // namespace docs
