// What bhspin.cpp offers beyond bhspin.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads bhspin.h only.
#pragma once

#include "binary/bhspin.h"

// The black hole after spin-up by this step's accretion (start: the same star at the start).
star_rec bh_accrete_spin(star_rec star, const star_rec& start, const sys_rec& S);
// Adds the rest mass Mrest in portions from the ISCO: M and aspin updated, Mrad receives the
// mass radiated away.
void spin_evol(double& M, double& aspin, double& Mrad, double Mrest);
// Natal spin models from the carbon-oxygen core mass.
double bhspininit1(double Mco);
double bhspininit2(double Mco);
double bhspininit3(double Mco);
double bhspin_const();
