// Wind accretion between the two stars and the accretion (X-ray) luminosity of a fed neutron
// star or black hole: Bondi-Hoyle-Lyttleton capture and the kept fraction of a wind, wind
// Roche-lobe overflow of cool giants, the next step's imposed rate dMimp, and the luminosity
// stored in Lx_rlof / Lx_wind (whose record lines run/xray.cpp writes).
#pragma once

#include "run/records.h"

// The star with the next step's dMimp from its companion's wind (negative for a gain) and,
// for a white dwarf, its accretion fields; flagmtce/flagmtmerge are S's unstable-transfer flags.
star_rec dMwindf(star_rec star, const star_rec& comp, const sys_rec& S, int& flagmtce,
                 int& flagmtmerge);
// Bondi-Hoyle captured fraction of a donor's wind (donor Md, Rd, Kd; accretor Ma; orbit a, e),
// at most 0.8.
double bondi_wind_frac(double Md, double Rd, double Ma, double a, double e, int Kd);
// Fraction of the donor's wind W that the accretor keeps: the captured part, cut at the
// Eddington rate of a white dwarf or the spherisation limit of a neutron star or black hole.
double wind_acc_frac(double W, double Md, double Rd, double Ra, double Ma, double a, double e,
                     int Kd, int Ka, double aspin);
// Wind Roche-lobe-overflow fraction of a cool giant's wind, 0 to 0.5.
double wrlof_frac(double Md, double Ma, double Teff, double Rd, double RLd);

// The neutron star or black hole of S that is fed this step and its donor (a compact star at
// the start of the step P and now, no common envelope); false when there is none.
bool compact_feed(const sys_rec& P, const sys_rec& S, const star_rec** donor, const star_rec** accretor);
// S with Lx_rlof or Lx_wind of its fed neutron-star or black-hole accretor (P: start of the
// step); the loop writes the X-ray record lines after it (out_xray_lines, run/xray.h).
sys_rec accretion_compact(const sys_rec& P, sys_rec S);
// Luminosity of an overflow-fed accretor, erg/s (the Eddington one while the disc is transient).
double rlof_accretion_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
// Wind of the donor captured by a compact accretor (Bondi-Hoyle, capped at 0.8 of the donor's
// dMwind, not yet at Eddington), Msun/Myr.
double wind_capture_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
// Luminosity of a wind-fed accretor, erg/s.
double wind_accretion_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
// Accretion luminosity of a neutron star (13) or black hole (14) at Mdot_yr Msun/yr, erg/s.
double Laccf(const star_rec& accretor, double Mdot_yr);
// Luminosity of a white-dwarf accretor at transfer rate r (one random draw); acc receives the
// accepted rate, mode 0 (none), 1 or 2. Not called by the evolution.
double Xcvf(int Kd, int Ka, double Ma, double Ra, double r, double& acc, int& mode);
