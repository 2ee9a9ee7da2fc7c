// The size record and the completion record: written and read back whole, every edit or cut
// found by the check sums, only this release's form read, a record of another release read as
// far as its records version.
#include <gtest/gtest.h>

#include <string>

#include "run/cprecord.h"
#include "run/recversion.h"

namespace {

cp_sizes entry(int j, long long pp, long long s0, unsigned long long c0) {
  cp_sizes e;
  e.j = j;
  e.pp = pp;
  e.seed = -77;
  for (int i = 0; i < CP_FILES; ++i) {
    e.size[i] = i == 0 ? s0 : 0;
    e.sum[i] = i == 0 ? c0 : CONTENT_SUM_START;
  }
  return e;
}

// The record text without its first line (the records version).
std::string without_version(const std::string& text) { return text.substr(text.find('\n') + 1); }

done_record finished(int j, long long pp, const char* params) {
  done_record r = {};
  r.j = j;
  r.pp = pp;
  for (int i = 0; i < CP_FILES; ++i) {
    r.size[i] = i == 1 ? -1 : 1000 * (i + 1);
    r.sum[i] = 1234567890123ULL * static_cast<unsigned long long>(i + 1);
  }
  r.params = params;
  return r;
}

// Every single change of a character of the record's text, and every cut of it, is found: the
// text no longer reads as a record of this release.
template <typename Record>
void expect_every_edit_and_cut_found(const std::string& text, Record (*parse)(const std::string&)) {
  for (size_t i = 0; i < text.size(); ++i) {
    std::string edited = text;
    edited[i] = edited[i] == '7' ? '8' : '7';
    if (text[i] == '\n') continue;
    EXPECT_FALSE(parse(edited).ok) << i;
    EXPECT_FALSE(parse(text.substr(0, i)).ok) << i;
  }
}

}  // namespace

TEST(SizeRecord, ReadsBackWhatItWrites) {
  const std::string text = format_record(entry(2000, 123456789012LL, 1 << 30, 18446744073709551615ULL),
                                         entry(1000, 61234, 4096, 42), "BINARY=1 OUTPUT=8 ZZ=0.04");
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), records_line(RECORDS_VERSION));
  EXPECT_EQ(records_line(2), "records 2 4202819871\n");
  const cp_record r = parse_record(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.version, RECORDS_VERSION);
  EXPECT_EQ(r.e[0].j, 2000);
  EXPECT_EQ(r.e[0].pp, 123456789012LL);
  EXPECT_EQ(r.e[0].size[0], 1 << 30);
  EXPECT_EQ(r.e[0].sum[0], 18446744073709551615ULL);
  EXPECT_EQ(r.e[1].sum[0], 42u);
  EXPECT_EQ(r.e[1].seed, -77);
  EXPECT_EQ(r.params, "BINARY=1 OUTPUT=8 ZZ=0.04");
  expect_every_edit_and_cut_found(text, parse_record);
}

// Only this release's form is read. The records of the release before the version was kept
// (the same lines without it) are known as version 1; a record that names another version is
// read no further; the older forms of development builds are no record.
TEST(SizeRecord, OnlyThisReleasesFormIsRead) {
  const std::string mine = format_record(entry(3, 21, 4, 9), entry(-1, 0, 0, CONTENT_SUM_START), "ZZ=0.02");
  struct Case {
    const char* what;
    std::string text;
    int version;  // 0: no record
  };
  const Case cases[] = {
      {"this release's", mine, RECORDS_VERSION},
      {"the release before the version was kept", without_version(mine), 1},
      {"a release of another version, of any form after its version line",
       records_line(RECORDS_VERSION + 1) + "anything\n", RECORDS_VERSION + 1},
      {"this version's line before the older form", records_line(RECORDS_VERSION) + "3 21 4 0 0 2\n-1 0 0 0 0 0\n", 0},
      {"the version line alone", records_line(RECORDS_VERSION), 0},
      {"without its parameter line", mine.substr(0, mine.find("params")), 0},
      {"one checkpoint line", records_line(RECORDS_VERSION) + mine.substr(mine.find("-1 0")), 0},
      {"nothing after the parameters", mine + mine, 0},
      {"sizes only (an older form)", "3 21 4 0 0 2\n-1 0 0 0 0 0\n", 0},
      {"sizes and a seed with a line sum (an older form)", "3 21 4 0 0 2 -77 1234567\n", 0},
      {"the line cut short", "3 21 4 0 0 2", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const cp_record r = parse_record(c.text);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.ok, c.version == RECORDS_VERSION);
    if (!r.ok) {
      EXPECT_EQ(r.params, "");
    }
  }
}

TEST(SizeRecord, ContentSumIsFnv1a64) {
  // Published FNV-1a 64 values.
  EXPECT_EQ(content_sum(CONTENT_SUM_START, "", 0), 0xcbf29ce484222325ULL);
  EXPECT_EQ(content_sum(CONTENT_SUM_START, "a", 1), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(content_sum(CONTENT_SUM_START, "foobar", 6), 0x85944171f73967e8ULL);
  // Continued over pieces, the same as at once.
  EXPECT_EQ(content_sum(content_sum(CONTENT_SUM_START, "foo", 3), "bar", 3), 0x85944171f73967e8ULL);
}

// The completion record: the records version, the last system, the draw count and each
// output's size and content sum, then the parameter line, every line with its sum. The record
// of the release before the version was kept ("j pp" and the parameters) is known as version
// 1; the older form (its first line alone) and anything else are no record.
TEST(SizeRecord, CompletionRecordForms) {
  const std::string text = format_done_record(finished(2999, 123456, "num_tested=3000 idum=-5 OUTPUT=8"));
  const done_record r = parse_done_record(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.version, RECORDS_VERSION);
  EXPECT_EQ(r.j, 2999);
  EXPECT_EQ(r.pp, 123456);
  const done_record want = finished(2999, 123456, "");
  for (int i = 0; i < CP_FILES; ++i) {
    EXPECT_EQ(r.size[i], want.size[i]) << i;
    EXPECT_EQ(r.sum[i], want.sum[i]) << i;
  }
  EXPECT_EQ(r.params, "num_tested=3000 idum=-5 OUTPUT=8");
  expect_every_edit_and_cut_found(text, parse_done_record);
  const std::string params_line = text.substr(text.find("params"));
  struct Case {
    const char* what;
    std::string text;
    int version;
  };
  const Case cases[] = {
      {"of the release before the version was kept", "2999 123456\n" + params_line, 1},
      {"of a release of another version", records_line(RECORDS_VERSION + 3) + "2999 123456\n", RECORDS_VERSION + 3},
      {"the older form: the first line alone", "2999 123456\n", 0},
      {"the older form under this version", records_line(RECORDS_VERSION) + "2999 123456\n" + params_line, 0},
      {"the last newline cut", text.substr(0, text.size() - 1), 0},
      {"more after it", text + "more\n", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const done_record d = parse_done_record(c.text);
    EXPECT_EQ(d.version, c.version);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.params, "");
  }
}
