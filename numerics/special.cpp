// Lanczos' ln Gamma, the regularised incomplete gamma function P(a, x) by its series below
// x = a + 1 and Q(a, x) by a modified-Lentz continued fraction above, the error function as
// P(1/2, x^2), and the root function of the normal distribution. Pure functions.
#include "numerics/special.h"
#include "numerics/special_detail.h"

#include <cmath>

#include "numerics/fatal.h"
#include "numerics/elemfn.h"

namespace {
// Caps the terms of the series and of the continued fraction; a call that reaches it without
// converging ends through num_fatal.
constexpr int ITMAX = 100;
// Relative accuracy. The series stops once a term falls below EPS times the sum, and the fraction
// stops once its factor is within EPS of 1.
constexpr double EPS = 3e-7;
// Stands in for a Lentz denominator that comes near zero, so the continued fraction never divides
// by zero.
constexpr double FPMIN = 1e-30;
}  // namespace

double ln_gamma(double x) {
  double t = x + 5.5;
  t = t - (x + 0.5) * bp_log(t);
  const double s = 1.000000000190015 + 76.18009172947146 / (x + 1) - 86.50532032941678 / (x + 2) +
                   24.01409824083091 / (x + 3) - 1.231739572450155 / (x + 4) +
                   0.001208650973866179 / (x + 5) - 5.395239384953e-6 / (x + 6);
  return bp_log(2.5066282746310007 * s / x) - t;
}

void gser(double* gamser, double a, double x, double* gln) {
  *gln = ln_gamma(a);
  if (x <= 0.0) {
    if (x < 0.0) num_fatal("x less than 0 in routine gser");
    *gamser = 0.0;
    return;
  }
  double ap = a;
  double del = 1.0 / a;
  double sum = del;
  for (int n = 1; n <= ITMAX; n++) {
    ap = ap + 1.0;
    del = del * x / ap;
    sum = sum + del;
    if (std::fabs(del) < EPS * std::fabs(sum)) {
      *gamser = sum * bp_exp(-x + a * bp_log(x) - *gln);
      return;
    }
  }
  num_fatal("a too large, ITMAX too small in routine gser");
}

void gcf(double* gammcf, double a, double x, double* gln) {
  *gln = ln_gamma(a);
  double b = x + 1.0 - a;
  double c = 1.0 / FPMIN;
  double d = 1.0 / b;
  double h = d;
  int i;
  for (i = 1; i <= ITMAX; i++) {
    const double an = -i * (i - a);
    b = b + 2.0;
    d = an * d + b;
    if (std::fabs(d) < FPMIN) d = FPMIN;
    c = b + an / c;
    if (std::fabs(c) < FPMIN) c = FPMIN;
    d = 1.0 / d;
    const double del = d * c;
    h = h * del;
    if (std::fabs(del - 1.0) < EPS) break;
  }
  // Without convergence the loop leaves i at ITMAX + 1, which is how this test tells a break from
  // exhaustion.
  if (i > ITMAX) num_fatal("a too large, ITMAX too small in gcf");
  *gammcf = bp_exp(-x + a * bp_log(x) - *gln) * h;
}

double gammp(double a, double x) {
  if (x < 0.0 || a <= 0.0) num_fatal("Invalid arguments in routine gammp");
  double r, gln;
  // The series converges fast below a + 1 and the fraction above it. gammp and gammq take the
  // complement of whichever one was used.
  if (x < a + 1.0) {
    gser(&r, a, x, &gln);
    return r;
  }
  gcf(&r, a, x, &gln);
  return 1.0 - r;
}

double gammq(double a, double x) {
  if (x < 0.0 || a <= 0.0) num_fatal("Invalid arguments in routine gammq");
  double r, gln;
  if (x < a + 1.0) {
    gser(&r, a, x, &gln);
    return 1.0 - r;
  }
  gcf(&r, a, x, &gln);
  return r;
}

// P(1/2, x^2) is erf(|x|). The sign is restored for negative x because erf is odd. x = 0 takes
// gser's early return of 0.
double error_function(double x) { return x < 0.0 ? -gammp(0.5, x * x) : gammp(0.5, x * x); }

// Rises with x and crosses zero where the normal distribution function equals u, so a bisection
// keeping the f <= 0 side finds that quantile. Both branches call error_function with a
// non-negative argument.
double normal_cdf_root(double x, double u) {
  if (x >= 0.0) return 0.5 * error_function(x) + 0.5 - u;
  return 0.5 - 0.5 * error_function(-x) - u;
}
