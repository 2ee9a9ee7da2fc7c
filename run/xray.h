// Writers of the X-ray record lines of accreting neutron stars and black holes (output modes
// 1 and 6), with the beamed-luminosity model of the Eddington treatment XEdd 2. Read the
// parameters and the system identifier; each line is flushed at once.
#pragma once

#include <cstdio>

#include "run/records.h"

// The X-ray lines of the step just made (P its start, S after accretion_compact): XEdd 2 the
// beamed-source lines, XEdd 1 the overflow-fed or else the wind-fed line of the fed accretor.
void out_xray_lines(const sys_rec& P, const sys_rec& S);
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
