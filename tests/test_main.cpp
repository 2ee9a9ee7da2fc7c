// The entry point of every test program: first the program's own floating-point environment,
// as binpop_main sets it (the BOINC library's load-time constructor switches on flush-to-zero
// and denormals-are-zero), so the physics is tested as it runs; then GoogleTest.
#include <gtest/gtest.h>

#include "numerics/fpenv.h"

int main(int argc, char** argv) {
  set_fp_env();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
