// The one random stream of the run (a subtractive generator) with its draw counter, so that a
// system is identified by the seed of the run and the number of draws made before it; and a
// second, combined generator that the run never calls. Owns the generator state and counters.
#pragma once

extern int idum;            // seed and state word; negative asks for (re)initialisation
extern long long iidd;      // draws made so far
extern long long iidd_old;  // iidd at the start of the current system
extern int idum_run;        // seed of the run

// Next number of the stream, in [0, 1] (single precision; 0 and exactly 1.0 both occur);
// iidd += 1. A negative seed, or the first call, (re)initialises from |seed| and sets it to 1.
// A seed for which seed_is_valid is 0 ends the process through seed_fatal when it initialises.
float ran_sub(int* seed);

// 1 when the generator can be initialised from this seed with its table in range, that is
// |seed| <= 161803398 (every seed of a population run, -1000000 to -1, and small positive
// ones); 0 otherwise (including |INT_MIN|). Overflow-free for any value.
int seed_is_valid(long long seed);

// The seed-check fatal exit: num_fatal with
// "at start: idum must be negative and smaller then -1000000!\n"; exit status 1.
[[noreturn]] void seed_fatal();

