// Supernova counters of the run: three arrays of 20 one-Gyr bins of the explosion time,
// filled by remnant formation and printed at the end of a single-system run. Process-wide,
// zeroed once at start-up, never checkpointed.
#pragma once

constexpr int SN_BINS = 20;

extern int sn_stripped[SN_BINS];  // stripped cores (mass equal to a core mass), fallback type 0 or 1
extern int sn_envelope[SN_BINS];  // stars that kept an envelope, fallback type 0 or 1
extern int sn_direct[SN_BINS];    // direct collapse (fallback type 2), stripped or not

// Sets the 60 counters to 0.
void clear_sn_counters();
// Counts one supernova of a star of mass M before collapse, helium-core mass Mc, CO-core mass
// Mco, at time t (Myr, added to tbirth) with new type K; reads fba and probe of the module state.
void sn_count(double M, double Mc, double Mco, double t, int K);
