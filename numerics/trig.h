// Circular functions of the kick and orbit geometry, the same bits on every host: the C
// library picks an FMA or a plain build of its own at load time, and the two round differently.
// These are scalar builds of a vector math library that use no fused multiply-add on any
// architecture: under 1 ulp, identical on x86-64 with or without FMA and on aarch64. A NaN
// result is always the positive quiet NaN.
#pragma once

double bp_sin(double x);
double bp_cos(double x);
double bp_tan(double x);
double bp_atan(double x);
double bp_asin(double x);  // NaN beyond |x| = 1
double bp_acos(double x);  // NaN beyond |x| = 1
