// Tests of the circular functions on every host: the special values, and a digest of every
// result bit on a million fixed arguments each, which CI compares across hosts (x86-64 with and
// without the C library's FMA builds). Their accuracy: tests/mpfr/test_trig_mpfr.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "numerics/trig.h"
#include "support/sha256.h"
#include "support/trig_args.h"

namespace {

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

TEST(Trig, SpecialValues) {
  const double inf = INFINITY, nan = std::nan("");
  const double half_pi = 0x1.921fb54442d18p+0, pi = 0x1.921fb54442d18p+1;
  struct Case { const char* what; double got, want; };
  const Case cases[] = {
      {"sin(+0)", bp_sin(0.0), 0.0},           {"sin(-0)", bp_sin(-0.0), -0.0},
      {"cos(0)", bp_cos(0.0), 1.0},            {"tan(-0)", bp_tan(-0.0), -0.0},
      {"tan(2^-1074)", bp_tan(0x1p-1074), 0x1p-1074},
      {"atan(-0)", bp_atan(-0.0), -0.0},       {"atan(inf)", bp_atan(inf), half_pi},
      {"atan(-inf)", bp_atan(-inf), -half_pi}, {"asin(1)", bp_asin(1.0), half_pi},
      {"asin(-1)", bp_asin(-1.0), -half_pi},   {"asin(-0)", bp_asin(-0.0), -0.0},
      {"acos(1)", bp_acos(1.0), 0.0},          {"acos(-1)", bp_acos(-1.0), pi},
      {"acos(0)", bp_acos(0.0), half_pi},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.got), bits(c.want)) << c.what;
  // Invalid arguments and NaN give the one positive quiet NaN on every host.
  const double invalid[] = {bp_sin(inf),  bp_cos(-inf),  bp_tan(inf),    bp_sin(nan), bp_sin(-nan), bp_atan(nan),
                            bp_asin(2.0), bp_asin(-1.5), bp_acos(1.0000000000000002), bp_acos(-inf), bp_acos(nan)};
  for (const double r : invalid) EXPECT_EQ(bits(r), 0x7ff8000000000000ULL);
}

// Every bit of every result; a host whose functions round differently anywhere fails here.
TEST(Trig, DigestOfAMillionResultsEach) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(trig_args::N_FNS) * trig_args::N_ARGS * 8u);
  for (int k = 0; k < trig_args::N_FNS; ++k)
    for (const double x : trig_args::arguments(k, trig_args::fns[k].unit_range)) {
      const std::uint64_t b = bits(trig_args::fns[k].own(x));
      for (int i = 0; i < 8; ++i) bytes += static_cast<char>(b >> (8 * i) & 0xff);
    }
  EXPECT_EQ(sha256_hex(bytes), "9c996dcd1f82f5d319fafff41c5d1de173996bc15cc382c163cf7d87c9cacd10");
}

}  // namespace
