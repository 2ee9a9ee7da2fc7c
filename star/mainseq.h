// Zero-age and main-sequence formulae of hydrogen-rich stars: zero-age luminosity and radius,
// the timescales with the hook, and luminosity and radius at any main-sequence age.
// Pure functions of their arguments, ZZ and zconst. Masses Msun, times Myr, L Lsun, R Rsun.
#pragma once

double Lzamsf(double M);           // zero-age luminosity L_ZAMS
double Rzamsf(double M);           // zero-age radius R_ZAMS
double tbgbf(double M);            // time of the base of the giant branch t_BGB
double thookf(double M);           // time of the main-sequence hook t_hook
double tmsf(double M);             // main-sequence lifetime t_MS
double Ltmsf(double M);            // luminosity at the end of the main sequence L_TMS
double Rtmsf(double M);            // radius at the end of the main sequence R_TMS
double Lmsf(double M, double t);   // main-sequence luminosity at age t
double Rmsf(double M, double t);   // main-sequence radius at age t
