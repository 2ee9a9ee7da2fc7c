// Checkpoint and restart of a population run. The accumulators "data0.tmp", "data1.tmp",
// "data2.tmp", "error.tmp" hold every record up to the last checkpoint, "checkpoint.dat" names
// that checkpoint, and "checkpoint.sizes" keeps the accumulator sizes that belong to it with
// sums of their content, the records version and the run's parameters, so a run killed at any
// instant resumes with nothing lost, nothing repeated and nothing of another run, release or
// configuration; the completion record "finished.dat" marks a finished run and vouches for its
// outputs, so a restart after its final cleaning only ends. Owns the open output streams of
// runstate, which sum what the run writes, while a population run opens, flushes and truncates
// them.
#pragma once

#include <string>

#include "run/paramuse.h"

// Exit status of a run ended by a failed file operation.
constexpr int EXIT_IO = 3;
// Largest draw count a restart or a re-run replays: about an hour at 2.5e8 draws a second,
// far above the draws of the largest population (2147483647 systems of a few dozen draws).
constexpr long long MAX_REPLAY_DRAWS = 1000000000000LL;

// The restart of a population run, as far as it can be decided before the parameters are
// read: the checkpoint read and its log lines, then what the start will do with the files it
// found. Nothing is changed yet: settle_checkpoint carries the decision out once every check of
// the start has passed (a refused start leaves every file as it was). On return istart is the
// last system whose records are safely accumulated (-1: a fresh start, the accumulators left
// behind to be copied back or removed) and n >= 0 when the generator must be advanced by pp
// draws. A checkpoint that cannot be trusted (unreadable, empty, a draw count outside 0 to
// MAX_REPLAY_DRAWS, no size record, a size record that is unreadable, cannot be verified (cut
// short, edited, of an older form), names other checkpoints, an impossible size or seed,
// accumulators other than those it was made with, an accumulator that is not a regular file) is
// to be dropped, with its reason logged and told then: a fresh start. Returns 0; 1 when a
// completion record "finished.dat" agrees with every checkpoint file beside it and the outputs
// hold what it vouches for (finished_params_changed then compares it with this start); 2 when a
// completion record stands but cannot be read or verified, 4 when its outputs are not those it
// vouches for (unverified_completion_record says why: the start is to be refused); 3 when the
// completion record or the size record of the checkpoint was written by a release of another
// records version (other_records_version: the start is to be refused); -1 after a logged file
// error.
int resume_checkpoint(int* istart, long long* pp, int* n);
// After resume_checkpoint returned 2 or 4: why the completion record cannot be verified, or
// which output is not the finished run's, and in *checkpoint_beside whether a "checkpoint.dat"
// stands beside it.
std::string unverified_completion_record(bool* checkpoint_beside);
// After resume_checkpoint returned 3: the records version of the records found (0 otherwise),
// with in *istart the system of the checkpoint (-1: the records are a finished run's).
int other_records_version(int* istart);
// The keys whose values do otherwise now than those kept with the checkpoint to resume, and
// the keys kept that this program does not know (run/paramuse.h); empty when they agree and
// when no checkpoint is resumed. The seed is compared only with with_seed ("param.in" sets it).
params_diff checkpoint_params_changed(bool with_seed);
// Carries out what resume_checkpoint decided, once every file it and the opening of the
// outputs after it will touch is known to take it (else -1, logged, and nothing changed): for a
// fresh start the accumulators left behind go back into the outputs (clean_checkpoints); a
// dropped checkpoint goes with its accumulators and size record (and the outputs of a complete
// one), its reason logged and told; for a resumed one the accumulators are cut back to the
// checkpoint's sizes and the outputs of a complete checkpoint (records after it) and records left
// half written are removed. With OUTPUT 0 the data files, no records of this run, go too. 0, or
// -1 after a logged file error.
int settle_checkpoint();
// After resume_checkpoint returned 1: the parameters of this start against those the completion
// record keeps, num_tested among them, the seed only with with_seed ("param.in" sets it).
params_diff finished_params_changed(bool with_seed);
// The run is finished and started again under its own parameters: the leftovers of a final
// cleaning interrupted after the completion record are removed and "run already finished ..."
// is logged; the outputs stand as they are. 0, or -1 after a logged file error.
int finish_finished_run();
// The seed of the run that wrote the checkpoint resumed (kept in "checkpoint.sizes"); 0 when
// none was resumed.
int checkpoint_seed();
// The first file of a population run in progress or finished that the directory holds (a
// checkpoint, a size record, an accumulator, a completion record or one of them half written);
// nullptr when it holds none.
const char* population_file();

// Decides to drop the checkpoint to resume after all (why: the reason settle_checkpoint logs,
// "checkpoint: <why>: starting from the first system"): it goes with its accumulators and size
// record, and the outputs of a complete checkpoint.
void drop_checkpoint(const char* why);

// Opens "error.dat" and, when OUTPUT is not 0, "data0.dat", "data1.dat", "data2.dat" for
// writing (truncated), each stream keeping the count and content sum of the bytes written
// through it. Returns 0, or -1 after a logged file error.
int open_outputs();
// Closes the open output streams, checking that every byte reached the file. 0 or -1.
int close_outputs();

// Checkpoint after the finished system j with the draw count iidd: flushes and syncs the
// open outputs, checks that each is still the file the run writes and holds what it wrote
// (status of the file against the bytes written, no gap of NULs where it was cut and written
// on, and the content sum of what the append reads against that of what the run wrote),
// appends them to their accumulators, records the accumulator sizes with the content sums of
// the accumulators, the records version, the run's seed idum_run and the run's parameters (the
// size record, run/cprecord.h), then replaces "checkpoint.dat" atomically by "%d %lld 0  1 ".
// Returns 0, or -1 after a logged file error (the previous checkpoint then still holds).
int make_checkpoint(int j, long long iidd);

// The final cleaning of a run whose last system j left the draw count iidd: as
// clean_checkpoints, with each accumulator's size checked before and its content sum while it is
// copied back (a mismatch: -1 logged, the checkpoint left in force for a restart to judge), and
// the completion record "finished.dat" (the records version, j, iidd, the size and content sum
// of each output, the run's size, seed and parameters) written and synced once the outputs are
// final and before the checkpoint is removed.
int finish_checkpoints(int j, long long iidd);

// Test hooks: when set to k > 0, make_checkpoint (steps 1 to 9) or the cleaning (steps 1 to
// 11) stops right after its step k and returns 2, as if the process had been killed there.
extern int cp_stop_make_after;
extern int cp_stop_clean_after;
