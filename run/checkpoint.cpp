// The checkpoints of a population run and its cleaning. A checkpoint appends the outputs to
// their accumulators ("data0.tmp", "data1.tmp", "data2.tmp", "error.tmp"), checking that each
// output holds what the run wrote to it and that each accumulator is as the last checkpoint
// left it, writes the size record "checkpoint.sizes" and then replaces "checkpoint.dat"
// atomically as the commit point, every file synced. The cleaning copies the accumulators back
// over the outputs, checking their content sums as it goes, writes the completion record
// "finished.dat" at the end of a run, and removes the checkpoint, the accumulators and the size
// record. Every failure is logged with the file named, the last checkpoint left in force.
#include "run/checkpoint.h"
#include "run/checkpoint_detail.h"
#include "run/cpfile.h"

#include <cstdio>
#include <string>

#include "numerics/random.h"
#include "run/cprecord.h"
#include "run/log.h"
#include "run/params.h"

int cp_stop_make_after = 0;
int cp_stop_clean_after = 0;

cp_sizes no_checkpoint() {
  cp_sizes e;
  e.j = -1;
  e.pp = 0;
  e.seed = 0;
  for (int i = 0; i < NFILES; ++i) {
    e.size[i] = 0;
    e.sum[i] = CONTENT_SUM_START;
  }
  return e;
}

cp_sizes last_cp = no_checkpoint();

namespace {

// Each accumulator must hold what the last checkpoint of this process left in it: one cut, grown
// or removed since would take the records appended or copied now into a file that is no longer
// the run's (a stat of each, not a read). Returns 0, or -1 with the file named (what: the
// operation refused); the last checkpoint stays in force, and a restart finds the damage by the
// content sums.
int accumulators_as_left(const char* what) {
  for (int i = 0; i < NFILES; ++i) {
    if (i < 3 && OUTPUT == 0) continue;
    const long long have = file_size(acc_name[i]);
    if (have < 0) return -1;
    if (have == last_cp.size[i]) continue;
    char why[200];
    if (last_cp.j >= 0)
      std::snprintf(why, sizeof why, "it holds %lld bytes, not the %lld of the checkpoint of system %d", have,
                    last_cp.size[i], last_cp.j);
    else
      std::snprintf(why, sizeof why, "it holds %lld bytes before the first checkpoint of the run", have);
    log_file_error(what, acc_name[i], why);
    return -1;
  }
  return 0;
}

// The cleaning; the final one of a run records the finished run (system j, draw count iidd)
// in the completion record before the checkpoint goes.
int clean(bool final, int j, long long iidd) {
  log_msg("cleaning checkpoints\n");
  // The final cleaning copies back what this run's checkpoints accumulated, and nothing else.
  if (final && accumulators_as_left("copy back") != 0) return -1;
  // Steps 1 to 4: the outputs get the whole run back; "checkpoint.dat" still names the last
  // checkpoint, so an interruption here repeats the copies at the restart. The final copy reads
  // every byte of each accumulator: its content sum must be the one kept with the checkpoint
  // (one changed in place keeps its size), else the run ends with the checkpoint in force.
  const bool verify = final && last_cp.j >= 0;
  for (int i = 0; i < NFILES; ++i) {
    if (i < 3 && OUTPUT == 0) continue;
    unsigned long long sum = CONTENT_SUM_START;
    const int r = copy_file(acc_name[i], out_name[i], "w", &sum);
    if (r < 0) return -1;
    if (verify && sum != last_cp.sum[i]) {
      char why[160];
      std::snprintf(why, sizeof why, "its content is not that of the checkpoint of system %d (changed in place)",
                    last_cp.j);
      log_file_error("copy back", acc_name[i], why);
      return -1;
    }
    if (cp_stop_clean_after == 1 + i) return 2;
  }
  // Step 5: the outputs are final and synced; the completion record makes that durable, so a
  // restart from here on only finishes instead of running the whole population again.
  if (final) {
    // With the records version, the size and content sum of each output as copied (a later
    // start checks that they still hold it), and the run's size, seed and parameters (a later
    // start under others is refused).
    done_record rec = {};
    rec.j = j;
    rec.pp = iidd;
    for (int i = 0; i < NFILES; ++i) {
      const bool output = i == 3 || OUTPUT != 0;
      rec.size[i] = output ? last_cp.size[i] : -1;
      rec.sum[i] = output ? last_cp.sum[i] : CONTENT_SUM_START;
    }
    rec.params =
        "num_tested=" + std::to_string(num_tested) + " idum=" + std::to_string(idum_run) + " " + record_params_words();
    if (write_synced(DONE_NEW, format_done_record(rec)) != 0 || commit_file(DONE_NEW, DONE_FILE) != 0) return -1;
  }
  if (cp_stop_clean_after == 5) return 2;
  // Step 6: the checkpoint goes first, so accumulators without it are copied once more.
  if (remove_file(CP_FILE) != 0 || remove_file(CP_NEW) != 0 || sync_dir() != 0) return -1;
  if (cp_stop_clean_after == 6) return 2;
  // Steps 7 to 11: the accumulators (also those of the data files with OUTPUT 0, which are no
  // record of this run: left behind, they would make the directory seem a run in progress) and
  // the size record.
  for (int i = 0; i < NFILES; ++i) {
    if (remove_file(acc_name[i]) != 0) return -1;
    if (cp_stop_clean_after == 7 + i) return 2;
  }
  if (remove_file(SIZES_FILE) != 0 || remove_file(SIZES_NEW) != 0 || sync_dir() != 0) return -1;
  last_cp = no_checkpoint();
  if (cp_stop_clean_after == 11) return 2;
  return 0;
}

}  // namespace

int make_checkpoint(int j, long long iidd) {
  // Step 1: every record written so far reaches the disk, and the outputs hold as many bytes as
  // the run wrote to them.
  if (sync_outputs() != 0 || outputs_as_written() != 0) return -1;
  if (cp_stop_make_after == 1) return 2;
  // Steps 2 to 5: the outputs are appended to their accumulators (only the streams in use),
  // the content sum of each continued over the bytes appended.
  if (last_cp.j < 0) last_cp.seed = idum_run;
  cp_sizes next = last_cp;
  next.j = j;
  next.pp = iidd;
  next.seed = idum_run;
  if (accumulators_as_left("append to") != 0) return -1;
  for (int i = 0; i < NFILES; ++i) {
    if (*stream_of(i) != nullptr) {
      const int r = copy_file(out_name[i], acc_name[i], "a", &next.sum[i], &output_written(i));
      // The stream is open, so a missing output would lose its records.
      if (r == 1) log_file_error("read", out_name[i], "missing or not a regular file");
      if (r != 0) return -1;
    }
    next.size[i] = file_size(acc_name[i]);
    if (next.size[i] < 0) return -1;
    if (cp_stop_make_after == 2 + i) return 2;
  }
  // Steps 6 and 7: the sizes and content sums of this checkpoint beside those of the one
  // before it, and the parameters of the run.
  const std::string text = format_record(next, last_cp, record_params_words());
  if (write_synced(SIZES_NEW, text) != 0) return -1;
  if (cp_stop_make_after == 6) return 2;
  if (commit_file(SIZES_NEW, SIZES_FILE) != 0) return -1;
  if (cp_stop_make_after == 7) return 2;
  // Steps 8 and 9: the commit, "checkpoint.dat" replaced whole by the complete text.
  char cp[96];
  std::snprintf(cp, sizeof cp, "%d %lld 0  1 ", j, iidd);
  if (write_synced(CP_NEW, cp) != 0) return -1;
  if (cp_stop_make_after == 8) return 2;
  if (commit_file(CP_NEW, CP_FILE) != 0) return -1;
  last_cp = next;
  if (cp_stop_make_after == 9) return 2;
  return 0;
}

int clean_checkpoints() { return clean(false, 0, 0); }

int finish_checkpoints(int j, long long iidd) { return clean(true, j, iidd); }
