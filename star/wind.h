// Stellar winds of non-degenerate stars (types 0 to 9): mass-loss rates from mass, luminosity,
// radius, core mass and type, with the rate imposed by binary interaction added in. Reads the
// module state of star_evol (imposed rate, probe flag) and the wind parameters.
#pragma once

// The rate the phase drivers use: windf1 when WIND is 1, windf2 otherwise.
double windf(double M, double L, double R, double Mc, int K);
