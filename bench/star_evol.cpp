// Cost of single-star evolution: one star from zero age to its remnant in the steps it
// suggests, over a grid of masses, and one star_evol call of a main-sequence star over a
// typical binary step.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "run/params.h"
#include "run/records.h"
#include "star/evolve.h"
#include "star/mainseq.h"
#include "star/zconst.h"

namespace {

void setup() {
  set_defaults();
  ZZ = 0.02;
  set_zconst();
}

// Evolves to its remnant (or to 15 Gyr); returns the number of star_evol calls.
int whole_life(double M, star_rec& s) {
  s = init_star(M, Rzamsf(M), 0.0);
  double t = 0.0;
  int calls = 0;
  while (t < 15000.0 && s.K < 10) {
    s.tstar = std::min(t + s.dt, 15000.0);
    s = star_evol(s, t, 1, 0);
    t = s.tstar;
    calls++;
  }
  return calls;
}

void BM_WholeLife(benchmark::State& state) {
  setup();
  const double M = state.range(0) / 10.0;
  star_rec s;
  int calls = 0;
  for (auto _ : state) {
    calls = whole_life(M, s);
    benchmark::DoNotOptimize(s);
  }
  state.counters["calls"] = calls;
  state.counters["K_end"] = s.K;
}
// Initial masses in tenths of Msun: 1, 2, 5, 10, 20 and 60 Msun.
BENCHMARK(BM_WholeLife)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Arg(600)->Unit(benchmark::kMillisecond);

// A 1 Msun main-sequence star at 1 Gyr, advanced over a step of 1% of its lifetime.
void BM_MainSequenceStep(benchmark::State& state) {
  setup();
  star_rec s;
  s = init_star(1.0, Rzamsf(1.0), 0.0);
  double t = 0.0;
  while (t < 1000.0) {
    s.tstar = std::min(t + s.dt, 1000.0);
    s = star_evol(s, t, 1, 0);
    t = s.tstar;
  }
  const double dt = delms * tmsf(1.0);
  for (auto _ : state) {
    star_rec x = s;
    x.tstar = t + dt;
    benchmark::DoNotOptimize(star_evol(x, t, 1, 0));
  }
}
BENCHMARK(BM_MainSequenceStep)->Unit(benchmark::kMicrosecond);

}  // namespace
