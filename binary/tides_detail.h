// What tides.cpp offers beyond tides.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads tides.h only.
#pragma once

#include "binary/tides.h"

// Radiative-damping coefficient E2 by type and zero-age mass (M is not read). Types 0 and 1
// alike; a type above 9: an error line and 0.
double E2f(int K, double M, double Mzams);
// Depth (Rsun) and mass (Msun) of the convective envelope.
double Renv_con(double age, double M, double M0, double R, double Rc, double L, int K);
double Menv_con(double age, double M, double M0, double Mc, double R, double L, int K);
// Tidal synchronisation timescale (Myr) of a star with moment of inertia I and coefficient kT.
double tide_t_old(double M, double M2, double a, double e, double w, double I, double kT, double R, double L,
                  int K);
