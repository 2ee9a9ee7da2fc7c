// The size record "checkpoint.sizes" that ties a checkpoint to its accumulators and to the
// run's configuration: for the last checkpoint and the one before it a line with the system
// index, the draw count, the accumulator sizes, the seed of the run and a check sum of the
// content of each accumulator up to its size, then one line with the parameters of the run;
// every line ends with a check sum of its own text. Its writing and reading, the content sums,
// and the completion record of a finished run, which keeps the parameters the same way.
#pragma once

#include <cstddef>
#include <string>

constexpr int CP_FILES = 4;  // data0, data1, data2, error: the order of the sizes

// Content sum: 64-bit FNV-1a of n bytes, continued from h (CONTENT_SUM_START for none yet).
constexpr unsigned long long CONTENT_SUM_START = 14695981039346656037ULL;
unsigned long long content_sum(unsigned long long h, const char* p, size_t n);

// One checkpoint as the size record names it.
struct cp_sizes {
  int j;                             // last finished system (-1: none yet)
  long long pp;                      // draw count after it
  long long size[CP_FILES];          // accumulator sizes
  int seed;                          // seed of the run (0: not kept, an older record)
  unsigned long long sum[CP_FILES];  // content sum of the first size[i] bytes of each accumulator
  bool summed;                       // sum[] is known (false for an older record)
};

// A size record as read: one or two checkpoints and, in the present form, the parameters of
// the run. Older forms ("j pp s0 s1 s2 s3", or with the seed and a line sum) keep neither
// content sums nor parameters.
struct cp_record {
  int entries;         // 0: cut short, edited or of no known form
  cp_sizes e[2];       // the last checkpoint first
  bool has_params;     // false in the older forms
  std::string params;  // the parameter words, as record_params_words gives them
};

// The text of the record: "j pp s0 s1 s2 s3 seed c0 c1 c2 c3 sum" for last and then for prev,
// then "params key=value ... sum", each line closed by a newline; sum is a 32-bit FNV-1a of the
// line's text before " sum".
std::string format_record(const cp_sizes& last, const cp_sizes& prev, const std::string& params);
// Reads a record; entries 0 when any line is cut short, edited or of another form.
cp_record parse_record(const std::string& text);

// The completion record "finished.dat" of a finished run: "j pp" (its last system and the draw
// count after it), then "params key=value ... sum", the run's size, seed and parameters with a
// check sum of the line. The older form is the first line alone.
struct done_record {
  bool ok;             // false: not a completion record (cut short, edited, of no known form)
  int j;               // last system
  long long pp;        // draw count after it
  bool has_params;     // false in the older form
  std::string params;  // the parameter words
};
std::string format_done_record(int j, long long pp, const std::string& params);
done_record parse_done_record(const std::string& text);
