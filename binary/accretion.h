// How much of a transferred or captured flow the companion keeps: fixed fraction for normal
// stars, the white-dwarf regimes with their explosion and helium-ignition masses, Eddington-type
// limits of compact accretors; Eddington rates and luminosity, disc-instability critical rate
// and the orbital angular-momentum loss of non-conservative transfer. Reads the parameters.
#pragma once

#include "run/records.h"

// Accretor with dMmt (<= 0) and its white-dwarf fields set for the donor's new dMmt.
star_rec dMgain_rlof(star_rec accretor, const star_rec& donor, double dMtran, int& flagmtce,
                     int& flagmtmerge);
// Accretion rate (<= 0) for the transfer rate r; white-dwarf fields and flags by reference.
double dMgainf(double r, double Ma, int Kd, int Ka, double Ra, double& Mexpl, double& MHeign,
               int& flagexpl, int& flagmtce, int& flagmtmerge, int& flaglow, double& Mlow,
               double aspin);
// Eddington rate of an accretor of type Ka and radius R fed by a donor of type Kd, Msun/Myr.
double dMeddf_r(int Ka, double R, int Kd);
// The same from the records.
double dMeddf(const star_rec& accretor, const star_rec& donor);
// Mass-scaled Eddington rate, Msun/Myr.
double dMeddf_m(double M, int Kd);
// Eddington luminosity of mass M with the hydrogen content selected by type K, erg/s.
double Leddf(double M, int K);
// The rate of S's one neutron-star or black-hole accretor, or 0.
double dMtran_bin(const sys_rec& S);
// dJmlf without error lines: the trial steps of the instability test, which would repeat a
// line of the accretion rule hundreds of times.
double dJmlf_silent(double Md, double Ma, double a, double Md_new, double r, double Ra, int Kd, int Ka,
                    double& facc, double aspin);
// 1 for the white-dwarf types 10, 11, 12, 16 and 17.
int is_wd_type(int K);
// Inner radius of the flow onto a neutron star (its surface, Ka 13) or a black hole (the ISCO
// of its spin; a spin not set yet counts as 0), Rsun.
double r_inner(double Ma, int Ka, double aspin);
