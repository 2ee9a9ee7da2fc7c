// star_evol: advances one star from a start time to its target time through the zero-age
// placement, the phase drivers, remnant formation and the remnant updates under an imposed
// mass change, on the module state mstate; star_evol_ptr runs the same step on separate
// fields. Also the effective-temperature floor, ZAMSf and the quark-star mass conversion.
#include "star/evolve.h"
#include "star/evolve_detail.h"

#include <cmath>

#include "numerics/powmemo.h"
#include "run/params.h"
#include "star/drivers.h"
#include "star/fmemo.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/phasestep.h"
#include "star/remnant.h"
#include "star/teff.h"
#include "numerics/elemfn.h"

std::uint64_t fmemo_gen = 0;

void fmemo_open() {
  static std::uint64_t calls = 0;
  fmemo_gen = ++calls;
}

void ZAMSf(double M, double /*t*/, double& McHe, double& Mco, int& done) {
  mstate.R = Rzamsf(M);
  mstate.L = Lzamsf(M);
  mstate.Mc = 0.0;
  mstate.age = 0.0;
  mstate.dt = 0.0;
  mstate.Mpre = 0.0;
  McHe = 0.0;
  Mco = 0.0;
  done = 1;
}

// Positive root x of 0.104 x^2 + 1.052 x + 0.08827 = 0.11 M^2 + 0.9724 M + 0.0113: the
// gravitational mass of the quark star with the baryon number of a neutron star of mass M.
double ns2qsf(double& M) {
  M = (std::sqrt(1.106704 - 0.416 * (0.08827 - (0.11 * (M * M) + 0.9724 * M + 0.0113))) - 1.052) * 0.5 / 0.104;
  return M;
}

star_rec teff_floor(star_rec star) {
  // Never stored yet (the record starts with -1): remember the present state, change nothing.
  if (star.Rhot < 0.0 || star.Lhot < 0.0) {
    star.Rhot = star.R;
    star.Lhot = star.L;
    return star;
  }
  const double logT = bp_log10(Tefff(star.L, star.R));
  double lim;
  if (star.M > 60.0)
    lim = 3.7;
  else if (star.M > 40.0)
    lim = 3.8;
  else if (star.M > 13.5)
    lim = 4.3;
  else if (star.M > 11.0)
    lim = 4.2;
  else
    lim = 4.0;
  if (logT > lim) {
    star.Rhot = star.R;
    star.Lhot = star.L;
  } else {
    star.R = star.Rhot;
    star.L = star.Lhot;
  }
  return star;
}

// Life of a remnant (types 10 to 17) over the call: mass changes only by the imposed rate;
// white dwarfs may ignite, be destroyed or collapse, a neutron star may become a quark star
// or collapse to a black hole.
static void remnant_update(double& M, int& K, double& age0, int& flagqs, double& Mqs, int& wrote_qs,
                           double dMimp) {
  const double dM = dMimp * (mstate.tstar - mstate.t_from);
  if (K == K_HEWD || K == K_COWD || K == K_ONEWD || K == K_HWD || K == K_HEWD2) {
    M = M - dM;
    mstate.M0 = M;
    if ((K == K_HEWD || K == K_HEWD2) && M > mstate.MHeign) {
      // Helium ignites: a naked helium star starting its main sequence in the next call. Its
      // radius until then is the zero-age helium-star radius of its mass.
      K = K_HEMS;
      mstate.M0 = M;
      age0 = 0.0;
      mstate.R = Rzhef(M);
    } else if ((K == K_HEWD || K == K_COWD || K == K_HEWD2) && (M > MCh || M > mstate.Mexpl)) {
      K = K_MASSLESS;
      mstate.R = 0.0;
    } else if (K == K_ONEWD && (M > 1.38 || M > mstate.Mexpl)) {
      if (M > 1.38) {
        // Accretion-induced collapse of the oxygen-neon white dwarf.
        M = 1.26;
        K = K_NS;
        mstate.R = Rnsf();
        mstate.fb = 0.0;
        mstate.fba = 0;
        mstate.nsform = 2;
      } else {
        K = K_MASSLESS;
        mstate.R = 0.0;
      }
    } else {
      mstate.R = Rwdf(M, K);
    }
  } else if (K == K_NS) {
    M = M - dM;
    mstate.M0 = M;
    if (QS_flag == 1 && flagqs == 0 && M > QS_Mmaxns) {
      Mqs = M;
      wrote_qs = 1;
      ns2qsf(M);
      flagqs = 1;
    }
    if (M > Mmaxns) {
      K = K_BH;
      mstate.R = Rbhf(M);
    } else {
      mstate.R = Rnsf();
    }
  } else if (K == K_BH) {
    M = M - dM;
    mstate.M0 = M;
    mstate.R = Rbhf(M);
  } else {  // K_MASSLESS
    mstate.R = 1e-10;
  }
  mstate.L = 1e-50;
  mstate.dt = 1e50;
  if (K == K_HEMS) {
    // An ignited white dwarf lives on: its step is the first of its helium main sequence, as
    // for a giant stripped to a helium star, not a remnant's.
    mstate.dt = phase_first_step(delms, themsf(M));
  }
  mstate.Mc = 0.0;
  mstate.age = 0.0;
  mstate.Mpre = 0.0;
}

star_rec star_evol(star_rec star, double t_from, int count_sn, int probe) {
  fmemo_open();
  // Load the module state and this call's frame. L and R come from the record too, so a call
  // in which no stage computes them returns the star's own values.
  mstate.Mzams = star.Mzams;
  mstate.M0 = star.M0;
  mstate.t_from = t_from;
  mstate.tstar = star.tstar;
  mstate.age = star.age;
  mstate.Mc = star.Mc;
  mstate.flaghg = star.flaghg;
  mstate.dt = star.dt;
  mstate.Mpre = star.Mpre;
  mstate.fb = star.fb;
  mstate.fba = star.fba;
  mstate.nsform = star.nsform;
  mstate.Mexpl = star.Mexpl;
  mstate.MHeign = star.MHeign;
  mstate.dMimp_yr = star.dMimp * 1e-6;
  mstate.probe = probe;
  mstate.count_sn = count_sn;
  mstate.L = star.L;
  mstate.R = star.R;

  double M = star.M;
  int K = star.K;
  double McHe = star.McHe;
  double Mco = star.Mco;
  double age0 = star.age0;
  int Kprev = star.Kprev;
  int flagqs = star.flagqs;
  double Mqs = star.Mqs;
  int wrote_qs = 0;
  double t = t_from;
  int t_set = 0;  // 1 once a stage of this call has set the time reached
  int done = 0;

  star_rec out = star;

  if (std::fabs(mstate.tstar) < 1e-10) {
    t = 0.0;
    t_set = 1;
    ZAMSf(M, t, McHe, Mco, done);
  }
  if ((K == K_MS0 || K == K_MS) && !done) {
    t = t_from;
    t_set = 1;
    K = MSf(M, t, McHe, Mco, done);
  }
  if (K == K_HG && !done) {
    if (!t_set) t = t_from;
    t_set = 1;
    K = HGf(M, t, age0, McHe, Mco, Kprev, done);
  }
  if (K == K_RGB && !done) {
    if (!t_set) t = t_from;
    t_set = 1;
    K = RGf(M, t, age0, McHe, Mco, Kprev, done);
  }
  if (K == K_CHEB && !done) {
    if (!t_set) t = t_from;
    t_set = 1;
    K = HEf(M, t, age0, McHe, Mco, done);
  }
  if ((K == K_EAGB || K == K_TPAGB) && !done) {
    if (!t_set) t = t_from;
    t_set = 1;
    K = AGBf(M, t, age0, McHe, Mco, Kprev, done, K);
  }
  if (K == K_HEMS && !done) {
    if (!t_set) t = t_from;
    t_set = 1;
    K = HeMSf(M, t, age0, McHe, Mco, done);
  }
  if ((K == K_HEHG || K == K_HEGB) && !done) {
    if (!t_set) t = t_from;
    t_set = 1;
    K = HeGf(M, t, age0, McHe, Mco, Kprev, done);
  }
  if (K == K_REMNANT && !done) {
    // A collapse deferred by the AGB rule (done 2) waits for the next call.
    t = mstate.tstar;
    K = REMNANT(M, t, McHe, Mco, Kprev);
    done = 1;  // a new remnant is not updated in the call that made it
  }
  if (K >= K_HEWD && K <= K_HEWD2 && !done) remnant_update(M, K, age0, flagqs, Mqs, wrote_qs, star.dMimp);

  out.K = K;
  out.M = M;
  out.M0 = mstate.M0;
  out.Mzams = mstate.Mzams;
  out.age = mstate.age;
  out.tstar = mstate.tstar;
  out.L = mstate.L;
  out.R = mstate.R;
  out.Mc = mstate.Mc;
  out.McHe = McHe;
  out.Mco = Mco;
  out.flaghg = mstate.flaghg;
  out.dt = mstate.dt;
  out.Mpre = mstate.Mpre;
  out.Kprev = Kprev;
  out.age0 = age0;
  out.fb = mstate.fb;
  out.fba = mstate.fba;
  out.nsform = mstate.nsform;
  out.flagqs = flagqs;
  if (wrote_qs) out.Mqs = Mqs;
  fmemo_close();
  return out;
}

void star_evol_ptr(int& K, double& M, double& M0, double& Mzams, double& age, double& tstar, double& L, double& R,
                   double& Mc, double& McHe, double& Mco, int& flaghg, double& dt, double& Mpre, int& Kprev,
                   double& age0, double& fb, int& fba, int& nsform, int& flagqs, double dMimp, double Mexpl,
                   double MHeign, const double& t_from, int count_sn, int probe) {
  // star_evol reads no field of its record beyond these (and Mqs, which it only keeps at a
  // conversion): the rest of this record is never looked at, and the Mqs written into it is
  // dropped with it.
  star_rec s{};
  s.K = K;
  s.M = M;
  s.M0 = M0;
  s.Mzams = Mzams;
  s.age = age;
  s.tstar = tstar;
  s.L = L;
  s.R = R;
  s.Mc = Mc;
  s.McHe = McHe;
  s.Mco = Mco;
  s.flaghg = flaghg;
  s.dt = dt;
  s.Mpre = Mpre;
  s.Kprev = Kprev;
  s.age0 = age0;
  s.fb = fb;
  s.fba = fba;
  s.nsform = nsform;
  s.flagqs = flagqs;
  s.dMimp = dMimp;
  s.Mexpl = Mexpl;
  s.MHeign = MHeign;
  const star_rec o = star_evol(s, t_from, count_sn, probe);
  K = o.K;
  M = o.M;
  M0 = o.M0;
  Mzams = o.Mzams;
  age = o.age;
  tstar = o.tstar;
  L = o.L;
  R = o.R;
  Mc = o.Mc;
  McHe = o.McHe;
  Mco = o.Mco;
  flaghg = o.flaghg;
  dt = o.dt;
  Mpre = o.Mpre;
  Kprev = o.Kprev;
  age0 = o.age0;
  fb = o.fb;
  fba = o.fba;
  nsform = o.nsform;
  flagqs = o.flagqs;
}
