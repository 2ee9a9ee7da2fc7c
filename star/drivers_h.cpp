// Phase drivers of hydrogen-rich stars: main sequence (MSf), Hertzsprung gap (HGf), first
// giant branch (RGf) and core helium burning (HEf), each in wind- and radius-limited sub-steps
// of a fixed fraction of its phase. Work on the module state mstate and the frame values that
// star_evol hands by reference; read the fitting formulae, zconst and the step parameters.
#include <algorithm>
#include <cmath>

#include "run/log.h"
#include "run/params.h"
#include "run/records.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/drivers.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/perturb.h"
#include "star/phasestep.h"
#include "star/substep.h"
#include "star/zconst.h"

// After the sub-steps of a hydrogen giant (gap, giant branch, core helium burning): a finished
// phase step hands on the helium core; 1 when it finished short of the phase end E.
static int giant_step_finished(const phase_pt& s, double E, int done, double& McHe, double& Mco) {
  if (done != 1) return 0;
  McHe = s.core;
  Mco = 0.0;
  return (std::fabs(s.age - E) >= 1e-10) ? 1 : 0;
}

// A gap or giant-branch star of type K stripped to its core: a naked helium star when M0 is
// above MHeF, else type -1, the remnant of its degenerate helium core.
static int envelope_lost(int K, double core, double& McHe, double& Mco, int& Kprev) {
  mstate.age = 0.0;
  if (mstate.M0 > MHeF) return K_HEMS;
  McHe = core;
  Mco = 0.0;
  Kprev = K;
  return K_REMNANT;
}

int MSf(double& M, double& t, double& McHe, double& Mco, int& done) {
  const int Kown = (M < 0.7) ? K_MS0 : K_MS;  // fixed for this call
  // A losing star keeps its clock fraction; an accreting one outside 0.35..1.25 Msun is
  // rejuvenated by the mass ratio.
  const auto rejuv = [](double Mold, double Mnew, double dM) {
    if (dM > 1e-10) return 1.0;
    if (0.35 < Mnew && Mnew < 1.25) return 1.0;
    return Mold / Mnew;
  };
  if (mainseq_step<tmsf, Lmsf, Rmsf>("MSf", Kown, M, t, McHe, Mco, done, mstate.age, rejuv)) return Kown;
  mstate.age = 0.0;
  mstate.dt = phase_first_step(delhg, thgf(M));
  return K_HG;
}

int HGf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done) {
  phase_pt s{M, mstate.age, 0.0, 0.0, 0.0};
  double h;
  if (std::fabs(s.age) < 1e-10) {
    s.age = tmsf(M);
    s.core = Mchgf(M, s.age);
    s.L = Lhgf(M, s.age);
    s.R = Rhgf(M, mstate.M0, s.age);
    perturbf(M, s.core, s.L, s.R, s.age, K_HG);
    mstate.flaghg = 0;
  } else {
    s.core = mstate.Mc;
    s.L = (mstate.flaghg == 1) ? Lhgf(mstate.M0, s.age) : Lhgf(M, s.age);
    s.R = Rhgf(M, mstate.M0, s.age);
    perturbf(M, s.core, s.L, s.R, s.age, K_HG);
  }
  int envlost = 0;
  const double Mg = (mstate.flaghg == 1) ? mstate.M0 : M;  // the mass the gap's clock runs on
  const double Tg = thgf(Mg);
  double E = tmsf(Mg) + Tg;
  const double left = std::max(E - s.age, 1e-11);
  if (mstate.flaghg == 1) {
    h = std::min(delhg * Tg, mstate.tstar - t);  // also in a probe
    if (!mstate.probe) h = step_to_phase_end(h, left, Tg);
  } else {
    h = substep_first_to_end(delhg * Tg, t, left, Tg);
  }
  double Tn = 0.0;
  int follows = 0;  // 1 when the trial moved M0 with the mass

  substep_loop(
      "HGf", K_HG, M, t, h, s, done, [&](double) { return s.age < E || std::fabs(E - s.age) < 1e-10; },
      [&](phase_pt& tr, perturb_lum& bend, double) {
        follows = 0;
        if (mstate.flaghg == 0) {
          // M0 follows M: the clock keeps the fraction of the gap already crossed.
          mstate.M0 = tr.M;
          Tn = thgf(tr.M);
          tr.age = (tr.age - tmsf(s.M)) * Tn / thgf(s.M) + tmsf(tr.M);
          tr.core = std::max(Mchgf(tr.M, tr.age), s.core);
          if (tr.core > tr.M) {
            mstate.M0 = s.M;
            s.core = s.M;
            envlost = 1;
            return TRIAL_LEAVE;
          }
          if (tr.core > Mcbgbf(tr.M)) {
            // The core passed the base-of-giant-branch core: freeze M0 and retake the sub-step.
            mstate.flaghg = 1;
            mstate.M0 = s.M;
            E = tmsf(mstate.M0) + thgf(mstate.M0);
            return TRIAL_RETAKE;
          }
          tr.L = Lhgf(tr.M, tr.age);
          tr.R = Rhgf(tr.M, tr.M, tr.age);
          perturbf(tr.M, tr.core, tr.L, tr.R, tr.age, K_HG, &bend);
          follows = 1;
        } else {
          tr.core = std::max(Mchgf(mstate.M0, tr.age), s.core);
          if (tr.core > tr.M) {
            s.core = s.M;
            envlost = 1;
            return TRIAL_LEAVE;
          }
          tr.L = Lhgf(mstate.M0, tr.age);
          tr.R = Rhgf(tr.M, mstate.M0, tr.age);
          perturbf(tr.M, tr.core, tr.L, tr.R, tr.age, K_HG, &bend);
        }
        return TRIAL_MADE;
      },
      [&] {
        if (follows) mstate.M0 = s.M;
      },
      [&] {
        // The clock end moves with M0 while M0 follows the mass.
        if (follows) E = tmsf(s.M) + Tn;
        return std::min(delhg * (follows ? Tn : thgf(s.M)), std::max(E - s.age, 1e-11));
      },
      [&] { return std::fabs(E - s.age) < 1e-10; });
  age0 = 0.0;

  if (giant_step_finished(s, E, done, McHe, Mco)) return K_HG;
  if (envlost) return envelope_lost(K_HG, s.core, McHe, Mco, Kprev);
  const double M0 = mstate.M0;
  mstate.age = 0.0;
  if (M0 <= MFGB) {
    const double tB = tbgbf(M0);
    const double tinf = (txgbf(M0) >= tB) ? tinf1gbf(M0) : tinf2gbf(M0);
    mstate.dt = std::min(delrg * (tinf - tB), theif(M0) - tB);
    return K_RGB;
  }
  mstate.dt = phase_first_step(delhe, thef(M0));
  return K_CHEB;
}

int RGf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done) {
  const double M0 = mstate.M0;  // fixed on the giant branch
  const double tB = tbgbf(M0);
  const double tI = theif(M0);
  if (tI - tB < 1e-10) {
    // No giant branch: helium burning takes over in the same call, clock unchanged.
    err_line("error: I should not be in RGf()\n");
    return K_CHEB;
  }
  double age = mstate.age;
  if (std::fabs(age) < 1e-10) age = tB;

  double tinf = (txgbf(M0) >= age) ? tinf1gbf(M0) : tinf2gbf(M0);
  double h = substep_first(delrg * (tinf - age), t);
  h = std::min(h, std::max(tI - age, 1e-11));
  const double L = LMcgbf(M0, Mcgbf(M0, age));
  phase_pt s{M, age, 0.0, L, Rgbf(M, L)};
  s.core = Mcrgbf(M0, age);
  perturbf(M, s.core, s.L, s.R, age, K_RGB);

  int envlost = 0;
  substep_loop(
      "RGf", K_RGB, M, t, h, s, done, [&](double) { return s.age < tI || std::fabs(tI - s.age) < 1e-10; },
      [&](phase_pt& tr, perturb_lum& bend, double) {
        tr.L = LMcgbf(M0, Mcgbf(M0, tr.age));
        tr.R = Rgbf(tr.M, tr.L);
        tr.core = Mcrgbf(M0, tr.age);
        if (tr.core > tr.M) {
          s.core = s.M;
          envlost = 1;
          return TRIAL_LEAVE;
        }
        perturbf(tr.M, tr.core, tr.L, tr.R, tr.age, K_RGB, &bend);
        return TRIAL_MADE;
      },
      [] {},
      [&] {
        tinf = (txgbf(M0) >= s.age) ? tinf1gbf(M0) : tinf2gbf(M0);
        return std::min(std::max(delrg * (tinf - s.age), 1e-11), std::max(tI - s.age, 1e-11));
      },
      [&] { return std::fabs(tI - s.age) < 1e-10; });
  age0 = 0.0;

  if (giant_step_finished(s, tI, done, McHe, Mco)) return K_RGB;
  if (envlost) return envelope_lost(K_RGB, s.core, McHe, Mco, Kprev);
  mstate.age = 0.0;
  // Tip reached: helium ignites.
  mstate.dt = phase_first_step(delhe, thef((M0 > MHeF) ? M0 : M));  // a flash restarts from the mass left
  return K_CHEB;
}

int HEf(double& M, double& t, double& age0, double& McHe, double& Mco, int& done) {
  double age = mstate.age;
  const int first = (std::fabs(age) < 1e-10) ? 1 : 0;
  // A degenerate core ignited in a flash: the fits restart from the mass left.
  if (first && mstate.M0 <= MHeF) mstate.M0 = M;
  const double M0 = mstate.M0;
  const double tI = theif(M0);
  const double T = thef(M0);
  const double E = tI + T;
  if (T < 1e-10) {
    err_line("error: I should not be in HEf()\n");
    return K_ERR;
  }
  if (first) age = tI;

  phase_pt s{M, age, mstate.Mc, mstate.L, mstate.R};
  int gone = LRchebf(M, age, s.R, s.L, s.core);
  if (gone == 0) perturbf(M, s.core, s.L, s.R, age, K_CHEB);
  double h;
  if (mstate.probe)
    h = mstate.tstar - t;
  else
    h = std::min(std::min(delhe * T, mstate.tstar - t), std::max(E - age, 1e-11));

  substep_loop(
      "HEf", K_CHEB, M, t, h, s, done,
      [&](double) { return (s.age < E || std::fabs(E - s.age) < 1e-10) && gone == 0; },
      [&](phase_pt& tr, perturb_lum& bend, double) {
        tr.L = s.L;  // LRchebf moves the accepted L, R and core
        tr.R = s.R;
        tr.core = s.core;
        gone = LRchebf(tr.M, tr.age, tr.R, tr.L, tr.core);
        if (tr.core > tr.M || gone == 1) {
          gone = 1;  // stripped to the core: the trial is discarded
          return TRIAL_LEAVE;
        }
        perturbf(tr.M, tr.core, tr.L, tr.R, tr.age, K_CHEB, &bend);
        return TRIAL_MADE;
      },
      [] {}, [&] { return std::min(delhe * T, std::max(E - s.age, 1e-11)); },
      [&] { return std::fabs(E - s.age) < 1e-10; });

  if (giant_step_finished(s, E, done, McHe, Mco) && gone == 0) return K_CHEB;
  if (gone == 0) {
    age0 = 0.0;
    mstate.age = 0.0;
    const double tA = tbagbf(M0);
    if (txagbf(M0) >= tA)
      mstate.dt = delag * (tinf1agbf(M0) - tA);
    else
      mstate.dt = delag * (tinf2agbf(M0) - tA);
    return K_EAGB;
  }
  // Envelope gone: a helium main-sequence star at the burnt fraction of its life.
  age0 = themsf(M) * (s.age - tI) / T;
  mstate.age = 0.0;
  return K_HEMS;
}
