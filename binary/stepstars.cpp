// Both stars over one step (step_stars), no star gaining more than its companion lost, and the
// nudge after a type change (nudge_stars).
#include "binary/stepstars.h"

#include <cmath>

#include "star/evolve.h"

namespace {

constexpr double T_REACH = 1e-9;   // a star within this of its target time has reached it (Myr)
constexpr double T_NUDGE = 1e-12;  // the nudge after a type change (Myr)

int reached(const star_rec& s, double target) { return std::fabs(target - s.tstar) <= T_REACH; }

// Both stars from A0 and B0 (tstar set to the target S.t + S.dt) to one common time: a star
// that stops short shortens the step for both, and the other is evolved again from its state
// at entry (supernova counting off). count_sn: whether the first evolution of each may count a
// supernova.
sys_rec both_stars(sys_rec S, const star_rec& A0, const star_rec& B0, int count_sn, int probe) {
  const double target = S.t + S.dt;
  star_rec A = star_evol(A0, S.tprev, count_sn, probe);
  star_rec B = star_evol(B0, S.tprev, count_sn, probe);
  const int okA = reached(A, target), okB = reached(B, target);
  if (okA && okB) {
    // both at the target
  } else if (okB) {
    S.dt = A.tstar - S.t;
    B = B0;
    B.tstar = S.t + S.dt;
    B = star_evol(B, S.tprev, 0, probe);
  } else if (okA) {
    S.dt = B.tstar - S.t;
    A = A0;
    A.tstar = S.t + S.dt;
    A = star_evol(A, S.tprev, 0, probe);
  } else {
    const double dA = A.tstar - S.t, dB = B.tstar - S.t;
    S.dt = dA < dB ? dA : dB;
    A = A0;
    B = B0;
    A.tstar = S.t + S.dt;
    B.tstar = S.t + S.dt;
    B = star_evol(B, S.tprev, 0, probe);
    A = star_evol(A, S.tprev, 0, probe);
  }
  S.A = A;
  S.B = B;
  return S;
}

// The mass star c lost over a step of dt from c0, by its wind, its overflow or its explosion:
// its mass change with what it captured itself (its imposed gain) added back.
double mass_lost(const star_rec& c0, const star_rec& c, double dt) {
  return c0.M - c.M + (c0.dMimp < 0 ? -c0.dMimp * dt : 0.0);
}

// A star's imposed rate rate (a gain when negative) over a step of dt in which its companion
// lost lost: the rate itself where the gain stays within that loss, else the rate of the loss
// (no gain where the companion lost nothing). The gain is set from the companion's wind or
// overflow of the last step; over this step the companion may have had less to give (its
// envelope gone, its phase ended in a remnant), and no star captures mass that was not lost.
double gain_within(double rate, double lost, double dt) {
  if (!(rate < 0) || -rate * dt <= lost * (1 + 1e-9)) return rate;
  return lost > 0 ? -lost / dt : 0.0;
}

}  // namespace

sys_rec step_stars(const sys_rec& In, int probe) {
  sys_rec S = both_stars(In, In.A, In.B, 1, probe);
  // A gain beyond what the companion lost: both stars again over the step with the gain held to
  // that loss, and, where that step ends shorter still (the accretor, no longer held by its
  // imposed rate, stops at its own limits), once more without the gain.
  star_rec A0 = In.A, B0 = In.B;
  for (int pass = 0; pass < 2; ++pass) {
    const double lostA = mass_lost(A0, S.A, S.dt), lostB = mass_lost(B0, S.B, S.dt);
    const double ra = gain_within(A0.dMimp, lostB, S.dt), rb = gain_within(B0.dMimp, lostA, S.dt);
    if (ra == A0.dMimp && rb == B0.dMimp) break;
    A0.dMimp = pass == 0 || ra == A0.dMimp ? ra : 0.0;
    B0.dMimp = pass == 0 || rb == B0.dMimp ? rb : 0.0;
    A0.tstar = B0.tstar = S.t + S.dt;
    S = both_stars(S, A0, B0, 0, probe);
  }
  // The rates the step was given stay in the records: the next step sets its own, and a step
  // redone shorter starts from them again.
  S.A.dMimp = In.A.dMimp;
  S.B.dMimp = In.B.dMimp;
  return S;
}

sys_rec nudge_stars(const sys_rec& In, int probe) {
  sys_rec S = In;
  const double t1 = S.t + S.dt;
  S.tprev = t1;
  S.A.tstar = t1 + T_NUDGE;
  S.B.tstar = t1 + T_NUDGE;
  star_rec* stars[2] = {&S.A, &S.B};
  for (star_rec* s : stars) {
    const double keep = s->dMimp;
    s->dMimp = 0.0;
    *s = star_evol(*s, t1, 0, probe);
    s->dMimp = keep;
  }
  S.dt = S.dt + T_NUDGE;
  return S;
}
