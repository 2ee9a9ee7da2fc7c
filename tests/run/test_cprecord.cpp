// The size record of the checkpoints: written and read back whole, every edit or cut found by
// the check sums, the older forms still read, and the parameter changes named key by key.
#include <gtest/gtest.h>

#include <string>

#include "run/cprecord.h"

namespace {

cp_sizes entry(int j, long long pp, long long s0, unsigned long long c0) {
  cp_sizes e;
  e.j = j;
  e.pp = pp;
  e.seed = -77;
  e.summed = true;
  for (int i = 0; i < CP_FILES; ++i) {
    e.size[i] = i == 0 ? s0 : 0;
    e.sum[i] = i == 0 ? c0 : CONTENT_SUM_START;
  }
  return e;
}

}  // namespace

TEST(SizeRecord, ReadsBackWhatItWrites) {
  const std::string text = format_record(entry(2000, 123456789012LL, 1 << 30, 18446744073709551615ULL),
                                         entry(1000, 61234, 4096, 42), "BINARY=1 OUTPUT=8 ZZ=0.04");
  const cp_record r = parse_record(text);
  ASSERT_EQ(r.entries, 2);
  EXPECT_EQ(r.e[0].j, 2000);
  EXPECT_EQ(r.e[0].pp, 123456789012LL);
  EXPECT_EQ(r.e[0].size[0], 1 << 30);
  EXPECT_EQ(r.e[0].sum[0], 18446744073709551615ULL);
  EXPECT_EQ(r.e[1].sum[0], 42u);
  EXPECT_EQ(r.e[1].seed, -77);
  EXPECT_TRUE(r.e[0].summed);
  EXPECT_TRUE(r.has_params);
  EXPECT_EQ(r.params, "BINARY=1 OUTPUT=8 ZZ=0.04");
  // Every single change of a character, and every cut, is found.
  for (size_t i = 0; i < text.size(); ++i) {
    std::string edited = text;
    edited[i] = edited[i] == '7' ? '8' : '7';
    if (text[i] == '\n') continue;
    EXPECT_EQ(parse_record(edited).entries, 0) << i;
    EXPECT_EQ(parse_record(text.substr(0, i)).entries, 0) << i;
  }
}

TEST(SizeRecord, OlderFormsAndWhatIsNoRecord) {
  struct Case {
    const char* text;
    int entries;
    bool summed;
  };
  const Case cases[] = {
      {"3 21 4 0 0 2\n-1 0 0 0 0 0\n", 2, false},          // sizes only
      {"3 21 4 0 0 2 -77 1234567\n", 0, false},            // seed and a line sum that does not hold
      {"3 21 4 0 0 2\n3 21 4 0 0 2 -77 1\n", 0, false},    // two forms in one record
      {"3 21 4 0 0 2\nparams ZZ=0.02 1\n", 0, false},      // parameters only in the present form
      {"3 21  4 0 0 2\n", 0, false},                       // two blanks
      {"3 21 4 0 0 2", 0, false},                          // the line cut short
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const cp_record r = parse_record(c.text);
    EXPECT_EQ(r.entries, c.entries);
    if (r.entries > 0) {
      EXPECT_EQ(r.e[0].summed, c.summed);
      EXPECT_FALSE(r.has_params);
    }
  }
  // The present form without its parameter line is no record.
  const std::string text = format_record(entry(3, 21, 4, 9), entry(-1, 0, 0, CONTENT_SUM_START), "ZZ=0.02");
  EXPECT_EQ(parse_record(text.substr(0, text.find("params"))).entries, 0);
  EXPECT_EQ(parse_record(text + text).entries, 0);  // nothing after the parameters
}

TEST(SizeRecord, ContentSumIsFnv1a64) {
  // Published FNV-1a 64 values.
  EXPECT_EQ(content_sum(CONTENT_SUM_START, "", 0), 0xcbf29ce484222325ULL);
  EXPECT_EQ(content_sum(CONTENT_SUM_START, "a", 1), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(content_sum(CONTENT_SUM_START, "foobar", 6), 0x85944171f73967e8ULL);
  // Continued over pieces, the same as at once.
  EXPECT_EQ(content_sum(content_sum(CONTENT_SUM_START, "foo", 3), "bar", 3), 0x85944171f73967e8ULL);
}

// The completion record: the last system and the draw count, then the parameter line with its
// sum; the older form is the first line alone, and anything else is no record.
TEST(SizeRecord, CompletionRecordForms) {
  const std::string text = format_done_record(2999, 123456, "num_tested=3000 idum=-5 OUTPUT=8");
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "2999 123456\n");
  struct Case {
    std::string text;
    bool ok, has_params;
    int j;
    const char* params;
  };
  const Case cases[] = {
      {text, true, true, 2999, "num_tested=3000 idum=-5 OUTPUT=8"},
      {"2999 123456\n", true, false, 2999, ""},
      {"2999 123456", false, false, -1, ""},
      {text.substr(0, text.size() - 1), false, false, -1, ""},
      {text + "more\n", false, false, -1, ""},
      {"2999 123456\nparams num_tested=3000 idum=-5 OUTPUT=9 1\n", false, false, -1, ""},
      {"", false, false, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const done_record r = parse_done_record(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.has_params, c.has_params);
    if (c.ok) {
      EXPECT_EQ(r.j, c.j);
      EXPECT_EQ(r.pp, 123456);
    }
    EXPECT_EQ(r.params, c.params);
  }
}
