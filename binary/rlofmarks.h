// The overflow bookkeeping of the system loop after the orbit integration: counters,
// circularisation and synchronisation at overflow, the outcome of an unstable orbit, and the
// thermal-transfer marks. Work on the records handed in.
#pragma once

#include "run/records.h"

// At overflow: eccentric and spin-mismatch counters, circularisation at periastron, new lobes,
// synchronised spins.
sys_rec rlof_circ_sync(const sys_rec& In);
// Orbit status 3 or a Darwin-unstable orbit: common envelope (giant donor) or merger flag.
sys_rec unstable_outcome(const sys_rec& In, double status);
// Thermal-transfer marks (tkh, dMth, nth) cleared for a star not filling its lobe, or for both
// when the transfer is not thermal-timescale.
sys_rec clear_rlof_marks(const sys_rec& In);
