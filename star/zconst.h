// Metallicity constants of the hydrogen-rich fitting formulae: hook, helium-flash and
// first-giant-branch masses and the two coefficient sets, computed once at start from ZZ.
// Process-wide state, written by the start-up sequence and read-only afterwards.
#pragma once

// The two convective-envelope mass limits Mconv_high and Mconv_low belong to the same set of
// constants; they are defined with mconv_high/mconv_low in star/evolve.h.

extern double Mhook;  // smallest mass with a main-sequence hook (Msun)
extern double MHeF;   // largest mass with a degenerate helium core (Msun)
extern double MFGB;   // largest mass ascending the first giant branch (Msun)

// Main-sequence coefficients: zcoef_ms[n] is a_n, n = 1..81 (index 0 unused).
extern double zcoef_ms[82];
// Giant coefficients: zcoef_gb[n] is b_n, n = 1..57 (indices 0, 8, 35 and 50 unused, kept 0).
extern double zcoef_gb[58];

// Hook mass, helium-flash mass and first-giant-branch mass for Z = ZZ; the caller stores each
// result into Mhook, MHeF and MFGB before the next call.
double Mhookf();
double Mheff();
double Mfgbf();
// Fill zcoef_ms from ZZ; then zcoef_gb from ZZ and the stored MHeF and MFGB (in this order).
void set_zcoef_ms();
void set_zcoef_gb();
