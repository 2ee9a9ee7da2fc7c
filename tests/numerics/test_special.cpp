// Tests of ln Gamma, the incomplete gamma functions P and Q against closed forms, the error
// function built on them, the normal root function, and their fatal exits.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/special.h"
#include "numerics/special_detail.h"
#include "support/subprocess.h"

namespace {

// Each expected value is checked within 2e-10 times (1 + |want|), so the bound is 2e-10 for x = 1
// and about 7.2e-8 for x = 100, where want is about 359.13.
TEST(LnGamma, KnownValues) {
  struct Case { double x, want; };
  const Case cases[] = {{1.0, 0.0},
                        {2.0, 0.0},
                        {0.5, 0.57236494292470008},   // ln sqrt(pi)
                        {3.5, 1.2009736023470743},    // ln(15 sqrt(pi) / 8)
                        {10.0, 12.801827480081469},   // ln 9!
                        {100.0, 359.13420536957540}};
  for (const Case& c : cases) EXPECT_NEAR(ln_gamma(c.x), c.want, 2e-10 * (1.0 + std::fabs(c.want))) << c.x;
}

TEST(Gammp, ClosedForms) {
  const double xs[] = {0.01, 0.3, 1.0, 1.9, 2.5, 7.0, 30.0};
  for (const double x : xs) {
    // P(1, x) equals 1 - e^-x, and its bound is relative to that value, so x = 0.01 is held as
    // tightly as x = 30.
    EXPECT_NEAR(gammp(1.0, x), 1.0 - std::exp(-x), 3e-7 * (1.0 - std::exp(-x))) << x;
    // Q(2, x) equals (1 + x) e^-x; the added 1e-300 keeps the bound above zero.
    EXPECT_NEAR(gammq(2.0, x), (1.0 + x) * std::exp(-x), 3e-7 * (1.0 + x) * std::exp(-x) + 1e-300) << x;
    // P(1/2, x) equals erf(sqrt x); the bound is absolute.
    EXPECT_NEAR(gammp(0.5, x), std::erf(std::sqrt(x)), 3e-7) << x;
    // P and Q for the same a must sum to 1 within 1e-15 on every x in the list.
    EXPECT_NEAR(gammp(3.0, x) + gammq(3.0, x), 1.0, 1e-15) << x;
  }
  // Q(3, 2) is e^-2 (1 + 2 + 2^2/2) = 5e^-2, so P(3, 2) is 1 - 5e^-2.
  EXPECT_NEAR(gammp(3.0, 2.0), 1.0 - 5.0 * std::exp(-2.0), 1e-7);
}

TEST(Gammp, ZeroArgumentIsZero) {
  for (const double a : {0.5, 1.0, 4.0, 50.0}) {
    EXPECT_EQ(gammp(a, 0.0), 0.0);
    EXPECT_EQ(gammq(a, 0.0), 1.0);
  }
}

TEST(GserGcf, OutputsAndLnGammaOfA) {
  // Both outputs start at -1, so the checks below show that gser and gcf wrote them.
  double g = -1.0, gln = -1.0;
  gser(&g, 2.0, 0.0, &gln);
  EXPECT_EQ(g, 0.0);
  // ln Gamma(2) is ln 1! = 0.
  EXPECT_NEAR(gln, 0.0, 1e-10);
  gcf(&g, 2.0, 5.0, &gln);
  // Q(2, 5) is (1 + 5) e^-5 = 6e^-5.
  EXPECT_NEAR(g, 6.0 * std::exp(-5.0), 1e-7 * 6.0 * std::exp(-5.0));
}

TEST(ErrorFunction, KnownValuesAndOddness) {
  struct Case { double x, want; };
  const Case cases[] = {{0.0, 0.0},
                        {0.1, 0.11246291601828489},
                        {0.5, 0.52049987781304654},
                        {1.0, 0.84270079294971487},
                        {2.0, 0.99532226501895273},
                        {3.0, 0.99997790950300141},
                        {30.0, 1.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(error_function(c.x), c.want, 3e-7 * c.want) << c.x;
    // Exact equality: negating x must flip the sign of every bit-identical result.
    EXPECT_EQ(error_function(-c.x), -error_function(c.x)) << c.x;
  }
  EXPECT_EQ(error_function(0.0), 0.0);
}

TEST(NormalCdfRoot, ValuesAndZero) {
  // The cases below match 0.5 (1 + erf x) - u; at x = 0 this is 0.5 - 0.5 = 0.
  EXPECT_EQ(normal_cdf_root(0.0, 0.5), 0.0);
  EXPECT_NEAR(normal_cdf_root(1.0, 0.0), 0.5 * (1.0 + 0.84270079294971487), 3e-7);
  EXPECT_NEAR(normal_cdf_root(-1.0, 0.1), 0.5 * (1.0 - 0.84270079294971487) - 0.1, 3e-7);
  // Its zero for u is where the normal distribution at x sqrt(2) reaches u.
  EXPECT_NEAR(normal_cdf_root(0.47693627620446987, 0.75), 0.0, 3e-7);
}

TEST(Special, FatalExits) {
  struct Case { void (*run)(); const char* msg; };
  // The cases cover a < 0, a = 0 and x < 0, and iteration limits hit at large x or a.
  const Case cases[] = {
      {[] { gammp(-1.0, 1.0); }, "Invalid arguments in routine gammp"},
      {[] { gammp(1.0, -1.0); }, "Invalid arguments in routine gammp"},
      {[] { gammp(0.0, 1.0); }, "Invalid arguments in routine gammp"},
      {[] { gammq(0.0, 1.0); }, "Invalid arguments in routine gammq"},
      {[] { gammq(1.0, -0.5); }, "Invalid arguments in routine gammq"},
      {[] { double g, l; gser(&g, 1.0, -1.0, &l); }, "x less than 0 in routine gser"},
      {[] { double g, l; gser(&g, 0.5, 300.0, &l); }, "a too large, ITMAX too small in routine gser"},
      {[] { double g, l; gcf(&g, 1e4, 1e4, &l); }, "a too large, ITMAX too small in gcf"},
  };
  for (const Case& c : cases) {
    // Each case runs in a child process. It must exit with status 1 and write exactly fatal_text
    // of its message.
    const child_result r = run_child(c.run, true);
    EXPECT_EQ(r.status, 1) << c.msg;
    EXPECT_EQ(r.edat, fatal_text(c.msg));
  }
}

}  // namespace
