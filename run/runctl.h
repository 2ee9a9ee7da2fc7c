// Run control of binpop: start-up, the four command-line modes, the system loop with its
// critical sections, checkpoints and progress reports, and the end of the run.
#pragma once

#include <ctime>

// The whole program (main only calls it). Every way the process ends, by exit status; this is
// the one whole list (README.md and docs/boinc.md give what each means to a user):
//   0    boinc_finish(0) at the end of every run that got as far as its log: a population run
//        complete, a start in a finished directory under that run's parameters, a single system
//        (also one beside a population run, whose records it does not write), "calculateMass".
//        Under a client the library also exits with 0 after waiting 35 s in a directory that
//        another process holds, leaving "boinc_temporary_exit" for the client to start the
//        task again later.
//   1    a seed outside -1000000 to -1 (set in "param.in" or taken from the clock) and the
//        fatal numerical exit num_fatal (numerics/fatal.cpp: a routine that cannot go on, a
//        vector or matrix that cannot be allocated), their text in "error.dat" (on the
//        standard error where none is open); a re-run seed outside -161803398 to 161803398. In
//        the sanitizer build also an UndefinedBehaviorSanitizer report (halt_on_error).
//   2    a parameter value or combination the run cannot use; a command-line value it cannot
//        use (said before the log is opened); a start refused to keep a run's records: a
//        checkpoint or finished run of other parameters or of another records version, a
//        completion record that cannot be verified or outputs that are not its run's; a start
//        by hand in a directory that another binpop process holds.
//   3    EXIT_IO (run/checkpoint.h): a file that cannot be opened, read, written, flushed,
//        synced, copied, removed or locked ("log.txt" and "param.in" among them), an output or
//        accumulator changed under the running run, a file of the BOINC library in the
//        directory that is not a regular file.
//   10   a MERGERS_OUTPUT_num outside 0 to 3 (the reader of "param.in").
//   255  exit(-1): interp outside its table (numerics/interp.cpp, its line in "error.dat"),
//        rtbis without a bracketed root or out of halvings (numerics/roots.cpp, its text on
//        the standard output).
//   193  the library's EXIT_SIGNAL: once boinc_init has run, its handler of SIGSEGV, SIGBUS,
//        SIGILL and SIGABRT (an abort; in the sanitizer build an AddressSanitizer report, with
//        abort_on_error) writes a stack trace to "stderr.txt" and exits so.
//   none any other signal ends the process by itself (SIGKILL, SIGTERM, SIGINT, SIGQUIT,
//        SIGHUP, SIGFPE: an integer division by 0, since floating point never traps, set_fp_env
//        masking every exception); SIGPIPE is ignored. Under a client the library may also end
//        the task on its own, with the codes of boinc/error_numbers.h (192 to 208), as when the
//        client aborts it.
int binpop_main(int argc, char** argv);

