// The process-wide run parameters: one global per key of "param.in", set to its default by
// set_defaults and then overridden by read_param; read-only for the rest of the run. Every key
// is one row of run/param_table.h, from which the globals, the defaults, the reader, the
// start-up check (run/validate.cpp) and the tables of docs/parameters.md follow.
#pragma once

#include <string>

// The seed and state word idum lives with the random stream (numerics/random.h).

#define INT_KEY(key, var, def, values, others, check, reads, group, unit, what, meaning, why) extern int var;
#define INT_REF(key, var, def_text, values, others, check, reads, group, unit, what, meaning, why)
#define DBL_KEY(key, var, def, lo, hi, check, reads, group, unit, what, meaning, why) extern double var;
#include "run/param_table.h"
#undef INT_KEY
#undef INT_REF
#undef DBL_KEY

enum param_type { P_INT, P_DOUBLE };
// Who refuses a value outside the legal ones: the start-up check (status 2, only where the run
// reads the key), the seed's own check (status 1), the reader (status 10), or the start-up check
// of the samplers (only where they use the key).
enum param_check { AT_START, SEED_RULE, WHEN_READ, WITH_DRAWING };
// The further values of an integer key that are taken with the meaning the physics gives
// them: which ("" none: refused; "any": every other 32-bit value; else a list of values), what
// they mean, and the values the key knows, for the log line at start.
struct param_others {
  const char* which;
  const char* meaning;
  const char* known;
  bool has_as;  // they do what the value as does (else they share a meaning of their own)
  int as;
};
// When a run reads a key (run/paramuse.h says it for each configuration).
enum param_reads {
  READ_EVOLVE,        // every mode that evolves systems (all but "calculateMass")
  READ_DRAW,          // every mode
  READ_SIZE,          // the population run and "calculateMass"
  READ_COUNT,         // "calculateMass" only
  READ_NONE,          // only by the reader
  READ_SEED,          // the seed of the random stream
  READ_SETS,          // the evolving modes; "calculateMass" with BINARY 1
  READ_IMF,           // drawn masses of BINARY 0 and of the sets 0, 1, 6; the ranges of "calculateMass"
  READ_COMPANION,     // drawn companions of the sets 0, 1, 6; the ranges of "calculateMass"
  READ_SET0,          // drawn separations of set 0
  READ_KICK_TWO,      // the two-component kick models 1 to 3
  READ_KICK_MAXWELL,  // the Maxwellian kick models 6 to 8
  READ_FALLBACK,      // the fallback-type override kickback 1
  READ_SPIN1,         // the natal black-hole spin model 1
  READ_QS,            // the quark-star conversion QS_flag 1
  READ_LX1,           // the beamed overflow lines (XEdd 2, OUTPUT 1 or 6)
  READ_LX2,           // the beamed wind lines (XEdd 2, OUTPUT 1, OUTPUT_WIND 1)
  READ_CE_ENERGY,     // the energy treatment of common envelopes (CE 1)
  READ_CE_GAMMA,      // the angular-momentum treatment of common envelopes (CE 2 or 3)
};
// One side of the legal range of a double key; an infinite value is no bound. A bound that
// takes the values beyond it lets them in: they do what the bound itself does (the largest
// number, DBL_MAX, or the lowest, -DBL_MAX, as a bound takes only the infinity beyond it).
struct param_bound {
  double v;
  bool open;
  bool takes;
};

struct param_def {
  const char* key;
  param_type type;
  void* var;
  bool has_default;      // false for a key whose variable is defined elsewhere or shared
  double def;            // the default (an int key's is exact)
  const char* def_text;  // the default in words where it has none of its own
  const char* values;    // int keys: the values of the key's models ("1 to 9", "0 or 1")
  param_others others;   // int keys: further values taken (none: refused)
  param_bound lo, hi;    // double keys: the legal range
  param_check check;
  param_reads reads;
  // The fields marked docs serve docs/parameters.md only and never enter a message.
  const char* group;     // docs: the physics group whose table holds the key
  const char* unit;      // docs: its unit ("": none)
  const char* what;      // what names the value in a refusal
  const char* meaning;   // docs: a few words
  const char* why;       // docs: why the values it refuses are refused ("": none beyond NaN)
};

extern const param_def param_table[];
extern const int param_count;
// The row of a key; nullptr for a key of no row.
const param_def* param_row(const char* key);

// Stores every default and logs "default values set".
void set_defaults();
// Reads "param.in"; returns 1 for a MERGERS_OUTPUT_num outside 0 to 3, -1 (logged) when the
// file exists but cannot be read or is no regular file of a readable size, else 0.
int read_param();
// The value of row p as the user wrote it: the key last read for its variable and its text
// when that still gives the current value; else the row's key and param_text. Bytes that would
// not print (a NUL, a control character) and the backslash are written escaped ("\x00", "\\").
struct param_shown {
  std::string key, value;
};
param_shown param_as_read(const param_def& p);
// True when "param.in" set row p's key.
bool param_was_set(const param_def& p);
// True when the last value read for row p's variable did not fit into 32 bits.
bool param_overflowed(const param_def& p);
// Whether v is one of the values of a list ("1 to 9", "0, 1 or 3", "below 0", "any": every
// 32-bit value).
bool int_value_legal(const char* values, long long v);
// Whether v is a legal value of the int key p: one of its values, or one of the further values
// it takes. Neither for a value beyond 32 bits.
bool int_key_takes(const param_def& p, long long v);
// "from 0 to 1", "above 0 and at most 0.1", "a finite number not below 0" for a double key: the
// values taken as they stand.
std::string double_range_text(const param_def& p);
// Whether row p refuses the double v: NaN, a value beyond a bound that does not take it, an
// infinity beyond no bound.
bool double_refused(const param_def& p, double v);
// The value a double v of row p acts as: the bound it lies beyond where that bound takes it,
// else v itself.
double double_as_used(const param_def& p, double v);
// What row p's refusal says the value must be ("from 0 to 1", "a number at most 1000").
std::string double_refusal_text(const param_def& p);
// The same for the refused value v: a NaN is told only that it must be a number where the
// row's text would name the infinity it refuses.
std::string double_refusal_text(const param_def& p, double v);
// A token of "param.in" as the log and the terminal show it: bytes that would not print and
// the backslash escaped ("\x00", "\\"), everything else as it stands.
std::string shown_token(const std::string& token);
// What row p takes beyond its range, for docs/parameters.md ("below 0: as 0, above 1: as 1"); empty
// when nothing.
std::string double_beyond_text(const param_def& p);
// Row p's default as docs/parameters.md shows it: "%d" for an integer, the shortest text that
// reads back for a double, and its words where the key has no default of its own ("clock").
std::string default_text(const param_def& p);
// What a checkpoint keeps of the run's configuration: the value of every key that shapes the
// records (all but num_tested and idum, and of two keys that share one value the one with a
// default), as words "key=value" joined by single blanks in the reader's order; an integer as
// "%d", a double as the shortest text that reads back as it.
std::string record_params_words();
