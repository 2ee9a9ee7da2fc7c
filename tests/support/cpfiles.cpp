/*
 * Builds checkpoint inputs for the restart tests in two ways. crafted_size_record formats a size
 * record directly from chosen sizes. write_program_checkpoint runs the program's own resume,
 * settle, open-outputs, checkpoint and close steps in a scratch directory and copies the files
 * they leave. Because it swaps the global log stream and run seed and changes parameters, it
 * restores the log and seed and calls set_defaults again before returning.
 */
#include "support/cpfiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "numerics/random.h"
#include "run/checkpoint.h"
#include "run/cprecord.h"
#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"
#include "support/e2e.h"

std::string crafted_size_record(int j, long long pp, std::initializer_list<long long> sizes) {
  cp_sizes last, prev;
  last.j = j;
  last.pp = pp;
  last.seed = prev.seed = -77;
  prev.j = -1;
  prev.pp = 0;
  int i = 0;
  for (const long long size : sizes) {
    // Sizes beyond CP_FILES are ignored, and a shorter list is padded with zeros by the next loop:
    // with four files, {10, 20} gives sizes 10, 20, 0, 0.
    if (i == CP_FILES) break;
    last.size[i] = size;
    prev.size[i] = 0;
    last.sum[i] = prev.sum[i] = CONTENT_SUM_START;
    ++i;
  }
  for (; i < CP_FILES; ++i) {
    last.size[i] = prev.size[i] = 0;
    last.sum[i] = prev.sum[i] = CONTENT_SUM_START;
  }
  return format_record(last, prev, record_params_words());
}

void write_program_checkpoint(const std::string& dir, int j, long long pp, int seed,
                              const std::vector<std::string>& acc, void (*set)()) {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) std::abort();
  const std::string scratch = make_temp_dir("cp-scratch");
  if (chdir(scratch.c_str()) != 0) std::abort();
  FILE* const log = fp_log;
  const int seed_keep = idum_run;
  fp_log = std::fopen("log.txt", "w");
  set_defaults();
  if (set != nullptr) set();
  idum_run = seed;
  int istart, n;
  long long draws;
  // The && chain stops at the first failing step, so a failed resume skips settling and opening
  // the outputs.
  bool ok = resume_checkpoint(&istart, &draws, &n) == 0 && settle_checkpoint() == 0 && open_outputs() == 0;
  FILE* const s[4] = {fp_data0, fp_data1, fp_data2, fp_err};
  for (size_t i = 0; i < 4 && i < acc.size() && ok; ++i)
    if (!acc[i].empty()) ok = s[i] != nullptr && std::fputs(acc[i].c_str(), s[i]) >= 0;
  ok = ok && make_checkpoint(j, pp) == 0;
  // close_outputs is called before ok is tested, so the streams are closed even when an earlier
  // step failed and the function is about to abort.
  ok = close_outputs() == 0 && ok;
  std::fclose(fp_log);
  fp_log = log;
  idum_run = seed_keep;
  set_defaults();
  if (chdir(cwd) != 0 || !ok) std::abort();
  for (const char* f : {"checkpoint.dat", "checkpoint.sizes", "data0.tmp", "data1.tmp", "data2.tmp", "error.tmp"})
    if (file_exists(scratch, f)) write_file(dir, f, read_file(scratch, f));
  remove_dir(scratch);
}
