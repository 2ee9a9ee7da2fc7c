// The memo of powers: a remembered value is the one the power function gave for exactly those
// bits of base and exponent, so signed zeros, not-a-number operands and two operand pairs that
// share a slot never get each other's value; and it is bp_pow's, whether the power, or only
// its base's logarithm, was remembered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/elemfn.h"
#include "numerics/powmemo.h"

namespace {

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A value the compiler cannot see through, so that powm takes its table and not the
// compiler's own power of two constants.
double opaque(double v) {
  volatile double t = v;
  return t;
}

// The power as powm's filling computes it, in a slot outside the table.
double fresh_pow(double x, double y) {
  powm_slot scratch;
  return powm_fill(x, y, scratch);
}

// powm's value, first and remembered, has the bits of the power itself (NaN as NaN).
void expect_same_bits(double x0, double y0) {
  const double x = opaque(x0), y = opaque(y0);
  const double want = fresh_pow(x, y);
  for (int pass = 0; pass < 2; pass++) {
    const double got = powm(x, y);
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << x << "^" << y << " pass " << pass;
    else
      EXPECT_EQ(bits(got), bits(want)) << x << "^" << y << " pass " << pass;
  }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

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

TEST(Powm, SignedZerosAndNonFiniteOperandsKeepTheirOwnValues) {
  struct Case { double x, y; };
  const Case cases[] = {
      {0.0, 0.0},  // the empty slot's own key: pow(+0, +0) = 1
      {0.0, -1.0}, {-0.0, -1.0},   // +inf and -inf
      {0.0, 3.0},  {-0.0, 3.0},    // +0 and -0
      {0.0, 0.5},  {-0.0, 0.5},    // +0 both
      {0.0, -0.5}, {-0.0, -0.5},   // +inf both
      {2.0, 0.0},  {2.0, -0.0},    // 1 both
      {NaN, 2.5},  {2.5, NaN},     // NaN
      {1.0, NaN},  {NaN, 0.0},     // 1 (pow's special cases)
      {inf, -2.5}, {-inf, 3.0}, {-8.0, 1.0 / 3.0}, {-2.0, 3.0},
  };
  // Each pair twice in a row and after all the others: the zeros of either sign and the NaNs
  // are told apart by their bits.
  for (const Case& c : cases) expect_same_bits(c.x, c.y);
  for (const Case& c : cases) expect_same_bits(c.x, c.y);
}

TEST(Powm, TwoPairsInOneSlotTakeTheSlotInTurn) {
  // Find a second pair that lands in the slot of the first: the slot whose key the first call
  // wrote is the one a later call overwrites.
  const double x1 = opaque(1.7), y1 = opaque(0.31);
  powm(x1, y1);
  powm_slot* slot = nullptr;
  for (powm_slot& s : powm_table)
    if (s.x == bits(x1) && s.y == bits(y1)) slot = &s;
  ASSERT_NE(slot, nullptr);
  double y2 = 0.0;
  const double x2 = opaque(3.3);
  for (int k = 1; k < 2000000 && y2 == 0.0; k++) {
    const double y = opaque(1e-4 * k);
    powm(x2, y);
    if (slot->x == bits(x2) && slot->y == bits(y)) y2 = y;
  }
  ASSERT_NE(y2, 0.0) << "no second pair found for the slot";
  for (int round = 0; round < 3; round++) {
    EXPECT_EQ(bits(powm(x1, y1)), bits(fresh_pow(x1, y1)));
    EXPECT_EQ(bits(powm(x2, y2)), bits(fresh_pow(x2, y2)));
  }
  EXPECT_NE(powm(x1, y1), powm(x2, y2));
}
