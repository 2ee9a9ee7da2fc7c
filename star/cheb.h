// Core helium burning of hydrogen-rich stars: luminosity at ignition, minimum luminosity and
// radius, zero-age horizontal branch, burning lifetime, core mass, blue-loop fraction, and
// luminosity and radius at any time of the phase. Pure functions of their arguments, ZZ and
// zconst; Rminhe_lowf, LRchebf and Rminhef2 also read M0 from the module state of star_evol.
#pragma once

double Lheif(double M);                 // luminosity at helium ignition L_HeI
double Lminhef(double M);               // minimum luminosity of core helium burning
double Rminhef(double M);               // minimum radius of core helium burning R_mHe
// Zero-age horizontal-branch luminosity; L_minHe(M) for MHeF < M <= MFGB + 1e-10; above that an
// error line (not flushed) and L_minHe(M) as the fallback.
double Lzahbf(double M, double Mc);
double Rzahbf(double M, double Mc);     // zero-age horizontal-branch radius
double Rminhe_lowf(double M, double L); // minimum radius of a low-mass burning star (reads M0)
double Rminhef2(double M);              // smallest radius of the phase, all ranges (reads M0)
double thef(double M);                  // duration of core helium burning t_He (Myr)
double tbagbf(double M);                // time of the base of the AGB, t_HeI + t_He
double Mchebf(double M, double t);      // core mass at age t during the phase
double fblf(double M);                  // blue-loop weight (NaN where it has no real value)
double taublf(double M);                // fraction of the phase on the blue loop, in [0, 1]

// Radius, luminosity and core mass at age t for current mass M (M0 from the module state).
// Mc is written first; returns 1 with R and L untouched when the core has reached the mass,
// else 0.
int LRchebf(double M, double t, double& R, double& L, double& Mc);
