// Tests of the remembered powers: powm gives bp_pow's bits whether the power, or only its
// base's logarithm, was remembered, replaced by a colliding entry, or never seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/elemfn.h"
#include "numerics/powmemo.h"

namespace {

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

TEST(Powm, SameBitsAsThePowerItself) {
  // 3000 bases, each to eight exponents (integer, half-integer and fitted ones) twice over:
  // first calls fill both tables, repeated ones find the power, and the tables' collisions
  // replace entries in between.
  const double ys[] = {0.4, -2.5, 3.0, 1.0 / 3.0, 6.0, -0.75, 2.2, 0.5};
  std::uint64_t s = 7;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3000; ++i) {
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      const double x = 0.05 + 200.0 * static_cast<double>(s >> 11) * 0x1p-53;
      for (const double y : ys) {
        const double got = powm(x, y), want = bp_pow(x, y);
        ASSERT_EQ(bits(got), bits(want)) << x << " ^ " << y << " pass " << pass;
      }
    }
  }
}

TEST(Powm, SpecialCasesAsThePowerItself) {
  const double inf = std::numeric_limits<double>::infinity();
  const double xs[] = {0.0, -0.0, -2.0, -0.5, 1.0, -1.0, inf, -inf, 0x1p-1074, 1e-310, 1e300};
  const double ys[] = {0.0, 1.0, 2.0, -1.0, 3.0, -3.0, 0.5, -0.5, 1e10, -1e10, inf, -inf};
  for (int pass = 0; pass < 2; ++pass)
    for (const double x : xs)
      for (const double y : ys) {
        volatile double vy = y;  // not known while compiling
        EXPECT_EQ(bits(powm(x, vy)), bits(bp_pow(x, y))) << x << " ^ " << y;
      }
}

}  // namespace
