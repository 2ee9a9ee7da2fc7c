// Core helium burning of hydrogen-rich stars: luminosity at ignition, minimum luminosity and
// radius, zero-age horizontal branch, burning lifetime, core mass, blue-loop fraction, and
// luminosity and radius at any time of the phase. Pure functions of their arguments, ZZ and
// zconst; Rminhe_lowf, LRchebf and Rminhef2 also read M0 from the module state of star_evol.
#pragma once

double Lheif(double M);                 // luminosity at helium ignition L_HeI
double Rminhef(double M);               // minimum radius of core helium burning R_mHe
// Zero-age horizontal-branch luminosity; L_minHe(M) for MHeF < M <= MFGB + 1e-10; above that an
// error line (not flushed) and L_minHe(M) as the fallback.
double thef(double M);                  // duration of core helium burning t_He (Myr)
double tbagbf(double M);                // time of the base of the AGB, t_HeI + t_He
double taublf(double M);                // fraction of the phase on the blue loop, in [0, 1]

// Radius, luminosity and core mass at age t for current mass M (M0 from the module state).
// Mc is written first; returns 1 with R and L untouched when the core has reached the mass,
// else 0.
int LRchebf(double M, double t, double& R, double& L, double& Mc);
