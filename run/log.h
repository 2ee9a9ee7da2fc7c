// The run log "log.txt" with its two clocks, the writers of error lines to "error.dat", and the
// messages a user must see: to the log, the standard error and the terminal of a run started by
// hand.
#pragma once

#include <cstdio>
#include <ctime>

extern FILE* fp_log;      // "log.txt", opened for appending by main, never closed
extern time_t log_t0;     // moment of start
extern time_t log_tprev;  // moment of the previous log line
// The terminal of a run started by hand once the library sends the standard error to its own
// "stderr.txt"; nullptr while the standard error is the terminal, and under a client.
extern FILE* fp_term;

// Appends one message behind the clocks since the start and since the previous line; flushes.
void log_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One error or warning line to "error.dat" (while it is not open, to the terminal where fp_term
// is set, else the standard error), flushed at once; err_line_nf leaves the flush to the stream.
void err_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void err_line_nf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True the first time it is asked in the current system (iidd_old) with this *last, which it
// then marks: a floor of the fits met at every step of a star is written once per system.
bool first_in_system(long long* last);

// Text for the user: to the standard error and, where that is not the terminal (fp_term), to the
// terminal too; flushed.
void tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same text to the log first (one log line per line of text).
void log_and_tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text that ends a run and lies in "error.dat" already: to the terminal of a run started by hand
// whose standard error is the library's file (fp_term); nowhere else.
void to_terminal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A failed file operation: "file error: cannot <what> \"<name>\": <reason of errno>\n" to the
// log and as tell does; with why, that reason instead.
void log_file_error(const char* what, const char* name);
void log_file_error(const char* what, const char* name, const char* why);
