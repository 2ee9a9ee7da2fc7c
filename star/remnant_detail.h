// What remnant.cpp offers beyond remnant.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads remnant.h only.
#pragma once

#include "star/remnant.h"

// Core-collapse remnant-mass prescriptions (gravitational mass, Msun; 0 for no remnant).
// Each sets fb and fba of the module state. 0: iron-nickel core and fallback; 1: rapid;
// 2: delayed; 3 to 8: rapid (odd) or delayed (even) with pair-instability caps on McHe.
double compactf0(double M, double Mco);
double compactf1(double M, double Mco);
double compactf2(double M, double Mco);
double compactf3(double M, double& Mco, double& McHe);
double compactf4(double M, double& Mco, double& McHe);
double compactf5(double M, double& Mco, double& McHe);
double compactf6(double M, double& Mco, double& McHe);
double compactf7(double M, double& Mco, double& McHe);
double compactf8(double M, double& Mco, double& McHe);
