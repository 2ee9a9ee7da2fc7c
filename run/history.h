// The evolution-history text of a system: event pieces appended to sys_rec.hist, with the
// count of complete entries in hist_count.
#pragma once

#include "run/records.h"

// A copy of S with the piece printf(format, ...) appended to hist (pieces over 31 characters
// are cut to 31). A piece ending in a blank counts one entry. A piece that does not fit whole
// in the 127 characters of hist is dropped and not counted.
sys_rec add_hist(const sys_rec& S, const char* format, ...) __attribute__((format(printf, 2, 3)));
