// Writers of the X-ray record lines of accreting neutron stars and black holes (output modes
// 1 and 6), with the beamed-luminosity model of the Eddington treatment XEdd 2. Read the
// parameters and the system identifier; each line is flushed at once.
#pragma once

#include <cstdio>

#include "run/records.h"

// The X-ray lines of the step just made (P its start, S after accretion_compact): XEdd 2 the
// beamed-source lines, XEdd 1 the overflow-fed or else the wind-fed line of the fed accretor.
void out_xray_lines(const sys_rec& P, const sys_rec& S);
