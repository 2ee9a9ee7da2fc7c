// The fatal exit of the numerical routines and the 1-based vectors and matrices they allocate.
// The only heap memory of the simulator; every block is released by its user.
#pragma once

// Three lines to "error.dat" (the standard error while it is not open):
// "Not only Numerical Recipes run-time error...\n", text "\n", "...now exiting to system...\n";
// then exit status 1.
[[noreturn]] void num_fatal(const char* text);

// Vector v[nl..nh] of doubles (one spare element). Allocation failure: the line
// "error: allocation failure in dvector()\n" to "error.dat" and exit status 1.
double* dvector(long nl, long nh);
void free_dvector(double* v, long nl, long nh);

// Matrix m[nrl..nrh][ncl..nch] of doubles, rows consecutive in one block.
// Allocation failure: num_fatal "allocation failure 1 in matrix()" / "... 2 in matrix()".
double** matrix(long nrl, long nrh, long ncl, long nch);
void free_matrix(double** m, long nrl, long nrh, long ncl, long nch);
