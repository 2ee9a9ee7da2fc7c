// What bookkeep.cpp offers beyond bookkeep.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads bookkeep.h only.
#pragma once

#include "binary/bookkeep.h"

// Empties the type-18 star (A when both are) and unbinds the system.
sys_rec erase_pisn_star(sys_rec S);
