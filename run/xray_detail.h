// What xray.cpp offers beyond xray.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads xray.h only.
#pragma once

#include "run/xray.h"

// XEdd 2: the overflow-fed line (OUTPUT 1 long, OUTPUT 6 short) to fp_rlof and the wind-fed
// line to fp_wind, each when its apparent luminosity passes Lxcrit1 / Lxcrit2.
void out_ulx(FILE* fp_rlof, FILE* fp_wind, const star_rec& donor, const star_rec& accretor,
             const sys_rec& S);
// XEdd 1: the overflow-fed line (OUTPUT 1 long, OUTPUT 6 short) to fp.
void out_xrb_rlof_line(FILE* fp, const star_rec& donor, const star_rec& accretor,
                       const sys_rec& S);
// XEdd 1: the wind-fed line to fp (OUTPUT 1).
void out_xrb_wind_line(FILE* fp, const star_rec& donor, const star_rec& accretor,
                       const sys_rec& S);
// out_ulx from single values, to "data0.dat" and "data1.dat". Not called by the evolution.
void out_ulx1(double t, double dt, double Md, double Rd, int Kd, double dMmt, double dMwind,
              double Ma, int Ka, double aspin, double a, double e, int mttype, int hist_count,
              const char* hist);
// Accretion luminosity (L, erg/s) at a rate capped at the Eddington rate; returns the value
// before the unit factor, or the Eddington rate for no transfer. Not called by the evolution.
double lum_accf(double& L, double rate, double Ma, double Ra, int Kd, int Ka);
