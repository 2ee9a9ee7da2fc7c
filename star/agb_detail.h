// What agb.cpp offers beyond agb.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads agb.h only.
#pragma once

#include "star/agb.h"

double Ragb_bagbf(double M);            // R_AGB at L_BAGB (no caller)
double AHHef();                         // effective rate of the pulsing branch, 1.27e-5
double Leagbf(double M, double t);      // luminosity at age t (no caller)
double Lduf(double M);                  // luminosity at the second dredge-up
double Ltpf(double M, double t);        // luminosity at age t (no caller)
double lam3duf(double M);               // third-dredge-up efficiency
double Mupf();                          // mass whose Mc,BAGB is 1.6 (no caller)
double Mecf();                          // mass whose Mc,BAGB is 2.25 (no caller)
