// The sub-step control shared by the phase drivers (star/drivers_h.cpp, drivers_late.cpp):
// wind loss with the maxdM cut, the maxdR halvings, the limited mark, the end-of-sub-step
// test that pulls tstar back, and the sub-step loop itself with the phase's formulae as its
// parameters. Works on the module state; used by the drivers only.
#pragma once

#include <algorithm>
#include <cmath>

#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/modstate.h"
#include "star/wind.h"

// Halving counter and marks of one phase step.
struct substep_ctl {
  int halvings;  // halvings in a row of the present sub-step
  int allowed;   // 0 once six halvings in a row were made
  int limited;   // 1 when the star's own wind or radius limit acted (no imposed rate, no probe)
};

inline substep_ctl substep_start() { return substep_ctl{0, 1, 0}; }

// Whether the star's own limits may stop it short of its target.
inline int substep_may_limit() { return (std::fabs(mstate.dMimp_yr) < 1e-10 && mstate.probe == 0) ? 1 : 0; }

// First sub-step of a phase step: the whole remaining interval in a probe.
inline double substep_first(double step, double t) {
  if (mstate.probe) return mstate.tstar - t;
  return std::min(step, mstate.tstar - t);
}

// Mass lost over the sub-step h (wind and imposed rate); cuts h so that at most maxdM * M goes.
inline double substep_loss(double M, double L, double R, double core, int K, double& h, substep_ctl& c) {
  double dM = windf(M, L, R, core, K) * 1e6 * h;
  if (dM > maxdM * M) {
    h = h * maxdM * M / dM;
    dM = maxdM * M;
    if (substep_may_limit()) c.limited = 1;
  }
  return dM;
}

// Radius test of a trial: 1 when the trial is discarded and h halved.
inline int substep_reject(double Rtrial, double R, double& h, substep_ctl& c) {
  if (std::fabs(Rtrial - R) > maxdR * R && c.allowed) {
    h = h / 2.0;
    c.halvings++;
    if (c.halvings > 5) c.allowed = 0;
    if (substep_may_limit()) c.limited = 1;
    return 1;
  }
  return 0;
}

inline void substep_accepted(substep_ctl& c) {
  c.halvings = 0;
  c.allowed = 1;
}

// After an accepted sub-step reaching t with next step h: 1 when the phase step is finished
// (target reached, or the star limited: tstar pulled back to t); else h is capped by the time left.
inline int substep_finished(double t, double& h, const substep_ctl& c) {
  if (std::fabs(mstate.tstar - t) < 1e-10) return 1;
  if (c.limited) {
    mstate.tstar = t;
    return 1;
  }
  h = std::min(h, std::max(mstate.tstar - t, 1e-11));
  return 0;
}

// Finish of a phase step: the accepted state becomes the module's, the last h the suggested step.
inline void substep_finish(double L, double R, double Mc, double age, double h, int& done) {
  mstate.L = L;
  mstate.R = R;
  mstate.Mc = Mc;
  mstate.age = age;
  mstate.dt = h;
  mstate.Mpre = 0.0;
  done = 1;
}

// Passes of the sub-step loop one phase step may make. Physical cases stay far below (the
// largest count seen over whole populations of four seeds, 800 systems, is 4321); a step that
// reaches it is spinning, for instance on a mass or clock that is not a number.
constexpr long SUBSTEP_BOUND = 1000000;

// What a trial reports to the loop, and how the loop ended.
enum { TRIAL_MADE = 0, TRIAL_RETAKE = 1, TRIAL_LEAVE = 2 };
enum { SUBSTEP_LEFT = 0, SUBSTEP_DONE = 1 };

// The sub-step loop of a phase step. more(t): whether the phase goes on (its clock end and the
// checks made at the top of every sub-step); trial(h, c): the trial state at h (wind loss by
// substep_loss, which may cut h), TRIAL_LEAVE when the phase ends inside it, TRIAL_RETAKE to
// take it again with the same h; undo(): what a rejected trial must restore; accept(): the
// trial becomes the state; next(): the next sub-step h; finish(h): the module state and the
// driver's values at the end of the call; ended(): the clock reached the phase end. R and Rn
// are the accepted and the trial radius. SUBSTEP_DONE when the call is finished (also when the
// bound was reached: one error line, tstar pulled back to the time reached), else SUBSTEP_LEFT.
template <class More, class Trial, class Undo, class Accept, class Next, class Finish, class Ended>
int substep_loop(const char* fn, double& t, double& h, const double& R, const double& Rn, More more, Trial trial,
                 Undo undo, Accept accept, Next next, Finish finish, Ended ended) {
  substep_ctl c = substep_start();
  for (long n = 1;; n++) {
    if (n > SUBSTEP_BOUND) {
      err_line("error: function %s(): more than %ld sub-step trials in one phase step, the call ends at "
               "t = %g: iidd: %lld\n", fn, SUBSTEP_BOUND, t, iidd_old);
      mstate.tstar = t;
      finish(h);
      return SUBSTEP_DONE;
    }
    if (!more(t)) return SUBSTEP_LEFT;
    const int tr = trial(h, c);
    if (tr == TRIAL_LEAVE) return SUBSTEP_LEFT;
    if (tr == TRIAL_RETAKE) continue;
    if (substep_reject(Rn, R, h, c)) {
      undo();
      continue;
    }
    t = t + h;
    accept();
    substep_accepted(c);
    h = next();
    if (substep_finished(t, h, c)) {
      finish(h);
      return SUBSTEP_DONE;
    }
    if (ended()) return SUBSTEP_LEFT;
  }
}
