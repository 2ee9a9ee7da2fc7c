// Stellar winds of non-degenerate stars (types 0 to 9): mass-loss rates from mass, luminosity,
// radius, core mass and type, with the rate imposed by binary interaction added in. Reads the
// module state of star_evol (imposed rate, probe flag) and the wind parameters.
#pragma once

// Rate in Msun/yr (positive = loss) under the first prescription: giant-branch, Reimers and
// pulsation terms, helium-star term, luminous-blue-variable term added.
double windf1(double M, double L, double R, double Mc, int K);
// Rate in Msun/yr under the second prescription: as windf1 for cool stars, hot-star fit above
// 12500 K, fixed rate for luminous blue variables, helium-star term alone for types 7 to 9.
double windf2(double M, double L, double R, double Mc, int K);
// The rate the phase drivers use: windf1 when WIND is 1, windf2 otherwise.
double windf(double M, double L, double R, double Mc, int K);
