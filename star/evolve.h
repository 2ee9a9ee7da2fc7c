// One star advanced to its target time: star_evol runs the zero-age placement, the phase
// drivers, remnant formation and the remnant updates in a fixed order on the module state
// (star/modstate.h). Also the small helpers used across the program: Tefff, linint, the
// convective-envelope mass limits, the temperature floor, ZAMSf and ns2qsf.
#pragma once

#include "run/records.h"

// Main-sequence masses bounding the convective envelope, stored once at start by main from
// mconv_high() and mconv_low(); read by the tidal and envelope code.
extern double Mconv_high;
extern double Mconv_low;

// Evolves star from t_from to star.tstar (set by the caller). On return tstar is the time
// reached: the target, or earlier when the star's own wind or radius limit cut a sub-step.
// count_sn is 1 only in the first pass of a step (remnant formation may count a supernova);
// probe is 1 only in the numerical-derivative probes (winds off, limits only subdivide).
// Not re-entrant: it works on the one module state.
star_rec star_evol(star_rec star, double t_from, int count_sn, int probe);

// Places a star of mass M on the zero-age main sequence: module R, L from the zero-age fits,
// Mc = age = dt = Mpre = 0; McHe = Mco = 0; done = 1. t is not used.
void ZAMSf(double M, double t, double& McHe, double& Mco, int& done);

// Replaces a neutron-star mass M by the mass of the quark star it converts into; returns it.
double ns2qsf(double& M);

// Effective temperature (K) from L (Lsun) and R (Rsun).
double Tefff(double L, double R);

// Value at x of the straight line through (x1, y1) and (x2, y2).
double linint(double x1, double y1, double x2, double y2, double x);

// Main-sequence mass below which a star is fully convective (0.35 Msun).
double mconv_low();
// Main-sequence mass above which the convective envelope vanishes, for Z = ZZ.
double mconv_high();

// Effective-temperature floor by mass: keeps the last hotter radius and luminosity (Rhot,
// Lhot) once the star is cooler than its limit; while they are unset it stores the current
// values and changes nothing else.
star_rec teff_floor(star_rec star);
