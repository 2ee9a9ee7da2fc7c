// What rlof.cpp offers beyond rlof.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads rlof.h only.
#pragma once

#include "binary/rlof.h"

// S after the overflow step of the donor named by mark ("A" or "B").
sys_rec do_RLOF(const sys_rec& P, sys_rec S, const char* mark);
// Donor with dMmt, dMth, tkh and nth set; the flags and the type of S are written through the
// references. dMd_prev, dMa_prev: previous donor and accretor rates.
star_rec dMmtf(star_rec donor, star_rec accretor, const sys_rec& S, double dMd_prev, double dMa_prev,
               int& flagmerge, int& mttype, int mttypeold, int& flagmtce, int& flagmtmerge);
// d ln RL / d ln M of the donor's lobe.
double zeta_rlf(int Kd, int Ka, double Md, double Ma, double a, double dMd_prev, double dMa_prev);
// Adiabatic exponent d ln R / d ln M of the donor by probe evolutions; fail set on a bad step.
double dlnRdlnM(double M, double p, star_rec donor, int& fail);
// Nuclear expansion rate d ln R / dt (per Myr) by probe evolutions after t.
double dlnRdt(double t, double dt, double p, star_rec donor, int& fail);
// ln R of the probe star after losing mass down to e^x (x = ln M).
double infunclnR(double x, double p, star_rec* star);
// ln R of the probe star evolved to time x (Myr).
double infunclnR_t(double x, double p, star_rec* star);
// Delayed dynamical instability: 1 unstable, 0 stable.
int decide(double Md, double Ma, double a, double e, int Kd, int Ka, double Ra, double dMth,
           double aspin);
// Thermal (Kelvin-Helmholtz) timescale 30 M^2 / (R L), Myr.
double tkhf(double M, double R, double L);
