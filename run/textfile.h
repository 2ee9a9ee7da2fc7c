// Files of the working directory opened safely: only regular files, never blocking on a FIFO,
// and small input files read whole with a size limit, so that a file that never ends (a link to
// /dev/zero, a FIFO, a device) can neither fill the memory or the disk nor block the run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Reads the regular file name into *text, at most limit bytes. Returns 0; 1 when the file
// does not exist; -1 when it cannot be read, is not a regular file or is larger than limit,
// with the reason in *why (for the log).
int read_text_file(const char* name, size_t limit, std::string* text, std::string* why);
// The reason given for a file that exists but is no regular file.
constexpr const char* NOT_REGULAR = "not a regular file";
// Opens the regular file name for reading without blocking and returns its descriptor, with
// its size in *size; -1 with the reason in *why when it cannot be opened or is no regular
// file (errno is ENOENT when it does not exist; *why is NOT_REGULAR for no regular file).
int open_regular_for_read(const char* name, long long* size, std::string* why);
// Opens name for writing, mode "w" (truncated) or "a" (appended), made when missing; only a
// regular file, and without blocking on a FIFO. nullptr with the reason in *why.
FILE* open_regular_for_write(const char* name, const char* mode, std::string* why);
// The same as a descriptor, truncated unless append; -1 with the reason in *why.
int open_regular_for_write_fd(const char* name, bool append, std::string* why);
