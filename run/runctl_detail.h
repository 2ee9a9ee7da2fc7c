// What runctl.cpp offers beyond runctl.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads runctl.h only.
#pragma once

#include "run/runctl.h"

// The seed taken from the clock: minus the seconds since the epoch modulo 1000000, computed in
// double precision and truncated; -1000000 at a whole multiple of 1000000 s (where the
// residue 0 would be refused by the seed check).
int clock_seed(time_t t);

// The numbers of the single-system modes' command line, checked before anything starts: with
// argc 3 the seed and the draw count (stored in seed and count), with argc 5 two masses, a
// separation and an eccentricity. 0 when they stand; else 1, with "invalid argument: ..." on the
// standard error. The seed of a re-run is checked against the generator later (seed_is_valid).
int check_args(int argc, char** argv, long long* seed, long long* count);
