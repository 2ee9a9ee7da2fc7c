// What windacc.cpp offers beyond windacc.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads windacc.h only.
#pragma once

#include "binary/windacc.h"

// Fraction of the donor's wind W that the accretor keeps: the captured part, cut at the
// Eddington rate of a white dwarf or the spherisation limit of a neutron star or black hole.
double wind_acc_frac(double W, double Md, double Rd, double Ra, double Ma, double a, double e,
                     int Kd, int Ka, double aspin);
// Wind Roche-lobe-overflow fraction of a cool giant's wind, 0 to 0.5.
double wrlof_frac(double Md, double Ma, double Teff, double Rd, double RLd);
// Luminosity of an overflow-fed accretor, erg/s (the Eddington one while the disc is transient).
double rlof_accretion_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
// Luminosity of a wind-fed accretor, erg/s.
double wind_accretion_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
// Luminosity of a white-dwarf accretor at transfer rate r (one random draw); acc receives the
// accepted rate, mode 0 (none), 1 or 2. Not called by the evolution.
double Xcvf(int Kd, int Ka, double Ma, double Ra, double r, double& acc, int& mode);
