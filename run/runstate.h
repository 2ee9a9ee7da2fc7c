// Process-wide run state owned by main: the mode, the birth and end time of the current
// system, the open data streams and the four supernova snapshot pairs.
#pragma once

#include <cstdio>

#include "run/records.h"

extern int runmode;     // 0 population run and "calculateMass"; 1 single-system modes
extern double tbirth;   // birth time of the current system (always 0)
extern double tevol;    // end time of the current system, hub_val - tbirth

extern FILE* fp_err;    // "error.dat"
extern FILE* fp_data0;  // "data0.dat"
extern FILE* fp_data1;  // "data1.dat"
extern FILE* fp_data2;  // "data2.dat"

// Snapshots around each star's supernova, blanked before each system.
extern sys_pair snA_pre, snA_post, snB_pre, snB_post;
