// Writers of the data-file records that main calls after a system ends (output mode 8).
#pragma once

#include <cstdio>

#include "run/records.h"

// Line of a system that ended by coalescence or merger before the end time; flushes fp.
void out_data2_line(FILE* fp, const sys_rec& S);
// Block of a system that no longer is a bound binary, with both stars' supernova snapshots
// (the post-kick pairs of star A and star B); flushes fp.
void out_data0_block(FILE* fp, const sys_rec& S, const sys_pair& snA_post, const sys_pair& snB_post);
