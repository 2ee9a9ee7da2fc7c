// Timing of the late-phase formula families over a mass grid of 0.1 to 150 Msun at Z = 0.02:
// Hertzsprung gap, giant branch, core helium burning, AGB, naked helium stars and the
// small-envelope perturbation. One iteration evaluates the whole grid; ages are mid-phase,
// computed outside the timed region.
#include <benchmark/benchmark.h>

#include <cmath>

#include "run/params.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/perturb.h"
#include "star/zconst.h"

namespace {

constexpr int NGRID = 64;

// Order matters: set_defaults resets the parameters first, then ZZ is assigned, and only after
// that is set_zconst called, so what it computes sees the chosen metallicity.
void set_metallicity(double Z) {
  set_defaults();
  ZZ = Z;
  set_zconst();
}

// Geometric spacing from 0.1 to 150: i = 0 gives 0.1, i = 63 gives 0.1 * 1500 = 150, and each step
// multiplies the mass by 1500^(1/63), about 1.123.
double grid_M(int i) { return 0.1 * std::pow(1500.0, i / double(NGRID - 1)); }

// Masses with their mid-phase ages, prepared once per benchmark.
struct Ages {
  double M[NGRID], tgap[NGRID], tgb[NGRID], the[NGRID], tagb[NGRID], ttp[NGRID], thems[NGRID],
      thegb[NGRID];
  Ages() {
    set_metallicity(0.02);
    for (int i = 0; i < NGRID; ++i) {
      const double m = grid_M(i);
      M[i] = m;
      // Each age is a fixed fraction of the way between two phase boundaries, so the timed calls
      // are never evaluated right at a boundary.
      tgap[i] = 0.5 * (tmsf(m) + tbgbf(m));
      tgb[i] = 0.5 * (tbgbf(m) + theif(m));
      the[i] = theif(m) + 0.5 * thef(m);
      tagb[i] = tbagbf(m) + 0.1 * (tinf1agbf(m) - tbagbf(m));
      ttp[i] = tduf(m) + 0.1 * (tinf1tpf(m) - tduf(m));
      thems[i] = 0.5 * themsf(m);
      thegb[i] = themsf(m) + 0.1 * (tinf1hegbf(m) - themsf(m));
    }
  }
};

// Built on the first call only. Its constructor calls set_metallicity, so each benchmark calls
// set_metallicity again afterwards, before timing starts.
const Ages& ages() {
  static const Ages a;
  return a;
}

void BM_gap(benchmark::State& state) {
  const Ages& a = ages();
  set_metallicity(0.02);
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      benchmark::DoNotOptimize(Lhgf(a.M[i], a.tgap[i]));
      benchmark::DoNotOptimize(Rhgf(a.M[i], a.M[i], a.tgap[i]));
      benchmark::DoNotOptimize(Mchgf(a.M[i], a.tgap[i]));
    }
  }
  // Items are masses: one item covers the three gap functions for one mass.
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_gap);

// Stars up to MFGB, the only ones that climb the giant branch.
void BM_giant_branch(benchmark::State& state) {
  const Ages& a = ages();
  set_metallicity(0.02);
  int n = 0;
  while (n < NGRID && a.M[n] <= MFGB) ++n;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      // The luminosity comes from the core mass at that age, and the radius is then derived from
      // that luminosity, so the whole chain is timed.
      const double L = LMcgbf(a.M[i], Mcgbf(a.M[i], a.tgb[i]));
      benchmark::DoNotOptimize(Rgbf(a.M[i], L));
      benchmark::DoNotOptimize(Mcrgbf(a.M[i], a.tgb[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_giant_branch);

void BM_theif(benchmark::State& state) {
  set_metallicity(0.02);
  for (auto _ : state)
    for (int i = 0; i < NGRID; ++i) benchmark::DoNotOptimize(theif(grid_M(i)));
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_theif);

void BM_core_helium_burning(benchmark::State& state) {
  const Ages& a = ages();
  set_metallicity(0.02);
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      // Set again for each mass before LRchebf. R, L and Mc are outputs written through
      // references, which is why R and L are passed to DoNotOptimize.
      set_modstate_M0(a.M[i]);
      double R, L, Mc;
      benchmark::DoNotOptimize(LRchebf(a.M[i], a.the[i], R, L, Mc));
      benchmark::DoNotOptimize(R);
      benchmark::DoNotOptimize(L);
    }
  }
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_core_helium_burning);

void BM_early_agb(benchmark::State& state) {
  const Ages& a = ages();
  set_metallicity(0.02);
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      const double L = LMcgbf2(a.M[i], Mcagbf(a.M[i], a.tagb[i]));
      benchmark::DoNotOptimize(Ragbf(a.M[i], L));
    }
  }
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_early_agb);

void BM_tp_agb(benchmark::State& state) {
  const Ages& a = ages();
  set_metallicity(0.02);
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      benchmark::DoNotOptimize(Mctp3duf(a.M[i], a.ttp[i]));
      benchmark::DoNotOptimize(LMcgbf3(a.M[i], Mctpf(a.M[i], a.ttp[i])));
    }
  }
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_tp_agb);

void BM_helium_ms(benchmark::State& state) {
  const Ages& a = ages();
  // There is no set_metallicity here; the parameters are whatever the previous set_metallicity or
  // ages() call left.
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      benchmark::DoNotOptimize(Lhemsf(a.M[i], a.thems[i]));
      benchmark::DoNotOptimize(Rhemsf(a.M[i], a.thems[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_helium_ms);

void BM_helium_giant(benchmark::State& state) {
  const Ages& a = ages();
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      const double m = a.M[i];
      const double Mc = Mchegbf(m, a.thegb[i]);
      const double L = Lhegbf(m, Mc);
      int K;
      benchmark::DoNotOptimize(Rhegf(m, L, Lthef(m), Rzhef(m), K));
    }
  }
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_helium_giant);

// Perturbation of a giant with a thin envelope (mu about 0.5), the early-AGB form the dearest.
void BM_perturb(benchmark::State& state) {
  const Ages& a = ages();
  set_metallicity(0.02);
  for (auto _ : state) {
    for (int i = 0; i < NGRID; ++i) {
      const double m = a.M[i];
      set_modstate_M0(m);
      const double Mc = Mcbagbf(m);
      // L and R are the early-AGB values at the mass's tagb age, which perturbf then receives.
      double L = LMcgbf2(m, Mcagbf(m, a.tagb[i])), R = Ragbf(m, L);
      // A total mass of 1.02 times the core gives the thin envelope.
      benchmark::DoNotOptimize(perturbf(Mc * 1.02, Mc, L, R, a.tagb[i], 5));
      benchmark::DoNotOptimize(R);
    }
  }
  state.SetItemsProcessed(state.iterations() * NGRID);
}
BENCHMARK(BM_perturb);

}  // namespace
