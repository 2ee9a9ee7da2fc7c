// The value of a photospheric-density row's polynomial c0 + c1 x + ... + c9 x^9, evaluated in
// extended precision by Horner's rule: a reference independent of the fits' own fixed-order
// double sum, which differs from it by up to about 2e-5 in log10 rho over the table's windows
// (the coefficients cancel over many orders of magnitude).
#pragma once

inline double poly_ref(const double* c, double x) {
  long double s = c[9];
  for (int k = 8; k >= 0; k--) s = s * x + c[k];
  return static_cast<double>(s);
}
