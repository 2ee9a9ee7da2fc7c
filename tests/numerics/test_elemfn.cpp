// Tests of the program's own exp, log, log10 and pow: the special cases of IEEE 754 and C,
// exact results, the two halves of pow against the whole, and a digest of their results on
// about a million fixed arguments each, which must be the same on every host (the accuracy
// against correctly rounded values is tests/mpfr).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "numerics/elemfn.h"
#include "support/sha256.h"

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
// Same value and same sign (zeros), or both NaN.
bool same(double a, double b) { return (a != a && b != b) || bits(a) == bits(b); }

TEST(OwnPow, SpecialCasesOfIeeeAndC) {
  struct Case { double x, y, want; };
  const Case cases[] = {
      {NaN, 0.0, 1.0},    {NaN, -0.0, 1.0},  {1.0, NaN, 1.0},    {1.0, INF, 1.0},     {1.0, -3.5, 1.0},
      {-1.0, INF, 1.0},   {-1.0, -INF, 1.0}, {NaN, 2.0, NaN},    {2.0, NaN, NaN},     {-1.0, NaN, NaN},
      {0.5, INF, 0.0},    {0.5, -INF, INF},  {2.0, INF, INF},    {2.0, -INF, 0.0},    {-0.5, INF, 0.0},
      {-2.0, -INF, 0.0},  {0.0, INF, 0.0},   {-0.0, -INF, INF},  {INF, 0.5, INF},     {INF, -0.5, 0.0},
      {-INF, 3.0, -INF},  {-INF, 2.0, INF},  {-INF, 2.5, INF},   {-INF, -3.0, -0.0},  {-INF, -2.0, 0.0},
      {0.0, 3.0, 0.0},    {-0.0, 3.0, -0.0}, {-0.0, 2.0, 0.0},   {-0.0, 0.5, 0.0},    {0.0, -3.0, INF},
      {-0.0, -3.0, -INF}, {-0.0, -2.0, INF}, {-0.0, -0.5, INF},  {-2.0, 0.5, NaN},    {-8.0, 1.0 / 3.0, NaN},
      {-2.0, 3.0, -8.0},  {-2.0, 4.0, 16.0}, {-2.0, -3.0, -0.125}, {-3.0, 0x1p53, INF}, {-3.0, 0x1p64, INF},
      {-1.0, 0x1p64, 1.0}, {-1.0, 0x1p53 + 1.0 + 1.0, 1.0},       {-1.0, 9007199254740991.0, -1.0},
      {0.5, 0x1p64, 0.0}, {0.5, -0x1p70, INF}, {2.0, 1024.0, INF}, {2.0, -1074.0, 0x1p-1074},
      {2.0, -1075.0, 0.0}, {-2.0, -1075.0, -0.0}, {2.0, 1023.0, 0x1p1023}, {10.0, 308.5, INF},
      {0x1p-1074, 0.5, 0x1p-537}, {0x1p-1074, -1.0, INF}, {0x1p-1060, 2.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same(bp_pow(c.x, c.y), c.want)) << c.x << " ^ " << c.y << " = " << bp_pow(c.x, c.y);
    EXPECT_TRUE(same(bp_powexp(bp_powlog(c.x), c.y), c.want)) << "halves " << c.x << " ^ " << c.y;
  }
}

TEST(OwnPow, ExactPowersAndIntegerExponentsAreExact) {
  struct Case { double x, y, want; };
  const Case cases[] = {{2.0, 10.0, 1024.0}, {3.0, 5.0, 243.0},     {10.0, 15.0, 1e15},     {10.0, 22.0, 1e22},
                        {0.5, -9.0, 512.0},  {4.0, 0.5, 2.0},      {16.0, 0.25, 2.0},      {8.0, 1.0 / 3.0, 2.0},
                        {1e-4, 0.5, 1e-2},   {2.25, 1.5, 3.375},   {-1.5, 3.0, -3.375},    {1.1, 2.0, 1.1 * 1.1},
                        {7.0, -1.0, 1.0 / 7.0}, {-7.0, 1.0, -7.0}, {0.1, 1.0, 0.1},       {49.0, -0.5, 1.0 / 7.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(bp_pow(c.x, c.y), c.want) << c.x << " ^ " << c.y;
    EXPECT_EQ(bp_powexp(bp_powlog(c.x), c.y), c.want) << c.x << " ^ " << c.y;
  }
}

TEST(OwnExpLog, SpecialCasesAndExactValues) {
  struct Case { double x, want; };
  const Case exps[] = {{0.0, 1.0},  {-0.0, 1.0},          {INF, INF},      {-INF, 0.0},         {NaN, NaN},
                       {710.0, INF}, {-746.0, 0.0},        {1e-300, 1.0},   {-1e-300, 1.0},      {709.0, 0x1.d422d2be5dc9bp+1022},
                       {-745.0, 0x1p-1074}, {1.0, 0x1.5bf0a8b145769p+1}};
  for (const Case& c : exps) EXPECT_TRUE(same(bp_exp(c.x), c.want)) << "exp " << c.x << " = " << bp_exp(c.x);
  const Case logs[] = {{1.0, 0.0},      {0.0, -INF},   {-0.0, -INF},    {INF, INF},        {-1.0, NaN},
                       {-INF, NaN},     {NaN, NaN},    {0x1p-1074, -0x1.74385446d71c3p+9}, {0x1p1023, 0x1.628b76e3a7b61p+9},
                       {2.0, 0x1.62e42fefa39efp-1}, {0x1.0000000000001p+0, 0x1.fffffffffffffp-53},
                       {0x1.fffffffffffffp-1, -0x1p-53}};
  for (const Case& c : logs) EXPECT_TRUE(same(bp_log(c.x), c.want)) << "log " << c.x << " = " << bp_log(c.x);
  for (int k = -307; k <= 308; ++k) {
    const double x = std::stod("1e" + std::to_string(k));  // the nearest double to 10^k
    if (k >= 0 && k <= 22) {
      EXPECT_EQ(bp_log10(x), static_cast<double>(k)) << k;  // 10^k exact
    }
    EXPECT_NEAR(bp_log10(x), k, 1e-15 * (1 + std::abs(k))) << k;
  }
  EXPECT_TRUE(same(bp_log10(0.0), -INF));
  EXPECT_TRUE(same(bp_log10(-2.0), NaN));
  EXPECT_TRUE(same(bp_log10(INF), INF));
}

// Invalid operations give one fixed NaN, not a host's own default NaN.
TEST(OwnPow, InvalidResultsAreOneFixedNaN) {
  EXPECT_EQ(bits(bp_pow(-2.0, 0.5)), 0x7ff8000000000000ULL);
  EXPECT_EQ(bits(bp_log(-1.0)), 0x7ff8000000000000ULL);
  EXPECT_EQ(bits(bp_log10(-1.0)), 0x7ff8000000000000ULL);
}

// Fixed arguments from a 64-bit linear congruential stream, built by exact operations only.
struct Stream {
  std::uint64_t s;
  std::uint64_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return s;
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
  double uniform(double a, double b) { return a + (b - a) * unit(); }
};
// Any double of a binary exponent in [emin, emax], random mantissa and sign as asked.
double random_double(Stream& g, int emin, int emax, bool negative) {
  const std::uint64_t e = static_cast<std::uint64_t>(emin + 1023) + g.next() % static_cast<std::uint64_t>(emax - emin + 1);
  return from_bits((negative ? 1ULL << 63 : 0) | e << 52 | (g.next() & 0x000fffffffffffffULL));
}

void put(std::string& out, double r) {
  std::uint64_t b = bits(r);
  if (r != r) b = 0x7ff8000000000000ULL;  // a NaN's payload is not the point here
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((b >> (8 * k)) & 0xff));
}

constexpr int DIGEST_N = 1 << 20;

// The results' bits on about a million fixed arguments per function: the same on every host,
// with or without the C library's FMA builds (they are not called), on every architecture.
TEST(OwnElementaryFunctions, DigestOfAMillionResultsEach) {
  struct Want { const char* name; const char* sha256; };
  const Want want[] = {
      {"exp", "e9801d0f13259eb1386ff1e15d4695a8cae9e5f1368084b4dc43e8b0aaecd1fc"},
      {"log", "6f0ea51ee065664d6610f1a7346929b00cc4512781f38e54d1cf9fee0cfb3f01"},
      {"log10", "aa01ecfed8d31ad1747e401cef3b27ee82e7cd6b663a4eb2ae271741384c373e"},
      {"pow", "20a1b6aa019639bc6dd9b1f47927b8944c963a2f2af3fd33d2b053e3eaf425a6"},
  };
  for (int f = 0; f < 4; ++f) {
    Stream g{0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(f)};
    std::string out;
    out.reserve(8 * DIGEST_N);
    for (int i = 0; i < DIGEST_N; ++i) {
      double r = 0;
      switch (f) {
        case 0:
          r = bp_exp(i % 4 == 0 ? random_double(g, -1074, 10, g.next() & 1) : g.uniform(-746.0, 710.0));
          break;
        case 1:
          r = bp_log(i % 4 == 0 ? 1.0 + g.uniform(-0x1p-6, 0x1p-6) : random_double(g, -1074, 1023, false));
          break;
        case 2:
          r = bp_log10(i % 4 == 0 ? 1.0 + g.uniform(-0x1p-6, 0x1p-6) : random_double(g, -1074, 1023, false));
          break;
        default: {
          const double x = i % 5 == 0 ? -random_double(g, -20, 20, false) : random_double(g, -30, 30, false);
          double y = g.uniform(-12.0, 12.0);
          if (i % 3 == 0) y = static_cast<double>(static_cast<int>(y));
          if (i % 7 == 0) y = static_cast<double>(static_cast<int>(2.0 * y)) * 0.5;
          r = bp_pow(x, y);
          if (i % 2) {  // the halves must give the very same bits
            const double h = bp_powexp(bp_powlog(x), y);
            if (bits(h) != bits(r)) ADD_FAILURE() << "halves differ at " << x << " ^ " << y;
          }
        }
      }
      put(out, r);
    }
    EXPECT_EQ(sha256_hex(out), want[f].sha256) << want[f].name;
  }
}

}  // namespace
