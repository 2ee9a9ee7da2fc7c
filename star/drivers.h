// Phase drivers of star_evol: each evolves the star through one nuclear phase in sub-steps
// bounded by a step fraction, the maxdM mass-loss cut and the maxdR radius halvings, on the
// module state (star/modstate.h). They return the star's type: their own when the interval
// is finished (done = 1), the next one when the phase ended first, or -1 when the remnant
// must form (Kprev then holds the type before). Not re-entrant: called only by star_evol.
#pragma once

// Hydrogen-rich stars: main sequence (0, 1), Hertzsprung gap (2), first giant branch (3),
// core helium burning (4).
int MSf(double& M, double& t, double& McHe, double& Mco, int& done);
int HGf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done);
int RGf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done);
int HEf(double& M, double& t, double& age0, double& McHe, double& Mco, int& done);

// Late and naked helium stars: asymptotic giant branch (5, 6; K is the current type; done may
// come back as 2, leaving the remnant to the next call), helium main sequence (7), helium
// Hertzsprung gap and giant branch (8, 9; age0 by value).
int AGBf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done, int K);
int HeMSf(double& M, double& t, double& age0, double& McHe, double& Mco, int& done);
int HeGf(double& M, double& t, double age0, double& McHe, double& Mco, int& Kprev, int& done);
