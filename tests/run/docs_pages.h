// README.md and the pages of docs/ as the test of the manual reads them (tests/run/docs_pages.cpp):
// lines as Markdown sorts them (prose, code, fences), code spans, table cells and shell command
// lines; and the list of faults found. tests/run/test_docs.cpp checks links, headings, parameter
// tables and commands, tests/run/docs_claims.cpp what the pages claim the program writes and does.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace docs {

enum line_kind { PROSE, CODE, FENCE };  // FENCE: a line that opens or closes a fenced block

struct md_line {
  int no;
  std::string text;
  line_kind kind;
};

// Fenced blocks (any info string), indented blocks (four spaces more than the list item they
// stand in, after a blank line), and prose.
std::vector<md_line> md_lines(const std::string& text);
// The line with its inline code spans blanked out (a link shown as code is no link).
std::string without_code_spans(const std::string& s);
// The contents of the line's inline code spans, in order.
std::vector<std::string> code_spans(const std::string& s);
// The cells of a table row, split at the pipes outside code spans ("\|" is a pipe in a cell).
std::vector<std::string> row_cells(const std::string& row);
bool table_row(const std::string& line);
// The simple commands of a shell line, each as its words without redirections.
std::vector<std::vector<std::string>> simple_commands(const std::string& line);

// The faults of a tree of pages, each "page:line: what is wrong" (line 0: the page as a whole).
struct docs_check {
  std::string root;
  std::vector<std::string> faults;
  std::map<std::string, std::set<std::string>> anchor_cache;

  void fault(const std::string& page, int no, const std::string& what) {
    faults.push_back(page + (no > 0 ? ":" + std::to_string(no) : "") + ": " + what);
  }
  const std::set<std::string>& anchors(const std::string& page);
};

// Every text a page quotes in double quotes (with a blank in it: a message, a log line, a
// record) is one the program writes: a string of its source or its scripts, a line of the BOINC
// library it links, or a system error text, with numbers, names and placeholders in the places
// of the values it prints.
void check_quotes(docs_check& c, const std::string& page, const std::vector<md_line>& lines);
// Every "param.in" a page shows (SET lines and printf or echo texts in code blocks, `SET key
// value` in code spans) names keys of "param.in" and passes the program's own start-up checks.
void check_settings(docs_check& c, const std::string& page, const std::vector<md_line>& lines);
// The column tables of docs/records.md marked "<!-- columns of scripts/read_records.py: NAME -->"
// hold the columns of that layout of the reading script, in order, numbered from 1; every record
// layout of the script has its table.
void check_columns(docs_check& c);
// The exit-status table of README.md lists the statuses of the comment on binpop_main in
// run/runctl.h, in its order.
void check_exit_statuses(docs_check& c);

}  // namespace docs
