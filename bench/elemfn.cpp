// Time per call of the program's own exp, log, log10 and pow beside the C library's, on 4096
// arguments of the ranges the formulae use (masses, luminosities and radii to fitted powers),
// each call independent of the last as in the formulae; and the two halves of pow.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/elemfn.h"

namespace {

constexpr int NARG = 4096;

struct Args {
  std::vector<double> x, y, yint, z;
  Args() : x(NARG), y(NARG), yint(NARG), z(NARG) {
    std::uint64_t s = 12345;
    auto unit = [&] {
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>(s >> 11) * 0x1p-53;
    };
    const int ints[] = {3, 3, 3, 3, 4, 6, 5, 8, 2, -1, 7, 9};
    for (int i = 0; i < NARG; ++i) {
      x[i] = std::exp(-4.0 + 14.0 * unit());  // 0.02 .. 2e4
      y[i] = -4.0 + 8.0 * unit();
      yint[i] = ints[i % 12];
      z[i] = -30.0 + 60.0 * unit();
    }
  }
};
const Args args;

template <class F>
void run(benchmark::State& state, F f) {
  double acc = 0;
  int i = 0;
  for (auto _ : state) {
    acc += f(i);
    i = (i + 1) & (NARG - 1);
  }
  benchmark::DoNotOptimize(acc);
}

}  // namespace

static void BM_pow_library(benchmark::State& s) { run(s, [](int i) { return std::pow(args.x[i], args.y[i]); }); }
static void BM_pow_own(benchmark::State& s) { run(s, [](int i) { return bp_pow(args.x[i], args.y[i]); }); }
static void BM_pow_int_library(benchmark::State& s) { run(s, [](int i) { return std::pow(args.x[i], args.yint[i]); }); }
static void BM_pow_int_own(benchmark::State& s) { run(s, [](int i) { return bp_pow(args.x[i], args.yint[i]); }); }
// One base to two exponents: its log taken once.
static void BM_pow_two_exponents_own(benchmark::State& s) {
  run(s, [](int i) { return bp_pow(args.x[i], args.y[i]) + bp_pow(args.x[i], 0.5 * args.y[i]); });
}
static void BM_pow_two_exponents_halves(benchmark::State& s) {
  run(s, [](int i) {
    const pow_base b = bp_powlog(args.x[i]);
    return bp_powexp(b, args.y[i]) + bp_powexp(b, 0.5 * args.y[i]);
  });
}
static void BM_exp_library(benchmark::State& s) { run(s, [](int i) { return std::exp(args.z[i]); }); }
static void BM_exp_own(benchmark::State& s) { run(s, [](int i) { return bp_exp(args.z[i]); }); }
static void BM_log_library(benchmark::State& s) { run(s, [](int i) { return std::log(args.x[i]); }); }
static void BM_log_own(benchmark::State& s) { run(s, [](int i) { return bp_log(args.x[i]); }); }
static void BM_log10_library(benchmark::State& s) { run(s, [](int i) { return std::log10(args.x[i]); }); }
static void BM_log10_own(benchmark::State& s) { run(s, [](int i) { return bp_log10(args.x[i]); }); }
BENCHMARK(BM_pow_library);
BENCHMARK(BM_pow_own);
BENCHMARK(BM_pow_int_library);
BENCHMARK(BM_pow_int_own);
BENCHMARK(BM_pow_two_exponents_own);
BENCHMARK(BM_pow_two_exponents_halves);
BENCHMARK(BM_exp_library);
BENCHMARK(BM_exp_own);
BENCHMARK(BM_log_library);
BENCHMARK(BM_log_own);
BENCHMARK(BM_log10_library);
BENCHMARK(BM_log10_own);
