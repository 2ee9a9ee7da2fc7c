// What kickgeom.cpp offers beyond kickgeom.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads kickgeom.h only.
#pragma once

#include "binary/kickgeom.h"

// Eccentric anomaly of mean anomaly M and eccentricity e (residual of Kepler's equation <= 1e-6).
double kepler_E(double M, double e);
// Angle in [0, 2 pi) of sine s and cosine c.
double get_ang(double s, double c);
// w := R(c1, s1, c2, s2) v, a turn about z by the first angle, then about y by minus the second;
// rot_vec_inv applies the transpose.
void rot_vec(const double v[3], double w[3], double c1, double s1, double c2, double s2);
void rot_vec_inv(const double v[3], double w[3], double c1, double s1, double c2, double s2);
// Distance between the points (x1, y1, z1) and (x2, y2, z2).
double dist3(double x1, double y1, double z1, double x2, double y2, double z2);
