// Mergers and collisions of the two stars of a system: the product's type from the collision
// matrix, its mass from a simple mass-loss rule, and the merged system with a massless
// companion. Pure functions of the records handed in.
#pragma once

#include "run/records.h"

// The merged system: the product in star A's slot, star B massless (type 15), unbound.
sys_rec merge_stars(sys_rec S);
// Type of the product of types K1 and K2; -1 (with an error line) for a type above 14.
int collision_matrix(int K1, int K2);
// Mass of the product (Msun): half of the lighter star is lost unless a compact star takes it.
double merger_mass(double M1, double M2, int K1, int K2);
