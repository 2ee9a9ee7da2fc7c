// Accuracy of the program's own exp, log, log10 and pow against MPFR's correctly rounded values:
// over a million arguments each in the ranges the physics uses (and beyond, to the overflow and
// underflow edges), and a table of hard cases. Every result must be within 1 ulp, i.e. one of
// the two doubles around the exact value; the share that is the correctly rounded one is
// printed. MPFR is linked into this test only, never into the program.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "numerics/elemfn.h"

namespace {

enum Fn { EXP, LOG, LOG10, POW };
const char* fn_name[] = {"exp", "log", "log10", "pow"};

double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

double own(Fn f, double x, double y) {
  switch (f) {
    case EXP: return bp_exp(x);
    case LOG: return bp_log(x);
    case LOG10: return bp_log10(x);
    default: return bp_pow(x, y);
  }
}

// Exact value to 160 bits (far more than any double needs to be rounded right).
struct Exact {
  mpfr_t v, a, b;
  Exact() { mpfr_inits2(160, v, a, b, static_cast<mpfr_ptr>(nullptr)); }
  ~Exact() { mpfr_clears(v, a, b, static_cast<mpfr_ptr>(nullptr)); }
  void eval(Fn f, double x, double y) {
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    switch (f) {
      case EXP: mpfr_exp(v, a, MPFR_RNDN); break;
      case LOG: mpfr_log(v, a, MPFR_RNDN); break;
      case LOG10: mpfr_log10(v, a, MPFR_RNDN); break;
      default: mpfr_pow(v, a, b, MPFR_RNDN);
    }
  }
};

struct Tally {
  long n = 0, rounded = 0, bad = 0;
  double worst = 0;  // largest error in ulps of the exact value's binade
  double wx = 0, wy = 0;
};

// Checks one result: correctly rounded, or the other double next to the exact value.
void check(Fn f, double x, double y, Exact& e, Tally& t) {
  const double got = own(f, x, y);
  e.eval(f, x, y);
  ++t.n;
  const double near = mpfr_get_d(e.v, MPFR_RNDN);  // correctly rounded, subnormals included
  if (got == near || (got != got && near != near)) {
    ++t.rounded;
    return;
  }
  const double down = mpfr_get_d(e.v, MPFR_RNDD), up = mpfr_get_d(e.v, MPFR_RNDU);
  const bool faithful = got == down || got == up;
  // error in ulps of the exact value's binade (the subnormal ulp below 2^-1022)
  double err = 1e9;
  if (std::isfinite(near) && std::isfinite(got)) {
    int ex;
    std::frexp(near != 0 ? near : 0x1p-1074, &ex);
    const double ulp = std::ldexp(1.0, ex - 53 < -1074 ? -1074 : ex - 53);
    mpfr_t d;
    mpfr_init2(d, 160);
    mpfr_set_d(d, got, MPFR_RNDN);
    mpfr_sub(d, d, e.v, MPFR_RNDN);
    err = std::fabs(mpfr_get_d(d, MPFR_RNDN)) / ulp;
    mpfr_clear(d);
  }
  if (err > t.worst) {
    t.worst = err;
    t.wx = x;
    t.wy = y;
  }
  if (!faithful && ++t.bad <= 10) ADD_FAILURE() << fn_name[f] << "(" << std::hexfloat << x << ", " << y << ") = " << got
                                                << ", exact rounds to " << near << std::defaultfloat;
}

void report(Fn f, const char* what, const Tally& t) {
  std::printf("%-6s %-28s %8ld args: %.4f %% correctly rounded, largest error %.3f ulp at (%a, %a)\n", fn_name[f],
              what, t.n, 100.0 * t.rounded / t.n, t.worst, t.wx, t.wy);
  EXPECT_EQ(t.bad, 0) << fn_name[f] << " " << what;
}

struct Stream {
  std::uint64_t s;
  std::uint64_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return s;
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double uniform(double a, double b) { return a + (b - a) * unit(); }
  double log_uniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
};

#ifdef BINPOP_GOLDEN_SMALL
constexpr long N = 1L << 16;  // the sanitizer build: a smaller sample
#else
constexpr long N = 1L << 20;
#endif

TEST(OwnFunctionsAgainstMpfr, ExpOverItsRanges) {
  Exact e;
  Stream g{11};
  Tally phys, full;
  for (long i = 0; i < N / 2; ++i) check(EXP, g.uniform(-60.0, 60.0), 0, e, phys);
  for (long i = 0; i < N / 2; ++i) check(EXP, g.uniform(-745.2, 709.78), 0, e, full);
  report(EXP, "[-60, 60]", phys);
  report(EXP, "[-745.2, 709.78]", full);
}

TEST(OwnFunctionsAgainstMpfr, LogAndLog10OverTheirRanges) {
  Exact e;
  for (Fn f : {LOG, LOG10}) {
    Stream g{static_cast<std::uint64_t>(20 + f)};
    Tally phys, near1, full;
    for (long i = 0; i < N / 2; ++i) check(f, g.log_uniform(1e-8, 1e12), 0, e, phys);
    for (long i = 0; i < N / 4; ++i) check(f, 1.0 + g.uniform(-0x1p-5, 0x1p-5) * std::ldexp(1.0, -static_cast<int>(g.next() % 40)), 0, e, near1);
    for (long i = 0; i < N / 4; ++i) {
      const std::uint64_t b = g.next() % 0x7ff0000000000000ULL;  // every positive finite double
      check(f, from_bits(b == 0 ? 1 : b), 0, e, full);
    }
    report(f, "[1e-8, 1e12]", phys);
    report(f, "1 + 2^-5 .. 1 + 2^-45", near1);
    report(f, "every positive double", full);
  }
}

TEST(OwnFunctionsAgainstMpfr, PowOverItsRanges) {
  Exact e;
  Stream g{31};
  Tally phys, ints, near1, edges, neg;
  for (long i = 0; i < N / 2; ++i) check(POW, g.log_uniform(1e-6, 1e8), g.uniform(-8.0, 8.0), e, phys);
  for (long i = 0; i < N / 8; ++i) {
    const double y = static_cast<double>(static_cast<int>(g.uniform(-20.0, 20.0)));
    check(POW, g.log_uniform(1e-6, 1e8), (i & 1) ? y : y + 0.5, e, ints);
  }
  for (long i = 0; i < N / 8; ++i)
    check(POW, 1.0 + g.uniform(-1e-3, 1e-3) * std::ldexp(1.0, -static_cast<int>(g.next() % 40)),
          g.uniform(-1e6, 1e6), e, near1);
  for (long i = 0; i < N / 8; ++i) {  // results near the overflow and underflow edges
    const double x = g.log_uniform(1e-300, 1e300);
    const double target = (i & 1) ? g.uniform(700.0, 709.78) : g.uniform(-745.1, -700.0);
    check(POW, x, target / std::log(x), e, edges);
  }
  for (long i = 0; i < N / 8; ++i) {
    const double y = static_cast<double>(static_cast<int>(g.uniform(-40.0, 40.0)));
    check(POW, -g.log_uniform(1e-4, 1e4), y, e, neg);
  }
  report(POW, "x in [1e-6, 1e8], y in [-8, 8]", phys);
  report(POW, "integer and half-integer y", ints);
  report(POW, "x near 1, |y| up to 1e6", near1);
  report(POW, "overflow and underflow edges", edges);
  report(POW, "negative x, integer y", neg);
}

TEST(OwnFunctionsAgainstMpfr, HardCases) {
  Exact e;
  Tally t;
  const double xs[] = {0x1p-1074, 0x1p-1073, 0x1.fffffffffffffp-1023, 0x1p-1022, 0x1.0000000000001p-1022,
                       1e-300, 1e-10, 0.5, 0x1.fffffffffffffp-1, 0x1.ffffffffffffep-1, 1.0, 0x1.0000000000001p+0,
                       0x1.0000000000002p+0, 1.0 + 0x1p-30, 1.0 - 0x1p-30, 1.5, 2.0, 2.718281828459045, 3.0, 10.0,
                       3.4977781521121387, 1e10, 1e300, 0x1.fffffffffffffp+1023};
  for (const double x : xs) {
    check(LOG, x, 0, e, t);
    check(LOG10, x, 0, e, t);
  }
  const double es[] = {709.782712893384, 709.78271289338397, 709.7, -708.3964185322641, -708.39641853226408,
                       -708.4, -745.1332191019411, -745.13321910194122, -744.44007192138126, -720.5,
                       1e-17, -1e-17, 0x1p-1074, -0x1p-1074, 0.5, -0.5, 1.0, 0x1.62e42fefa39efp-1, -0x1.62e42fefa39efp-1,
                       0x1.62e42fefa39efp-8, 100.0, -100.0};
  for (const double x : es) check(EXP, x, 0, e, t);
  const double ys[] = {0.4, 0.5, -0.5, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 16.0, 17.0, -1.0, -2.0, -3.0, 1.0 / 3.0,
                       0.25, 2.5, -2.5, 1e-300, -1e-300, 1e10, -1e10, 1023.0, -1074.0, 0x1p62, -0x1p62};
  const double bases[] = {3.4977781521121387, 0.5, 2.0, 10.0, 0.1, 1.0 + 0x1p-52, 1.0 - 0x1p-53, 1e-300, 1e300,
                          0x1p-1074, 0x1.fffffffffffffp+1023, -2.0, -0.5, -3.0, -1.0 - 0x1p-52, 1.4142135623730951};
  for (const double x : bases)
    for (const double y : ys) check(POW, x, y, e, t);
  report(POW, "hard cases (all four)", t);
}

}  // namespace
