// What random.cpp offers beyond random.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads random.h only.
#pragma once

#include "numerics/random.h"

// L'Ecuyer's combined generator with a shuffle table, in (0, 1 - 1.2e-7]; initialises when
// seed <= 0; iidd += 1. Its state is apart from ran_sub's. Not used by the run.
float ran_lecuyer(int* seed);
