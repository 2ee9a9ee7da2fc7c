// What interp.cpp offers beyond interp.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads interp.h only.
#pragma once

#include "numerics/interp.h"

double min3(double a, double b, double c);
