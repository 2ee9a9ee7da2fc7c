// Time per whole system: a small population drawn from a fixed seed with the default
// parameters, each system evolved to the default end time by the full loop. No data files;
// the same population in output mode 8 writes its records into the run's own output streams.
// Also the CPU time of the slowest system and its index in the population.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "binary/binary.h"
#include "numerics/fpenv.h"
#include "numerics/random.h"
#include "run/checkpoint.h"
#include "run/draw.h"
#include "run/log.h"
#include "run/output.h"
#include "run/params.h"
#include "run/runstate.h"
#include "run/sncount.h"
#include "star/zconst.h"

static void setup_run() {
  set_fp_env();  // the program's own environment, whatever the linked libraries set
  set_defaults();
  OUTPUT = 0;
  set_zconst();
  clear_sn_counters();
  runmode = 0;
}

// One pass over the same n systems (seed and n the arguments) per iteration; reported per system.
// Seed -3 draws several giants stripped by overflow, whose radius-derivative probes dominate.
static void BM_population(benchmark::State& state) {
  setup_run();
  const int seed = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const char* argv[] = {"binpop"};
  double slowest = 0.0;  // CPU seconds of the slowest system, and its index in the population
  int slowest_j = -1;
  for (auto _ : state) {
    idum = seed;
    idum_run = idum;
    iidd = 0;
    double tsum = 0;
    for (int j = 0; j < n; ++j) {
      const std::clock_t c0 = std::clock();
      iidd_old = iidd;
      tbirth = get_flat(0, 0);
      tevol = hub_val - tbirth;
      const sys_rec S = draw_system(1, argv);
      snA_pre = snA_post = snB_pre = snB_post = blank_pair();
      const sys_pair fin = evolve_system(S, copy_binary(S), tevol);
      tsum += fin.current.t;
      const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
      if (cpu > slowest) {
        slowest = cpu;
        slowest_j = j;
      }
    }
    benchmark::DoNotOptimize(tsum);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["slowest_s"] = slowest;
  state.counters["slowest_j"] = slowest_j;
  state.counters["s_per_system"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The default population of the timing figures: 300 systems of seed -777 (run it alone with
// --benchmark_filter=BM_population/-777/300).
BENCHMARK(BM_population)->Args({-777, 50})->Args({-3, 50})->Args({-777, 300})->Unit(benchmark::kMillisecond);

// The same population in output mode 8 (the mode with the most output, about 5 kB a system of
// black-hole lines), its records written as a run writes them: into the outputs that the run
// opens, in a scratch directory, with the end-of-system writers of the loop. Against
// BM_population, what writing the records costs.
static void BM_population_mode8(benchmark::State& state) {
  setup_run();
  OUTPUT = 8;
  char tmpl[] = "/tmp/bench_system_XXXXXX";
  char cwd[4096];
  const std::string old = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  const std::string dir = mkdtemp(tmpl);
  if (chdir(dir.c_str()) != 0) std::abort();
  fp_log = std::fopen("log.txt", "w");
  const int seed = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const char* argv[] = {"binpop"};
  long long bytes = 0;
  for (auto _ : state) {
    if (open_outputs() != 0) std::abort();
    idum = seed;
    idum_run = idum;
    iidd = 0;
    for (int j = 0; j < n; ++j) {
      iidd_old = iidd;
      tbirth = get_flat(0, 0);
      tevol = hub_val - tbirth;
      const sys_rec S0 = draw_system(1, argv);
      snA_pre = snA_post = snB_pre = snB_post = blank_pair();
      const sys_rec S = evolve_system(S0, copy_binary(S0), tevol).current;
      if ((S.flagcoal == 1 || S.flagmerge == 1) && tevol > S.t && S.A.K != K_MASSLESS && S.B.K != K_MASSLESS)
        out_data2_line(fp_data2, S);
      if (S.binary == 0) out_data0_block(fp_data0, S, snA_post, snB_post);
    }
    if (close_outputs() != 0) std::abort();
    for (const char* f : {"data0.dat", "data1.dat", "data2.dat", "error.dat"}) {
      struct stat st;
      if (::stat(f, &st) == 0) bytes += static_cast<long long>(st.st_size);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(bytes);
  std::fclose(fp_log);
  fp_log = nullptr;
  if (chdir(old.c_str()) != 0) std::abort();
  const std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::perror("rm");
  set_defaults();
}
BENCHMARK(BM_population_mode8)->Args({-777, 50})->Args({-777, 300})->Unit(benchmark::kMillisecond);

// The rejection loops of the mass drawing under narrow limits (a primary of 50 to 50.5 Msun,
// a companion from 49 Msun): the CPU time of one uniform draw inside them, and the draws a
// system takes against the estimate of the start-up check.
static void BM_mass_drawing(benchmark::State& state) {
  setup_run();
  Mmina = 50;
  Mmaxa = 50.5;
  Mminb = 49;
  const char* argv[] = {"binpop"};
  idum = -777;
  idum_run = idum;
  iidd = 0;
  long long systems = 0;
  for (auto _ : state) {
    const sys_rec S = draw_system(1, argv);
    benchmark::DoNotOptimize(S.a);
    ++systems;
  }
  state.counters["draws_per_system"] = static_cast<double>(iidd) / systems;
  state.counters["estimate"] = mass_draws_per_system();
  state.counters["s_per_draw"] =
      benchmark::Counter(static_cast<double>(iidd), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  set_defaults();
}
BENCHMARK(BM_mass_drawing)->Unit(benchmark::kMillisecond)->MinTime(3);
