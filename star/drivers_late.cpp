// Phase drivers of late and naked helium stars: the early and thermally pulsing asymptotic
// giant branch (AGBf), the naked helium main sequence (HeMSf) and the helium gap and giant
// branch (HeGf), ending in envelope loss, the next phase or the remnant. Work on the module
// state mstate and the frame values that star_evol hands over; read the fitting formulae.
#include <algorithm>
#include <cmath>

#include "run/params.h"
#include "run/records.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/drivers.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/modstate.h"
#include "star/perturb.h"
#include "star/substep.h"

// Early-branch (type 5) clock end of the step fraction: t_inf of the law branch in force.
static double tinf_eagb(double M0, double age) {
  return (txagbf(M0) >= age) ? tinf1agbf(M0) : tinf2agbf(M0);
}
static double tinf_tpagb(double M0, double age) {
  return (txtpf(M0) >= age) ? tinf1tpf(M0) : tinf2tpf(M0);
}
static double tinf_hegb(double M0, double age) {
  return (txhegbf(M0) >= age) ? tinf1hegbf(M0) : tinf2hegbf(M0);
}

// Electron-capture window of the base-of-branch helium core or helium-star mass.
static int in_ec_window(double x) { return (1.83 <= x && x <= 2.25) ? 1 : 0; }

int AGBf(double& M, double& t, double& age0, double& McHe, double& Mco, int& Kprev, int& done, int K) {
  const double M0 = mstate.M0;
  const double tA = tbagbf(M0);
  const double McB = Mcbagbf(M0);
  const double McSN = Mcsnf(McB, Mcagbf(M0, tA));
  double age = mstate.age;
  double L, R, h;

  if (K == K_EAGB) {
    if (std::fabs(age) < 1e-10) age = tA;
    h = substep_first(delag * (tinf_eagb(M0, age) - age), t);
    double C = Mcagbf(M0, age);
    L = LMcgbf2(M0, C);
    R = Ragbf(M, L);
    perturbf(M, McB, L, R, age, K_EAGB);
    // Between 0.8 and 2.25 Msun the branch ends at the second dredge-up; otherwise when the
    // carbon-oxygen core reaches the helium core.
    const int du = (0.8 < McB && McB < 2.25) ? 1 : 0;
    const double tdu = du ? tduf(M0) : 0.0;
    if (du) h = std::min(h, std::max(tdu - age, 1e-11));
    double x = du ? Mcduf(M0) : McB;  // core handed on unless the envelope goes
    int envgone = 0, snmark = 0;

    double Mn = M, agen = age, Cn = C, Ln = L, Rn = R;
    perturb_lum pl{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};  // the trial's L, bent only once the trial is kept
    const int fin = substep_loop(
        "AGBf", t, h, R, Rn,
        [&](double) {
          if (!(du ? (age < tdu || std::fabs(tdu - age) < 1e-10) : (C < McB))) return false;
          if (C >= McSN) return false;
          if (in_ec_window(McB) && C > 1.38) {
            snmark = 1;
            return false;
          }
          return true;
        },
        [&](double& hh, substep_ctl& c) {
          const double dM = substep_loss(M, L, R, McB, K_EAGB, hh, c);
          agen = age + hh;
          Mn = M - dM;
          if (McB > Mn) {
            envgone = 1;
            x = M;
            return TRIAL_LEAVE;
          }
          Cn = Mcagbf(M0, agen);
          Ln = LMcgbf2(M0, Cn);
          Rn = Ragbf(Mn, Ln);
          perturbf(Mn, McB, Ln, Rn, agen, K_EAGB, &pl);
          return TRIAL_MADE;
        },
        [] {},
        [&] {
          M = Mn;
          age = agen;
          C = Cn;
          L = perturb_lum_of(pl, Ln);
          R = Rn;
        },
        [&] {
          double hn = std::max(delag * (tinf_eagb(M0, age) - age), 1e-11);
          if (du) hn = std::min(hn, std::max(tdu - age, 1e-11));
          return hn;
        },
        [&](double hh) {
          substep_finish(L, R, McB, age, hh, done);
          McHe = McB;
          Mco = C;
        },
        [&] { return du && std::fabs(tdu - age) < 1e-10; });
    if (fin == SUBSTEP_DONE) return K_EAGB;

    if (C > M) envgone = 1;
    if (C >= McSN) snmark = 1;
    if (envgone) {
      // A helium giant of the mass left, as old as one whose core equals the CO core.
      age0 = thegbf(x, C);
      mstate.age = 0.0;
      return K_HEHG;
    }
    if (snmark) {
      McHe = x;
      Mco = C;
      Kprev = K_EAGB;
      mstate.age = 0.0;
      return K_REMNANT;
    }
    // The thermally pulsing branch follows at once, the clock running on.
  }

  h = substep_first(delag * (tinf_tpagb(M0, age) - age), t);
  double C3 = Mctp3duf(M0, age);
  L = LMcgbf3(M0, Mctpf(M0, age));
  R = Ragbf(M, L);
  perturbf(M, C3, L, R, age, K_TPAGB);

  double Mn = M, agen = age, C3n = C3, Ln = L, Rn = R;
  perturb_lum pl{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};  // the trial's L, bent only once the trial is kept
  const int fin = substep_loop(
      "AGBf", t, h, R, Rn,
      [&](double tt) {
        if (!(C3 < McSN)) return false;
        if (mstate.Mzams > 30.0 && tt > 8.0) {
          done = 2;  // collapse; the remnant forms in the next call
          return false;
        }
        return !(in_ec_window(McB) && C3 > 1.38);
      },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, C3, K_TPAGB, hh, c);
        agen = age + hh;
        Mn = M - dM;
        C3n = Mctp3duf(M0, agen);
        if (C3n > Mn) {
          C3 = M;
          return TRIAL_LEAVE;
        }
        Ln = LMcgbf3(M0, Mctpf(M0, agen));
        Rn = Ragbf(Mn, Ln);
        perturbf(Mn, C3n, Ln, Rn, agen, K_TPAGB, &pl);
        return TRIAL_MADE;
      },
      [] {},
      [&] {
        M = Mn;
        age = agen;
        C3 = C3n;
        L = perturb_lum_of(pl, Ln);
        R = Rn;
      },
      [&] { return std::max(delag * (tinf_tpagb(M0, age) - age), 1e-11); },
      [&](double hh) {
        substep_finish(L, R, C3, age, hh, done);
        McHe = C3;
        Mco = C3;
      },
      [] { return false; });
  if (fin == SUBSTEP_DONE) return K_TPAGB;

  age0 = 0.0;
  McHe = C3;
  Mco = C3;
  Kprev = K_TPAGB;
  mstate.age = 0.0;
  return K_REMNANT;
}

int HeMSf(double& M, double& t, double& age0, double& McHe, double& Mco, int& done) {
  double age = mstate.age;
  if (std::fabs(age) < 1e-10) {
    age = age0;
    mstate.M0 = M;
  }
  double L = Lhemsf(M, age);
  double R = Rhemsf(M, age);
  double T = themsf(M);
  double h = substep_first(delms * T, t);
  double Mn = M, Tn = T, agen = age, Ln = L, Rn = R;

  substep_loop(
      "HeMSf", t, h, R, Rn, [&](double) { return age < T || std::fabs(T - age) < 1e-10; },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, 0.0, K_HEMS, hh, c);
        Mn = M - dM;
        mstate.M0 = Mn;
        Tn = themsf(Mn);
        const double f = (dM > 1e-10) ? 1.0 : M / Mn;  // an accreting helium star is rejuvenated
        agen = (Tn / T) * f * (age + hh);
        Ln = Lhemsf(Mn, agen);
        Rn = Rhemsf(Mn, agen);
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

  if (done == 1 && std::fabs(age - T) >= 1e-10) return K_HEMS;
  const double M0 = mstate.M0;
  const double tHeMS = themsf(M0);
  age0 = tHeMS;
  mstate.age = 0.0;
  const double tinf = (txhegbf(M0) >= tHeMS) ? tinf1hegbf(M0) : tinf2hegbf(M0);
  mstate.dt = delrg * (tinf - tHeMS);
  return K_HEHG;
}

int HeGf(double& M, double& t, double age0, double& McHe, double& Mco, int& Kprev, int& done) {
  double age = mstate.age;
  if (std::fabs(age) < 1e-10) {
    mstate.M0 = M;
    age = age0;
  }
  const double M0 = mstate.M0;
  double h = substep_first(delrg * (tinf_hegb(M0, age) - age), t);
  if (h < 0.0) {
    // The clock has passed t_inf: the core is the whole star.
    McHe = M;
    Mco = M;
    Kprev = K_HEHG;
    mstate.age = 0.0;
    return K_REMNANT;
  }
  double core = Mchegbf(M0, age);
  double L = Lhegbf(M0, core);
  const double LT = Lthef(M0);
  int Kt = K_HEHG;
  double R = Rhegf(M, L, LT, Rzhef(M), Kt);
  if (core + 1e-10 >= Mcmaxhef(M)) {
    McHe = M;
    Mco = M;
    Kprev = Kt;
    mstate.age = 0.0;
    return K_REMNANT;
  }
  perturbf(M, core, L, R, age, Kt);

  double Mn = M, agen = age, coren = core, Ln = L, Rn = R;
  perturb_lum pl{0, CORE_HELD, 0.0, 0.0, 0.0, 0.0};  // the trial's L, bent only once the trial is kept
  int Kn = Kt;
  const int fin = substep_loop(
      "HeGf", t, h, R, Rn, [](double) { return true; },
      [&](double& hh, substep_ctl& c) {
        const double dM = substep_loss(M, L, R, core, Kt, hh, c);
        agen = age + hh;
        Mn = M - dM;
        coren = Mchegbf(M0, agen);
        Ln = Lhegbf(M0, coren);
        Kn = Kt;
        Rn = Rhegf(Mn, Ln, LT, Rzhef(Mn), Kn);
        if (in_ec_window(M0) && coren > 1.38) {
          // Electron capture: the trial masses go to the remnant.
          McHe = Mn;
          Mco = coren;
          Kprev = Kn;
          return TRIAL_LEAVE;
        }
        if (coren > Mn || coren > Mcmaxhef(Mn) || coren > Mcsnf(M0, 0.0)) {
          McHe = M;
          Mco = (coren > M || coren > Mcmaxhef(Mn)) ? M : core;
          Kprev = Kt;
          return TRIAL_LEAVE;
        }
        perturbf(Mn, coren, Ln, Rn, agen, Kn, &pl);
        return TRIAL_MADE;
      },
      [] {},
      [&] {
        M = Mn;
        age = agen;
        core = coren;
        L = perturb_lum_of(pl, Ln);
        R = Rn;
        Kt = Kn;
      },
      [&] { return std::max(delrg * (tinf_hegb(M0, age) - age), 1e-11); },
      [&](double hh) {
        substep_finish(L, R, core, age, hh, done);
        McHe = M;
        Mco = core;
        Kprev = Kt;
      },
      [] { return false; });
  if (fin == SUBSTEP_DONE) return Kt;
  // The phase ends only in a remnant (electron capture or a core at its limit).
  mstate.age = 0.0;
  return K_REMNANT;
}
