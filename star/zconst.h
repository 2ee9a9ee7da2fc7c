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

// The start-up sequence of the physics for Z = ZZ, in the order the later values need: Mhook,
// MHeF, MFGB, zcoef_ms, zcoef_gb (which reads MHeF and MFGB), Mconv_high, Mconv_low. The run,
// the benchmarks and the test fixtures all call it.
void set_zconst();
