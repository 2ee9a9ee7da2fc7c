// Cost of the checkpoints of a population run in output mode 8, the mode with the most output
// (about 5.2 kB a system, nearly all black-hole lines in "data1.dat"): one checkpoint after
// 1000 systems' records, with the accumulators as large as late in a run of 100,000 systems,
// against the CPU time of those 1000 systems (0.045 s each); and the check of the accumulators
// that a restart makes, per byte.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "numerics/fpenv.h"
#include "numerics/random.h"
#include "run/checkpoint.h"
#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"

namespace {

constexpr double SYSTEM_CPU_S = 0.045;   // a default system in mode 8 (bench_system)
constexpr size_t DATA1_PER_SYSTEM = 5200;  // bytes of "data1.dat" a system, mode 8

// A scratch working directory for the run's files, with its own log.
struct scratch_dir {
  std::string dir, old;
  scratch_dir() {
    char tmpl[] = "/tmp/bench_checkpoint_XXXXXX";
    char buf[4096];
    old = getcwd(buf, sizeof buf) != nullptr ? buf : ".";
    dir = mkdtemp(tmpl);
    if (chdir(dir.c_str()) != 0) std::abort();
    fp_log = std::fopen("log.txt", "w");
  }
  ~scratch_dir() {
    std::fclose(fp_log);
    fp_log = nullptr;
    if (chdir(old.c_str()) != 0) return;
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("rm");
  }
};

// The records of 1000 systems in mode 8 into the open outputs.
void write_interval(int j0) {
  std::string line(DATA1_PER_SYSTEM - 1, 'x');
  line += '\n';
  for (int j = j0; j < j0 + 1000; ++j) {
    std::fputs(line.c_str(), fp_data1);
    std::fprintf(fp_data0, "disrupted system %d\n", j);
    std::fprintf(fp_data2, "ended system %d\n", j);
  }
}

// A mode-8 run of that many systems so far, in the scratch directory: its accumulators as its
// checkpoints left them, the outputs open.
void run_so_far(int systems) {
  set_fp_env();
  set_defaults();
  OUTPUT = 8;
  idum_run = -777;  // the seed of the run, kept with its checkpoints
  // A fresh start, as the program makes it: no checkpoint of an earlier benchmark counts here.
  int istart, n;
  long long pp;
  if (resume_checkpoint(&istart, &pp, &n) != 0 || settle_checkpoint() != 0) std::abort();
  if (open_outputs() != 0) std::abort();
  for (int j = 0; j < systems; j += 1000) {
    write_interval(j);
    if (make_checkpoint(j + 999, 1000LL * j) != 0 || close_outputs() != 0 || open_outputs() != 0) std::abort();
  }
}

void BM_checkpoint_mode8(benchmark::State& state) {
  scratch_dir scratch;
  int j = static_cast<int>(state.range(0));
  run_so_far(j);
  double cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    write_interval(j);
    state.ResumeTiming();
    const std::clock_t c0 = std::clock();
    if (make_checkpoint(j + 999, 1000LL * j) != 0 || close_outputs() != 0 || open_outputs() != 0) std::abort();
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    j += 1000;
  }
  close_outputs();
  state.counters["share_of_run_cpu"] = cpu / static_cast<double>(state.iterations()) / (1000.0 * SYSTEM_CPU_S);
}
// The CPU time of a checkpoint against that of the 1000 systems before it: share_of_run_cpu
// must stay below 0.01.
BENCHMARK(BM_checkpoint_mode8)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A restart checks every accumulator byte up to the checkpoint against its content sum.
void BM_restart_check(benchmark::State& state) {
  scratch_dir scratch;
  const int systems = static_cast<int>(state.range(0));
  run_so_far(systems);
  close_outputs();
  long long bytes = 0;
  for (auto _ : state) {
    int istart, n;
    long long pp;
    if (resume_checkpoint(&istart, &pp, &n) != 0 || istart != systems - 1) std::abort();
    bytes += static_cast<long long>(systems) * (DATA1_PER_SYSTEM + 40);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_restart_check)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
