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
  double h;

  if (K == K_EAGB) {
    if (std::fabs(age) < 1e-10) age = tA;
    h = substep_first(delag * (tinf_eagb(M0, age) - age), t);
    double C = Mcagbf(M0, age);
    const double L = LMcgbf2(M0, C);
    phase_pt s{M, age, McB, L, Ragbf(M, L)};
    perturbf(M, McB, s.L, s.R, age, K_EAGB);
    // Between 0.8 and 2.25 Msun the branch ends at the second dredge-up; otherwise when the
    // carbon-oxygen core reaches the helium core.
    const int du = (0.8 < McB && McB < 2.25) ? 1 : 0;
    const double tdu = du ? tduf(M0) : 0.0;
    if (du) h = std::min(h, std::max(tdu - age, 1e-11));
    double x = du ? Mcduf(M0) : McB;  // core handed on unless the envelope goes
    int envgone = 0, snmark = 0;

    double Cn = C;
    const int fin = substep_loop(
        "AGBf", K_EAGB, M, t, h, s, done,
        [&](double) {
          if (!(du ? (s.age < tdu || std::fabs(tdu - s.age) < 1e-10) : (C < McB))) return false;
          if (C >= McSN) return false;
          if (in_ec_window(McB) && C > 1.38) {
            snmark = 1;
            return false;
          }
          return true;
        },
        [&](phase_pt& tr, perturb_lum& bend, double) {
          if (McB > tr.M) {
            envgone = 1;
            x = s.M;
            return TRIAL_LEAVE;
          }
          Cn = Mcagbf(M0, tr.age);
          tr.L = LMcgbf2(M0, Cn);
          tr.R = Ragbf(tr.M, tr.L);
          perturbf(tr.M, McB, tr.L, tr.R, tr.age, K_EAGB, &bend);
          return TRIAL_MADE;
        },
        [] {},
        [&] {
          C = Cn;
          double hn = std::max(delag * (tinf_eagb(M0, s.age) - s.age), 1e-11);
          if (du) hn = std::min(hn, std::max(tdu - s.age, 1e-11));
          return hn;
        },
        [&] { return du && std::fabs(tdu - s.age) < 1e-10; });
    if (fin == SUBSTEP_DONE) {
      McHe = McB;
      Mco = C;
      return K_EAGB;
    }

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
    age = s.age;
  }

  h = substep_first(delag * (tinf_tpagb(M0, age) - age), t);
  const double C3 = Mctp3duf(M0, age);
  const double L = LMcgbf3(M0, Mctpf(M0, age));
  phase_pt s{M, age, C3, L, Ragbf(M, L)};
  perturbf(M, C3, s.L, s.R, age, K_TPAGB);

  const int fin = substep_loop(
      "AGBf", K_TPAGB, M, t, h, s, done,
      [&](double tt) {
        if (!(s.core < McSN)) return false;
        if (mstate.Mzams > 30.0 && tt > 8.0) {
          done = 2;  // collapse; the remnant forms in the next call
          return false;
        }
        return !(in_ec_window(McB) && s.core > 1.38);
      },
      [&](phase_pt& tr, perturb_lum& bend, double) {
        tr.core = Mctp3duf(M0, tr.age);
        if (tr.core > tr.M) {
          s.core = s.M;
          return TRIAL_LEAVE;
        }
        tr.L = LMcgbf3(M0, Mctpf(M0, tr.age));
        tr.R = Ragbf(tr.M, tr.L);
        perturbf(tr.M, tr.core, tr.L, tr.R, tr.age, K_TPAGB, &bend);
        return TRIAL_MADE;
      },
      [] {}, [&] { return std::max(delag * (tinf_tpagb(M0, s.age) - s.age), 1e-11); }, [] { return false; });
  if (fin == SUBSTEP_DONE) {
    McHe = s.core;
    Mco = s.core;
    return K_TPAGB;
  }

  age0 = 0.0;
  McHe = s.core;
  Mco = s.core;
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
  // An accreting helium star is rejuvenated by the mass ratio at any mass.
  const auto rejuv = [](double Mold, double Mnew, double dM) { return (dM > 1e-10) ? 1.0 : Mold / Mnew; };
  if (mainseq_step<themsf, Lhemsf, Rhemsf>("HeMSf", K_HEMS, M, t, McHe, Mco, done, age, rejuv)) return K_HEMS;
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
  const double core = Mchegbf(M0, age);
  const double L = Lhegbf(M0, core);
  const double LT = Lthef(M0);
  int Kt = K_HEHG;
  phase_pt s{M, age, core, L, Rhegf(M, L, LT, Rzhef(M), Kt)};
  if (core + 1e-10 >= Mcmaxhef(M)) {
    McHe = M;
    Mco = M;
    Kprev = Kt;
    mstate.age = 0.0;
    return K_REMNANT;
  }
  perturbf(M, core, s.L, s.R, age, Kt);

  int Kn = Kt;
  const int fin = substep_loop(
      "HeGf", Kt, M, t, h, s, done, [](double) { return true; },
      [&](phase_pt& tr, perturb_lum& bend, double) {
        tr.core = Mchegbf(M0, tr.age);
        tr.L = Lhegbf(M0, tr.core);
        Kn = Kt;
        tr.R = Rhegf(tr.M, tr.L, LT, Rzhef(tr.M), Kn);
        if (in_ec_window(M0) && tr.core > 1.38 && tr.core <= tr.M) {
          // Electron capture: the trial masses go to the remnant. A trial whose core outgrew
          // the star (a long sub-step) has lost its envelope first: the test below.
          McHe = tr.M;
          Mco = tr.core;
          Kprev = Kn;
          return TRIAL_LEAVE;
        }
        if (tr.core > tr.M || tr.core > Mcmaxhef(tr.M) || tr.core > Mcsnf(M0, 0.0)) {
          McHe = s.M;
          Mco = (tr.core > s.M || tr.core > Mcmaxhef(tr.M)) ? s.M : s.core;
          Kprev = Kt;
          return TRIAL_LEAVE;
        }
        perturbf(tr.M, tr.core, tr.L, tr.R, tr.age, Kn, &bend);
        return TRIAL_MADE;
      },
      [] {},
      [&] {
        Kt = Kn;
        return std::max(delrg * (tinf_hegb(M0, s.age) - s.age), 1e-11);
      },
      [] { return false; });
  if (fin == SUBSTEP_DONE) {
    McHe = M;
    Mco = s.core;
    Kprev = Kt;
    return Kt;
  }
  // The phase ends only in a remnant (electron capture or a core at its limit).
  mstate.age = 0.0;
  return K_REMNANT;
}
