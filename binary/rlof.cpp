// Roche-lobe overflow of one donor per step: the rate and type from the donor's adiabatic and
// nuclear radius response, its lobe's response and the orbit's angular-momentum losses, the
// stability decision (critical mass ratios, delayed dynamical instability), white-dwarf donors
// driven by gravitational radiation, the next step's time step and the history tokens. The
// radius derivatives come from probe evolutions of donor copies; the system's donor changes only
// through the returned rate.
#include "binary/rlof.h"
#include "binary/rlof_detail.h"

#include <cmath>
#include <cstring>

#include "binary/accretion.h"
#include "binary/roche.h"
#include "binary/tides.h"
#include "numerics/constants.h"
#include "numerics/interp.h"
#include "numerics/quad.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/log.h"
#include "run/params.h"
#include "star/evolve.h"
#include "numerics/elemfn.h"

namespace {

constexpr double DAYS_MYR = 3.6525e8;
constexpr double RATE_MIN = 1e-10;  // Msun/Myr: a donor transfers mass
constexpr double NO_LIMIT = 100.0;  // white-dwarf mass limit switched off

// Donors whose unstable transfer makes a common envelope (a core-envelope structure).
int is_ce_type(int K) { return (K >= 2 && K <= 6) || K == 8 || K == 9; }

// Fraction of the previous step's transfer that the accretor kept.
double retained(double dMd_prev, double dMa_prev) {
  if (dMd_prev < 1e-10) return 1.0;
  const double b = std::fabs(dMa_prev) / dMd_prev;
  return b > 1.0 ? 1.0 : b;
}

void sign_message(int Kd, int Ka) {
  err_line("error: in dMmtf() dMmt has wrong sign!!!, Ka: %d, Kb: %d, %lld\n", Kd, Ka, iidd_old);
}

}  // namespace

double tkhf(double M, double R, double L) { return 30.0 * (M * M) / (R * L); }

double infunclnR(double x, double p, star_rec* star) {
  (void)p;
  const double m = bp_exp(x);
  if (m < 0.0 || m >= star->M) err_line("error: infunclnR() wrong Mass (lnM) supplied, %lld\n", iidd_old);
  star->fmsacc = 0.0;
  star->fba = 0;
  star->Mexpl = NO_LIMIT;
  star->MHeign = NO_LIMIT;
  const double t_old = star->tstar;
  star->tstar = t_old + 1e-6;
  star->dMimp = (star->M - m) / (star->tstar - t_old);
  *star = star_evol(*star, t_old, 0, 1);
  return bp_log(star->R);
}

double infunclnR_t(double x, double p, star_rec* star) {
  (void)p;
  if (x < star->tstar) err_line("error: infunclnR() wrong t supplied, %lld\n", iidd_old);
  star->fmsacc = 0.0;
  star->fba = 0;
  star->dMimp = 0.0;
  const double t_old = star->tstar;
  star->tstar = x;
  star->Mexpl = NO_LIMIT;
  star->MHeign = NO_LIMIT;
  *star = star_evol(*star, t_old, 0, 1);
  return bp_log(star->R);
}

namespace {
// ln R of a fresh copy of the donor (data) at ln M = x, and at the time x.
double lnR_at_mass(double x, double p, const void* donor) {
  star_rec s = *static_cast<const star_rec*>(donor);
  return infunclnR(x, p, &s);
}
double lnR_at_time(double x, double p, const void* donor) {
  star_rec s = *static_cast<const star_rec*>(donor);
  return infunclnR_t(x, p, &s);
}
}  // namespace

double dlnRdlnM(double M, double p, star_rec donor, int& fail) {
  // Probe masses all lie below the present mass: the response to mass loss alone.
  double best = 0.0, best_err = 0.0;
  for (int i = 1; i <= 7; i++) {
    const double d10 = bp_pow(10.0, -i);
    double h = bp_log(1.0 + d10);
    if (h < 1e-10) h = 1e-10;
    const double x = bp_log(M * (1.0 - 1.2 * d10));
    double err = 0.0;
    const double d = dfridr1(lnR_at_mass, x, h, &err, p, &donor, &fail);
    if (i == 1 || err < best_err) {
      best = d;
      best_err = err;
    }
  }
  if ((donor.K == 2 && best_err > 0.25) || (donor.K != 2 && best_err > 0.01))
    err_line("warning: derivative from dlnRdlnM() not accurate, error: %g, K: %d, %lld\n\n", best_err,
             donor.K, iidd_old);
  return best;
}

double dlnRdt(double t, double dt, double p, star_rec donor, int& fail) {
  // Probe times all lie after t: the expansion the donor is about to make.
  double best = 0.0, best_err = 0.0;
  for (int i = 1; i <= 5; i++) {
    double h = dt / bp_pow(10.0, i);
    if (h < 1e-10) h = 1e-10;
    double err = 0.0;
    const double d = dfridr1(lnR_at_time, t + 2.0 * h, h, &err, p, &donor, &fail);
    if (i == 1 || err < best_err) {
      best = d;
      best_err = err;
    }
  }
  if ((donor.K == 2 && best_err > 0.1) || (donor.K != 2 && donor.K != 4 && best_err > 0.01))
    err_line("warning: derivative from dlnRdt() not accurate, error: %g, K: %d, %lld\n\n", best_err,
             donor.K, iidd_old);
  return best;
}

double zeta_rlf(int Kd, int Ka, double Md, double Ma, double a, double dMd_prev, double dMa_prev) {
  if (Ka >= 10) {
    // Compact accretor: analytic exponent of Eggleton's lobe under partly conservative transfer.
    const double Q = Md / Ma;
    const double s = bp_pow(Q, 0.333333);
    const double t = Kd < 10 ? Fa : retained(dMd_prev, dMa_prev);
    const double o = bp_pow(Q, 0.6666667) * 0.333333 / (1.0 + s) + 0.4 * Q;
    return (2.0 * (Q * Q) - (1.0 - t) * Q - 2.0) / (Q + 1.0) +
           (t * Q + 1.0) * (0.6666667 - o / (bp_log(1.0 + s) * s + 0.6 * Q));
  }
  // Numerical: move 1% of the donor's mass, the lost part carrying Beta times the mean specific
  // angular momentum of the orbit.
  const double J = std::sqrt(G_myr * a * (Md + Ma)) * Md * Ma / (Md + Ma);
  const double dm = 0.01 * Md;
  const double Md2 = Md - dm;
  const double Ma2 = Ma + Fa * dm;
  const double J2 = J + (Md2 - Md) * (1.0 - Fa) / (Md + Ma) * Beta * J;
  const double a2 = J2 * J2 * (Ma2 + Md2) / (G_myr * (Md2 * Md2) * (Ma2 * Ma2));
  return (bp_log(roche_lobe(Ma2 / Md2, a2)) - bp_log(roche_lobe(Ma / Md, a))) /
         (bp_log(Md2) - bp_log(Md));
}

int decide(double Md, double Ma, double a, double e, int Kd, int Ka, double Ra, double dMth,
           double aspin) {
  if (e > 1e-10) err_line("error: in decide() e is not zero, e: %g!!!, %lld\n", e, iidd_old);
  const double f = (Kd >= 3 && Kd <= 6) ? 1.2 : 2.0;
  const double q0 = Md / Ma;
  const double dm = Md / 1000.0;
  double RLmin = roche_lobe(Ma / Md, a);
  double qmin = q0;
  double RL0 = 0.0, RL1 = 0.0, RL950 = 0.0, RL951 = 0.0;
  // Follow the lobe (not the donor) as the donor loses 99.8% of its mass in equal portions.
  // The portions are trials, not the system's state: the accretion rule runs silently (what the
  // accepted transfer deserves is written by the overflow step itself).
  for (int i = 0; i < 998; i++) {
    double facc = 0.0;
    const double dJ = dJmlf_silent(Md, Ma, a, Md - dm, dMth, Ra, Kd, Ka, facc, aspin);
    const double Ma2 = Ma + facc * dm;
    const double Md2 = Md - dm;
    const double J = std::sqrt(G_myr * a * (Md + Ma)) * Md * Ma / (Md + Ma);
    const double Jn = J + dJ;
    const double a2 = Jn * Jn * (Ma2 + Md2) / (G_myr * (Md2 * Md2) * (Ma2 * Ma2));
    const double RL = roche_lobe(Ma2 / Md2, a2);
    if (i == 0) RL0 = RL;
    else if (i == 1) RL1 = RL;
    else if (i == 950) RL950 = RL;
    else if (i == 951) RL951 = RL;
    if (RL < RLmin) {
      RLmin = RL;
      qmin = Md2 / Ma2;
    }
    Md = Md2;
    Ma = Ma2;
    a = a2;
  }
  return (RL0 > RL1 && RL951 > RL950 && q0 >= f * qmin) ? 1 : 0;
}

star_rec dMmtf(star_rec donor, star_rec accretor, const sys_rec& S, double dMd_prev, double dMa_prev,
               int& flagmerge, int& mttype, int mttypeold, int& flagmtce, int& flagmtmerge) {
  const double Md = donor.M, Ma = accretor.M, a = S.a;
  const int Kd = donor.K, Ka = accretor.K;
  const double Medd = dMeddf_r(Ka, accretor.R, Kd);
  const double q = Ma / Md;
  const double RLd = roche_lobe(Ma / Md, a);
  const double RLa = roche_lobe(Md / Ma, a);
  const double Porb = TWOPI * a * std::sqrt(a / (G_day * (Md + Ma)));
  // Gravitational-wave loss rate of the orbital angular momentum, per Myr (negative).
  const double I = -32.0 * bp_pow(TWOPI, 8.0 / 3.0) * bp_pow(G_day, 5.0 / 3.0) * Md * Ma *
                   bp_pow(Md + Ma, -1.0 / 3.0) * bp_pow(Porb, -8.0 / 3.0) /
                   (5.0 * bp_pow(c_day, 5.0)) * DAYS_MYR;
  const double tau_gw = -1.0 / I;
  // A flow the accretor's vicinity cannot carry away is not sustainable.
  const double Lim = 2.0 * Medd * RLa / accretor.R;

  double rate = 0.0, Mdr = 0.0;
  double dMth = donor.dMth, tkh = donor.tkh;
  int nth = donor.nth;

  if (is_wd_type(Kd)) {
    const double beta = retained(dMd_prev, dMa_prev);
    const double zad = dlnRdlnM(Md, S.tprev, donor, flagmerge);
    const double D = zad / 2.0 + 0.8333333333333334 - (1.0 - beta) / (3.0 * (1.0 + q)) -
                     ((1.0 - beta) * bp_pow(Md / (Md + Ma), 2.0) * (1.0 + q) + beta) / q;
    rate = -I * Md / D;
    mttype = 5;
    if (D < 0.0 || rate >= Lim) {
      rate = 0.0;
      flagmtmerge = 1;
    } else if (rate < -RATE_MIN) {
      flagmerge = 1;
      sign_message(Kd, Ka);
    }
  } else {
    const double gt = dlnRdt(S.t, S.dt, S.tprev, donor, flagmerge);
    const double zad = dlnRdlnM(Md, S.tprev, donor, flagmerge);
    const double zrl = zeta_rlf(Kd, Ka, Md, Ma, a, dMd_prev, dMa_prev);
    if (std::fabs(zad - zrl) < 1e-10) {
      donor.dMmt = 0.0;
      return donor;
    }
    double tau_d, Ra_use;
    if (tkh < 1e-10) {
      tkh = tkhf(Md, donor.R, donor.L);
      dMth = Md / tkh;
      tau_d = tmbf(Md, donor.R, donor.w, Ma, a, donor.L, Kd);
      Ra_use = accretor.R;
    } else {
      tau_d = tmbf(Md, 1.01 * RLd, donor.w, Ma, a, donor.L, Kd);
      Ra_use = 1.01 * RLa;
    }
    const double tau_a = tmbf(Ma, Ra_use, accretor.w, Md, a, accretor.L, Ka);
    if (donor.R <= 1.1 * RLd) nth = 0;
    Mdr = Md * (2.0 / (tau_a + tau_d) + gt + 2.0 / tau_gw) / (zad - zrl);
    const double tau_dr = Md / Mdr;

    int known = 1;
    double qcrit = 0.0;
    if (Kd >= 0 && Kd <= 6) qcrit = DDIcrit1;
    else if (Kd == 7) qcrit = DDIcrit2;
    else if (Kd == 8 || Kd == 9) qcrit = DDIcrit3;
    else {
      known = 0;
      err_line_nf("unknown type Ka: %d for DDI, %lld\n", Kd, iidd_old);
    }

    if (!known || Md >= qcrit * Ma) {
      // Dynamically unstable (a donor without a critical ratio transfers nothing either).
      rate = 0.0;
      if (is_ce_type(Kd)) flagmtce = 1;
      else if (Kd == 0 || Kd == 1 || Kd == 7) flagmtmerge = 1;
    } else if (Mdr > 0.0 && nth == 0 && tau_dr > tkh) {
      mttype = 1;
      rate = Mdr;
    } else if (Mdr > 0.0 && nth == 0) {
      mttype = 4;
      nth = 1;
      rate = dMth;
    } else {
      const int u = decide(Md, Ma, a, S.e, Kd, Ka, accretor.R, dMth, accretor.aspin);
      nth = nth + 1;
      flagmtce = u;
      if (u == 1) {
        rate = 0.0;
        if (Kd == 0 || Kd == 1 || Kd == 7 || Kd > 9) {
          flagmtce = 0;
          flagmtmerge = 1;
        }
      } else {
        mttype = 4;
        rate = dMth;
      }
    }

    if (rate >= Lim) {
      rate = 0.0;
      mttype = 0;
      if (is_ce_type(Kd)) flagmtce = 1;
      else flagmtmerge = 1;
    } else if (rate < -RATE_MIN) {
      flagmerge = 1;
      sign_message(Kd, Ka);
    }
  }

  // A stable episode that turns thermal keeps its driven rate.
  if (mttypeold == 1 && mttype == 4) rate = std::fabs(Mdr);
  donor.dMth = dMth;
  donor.dMmt = rate;
  donor.nth = nth;
  donor.tkh = tkh;
  if (Ka == 13 || Ka == 14) donor.dMmt = rate * f_ill;
  return donor;
}

sys_rec do_RLOF(const sys_rec& P, sys_rec S, const char* mark) {
  const int fromA = std::strcmp(mark, "A") == 0;
  const int fromB = std::strcmp(mark, "B") == 0;
  if (!fromA && !fromB) return S;
  star_rec donor = fromA ? S.A : S.B;
  star_rec accretor = fromA ? S.B : S.A;
  const star_rec& Pd = fromA ? P.A : P.B;
  const star_rec& Pa = fromA ? P.B : P.A;

  if (is_nsbh(donor)) {
    S.flagcoal = 1;
    S.endflag = 1;
    return S;
  }

  donor = dMmtf(donor, accretor, S, Pd.dMmt, Pa.dMmt, S.flagmerge, S.mttype, S.mttypeold, S.flagmtce,
                S.flagmtmerge);
  if (!std::isfinite(donor.dMmt)) {
    // A rate that is not a number would reach both stars' evolution: nothing is transferred
    // and the system is stopped.
    err_line("error: in do_RLOF() transfer rate is not finite, Ka: %d, Kb: %d, %lld\n", donor.K, accretor.K,
             iidd_old);
    donor.dMmt = 0.0;
    S.flagmerge = 1;
  }
  accretor = dMgain_rlof(accretor, donor, S.dMtran, S.flagmtce, S.flagmtmerge);
  if (fromA) {
    S.A = donor;
    S.B = accretor;
  } else {
    S.B = donor;
    S.A = accretor;
  }
  S.mttypeold = S.mttype;
  S.dtmt = minf(4, 0.01 * donor.M / donor.dMmt, donor.dt, accretor.dt, 100.0);

  // A thermal episode that ends while the donor still overfills its lobe far: unstable.
  if (P.mttype == 4 && S.mttype != 4 && donor.R > 1.99 * donor.Rl) {
    if (donor.K == 0 || donor.K == 1 || donor.K == 7 || donor.K > 9) S.flagmtmerge = 1;
    else S.flagmtce = 1;
  }

  if (S.flagmtmerge == 1) {
    if (is_wd(donor) && (is_wd(accretor) || is_nsbh(accretor))) S.flagcoal = 1;
    else if (fromB && S.B.K == 7 && is_nsbh(S.A)) S.flagcoal = 1;
    else S.flagmerge = 1;
  }

  // Unstable transfer is not carried out: a common envelope follows in this step, and neither
  // star keeps a rate (nor the step dtmt that goes with one) for the stripped stars.
  if (S.flagmtce == 1) {
    S.A.dMmt = 0.0;
    S.B.dMmt = 0.0;
  }

  if (donor.dMmt > RATE_MIN && S.flagmtce == 0) {
    S.mt = 1;
    const int KA = S.A.K, KB = S.B.K;
    // Types outside the logged range get no token.
    if (KA >= 0 && KA < NTYPES_LOG && KB >= 0 && KB < NTYPES_LOG) {
      if (fromA && S.mt1log[KA][KB] == 0) {
        S = add_hist(S, "MT1(%d-%d) ", KA, KB);
        S.mt1log[KA][KB] = 1;
      } else if (fromB && S.mt2log[KA][KB] == 0) {
        S = add_hist(S, "MT2(%d-%d) ", KA, KB);
        S.mt2log[KA][KB] = 1;
      }
    }
  }
  return S;
}

sys_rec rlof_dispatch(const sys_rec& P, const sys_rec& S) {
  // A companion that collapsed in this very step goes through the supernova stage first.
  if (is_rlof(S.A) && S.flagmtce == 0 && !(is_nsbh(S.B) && P.B.K <= 9)) return do_RLOF(P, S, "A");
  if (is_rlof(S.B) && S.flagmtce == 0 && !(is_nsbh(S.A) && P.A.K <= 9)) return do_RLOF(P, S, "B");
  return S;
}
