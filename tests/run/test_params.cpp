// Parameters: the defaults and the reader of "param.in" on a table of files, each checked by
// the globals it leaves and the log lines it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "run/params.h"
#include "run/params_detail.h"
#include "support/e2e.h"

namespace {

struct Case {
  const char* name;
  const char* file;  // nullptr: no "param.in"
  int result;
  std::vector<std::string> log;          // messages after "default values set"
  std::function<void()> check;           // assertions on the globals
};

const std::string long_key(300, 'k');
const std::string long_value = std::string(200, '1');

}  // namespace

TEST(Params, DefaultsOfEveryKey) {
  scoped_workdir w("params");
  OUTPUT = 99;
  ZZ = 1;
  WindRLOF = 1;
  set_defaults();
  EXPECT_EQ(num_tested, 1000);
  EXPECT_EQ(BINARY, 1);
  EXPECT_EQ(OUTPUT, 3);
  EXPECT_EQ(OUTPUT_WIND, 1);
  EXPECT_EQ(MERGERS, 0);
  EXPECT_EQ(MERGERS_OUTPUT_num, -1);
  EXPECT_EQ(SS, 1);
  EXPECT_EQ(BINARY_FRACTION, 0);
  EXPECT_EQ(ZZ, 0.02);
  EXPECT_EQ(remnant_choice, 5);
  EXPECT_EQ(Sal, -2.3);
  EXPECT_EQ(Mmina, 5);
  EXPECT_EQ(Mmaxa, 150);
  EXPECT_EQ(Mminb, 3);
  EXPECT_EQ(Mmaxb, 150);
  EXPECT_EQ(famin, 2);
  EXPECT_EQ(hub_val, 1000);
  EXPECT_EQ(WIND, 2);
  EXPECT_EQ(WindRLOF, 0);
  EXPECT_EQ(WIND1, 1);
  EXPECT_EQ(WIND2, 1);
  EXPECT_EQ(kick, 6);
  EXPECT_EQ(Divide, 0.4);
  EXPECT_EQ(Sigma1, 90);
  EXPECT_EQ(Sigma2, 500);
  EXPECT_EQ(Sigma3, 265);
  EXPECT_EQ(kickback, 0);
  EXPECT_EQ(kickback0, 0.6);
  EXPECT_EQ(kickback1, 0.6);
  EXPECT_EQ(kickback2, 0.6);
  EXPECT_EQ(MCh, 1.44);
  EXPECT_EQ(Mmaxns, 2.5);
  EXPECT_EQ(BHSPIN, 4);
  EXPECT_EQ(aspin_init, 0);
  EXPECT_EQ(XEdd, 2);
  EXPECT_EQ(MB, 3);
  EXPECT_EQ(CE, 1);
  EXPECT_EQ(Gamma, 1.5);
  EXPECT_EQ(Alfa, 1);
  EXPECT_EQ(Beta, 1);
  EXPECT_EQ(Fa, 0.5);
  EXPECT_EQ(Cd, 6);
  EXPECT_EQ(chlambda, 1);
  EXPECT_EQ(golambda, 1);
  EXPECT_EQ(DDIcrit1, 3);
  EXPECT_EQ(DDIcrit2, 1.7);
  EXPECT_EQ(DDIcrit3, 3.5);
  for (double v : {delms, delhg, delrg, delhe, delag, maxdM, maxdR}) EXPECT_EQ(v, 0.01);
  EXPECT_EQ(QS_flag, 0);
  EXPECT_EQ(QS_Mmaxns, 1.5);
  EXPECT_EQ(Lxcrit1, 1e38);
  EXPECT_EQ(Lxcrit2, 1e38);
  EXPECT_EQ(f_ill, 1);
  EXPECT_EQ(log_messages(w.log()), std::vector<std::string>{"default values set"});
}

TEST(Params, ReaderTable) {
  const std::vector<Case> cases = {
      {"missing file", nullptr, 0, {"param.in file not found!"}, [] { EXPECT_EQ(OUTPUT, 3); }},
      {"OUTPUT and ZZ", "SET OUTPUT 8\nSET ZZ 0.001\n", 0,
       {"Reading param.in file", "PARAMIN: OUTPUT = 8", "PARAMIN: ZZ = 0.001", "param.in file read"},
       [] {
         EXPECT_EQ(OUTPUT, 8);
         EXPECT_EQ(ZZ, 0.001);
       }},
      {"lower-case set", "set OUTPUT 8\n", 0,
       {"Reading param.in file", "param.in line 1: \"set OUTPUT 8\" not read (not part of SET key value)",
        "param.in file read"},
       [] { EXPECT_EQ(OUTPUT, 3); }},
      {"unknown key", "SET Output 8\n", 0,
       {"Reading param.in file", "PARAMIN: Output = 8", "PARAMIN unknown parameter: name: Output; value: 8",
        "param.in file read"},
       [] { EXPECT_EQ(OUTPUT, 3); }},
      {"value eight", "SET OUTPUT eight", 0,
       {"Reading param.in file", "PARAMIN: OUTPUT = eight", "param.in file read"}, [] { EXPECT_EQ(OUTPUT, 0); }},
      {"unfinished triple", "SET ZZ 0.004 SET OUTPUT", 0,
       {"Reading param.in file", "PARAMIN: ZZ = 0.004",
        "param.in line 1: \"SET OUTPUT\" not read (no value before the end of the file)", "param.in file read"},
       [] {
         EXPECT_EQ(OUTPUT, 3);
         EXPECT_EQ(ZZ, 0.004);
       }},
      {"SET SET 5", "SET SET 5\n", 0,
       {"Reading param.in file", "PARAMIN: SET = 5", "PARAMIN unknown parameter: name: SET; value: 5",
        "param.in file read"},
       [] {}},
      {"WindRLOF then AtmoRLOF", "SET WindRLOF 1\nSET AtmoRLOF 0\n", 0,
       {"Reading param.in file", "PARAMIN: WindRLOF = 1", "PARAMIN: AtmoRLOF = 0", "param.in file read"},
       [] { EXPECT_EQ(WindRLOF, 0); }},
      {"AtmoRLOF then WindRLOF", "SET AtmoRLOF 0 SET WindRLOF 1", 0,
       {"Reading param.in file", "PARAMIN: AtmoRLOF = 0", "PARAMIN: WindRLOF = 1", "param.in file read"},
       [] { EXPECT_EQ(WindRLOF, 1); }},
      {"MERGERS_OUTPUT_num 4 stops the reading", "SET MERGERS_OUTPUT_num 4\nSET OUTPUT 8\n", 1,
       {"Reading param.in file", "PARAMIN: MERGERS_OUTPUT_num = 4"},
       [] {
         EXPECT_EQ(MERGERS_OUTPUT_num, -1);
         EXPECT_EQ(OUTPUT, 3);
       }},
      {"MERGERS_OUTPUT_num 2 is kept", "SET MERGERS_OUTPUT_num 2", 0,
       {"Reading param.in file", "PARAMIN: MERGERS_OUTPUT_num = 2", "param.in file read"},
       [] { EXPECT_EQ(MERGERS_OUTPUT_num, 2); }},
      {"last value wins, atoi and atof forms", "SET kick 3 SET kick 7x SET Sal -2.7e0abc SET idum -42.9", 0,
       {"Reading param.in file", "PARAMIN: kick = 3", "PARAMIN: kick = 7x", "PARAMIN: Sal = -2.7e0abc",
        "PARAMIN: idum = -42.9", "param.in file read"},
       [] {
         EXPECT_EQ(kick, 7);
         EXPECT_EQ(Sal, -2.7);
         EXPECT_EQ(idum, -42);
       }},
      // Tokens are read one by one across line ends: a key without its value on its line takes
      // the next token, whatever it is (a "SET" too, which spoils the next triple: named in the
      // log), and a triple split over lines is read whole (it used to be skipped).
      {"value missing on its line", "SET ZZ\nSET OUTPUT 8\n\nSET kick\n", 0,
       {"Reading param.in file", "PARAMIN: ZZ = SET", "param.in line 2: \"OUTPUT 8\" not read (not part of SET key value)",
        "param.in line 4: \"SET kick\" not read (no value before the end of the file)", "param.in file read"},
       [] {
         EXPECT_EQ(ZZ, 0.0);
         EXPECT_EQ(OUTPUT, 3);
         EXPECT_EQ(kick, 6);
       }},
      {"a triple split over two lines", "SET ZZ\n0.001\n", 0,
       {"Reading param.in file", "PARAMIN: ZZ = 0.001", "param.in file read"}, [] { EXPECT_EQ(ZZ, 0.001); }},
      {"a triple over three lines and a lone SET at the end", "SET\nnum_tested\n\n2500 x y\nSET", 0,
       {"Reading param.in file", "PARAMIN: num_tested = 2500", "param.in line 4: \"x y\" not read (not part of SET key value)",
        "param.in line 5: \"SET\" not read (no value before the end of the file)", "param.in file read"},
       [] { EXPECT_EQ(num_tested, 2500); }},
      {"text around the triples", "# seeds\nSET OUTPUT 8 # mode\r\nx SET ZZ 0.001\r\n", 0,
       {"Reading param.in file", "param.in line 1: \"# seeds\" not read (not part of SET key value)",
        "PARAMIN: OUTPUT = 8", "param.in line 2: \"# mode\" not read (not part of SET key value)",
        "param.in line 3: \"x\" not read (not part of SET key value)", "PARAMIN: ZZ = 0.001", "param.in file read"},
       [] {
         EXPECT_EQ(OUTPUT, 8);
         EXPECT_EQ(ZZ, 0.001);
       }},
      // An editor's UTF-8 byte-order mark used to glue itself to the first "SET".
      {"byte-order mark", "\xEF\xBB\xBFSET OUTPUT 8\nSET ZZ 0.001\n", 0,
       {"Reading param.in file", "param.in: byte-order mark at the start ignored", "PARAMIN: OUTPUT = 8",
        "PARAMIN: ZZ = 0.001", "param.in file read"},
       [] {
         EXPECT_EQ(OUTPUT, 8);
         EXPECT_EQ(ZZ, 0.001);
       }},
      // Integers beyond 32 bits are kept beyond (for the start-up check), not wrapped into range.
      {"integers beyond 32 bits", "SET idum -4294967297\nSET num_tested 4294967297\nSET kick 99999999999999999999", 0,
       {"Reading param.in file", "PARAMIN: idum = -4294967297", "PARAMIN: num_tested = 4294967297",
        "PARAMIN: kick = 99999999999999999999", "param.in file read"},
       [] {
         EXPECT_EQ(idum, -2147483647 - 1);
         EXPECT_EQ(num_tested, 2147483647);
         EXPECT_EQ(kick, 2147483647);
       }},
      {"tokens longer than 127 characters stay whole",
       nullptr, 0, {}, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scoped_workdir w("params");
    if (c.file != nullptr) write_file(w.dir, "param.in", c.file);
    std::string file_text;
    std::vector<std::string> want = c.log;
    bool long_case = std::string(c.name).rfind("tokens longer", 0) == 0;
    if (long_case) {
      file_text = "SET " + long_key + " 1 SET num_tested " + long_value + "0 SET OUTPUT 8";
      write_file(w.dir, "param.in", file_text);
      want = {"Reading param.in file", "PARAMIN: " + long_key + " = 1",
              "PARAMIN unknown parameter: name: " + long_key + "; value: 1",
              "PARAMIN: num_tested = " + long_value + "0", "PARAMIN: OUTPUT = 8", "param.in file read"};
    }
    idum = -5;
    set_defaults();
    EXPECT_EQ(read_param(), c.result);
    std::vector<std::string> got = log_messages(w.log());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "default values set");
    got.erase(got.begin());
    EXPECT_EQ(got, want);
    c.check();
    if (long_case) {
      EXPECT_EQ(OUTPUT, 8);
    }
  }
}

// Bytes of a token that would not print (a NUL, a control character) and the backslash are
// written escaped wherever a token is shown: the log lines of the reader and a value as read
// (a key with a NUL used to be logged as the part before it, as if it were that key).
TEST(Params, TokensShownEscaped) {
  scoped_workdir w("params");
  static const char text[] = "SET O\0UTPUT 8\nSET a\\b 1\nSET ZZ 0.02\x01\n# x\x7f\n";
  const std::string file(text, sizeof text - 1);
  write_file(w.dir, "param.in", file);
  set_defaults();
  ASSERT_EQ(read_param(), 0);
  std::vector<std::string> got = log_messages(w.log());
  got.erase(got.begin());
  EXPECT_EQ(got, (std::vector<std::string>{"Reading param.in file", "PARAMIN: O\\x00UTPUT = 8",
                                            "PARAMIN unknown parameter: name: O\\x00UTPUT; value: 8",
                                            "PARAMIN: a\\\\b = 1", "PARAMIN unknown parameter: name: a\\\\b; value: 1",
                                            "PARAMIN: ZZ = 0.02\\x01",
                                            "param.in line 4: \"# x\\x7f\" not read (not part of SET key value)",
                                            "param.in file read"}));
  EXPECT_EQ(OUTPUT, 3);
  EXPECT_EQ(ZZ, 0.02);
  const param_shown z = param_as_read(*param_row("ZZ"));
  EXPECT_EQ(z.key, "ZZ");
  EXPECT_EQ(z.value, "0.02\\x01");
  EXPECT_EQ(shown_token(std::string("\0\t\\ok", 5)), "\\x00\\x09\\\\ok");
  set_defaults();
}

// The 61 keys of "param.in", each known to the reader with its type: an int key prints its
// atoi value, a double key its atof value.
TEST(Params, SixtyOneKeysWithTheirTypes) {
  const char* const ints[] = {"idum",    "num_tested", "BINARY", "OUTPUT", "OUTPUT_WIND", "MERGERS",
                              "MERGERS_OUTPUT_num", "SS", "BINARY_FRACTION", "REMNANT", "WIND", "AtmoRLOF",
                              "WindRLOF", "kick", "kickback", "BHSPIN", "XEdd", "MB", "CE", "chlambda", "QS_flag"};
  const char* const doubles[] = {"ZZ",     "Sal",       "Mmina",     "Mmaxa",     "Mminb",    "Mmaxb",
                                 "famin",  "hub_val",   "WIND1",     "WIND2",     "Divide",   "Sigma1",
                                 "Sigma2", "Sigma3",    "kickback0", "kickback1", "kickback2", "MCh",
                                 "Mmaxns", "aspin_init", "Gamma",    "Alfa",      "Beta",     "Fa",
                                 "Cd",     "golambda",  "DDIcrit1",  "DDIcrit2",  "DDIcrit3", "delms",
                                 "delhg",  "delrg",     "delhe",     "delag",     "maxdM",    "maxdR",
                                 "QS_Mmaxns", "Lxcrit1", "Lxcrit2",  "f_ill"};
  EXPECT_EQ(sizeof ints / sizeof ints[0] + sizeof doubles / sizeof doubles[0], 61u);
  scoped_workdir w("params");
  std::string file;
  for (const char* k : ints) file += std::string("SET ") + k + " 2.75\n";
  for (const char* k : doubles) file += std::string("SET ") + k + " 2.75\n";
  write_file(w.dir, "param.in", file);
  const int saved = idum;
  set_defaults();
  EXPECT_EQ(read_param(), 0);
  for (const char* k : ints) EXPECT_EQ(param_text(k), "2") << k;
  for (const char* k : doubles) EXPECT_EQ(param_text(k), "2.75") << k;
  EXPECT_EQ(remnant_choice, 2);
  EXPECT_EQ(WindRLOF, 2);
  EXPECT_EQ(idum, 2);
  EXPECT_EQ(param_text("Remnant"), "");
  for (const std::string& m : log_messages(w.log())) EXPECT_EQ(m.find("unknown"), std::string::npos) << m;
  idum = saved;
  set_defaults();
}

namespace {

const char* const DOCS_PAGE = "docs/parameters.md";
// A generated table of docs/parameters.md stands on the lines after its marker, up to the
// first line that does not start with '|'.
const std::string MARKER = "<!-- generated from run/param_table.h: ";
const std::string REFUSALS = "refusals";
const std::string TABLE_HEADER = "| key | default | unit | values taken | meaning | read and checked |";
const std::string REFUSALS_HEADER = "| key | why other values are refused |";

std::string values_text(const param_def& p) {
  std::string legal;
  if (p.type == P_DOUBLE) {
    legal = double_refusal_text(p);
    const std::string beyond = double_beyond_text(p);
    if (!beyond.empty()) legal += "; " + beyond;
  } else {
    legal = p.values;
    const std::string others = p.others.which;
    if (!others.empty()) legal += "; " + (others == "any" ? std::string("any other") : others) + ": " + p.others.meaning;
  }
  if (p.check == SEED_RULE) legal += " (exit status 1 outside)";
  if (p.check == WHEN_READ) legal += " (exit status 10 outside)";
  return legal;
}

// The row of one key in the table of its group.
std::string docs_row(const param_def& p) {
  const std::string unit = *p.unit != '\0' ? p.unit : "—";
  return std::string("| `") + p.key + "` | " + default_text(p) + " | " + unit + " | " + values_text(p) + " | " +
         p.meaning + " | " + param_reads_words(p.reads) + " |";
}

// The generated table of a group ("refusals": why each key that refuses values refuses them),
// every key in the reader's order; empty for a group of no key.
std::string docs_table(const std::string& group) {
  std::string rows;
  for (int i = 0; i < param_count; ++i) {
    const param_def& p = param_table[i];
    if (group == REFUSALS) {
      if (*p.why != '\0') rows += std::string("| `") + p.key + "` | " + p.why + " |\n";
    } else if (group == p.group) {
      rows += docs_row(p) + "\n";
    }
  }
  if (rows.empty()) return rows;
  const std::string& header = group == REFUSALS ? REFUSALS_HEADER : TABLE_HEADER;
  const std::string rule = group == REFUSALS ? "|---|---|" : "|---|---|---|---|---|---|";
  return header + "\n" + rule + "\n" + rows;
}

}  // namespace

// The tables of docs/parameters.md are the parameter table: one table a physics group, every
// key of the group in the reader's order with its default, unit, the values it takes (and what
// further ones mean), its meaning and when a run reads it; then why the values each key refuses
// are refused. Each table follows its marker; every group has one, and the refusals one.
// BINPOP_DOCS_UPDATE=1 rewrites them.
TEST(Params, DocsTablesAreTheParameterTable) {
  const std::string page = read_file(BINPOP_SOURCE_DIR, DOCS_PAGE);
  ASSERT_FALSE(page.empty()) << "no " << DOCS_PAGE;
  std::string updated;            // the page with every table as it should be
  std::vector<std::string> seen;  // the groups of the markers
  const char* update = std::getenv("BINPOP_DOCS_UPDATE");
  const bool rewrite = update != nullptr && *update == '1';
  size_t at = 0;
  for (size_t m; (m = page.find(MARKER, at)) != std::string::npos;) {
    const size_t close = page.find(" -->\n", m);
    ASSERT_NE(close, std::string::npos) << "an unclosed marker in " << DOCS_PAGE;
    const std::string group = page.substr(m + MARKER.size(), close - m - MARKER.size());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), group), 0) << "two tables of group \"" << group << "\"";
    seen.push_back(group);
    const std::string want = docs_table(group);
    EXPECT_FALSE(want.empty()) << "the marker of group \"" << group << "\" names no group of run/param_table.h";
    const size_t from = close + 5;
    size_t to = from;
    while (to < page.size() && page[to] == '|') {
      const size_t end = page.find('\n', to);
      to = end == std::string::npos ? page.size() : end + 1;
    }
    if (!rewrite) {
      EXPECT_EQ(page.substr(from, to - from), want)
          << DOCS_PAGE << ": the table of group \"" << group << "\" differs from run/param_table.h (BINPOP_DOCS_UPDATE=1 rewrites it)";
    }
    updated += page.substr(at, from - at) + want;
    at = to;
  }
  updated += page.substr(at);
  for (int i = 0; i < param_count; ++i)
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(param_table[i].group)), 1)
        << DOCS_PAGE << " has no table of group \"" << param_table[i].group << "\" (key " << param_table[i].key << ")";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), REFUSALS), 1) << DOCS_PAGE << " has no table of the refusals";
  if (rewrite && updated != page) write_file(BINPOP_SOURCE_DIR, DOCS_PAGE, updated);
}

// A unit that a refusal names ("the evolution time (Myr)") is the unit the docs give the key.
TEST(Params, UnitsAgreeWithTheRefusals) {
  for (int i = 0; i < param_count; ++i) {
    const param_def& p = param_table[i];
    const std::string what = p.what;
    if (what.empty() || what.back() != ')') continue;
    const size_t open = what.rfind('(');
    ASSERT_NE(open, std::string::npos) << p.key;
    EXPECT_EQ(what.substr(open + 1, what.size() - open - 2), p.unit) << p.key;
  }
}
