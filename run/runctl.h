// Run control of binpop: start-up, the four command-line modes, the system loop with its
// critical sections, checkpoints and progress reports, and the end of the run.
#pragma once

#include <ctime>

// The whole program (main only calls it). Ends through boinc_finish(0), or exits early with
// status 10 (bad MERGERS_OUTPUT_num), 1 (bad seed), 2 (bad parameter or command line, or a start
// refused to keep a run's records: other parameters than theirs, a completion record that
// cannot be verified, another process running in the directory when started by hand) or 3 (a
// file could not be opened, written, flushed, copied or locked, a file of the BOINC library in
// the directory is not a regular file, or the run's files were changed under it).
int binpop_main(int argc, char** argv);

