// Timings of the numerical toolkit's hottest routines: one draw of the random stream, one
// Roche-lobe radius, one orbit integration of a typical step and one Ridders' derivative.
#include <benchmark/benchmark.h>

#include <cmath>

#include "binary/orbit.h"
#include "binary/roche.h"
#include "numerics/ode.h"
#include "numerics/quad.h"
#include "numerics/random.h"

static void BM_ran_sub(benchmark::State& state) {
  int s = -123456;
  float acc = 0.0f;
  for (auto _ : state) {
    acc += ran_sub(&s);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_ran_sub);

static void BM_roche_lobe(benchmark::State& state) {
  double x = 0.37, acc = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    acc += roche_lobe(x, 123.4);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_roche_lobe);

// A typical orbit: gravitational-wave-like decay of a and e, and both spins relaxing to the
// orbital frequency with tidal timescales of the order of the step.
struct orbit_like_args {
  double kA, kB, MA, MB;
};
static void orbit_like(double, double* y, double* dydx, const void* data) {
  const orbit_like_args& o = *static_cast<const orbit_like_args*>(data);
  const double kA = o.kA, kB = o.kB, MA = o.MA, MB = o.MB;
  const double a = y[1], e = y[2];
  const double worb = std::sqrt(2938.408721 * 3.6525e8 * 3.6525e8 * (MA + MB) / (a * a * a));
  dydx[1] = -1e4 / (a * a * a) * (1.0 + 3.0 * e * e);
  dydx[2] = -1e4 / (a * a * a * a) * e;
  dydx[3] = kA * (worb - y[3]);
  dydx[4] = kB * (worb - y[4]);
}

static void BM_odeint1_orbit_step(benchmark::State& state) {
  int steps = 0;
  for (auto _ : state) {
    double y[5] = {0.0, 20.0, 0.3, 100.0, 200.0};
    int nok, nbad;
    const orbit_like_args args = {30.0, 10.0, 1.4, 1.2};
    const lobe_args lobes = {1.4, 1.2, 1.0, 0.9};
    const int r = odeint1(y, 4, 10.0, 11.0, 0.001, 1.0, 0.0, &nok, &nbad, orbit_like, rkqs1, &args, lobe_reached, &lobes);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(y[1]);
    steps = nok + nbad;
  }
  state.counters["steps"] = steps;
}
BENCHMARK(BM_odeint1_orbit_step);

static double cheap(double x, double p, const void* s) {
  star_rec c = *static_cast<const star_rec*>(s);  // the copy the derivative's callers make
  return std::log(x) * p + c.M;
}

static void BM_dfridr1_cheap(benchmark::State& state) {
  const star_rec st = init_star(1.0, 1.0, 0.0);
  for (auto _ : state) {
    double err;
    int fail = 0;
    const double d = dfridr1(cheap, 2.0, 0.01, &err, 1.5, &st, &fail);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_dfridr1_cheap);
