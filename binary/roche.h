// Eggleton's volume-equivalent Roche-lobe radius, its two inverses (separation at which a star
// just fills its lobe) and the stage that stores both stars' lobes at periastron. Pure functions.
#pragma once

#include "run/records.h"

// Lobe radius of a star with companion-to-star mass ratio x at separation A.
double roche_lobe(double x, double A);
// Separation at which a star of radius R and companion-to-star mass ratio x fills its lobe.
double sep_from_rl(double x, double R);
// The same from the records: the first star (its M and R) fills its lobe around the second.
double sep_from_rl_rec(const star_rec& star, const star_rec& companion);
// Periastron distance a (1 - e).
double periastron(const sys_rec& S);
// Copy of S with A.Rl and B.Rl recomputed at periastron.
sys_rec set_rl(const sys_rec& In);
