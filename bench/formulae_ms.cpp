// Timing of the zero-age and main-sequence formula families over a mass grid of 0.1 to 150 Msun
// at Z = 0.02 (and Z = 0.001 for the main-sequence tracks): one iteration evaluates the grid.
#include <benchmark/benchmark.h>

#include <cmath>

#include "run/params.h"
#include "star/mainseq.h"
#include "star/zconst.h"

namespace {

constexpr int NGRID = 64;

void set_metallicity(double Z) {
  ZZ = Z;
  set_zconst();
}

struct Grid {
  double M[NGRID];
  Grid() {
    for (int i = 0; i < NGRID; ++i) M[i] = 0.1 * std::pow(1500.0, i / double(NGRID - 1));
  }
};
const Grid grid;

template <double (*F)(double)>
void BM_mass(benchmark::State& state) {
  set_metallicity(0.02);
  for (auto _ : state)
    for (double M : grid.M) benchmark::DoNotOptimize(F(M));
  state.SetItemsProcessed(state.iterations() * NGRID);
}

// Main-sequence track: each mass at mid-age (t_MS evaluated outside the timed region).
template <double (*F)(double, double)>
void BM_track(benchmark::State& state) {
  set_metallicity(state.range(0) == 0 ? 0.02 : 0.001);
  double t[NGRID];
  for (int i = 0; i < NGRID; ++i) t[i] = 0.5 * tmsf(grid.M[i]);
  for (auto _ : state)
    for (int i = 0; i < NGRID; ++i) benchmark::DoNotOptimize(F(grid.M[i], t[i]));
  state.SetItemsProcessed(state.iterations() * NGRID);
}

void BM_constants(benchmark::State& state) {
  for (auto _ : state) {
    set_metallicity(0.02);
    benchmark::DoNotOptimize(zcoef_gb[57]);
  }
}

}  // namespace

BENCHMARK(BM_mass<Lzamsf>)->Name("Lzamsf");
BENCHMARK(BM_mass<Rzamsf>)->Name("Rzamsf");
BENCHMARK(BM_mass<tbgbf>)->Name("tbgbf");
BENCHMARK(BM_mass<thookf>)->Name("thookf");
BENCHMARK(BM_mass<tmsf>)->Name("tmsf");
BENCHMARK(BM_mass<Ltmsf>)->Name("Ltmsf");
BENCHMARK(BM_mass<Rtmsf>)->Name("Rtmsf");
BENCHMARK(BM_track<Lmsf>)->Name("Lmsf")->Arg(0)->Arg(1);
BENCHMARK(BM_track<Rmsf>)->Name("Rmsf")->Arg(0)->Arg(1);
BENCHMARK(BM_constants)->Name("zconst_setup");
