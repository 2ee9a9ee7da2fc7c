// Extended trapezoidal rule refined by doubling the points at each stage, and Ridders' polynomial
// extrapolation of central differences for a derivative of a function that evolves a star copy.
// Owns the running trapezoid sum of the current integral.
#include "numerics/quad.h"
#include "numerics/quad_detail.h"

#include <cmath>

#include "numerics/fatal.h"
#include "numerics/random.h"
#include "run/log.h"

static double trap_sum = 0.0;  // running sum of the current integral

double trap_stage(quad_fn f, double a, double b, int n) {
  if (n == 1) {
    const double fa = f(a);
    const double fb = f(b);
    trap_sum = 0.5 * (b - a) * (fa + fb);
    return trap_sum;
  }
  long long it = 1;
  for (int j = 1; j < n - 1; j++) it <<= 1;
  const double tnm = static_cast<double>(it);
  const double del = (b - a) / tnm;
  double x = a + 0.5 * del;
  double sum = 0.0;
  for (long long j = 1; j <= it; j++, x += del) sum += f(x);
  trap_sum = 0.5 * (trap_sum + (b - a) * sum / tnm);
  return trap_sum;
}

// Stage n costs 2^(n-2) new points; convergent integrals of the run settle within about 20
// stages, so an integral still moving at stage 28 (2^26 new points) is taken as not converging.
static constexpr int QTRAP_MAX_STAGES = 28;

bool qtrap_try(quad_fn f, double a, double b, double* result, int max_stages) {
  double s_old = -1e30;
  for (int j = 1; j <= max_stages; j++) {
    const double s = trap_stage(f, a, b, j);
    if (std::fabs(s - s_old) < 1e-5 * std::fabs(s_old)) {
      *result = s;
      return true;
    }
    // A zero-width interval gives exactly 0 at every stage, which the relative test never
    // accepts. Elsewhere two zero stages may still be followed by others (x^2 (x - 1/2) (x - 1)).
    if (s == 0.0 && s_old == 0.0 && a == b) {
      *result = 0.0;
      return true;
    }
    // A sum that is not finite stays so at every later stage (each stage averages with it):
    // such an integral can never settle, so give up now rather than at the stage cap.
    if (s != s || s - s != 0.0) break;
    s_old = s;
  }
  return false;
}

double qtrap(quad_fn f, double a, double b) {
  double s;
  if (qtrap_try(f, a, b, &s, QTRAP_MAX_STAGES)) return s;
  err_line("iidd_old: %lld, Too many steps in routine qtrap (tmerge=-1.0)\n", iidd_old);
  return -1.0;
}

double dfridr1(deriv_fn f, double x, double h, double* err, double p, const void* data, int* fail) {
  constexpr double CON = 1.4;
  constexpr double CON2 = 1.96;  // CON^2, as the literal (1.4 * 1.4 rounds one ulp lower)
  constexpr double BIG = 1e30;
  constexpr int NTAB = 10;
  constexpr double SAFE = 2.0;
  if (h == 0.0) {
    err_line("h must be nonzero in dfridr1 (evol. of system halted), iidd_old: %lld\n", iidd_old);
    *fail = 1;
    return 0.0;
  }
  double a[NTAB + 1][NTAB + 1];  // Neville tableau, 1-based
  double hh = h;
  double fp = f(x + hh, p, data);
  double fm = f(x - hh, p, data);
  a[1][1] = (fp - fm) / (2.0 * hh);
  *err = BIG;
  double ans = 0.0;
  int found = 0;
  for (int i = 2; i <= NTAB; i++) {
    hh = hh / CON;
    fp = f(x + hh, p, data);
    fm = f(x - hh, p, data);
    a[1][i] = (fp - fm) / (2.0 * hh);
    double fac = CON2;
    for (int j = 2; j <= i; j++) {
      a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
      fac = CON2 * fac;
      const double e1 = std::fabs(a[j][i] - a[j - 1][i]);
      const double e2 = std::fabs(a[j][i] - a[j - 1][i - 1]);
      const double errt = e1 > e2 ? e1 : e2;
      if (errt <= *err) {
        *err = errt;
        ans = a[j][i];
        found = 1;
      }
    }
    if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= SAFE * (*err)) break;
  }
  if (!found) {  // no estimate with an error of 1e30 or less: nothing usable was computed
    *fail = 1;
    return 0.0;
  }
  return ans;
}
