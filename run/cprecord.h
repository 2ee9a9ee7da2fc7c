// The size record "checkpoint.sizes" that ties a checkpoint to its accumulators and to the
// run's release and configuration, and the completion record "finished.dat" of a finished run.
// Both begin with a line that names the records version (run/recversion.h); the size record then
// has, for the last checkpoint and the one before it, a line with the system index, the draw
// count, the accumulator sizes, the seed of the run and a content sum of each accumulator up to
// its size, and a line with the parameters of the run; the completion record has a line with
// its last system, the draw count and the size and content sum of each output, and a line with
// the run's size, seed and parameters. Every line ends with a check sum of its own text. Their
// writing and reading, and the content sums.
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
  int seed;                          // seed of the run
  unsigned long long sum[CP_FILES];  // content sum of the first size[i] bytes of each accumulator
};

// A size record as read. A record of another records version is not read beyond its version:
// only this release's form is.
struct cp_record {
  int version;         // records version; 0: cut short, edited or of no known form
  bool ok;             // of this release's form and read whole (version RECORDS_VERSION)
  cp_sizes e[2];       // the last checkpoint first
  std::string params;  // the parameter words, as record_params_words gives them
};

// The line that opens both records: "records V sum" for the records version v.
std::string records_line(int v);

// The text of the record: records_line(RECORDS_VERSION), then "j pp s0 s1 s2 s3 seed c0 c1 c2 c3 sum" for last
// and then for prev, then "params key=value ... sum", each line closed by a newline; sum is a
// 32-bit FNV-1a of the line's text before " sum".
std::string format_record(const cp_sizes& last, const cp_sizes& prev, const std::string& params);
cp_record parse_record(const std::string& text);

// The completion record of a finished run.
struct done_record {
  int version;                       // records version; 0: cut short, edited or of no known form
  bool ok;                           // of this release's form and read whole
  int j;                             // last system
  long long pp;                      // draw count after it
  long long size[CP_FILES];          // size of each output (-1: not an output of the run)
  unsigned long long sum[CP_FILES];  // content sum of each output
  std::string params;                // the parameter words, num_tested and idum first
};
// records_line(RECORDS_VERSION), then "j pp s0 s1 s2 s3 c0 c1 c2 c3 sum", then
// "params key=value ... sum".
std::string format_done_record(const done_record& r);
done_record parse_done_record(const std::string& text);
