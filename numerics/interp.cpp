// Inverse linear interpolation of a tabulated cumulative distribution, a minimum of three values
// and the not-a-number and infinity tests. A value outside the table ends the process (-1).
#include "numerics/interp.h"
#include "numerics/interp_detail.h"

#include <cstdlib>

#include "run/log.h"

double interp(double p, const double* x, const double* cdf, int n) {
  int i = 0;
  while (i < n && !(cdf[i] >= p)) i++;
  if (i == n) {
    err_line("error: in interp() p is over available distribuant\n");
    to_terminal("error: in interp() p is over available distribuant\n");
    std::exit(-1);
  }
  if (i == 0) {
    err_line("error: in interp() p is below available distribuant\n");
    to_terminal("error: in interp() p is below available distribuant\n");
    std::exit(-1);
  }
  const double g = (cdf[i] - cdf[i - 1]) / (x[i] - x[i - 1]);
  return (p - (cdf[i] - x[i] * g)) / g;
}

double min3(double a, double b, double c) {
  if (b > a && c > a) return a;
  if (c > b) return b;
  return c;
}

int is_nan(double x) { return x != x ? 1 : 0; }

int is_inf(double x) { return is_nan(x) == 0 && is_nan(x - x) == 1 ? 1 : 0; }

double linint(double x1, double y1, double x2, double y2, double x) {
  return y1 + (y1 - y2) / (x1 - x2) * (x - x1);
}
