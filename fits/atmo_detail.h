// What atmo.cpp offers beyond atmo.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads atmo.h only.
#pragma once

#include "fits/atmo.h"

// Rate (Msun/Myr, positive = lost) for a star of mass M, luminosity L, radius R and type K with
// a companion of mass M2 and Roche-lobe radius RL; s is the length of the general form of the
// lobe-geometry factor. M, M2 in Msun; L in Lsun; R, RL and s in Rsun.
double dMamtf(double M, double M2, double L, double R, double RL, double s, int K);
