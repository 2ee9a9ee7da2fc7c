// Initial conditions of a new system: the random samplers of the initial distributions
// (masses, mass ratios, orbits, orientation, zero-age spins) and draw_system, which builds one
// system from them. Every uniform number comes from ran_sub(&idum), in a fixed order per system.
#pragma once

#include "run/records.h"

// Uniform on [a, a + |b - a|]: one draw. The named copies are the same operation, one per use.
double get_flat(double a, double b);
double get_flat_phase(double a, double b);  // time since periastron at a kick
double get_flat_kick(double a, double b);   // kick models, white-dwarf accretion branch

// Initial mass from the three-segment initial-mass function, rejected below Mmin.
double get_M(double Mmin, double Mmax);

// A new system drawn from the distributions chosen by BINARY and SS; with argc 5 the masses,
// separation and eccentricity come from argv[1..4] (the other draws are made as usual).
sys_rec draw_system(int argc, const char* const* argv);

// nullptr when the drawing parameters allow every draw to finish with finite values, else a
// short reason naming the key at fault. Called once at start.
const char* draw_params_problem();
// nullptr when a binary draws by one of the initial-condition sets 0 to 6 (or the run draws
// single stars), else the reason naming SS. Part of draw_params_problem; all that the mode of
// four arguments, which draws no masses, separations or companions, needs of it.
const char* set_problem();
// Uniform draws the mass loops of one system take on average under the mass limits Mmina,
// Mmaxa, Mminb and Sal, from the initial-mass function and the mass ratios (0 for the sets
// whose limits are fixed).
double mass_draws_per_system();
// nullptr when the mass limits leave the rejection loops of the mass drawing room enough (on
// average at most 1e8 draws a system), else the reason naming them. Part of
// draw_params_problem.
const char* mass_room_problem();
// "calculateMass": nullptr when the ranges m1lo..m1hi (primary) and m2lo..m2hi (companion)
// select enough of the systems the mode draws for count - 1 of them to be counted within
// passes draws, else the reason naming the ranges.
const char* count_ranges_problem(double m1lo, double m1hi, double m2lo, double m2hi, long long count,
                                 long long passes);
