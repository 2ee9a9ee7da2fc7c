// Roche-lobe overflow of one donor per step: the transfer rate and its type (stable, thermal,
// white-dwarf donor driven by gravitational radiation), the stability decision against the
// critical mass ratios and the delayed-dynamical test, the next step's time step and the
// history tokens. Works on copies of the system; probes of the donor run star_evol on copies.
#pragma once

#include "run/records.h"

// S after at most one overflow step (star A has priority as the donor).
sys_rec rlof_dispatch(const sys_rec& P, const sys_rec& S);
