// Black-hole spin: the natal spin given the first time a star is seen as a black hole (models
// by BHSPIN), spin-up by accretion from the innermost stable orbit of a Kerr hole, and the
// compact-object geometry (neutron-star radius, ISCO radius, orbital energy) of accretors.
#pragma once

#include "run/records.h"

// S with natal spins set and the one accreting black hole spun up (P: start of the step).
sys_rec set_bhspin(const sys_rec& P, const sys_rec& In);

// Neutron-star radius of mass M, Rsun.
double Rnsmf(double M);
// The spin that the accretion limits and the X-ray luminosities use: a spin not set yet (-1,
// below -0.5) counts as 0.
double bh_spin_used(double aspin);
// Prograde ISCO radius of a black hole of mass M and spin chi, Rsun.
double Riscof(double M, double chi);
// Specific energy of a prograde circular orbit at r (Rsun) around a hole of mass M, spin chi.
double Ekerrf(double r, double M, double chi);
