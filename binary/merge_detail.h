// What merge.cpp offers beyond merge.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads merge.h only.
#pragma once

#include "binary/merge.h"

// Type of the product of types K1 and K2; -1 (with an error line) for a type above 14.
int collision_matrix(int K1, int K2);
// Mass of the product (Msun): half of the lighter star is lost unless a compact star takes it.
double merger_mass(double M1, double M2, int K1, int K2);
