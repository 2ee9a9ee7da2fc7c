// The per-system evolution loop: evolves one system from its time t to the end time in
// steps through the single-star, orbit and binary-interaction stages; the choice of each
// step's length, the undoing of a step whose angular momentum drifted, and the step trace.
#pragma once

#include "run/records.h"

// Evolves S (previous state P) to tevol (Myr); returns the final state and the state before
// its last step. When tevol is not above S.t the inputs come back unchanged.
sys_pair evolve_system(sys_rec S, sys_rec P, double tevol);

// S with dt set from both stars' suggested steps, the overflow step dtmt, the post-overflow
// memory (dtkeep, nkeep, owned by the caller for the whole system), the inspiral time of a
// remnant pair and a pending redo step dtJ. A remnant pair about to coalesce comes back with
// flagcoal 1; other remnant pairs about to touch are put into contact (a, e changed).
sys_rec choose_dt(sys_rec S, double& dtkeep, int& nkeep);

// S taken back to the start of its step: t, the orbit and spins from P, the listed star fields
// from Asave/Bsave (the stars just before they were stepped); Roche lobes recomputed.
sys_rec restore_step(sys_rec S, const sys_rec& P, const star_rec& Asave, const star_rec& Bsave);

// The state of the system after the per-step bookkeeping, on the standard output (flushed).
void print_str_debug(const sys_rec& S, const sys_rec& P);
