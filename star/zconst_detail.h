// What zconst.cpp offers beyond zconst.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads zconst.h only.
#pragma once

#include "star/zconst.h"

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
