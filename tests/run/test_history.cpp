// Tests of the evolution-history text: the grammar of the pieces, the entry count and the
// bound of the 128-byte buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "run/history.h"
#include "run/records.h"

static sys_rec blank_system() {
  const star_rec s = init_star(1.0, 1.0, 0.0);
  return init_binary(s, s, 10.0, 0.0, 1);
}

TEST(History, NewSystemHasEmptyTextAndNoEntries) {
  const sys_rec S = blank_system();
  EXPECT_STREQ(S.hist, "");
  EXPECT_EQ(S.hist_count, 0);
}

TEST(History, ExampleSequenceGivesTextAndCount) {
  sys_rec S = blank_system();
  S = add_hist(S, "MT1(%d-%d) ", 1, 1);
  S = add_hist(S, "CE1(%d-%d;", 3, 1);
  EXPECT_EQ(S.hist_count, 1);  // the opening piece of an envelope is not counted
  S = add_hist(S, "%d-%d) ", 7, 1);
  S = add_hist(S, "SN1 ");
  S = add_hist(S, "MT2(%d-%d) ", 13, 2);
  EXPECT_STREQ(S.hist, "MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) ");
  EXPECT_EQ(S.hist_count, 4);
}

TEST(History, EveryTokenAppendsItsTextAndCountsWhenEndingInBlank) {
  struct Case { const char* want; int counted; sys_rec (*add)(const sys_rec&); };
  const Case cases[] = {
      {"MT1(1-13) ", 1, [](const sys_rec& S) { return add_hist(S, "MT1(%d-%d) ", 1, 13); }},
      {"MT2(14-4) ", 1, [](const sys_rec& S) { return add_hist(S, "MT2(%d-%d) ", 14, 4); }},
      {"CE1(3-1;", 0, [](const sys_rec& S) { return add_hist(S, "CE1(%d-%d;", 3, 1); }},
      {"CE2(1-5;", 0, [](const sys_rec& S) { return add_hist(S, "CE2(%d-%d;", 1, 5); }},
      {"CE12(5-6;", 0, [](const sys_rec& S) { return add_hist(S, "CE12(%d-%d;", 5, 6); }},
      {"7-8) ", 1, [](const sys_rec& S) { return add_hist(S, "%d-%d) ", 7, 8); }},
      {"SN1 ", 1, [](const sys_rec& S) { return add_hist(S, "SN1 "); }},
      {"SN2 ", 1, [](const sys_rec& S) { return add_hist(S, "SN2 "); }},
      {"AICNS1 ", 1, [](const sys_rec& S) { return add_hist(S, "AICNS1 "); }},
      {"AICNS2 ", 1, [](const sys_rec& S) { return add_hist(S, "AICNS2 "); }},
      {"AICBH1 ", 1, [](const sys_rec& S) { return add_hist(S, "AICBH1 "); }},
      {"AICBH2 ", 1, [](const sys_rec& S) { return add_hist(S, "AICBH2 "); }},
      {"AICQS1 ", 1, [](const sys_rec& S) { return add_hist(S, "AICQS1 "); }},
      {"AICQS2 ", 1, [](const sys_rec& S) { return add_hist(S, "AICQS2 "); }},
      {"MERGER ", 1, [](const sys_rec& S) { return add_hist(S, "MERGER "); }},
  };
  for (const Case& c : cases) {
    const sys_rec S0 = blank_system();
    const sys_rec S = c.add(S0);
    EXPECT_STREQ(S.hist, c.want);
    EXPECT_EQ(S.hist_count, c.counted) << c.want;
    EXPECT_STREQ(S0.hist, "");  // the argument is not changed: the result is a copy
  }
}

TEST(History, EnvelopeLeadingToMergerClosesAfterTheMergerPiece) {
  sys_rec S = blank_system();
  S = add_hist(S, "CE1(%d-%d;", 3, 1);
  S = add_hist(S, "MERGER ");
  S = add_hist(S, "%d-%d) ", 4, 15);
  EXPECT_STREQ(S.hist, "CE1(3-1;MERGER 4-15) ");
  EXPECT_EQ(S.hist_count, 2);
}

TEST(History, TextFillsExactlyTo127CharactersWithWholePieces) {
  sys_rec S = blank_system();
  // "SN1 " is 4 characters: 31 pieces give 124 characters, then "MT1(1-1) " (9) no longer fits.
  for (int i = 0; i < 31; ++i) S = add_hist(S, "SN1 ");
  ASSERT_EQ(std::strlen(S.hist), 124u);
  EXPECT_EQ(S.hist_count, 31);
  S = add_hist(S, "MT1(%d-%d) ", 1, 1);
  EXPECT_EQ(std::strlen(S.hist), 124u);  // dropped whole, not cut
  EXPECT_EQ(S.hist_count, 31);           // and not counted

  // A text that reaches exactly 127 characters keeps every piece.
  sys_rec T = blank_system();
  for (int i = 0; i < 30; ++i) T = add_hist(T, "SN1 ");  // 120
  T = add_hist(T, "AICNS1 ");                            // 127
  EXPECT_EQ(std::strlen(T.hist), 127u);
  EXPECT_EQ(T.hist_count, 31);
  T = add_hist(T, "SN2 ");
  EXPECT_EQ(std::strlen(T.hist), 127u);
  EXPECT_EQ(T.hist_count, 31);
}

TEST(History, OnceAPieceIsDroppedLaterPiecesAreDroppedToo) {
  sys_rec S = blank_system();
  for (int i = 0; i < 30; ++i) S = add_hist(S, "SN1 ");  // 120 characters
  S = add_hist(S, "CE12(%d-%d;", 5, 6);                  // 9 more would pass 127: dropped
  const std::string full = S.hist;
  S = add_hist(S, "%d-%d) ", 7, 8);  // "7-8) " would fit, but its opening piece is missing
  S = add_hist(S, "SN2 ");
  EXPECT_EQ(std::string(S.hist), full);
  EXPECT_EQ(S.hist_count, 30);
  // The closed text survives a copy, and stays a terminated string of at most 127 characters.
  const sys_rec C = copy_binary(S);
  const sys_rec D = add_hist(C, "SN2 ");
  EXPECT_EQ(std::string(D.hist), full);
  EXPECT_LE(std::strlen(D.hist), 127u);
}

TEST(History, LongPiecesAreHeldToTheirBufferAndNeverOverrun) {
  sys_rec S = blank_system();
  const std::string forty(40, 'x');
  S = add_hist(S, "%s ", forty.c_str());  // a piece holds at most 31 characters
  EXPECT_EQ(std::string(S.hist), std::string(31, 'x'));
  EXPECT_EQ(S.hist_count, 0);  // the cut piece no longer ends with its blank
  for (int i = 0; i < 10; ++i) S = add_hist(S, "%s", forty.c_str());
  EXPECT_EQ(std::strlen(S.hist), 124u);  // four whole 31-character pieces; the fifth is dropped
}
