// What coreage.cpp offers beyond coreage.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads coreage.h only.
#pragma once

#include "star/coreage.h"

// agef with M0 of the module state.
double agef2(double Mc, int K);
