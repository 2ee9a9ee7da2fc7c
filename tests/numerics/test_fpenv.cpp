// Tests of the start-up floating-point environment: whatever a library's constructor or an
// earlier call left (flush-to-zero, denormals-are-zero, another rounding mode), the physics
// then runs with IEEE round to nearest and subnormals kept.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>

#include "numerics/fpenv.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

// Switches on what the libraries' builds may switch on: flush-to-zero and denormals-are-zero
// (x86-64), flush-to-zero (aarch64); and rounding upward.
void spoil_fp_env() {
  std::fesetround(FE_UPWARD);
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(_mm_getcsr() | 0x8040);
#elif defined(__aarch64__)
  std::uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= std::uint64_t{1} << 24;
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
}

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

TEST(FpEnv, RoundToNearestWithSubnormalsKept) {
  spoil_fp_env();
  set_fp_env();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  volatile double one = 1.0, tiny = 0x1p-60, least_normal = 0x1p-1022, sub = 0x1p-1070;
  // Compared by their bits: with denormals-are-zero a comparison itself takes a subnormal as 0.
  EXPECT_EQ(bits(one + tiny), bits(1.0));                   // not rounded upward
  EXPECT_EQ(bits(least_normal * 0.5), bits(0x1p-1023));     // a subnormal result is not flushed
  EXPECT_EQ(bits(sub * 4.0), bits(0x1p-1068));              // a subnormal operand is not taken as 0
  EXPECT_EQ(bits(least_normal - 0x1.0000000000001p-1022), bits(-0x1p-1074));  // gradual underflow
}

}  // namespace
