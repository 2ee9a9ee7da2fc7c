// Trapezoidal quadrature refined by stage doubling, and Ridders' extrapolated derivative of a
// function with its data. trap_stage keeps the running sum of the current
// integral in one process-wide double, so integrals cannot be interleaved.
#pragma once

using quad_fn = double (*)(double x);
using deriv_fn = double (*)(double x, double p, const void* data);

// Integral of f over [a, b] to a relative change below 1e-5 between stages. On failure to
// converge: "iidd_old: %d, Too many steps in routine qtrap (tmerge=-1.0)\n" to "error.dat",
// flushed, and -1. A zero-width interval (a = b) gives 0.
double qtrap(quad_fn f, double a, double b);
// The same integral without the message, in at most max_stages stages (qtrap's limit is 28):
// true with it in *result (the value qtrap gives), false when the stages do not settle.
bool qtrap_try(quad_fn f, double a, double b, double* result, int max_stages);

// Derivative of f at x from the starting step h, with its error estimate in *err; p and data
// reach every evaluation unchanged. h = 0: an error line, *fail = 1, result 0. No usable
// estimate (all errors huge or not a number): *fail = 1, result 0.
double dfridr1(deriv_fn f, double x, double h, double* err, double p, const void* data, int* fail);
