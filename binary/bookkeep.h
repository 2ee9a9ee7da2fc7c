// The per-step bookkeeping of the system loop after both stars are evolved, in the order the
// loop calls it: helium-star snapshot, pair-instability stop, radius-jump warning, helium
// ignition of a white dwarf, accretion-induced collapses with the quark-star records, massless
// remnants, wind rates, collision radii, the contact test and the white-dwarf formation time.
// Each works on its own copy of the records handed in (plus the run mode, OUTPUT and the open
// streams for their few lines).
#pragma once

#include "run/records.h"

// Orbit snapshot (tHe, aHe, eHe, MHe, M2He) at the end of the first step a star spends wholly
// as a naked helium star.
sys_rec mark_hestar_orbit(const sys_rec& P, const sys_rec& In);
// A star of type 18 ends the system: erased, unbound, endflag 1 (trace line in run mode 1).
sys_rec check_pisn(const sys_rec& In);
// Warning line when a giant entering core helium burning during overflow jumps in radius.
void warn_rjump(const sys_rec& P, const sys_rec& S);
// Clears trem and flagwd of a helium white dwarf that ignited helium (10 or 17 -> 7).
sys_rec reset_wd_mark(const sys_rec& P, const sys_rec& In);
// Oxygen-neon white dwarf collapsed into a neutron star in this step: flagaic, Mrem, history.
sys_rec aic_ns(const sys_rec& P, const sys_rec& In);
// Reports a neutron-star to quark-star conversion (history, and in OUTPUT 5 the quark-star
// lines to data1 and the bound-system line to data0); changes only hist, hist_count, flagqs.
sys_rec aic_qs(sys_rec S, const sys_rec& P);
// A star that became massless (type 15) in this step: emptied, system unbound.
sys_rec mark_massless(const sys_rec& P, const sys_rec& In);
// Wind rate dMwind of both stars from the mass lost over the step beyond the imposed transfer.
sys_rec wind_rates(const sys_rec& P, const sys_rec& In);
// Collision radius RF: 0.01 Rsun for a neutron star or black hole just formed from type -1,
// else the radius.
sys_rec set_rf(const sys_rec& P, const sys_rec& In);
// Contact after a supernova, during a common envelope, or at twice the Roche lobe: sets
// flagcoal / flagmerge (and endflag after a supernova); clears orbstat first. snoutcome is
// the kick outcome (kickout) of the last supernova stage.
sys_rec check_contact(const sys_rec& In, const sys_rec& P, int snoutcome);
// Time of white-dwarf formation, once per white-dwarf phase.
sys_rec mark_wd_time(const sys_rec& In);
