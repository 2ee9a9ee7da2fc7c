// Remembered powers: the fitting formulae raise the same masses to the same fitted exponents
// over and over (every sub-step trial and every derivative probe of a star of fixed initial
// mass), so x^y is kept in a direct-mapped table keyed by the exact bits of x and y. A value
// found is the one the own pow (numerics/elemfn.h) gave for those bits, so results do not
// depend on the table.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include "numerics/elemfn.h"

constexpr int POWM_BITS = 13;

struct powm_slot {
  std::uint64_t x = 0;  // bits of the base
  std::uint64_t y = 0;  // bits of the exponent
  double r = 1.0;       // pow(x, y); the empty slot holds pow(+0, +0) = 1
};

extern powm_slot powm_table[1 << POWM_BITS];

// bp_pow(x, y), remembered in the slot of (x, y).
double powm_fill(double x, double y, powm_slot& s);

inline double powm(double x, double y) {
  // Known exponents whose power is one or no operation, and powers of constants that the
  // compiler may fold: bp_pow directly (folded or not, the same IEEE operations and bits).
  if (__builtin_constant_p(y) && (y == 2.0 || y == 1.0 || y == 0.0 || y == -1.0)) return bp_pow(x, y);
  if (__builtin_constant_p(x) && __builtin_constant_p(y)) return bp_pow(x, y);
  std::uint64_t bx, by;
  std::memcpy(&bx, &x, sizeof bx);
  std::memcpy(&by, &y, sizeof by);
  const std::uint64_t h = bx * 0x9E3779B97F4A7C15ULL ^ (by * 0xC2B2AE3D27D4EB4FULL + (by >> 29));
  powm_slot& s = powm_table[h >> (64 - POWM_BITS)];
  if (s.x == bx && s.y == by) return s.r;
  return powm_fill(x, y, s);
}
