// The effective temperature of a star from its luminosity and radius (Stefan-Boltzmann), the
// one temperature function of the program: winds, tides, the temperature floor, the records
// and the atmospheric fits use it. Pure.
#pragma once

// Effective temperature (K) from L (Lsun) and R (Rsun).
double Tefff(double L, double R);
