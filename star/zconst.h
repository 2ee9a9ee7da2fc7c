// Metallicity constants of the hydrogen-rich fitting formulae: hook, helium-flash and
// first-giant-branch masses, the two coefficient sets and the convective-envelope mass limits,
// computed once at start from ZZ by set_zconst. Process-wide state, read-only afterwards.
#pragma once

extern double Mhook;  // smallest mass with a main-sequence hook (Msun)
extern double MHeF;   // largest mass with a degenerate helium core (Msun)
extern double MFGB;   // largest mass ascending the first giant branch (Msun)
// Main-sequence masses bounding the convective envelope; read by the tidal and envelope code.
extern double Mconv_high;
extern double Mconv_low;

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
// Main-sequence mass below which a star is fully convective (0.35 Msun).
double mconv_low();
// Main-sequence mass above which the convective envelope vanishes, for Z = ZZ.
double mconv_high();

// The start-up sequence of the physics for Z = ZZ, in the order the later values need: Mhook,
// MHeF, MFGB, zcoef_ms, zcoef_gb (which reads MHeF and MFGB), Mconv_high, Mconv_low. The run,
// the benchmarks and the test fixtures all call it.
void set_zconst();
