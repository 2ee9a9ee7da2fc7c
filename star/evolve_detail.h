// What evolve.cpp offers beyond evolve.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads evolve.h only.
#pragma once

#include "star/evolve.h"

// Places a star of mass M on the zero-age main sequence: module R, L from the zero-age fits,
// Mc = age = dt = Mpre = 0; McHe = Mco = 0; done = 1. t is not used.
void ZAMSf(double M, double t, double& McHe, double& Mco, int& done);
// Replaces a neutron-star mass M by the mass of the quark star it converts into; returns it.
double ns2qsf(double& M);
