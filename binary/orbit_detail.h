// What orbit.cpp offers beyond orbit.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads orbit.h only.
#pragma once

#include "binary/orbit.h"

// Right-hand sides of the orbit integration: y[1..4] = a, e, w_A, w_B; fills dydx[1..4]; args
// is an orb_args.
void orb_derivs(double x, double* y, double* dydx, const void* args);
// Total angular momentum of a synchronised binary at separation a minus the target J.
double jtot_sync_root(double a, double MA, double MB, double IA, double IB, int KA, int KB, double J);
// Integrand of the eccentric inspiral time.
double tmerge_integrand(double e);
