// What hestar.cpp offers beyond hestar.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads hestar.h only.
#pragma once

#include "star/hestar.h"

double Bhegbf();
double Dhegbf(double M);
double phegbf();
double qhegbf();
double Mxhegbf(double M);             // core mass where the two power laws meet
double Lxhegbf(double M);             // luminosity there
