// One star advanced to its target time: star_evol runs the zero-age placement, the phase
// drivers, remnant formation and the remnant updates in a fixed order on the module state
// (star/modstate.h); star_evol_ptr does the same on separate fields. Also the temperature
// floor, ZAMSf and ns2qsf.
#pragma once

#include "run/records.h"

// Evolves star from t_from to star.tstar (set by the caller). On return tstar is the time
// reached: the target, or earlier when the star's own wind or radius limit cut a sub-step.
// count_sn is 1 only in the first pass of a step (remnant formation may count a supernova);
// probe is 1 only in the numerical-derivative probes (winds off, limits only subdivide).
// Not re-entrant: it works on the one module state.
star_rec star_evol(star_rec star, double t_from, int count_sn, int probe);

// The same step on a star whose fields are held apart: each field star_evol writes back is
// passed by reference, read and written as star_evol reads and writes it, and t_from by const
// reference; the imposed rate dMimp (Msun/Myr, positive = loss), Mexpl and MHeign, which
// star_evol only reads, go by value, as do count_sn and probe. It keeps no Mqs: a quark-star
// conversion leaves only the new mass and flagqs. Nothing in the run calls it.
void star_evol_ptr(int& K, double& M, double& M0, double& Mzams, double& age, double& tstar, double& L, double& R,
                   double& Mc, double& McHe, double& Mco, int& flaghg, double& dt, double& Mpre, int& Kprev,
                   double& age0, double& fb, int& fba, int& nsform, int& flagqs, double dMimp, double Mexpl,
                   double MHeign, const double& t_from, int count_sn, int probe);

// Effective-temperature floor by mass: keeps the last hotter radius and luminosity (Rhot,
// Lhot) once the star is cooler than its limit; while they are unset it stores the current
// values and changes nothing else.
star_rec teff_floor(star_rec star);
