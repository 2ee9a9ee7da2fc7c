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

// The neutron star or black hole of S that is fed this step and its donor (a compact star at
// the start of the step P and now, no common envelope); false when there is none.
bool compact_feed(const sys_rec& P, const sys_rec& S, const star_rec** donor, const star_rec** accretor);
// S with Lx_rlof or Lx_wind of its fed neutron-star or black-hole accretor (P: start of the
// step); the loop writes the X-ray record lines after it (out_xray_lines, run/xray.h).
sys_rec accretion_compact(const sys_rec& P, const sys_rec& In);
// Wind of the donor captured by a compact accretor (Bondi-Hoyle, capped at 0.8 of the donor's
// dMwind, not yet at Eddington), Msun/Myr.
double wind_capture_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
// Accretion luminosity of a neutron star (13) or black hole (14) at Mdot_yr Msun/yr, erg/s.
double Laccf(const star_rec& accretor, double Mdot_yr);
