// Bisection root finders and an outward bracket search over caller-given functions with fixed
// argument lists; the extra values are passed through unchanged. No state.
#pragma once

using root_fn3 = double (*)(double x, double p1, double p2, double p3);
using root_fn1 = double (*)(double x, double p);
using root_fn8 = double (*)(double x, double d1, double d2, double d3, double d4, int i5, int i6, double d7);

// Root of f on [x1, x2] to xacc; the result lies on the side where f <= 0.
// Failure: "Root must be bracketed for bisection in rtbis\n" or "Too many bisections in rtbis1\n"
// on the standard output, then exit status -1.
double rtbis(root_fn3 f, double x1, double x2, double xacc, double p1, double p2, double p3);
// Same scheme; failures through num_fatal ("... in rtbis1"), exit status 1.
double rtbis1(root_fn1 f, double x1, double x2, double xacc, double p);
// Same scheme; failures through num_fatal ("... in rtbis2"), exit status 1.
double rtbis2(root_fn8 f, double x1, double x2, double xacc, double d1, double d2, double d3, double d4, int i5,
              int i6, double d7);

// Widens [x1, x2] outward (factor 1.6) until f changes sign: 1 bracketed, 0 not (after 50 rounds,
// or once a bound falls below 1e-10). x1 and x2 keep their last values. Equal bounds: num_fatal.
int zbrac(root_fn8 f, double* x1, double* x2, double d1, double d2, double d3, double d4, int i5, int i6, double d7);
