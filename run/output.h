// Writers of the science records of "data0.dat", "data1.dat" and "data2.dat": one printf line
// (or block) per record from the system states handed in; the run's seed and draw count end
// most lines. Every writer takes its stream (or reads fp_data0..2) and writes nothing when it
// is null (OUTPUT 0, or not opened).
#pragma once

#include <cstdio>

#include "run/records.h"

// Double-compact-object block (OUTPUT 3) of S with the four supernova snapshot pairs; the
// systemic velocity after the first explosion is taken from the first-exploding star's
// vsys_sn on the writer's own copy (S is not changed). Flushes fp.
void out_dco_block(FILE* fp, const sys_rec& S, const sys_pair& snA_pre, const sys_pair& snA_post,
                   const sys_pair& snB_pre, const sys_pair& snB_post);
// Merger line of S, the state just before the two stars are merged (MERGERS 1).
void out_merger_line(FILE* fp, const sys_rec& S);
// The two star lines of OUTPUT 7 (star A, then star B) to fp_data0.
void out_data0_stars(const sys_rec& S);
// Per-step line of a bound system holding a black hole (OUTPUT 8).
void out_bh_line(FILE* fp, const sys_rec& S);
// Line of a bound double neutron star (OUTPUT 501).
void out_nsns_line(FILE* fp, const sys_rec& S);

// Record hooks at the top of a pass of the evolution loop, S and P as they stand there (end and
// start of the step just finished); each selects itself by OUTPUT and writes to its stream.
// OUTPUT 601: remnant line of star A, then of star B, for each that became a neutron star or a
// black hole over the step (to fp_data0). Called before the quark-star hook.
void out_hooks_remnant(const sys_rec& S, const sys_rec& P);
// OUTPUT 9: track lines of A (fp_data0) and B (fp_data1); OUTPUT 9, 901, 902: black-hole
// formation lines of A, then B (fp_data2); OUTPUT 903: stripped black hole of A (fp_data2);
// OUTPUT 904: main-sequence exit of A (fp_data2). Called after the mode 5, 501 and 7 hooks.
void out_hooks_step(const sys_rec& S, const sys_rec& P, double Mdiss, double tdiss);

// Line of a system that ended by coalescence or merger before the end time (OUTPUT 8);
// flushes fp.
void out_data2_line(FILE* fp, const sys_rec& S);
// Block of a system that no longer is a bound binary, with both stars' supernova snapshots
// (the post-kick pairs of star A and star B) (OUTPUT 8); flushes fp.
void out_data0_block(FILE* fp, const sys_rec& S, const sys_pair& snA_post, const sys_pair& snB_post);
