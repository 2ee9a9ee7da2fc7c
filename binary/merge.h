// Mergers and collisions of the two stars of a system: the product's type from the collision
// matrix, its mass from a simple mass-loss rule, and the merged system with a massless
// companion. Pure functions of the records handed in.
#pragma once

#include "run/records.h"

// The merged system: the product in star A's slot, star B massless (type 15, no mass), unbound.
sys_rec merge_stars(sys_rec S);
