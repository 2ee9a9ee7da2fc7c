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
  StreamCapture c0{&fp_data0};
  StreamCapture c1{&fp_data1};
  std::string data0() { return c0.text(); }
  std::string data1() { return c1.text(); }
};
