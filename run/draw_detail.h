// What draw.cpp offers beyond draw.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads draw.h only.
#pragma once

#include "run/draw.h"

double get_flat_q(double a, double b);      // mass ratios
double get_flat_inc(double a, double b);    // orbital inclination
double get_flat_node(double a, double b);   // longitude of the ascending node
double get_flat_argp(double a, double b);   // argument of periastron
// Log-uniform on [a, b]: one draw.
double get_logflat(double a, double b);
// Log-uniform on [a, b], [b, c] or [c, d] with probabilities p1, p2 and the rest: two draws.
double get_logflat3(double a, double b, double c, double d, double p1, double p2);
// Thermal eccentricity (density 2e on [0, 1]); the argument is not used. One draw.
double get_ecc_thermal(double unused);
// Power law of density proportional to x^Ex on [a, b]: one draw.
double get_SS(double a, double b, double Ex);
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
