// What runctl.cpp offers beyond runctl.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads runctl.h only.
#pragma once

#include "run/runctl.h"

// The seed taken from the clock: minus the seconds since the epoch modulo 1000000, computed in
// double precision and truncated; -1000000 at a whole multiple of 1000000 s (where the
// residue 0 would be refused by the seed check).
int clock_seed(time_t t);
