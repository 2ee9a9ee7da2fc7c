// Checkpoint and restart of a population run. The accumulators "data0.tmp", "data1.tmp",
// "data2.tmp", "error.tmp" hold every record up to the last checkpoint, "checkpoint.dat" names
// that checkpoint, and "checkpoint.sizes" keeps the accumulator sizes that belong to it with
// sums of their content and the run's parameters, so a run killed at any instant resumes with
// nothing lost, nothing repeated and nothing of another run or configuration; the completion
// record "finished.dat" marks a finished run, so a restart after its final cleaning only ends. Owns the open
// output streams of runstate while a population run opens, flushes and truncates them.
#pragma once

#include <string>

// Exit status of a run ended by a failed file operation.
constexpr int EXIT_IO = 3;
// Largest draw count a restart or a re-run replays: about an hour at 2.5e8 draws a second,
// far above the draws of the largest population (2147483647 systems of a few dozen draws).
constexpr long long MAX_REPLAY_DRAWS = 1000000000000LL;

// The restart of a population run, as far as it can be decided before the parameters are
// read: read_checkpoint and its log lines, then whether the checkpoint found can be resumed.
// On return istart is the last system whose records are safely accumulated (-1: start afresh,
// stale accumulators removed) and n >= 0 when the generator must be advanced by pp draws. A
// checkpoint that cannot be trusted (unreadable, a draw count outside 0 to MAX_REPLAY_DRAWS, a
// size record that is unreadable, cannot be verified or names an impossible size, accumulators
// other than those it was made with, an accumulator that is not a regular file) is logged and
// dropped: a fresh start. A checkpoint to resume changes no file yet: settle_checkpoint does
// that, once checkpoint_params_changed found the parameters the same. Returns 0; 1 when a
// completion record "finished.dat" agrees with every checkpoint file beside it (nothing is
// touched yet: finished_run decides once num_tested is known); -1 after a logged file error.
// A completion record that disagrees is logged and removed.
int resume_checkpoint(int* istart, long long* pp, int* n);
// The keys whose values now differ from those kept with the checkpoint to resume, as "key from
// <then> to <now>" joined by ", "; empty when they agree, when no checkpoint is resumed, and
// when the checkpoint kept none (an older record: logged).
std::string checkpoint_params_changed();
// Carries out the resumption that resume_checkpoint decided: the accumulators are cut back to
// the checkpoint's sizes, the outputs of a complete checkpoint (records after it) and records
// left half written are removed. 0, or -1 after a logged file error; 0 when nothing is resumed.
int settle_checkpoint();
// After resume_checkpoint returned 1: 1 when the completion record names the last system of
// this run (num_tested - 1): the run is finished, the leftovers of its cleaning are removed
// and "run already finished ..." is logged; 0 when it does not (logged, the record removed:
// call resume_checkpoint again); -1 after a logged file error.
int finished_run(int num_tested);
// The seed of the run that wrote the checkpoint resumed (kept in "checkpoint.sizes"); 0 when
// the checkpoint kept none (written before seeds were kept, or elsewhere) or none was resumed.
int checkpoint_seed();

// Drops the checkpoint found at start (logging "checkpoint: <why>: starting from the first
// system" unless why is null): "checkpoint.dat", the accumulators and the size record go, and
// the outputs of a complete checkpoint. Returns 0 or -1.
int drop_checkpoint(const char* why);

// Opens "error.dat" and, when OUTPUT is not 0, "data0.dat", "data1.dat", "data2.dat" for
// writing (truncated). Returns 0, or -1 after a logged file error.
int open_outputs();
// Closes the open output streams, checking that every byte reached the file. 0 or -1.
int close_outputs();

// Checkpoint after the finished system j with the draw count iidd: flushes and syncs the
// open outputs, appends them to their accumulators, records the accumulator sizes with the
// content sums of the accumulators, the run's seed idum_run and the run's parameters (the
// size record, run/cprecord.h), then replaces "checkpoint.dat" atomically by "%d %lld 0  1 ".
// Returns 0, or -1 after a logged file error (the previous checkpoint then still holds).
int make_checkpoint(int j, long long iidd);

// The final cleaning of a run whose last system j left the draw count iidd: as
// clean_checkpoints, with the completion record "finished.dat" ("%d %lld\n") written and
// synced once the outputs are final and before the checkpoint is removed.
int finish_checkpoints(int j, long long iidd);

// Test hooks: when set to k > 0, make_checkpoint (steps 1 to 9) or the cleaning (steps 1 to
// 11) stops right after its step k and returns 2, as if the process had been killed there.
extern int cp_stop_make_after;
extern int cp_stop_clean_after;
