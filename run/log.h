// The run log "log.txt" with its two clocks, and the writers of error lines to "error.dat".
#pragma once

#include <cstdio>
#include <ctime>

extern FILE* fp_log;      // "log.txt", opened for appending by main, never closed
extern time_t log_t0;     // moment of start
extern time_t log_tprev;  // moment of the previous log line

// Appends one message behind the clocks since the start and since the previous line; flushes.
void log_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One error or warning line to "error.dat" (the standard error while it is not open),
// flushed at once; err_line_nf leaves the flush to the stream.
void err_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void err_line_nf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True the first time it is asked in the current system (iidd_old) with this *last, which it
// then marks: a floor of the fits met at every step of a star is written once per system.
bool first_in_system(long long* last);

// A failed file operation: "file error: cannot <what> \"<name>\": <reason of errno>\n" to the
// log and to the standard error; with why, that reason instead.
void log_file_error(const char* what, const char* name);
void log_file_error(const char* what, const char* name, const char* why);
