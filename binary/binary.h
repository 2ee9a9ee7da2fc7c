// The per-system evolution loop: evolves one system from its time t to the end time in
// steps through the single-star, orbit and binary-interaction stages; the choice of each
// step's length, the undoing of a step whose angular momentum drifted, and the step trace.
#pragma once

#include "run/records.h"

// Evolves S (previous state P) to tevol (Myr); returns the final state and the state before
// its last step. When tevol is not above S.t the inputs come back unchanged.
sys_pair evolve_system(sys_rec S, sys_rec P, double tevol);

