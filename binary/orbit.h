// Orbit and spin of a bound binary over one step: separation, eccentricity and both spins under
// tides, magnetic braking, gravitational radiation and winds (four ODEs), the synchronised
// solution of total angular momentum, forced contact; and the small orbit functions around it.
// Reads and writes only the records handed in; keeps nothing between calls.
#pragma once

#include "run/records.h"

// Carries a, e and both spins of S from S.t - S.dt to S.t (stars already evolved; P the system
// at the start of the step). Status in orbstat (orbkind).
sys_rec orb_change(const sys_rec& In, const sys_rec& P);

// What the orbit's right-hand sides read of the two stars during one step.
struct orb_args {
  double kTA, kTB, MA, MB, dMwA, dMwB, IA, IB, RA, RB, RcA, RcB, wsatA, wsatB, LA, LB;
  int KA, KB, mbA, mbB;
};
// Masses and radii of the two stars for the stop of the orbit integration.
struct lobe_args {
  double MA, MB, RA, RB;
};
// The stop of the orbit integration: a star reaches 1.01 times its Roche lobe at periastron
// (y[1] = a, y[2] = e; data is a lobe_args).
bool lobe_reached(const double* y, const void* data);

// Gravitational-wave inspiral time (Myr); -1 when the quadrature fails.
double t_gw_merger(const sys_rec& S);

// Orbital plus spin angular momentum (Msun Rsun^2 / Myr; circular orbit).
double jtot(const sys_rec& S);
// Orbital angular velocity (rad/Myr).
double worbf(const sys_rec& S);
// Orbital period (days).
double porb(const sys_rec& S);
// Break-up spin sqrt(G M / R^3) (rad/Myr).
double wkep(double M, double R);
// Circularised at the periastron separation.
sys_rec circ_peri(sys_rec S);
// Every star of type below 10 spins with the orbit.
sys_rec sync_spins(sys_rec S);
// 1 when a star fills its lobe and the spins hold at least a third of the orbital momentum.
int darwin_unstable(const sys_rec& S);
// Spins capped at break-up (counted in flagbr).
sys_rec limit_spin(const sys_rec& In);
// Every star of type 10 or above: spin 0.
sys_rec zero_co_spin(const sys_rec& In);
