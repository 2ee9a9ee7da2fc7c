// What checkpoint.cpp offers beyond checkpoint.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads checkpoint.h only.
#pragma once

#include "run/checkpoint.h"

// Reads "checkpoint.dat": istart (last finished system, -1 none), pp (draw count, 0 none),
// n (1 complete, 0 interrupted after the first mark, -1 missing). Without the file it logs
// "no checkpoint.dat file found" and runs clean_checkpoints. A file that cannot be read (or is
// not a regular file, or is far too large) reads as no checkpoint; resume_checkpoint logs it.
void read_checkpoint(int* istart, long long* pp, int* n);
// Copies the accumulators over the output files ("data*" only when OUTPUT is not 0), then
// removes "checkpoint.dat", every accumulator and the size record. Returns 0 or -1.
int clean_checkpoints();
// Copies the file src to dst, dst opened with mode "w" (replace) or "a" (append), and syncs
// dst to the disk. Only regular files are read and written, and src no further than its size
// when opened. Returns 0; 1 when src does not exist or is not a regular file (logged, dst
// untouched); -1 after a logged failure to open, write, flush or sync, or a dst that is not a
// regular file.
int gw_cpfile(const char* src, const char* dst, const char* mode);
// The open outputs as a kill leaves them: what their streams still hold never reaches the
// files (the tests' stand-in for a kill).
void abandon_outputs();
