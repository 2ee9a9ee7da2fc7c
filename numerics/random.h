// The one random stream of the run (a subtractive generator) with its draw counter, so that a
// system is identified by the seed of the run and the number of draws made before it.
#pragma once

extern int idum;            // seed and state word; negative asks for (re)initialisation
extern long long iidd;      // draws made so far
extern long long iidd_old;  // iidd at the start of the current system
extern int idum_run;        // seed of the run

// Next number of the stream, in [0, 1] (single precision); iidd += 1.
float ran_sub(int* seed);
