// The files of checkpoint and restart and what its parts share of them, declared for those parts
// alone (run/cpfile.cpp, run/outstream.cpp, run/checkpoint.cpp, run/cpstart.cpp): the names of
// the outputs, accumulators and records, the file operations and content sums of whole files,
// the open output streams with what the run wrote through them, and the last checkpoint.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "run/cprecord.h"

constexpr int NFILES = CP_FILES;
// Output files and their accumulators, in the order of the copies: data0, data1, data2, error.
extern const char* const out_name[NFILES];
extern const char* const acc_name[NFILES];
constexpr const char* CP_FILE = "checkpoint.dat";
constexpr const char* CP_NEW = "checkpoint.dat.new";
constexpr const char* SIZES_FILE = "checkpoint.sizes";
constexpr const char* SIZES_NEW = "checkpoint.sizes.new";
constexpr const char* DONE_FILE = "finished.dat";
constexpr const char* DONE_NEW = "finished.dat.new";
// Every file a restart reads whole is far smaller (a few kilobytes); a larger one is not this
// program's, and an endless one (a link to /dev/zero) must not fill the memory.
constexpr size_t READ_LIMIT = 65536;

// ---- File operations (run/cpfile.cpp); each logs what fails.

// Size of a file in bytes; 0 when it does not exist, -1 on another failure.
long long file_size(const char* name);
// Removes a file; a missing file is no error.
int remove_file(const char* name);
// Makes renames and removals in the working directory durable.
int sync_dir();
// Flushes a stream, syncs it to the disk and closes it; -1 when any byte may be lost.
int finish_file(FILE* f, const char* name);
// Opens a file of the run for writing (regular files only); nullptr after a logged error.
FILE* open_for_write(const char* name, const char* mode);
// Writes text to a new file and syncs it to the disk.
int write_synced(const char* name, const std::string& text);
// Renames tmp over name, durably.
int commit_file(const char* tmp, const char* name);
// The content sum of the first n bytes of a regular file: 1; 0 when it holds fewer; -1 when it
// cannot be read (why).
int sum_of_prefix(const char* name, long long n, unsigned long long* sum, std::string* why);
// 1 when the directory holds an entry of that name (a dangling link too), 0 when it does not,
// -1 (logged) when that cannot be told.
int file_present(const char* name);
// An output that does not hold the bytes the run wrote to it since it was opened.
void log_written_mismatch(const char* name, long long holds, long long written);

// An open output as the run writes it, under its stream: the descriptor, the bytes written
// through it since it was opened, and their content sum, continued from that of its accumulator
// at the last checkpoint. The checkpoint's append continues that same sum over the bytes it reads
// from the output, so the two agree exactly when the output holds what the run wrote (summing
// the bytes as they go costs far less than formatting them).
struct output_file {
  int fd;
  long long written;
  unsigned long long sum;
};

// Copies src to dst (mode "w" or "a"), continuing *sum over the bytes copied when sum is not
// null. Only a regular src is read, and no more of it than it held when opened; dst must be a
// regular file too. With wrote, src is an output of the run, which wrote wrote->written bytes
// of records to it, their sum continued from *sum being wrote->sum: it must hold as many when
// opened and give them all, no NUL byte, which no record has (where src was cut while the run
// went on writing at its old offset, the gap reads as NULs), and those very bytes (one changed
// in place keeps its size); else the copy fails, before dst is synced. 0; 1 when src is missing
// or not a regular file (logged, dst untouched); -1 after a logged failure.
int copy_file(const char* src, const char* dst, const char* mode, unsigned long long* sum,
              const output_file* wrote = nullptr);

// ---- The open output streams (run/outstream.cpp).

// The stream of output i in the order of out_name (nullptr: not open).
FILE** stream_of(int i);
// What the run wrote to output i through its stream since it was opened.
const output_file& output_written(int i);
// Every record written so far reaches the disk: each open stream flushed and synced. 0, or -1
// with the file named.
int sync_outputs();
// Each open output must be the file this process writes, holding as many bytes as it wrote to
// it since it was opened (after sync_outputs): one removed, replaced, cut short or grown by
// another hand would put into the accumulator records that are not the run's (a stat of each
// against the bytes written; the append checks the size again as it opens it, finds the gap of
// NULs that a cut the run has written past since leaves, and checks the content sum of what it
// reads against that of what the run wrote). 0, or -1 with the file named.
int outputs_as_written();

// ---- The checkpoints (run/checkpoint.cpp).

// No checkpoint yet: empty accumulators.
cp_sizes no_checkpoint();
// The last complete checkpoint of this process (j -1: none yet): the one a start resumes, or
// the last one made since.
extern cp_sizes last_cp;
