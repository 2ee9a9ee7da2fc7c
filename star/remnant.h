// Remnant formation at the end of a star's nuclear life: white dwarfs, electron-capture and
// core-collapse neutron stars, black holes, massless and pair-instability outcomes, with the
// nine remnant-mass prescriptions, and the radii and cooling luminosity of compact remnants.
#pragma once

// Forms the remnant of a star whose phase driver returned type -1 with the previous type Kprev;
// t is the time of formation. M becomes the remnant's mass; McHe and Mco may be lowered by the
// pair-instability caps. Sets L, R, Mc, age, dt, Mpre, M0, fb, fba, nsform of the module state.
// Returns the new type.
int REMNANT(double& M, double t, double& McHe, double& Mco, int Kprev);

// Core-collapse remnant-mass prescriptions (gravitational mass, Msun; 0 for no remnant).
// Each sets fb and fba of the module state. 0: iron-nickel core and fallback; 1: rapid;
// 2: delayed; 3 to 8: rapid (odd) or delayed (even) with pair-instability caps on McHe.
double compactf0(double M, double Mco);
double compactf1(double M, double Mco);
double compactf2(double M, double Mco);
double compactf3(double M, double& Mco, double& McHe);
double compactf4(double M, double& Mco, double& McHe);
double compactf5(double M, double& Mco, double& McHe);
double compactf6(double M, double& Mco, double& McHe);
double compactf7(double M, double& Mco, double& McHe);
double compactf8(double M, double& Mco, double& McHe);

// White-dwarf radius (Rsun) of mass M and type K (16: hydrogen-rich remnant); never below Rnsf().
double Rwdf(double M, int K);
// Neutron-star radius, 1.4e-5 Rsun.
double Rnsf();
// Black-hole radius 4.24e-6 M Rsun.
double Rbhf(double M);
// White-dwarf cooling luminosity (Lsun) of mass M, type K, at cooling age t (Myr).
double Lwdf(double M, double t, int K);
