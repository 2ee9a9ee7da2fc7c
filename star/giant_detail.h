// What giant.cpp offers beyond giant.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads giant.h only.
#pragma once

#include "star/giant.h"

double Lehgf(double M);                      // luminosity at the end of the gap
double Mcbgbf2(double M);                    // core mass at the base of the giant branch, all M
double AHf(double M);
double Mxgbf(double M);                      // core mass where the two power laws meet
double Lxgbf(double M);                      // luminosity there
double McLgbf2(double M, double L);          // the same
double McLgbf3(double M, double L);          // the same (no caller)
double Lgbf(double M, double t);             // luminosity at age t (no caller)
double Mcbgb_lowf(double M);                 // its low-mass form at any mass (no caller)
