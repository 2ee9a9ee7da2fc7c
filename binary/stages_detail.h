// What stages.cpp offers beyond stages.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads stages.h only.
#pragma once

#include "binary/stages.h"

// Empties the type-18 star (A when both are) and unbinds the system.
sys_rec erase_pisn_star(sys_rec S);
