// What params.cpp offers beyond params.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads params.h only.
#pragma once

#include "run/params.h"

// Current value of the parameter of that key as text ("%d", or the shortest text that reads
// back as the same double); empty for no such key.
std::string param_text(const std::string& key);
// A double as short as it reads back, with the exponent written plainly (1e6, 2.5e-5).
std::string short_number(double v);
// When a run reads and checks a key of that kind, in the words of docs/parameters.md: the
// configurations of run/paramuse.cpp's param_is_read and the checks of run/validate.cpp.
const char* param_reads_words(param_reads r);
