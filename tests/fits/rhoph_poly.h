// The fitted polynomial of a photospheric-density row, written out term by term (powers of x
// built up one product at a time), for the tests of the fits and of their table.
#pragma once

inline double poly(const double* c, double x) {
  double s = c[0];
  double p = 1.0;
  for (int k = 1; k < 10; k++) {
    p *= x;
    s += c[k] * p;
  }
  return s;
}
