// Photospheric density (g cm^-3) of a cool star from its surface gravity and effective
// temperature: fifteen fits, one per metallicity node, and their interpolation in the run's
// metallicity ZZ. Pure functions of their arguments, the coefficient table and ZZ.
#pragma once

// Density at the metallicity ZZ for a star of mass M (Msun), radius R (Rsun) and effective
// temperature Teff (K): linear in the density between the two bracketing fits, never negative.
double rho_ph_Z(double M, double R, double Teff);
