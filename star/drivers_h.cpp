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
#include "star/substep.h"
#include "star/zconst.h"

int MSf(double& M, double& t, double& McHe, double& Mco, int& done) {
  const int Kown = (M < 0.7) ? K_MS0 : K_MS;  // fixed for this call
  double age = mstate.age;
  double L = Lmsf(M, age);
  double R = Rmsf(M, age);
  double T = tmsf(M);
  double h = substep_first(T * delms, t);
  double Mn = M, Tn = T, agen = age, Ln = L, Rn = R;

  substep_loop(
      "MSf", t, h, R, Rn, [&](double) { return age < T || std::fabs(T - age) < 1e-10; },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, 0.0, Kown, hh, c);
        Mn = M - dM;
        mstate.M0 = Mn;  // the effective initial mass follows the mass on the main sequence
        Tn = tmsf(Mn);
        // A losing star keeps its clock fraction; an accreting one outside 0.35..1.25 Msun is
        // rejuvenated by the mass ratio.
        double f;
        if (dM > 1e-10)
          f = 1.0;
        else if (0.35 < Mn && Mn < 1.25)
          f = 1.0;
        else
          f = M / Mn;
        agen = (Tn / T) * f * (age + hh);
        Ln = Lmsf(Mn, agen);
        Rn = Rmsf(Mn, agen);
        return TRIAL_MADE;
      },
      [&] { mstate.M0 = M; },
      [&] {
        M = Mn;
        age = agen;
        T = Tn;
        L = Ln;
        R = Rn;
      },
      [&] { return std::min(delms * T, std::max(T - age, 1e-11)); },
      [&](double hh) {
        substep_finish(L, R, 0.0, age, hh, done);
        McHe = 0.0;
        Mco = 0.0;
      },
      [&] { return std::fabs(T - age) < 1e-10; });

  if (done == 1 && std::fabs(age - T) >= 1e-10) return Kown;
  mstate.age = 0.0;
  mstate.dt = delhg * thgf(M);
  return K_HG;
}

int HGf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done) {
  double age = mstate.age;
  double core, L, R, h;
  if (std::fabs(age) < 1e-10) {
    age = tmsf(M);
    core = Mchgf(M, age);
    L = Lhgf(M, age);
    R = Rhgf(M, mstate.M0, age);
    perturbf(M, core, L, R, age, K_HG);
    mstate.flaghg = 0;
  } else {
    core = mstate.Mc;
    L = (mstate.flaghg == 1) ? Lhgf(mstate.M0, age) : Lhgf(M, age);
    R = Rhgf(M, mstate.M0, age);
    perturbf(M, core, L, R, age, K_HG);
  }
  if (mstate.flaghg == 1)
    h = std::min(delhg * thgf(mstate.M0), mstate.tstar - t);  // also in a probe
  else
    h = substep_first(delhg * thgf(M), t);

  int envlost = 0;
  double E = (mstate.flaghg == 1) ? tmsf(mstate.M0) + thgf(mstate.M0) : tmsf(M) + thgf(M);
  double Mn = M, agen = age, coren = core, Ln = L, Rn = R, Tn = 0.0, hnext = h;
  perturb_lum pl{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};  // the trial's L, bent only once the trial is kept
  int follows = 0;  // 1 when the trial moved M0 with the mass

  substep_loop(
      "HGf", t, h, R, Rn, [&](double) { return age < E || std::fabs(E - age) < 1e-10; },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, core, K_HG, hh, c);
        follows = 0;
        if (mstate.flaghg == 0) {
          // M0 follows M: the clock keeps the fraction of the gap already crossed.
          Mn = M - dM;
          mstate.M0 = Mn;
          Tn = thgf(Mn);
          agen = (age + hh - tmsf(M)) * Tn / thgf(M) + tmsf(Mn);
          coren = std::max(Mchgf(Mn, agen), core);
          if (coren > Mn) {
            mstate.M0 = M;
            core = M;
            envlost = 1;
            return TRIAL_LEAVE;
          }
          if (coren > Mcbgbf(Mn)) {
            // The core passed the base-of-giant-branch core: freeze M0 and retake the sub-step.
            mstate.flaghg = 1;
            mstate.M0 = M;
            E = tmsf(mstate.M0) + thgf(mstate.M0);
            return TRIAL_RETAKE;
          }
          Ln = Lhgf(Mn, agen);
          Rn = Rhgf(Mn, Mn, agen);
          perturbf(Mn, coren, Ln, Rn, agen, K_HG, &pl);
          follows = 1;
        } else {
          agen = age + hh;
          Mn = M - dM;
          coren = std::max(Mchgf(mstate.M0, agen), core);
          if (coren > Mn) {
            core = M;
            envlost = 1;
            return TRIAL_LEAVE;
          }
          Ln = Lhgf(mstate.M0, agen);
          Rn = Rhgf(Mn, mstate.M0, agen);
          perturbf(Mn, coren, Ln, Rn, agen, K_HG, &pl);
        }
        return TRIAL_MADE;
      },
      [&] {
        if (follows) mstate.M0 = M;
      },
      [&] {
        // The clock end moves with M0 while M0 follows the mass.
        const double En = follows ? tmsf(Mn) + Tn : E;
        hnext = follows ? std::min(delhg * Tn, std::max(En - agen, 1e-11))
                        : std::min(delhg * thgf(Mn), std::max(En - agen, 1e-11));
        M = Mn;
        age = agen;
        core = coren;
        L = perturb_lum_of(pl, Ln);
        R = Rn;
        E = En;
      },
      [&] { return hnext; },
      [&](double hh) {
        substep_finish(L, R, core, age, hh, done);
        McHe = core;
        Mco = 0.0;
      },
      [&] { return std::fabs(E - age) < 1e-10; });
  age0 = 0.0;

  if (done == 1 && std::fabs(age - E) >= 1e-10) return K_HG;
  const double M0 = mstate.M0;
  if (envlost) {
    mstate.age = 0.0;
    if (M0 > MHeF) return K_HEMS;
    McHe = core;
    Mco = 0.0;
    Kprev = K_HG;
    return K_REMNANT;
  }
  mstate.age = 0.0;
  if (M0 <= MFGB) {
    const double tB = tbgbf(M0);
    const double tinf = (txgbf(M0) >= tB) ? tinf1gbf(M0) : tinf2gbf(M0);
    mstate.dt = std::min(delrg * (tinf - tB), theif(M0) - tB);
    return K_RGB;
  }
  mstate.dt = delhe * thef(M0);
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
  double L = LMcgbf(M0, Mcgbf(M0, age));
  double R = Rgbf(M, L);
  double core = Mcrgbf(M0, age);
  perturbf(M, core, L, R, age, K_RGB);

  int envlost = 0;
  double Mn = M, agen = age, coren = core, Ln = L, Rn = R;
  perturb_lum pl{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};  // the trial's L, bent only once the trial is kept
  substep_loop(
      "RGf", t, h, R, Rn, [&](double) { return age < tI || std::fabs(tI - age) < 1e-10; },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, core, K_RGB, hh, c);
        agen = age + hh;
        Mn = M - dM;
        Ln = LMcgbf(M0, Mcgbf(M0, agen));
        Rn = Rgbf(Mn, Ln);
        coren = Mcrgbf(M0, agen);
        if (coren > Mn) {
          core = M;
          envlost = 1;
          return TRIAL_LEAVE;
        }
        perturbf(Mn, coren, Ln, Rn, agen, K_RGB, &pl);
        return TRIAL_MADE;
      },
      [] {},
      [&] {
        M = Mn;
        age = agen;
        core = coren;
        L = perturb_lum_of(pl, Ln);
        R = Rn;
      },
      [&] {
        tinf = (txgbf(M0) >= age) ? tinf1gbf(M0) : tinf2gbf(M0);
        return std::min(std::max(delrg * (tinf - age), 1e-11), std::max(tI - age, 1e-11));
      },
      [&](double hh) {
        substep_finish(L, R, core, age, hh, done);
        McHe = core;
        Mco = 0.0;
      },
      [&] { return std::fabs(tI - age) < 1e-10; });
  age0 = 0.0;

  if (done == 1 && std::fabs(age - tI) >= 1e-10) return K_RGB;
  mstate.age = 0.0;
  if (envlost) {
    if (M0 > MHeF) return K_HEMS;
    McHe = core;
    Mco = 0.0;
    Kprev = K_RGB;
    return K_REMNANT;
  }
  // Tip reached: helium ignites.
  const double x = (M0 > MHeF) ? M0 : M;
  mstate.dt = delhe * thef(x);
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

  double L = mstate.L, R = mstate.R, core = mstate.Mc;
  int gone = LRchebf(M, age, R, L, core);
  if (gone == 0) perturbf(M, core, L, R, age, K_CHEB);
  double h;
  if (mstate.probe)
    h = mstate.tstar - t;
  else
    h = std::min(std::min(delhe * T, mstate.tstar - t), std::max(E - age, 1e-11));

  double Mn = M, agen = age, coren = core, Ln = L, Rn = R;
  perturb_lum pl{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};  // the trial's L, bent only once the trial is kept
  substep_loop(
      "HEf", t, h, R, Rn, [&](double) { return (age < E || std::fabs(E - age) < 1e-10) && gone == 0; },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, core, K_CHEB, hh, c);
        agen = age + hh;
        Mn = M - dM;
        Ln = L;
        Rn = R;
        coren = core;
        gone = LRchebf(Mn, agen, Rn, Ln, coren);
        if (coren > Mn || gone == 1) {
          gone = 1;  // stripped to the core: the trial is discarded
          return TRIAL_LEAVE;
        }
        perturbf(Mn, coren, Ln, Rn, agen, K_CHEB, &pl);
        return TRIAL_MADE;
      },
      [] {},
      [&] {
        M = Mn;
        age = agen;
        core = coren;
        L = perturb_lum_of(pl, Ln);
        R = Rn;
      },
      [&] { return std::min(delhe * T, std::max(E - age, 1e-11)); },
      [&](double hh) {
        substep_finish(L, R, core, age, hh, done);
        McHe = core;
        Mco = 0.0;
      },
      [&] { return std::fabs(E - age) < 1e-10; });

  if (gone == 0 && done == 1 && std::fabs(age - E) >= 1e-10) return K_CHEB;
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
  age0 = themsf(M) * (age - tI) / T;
  mstate.age = 0.0;
  return K_HEMS;
}
