// What cheb.cpp offers beyond cheb.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads cheb.h only.
#pragma once

#include "star/cheb.h"

double Lminhef(double M);               // minimum luminosity of core helium burning
double Lzahbf(double M, double Mc);
double Rzahbf(double M, double Mc);     // zero-age horizontal-branch radius
double Rminhe_lowf(double M, double L); // minimum radius of a low-mass burning star (reads M0)
double Rminhef2(double M);              // smallest radius of the phase, all ranges (reads M0)
double Mchebf(double M, double t);      // core mass at age t during the phase
double fblf(double M);                  // blue-loop weight (NaN where it has no real value)
