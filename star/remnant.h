// Remnant formation at the end of a star's nuclear life: white dwarfs, electron-capture and
// core-collapse neutron stars, black holes, massless and pair-instability outcomes, with the
// nine remnant-mass prescriptions, and the radii and cooling luminosity of compact remnants.
#pragma once

// Forms the remnant of a star whose phase driver returned type -1 with the previous type Kprev;
// t is the time of formation. M becomes the remnant's mass; McHe and Mco may be lowered by the
// pair-instability caps. Sets L, R, Mc, age, dt, Mpre, M0, fb, fba, nsform of the module state.
// Returns the new type.
int REMNANT(double& M, double t, double& McHe, double& Mco, int Kprev);

// White-dwarf radius (Rsun) of mass M and type K (16: hydrogen-rich remnant); never below Rnsf().
double Rwdf(double M, int K);
// Neutron-star radius, 1.4e-5 Rsun.
double Rnsf();
// Black-hole radius 4.24e-6 M Rsun.
double Rbhf(double M);
// White-dwarf cooling luminosity (Lsun) of mass M, type K, at cooling age t (Myr).
double Lwdf(double M, double t, int K);
