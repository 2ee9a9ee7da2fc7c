// Zero-age and main-sequence formulae.
#pragma once

// Main-sequence lifetime of a star of mass M, Myr.
double tmsf(double M);
