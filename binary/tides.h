// Stellar-structure quantities the orbit code needs and the single-star evolution does not keep:
// tidal coefficient k/T (convective and radiative damping), convective-envelope depth and mass,
// core radius, moment of inertia, and the magnetic-braking saturation spin, torque and timescale.
// Pure functions of their arguments, the parameters (MB, MCh) and the metallicity constants.
#pragma once

// 1 when a star of type 0 to 9 with mass M, luminosity L and radius R has a radiative envelope;
// 0 otherwise (also for every type outside 0 to 9). Teff (from L, R) is computed only for the
// types whose rule needs it (2 and 4).
int radiative_env(double M, int K, double L, double R);
// 1 when a star of mass M, type K, luminosity L and radius R is magnetically braked.
int mb_active(double M, int K, double L, double R);

// Tidal coefficient k/T (1/Myr) of a star with radius R in use and core radius Rc, spin w
// (rad/Myr), companion mass M2 at separation a (Rsun). e is not read. 0 for types outside 0..9.
double tidal_kT(double age, double M, double M0, double Mzams, double Mc, double R, double Rc, double L,
                double w, int K, double M2, double a, double e);
// Core radius (Rsun); M is not read.
double rcore(double age, double M, double M0, double Mc, int K);
// Moment of inertia (Msun Rsun^2) of envelope and core.
double inertia(double M, double Mc, double R, double Rc, int K);
// Saturation spin of magnetic braking (rad/Myr).
double mag_break0(double M, int K);
// Magnetic-braking torque dJ/dt (Msun Rsun^2 Myr^-2, negative) by the law MB; 0 for an unknown law.
double mb_torque(double M, double R, double w, double wsat);
// Magnetic-braking timescale J_orb / |dJ/dt| (Myr); 1e25 for a star that is not braked.
double tmbf(double M, double R, double w, double M2, double a, double L, int K);
