// The sub-step control shared by the phase drivers (star/drivers_h.cpp, drivers_late.cpp):
// wind loss with the maxdM cut, the maxdR halvings, the limited mark, the end-of-sub-step
// test that pulls tstar back, and the sub-step loop itself, which keeps the accepted state and
// the trial as phase points and takes only the phase's formulae as its parameters; also the
// phase step of a main sequence, hydrogen or naked helium, with its formulae as parameters.
// Works on the module state; used by the drivers only.
#pragma once

#include <algorithm>
#include <cmath>

#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/modstate.h"
#include "star/perturb.h"
#include "star/phasestep.h"
#include "star/wind.h"

// One point of a phase: the accepted state of a phase step, or the trial of its next sub-step.
struct phase_pt {
  double M;     // mass
  double age;   // phase clock
  double core;  // the core that the wind, the perturbation and the record see
  double L;     // luminosity
  double R;     // radius
};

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

// The same in a phase of duration T whose clock has `left` to run to its end: outside a probe
// the sub-step is cut at the end where it would pass it (star/phasestep.h).
inline double substep_first_to_end(double step, double t, double left, double T) {
  if (mstate.probe) return mstate.tstar - t;
  return step_to_phase_end(std::min(step, mstate.tstar - t), left, T);
}

// Mass lost by a star of type K at p over the sub-step h (wind and imposed rate); cuts h so
// that at most maxdM * M goes.
inline double substep_loss(const phase_pt& p, int K, double& h, substep_ctl& c) {
  double dM = windf(p.M, p.L, p.R, p.core, K) * 1e6 * h;
  if (dM > maxdM * p.M) {
    h = h * maxdM * p.M / dM;
    dM = maxdM * p.M;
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
inline void substep_finish(const phase_pt& p, double h, int& done) {
  mstate.L = p.L;
  mstate.R = p.R;
  mstate.Mc = p.core;
  mstate.age = p.age;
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

// The sub-step loop of a phase step of a star of type K (read at every sub-step: a helium
// giant's follows its radius), from the accepted state s; t is the time reached and M the
// caller's mass, set to s.M when the loop ends. Each sub-step: more(t), whether the phase goes
// on (its clock end and the checks made at the top of every sub-step); the wind loss dM over h
// (substep_loss, which may cut h); the trial tr with the mass s.M - dM and the clock s.age + h,
// which trial(tr, bend, dM) completes by the phase's formulae: it rescales the clock where the
// phase does so, sets L and R and, where the phase's core moves, the core (a fixed core stays as
// s has it), and defers its perturbation into bend, which bends L only once the trial is kept;
// it returns TRIAL_LEAVE when the phase ends inside the trial, TRIAL_RETAKE to take it again
// with the same h. A trial that the radius test rejects is dropped, and undo() restores what
// else it changed; a kept one moves t to t + h and becomes s, and next() updates the phase's own
// values that follow the kept state and gives the next h; ended(): the clock reached the phase
// end. A finished phase step writes s and the last h to the module state and sets done = 1
// (substep_finish). SUBSTEP_DONE when the call is finished (also when the bound was reached:
// one error line, tstar pulled back to the time reached), else SUBSTEP_LEFT.
template <class More, class Trial, class Undo, class Next, class Ended>
int substep_loop(const char* fn, const int& K, double& M, double& t, double& h, phase_pt& s, int& done, More more,
                 Trial trial, Undo undo, Next next, Ended ended) {
  substep_ctl c = substep_start();
  perturb_lum bend{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};
  phase_pt tr = s;
  int fin = SUBSTEP_LEFT;
  for (long n = 1;; n++) {
    if (n > SUBSTEP_BOUND) {
      err_line("error: function %s(): more than %ld sub-step trials in one phase step, the call ends at "
               "t = %g: iidd: %lld\n", fn, SUBSTEP_BOUND, t, iidd_old);
      mstate.tstar = t;
      fin = SUBSTEP_DONE;
      break;
    }
    if (!more(t)) break;
    const double dM = substep_loss(s, K, h, c);
    tr.M = s.M - dM;
    tr.age = s.age + h;
    const int r = trial(tr, bend, dM);
    if (r == TRIAL_LEAVE) break;
    if (r == TRIAL_RETAKE) continue;
    if (substep_reject(tr.R, s.R, h, c)) {
      undo();
      continue;
    }
    t = t + h;
    s = tr;
    if (bend.on == 1) s.L = perturb_lum_of(bend, tr.L);  // else L stands as the trial has it
    substep_accepted(c);
    h = next();
    if (substep_finished(t, h, c)) {
      fin = SUBSTEP_DONE;
      break;
    }
    if (ended()) break;
  }
  if (fin == SUBSTEP_DONE) substep_finish(s, h, done);
  M = s.M;
  return fin;
}

// Phase step of a main sequence of type K, hydrogen or naked helium, from the clock age, in
// sub-steps of delms of the lifetime life(M): the clock keeps its fraction of the lifetime as
// the mass changes, times the phase's rejuvenation factor rejuv(M, M', dM); L and R are lum and
// rad of mass and clock; there is no core, and M0 follows the mass. 1 when the phase step
// finished short of the end of the main sequence (done = 1: the star keeps its type), else 0.
template <double (*life)(double), double (*lum)(double, double), double (*rad)(double, double), class Rejuv>
int mainseq_step(const char* fn, int K, double& M, double& t, double& McHe, double& Mco, int& done, double age,
                 Rejuv rejuv) {
  phase_pt s{M, age, 0.0, lum(M, age), rad(M, age)};
  double T = life(M);
  double h = substep_first_to_end(delms * T, t, std::max(T - age, 1e-11), T);
  double Tn = T;

  substep_loop(
      fn, K, M, t, h, s, done, [&](double) { return s.age < T || std::fabs(T - s.age) < 1e-10; },
      [&](phase_pt& tr, perturb_lum&, double dM) {
        mstate.M0 = tr.M;
        Tn = life(tr.M);
        tr.age = (Tn / T) * rejuv(s.M, tr.M, dM) * tr.age;
        tr.L = lum(tr.M, tr.age);
        tr.R = rad(tr.M, tr.age);
        return TRIAL_MADE;
      },
      [&] { mstate.M0 = s.M; },
      [&] {
        T = Tn;
        return std::min(delms * T, std::max(T - s.age, 1e-11));
      },
      [&] { return std::fabs(T - s.age) < 1e-10; });

  if (done != 1) return 0;
  McHe = 0.0;
  Mco = 0.0;
  return (std::fabs(s.age - T) >= 1e-10) ? 1 : 0;
}
