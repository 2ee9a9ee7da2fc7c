// Capture of the two data streams the per-step stages write ("error.dat" is captured through
// ErrFile of support/fixtures.h, so that a line not flushed by its writer can be told apart).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "run/runstate.h"
#include "support/fixtures.h"

// "data0.dat" and "data1.dat" are temporary streams while alive.
struct out_files {
  FILE* old0;
  FILE* old1;
  FILE* f0;
  FILE* f1;
  out_files() : old0(fp_data0), old1(fp_data1), f0(std::tmpfile()), f1(std::tmpfile()) {
    fp_data0 = f0;
    fp_data1 = f1;
  }
  ~out_files() {
    fp_data0 = old0;
    fp_data1 = old1;
    std::fclose(f0);
    std::fclose(f1);
  }
  static std::string read(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fseek(f, 0, SEEK_END);
    return s;
  }
  std::string data0() const { return read(f0); }
  std::string data1() const { return read(f1); }
};
