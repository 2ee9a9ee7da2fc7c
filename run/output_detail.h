// What output.cpp offers beyond output.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads output.h only.
#pragma once

#include "run/output.h"

// Track line of one star at system time t (OUTPUT 9): t, M, R, effective temperature.
void out_track(FILE* fp, double t, const star_rec& s);
// Line of a star s that just became a neutron star or black hole (OUTPUT 601); which is 0 for
// star A, 1 for star B.
void out_remnant_line(FILE* fp, const star_rec& s, const sys_rec& S, int which);
// Black-hole formation line of star which (0 A, 1 B) of S, with its mass, core masses and type
// at the start of the last step taken from P (OUTPUT 9, 901, 902).
void out_bh_formation_line(FILE* fp, const sys_rec& S, const sys_rec& P, int which);
// The same line for star A of OUTPUT 903 with its mass at the dissolution of the binary (Mdiss;
// -2 or -1 when that did not happen) and the time since it (S.t - tdiss) as the first fields.
void out_stripped_bh_line(FILE* fp, const sys_rec& S, const sys_rec& P, double Mdiss, double tdiss);
// Main-sequence exit line of star A (OUTPUT 904).
void out_ms_exit_line(FILE* fp, const sys_rec& S);
