// Binding-energy parameter lambda of a giant's envelope for the common-envelope energy balance:
// fitted lambda_b and lambda_g by metallicity branch, zero-age-mass bin, type class and radius,
// combined as chlambda chooses and multiplied by golambda. Reads chlambda, golambda and ZZ.
#pragma once

// Lambda times golambda for a star of zero-age mass Mzams, mass M, core mass Mc, radius R and
// type K (2 to 6, 8 or 9). Another type, or chlambda outside 0 to 3, writes an error line.
double lamf(double Mzams, double M, double Mc, double R, int K);
