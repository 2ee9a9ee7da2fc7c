// What quad.cpp offers beyond quad.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads quad.h only.
#pragma once

#include "numerics/quad.h"

// n-th refinement of the trapezoid sum of f over [a, b] (n = 1 starts a new integral).
double trap_stage(quad_fn f, double a, double b, int n);
