// Set-up shared by the unit tests: metallicity constants, stream capture in temporary or named
// files, and the random stream kept across a test. Reads and restores the run's globals.
#include "support/fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/zconst.h"

void set_zconsts() { set_zconst(); }

// ZZ is set before the recomputation, so the constants always match the metallicity stored in ZZ.
void set_metallicity(double Z) {
  ZZ = Z;
  set_zconsts();
}

void reset_at_metallicity(double Z) {
  // Resetting the parameters first keeps values set earlier in a test out of the recomputed
  // constants.
  set_defaults();
  set_metallicity(Z);
}

void set_conv_limits() { set_zconst(); }

std::string stream_text(FILE* f) {
  std::fflush(f);
  // Rewinds to read the whole capture, then seeks back to the end so later writes append rather
  // than overwrite.
  std::rewind(f);
  std::string s;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fseek(f, 0, SEEK_END);
  return s;
}

// A null slot means capturing fp_err. The stream that was in the slot is put back on destruction.
StreamCapture::StreamCapture(FILE** s) : slot(s != nullptr ? s : &fp_err), old(*slot), f(std::tmpfile()) {
  *slot = f;
}

StreamCapture::~StreamCapture() {
  *slot = old;
  std::fclose(f);
}

std::string StreamCapture::text() { return stream_text(f); }

std::string StreamCapture::flushed() const {
  std::string s;
  char buf[512];
  for (off_t at = 0;;) {
    // pread reads by file offset without flushing or moving the FILE position, so it returns only
    // text already written to the file.
    const ssize_t n = pread(fileno(f), buf, sizeof buf, at);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return s;
}

ErrFile::ErrFile() : old(fp_err) {
  char tmpl[] = "/tmp/binpop_err_XXXXXX";
  const int fd = mkstemp(tmpl);
  path = tmpl;
  // fp_err writes to the named file until destruction, when the previous stream is restored and
  // the file is unlinked.
  f = fdopen(fd, "w");
  fp_err = f;
}

ErrFile::~ErrFile() {
  fp_err = old;
  std::fclose(f);
  unlink(path.c_str());
}

// Reads the file by path without flushing, so text still buffered in f is missing. text() flushes
// first.
std::string ErrFile::unflushed() const {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ErrFile::text() const {
  std::fflush(f);
  return unflushed();
}

// Snapshots the four random-state globals so that draws made during a test are undone when it
// ends.
RandomKeep::RandomKeep() : idum_keep(idum), idum_run_keep(idum_run), iidd_keep(iidd), iidd_old_keep(iidd_old) {}

RandomKeep::~RandomKeep() {
  idum = idum_keep;
  idum_run = idum_run_keep;
  iidd = iidd_keep;
  iidd_old = iidd_old_keep;
}
