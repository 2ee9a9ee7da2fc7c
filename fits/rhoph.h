// Photospheric density (g cm^-3) of a cool star from its surface gravity and effective
// temperature: fifteen fits, one per metallicity node, and their interpolation in the run's
// metallicity ZZ. Pure functions of their arguments, the coefficient table and ZZ.
#pragma once

// One fit per metallicity node: logg = log10 g (cm s^-2), x = log10 Teff (K).
double rho_ph_z01(double logg, double x);
double rho_ph_z02(double logg, double x);
double rho_ph_z03(double logg, double x);
double rho_ph_z04(double logg, double x);
double rho_ph_z05(double logg, double x);
double rho_ph_z06(double logg, double x);
double rho_ph_z07(double logg, double x);
double rho_ph_z08(double logg, double x);
double rho_ph_z09(double logg, double x);
double rho_ph_z10(double logg, double x);
double rho_ph_z11(double logg, double x);
double rho_ph_z12(double logg, double x);
double rho_ph_z13(double logg, double x);
double rho_ph_z14(double logg, double x);
double rho_ph_z15(double logg, double x);

// Density at the metallicity ZZ for a star of mass M (Msun), radius R (Rsun) and effective
// temperature Teff (K): linear in the density between the two bracketing fits, never negative.
double rho_ph_Z(double M, double R, double Teff);
