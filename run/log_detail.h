// What log.cpp offers beyond log.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads log.h only.
#pragma once

#include "run/log.h"

// Formats a whole number of seconds as "%02d:%02d:%02lu" into one static buffer.
const char* hms_str(unsigned long s);
