// What special.cpp offers beyond special.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads special.h only.
#pragma once

#include "numerics/special.h"

double ln_gamma(double x);                                     // x > 0
void gser(double* gamser, double a, double x, double* gln);    // P(a, x) by series
void gcf(double* gammcf, double a, double x, double* gln);     // Q(a, x) by continued fraction
double gammq(double a, double x);                              // Q(a, x) = 1 - P(a, x)
