// The fatal exit of the numerical routines and the 1-based vectors and matrices they allocate.
// The only heap memory of the simulator; every block is released by its user.
#pragma once

// Three lines to "error.dat" (the standard error while it is not open):
// "Not only Numerical Recipes run-time error...\n", text "\n", "...now exiting to system...\n";
// then exit status 1.
[[noreturn]] void num_fatal(const char* text);

