// Start-up check of the run parameters read from "param.in": values outside the range where
// the physics they feed is defined, or that would make the evolution divide by zero, loop
// forever or index outside its tables, end the run at once.
#pragma once

#include <string>

#include "run/paramuse.h"

// Checks every parameter that a run of that kind reads under the configuration it has; on the
// first bad one writes "invalid parameter: <key> = <value>: <reason>\n" to the standard error
// and the log and returns 1; else logs each value taken with the meaning the physics gives it
// ("kick 0: no natal kick (the models are 1 to 9)") and returns 0. The mass ranges of
// "calculateMass" are left to validate_count_ranges.
int validate_params(run_kind kind);
// The same for the mass ranges "calculateMass" counts by (Mmina, Mmaxa, Mminb, Mmaxb as the user
// set them): each a finite mass not below 0.
int validate_count_ranges();
// The refusal of a seed outside -1000000 to -1, the value as "param.in" gives it (and, for a
// value beyond 32 bits, that it does not fit): "invalid parameter: idum = <value>: <reason>\n",
// for the seed's own check to print.
std::string seed_refusal();
