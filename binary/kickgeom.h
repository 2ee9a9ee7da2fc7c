// Two-body geometry of a supernova in a binary: relative position and velocity on a Keplerian
// orbit given by its elements and orientation, the elements of a relative state, and the
// asymptotic velocities of two stars a kick has unbound; the speed of a star. Pure functions
// (G in Rsun^3/Msun/day^2).
#pragma once

#include "run/records.h"

// Relative position r (Rsun) and velocity v (Rsun/day) of body 1 about body 2 at time t (days)
// on the orbit a (Rsun), e, inc, node, argp (rad) with periastron passage at tperi (days).
void orb_to_cart(double t, double M1, double M2, double a, double e, double inc, double node,
                 double argp, double tperi, double r[3], double v[3]);

// Elements of the relative state (r, v) of masses M1, M2 at time t: 1 when bound, with every
// output written (e clamped to [1e-10, 0.9999999999]); 0 when unbound, outputs left untouched.
int cart_to_orb(double t, double M1, double M2, const double r[3], const double v[3], double* a,
                double* e, double* inc, double* node, double* argp, double* tperi);

// Asymptotic velocities Vp (exploding star) and Vc (companion) after a kick that unbinds the
// pair; r, v: the progenitor's position and velocity relative to the companion just before,
// Vsys the systemic velocity before. Returns 1 when the stars collide on the way out, else 0.
int sn_unbound(double Mrem, double Mpre, double Mc, double Rc, const double r[3],
               const double v[3], const double kick[3], const double Vsys[3], double Vp[3],
               double Vc[3]);

// dst := src; v := 0.
void vec_copy(const double src[3], double dst[3]);
void vec_zero(double v[3]);

// Speed of the star, |vel| in Rsun/day.
double vel_abs(const star_rec& s);
