// The supernova stage: natal kicks of new neutron stars and black holes drawn from the chosen
// kick model, applied to the orbit in three dimensions, with the bound / disrupted / collision
// outcome, the systemic and stellar velocities and the snapshots around each explosion.
#pragma once

#include "run/records.h"

// One step's supernova stage over the previous state P and current state S. Fills the snapshot
// pairs of the star that explodes and leaves the kick outcome (kickout) in outcome; outcome is
// left as it was when no explosion is handled.
sys_rec sn_dispatch(const sys_rec& P, const sys_rec& S, sys_pair& snApre, sys_pair& snApost,
                    sys_pair& snBpre, sys_pair& snBpost, int& outcome);

