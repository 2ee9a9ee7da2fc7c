// Checkpoint files for the restart tests: a size record crafted with the sizes a case needs,
// and the files of a checkpoint as the program itself writes them.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// A size record of this release for the checkpoint of system j (draw count pp, seed -77) with
// those four accumulator sizes, no checkpoint before it, content sums of nothing and the
// parameters as they stand: for the cases where its sizes are judged before its sums.
std::string crafted_size_record(int j, long long pp, std::initializer_list<long long> sizes);

// The checkpoint of system j with the draw count pp as a population run of that seed writes it,
// its four accumulators ("data0.tmp", "data1.tmp", "data2.tmp", "error.tmp") holding acc: made
// by the program's own checkpoint, under every parameter at its default and then set (when not
// null) over them, in a scratch directory, and "checkpoint.dat", "checkpoint.sizes" and the
// accumulators copied into dir. The parameters are at their defaults again afterwards, the seed
// of the run and the log as before.
void write_program_checkpoint(const std::string& dir, int j, long long pp, int seed,
                              const std::vector<std::string>& acc, void (*set)() = nullptr);
