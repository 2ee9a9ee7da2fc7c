// What accretion.cpp offers beyond accretion.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads accretion.h only.
#pragma once

#include "binary/accretion.h"

// Critical rate of the black-hole super-critical accretion law.
double dMcritf(double M);
// Disc-instability critical transfer rate onto a neutron star or black hole, Msun/Myr.
double dMtranf_rec(const star_rec& donor, const star_rec& accretor, const sys_rec& S);
double dMtranf(double Md, double Ma, double a, double e, int Kd, int Ka);
// Change of the orbital angular momentum when the donor goes from Md to Md_new at rate r;
// facc receives the kept fraction.
double dJmlf(double Md, double Ma, double a, double Md_new, double r, double Ra, int Kd, int Ka,
             double& facc, double aspin);
// Mass margin above which a low-rate accreting white dwarf explodes.
double wd_expl_margin();
// Retained fraction of a white dwarf of mass M at rate b (tabulated).
double interWD(double M, double b);
