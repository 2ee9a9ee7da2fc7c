// What ode.cpp offers beyond ode.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads ode.h only.
#pragma once

#include "numerics/ode.h"

void rkck(const double* y, const double* dydx, int n, double x, double h, double* yout, double* yerr,
          derivs_fn derivs, const void* data);
