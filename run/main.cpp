// Entry point of binpop; the run control lives in the library (run/runctl.cpp), so that tests
// can link it against a stand-in of the volunteer-computing library.
#include "run/runctl.h"

int main(int argc, char** argv) { return binpop_main(argc, argv); }
