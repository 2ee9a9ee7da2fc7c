// Both stars over one step (step_stars) and the nudge after a type change (nudge_stars).
#include "binary/stepstars.h"

#include <cmath>

#include "star/evolve.h"

namespace {

constexpr double T_REACH = 1e-9;   // a star within this of its target time has reached it (Myr)
constexpr double T_NUDGE = 1e-12;  // the nudge after a type change (Myr)

int reached(const star_rec& s, double target) { return std::fabs(target - s.tstar) <= T_REACH; }

}  // namespace

sys_rec step_stars(const sys_rec& In, int probe) {
  sys_rec S = In;
  const double target = S.t + S.dt;
  const star_rec A0 = S.A, B0 = S.B;
  star_rec A = star_evol(S.A, S.tprev, 1, probe);
  star_rec B = star_evol(S.B, S.tprev, 1, probe);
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
