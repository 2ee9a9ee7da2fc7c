// Checkpoint and restart: the reader on crafted files, the copy helper, the text of a complete
// checkpoint, and a population run killed after every step of the checkpoint protocol and of
// the final cleaning, then restarted: its files end byte-identical to an uninterrupted run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "numerics/random.h"
#include "run/checkpoint.h"
#include "run/checkpoint_detail.h"
#include "run/cprecord.h"
#include "run/log.h"
#include "run/params.h"
#include "run/recversion.h"
#include "run/runstate.h"
#include "support/cpfiles.h"
#include "support/e2e.h"

namespace {

const char* const outs[4] = {"data0.dat", "data1.dat", "data2.dat", "error.dat"};
const char* const accs[4] = {"data0.tmp", "data1.tmp", "data2.tmp", "error.tmp"};

// The records system j writes to output file f (error.dat is f = 3).
std::string record(int f, int j) {
  std::string r = "file " + std::to_string(f) + " system " + std::to_string(j) + "\n";
  if (f == 1 && j % 2 == 1) r.clear();  // some systems write nothing to a file
  return r;
}

std::string expected(int f, int d) {
  std::string s;
  for (int j = 0; j < d; ++j) s += record(f, j);
  return s;
}

long long draws_after(int j) { return 7LL * (j + 1); }

// A kill: the streams vanish without their buffers reaching the files.
void kill_streams() { abandon_outputs(); }

// A completion record of this release for the last system j and draw count pp that vouches for
// the outputs as they stand in the working directory (one missing: no output of the run).
std::string completion_of_files(int j, long long pp, const std::string& params) {
  done_record r = {};
  r.j = j;
  r.pp = pp;
  for (int i = 0; i < 4; ++i) {
    const bool there = file_exists(".", outs[i]);
    const std::string text = there ? read_file(".", outs[i]) : "";
    r.size[i] = there ? static_cast<long long>(text.size()) : -1;
    r.sum[i] = content_sum(CONTENT_SUM_START, text.data(), text.size());
  }
  r.params = params;
  return format_done_record(r);
}

// The parameter words of a finished run of 4 systems of the seed -77.
std::string finished_params() { return "num_tested=4 idum=-77 " + record_params_words(); }

// The words without the one of key.
std::string without(const std::string& words, const std::string& key) {
  const size_t at = (" " + words).find(" " + key + "=");
  if (at == std::string::npos) return words;
  const size_t end = words.find(' ', at);
  return words.substr(0, at) + (end == std::string::npos ? "" : words.substr(end + 1));
}

// Where a run is killed: after system kill_j's records (make_k 0: before its checkpoint),
// or after step make_k of its checkpoint, or after step clean_k of the final cleaning.
struct kill_point {
  int kill_j;
  int make_k;
  int clean_k;
};

constexpr int EVERY = 3;  // checkpoint interval of the emulated run

// The system loop of a population run of d systems from system `from`, with main's checkpoint
// and cleaning calls; false when it was killed.
bool run_passes(int d, int from, const kill_point& k, bool* cleaned) {
  for (int j = from; j < d; ++j) {
    FILE* s[4] = {fp_data0, fp_data1, fp_data2, fp_err};
    for (int f = 0; f < 4; ++f)
      if (s[f] != nullptr) std::fputs(record(f, j).c_str(), s[f]);
    if (j == k.kill_j && k.make_k == 0 && k.clean_k == 0) return false;
    if (j != 0 && (j % EVERY == 0 || j == d - 1)) {
      cp_stop_make_after = j == k.kill_j ? k.make_k : 0;
      const int r = make_checkpoint(j, draws_after(j));
      cp_stop_make_after = 0;
      if (r == 2) return false;
      EXPECT_EQ(r, 0);
      EXPECT_EQ(close_outputs(), 0);
      EXPECT_EQ(open_outputs(), 0);
    }
    if (j == d - 1 && d != 1) {
      cp_stop_clean_after = j == k.kill_j ? k.clean_k : 0;
      const int r = finish_checkpoints(j, draws_after(j));
      cp_stop_clean_after = 0;
      if (r == 2) return false;
      EXPECT_EQ(r, 0);
      *cleaned = true;
    }
  }
  return true;
}

// Start-up and loop as main runs them; false when killed. *passes counts the systems run.
bool run_once(int d, const kill_point& k, int* passes = nullptr) {
  num_tested = d;
  idum_run = -77;  // the seed of the emulated run
  int istart = -1, n = -1;
  long long pp = 0;
  const int resumed = resume_checkpoint(&istart, &pp, &n);
  if (resumed == 1) {
    // A completion record of this run: finished before (the outputs stand, nothing runs).
    EXPECT_EQ(finished_params_changed(false).changes, "");
    EXPECT_EQ(finish_finished_run(), 0);
    if (passes != nullptr) *passes = 0;
    return true;
  }
  if (passes != nullptr) *passes = d - (istart + 1);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(checkpoint_params_changed(false).changes, "");
  EXPECT_EQ(settle_checkpoint(), 0);
  if (n >= 0) {
    EXPECT_EQ(pp, draws_after(istart));
  }
  EXPECT_EQ(open_outputs(), 0);
  bool cleaned = false;
  if (!run_passes(d, istart + 1, k, &cleaned)) {
    kill_streams();
    return false;
  }
  if (!cleaned && istart >= 0 && istart + 1 >= d) {
    EXPECT_EQ(finish_checkpoints(d - 1, draws_after(d - 1)), 0);
  }
  EXPECT_EQ(close_outputs(), 0);
  return true;
}

void expect_finished_run(const scoped_workdir& w, int d) {
  for (int f = 0; f < 4; ++f) EXPECT_EQ(read_file(w.dir, outs[f]), expected(f, d)) << outs[f];
  for (const char* name : {"data0.tmp", "data1.tmp", "data2.tmp", "error.tmp", "checkpoint.dat",
                           "checkpoint.sizes", "checkpoint.dat.new", "checkpoint.sizes.new"})
    EXPECT_FALSE(file_exists(w.dir, name)) << name;
  if (d > 1) {
    // The last system and its draw count, then the run's size, seed and parameters.
    const done_record rec = parse_done_record(read_file(w.dir, "finished.dat"));
    EXPECT_TRUE(rec.ok);
    EXPECT_EQ(rec.j, d - 1);
    EXPECT_EQ(rec.pp, draws_after(d - 1));
    for (int f = 0; f < 4; ++f) {
      const std::string text = expected(f, d);
      EXPECT_EQ(rec.size[f], static_cast<long long>(text.size())) << outs[f];
      EXPECT_EQ(rec.sum[f], content_sum(CONTENT_SUM_START, text.data(), text.size())) << outs[f];
    }
    EXPECT_EQ(rec.params, "num_tested=" + std::to_string(d) + " idum=" + std::to_string(idum_run) + " " +
                              record_params_words());
  } else {
    EXPECT_FALSE(file_exists(w.dir, "finished.dat"));
  }
}

// A start in a directory without a checkpoint, as the program makes it: the checkpoint state of
// this process is that of a fresh run, of the seed -77.
void fresh_start() {
  idum_run = -77;
  int istart, n;
  long long pp;
  ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 0);
  ASSERT_EQ(istart, -1);
  ASSERT_EQ(settle_checkpoint(), 0);
}

}  // namespace

TEST(Checkpoint, ReadCraftedFiles) {
  struct Case {
    const char* text;
    int istart;
    long long pp;
    int n;
  };
  const Case cases[] = {
      {"", -1, 0, -1},
      {"2000 77", 2000, 77, -1},
      {"2000 77 0 ", 2000, 77, 0},
      {"2000 77 0  1 ", 2000, 77, 1},
      {"2000 77 0 x 1", 2000, 77, 0},
      {"2000", 2000, 0, -1},
      {"12abc 5", 12, 0, -1},
      {"5 9999999999 0  1 ", 5, 9999999999LL, 1},
      {"3000000000 5 0  1 ", -1, 0, -1},
      {"7 8 0 1 0 1 1", 7, 8, 1},
      {"\n 2000\t77\n0\n 1 \n", 2000, 77, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scoped_workdir w("cp");
    write_file(w.dir, "checkpoint.dat", c.text);
    write_file(w.dir, "data0.tmp", "kept\n");
    int istart = 99, n = 99;
    long long pp = 99;
    read_checkpoint(&istart, &pp, &n);
    EXPECT_EQ(istart, c.istart);
    EXPECT_EQ(pp, c.pp);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(read_file(w.dir, "data0.tmp"), "kept\n");  // no cleaning while the file exists
    EXPECT_TRUE(w.log().empty());
  }
}

TEST(Checkpoint, MissingFileCleansUp) {
  scoped_workdir w("cp");
  OUTPUT = 3;
  write_file(w.dir, "data1.tmp", "left from a run\n");
  int istart = 5, n = 5;
  long long pp = 5;
  read_checkpoint(&istart, &pp, &n);
  EXPECT_EQ(istart, -1);
  EXPECT_EQ(pp, 0);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(read_file(w.dir, "data1.dat"), "left from a run\n");
  EXPECT_FALSE(file_exists(w.dir, "data1.tmp"));
  const std::vector<std::string> want = {"no checkpoint.dat file found",
                                         "cleaning checkpoints",
                                         "gw_cpfile: source file \"data0.tmp\" not present",
                                         "gw_cpfile: data1.tmp copied to data1.dat",
                                         "gw_cpfile: source file \"data2.tmp\" not present",
                                         "gw_cpfile: source file \"error.tmp\" not present"};
  EXPECT_EQ(log_messages(w.log()), want);
}

TEST(Checkpoint, CopyHelper) {
  scoped_workdir w("cp");
  EXPECT_EQ(gw_cpfile("none.txt", "dst.txt", "w"), 1);
  EXPECT_FALSE(file_exists(w.dir, "dst.txt"));
  write_file(w.dir, "src.txt", std::string("a\0b\n", 4));
  EXPECT_EQ(gw_cpfile("src.txt", "dst.txt", "w"), 0);
  EXPECT_EQ(gw_cpfile("src.txt", "dst.txt", "a"), 0);
  EXPECT_EQ(read_file(w.dir, "dst.txt"), std::string("a\0b\na\0b\n", 8));
  EXPECT_EQ(gw_cpfile("src.txt", "no/such/dir/dst.txt", "w"), -1);
  const std::vector<std::string> msgs = log_messages(w.log());
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[0], "gw_cpfile: source file \"none.txt\" not present");
  EXPECT_EQ(msgs[1], "gw_cpfile: src.txt copied to dst.txt");
  EXPECT_EQ(msgs[2], "gw_cpfile: src.txt appended to dst.txt");
  EXPECT_EQ(msgs[3].rfind("file error: cannot open \"no/such/dir/dst.txt\": ", 0), 0u) << msgs[3];
}

TEST(Checkpoint, CompleteCheckpointText) {
  scoped_workdir w("cp");
  OUTPUT = 3;
  fresh_start();
  ASSERT_EQ(open_outputs(), 0);
  std::fputs("rec\n", fp_data2);
  ASSERT_EQ(make_checkpoint(1000, 4004), 0);
  EXPECT_EQ(read_file(w.dir, "checkpoint.dat"), "1000 4004 0  1 ");
  EXPECT_EQ(read_file(w.dir, "data2.tmp"), "rec\n");
  EXPECT_EQ(read_file(w.dir, "data0.tmp"), "");
  EXPECT_FALSE(file_exists(w.dir, "checkpoint.dat.new"));
  ASSERT_EQ(close_outputs(), 0);
}

// With OUTPUT 0 only "error.dat" is an output; data files left by another run go at the start,
// so that they never stand beside this run's records as if they were some (they used to stay
// beside its completion record).
TEST(Checkpoint, OutputZeroHandlesOnlyErrorDat) {
  scoped_workdir w("cp");
  OUTPUT = 0;
  write_file(w.dir, "data0.dat", "not this run's\n");
  write_file(w.dir, "data2.dat", "not this run's\n");
  fresh_start();
  EXPECT_FALSE(file_exists(w.dir, "data0.dat"));
  EXPECT_FALSE(file_exists(w.dir, "data2.dat"));
  ASSERT_EQ(open_outputs(), 0);
  EXPECT_EQ(fp_data0, nullptr);
  std::fputs("error: x\n", fp_err);
  ASSERT_EQ(make_checkpoint(1, 2), 0);
  EXPECT_FALSE(file_exists(w.dir, "data0.tmp"));
  ASSERT_EQ(close_outputs(), 0);
  ASSERT_EQ(open_outputs(), 0);
  ASSERT_EQ(clean_checkpoints(), 0);
  ASSERT_EQ(close_outputs(), 0);
  EXPECT_EQ(read_file(w.dir, "error.dat"), "error: x\n");
  EXPECT_FALSE(file_exists(w.dir, "data0.dat"));
  for (const std::string& m : log_messages(w.log())) EXPECT_EQ(m.find("data0"), std::string::npos) << m;
  OUTPUT = 3;
}

// With OUTPUT 0 the data files are no records of the run, and neither are accumulators of them
// left from another run: they are removed without being copied, at a fresh start and at the end
// of a run (one used to survive a whole run and make every later single-system run there take
// the directory for a population run's).
TEST(Checkpoint, LeftoverAccumulatorsGoWithOutputZero) {
  OUTPUT = 0;
  {
    scoped_workdir w("cp");
    write_file(w.dir, "data1.tmp", "of another run\n");
    fresh_start();
    EXPECT_FALSE(file_exists(w.dir, "data1.tmp"));
    EXPECT_FALSE(file_exists(w.dir, "data1.dat"));
  }
  {
    // A run of OUTPUT 0 resumed beside a leftover accumulator, which the restart cuts back to
    // the size its checkpoint knows (none), then finished.
    scoped_workdir w("cp");
    fresh_start();
    ASSERT_EQ(open_outputs(), 0);
    std::fputs("e\n", fp_err);
    ASSERT_EQ(make_checkpoint(3, 21), 0);
    ASSERT_EQ(close_outputs(), 0);
    write_file(w.dir, "data2.tmp", "of another run\n");
    int istart, n;
    long long pp;
    ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 0);
    ASSERT_EQ(istart, 3);
    ASSERT_EQ(settle_checkpoint(), 0);
    ASSERT_EQ(open_outputs(), 0);
    ASSERT_EQ(make_checkpoint(4, 28), 0);
    ASSERT_EQ(close_outputs(), 0);
    ASSERT_EQ(open_outputs(), 0);
    ASSERT_EQ(finish_checkpoints(4, 28), 0);
    ASSERT_EQ(close_outputs(), 0);
    EXPECT_EQ(read_file(w.dir, "error.dat"), "e\n");
    EXPECT_FALSE(file_exists(w.dir, "data2.tmp"));
    EXPECT_FALSE(file_exists(w.dir, "data2.dat"));
    EXPECT_STREQ(population_file(), "finished.dat");
  }
  OUTPUT = 3;
}

namespace {

// A complete checkpoint after system 3 (draw count 21) written by the program itself for a run
// of the seed -77: its accumulators hold "abcd" (data0) and "e\n" (error) and the size record
// names them.
void write_checkpoint_of_seed_77() {
  fresh_start();
  idum_run = -77;
  ASSERT_EQ(open_outputs(), 0);
  std::fputs("abcd", fp_data0);
  std::fputs("e\n", fp_err);
  ASSERT_EQ(make_checkpoint(3, 21), 0);
  ASSERT_EQ(close_outputs(), 0);
  for (const char* f : outs) std::remove(f);
}

struct resumed {
  int status, istart, n;
  long long pp;
};

resumed resume() {
  resumed r;
  r.status = resume_checkpoint(&r.istart, &r.pp, &r.n);
  if (r.status == 0 && settle_checkpoint() != 0) r.status = -1;
  return r;
}

}  // namespace

namespace {

// A file of a crafted working directory; text nullptr: the file must not be there. Laid out,
// "@fifo" makes a FIFO and "@link:<path>" a symbolic link to path.
struct FileText {
  const char* name;
  const char* text;
};

void lay_out(const FileText& f) {
  const std::string t = f.text;
  if (t == "@fifo") {
    ASSERT_EQ(::mkfifo(f.name, 0644), 0);
  } else if (t.rfind("@link:", 0) == 0) {
    ASSERT_EQ(::symlink(t.substr(6).c_str(), f.name), 0);
  } else {
    write_file(".", f.name, t);
  }
}

// One restart from crafted files: what resume_checkpoint and settle_checkpoint decide, the
// files they leave, and the log (whole, or only its last message when last_only). prepare,
// when given, runs after the files are laid out (a checkpoint written by the program itself,
// then spoilt).
struct Restart {
  const char* what;
  std::vector<FileText> before;
  int istart;
  long long pp;
  int n;
  std::vector<FileText> after;
  std::vector<std::string> log;
  bool last_only;
  std::function<void()> prepare = nullptr;
};

const char* const GONE = nullptr;

}  // namespace

TEST(Checkpoint, RestartStates) {
  OUTPUT = 3;
  const char* const fresh = ": starting from the first system";
  auto dropped = [&](const char* why) { return std::vector<std::string>{"checkpoint: " + std::string(why) + fresh}; };
  const std::vector<FileText> untrusted_after = {
      {"checkpoint.dat", GONE}, {"checkpoint.sizes", GONE}, {"data0.tmp", GONE}};
  // Size records of this release whose sizes no restart could use.
  const std::string beyond = crafted_size_record(3, 21, {10, 0, 0, 0});
  const std::string negative = crafted_size_record(3, 21, {-1, 0, 0, 0});
  const std::string negative_error = crafted_size_record(3, 21, {0, 0, 0, -9});
  const std::string of_negative = crafted_size_record(3, -21, {6, 0, 0, 0});
  const char* const cannot = "\"checkpoint.sizes\" cannot be verified (cut short, edited or of an older form)";
  const Restart cases[] = {
      {"a complete checkpoint of the program: resumed, outputs removed",
       {}, 3, 21, 1, {{"data0.dat", GONE}, {"data0.tmp", "abcd"}},
       {"reading checkpoint.dat", "checkpoint read", "checkpoint: istart: 3; pp: 21; n: 1"}, false,
       [] {
         write_checkpoint_of_seed_77();
         write_file(".", "data0.dat", "after the checkpoint\n");
       }},
      // The forms of the size record of earlier development builds keep no content sums (the
      // oldest not even a line sum, so that any six integers passed): they cannot vouch for the
      // accumulators, and the run they belong to is run again (one was resumed under other
      // parameters, and its records mixed two configurations).
      {"a complete checkpoint with a size record of the oldest form (six integers a line)",
       {{"checkpoint.dat", "2000 123456 0  1 "}, {"checkpoint.sizes", "2000 123456 4 0 0 0\n"}, {"data0.tmp", "acc\n"},
        {"data0.dat", "after the checkpoint\n"}},
       -1, 0, -1, {{"data0.dat", GONE}, {"data0.tmp", GONE}, {"checkpoint.dat", GONE}, {"checkpoint.sizes", GONE}},
       dropped(cannot), true},
      {"a size record of this release made by the program, its words rewritten in the oldest form",
       {}, -1, 0, -1, untrusted_after, dropped(cannot), true,
       [] {
         write_checkpoint_of_seed_77();
         write_file(".", "checkpoint.sizes", "3 21 4 0 0 2\n-1 0 0 0 0 0\n");
       }},
      // Without a size record nothing tells where the checkpoint ends in the accumulators, which a
      // kill during the next checkpoint leaves holding part or all of its append: they are not
      // taken as they are (the records of a thousand systems came out twice).
      {"a complete checkpoint without a size record: dropped, accumulators and outputs removed",
       {{"checkpoint.dat", "2000 123456 0  1 "}, {"data0.tmp", "acc\n"}, {"data0.dat", "after the checkpoint\n"}},
       -1, 0, -1,
       {{"data0.dat", GONE}, {"data0.tmp", GONE}, {"checkpoint.dat", GONE}},
       {"reading checkpoint.dat", "checkpoint read", "checkpoint: istart: 2000; pp: 123456; n: 1",
        "checkpoint: no size record \"checkpoint.sizes\": the accumulators cannot be verified: starting from the first "
        "system"},
       false},
      {"a kill in the next checkpoint's append, its size record lost",
       {}, -1, 0, -1,
       {{"data0.tmp", GONE}, {"data1.tmp", GONE}, {"error.tmp", GONE}, {"data0.dat", GONE}, {"checkpoint.dat", GONE}},
       dropped("no size record \"checkpoint.sizes\": the accumulators cannot be verified"), true,
       [] {
         write_checkpoint_of_seed_77();
         ASSERT_EQ(open_outputs(), 0);
         std::fputs("efgh\n", fp_data0);
         std::fputs("e2\n", fp_err);
         cp_stop_make_after = 3;  // data0 and data1 appended
         ASSERT_EQ(make_checkpoint(6, 42), 2);
         cp_stop_make_after = 0;
         kill_streams();
         ASSERT_EQ(read_file(".", "data0.tmp"), "abcdefgh\n");
         ASSERT_EQ(std::remove("checkpoint.sizes"), 0);
       }},
      {"only the first mark: the interruption line, outputs kept, draws replayed",
       {}, 3, 21, 0, {{"data0.dat", "x\n"}, {"data0.tmp", "abcd"}},
       {"reading checkpoint.dat", "ERROR: interruption during checkpoint process!!!",
        "checkpoint: istart: 3; pp: 21; n: 0"}, false,
       [] {
         write_checkpoint_of_seed_77();
         write_file(".", "checkpoint.dat", "3 21 0 ");
         write_file(".", "data0.dat", "x\n");
       }},
      {"no mark at all: not a checkpoint; the run starts afresh without stale accumulators",
       {{"checkpoint.dat", "2000 77"}, {"error.tmp", "stale\n"}},
       -1, 0, -1,
       {{"error.tmp", GONE}, {"checkpoint.dat", GONE}},
       {"reading checkpoint.dat", "checkpoint.dat not present -> starting simulation",
        "checkpoint: istart: 2000; pp: 77; n: -1", "checkpoint: no complete checkpoint: starting from the first system"},
       false},
      {"a size record of other checkpoints: this checkpoint is not usable",
       {}, -1, 0, -1, untrusted_after,
       dropped("\"checkpoint.sizes\" names the checkpoint of system 3, draw count 21, not this one of system 6, "
               "draw count 42"),
       true,
       [] {
         write_checkpoint_of_seed_77();
         write_file(".", "checkpoint.dat", "6 42 0  1 ");
       }},
      {"a size record of the same system but another draw count belongs to another checkpoint",
       {}, -1, 0, -1, untrusted_after,
       dropped("\"checkpoint.sizes\" names the checkpoint of system 3, draw count 21, not this one of system 3, "
               "draw count 22"),
       true,
       [] {
         write_checkpoint_of_seed_77();
         write_file(".", "checkpoint.dat", "3 22 0  1 ");
       }},
      // The present form: the content of each accumulator up to its size is the checkpoint's.
      {"a checkpoint of the program with a torn append after it",
       {}, 3, 21, 1, {{"data0.tmp", "abcd"}, {"error.tmp", "e\n"}}, {}, false,
       [] {
         write_checkpoint_of_seed_77();
         std::FILE* f = std::fopen("data0.tmp", "a");
         std::fputs("torn", f);
         std::fclose(f);
       }},
      {"another run's checkpoint over these accumulators",
       {}, -1, 0, -1, untrusted_after,
       dropped("the first 4 bytes of \"data0.tmp\" are not those of the checkpoint"), true,
       [] {
         write_checkpoint_of_seed_77();
         write_file(".", "data0.tmp", "wxyz and more of another run\n");
       }},
      {"a record of the present form without its parameters",
       {}, -1, 0, -1, untrusted_after, dropped(cannot), true,
       [] {
         write_checkpoint_of_seed_77();
         const std::string sizes = read_file(".", "checkpoint.sizes");
         write_file(".", "checkpoint.sizes", sizes.substr(0, sizes.find("params")));
       }},
      // A fresh start copies accumulators left behind into the outputs: only regular files,
      // and no more of them than they hold (an endless one filled the disk, a FIFO hung).
      {"a fresh start with an accumulator linked to an endless device",
       {{"data0.tmp", "@link:/dev/zero"}, {"data1.tmp", "left\n"}},
       -1, 0, -1,
       {{"data0.tmp", GONE}, {"data0.dat", GONE}, {"data1.tmp", GONE}, {"data1.dat", "left\n"}},
       {"no checkpoint.dat file found", "reading checkpoint.dat", "checkpoint.dat not present -> starting simulation",
        "checkpoint: istart: -1; pp: 0; n: -1", "cleaning checkpoints",
        "gw_cpfile: source file \"data0.tmp\" is not a regular file: not copied",
        "gw_cpfile: data1.tmp copied to data1.dat", "gw_cpfile: source file \"data2.tmp\" not present",
        "gw_cpfile: source file \"error.tmp\" not present"},
       false},
      {"a fresh start with an accumulator that is a FIFO",
       {{"error.tmp", "@fifo"}},
       -1, 0, -1, {{"error.tmp", GONE}, {"error.dat", GONE}},
       {"no checkpoint.dat file found", "reading checkpoint.dat", "checkpoint.dat not present -> starting simulation",
        "checkpoint: istart: -1; pp: 0; n: -1", "cleaning checkpoints", "gw_cpfile: source file \"data0.tmp\" not present",
        "gw_cpfile: source file \"data1.tmp\" not present", "gw_cpfile: source file \"data2.tmp\" not present",
        "gw_cpfile: source file \"error.tmp\" is not a regular file: not copied"},
       false},
      // Size records no restart could use, and draw counts no run writes: the checkpoint cannot
      // be trusted; it is dropped with its accumulators and the run starts from the first system
      // (it used to fail with a file error at every restart, or replay nothing).
      {"size beyond the accumulator",
       {{"checkpoint.dat", "3 21 0  1 "}, {"checkpoint.sizes", beyond.c_str()}, {"data0.tmp", "short\n"}},
       -1, 0, -1, untrusted_after, dropped("impossible size 10 of \"data0.tmp\" (it holds 6 bytes)"), true},
      {"negative size",
       {{"checkpoint.dat", "3 21 0  1 "}, {"checkpoint.sizes", negative.c_str()}, {"data0.tmp", "short\n"}},
       -1, 0, -1, untrusted_after, dropped("impossible size -1 of \"data0.tmp\" (it holds 6 bytes)"), true},
      {"negative size of error.tmp",
       {{"checkpoint.dat", "3 21 0  1 "}, {"checkpoint.sizes", negative_error.c_str()}, {"data0.tmp", "short\n"}},
       -1, 0, -1, untrusted_after, dropped("impossible size -9 of \"error.tmp\" (it holds 0 bytes)"), true},
      {"negative draw count with its size record",
       {{"checkpoint.dat", "3 -21 0  1 "}, {"checkpoint.sizes", of_negative.c_str()}, {"data0.tmp", "short\n"}},
       -1, 0, -1, untrusted_after, dropped("draw count -21 outside 0 to 1000000000000"), true},
      {"negative draw count of an interrupted checkpoint",
       {{"checkpoint.dat", "3 -1 0 "}, {"data0.tmp", "short\n"}},
       -1, 0, -1, untrusted_after, dropped("draw count -1 outside 0 to 1000000000000"), true},
      {"draw count beyond 1e12",
       {{"checkpoint.dat", "3 1000000000001 0  1 "}, {"data0.tmp", "short\n"}},
       -1, 0, -1, untrusted_after, dropped("draw count 1000000000001 outside 0 to 1000000000000"), true},
  };
  for (const Restart& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    for (const FileText& f : c.before) lay_out(f);
    if (c.prepare) {
      c.prepare();
      std::fclose(fp_log);  // the log of the restart alone
      fp_log = std::fopen("log.txt", "w");
    }
    int istart = -7, n = -7;
    long long pp = -7;
    ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 0);
    ASSERT_EQ(settle_checkpoint(), 0);
    EXPECT_EQ(istart, c.istart);
    EXPECT_EQ(pp, c.pp);
    EXPECT_EQ(n, c.n);
    for (const FileText& f : c.after) {
      if (f.text == GONE) {
        EXPECT_FALSE(file_exists(w.dir, f.name)) << f.name;
      } else {
        EXPECT_EQ(read_file(w.dir, f.name), f.text) << f.name;
      }
    }
    const std::vector<std::string> msgs = log_messages(w.log());
    if (c.last_only) {
      ASSERT_FALSE(msgs.empty());
      EXPECT_EQ(msgs.back(), c.log.back());
    } else if (!c.log.empty()) {
      EXPECT_EQ(msgs, c.log);
    }
  }
}

TEST(Checkpoint, UninterruptedRun) {
  OUTPUT = 3;
  for (int d : {1, 2, 3, 8}) {
    SCOPED_TRACE(d);
    scoped_workdir w("cp");
    ASSERT_TRUE(run_once(d, {-1, 0, 0}));
    expect_finished_run(w, d);
  }
}

TEST(Checkpoint, KilledAtEveryStepThenRestarted) {
  OUTPUT = 3;
  const int d = 8;  // checkpoints after systems 3, 6 and 7, then the cleaning
  std::vector<kill_point> kills;
  for (int j = 0; j < d; ++j) kills.push_back({j, 0, 0});
  for (int j : {3, 6, 7})
    for (int k = 1; k <= 9; ++k) kills.push_back({j, k, 0});
  for (int k = 1; k <= 11; ++k) kills.push_back({d - 1, 0, k});
  for (const kill_point& k : kills) {
    for (bool torn : {false, true}) {
      SCOPED_TRACE(testing::Message() << "killed at j " << k.kill_j << " checkpoint step " << k.make_k
                                      << " cleaning step " << k.clean_k << (torn ? " with a torn append" : ""));
      scoped_workdir w("cp");
      ASSERT_FALSE(run_once(d, k));
      if (torn) {
        // The kill cut an append in the middle: part of a record sits in an accumulator.
        std::FILE* f = std::fopen("data2.tmp", "a");
        std::fputs("file 2 sys", f);
        std::fclose(f);
      }
      int passes = -1;
      ASSERT_TRUE(run_once(d, {-1, 0, 0}, &passes));
      expect_finished_run(w, d);
      // Once the completion record stands (cleaning step 5), a restart evolves nothing again;
      // a kill after the first checkpoint's commit resumes, whatever the torn append.
      if (k.clean_k >= 5) {
        EXPECT_EQ(passes, 0);
      } else if (k.kill_j > 3 || k.make_k == 9 || k.clean_k > 0) {
        EXPECT_LT(passes, d);
      }
    }
  }
}

TEST(Checkpoint, KilledTwice) {
  OUTPUT = 3;
  const int d = 11;
  scoped_workdir w("cp");
  ASSERT_FALSE(run_once(d, {6, 4, 0}));
  ASSERT_FALSE(run_once(d, {9, 8, 0}));
  ASSERT_FALSE(run_once(d, {10, 0, 2}));
  ASSERT_TRUE(run_once(d, {-1, 0, 0}));
  expect_finished_run(w, d);
}

TEST(Checkpoint, CleaningWithoutAccumulators) {
  scoped_workdir w("cp");
  OUTPUT = 3;
  write_file(w.dir, "data1.dat", "kept\n");
  EXPECT_EQ(clean_checkpoints(), 0);
  const std::vector<std::string> want = {"cleaning checkpoints",
                                         "gw_cpfile: source file \"data0.tmp\" not present",
                                         "gw_cpfile: source file \"data1.tmp\" not present",
                                         "gw_cpfile: source file \"data2.tmp\" not present",
                                         "gw_cpfile: source file \"error.tmp\" not present"};
  EXPECT_EQ(log_messages(w.log()), want);
  EXPECT_EQ(read_file(w.dir, "data1.dat"), "kept\n");
  for (const char* name : {"data0.dat", "data2.dat", "error.dat", "checkpoint.dat"})
    EXPECT_FALSE(file_exists(w.dir, name)) << name;
}


// Between two checkpoints of a running process the accumulators are its own: one removed, cut
// short, grown or made before the first checkpoint ends the run at the next checkpoint (or at
// the final cleaning) with a file error naming it, the last checkpoint still in force, instead
// of taking the file as it is (records were lost or mixed, and the run ended normally).
TEST(Checkpoint, AccumulatorsChangedBetweenCheckpoints) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool first;  // before the first checkpoint
    const char* says;
    bool final_only = false;  // found only where the content is read in full: the final cleaning
  };
  const Case cases[] = {
      {"removed", [] { std::remove("data0.tmp"); }, false,
       "file error: cannot append to \"data0.tmp\": it holds 0 bytes, not the 4 of the checkpoint of system 3"},
      {"cut by a byte", [] { ASSERT_EQ(::truncate("error.tmp", 1), 0); }, false,
       "file error: cannot append to \"error.tmp\": it holds 1 bytes, not the 2 of the checkpoint of system 3"},
      {"grown", [] { write_file(".", "data2.tmp", "x\n"); }, false,
       "file error: cannot append to \"data2.tmp\": it holds 2 bytes, not the 0 of the checkpoint of system 3"},
      {"made before the first checkpoint", [] { write_file(".", "data1.tmp", "other run\n"); }, true,
       "file error: cannot append to \"data1.tmp\": it holds 10 bytes before the first checkpoint of the run"},
      // Its size kept: a checkpoint measures, it does not read (that would cost the square of the
      // run), so only the final cleaning, which copies every byte back, finds it by the content
      // sum (the run used to end normally with the changed bytes in its records).
      {"overwritten in place",
       [] {
         std::FILE* f = std::fopen("data0.tmp", "r+");
         std::fputs("XY", f);
         std::fclose(f);
       },
       false,
       "file error: cannot copy back \"data0.tmp\": its content is not that of the checkpoint of system 3 (changed in "
       "place)",
       true},
  };
  for (const Case& c : cases) {
    for (bool final : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (final ? ", then the final cleaning" : ""));
      scoped_workdir w("cp");
      OUTPUT = 3;
      if (c.first) {
        fresh_start();
      } else {
        write_checkpoint_of_seed_77();
      }
      ASSERT_EQ(open_outputs(), 0);
      std::fputs("later\n", fp_data0);
      c.spoil();
      const std::string cp = read_file(w.dir, "checkpoint.dat");
      testing::internal::CaptureStderr();
      const int r = final ? finish_checkpoints(6, 42) : make_checkpoint(6, 42);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(close_outputs(), 0);
      if (c.final_only && !final) {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(err, "");
        continue;
      }
      EXPECT_EQ(r, -1);
      std::string says = c.says;
      if (final && says.find("append to") != std::string::npos) says.replace(says.find("append to"), 9, "copy back");
      EXPECT_EQ(err, says + "\n");
      const std::vector<std::string> msgs = log_messages(w.log());
      ASSERT_FALSE(msgs.empty());
      EXPECT_EQ(msgs.back(), says);
      EXPECT_EQ(read_file(w.dir, "checkpoint.dat"), cp);
      EXPECT_FALSE(file_exists(w.dir, "finished.dat"));
      if (c.final_only) {
        // Left for the restart to judge: it finds the change by the same sum and starts afresh.
        const resumed again = resume();
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.istart, -1);
        EXPECT_EQ(log_messages(w.log()).back(),
                  "checkpoint: the first 4 bytes of \"data0.tmp\" are not those of the checkpoint: starting from the "
                  "first system");
      }
    }
  }
}

namespace {

// Every file of the run in the working directory: a regular file by its content, anything else
// by its type (a FIFO is not read).
std::vector<std::string> run_files_now() {
  std::vector<std::string> files;
  for (const char* name : {"checkpoint.dat", "checkpoint.sizes", "checkpoint.sizes.new", "finished.dat", "data0.tmp",
                           "data1.tmp", "data2.tmp", "error.tmp", "data0.dat", "data1.dat", "data2.dat", "error.dat"}) {
    struct stat st;
    if (::lstat(name, &st) != 0)
      files.push_back(std::string(name) + " (none)");
    else if (S_ISREG(st.st_mode))
      files.push_back(std::string(name) + " " + read_file(".", name));
    else
      files.push_back(std::string(name) + " mode " + std::to_string(st.st_mode));
  }
  return files;
}

void make_full_dir(const char* name) {
  ASSERT_EQ(::mkdir(name, 0755), 0);
  write_file(name, "x", "x\n");
}

}  // namespace

// A start decides what to do with the files it found, then checks that every file doing it (and
// opening the outputs after it) will touch can take it, and only then changes any: one that
// cannot be carried out whole ends with a file error and every file as it was (a data file that
// was a directory used to stop the start after the other outputs were already removed).
TEST(Checkpoint, StartThatCannotBeCarriedOutChangesNothing) {
  OUTPUT = 3;
  struct Case {
    const char* what;
    std::function<void()> lay_out;
    const char* says;
  };
  // An interrupted run: the checkpoint of system 3, a torn append after it, records after it.
  const auto interrupted = [] {
    write_checkpoint_of_seed_77();
    std::FILE* f = std::fopen("data0.tmp", "a");
    std::fputs("torn", f);
    std::fclose(f);
    for (const char* out : outs) write_file(".", out, "after the checkpoint\n");
  };
  const Case cases[] = {
      {"a resumed checkpoint whose outputs go, one a directory with a file in it",
       [&] {
         interrupted();
         std::remove("data2.dat");
         make_full_dir("data2.dat");
       },
       "file error: cannot remove \"data2.dat\": Directory not empty"},
      {"a checkpoint between its two marks, whose outputs are kept and opened, one a FIFO",
       [&] {
         interrupted();
         write_file(".", "checkpoint.dat", "3 21 0 ");
         std::remove("data1.dat");
         ASSERT_EQ(::mkfifo("data1.dat", 0644), 0);
       },
       "file error: cannot open \"data1.dat\": not a regular file"},
      {"a dropped checkpoint whose half-written size record is a directory",
       [&] {
         interrupted();
         std::remove("checkpoint.sizes");
         make_full_dir("checkpoint.sizes.new");
       },
       "file error: cannot remove \"checkpoint.sizes.new\": Directory not empty"},
      {"a fresh start with an accumulator to copy back and an output that is a FIFO",
       [] {
         write_file(".", "data1.tmp", "left\n");
         ASSERT_EQ(::mkfifo("data0.dat", 0644), 0);
       },
       "file error: cannot open \"data0.dat\": not a regular file"},
      {"a fresh start with an accumulator that is a directory with a file in it",
       [] {
         write_file(".", "data1.tmp", "left\n");
         make_full_dir("error.tmp");
       },
       "file error: cannot remove \"error.tmp\": Directory not empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    c.lay_out();
    std::fclose(fp_log);  // the log of the start alone
    fp_log = std::fopen("log.txt", "w");
    const std::vector<std::string> before = run_files_now();
    int istart, n;
    long long pp;
    ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(settle_checkpoint(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(c.says) + "\n");
    EXPECT_EQ(log_messages(w.log()).back(), c.says);
    EXPECT_EQ(run_files_now(), before);
  }
  // A finished run whose final cleaning was killed after its record, with a leftover that
  // cannot be removed: the record and the checkpoint files stay.
  scoped_workdir w("cp");
  OUTPUT = 3;
  num_tested = 4;
  write_checkpoint_of_seed_77();
  cp_stop_clean_after = 5;
  ASSERT_EQ(finish_checkpoints(3, 21), 2);
  cp_stop_clean_after = 0;
  make_full_dir("checkpoint.sizes.new");
  const std::vector<std::string> before = run_files_now();
  int istart, n;
  long long pp;
  ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(finish_finished_run(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "file error: cannot remove \"checkpoint.sizes.new\": Directory not empty\n");
  EXPECT_EQ(run_files_now(), before);
  set_defaults();
  OUTPUT = 3;
}

// An output must hold what the running process wrote to it: one removed, replaced, cut short
// or grown by another hand ends the run at the next checkpoint with a file error naming it, the
// last checkpoint still in force for the restart (a cut output used to be appended with a gap
// of NULs where the process went on writing at its old offset, and the run ended normally).
TEST(Checkpoint, OutputsChangedUnderTheRun) {
  struct Case {
    const char* what;
    std::function<void()> spoil;  // data0.dat holds "rec 4\n" on the disk, "rec 5\n" still in the stream
    const char* says;
  };
  const Case cases[] = {
      {"cut to nothing, then written on at the old offset", [] { ASSERT_EQ(::truncate("data0.dat", 0), 0); },
       "file error: cannot append \"data0.dat\": byte 0 is a NUL, which no record holds: it was cut while the run "
       "wrote to it"},
      {"cut inside a record, then written on", [] { ASSERT_EQ(::truncate("data0.dat", 3), 0); },
       "file error: cannot append \"data0.dat\": byte 3 is a NUL, which no record holds: it was cut while the run "
       "wrote to it"},
      {"cut after the last write", [] {
         std::fflush(fp_data0);
         ASSERT_EQ(::truncate("data0.dat", 0), 0);
       },
       "file error: cannot append \"data0.dat\": it holds 0 bytes, not the 12 the run has written to it"},
      {"grown by another hand", [] {
         std::fflush(fp_data0);
         std::FILE* f = std::fopen("data0.dat", "a");
         std::fputs("not the run's\n", f);
         std::fclose(f);
       },
       "file error: cannot append \"data0.dat\": it holds 26 bytes, not the 12 the run has written to it"},
      {"replaced by another file", [] {
         write_file(".", "other.dat", "rec 4\nrec 5\n");
         ASSERT_EQ(std::rename("other.dat", "data0.dat"), 0);
       },
       "file error: cannot append \"data0.dat\": it is no longer the file the run writes to (replaced)"},
      {"removed", [] { ASSERT_EQ(std::remove("data0.dat"), 0); },
       "file error: cannot read \"data0.dat\": missing or not a regular file"},
      // Its size kept: only the content sum of what the run wrote finds it (the run used to end
      // normally with the other bytes in its records).
      {"overwritten in place", [] {
         std::FILE* f = std::fopen("data0.dat", "r+");
         std::fputs("XX", f);
         std::fclose(f);
       },
       "file error: cannot append \"data0.dat\": its content is not what the run wrote to it (changed in place)"},
      {"cut and written again to its size, as an editor saves it", [] {
         write_file(".", "data0.dat", "rec 9\n");
       },
       "file error: cannot append \"data0.dat\": its content is not what the run wrote to it (changed in place)"},
      {"error.dat cut", [] {
         std::fflush(fp_err);
         ASSERT_EQ(::truncate("error.dat", 1), 0);
       },
       "file error: cannot append \"error.dat\": it holds 1 bytes, not the 3 the run has written to it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    OUTPUT = 3;
    write_checkpoint_of_seed_77();
    ASSERT_EQ(open_outputs(), 0);
    std::fputs("rec 4\n", fp_data0);
    std::fputs("e4\n", fp_err);
    std::fflush(fp_data0);
    std::fflush(fp_err);
    std::fputs("rec 5\n", fp_data0);
    c.spoil();
    const std::string cp = read_file(w.dir, "checkpoint.dat");
    const std::string sizes = read_file(w.dir, "checkpoint.sizes");
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_checkpoint(6, 42), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    close_outputs();
    EXPECT_EQ(err, std::string(c.says) + "\n");
    EXPECT_EQ(log_messages(w.log()).back(), c.says);
    EXPECT_EQ(read_file(w.dir, "checkpoint.dat"), cp);
    EXPECT_EQ(read_file(w.dir, "checkpoint.sizes"), sizes);
    // The restart resumes the checkpoint before, with the accumulators as it left them.
    const resumed r = resume();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.istart, 3);
    EXPECT_EQ(read_file(w.dir, "data0.tmp"), "abcd");
    EXPECT_EQ(read_file(w.dir, "error.tmp"), "e\n");
  }
}

// Records of a release of another records version, a checkpoint's or a finished run's, are
// neither resumed nor dropped, nor taken as finished: the start is to be refused as under other
// parameters, naming the version, and no file is changed (a checkpoint of the release before
// the version was kept was resumed, and its records mixed with this release's).
TEST(Checkpoint, RecordsOfAnotherRelease) {
  OUTPUT = 3;
  // The lines of a record after its first (the records version).
  const auto after_version = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
  struct Case {
    const char* what;
    std::function<void()> make;
    int version;
    int istart;  // -1: a finished run's
  };
  const Case cases[] = {
      {"a checkpoint of the release before the version was kept", [&] {
         write_checkpoint_of_seed_77();
         write_file(".", "checkpoint.sizes", after_version(read_file(".", "checkpoint.sizes")));
       },
       1, 3},
      {"a checkpoint of a later release", [&] {
         write_checkpoint_of_seed_77();
         write_file(".", "checkpoint.sizes", records_line(RECORDS_VERSION + 1) + "a form of its own\n");
       },
       RECORDS_VERSION + 1, 3},
      {"a finished run of the release before the version was kept", [&] {
         write_file(".", "data0.dat", "final\n");
         const std::string mine = completion_of_files(3, 21, finished_params());
         write_file(".", "finished.dat", "3 21\n" + after_version(after_version(mine)));
       },
       1, -1},
      {"a finished run of a later release, beside its checkpoint", [&] {
         write_checkpoint_of_seed_77();
         write_file(".", "finished.dat", records_line(RECORDS_VERSION + 5) + "3 21\n");
       },
       RECORDS_VERSION + 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    set_defaults();
    OUTPUT = 3;
    c.make();
    const auto files_now = [&w] {
      std::vector<std::string> files;
      for (const char* name :
           {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp", "data0.dat", "finished.dat"})
        files.push_back(file_exists(w.dir, name) ? read_file(w.dir, name) : "(none)");
      return files;
    };
    const std::vector<std::string> files = files_now();
    int istart, n;
    long long pp;
    EXPECT_EQ(resume_checkpoint(&istart, &pp, &n), 3);
    int of = -7;
    EXPECT_EQ(other_records_version(&of), c.version);
    EXPECT_EQ(of, c.istart);
    EXPECT_EQ(files_now(), files);
  }
  set_defaults();
  OUTPUT = 3;
}

// The size record keeps the seed of the run with a check sum; one that names no seed (0, as in
// the records of before seeds were kept) or a seed no population run has cannot belong to a
// checkpoint of this release (a positive seed used to be resumed).
TEST(Checkpoint, SizeRecordKeepsTheSeed) {
  OUTPUT = 3;
  {
    scoped_workdir w("cp");
    write_checkpoint_of_seed_77();
    const resumed r = resume();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.istart, 3);
    EXPECT_EQ(r.pp, 21);
    EXPECT_EQ(checkpoint_seed(), -77);
    EXPECT_EQ(read_file(w.dir, "data0.tmp"), "abcd");
  }
  for (const int seed : {0, 5, -1000001}) {
    SCOPED_TRACE(seed);
    scoped_workdir w("cp");
    write_checkpoint_of_seed_77();
    cp_record rec = parse_record(read_file(w.dir, "checkpoint.sizes"));
    ASSERT_TRUE(rec.ok);
    rec.e[0].seed = rec.e[1].seed = seed;
    write_file(w.dir, "checkpoint.sizes", format_record(rec.e[0], rec.e[1], rec.params));
    const resumed r = resume();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.istart, -1);
    EXPECT_EQ(checkpoint_seed(), 0);
    EXPECT_FALSE(file_exists(w.dir, "data0.tmp"));
    EXPECT_EQ(log_messages(w.log()).back(), "checkpoint: \"checkpoint.sizes\" names the seed " + std::to_string(seed) +
                                                ", outside -1000000 to -1: starting from the first system");
  }
}

// Size records and accumulators that cannot be trusted: the checkpoint is dropped with its
// accumulators and a log line, never resumed on a guess (they used to be trusted: records cut
// off, or appended records kept twice).
TEST(Checkpoint, UnverifiableSizeRecordsDropTheCheckpoint) {
  OUTPUT = 3;
  struct Case {
    const char* what;
    std::function<void(const std::string& sizes)> spoil;  // gets the record as written
    const char* why;
  };
  auto put = [](const std::string& text) { write_file(".", "checkpoint.sizes", text); };
  const std::string cannot = "\"checkpoint.sizes\" cannot be verified (cut short, edited or of an older form)";
  const Case cases[] = {
      {"cut in its second line", [&](const std::string& s) { put(s.substr(0, s.size() - 5)); }, cannot.c_str()},
      {"cut in its first line", [&](const std::string& s) { put(s.substr(0, 9)); }, cannot.c_str()},
      {"empty", [&](const std::string&) { put(""); }, cannot.c_str()},
      {"data0 size edited smaller", [&](const std::string& s) {
         const size_t at = s.find("\n3 21 4 ") + 6;
         put(s.substr(0, at) + "2" + s.substr(at + 1));
       },
       cannot.c_str()},
      // A kept line of an earlier development build, which lacked keys this release keeps.
      {"a kept line that lacks a key", [&](const std::string& s) {
         const cp_record rec = parse_record(s);
         ASSERT_TRUE(rec.ok);
         put(format_record(rec.e[0], rec.e[1], without(rec.params, "MERGERS")));
       },
       cannot.c_str()},
      {"a blank added", [&](const std::string& s) { put(" " + s); }, cannot.c_str()},
      {"a directory", [](const std::string&) { ::mkdir("checkpoint.sizes", 0755); },
       "\"checkpoint.sizes\" unreadable (not a regular file)"},
      {"a link to /dev/zero", [](const std::string&) { ASSERT_EQ(::symlink("/dev/zero", "checkpoint.sizes"), 0); },
       "\"checkpoint.sizes\" unreadable (not a regular file)"},
      {"a symlink loop", [](const std::string&) { ASSERT_EQ(::symlink("checkpoint.sizes", "checkpoint.sizes"), 0); },
       "\"checkpoint.sizes\" unreadable (Too many levels of symbolic links)"},
      {"far too large",
       [&](const std::string& s) { put(s + std::string(70000, '\n')); },
       "\"checkpoint.sizes\" unreadable (larger than 65536 bytes)"},
      {"an accumulator linked to /dev/zero",
       [&](const std::string& s) {
         put(s);
         std::remove("data1.tmp");
         ASSERT_EQ(::symlink("/dev/zero", "data1.tmp"), 0);
       },
       "\"data1.tmp\" is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    write_checkpoint_of_seed_77();
    const std::string sizes = read_file(w.dir, "checkpoint.sizes");
    ASSERT_EQ(std::remove("checkpoint.sizes"), 0);
    c.spoil(sizes);
    const resumed r = resume();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.istart, -1);
    EXPECT_EQ(r.n, -1);
    EXPECT_EQ(checkpoint_seed(), 0);
    for (const char* f : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "data1.tmp", "error.tmp"})
      EXPECT_FALSE(file_exists(w.dir, f)) << f;
    const std::vector<std::string> msgs = log_messages(w.log());
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back(), "checkpoint: " + std::string(c.why) + ": starting from the first system");
  }
}

// A "checkpoint.dat" that cannot be read is logged as unreadable, not as absent; nothing of it
// or of its accumulators is used, and an endless one is not read to the end of the memory.
TEST(Checkpoint, UnreadableCheckpointFile) {
  OUTPUT = 3;
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* why;
  };
  const Case cases[] = {
      {"a directory", [] { ::mkdir("checkpoint.dat", 0755); }, "not a regular file"},
      {"a link to /dev/zero", [] { ASSERT_EQ(::symlink("/dev/zero", "checkpoint.dat"), 0); }, "not a regular file"},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("checkpoint.dat", 0644), 0); }, "not a regular file"},
      {"a symlink loop", [] { ASSERT_EQ(::symlink("checkpoint.dat", "checkpoint.dat"), 0); },
       "Too many levels of symbolic links"},
      {"far too large", [] { write_file(".", "checkpoint.dat", "3 21 0  1 " + std::string(70000, ' ')); },
       "larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    write_file(w.dir, "data0.tmp", "acc\n");
    write_file(w.dir, "data0.dat", "out\n");
    c.make();
    const resumed r = resume();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.istart, -1);
    EXPECT_EQ(r.n, -1);
    EXPECT_FALSE(file_exists(w.dir, "data0.tmp"));
    const std::vector<std::string> want = {
        "reading checkpoint.dat",
        "checkpoint: \"checkpoint.dat\" unreadable (" + std::string(c.why) + "): starting from the first system"};
    EXPECT_EQ(log_messages(w.log()), want);
  }
}

// A completion record is trusted only when it agrees with the checkpoint files beside it and
// the outputs are still those it vouches for. One that stands but cannot be read or verified,
// or beside an output that is missing, cut or changed, protects the records as an intact one
// does: the start is to be refused, with the reason, and no file is changed (such a record used
// to be removed and the directory's records replaced by a new run, or the checkpoint beside it
// resumed; outputs removed or changed after the run were said to be its records).
TEST(Checkpoint, CompletionRecordMustMatch) {
  OUTPUT = 3;
  struct Case {
    const char* what;
    bool checkpoint;             // a checkpoint of system 3 beside it (else the records of a finished run)
    std::function<void()> make;  // the completion record
    const char* why;             // nullptr: trusted, the run is finished
    int state = 2;               // 2: the record cannot be verified; 4: its outputs are not the run's
  };
  // The record the final cleaning of a run of 4 systems of the seed -77 writes, for the outputs
  // as they stand.
  const auto record = [] { return completion_of_files(3, 21, finished_params()); };
  const auto put = [](const std::string& text) { write_file(".", "finished.dat", text); };
  const std::string not_one = "it is not a completion record (cut short, edited or of an older form)";
  const Case cases[] = {
      {"of this checkpoint, killed in the final cleaning", true, [&] { put(record()); }, nullptr},
      {"stale, of an earlier run", true, [&] { put(completion_of_files(2, 14, finished_params())); },
       "the checkpoint of system 3, draw count 21, belongs to an unfinished run"},
      {"of another draw count", true, [&] { put(completion_of_files(3, 22, finished_params())); },
       "the checkpoint of system 3, draw count 21, belongs to an unfinished run"},
      {"empty", true, [&] { put(""); }, not_one.c_str()},
      {"cut short", true, [&] { put(record().substr(0, 30)); }, not_one.c_str()},
      {"a directory", true, [] { ::mkdir("finished.dat", 0755); }, "it is unreadable (not a regular file)"},
      {"intact, of a finished run", false, [&] { put(record()); }, nullptr},
      {"cut to 100 bytes", false, [&] { put(record().substr(0, 100)); }, not_one.c_str()},
      {"cut after its first line", false, [&] { put(record().substr(0, record().find('\n') + 1)); }, not_one.c_str()},
      {"edited (one value of its parameters)", false,
       [&] {
         std::string t = record();
         t.replace(t.find("OUTPUT=3"), 8, "OUTPUT=8");
         put(t);
       },
       not_one.c_str()},
      // The forms of earlier development builds: the last system and draw count alone, or a
      // kept line that lacks keys (its line sum holds).
      {"of the older form that keeps only the run's size", false, [&] { put("3 21\n"); }, not_one.c_str()},
      {"beside a checkpoint, of the older form", true, [&] { put("3 21\n"); }, not_one.c_str()},
      {"a kept line that lacks a key", false,
       [&] { put(completion_of_files(3, 21, without(finished_params(), "MERGERS"))); }, not_one.c_str()},
      // The outputs it vouches for, changed after the run: each is read whole.
      {"an output removed", false,
       [&] {
         put(record());
         ASSERT_EQ(std::remove("data0.dat"), 0);
       },
       "\"data0.dat\" is missing", 4},
      {"an output cut to half", false,
       [&] {
         put(record());
         ASSERT_EQ(::truncate("data0.dat", 3), 0);
       },
       "\"data0.dat\" holds 3 bytes, not the 6 the run left in it", 4},
      {"a byte of error.dat changed", false,
       [&] {
         put(record());
         write_file(".", "error.dat", "errorS\n");
       },
       "\"error.dat\" does not hold the records the run left in it (changed)", 4},
      {"an output replaced by a directory", false,
       [&] {
         put(record());
         ASSERT_EQ(std::remove("data0.dat"), 0);
         ASSERT_EQ(::mkdir("data0.dat", 0755), 0);
       },
       "\"data0.dat\" cannot be read (not a regular file)", 4},
      {"beside the checkpoint, an output changed", true,
       [&] {
         put(record());
         write_file(".", "data0.dat", "FINAL\n");
       },
       "\"data0.dat\" does not hold the records the run left in it (changed)", 4},
      {"a FIFO", false, [] { ASSERT_EQ(::mkfifo("finished.dat", 0644), 0); }, "it is unreadable (not a regular file)"},
      {"a dangling link", false, [] { ASSERT_EQ(::symlink("gone.dat", "finished.dat"), 0); },
       "it names no file (a link to nothing)"},
      {"a directory beside finished records", false, [] { ::mkdir("finished.dat", 0755); },
       "it is unreadable (not a regular file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    set_defaults();
    if (c.checkpoint) write_checkpoint_of_seed_77();
    write_file(w.dir, "data0.dat", "final\n");
    write_file(w.dir, "error.dat", "errors\n");
    c.make();
    std::fclose(fp_log);  // the log of the start alone
    fp_log = std::fopen("log.txt", "w");
    auto files_now = [&w] {
      std::vector<std::string> files;
      for (const char* name : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp", "data0.dat", "error.dat"})
        files.push_back(file_exists(w.dir, name) ? read_file(w.dir, name) : "(none)");
      struct stat st;
      files.push_back(::lstat("finished.dat", &st) == 0 ? std::to_string(st.st_mode) : "(none)");
      return files;
    };
    const std::vector<std::string> files = files_now();
    num_tested = 4;
    int istart, n;
    long long pp;
    const int r = resume_checkpoint(&istart, &pp, &n);
    if (c.why == nullptr) {
      ASSERT_EQ(r, 1);
      EXPECT_EQ(finished_params_changed(false).changes, "");
      EXPECT_EQ(finish_finished_run(), 0);
      EXPECT_EQ(read_file(w.dir, "data0.dat"), "final\n");
      EXPECT_FALSE(file_exists(w.dir, "data0.tmp"));
      EXPECT_TRUE(file_exists(w.dir, "finished.dat"));
      continue;
    }
    EXPECT_EQ(r, c.state);
    bool beside = !c.checkpoint;
    EXPECT_EQ(unverified_completion_record(&beside), c.why);
    EXPECT_EQ(beside, c.checkpoint);
    EXPECT_EQ(istart, -1);
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(files_now() == files);
    EXPECT_TRUE(log_messages(w.log()).empty()) << w.log();  // the refusal is the start's to say
  }
  set_defaults();
  OUTPUT = 3;
}

namespace {

// The size record with its parameter words edited (its line sums made anew).
void edit_kept_params(const std::function<std::string(const std::string&)>& edit) {
  const cp_record rec = parse_record(read_file(".", "checkpoint.sizes"));
  ASSERT_TRUE(rec.ok);
  write_file(".", "checkpoint.sizes", format_record(rec.e[0], rec.e[1], edit(rec.params)));
}

}  // namespace

// The checkpoint keeps the parameters of the run: a restart under values that do otherwise
// names the keys that changed, from what to what, and changes no file; under values that do
// the same (the same number in other words, a further value of an integer key that acts as the
// one kept, a key the run does not read) it resumes. The seed and num_tested have rules of
// their own and are not compared. A kept key this program does not know cannot be put back.
TEST(Checkpoint, RestartComparesTheParameters) {
  struct Case {
    const char* what;
    std::function<void()> kept;  // the parameters of the run that made the checkpoint, beyond ZZ 0.04 and OUTPUT 8
    std::function<void()> now;   // the parameters of the restart
    const char* changes;
    std::function<std::string(const std::string&)> edit = nullptr;  // the kept words as a restart finds them
    const char* unknown = "";
    bool seed_set = false;  // "param.in" sets idum
  };
  const auto none = [] {};
  const Case cases[] = {
      {"the same values", none, none, ""},
      {"seed and size changed", none, [] { num_tested = 77; }, ""},
      // The seed: one that "param.in" sets is compared with the one kept (the clock's gives way).
      {"another seed set in param.in", none, [] { idum = -5; }, "idum from -77 to -5", nullptr, "", true},
      {"the kept seed set in param.in", none, [] { idum = -77; }, "", nullptr, "", true},
      {"another seed from the clock", none, [] { idum = -5; }, "", nullptr, "", false},
      {"another seed set in param.in and another metallicity", none, [] {
         idum = -5;
         ZZ = 0.02;
       },
       "idum from -77 to -5, ZZ from 0.04 to 0.02", nullptr, "", true},
      {"metallicity and output mode edited", none, [] {
         ZZ = 0.02;
         OUTPUT = 3;
       },
       "OUTPUT from 8 to 3, ZZ from 0.04 to 0.02"},
      {"a switch turned on", none, [] { MERGERS = 1; }, "MERGERS from 0 to 1"},
      {"the kick model", none, [] { kick = 4; }, "kick from 6 to 4"},
      {"the last digit of a double", none, [] { Sigma3 = 265.00000000000006; }, "Sigma3 from 265 to 265.00000000000006"},
      // The same meaning in other words.
      {"a dispersion of -0 where 0 was kept", [] { Sigma3 = 0; }, [] { Sigma3 = -0.0; }, ""},
      {"a dispersion below 0.001 where 0 was kept", [] { Sigma3 = 0; }, [] { Sigma3 = 0.0005; }, ""},
      {"WIND 7 where 2 was kept", none, [] { WIND = 7; }, ""},
      {"WIND 7 where 1 was kept", [] { WIND = 1; }, [] { WIND = 7; }, "WIND from 1 to 7"},
      {"kick 10 where 0 was kept", [] { kick = 0; }, [] { kick = 10; }, ""},
      {"kick 4 where 0 was kept", [] { kick = 0; }, [] { kick = 4; }, ""},
      {"WindRLOF 2 where 0 was kept", none, [] { WindRLOF = 2; }, ""},
      {"OUTPUT 905 where 2 was kept", [] { OUTPUT = 2; }, [] { OUTPUT = 905; }, ""},
      {"OUTPUT 0 where 2 was kept", [] { OUTPUT = 2; }, [] { OUTPUT = 0; }, "OUTPUT from 2 to 0"},
      {"kickback 2 where 0 was kept", none, [] { kickback = 2; }, "kickback from 0 to 2"},
      // Keys the run does not read under the kept configuration.
      {"keys only the other modes read", none, [] {
         Mmaxb = 1;
         BINARY_FRACTION = 1;
         MERGERS_OUTPUT_num = 2;
       },
       ""},
      {"famin beside SS 1", none, [] { famin = 5; }, ""},
      {"famin beside SS 0", [] { SS = 0; }, [] { SS = 0; famin = 5; }, "famin from 2 to 5"},
      {"the X-ray thresholds in a mode without X-ray lines", none, [] {
         Lxcrit1 = 0;
         Lxcrit2 = 0;
       },
       ""},
      {"the threshold of the beamed overflow lines", [] { OUTPUT = 1; }, [] { OUTPUT = 1; Lxcrit1 = 0; },
       "Lxcrit1 from 1e38 to 0"},
      {"a Gaussian dispersion beside a Maxwellian model", none, [] { Sigma1 = 5; }, ""},
      {"the spin of model 1 beside model 4", none, [] { aspin_init = 0.5; }, ""},
      {"the quark-star mass with the conversion off", none, [] { QS_Mmaxns = 2; }, ""},
      // A kept line of another release.
      {"a kept line with a key of another release", none, none, "",
       [](const std::string& w) { return w + " NEWKEY=3"; }, "NEWKEY=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    set_defaults();
    ZZ = 0.04;
    OUTPUT = 8;
    c.kept();
    write_checkpoint_of_seed_77();
    if (c.edit) edit_kept_params(c.edit);
    write_file(w.dir, "data0.dat", "records after the checkpoint\n");
    std::FILE* f = std::fopen("data0.tmp", "a");
    std::fputs("torn", f);
    std::fclose(f);
    std::vector<std::string> files;
    for (const char* name : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp", "data0.dat"})
      files.push_back(read_file(w.dir, name));
    set_defaults();
    ZZ = 0.04;
    OUTPUT = 8;
    c.kept();
    c.now();
    int istart, n;
    long long pp;
    ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 0);
    EXPECT_EQ(istart, 3);
    const params_diff d = checkpoint_params_changed(c.seed_set);
    EXPECT_EQ(d.changes, c.changes);
    EXPECT_EQ(d.unknown, c.unknown);
    // Nothing is changed before the comparison: the refusal leaves the files as they were.
    std::vector<std::string> now;
    for (const char* name : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp", "data0.dat"})
      now.push_back(read_file(w.dir, name));
    EXPECT_EQ(now, files);
    ASSERT_EQ(settle_checkpoint(), 0);
    EXPECT_EQ(read_file(w.dir, "data0.tmp"), "abcd");
    EXPECT_FALSE(file_exists(w.dir, "data0.dat"));
  }
  set_defaults();
  OUTPUT = 3;
}

// A finished run keeps its size, seed and parameters in its completion record. Started again
// under the same ones it is finished: the outputs stand, the leftovers of a final cleaning
// killed after the record go. Under others, num_tested included (and the seed where "param.in"
// sets one), the start is refused before any file is changed, a completion record that a kill
// left beside the checkpoint included (it used to be removed, and the finished records
// replaced by a new run).
TEST(Checkpoint, FinishedRunStates) {
  struct Case {
    const char* what;
    std::function<void()> make;  // the finished directory (a run of 4 systems of the seed -77)
    std::function<void()> now;   // the parameters of the start
    bool seed_set;               // "param.in" sets idum
    const char* changes;         // "": the run is finished
    const char* unknown;
    std::vector<std::string> log;  // the messages of the start
  };
  // The final cleaning of a run of 4 systems, killed after step k (0: not killed).
  auto finished = [](int k) {
    return [k] {
      OUTPUT = 8;
      num_tested = 4;
      write_checkpoint_of_seed_77();
      write_file(".", "data0.dat", "");
      cp_stop_clean_after = k;
      const int r = finish_checkpoints(3, 21);
      cp_stop_clean_after = 0;
      ASSERT_EQ(r, k == 0 ? 0 : 2);
    };
  };
  const auto same = [] {
    OUTPUT = 8;
    num_tested = 4;
  };
  const std::string done =
      "run already finished (\"finished.dat\" present): nothing to do; remove \"finished.dat\" to start a new run in "
      "this directory";
  const Case cases[] = {
      {"the same parameters", finished(0), same, false, "", "", {done}},
      {"the same parameters and the seed of the run", finished(0), [&] { same(); idum = -77; }, true, "", "", {done}},
      {"another seed, not set in param.in (the clock's)", finished(0), [&] { same(); idum = -5; }, false, "", "",
       {done}},
      {"another seed set in param.in", finished(0), [&] { same(); idum = -5; }, true, "idum from -77 to -5", "", {}},
      {"another OUTPUT", finished(0), [] { num_tested = 4; OUTPUT = 3; }, false, "OUTPUT from 8 to 3", "", {}},
      {"another num_tested", finished(0), [] { num_tested = 5; OUTPUT = 8; }, false, "num_tested from 4 to 5", "", {}},
      {"killed after the record, started with another size and mode", finished(5),
       [] { num_tested = 9; OUTPUT = 3; }, false, "num_tested from 4 to 9, OUTPUT from 8 to 3", "", {}},
      {"killed after the record, started again", finished(5), same, false, "", "", {done}},
      {"a record with a key of another release",
       [] { write_file(".", "finished.dat", completion_of_files(3, 21, finished_params() + " NEWKEY=1")); },
       [] { num_tested = 4; }, false, "", "NEWKEY=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    set_defaults();
    c.make();
    auto files_now = [&w] {
      std::vector<std::pair<std::string, std::string>> files;
      for (const char* name : {"finished.dat", "checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp",
                               "data0.dat", "error.dat"})
        files.emplace_back(name, file_exists(w.dir, name) ? read_file(w.dir, name) : "(none)");
      return files;
    };
    const auto files = files_now();
    set_defaults();
    std::fclose(fp_log);  // the log of the start alone
    fp_log = std::fopen("log.txt", "w");
    c.now();
    int istart, n;
    long long pp;
    ASSERT_EQ(resume_checkpoint(&istart, &pp, &n), 1);
    const params_diff d = finished_params_changed(c.seed_set);
    EXPECT_EQ(d.changes, c.changes);
    EXPECT_EQ(d.unknown, c.unknown);
    if (d.changes.empty() && d.unknown.empty()) {
      EXPECT_EQ(finish_finished_run(), 0);
      for (const char* f : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "error.tmp"})
        EXPECT_FALSE(file_exists(w.dir, f)) << f;
      // The records and the completion record stand as they were.
      const auto after = files_now();
      for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].first;
        if (name == "finished.dat" || name == "data0.dat" || name == "error.dat") {
          EXPECT_EQ(after[i], files[i]);
        }
      }
    } else {
      EXPECT_TRUE(files_now() == files);
    }
    EXPECT_EQ(log_messages(w.log()), c.log);
  }
  set_defaults();
  OUTPUT = 3;
}

// Outputs and copies take regular files only: a FIFO or a device in the place of an output is
// refused with a log line at once (opening a FIFO that nobody reads used to hang the start).
TEST(Checkpoint, OutputsMustBeRegularFiles) {
  OUTPUT = 3;
  struct Case {
    const char* what;
    std::function<int()> act;
  };
  const Case cases[] = {
      {"an output that is a FIFO", [] { return open_outputs(); }},
      {"a copy into a FIFO", [] {
         write_file(".", "data0.tmp", "acc\n");
         return gw_cpfile("data0.tmp", "data0.dat", "w");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("cp");
    ASSERT_EQ(::mkfifo("data0.dat", 0644), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.act(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    close_outputs();
    const std::vector<std::string> msgs = log_messages(w.log());
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back(), "file error: cannot open \"data0.dat\": not a regular file");
    EXPECT_EQ(err, "file error: cannot open \"data0.dat\": not a regular file\n");
  }
}
