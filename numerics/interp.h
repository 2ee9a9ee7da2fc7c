// Inverse interpolation of a tabulated cumulative distribution, the straight line through two
// points, the smallest of several values and two floating-point tests. No state.
#pragma once

// x at which the non-decreasing table cdf[0..n-1] over x[0..n-1] reaches p, linear between the
// nodes. p above the table (or not a number) or at or below cdf[0]: a line to "error.dat" and
// exit status -1.
double interp(double p, const double* x, const double* cdf, int n);

// Value at x of the straight line through (x1, y1) and (x2, y2).
double linint(double x1, double y1, double x2, double y2, double x);

// Smallest of the first n values (n <= 1: the first); a later value wins only when it compares
// below the current smallest, so a not-a-number first value stays.
template <typename... T>
inline double minf(int n, T... xs) {
  static_assert(sizeof...(T) >= 1, "minf needs at least one value");
  const double v[] = {static_cast<double>(xs)...};
  const int m = n < static_cast<int>(sizeof...(T)) ? n : static_cast<int>(sizeof...(T));
  double r = v[0];
  for (int i = 1; i < m; i++)
    if (v[i] < r) r = v[i];
  return r;
}

int is_nan(double x);  // 1 when x compares unequal to itself
int is_inf(double x);  // 1 for plus and minus infinity, 0 for finite values and not-a-number
