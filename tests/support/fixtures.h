// Set-up shared by the unit tests: the metallicity constants made as the run makes them, a run
// stream ("error.dat" or a data file) captured in a temporary or named file while an object
// lives, and the random stream kept across a test.
#pragma once

#include <cstdio>
#include <string>

// The start-up sequence of the physics at the current ZZ (set_zconst, as the run makes it).
void set_zconsts();
// ZZ = Z, then set_zconsts().
void set_metallicity(double Z);
// Every parameter at its default (set_defaults()), then set_metallicity(Z).
void reset_at_metallicity(double Z);
// The same, for the tests that need only the convective-envelope mass limits.
void set_conv_limits();

// Everything written to f so far: flushed, read from the start, and left at the end so that
// later lines are added after it.
std::string stream_text(FILE* f);

// A temporary file stands in for one of the run's streams (by default "error.dat") while alive;
// the stream's previous value is put back at the end.
struct StreamCapture {
  FILE** slot;
  FILE* old;
  FILE* f;
  explicit StreamCapture(FILE** s = nullptr);
  ~StreamCapture();
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  // Everything written so far (the stream flushed first).
  std::string text();
  // What has reached the file itself, without flushing the stream: the flushed lines only.
  std::string flushed() const;
};

// "error.dat" is a fresh named file while alive, read back by its path, so that a line still in
// the stream's buffer (not flushed by its writer) is not yet seen.
struct ErrFile {
  FILE* old;
  FILE* f;
  std::string path;
  ErrFile();
  ~ErrFile();
  ErrFile(const ErrFile&) = delete;
  ErrFile& operator=(const ErrFile&) = delete;
  // What reached the file without a flush by the test.
  std::string unflushed() const;
  // Everything written so far (the stream flushed first).
  std::string text() const;
};

// The random stream (idum, idum_run, iidd, iidd_old) as it was at construction, put back at
// destruction: a fixture member keeps it across SetUp, the test and TearDown.
struct RandomKeep {
  int idum_keep, idum_run_keep;
  long long iidd_keep, iidd_old_keep;
  RandomKeep();
  ~RandomKeep();
  RandomKeep(const RandomKeep&) = delete;
  RandomKeep& operator=(const RandomKeep&) = delete;
};
