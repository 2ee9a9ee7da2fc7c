// Bisection root finders (the kept bound always on the side where f <= 0, at most 40 halvings)
// and an outward bracket search for positive bounds. Failures end the process: rtbis with a
// message on the standard output and status -1, the others through num_fatal.
#include "numerics/roots.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numerics/fatal.h"

namespace {
constexpr int JMAX = 40;

[[noreturn]] void rtbis_exit(const char* text) {
  std::printf("%s", text);
  std::exit(-1);
}

// The one bisection of the three finders: keeps the bound where f <= 0 and halves at most JMAX
// times. f(x) evaluates the caller's function; fail(text) ends the process and never returns.
template <typename F, typename Fail>
double bisect(F f, double x1, double x2, double xacc, Fail fail, const char* unbracketed, const char* too_many) {
  const double f1 = f(x1);
  const double f2 = f(x2);
  if (f1 * f2 >= 0.0) fail(unbracketed);
  double dx, r;
  if (f1 < 0.0) {
    dx = x2 - x1;
    r = x1;
  } else {
    dx = x1 - x2;
    r = x2;
  }
  for (int j = 1; j <= JMAX; j++) {
    dx = dx / 2.0;
    const double xm = r + dx;
    const double fm = f(xm);
    if (fm <= 0.0) r = xm;
    if (std::fabs(dx) < xacc || fm == 0.0) return r;
  }
  fail(too_many);
  return r;  // not reached: fail never returns
}
}  // namespace

double rtbis(root_fn3 f, double x1, double x2, double xacc, double p1, double p2, double p3) {
  return bisect([&](double x) { return f(x, p1, p2, p3); }, x1, x2, xacc, rtbis_exit,
                "Root must be bracketed for bisection in rtbis\n", "Too many bisections in rtbis1\n");
}

double rtbis1(root_fn1 f, double x1, double x2, double xacc, double p) {
  return bisect([&](double x) { return f(x, p); }, x1, x2, xacc, num_fatal,
                "Root must be bracketed for bisection in rtbis1", "Too many bisections in rtbis1");
}

double rtbis2(root_fn8 f, double x1, double x2, double xacc, double d1, double d2, double d3, double d4, int i5,
              int i6, double d7) {
  return bisect([&](double x) { return f(x, d1, d2, d3, d4, i5, i6, d7); }, x1, x2, xacc, num_fatal,
                "Root must be bracketed for bisection in rtbis2", "Too many bisections in rtbis2");
}

int zbrac(root_fn8 f, double* x1, double* x2, double d1, double d2, double d3, double d4, int i5, int i6,
          double d7) {
  constexpr double FACTOR = 1.6;
  constexpr int NTRY = 50;
  constexpr double XFLOOR = 1e-10;  // both bounds must stay positive
  if (*x1 == *x2) num_fatal("Bad initial range in zbrac");
  if (*x1 < XFLOOR || *x2 < XFLOOR) return 0;
  double f1 = f(*x1, d1, d2, d3, d4, i5, i6, d7);
  double f2 = f(*x2, d1, d2, d3, d4, i5, i6, d7);
  for (int j = 1; j <= NTRY; j++) {
    if (*x1 < XFLOOR || *x2 < XFLOOR) return 0;
    if (f1 * f2 < 0.0) return 1;
    if (std::fabs(f1) < std::fabs(f2)) {
      *x1 = *x1 + FACTOR * (*x1 - *x2);
      f1 = f(*x1, d1, d2, d3, d4, i5, i6, d7);
    } else {
      *x2 = *x2 + FACTOR * (*x2 - *x1);
      f2 = f(*x2, d1, d2, d3, d4, i5, i6, d7);
    }
  }
  return 0;
}
