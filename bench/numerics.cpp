// Timings of the numerical toolkit's hottest routines: one draw of the random stream, one
// Roche-lobe radius, one orbit integration of a typical step and one Ridders' derivative.
#include <benchmark/benchmark.h>

#include <cmath>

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
static void orbit_like(double, double* y, double* dydx, double kA, double kB, double MA, double MB, double,
                       double, double, double, double, double, double, double, double, double, double, double,
                       int, int, int, int) {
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
    const int r = odeint1(y, 4, 10.0, 11.0, 0.001, 1.0, 0.0, &nok, &nbad, orbit_like, rkqs1, 30.0, 10.0, 1.4, 1.2,
                          0, 0, 0, 0, 1.0, 0.9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(y[1]);
    steps = nok + nbad;
  }
  state.counters["steps"] = steps;
}
BENCHMARK(BM_odeint1_orbit_step);

static double cheap(double x, double p, star_rec* s) { return std::log(x) * p + s->M; }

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
