// Adaptive Runge-Kutta integration: drivers that choose the step, steppers that control the
// error of one step (safety 0.9, growth exponent -0.2, shrink exponent -0.25, growth at most
// fivefold, shrink at most tenfold per rejection) and the Cash-Karp embedded step of orders 5 and
// 4. odeint1 also ends when the caller's stop test holds.
#include "numerics/ode.h"
#include "numerics/ode_detail.h"

#include <cmath>

#include "numerics/fatal.h"
#include "numerics/interp.h"
#include "numerics/random.h"
#include "run/log.h"
#include "numerics/elemfn.h"

namespace {
constexpr double SAFETY = 0.9;
constexpr double PGROW = -0.2;
constexpr double PSHRNK = -0.25;
constexpr double ERRCON = 1.89e-4;
constexpr double TINY = 1e-30;
constexpr int MAXSTP = 10000;       // odeint
constexpr int MAXSTP1 = 1000000;    // odeint1

// Cash-Karp coefficients.
constexpr double a2 = 0.2, a3 = 0.3, a4 = 0.6, a5 = 1.0, a6 = 0.875;
constexpr double b21 = 0.2, b31 = 3.0 / 40.0, b32 = 9.0 / 40.0, b41 = 0.3, b42 = -0.9, b43 = 1.2;
constexpr double b51 = -11.0 / 54.0, b52 = 2.5, b53 = -70.0 / 27.0, b54 = 35.0 / 27.0;
constexpr double b61 = 1631.0 / 55296.0, b62 = 175.0 / 512.0, b63 = 575.0 / 13824.0;
constexpr double b64 = 44275.0 / 110592.0, b65 = 253.0 / 4096.0;
constexpr double c1 = 37.0 / 378.0, c3 = 250.0 / 621.0, c4 = 125.0 / 594.0, c6 = 512.0 / 1771.0;
constexpr double dc5 = -277.0 / 14336.0;
constexpr double dc1 = c1 - 2825.0 / 27648.0, dc3 = c3 - 18575.0 / 48384.0;
constexpr double dc4 = c4 - 13525.0 / 55296.0, dc6 = c6 - 0.25;

double sign_of(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Scaled error of a trial, divided by eps; not a number when any element is not a number
// (counts as a rejection).
double scaled_error(const double* yerr, const double* yscal, int n, double eps) {
  double errmax = 0.0;
  int bad = 0;
  for (int i = 1; i <= n; i++) {
    const double v = std::fabs(yerr[i] / yscal[i]);
    if (v != v) bad = 1;
    if (v > errmax) errmax = v;
  }
  if (bad) return std::nan("");
  return errmax / eps;
}

// Step after a rejection: never below a tenth of the rejected step in magnitude.
double shrink(double h, double errmax) {
  const double htemp = SAFETY * h * bp_pow(errmax, PSHRNK);
  if (h >= 0.0) return htemp > 0.1 * h ? htemp : 0.1 * h;
  return htemp < 0.1 * h ? htemp : 0.1 * h;
}

double next_step(double h, double errmax) {
  if (errmax > ERRCON) return SAFETY * h * bp_pow(errmax, PGROW);
  return 5.0 * h;
}

int is_finite_num(double v) { return is_nan(v) == 0 && is_inf(v) == 0; }
}  // namespace

void rkck(const double* y, const double* dydx, int n, double x, double h, double* yout, double* yerr,
          derivs_fn derivs, const void* data) {
  double ak2[ODE_NMAX + 1], ak3[ODE_NMAX + 1], ak4[ODE_NMAX + 1], ak5[ODE_NMAX + 1], ak6[ODE_NMAX + 1];
  double yt[ODE_NMAX + 1];
  for (int i = 1; i <= n; i++) yt[i] = y[i] + b21 * h * dydx[i];
  derivs(x + a2 * h, yt, ak2, data);
  for (int i = 1; i <= n; i++) yt[i] = y[i] + h * (b31 * dydx[i] + b32 * ak2[i]);
  derivs(x + a3 * h, yt, ak3, data);
  for (int i = 1; i <= n; i++) yt[i] = y[i] + h * (b41 * dydx[i] + b42 * ak2[i] + b43 * ak3[i]);
  derivs(x + a4 * h, yt, ak4, data);
  for (int i = 1; i <= n; i++) yt[i] = y[i] + h * (b51 * dydx[i] + b52 * ak2[i] + b53 * ak3[i] + b54 * ak4[i]);
  derivs(x + a5 * h, yt, ak5, data);
  for (int i = 1; i <= n; i++)
    yt[i] = y[i] + h * (b61 * dydx[i] + b62 * ak2[i] + b63 * ak3[i] + b64 * ak4[i] + b65 * ak5[i]);
  derivs(x + a6 * h, yt, ak6, data);
  for (int i = 1; i <= n; i++) yout[i] = y[i] + h * (c1 * dydx[i] + c3 * ak3[i] + c4 * ak4[i] + c6 * ak6[i]);
  for (int i = 1; i <= n; i++)
    yerr[i] = h * (dc1 * dydx[i] + dc3 * ak3[i] + dc4 * ak4[i] + dc5 * ak5[i] + dc6 * ak6[i]);
}

int rkqs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal, double* hdid,
         double* hnext, derivs_fn derivs, const void* data) {
  double yerr[ODE_NMAX + 1], ytemp[ODE_NMAX + 1];
  double h = htry;
  double errmax;
  int result = 0;
  for (;;) {
    rkck(y, dydx, n, *x, h, ytemp, yerr, derivs, data);
    errmax = scaled_error(yerr, yscal, n, eps);
    if (errmax <= 1.0) break;
    h = shrink(h, errmax);
    const double xnew = *x + h;
    const int stuck = xnew == *x || !is_finite_num(h);
    if (xnew == *x) err_line("error: stepsize underflow in rkqs,iidd_old: %lld\n", iidd_old);
    // An error that is not a finite number at a step that no longer moves x (or is itself not
    // finite) repeats at every smaller step: give the step up instead of shrinking for ever.
    if (stuck && !is_finite_num(errmax)) {
      result = -2;
      break;
    }
  }
  if (result == 0) {
    *hnext = next_step(h, errmax);
    *hdid = h;
    *x += h;
    for (int i = 1; i <= n; i++) y[i] = ytemp[i];
  }
  return result;
}

void odeint(double* ystart, int nvar, double x1, double x2, double eps, double h1, double hmin, int* nok,
            int* nbad, derivs_fn derivs, stepper_fn stepper, const void* data) {
  double yscal[ODE_NMAX + 1], y[ODE_NMAX + 1], dydx[ODE_NMAX + 1];
  double x = x1;
  double h = sign_of(h1, x2 - x1);
  *nok = *nbad = 0;
  for (int i = 1; i <= nvar; i++) y[i] = ystart[i];
  int done = 0;
  for (int nstp = 1; nstp <= MAXSTP; nstp++) {
    derivs(x, y, dydx, data);
    for (int i = 1; i <= nvar; i++) yscal[i] = std::fabs(y[i]) + std::fabs(dydx[i] * h) + TINY;
    if ((x + h - x2) * (x + h - x1) > 0.0) h = x2 - x;
    double hdid = 0.0, hnext = 0.0;
    if (stepper(y, dydx, nvar, &x, h, eps, yscal, &hdid, &hnext, derivs, data) != 0) break;
    if (hdid == h)
      ++(*nok);
    else
      ++(*nbad);
    if ((x - x2) * (x2 - x1) >= 0.0) {
      done = 1;
      break;
    }
    if (std::fabs(hnext) <= hmin) err_line("error: Step size too small in odeint,iidd_old: %lld\n", iidd_old);
    h = hnext;
  }
  if (done)
    for (int i = 1; i <= nvar; i++) ystart[i] = y[i];
  else
    err_line("error: Too many steps in routine odeint,iidd_old: %lld\n", iidd_old);
}

// A separation or eccentricity that is negative or not finite.
static int bad_orbit(double a, double e) {
  return a < 0.0 || e < 0.0 || is_nan(a) || is_inf(a) || is_nan(e) || is_inf(e);
}

int rkqs1(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal, double* hdid,
          double* hnext, derivs_fn derivs, const void* data) {
  // A start that no halving can repair: a negative or non-finite separation or eccentricity, or
  // a non-finite rate of either (the trial is then not finite at any step, even 0).
  if (bad_orbit(y[1], y[2]) || !is_finite_num(dydx[1]) || !is_finite_num(dydx[2])) return -2;
  double yerr[ODE_NMAX + 1], ytemp[ODE_NMAX + 1];
  double h = htry;
  double errmax;
  int result = 0;
  for (;;) {
    rkck(y, dydx, n, *x, h, ytemp, yerr, derivs, data);
    if (bad_orbit(ytemp[1], ytemp[2])) {
      // Halving from a step of 0 or a non-finite step can never produce another trial.
      if (h == 0.0 || !is_finite_num(h)) {
        result = -2;
        break;
      }
      h = h / 2.0;
      continue;
    }
    errmax = scaled_error(yerr, yscal, n, eps);
    if (errmax <= 1.0) break;
    h = shrink(h, errmax);
    const double xnew = *x + h;
    if (xnew == *x || !is_finite_num(h)) {
      result = -2;
      break;
    }
  }
  if (result == 0) {
    *hnext = next_step(h, errmax);
    *hdid = h;
    *x += h;
    for (int i = 1; i <= n; i++) y[i] = ytemp[i];
  }
  return result;
}

int odeint1(double* ystart, int nvar, double x1, double x2, double eps, double h1, double hmin, int* nok,
            int* nbad, derivs_fn derivs, stepper_fn stepper, const void* data, stop_fn stop,
            const void* stop_data) {
  double yscal[ODE_NMAX + 1], y[ODE_NMAX + 1], dydx[ODE_NMAX + 1];
  double x = x1;
  double h = sign_of(h1, x2 - x1);
  *nok = *nbad = 0;
  for (int i = 1; i <= nvar; i++) y[i] = ystart[i];
  int result = 1;  // too many steps unless another way out is taken
  for (int nstp = 1; nstp <= MAXSTP1; nstp++) {
    if (stop(y, stop_data)) {
      result = 0;
      break;
    }
    derivs(x, y, dydx, data);
    for (int i = 1; i <= nvar; i++) yscal[i] = std::fabs(y[i]) + std::fabs(dydx[i] * h) + TINY;
    if ((x + h - x2) * (x + h - x1) > 0.0) h = x2 - x;
    double hdid = 0.0, hnext = 0.0;
    if (stepper(y, dydx, nvar, &x, h, eps, yscal, &hdid, &hnext, derivs, data) == -2) {
      result = -2;
      break;
    }
    if (hdid == h)
      ++(*nok);
    else
      ++(*nbad);
    if ((x - x2) * (x2 - x1) >= 0.0) {
      result = 0;
      break;
    }
    if (std::fabs(hnext) <= hmin) {
      result = -1;
      break;
    }
    h = hnext;
  }
  if (result == 0)
    for (int i = 1; i <= nvar; i++) ystart[i] = y[i];
  return result;
}

