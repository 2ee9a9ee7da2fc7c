// Initial conditions of a new system: the random samplers of the initial distributions
// (masses, mass ratios, orbits, orientation, zero-age spins) and draw_system, which builds one
// system from them. Every uniform number comes from ran_sub(&idum), in a fixed order per system.
#pragma once

#include "run/records.h"

// Uniform on [a, a + |b - a|]: one draw. The named copies are the same operation, one per use.
double get_flat(double a, double b);
double get_flat_q(double a, double b);      // mass ratios
double get_flat_inc(double a, double b);    // orbital inclination
double get_flat_node(double a, double b);   // longitude of the ascending node
double get_flat_argp(double a, double b);   // argument of periastron
double get_flat_phase(double a, double b);  // time since periastron at a kick
double get_flat_kick(double a, double b);   // kick models, white-dwarf accretion branch

// Log-uniform on [a, b]: one draw.
double get_logflat(double a, double b);
// Log-uniform on [a, b], [b, c] or [c, d] with probabilities p1, p2 and the rest: two draws.
double get_logflat3(double a, double b, double c, double d, double p1, double p2);
// Thermal eccentricity (density 2e on [0, 1]); the argument is not used. One draw.
double get_ecc_thermal(double unused);
// Power law of density proportional to x^Ex on [a, b]: one draw.
double get_SS(double a, double b, double Ex);
// Initial mass from the three-segment initial-mass function, rejected below Mmin.
double get_M(double Mmin, double Mmax);
// Linear density slope * x + k on [b, c]: one draw.
double get_line(double slope, double b, double c);
// Normal deviate restricted to [min, max], by rejection: one draw per try.
double get_gauss_trunc(double mean, double sigma, double min, double max);
// Mixture of two power laws (0.55 / 0.45): two draws.
double get_SS_mix2(double a, double b, double c, double d, double e, double f);
// Even mixture of a power law and a truncated normal.
double get_SS_gauss_mix(double a, double b, double c, double mean, double sigma, double min,
                        double max);
// Mass ratio: power law for M1 >= 70, else truncated normal (no draw of its own).
double get_q_mix(double M1, double a, double b, double c, double mean, double sigma, double min,
                 double max);
// Normal cumulative distribution, and u minus it (the root function of get_gauss_trunc).
double gauss_cdf(double x, double mean, double sigma);
double gauss_cdf_root(double x, double mean, double sigma, double u);
// Zero-age spin angular velocity (rad/Myr) of a star of mass M (Msun) and radius R (Rsun).
double spin_zams(double M, double R);

// Samplers the run does not call.
double get_q2(double a, double b);
double get_q_broken(double qmin);
double get_gauss(double mean, double sigma);
double spin_zams_old(double M, double R);

// A new system drawn from the distributions chosen by BINARY and SS; with argc 5 the masses,
// separation and eccentricity come from argv[1..4] (the other draws are made as usual).
sys_rec draw_system(int argc, const char* const* argv);

// nullptr when the drawing parameters allow every draw to finish with finite values, else a
// short reason naming the key at fault. Called once at start.
const char* draw_params_problem();
// nullptr when the mass limits Mmina, Mmaxa, Mminb and Sal leave the rejection loops of the
// mass drawing room enough (on average at most 1e6 draws a system, computed from the
// initial-mass function and the mass ratios), else the reason naming them. Part of
// draw_params_problem.
const char* mass_room_problem();
// "calculateMass": nullptr when the ranges m1lo..m1hi (primary) and m2lo..m2hi (companion)
// select enough of the systems the mode draws for count of them (one less, at least one) to
// be counted within passes draws, else the reason naming the ranges.
const char* count_ranges_problem(double m1lo, double m1hi, double m2lo, double m2hi, long long count,
                                 long long passes);
