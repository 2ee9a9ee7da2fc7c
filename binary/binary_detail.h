// What binary.cpp offers beyond binary.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads binary.h only.
#pragma once

#include "binary/binary.h"

// S with dt set from both stars' suggested steps, the overflow step dtmt, the post-overflow
// memory (dtkeep, nkeep, owned by the caller for the whole system), the inspiral time of a
// remnant pair and a pending redo step dtJ. A remnant pair about to coalesce comes back with
// flagcoal 1; other remnant pairs about to touch are put into contact (a, e changed).
sys_rec choose_dt(const sys_rec& In, double& dtkeep, int& nkeep);
// S taken back to the start of its step: t, the orbit and spins from P, the listed star fields
// from Asave/Bsave (the stars just before they were stepped); Roche lobes recomputed.
sys_rec restore_step(sys_rec S, const sys_rec& P, const star_rec& Asave, const star_rec& Bsave);
// The state of the system after the per-step bookkeeping, on the standard output (flushed).
void print_str_debug(const sys_rec& S, const sys_rec& P);
