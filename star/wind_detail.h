// What wind.cpp offers beyond wind.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads wind.h only.
#pragma once

#include "star/wind.h"

// Rate in Msun/yr (positive = loss) under the first prescription: giant-branch, Reimers and
// pulsation terms, helium-star term, luminous-blue-variable term added.
double windf1(double M, double L, double R, double Mc, int K);
// Rate in Msun/yr under the second prescription: as windf1 for cool stars, hot-star fit above
// 12500 K, fixed rate for luminous blue variables, helium-star term alone for types 7 to 9.
double windf2(double M, double L, double R, double Mc, int K);
