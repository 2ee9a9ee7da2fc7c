// What fatal.cpp offers beyond fatal.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads fatal.h only.
#pragma once

#include "numerics/fatal.h"

// Vector v[nl..nh] of doubles (one spare element). Allocation failure: the line
// "error: allocation failure in dvector()\n" to "error.dat" and exit status 1.
double* dvector(long nl, long nh);
void free_dvector(double* v, long nl, long nh);
// Matrix m[nrl..nrh][ncl..nch] of doubles, rows consecutive in one block.
// Allocation failure: num_fatal "allocation failure 1 in matrix()" / "... 2 in matrix()".
double** matrix(long nrl, long nrh, long ncl, long nch);
void free_matrix(double** m, long nrl, long nrh, long ncl, long nch);
