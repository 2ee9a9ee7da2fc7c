// The two stars of a system evolved over one step and kept at one common time: each star runs
// star_evol to the step's end; one that stops short (its own wind or radius limit, a phase end)
// shortens the step for both. Works on the records handed in.
#pragma once

#include "run/records.h"

// Both stars evolved from S.tprev to S.t + S.dt (their tstar set by the loop). When a star stops
// short of the target, dt is shortened to the earlier stop and the other star(s) re-evolved
// there from their state at entry, supernova counting off. A star whose imposed gain (a captured
// wind or an accretion rate set at the end of the last step) exceeds what its companion lost
// over the step takes that loss instead (none where nothing was lost); the records keep the
// rates the step was given.
sys_rec step_stars(const sys_rec& In, int probe);
// After a type change: both stars evolved on by 1e-12 Myr from S.t + S.dt with no imposed rate
// and no supernova counting; dt grows by 1e-12 (t is left to the loop).
sys_rec nudge_stars(const sys_rec& In, int probe);
