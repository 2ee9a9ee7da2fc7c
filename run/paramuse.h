// Which parameters a run reads under its configuration, and what their values do: the start-up
// check judges only the keys a run reads, and a restart or a finished run compares the
// parameters kept with its records with those of now by what the values do, not by their text.
#pragma once

#include <string>

#include "run/params.h"

// The modes of the command line, as far as they read parameters.
enum run_kind { RUN_POPULATION, RUN_RERUN, RUN_FOUR, RUN_COUNT };

// A configuration to judge: the value of a key by name (an integer as a double).
struct param_values {
  double (*get)(const char* key, const void* ctx);
  const void* ctx;
};
// The parameters as they stand.
param_values current_values();

// Whether a run of that kind reads the key of row p under the configuration v.
bool param_is_read(const param_def& p, run_kind kind, const param_values& v);

// What an integer value of row p does: the value itself where it is one of the key's models,
// the value that its further values act as, or PARAM_OTHER for further values that share a
// meaning of their own (any OUTPUT outside the modes writes no records of a mode).
constexpr long long PARAM_OTHER = -4294967296LL;
long long int_meaning(const param_def& p, long long v);
// The same for a double: the number, but 0 for a Maxwellian dispersion below 0.001 in size (no
// kick, as 0).
double double_meaning(const param_def& p, double v);

// The kept parameters (words "key=value", every key that params_lacking asks for) against
// those of now, key by key in the reader's order: only the keys a population run reads under
// the kept configuration, num_tested only with with_size, idum only with with_seed.
struct params_diff {
  std::string changes;  // "key from <then> to <now>" joined by ", "; empty when all agree
  std::string unknown;  // the words of keys this program does not know, joined by single blanks
};
params_diff params_compared(const std::string& kept, bool with_size, bool with_seed);
// The keys this program keeps with a run's records (record_params_words, and num_tested and idum
// first with with_size_and_seed) that the kept words lack, joined by single blanks; empty when
// they hold every one: words that lack one are no record of this release.
std::string params_lacking(const std::string& kept, bool with_size_and_seed);
