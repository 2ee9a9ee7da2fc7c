// Cost of one orbit and spin step (orb_change) over typical binary steps: two solar-type
// main-sequence stars under tides and magnetic braking, a cool giant with a main-sequence
// companion, an eccentric neutron-star pair under radiation, and a locked white-dwarf pair;
// and of the inspiral time, whose quadrature needs ever more points as e approaches 1.
#include <benchmark/benchmark.h>

#include "binary/orbit.h"
#include "binary/roche.h"
#include "run/params.h"
#include "run/records.h"
#include "star/mainseq.h"
#include "star/zconst.h"

namespace {

void setup() {
  set_defaults();
  ZZ = 0.02;
  set_zconst();
}

star_rec star(int K, double M, double R, double L, double Mc, double w, double age) {
  star_rec s = init_star(M, R, w);
  s.K = K;
  s.L = L;
  s.Mc = Mc;
  s.age = age;
  return s;
}

sys_rec make(const star_rec& A, const star_rec& B, double a, double e, double t, double dt) {
  sys_rec S = init_binary(A, B, a, e, 1);
  S.t = t;
  S.dt = dt;
  S.mttype = 0;
  return set_rl(S);
}

void run(benchmark::State& state, const sys_rec& S) {
  sys_rec R = S;
  for (auto _ : state) {
    R = orb_change(S, S);
    benchmark::DoNotOptimize(R);
  }
  state.counters["orbstat"] = R.orbstat;
}

// 1 + 0.8 Msun at 10 Rsun, a 10 Myr step, spins below the orbit.
void BM_MainSequencePair(benchmark::State& state) {
  setup();
  const sys_rec S = make(star(1, 1.0, 0.95, 0.8, 0.0, 1e6, 3000.0), star(1, 0.8, 0.75, 0.3, 0.0, 1e6, 3000.0), 10.0,
                         0.05, 3010.0, 10.0);
  run(state, S);
}
BENCHMARK(BM_MainSequencePair)->Unit(benchmark::kMicrosecond);

// A 1.5 Msun giant and a 1 Msun companion at 100 Rsun, a 1 Myr step.
void BM_GiantPair(benchmark::State& state) {
  setup();
  const sys_rec S = make(star(3, 1.5, 10.0, 40.0, 0.3, 0.0, 2800.0), star(1, 1.0, 1.0, 1.0, 0.0, 0.0, 2800.0),
                         100.0, 0.1, 2801.0, 1.0);
  run(state, S);
}
BENCHMARK(BM_GiantPair)->Unit(benchmark::kMicrosecond);

// Two neutron stars at 3 Rsun, e = 0.5, a 100 Myr step.
void BM_EccentricNeutronStars(benchmark::State& state) {
  setup();
  const sys_rec S = make(star(13, 1.4, 1e-5, 1e-3, 1.4, 0.0, 100.0), star(13, 1.3, 1e-5, 1e-3, 1.3, 0.0, 100.0),
                         3.0, 0.5, 200.0, 100.0);
  run(state, S);
}
BENCHMARK(BM_EccentricNeutronStars)->Unit(benchmark::kMicrosecond);

// Two white dwarfs on a circular orbit: the synchronised solution.
void BM_LockedWhiteDwarfs(benchmark::State& state) {
  setup();
  const sys_rec S = make(star(11, 0.6, 0.012, 1e-3, 0.6, 0.0, 100.0), star(11, 0.8, 0.01, 1e-3, 0.8, 0.0, 100.0),
                         2.0, 0.0, 110.0, 10.0);
  run(state, S);
}
BENCHMARK(BM_LockedWhiteDwarfs)->Unit(benchmark::kMicrosecond);

// Inspiral time of a neutron-star pair at 10 Rsun; the argument is e in units of 1e-4.
void BM_InspiralTime(benchmark::State& state) {
  setup();
  const double e = 1e-4 * static_cast<double>(state.range(0));
  const sys_rec S = make(star(13, 1.4, 1e-5, 1e-3, 1.4, 0.0, 100.0), star(13, 1.3, 1e-5, 1e-3, 1.3, 0.0, 100.0),
                         10.0, e, 200.0, 100.0);
  double T = 0.0;
  for (auto _ : state) {
    T = t_gw_merger(S);
    benchmark::DoNotOptimize(T);
  }
  state.counters["e"] = e;
}
BENCHMARK(BM_InspiralTime)->Arg(0)->Arg(5000)->Arg(9000)->Arg(9900)->Arg(9990)->Arg(9999)->Unit(benchmark::kMillisecond);

}  // namespace
