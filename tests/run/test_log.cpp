// The run log: the clock format, the two clocks of every line, a clock that steps back, and
// the error-line writers with and without an open "error.dat".
#include <gtest/gtest.h>

#include <string>

#include "run/log.h"
#include "run/log_detail.h"
#include "run/runstate.h"
#include "support/e2e.h"

TEST(Log, HmsStrTable) {
  struct Case {
    unsigned long s;
    const char* want;
  };
  const Case cases[] = {{0, "00:00:00"},       {59, "00:00:59"},     {61, "00:01:01"},
                        {3661, "01:01:01"},    {86399, "23:59:59"},  {360000, "100:00:00"},
                        {4294967295UL, "1193046:28:15"}};
  for (const Case& c : cases) EXPECT_STREQ(hms_str(c.s), c.want) << c.s;
}

TEST(Log, LineHasBothClocksAndIsFlushed) {
  scoped_workdir w("log");
  const time_t now = std::time(nullptr);
  log_t0 = now - 3661;   // 1 h 1 min 1 s since the start
  log_tprev = now - 5;   // 5 s since the previous line
  log_msg("value %d\n", 42);
  const std::string text = w.log();
  // The clock readings may cross a second boundary: one second of slack on each clock.
  ASSERT_EQ(text.size(), 27u) << text;
  EXPECT_EQ(text.substr(0, 7), "01:01:0");
  EXPECT_TRUE(text[7] == '1' || text[7] == '2') << text;
  EXPECT_EQ(text.substr(8, 8), " 00:00:0");
  EXPECT_TRUE(text[16] == '5' || text[16] == '6') << text;
  EXPECT_EQ(text.substr(17), " value 42\n");
  // The second line counts from the first one; a message without a newline runs on.
  log_msg("no newline");
  log_msg("next\n");
  const std::string all = w.log();
  const std::vector<std::string> msgs = log_messages(all);
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[1], "no newline");
  EXPECT_EQ(msgs[2], "next");
  const size_t glued = all.find("no newline01:01:0");
  ASSERT_NE(glued, std::string::npos) << all;
  EXPECT_EQ(all.substr(glued - 9, 7), "00:00:0") << all;  // its second clock counts from the line before
  EXPECT_EQ(all.substr(all.size() - 6), " next\n");
}

TEST(Log, ClockSteppingBackPrintsZero) {
  scoped_workdir w("log");
  const time_t now = std::time(nullptr);
  log_t0 = now + 1000;
  log_tprev = now + 1000;
  log_msg("back\n");
  EXPECT_EQ(w.log(), "00:00:00 00:00:00 back\n");
}

TEST(Log, ErrorLinesGoToErrorDatOrStandardError) {
  scoped_workdir w("log");
  fp_err = nullptr;
  testing::internal::CaptureStderr();
  err_line("error: one %d\n", 1);
  err_line_nf("warning: two\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: one 1\nwarning: two\n");
  fp_err = std::fopen("error.dat", "w");
  ASSERT_NE(fp_err, nullptr);
  err_line("error: three\n");
  EXPECT_EQ(read_file(w.dir, "error.dat"), "error: three\n");  // flushed at once
  err_line_nf("warning: four\n");
  std::fclose(fp_err);
  fp_err = nullptr;
  EXPECT_EQ(read_file(w.dir, "error.dat"), "error: three\nwarning: four\n");
}

// A message for the user goes to the standard error and, where the library has sent that to its
// own file, to the terminal the run was started from too; log_and_tell logs it first, line by
// line. Text that ends the run and lies in "error.dat" goes to the terminal as well; error lines
// without an "error.dat" (a single system beside a population run) go to the terminal alone.
TEST(Log, MessagesForTheUserReachTheTerminal) {
  scoped_workdir w("log");
  for (bool redirected : {false, true}) {
    SCOPED_TRACE(redirected);
    fp_term = redirected ? std::fopen("terminal.txt", "w") : nullptr;
    fp_err = std::fopen("error.dat", "w");
    testing::internal::CaptureStderr();
    tell("told %d\n", 1);
    log_and_tell("first\nsecond %s\n", "line");
    err_line("error: in error.dat\n");
    to_terminal("fatal\n");
    std::fclose(fp_err);
    fp_err = nullptr;
    err_line("error: of a single system\n");
    to_terminal("fatal again\n");  // the error line went there already
    log_file_error("append", "data1.dat", "it holds 0 bytes");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = "told 1\nfirst\nsecond line\n";
    const std::string file_error = "file error: cannot append \"data1.dat\": it holds 0 bytes\n";
    EXPECT_EQ(read_file(w.dir, "error.dat"), "error: in error.dat\n");
    if (redirected) {
      EXPECT_EQ(err, told + file_error);
      std::fclose(fp_term);
      fp_term = nullptr;
      EXPECT_EQ(read_file(w.dir, "terminal.txt"), told + "fatal\nerror: of a single system\n" + file_error);
    } else {
      EXPECT_EQ(err, told + "error: of a single system\n" + file_error);
    }
  }
  const std::vector<std::string> want = {"first", "second line", "file error: cannot append \"data1.dat\": it holds 0 bytes",
                                         "first", "second line", "file error: cannot append \"data1.dat\": it holds 0 bytes"};
  EXPECT_EQ(log_messages(w.log()), want);
}
