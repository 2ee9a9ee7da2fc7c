// Reading a small input file of the working directory whole, with a size limit, so that a
// file that never ends (a link to /dev/zero, a FIFO, a device) can neither fill the memory
// nor block the start of a run.
#pragma once

#include <cstddef>
#include <string>

// Reads the regular file name into *text, at most limit bytes. Returns 0; 1 when the file
// does not exist; -1 when it cannot be read, is not a regular file or is larger than limit,
// with the reason in *why (for the log).
int read_text_file(const char* name, size_t limit, std::string* text, std::string* why);
