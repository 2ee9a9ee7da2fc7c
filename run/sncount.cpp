// Supernova counters: one-Gyr bins of the explosion time for stripped cores, stars with an
// envelope and direct collapses. Owns the three arrays; reads tbirth and the module state's
// fallback type and probe flag.
#include "run/sncount.h"

#include <cmath>

#include "run/log.h"
#include "run/runstate.h"
#include "star/modstate.h"

int sn_stripped[SN_BINS];
int sn_envelope[SN_BINS];
int sn_direct[SN_BINS];

void clear_sn_counters() {
  for (int i = 0; i < SN_BINS; i++) {
    sn_stripped[i] = 0;
    sn_envelope[i] = 0;
    sn_direct[i] = 0;
  }
}

void sn_count(double M, double Mc, double Mco, double t, int K) {
  if (K == 18 || K == 15 || mstate.probe == 1) return;
  // A time outside the 20 Gyr the bins cover (or not a number) counts nothing.
  const double x = (tbirth + t) / 1000.0;
  const bool in_range = (x >= 0.0 && x < SN_BINS);
  const int bin = in_range ? static_cast<int>(std::floor(x)) : 0;
  const int f = mstate.fba;
  int* counter = nullptr;
  if (std::fabs(M - Mco) < 1e-10 || std::fabs(M - Mc) < 1e-10) {
    if (f == 0 || f == 1)
      counter = sn_stripped;
    else if (f == 2)
      counter = sn_direct;
  } else if (!std::isnan(M - Mc)) {
    if (f == 0 || f == 1)
      counter = sn_envelope;
    else if (f == 2)
      counter = sn_direct;
  } else {
    err_line("error: SN of unknown type!\n");
  }
  if (counter && in_range) counter[bin] += 1;
}
