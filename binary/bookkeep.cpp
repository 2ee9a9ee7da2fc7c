// The per-step bookkeeping after both stars are evolved: snapshots and event marks,
// pair-instability and massless ends, the accretion-induced collapses with their records, wind
// rates, collision radii and the contact test. Reads runmode, OUTPUT, iidd_old, idum_run and
// tbirth and writes only the lines it names.
#include "binary/bookkeep.h"
#include "binary/bookkeep_detail.h"

#include <cmath>
#include <cstdio>

#include "binary/roche.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"

namespace {

constexpr double A_UNBOUND = 1e50; // separation of a system that is no longer a bound pair
constexpr double DT_DEAD = 1e50;   // suggested step of a destroyed star
constexpr double ZERO = 1e-10;     // zero test of times and rates
constexpr double RF_NEW_CO = 0.01; // collision radius of a newly formed neutron star or black hole
constexpr double RJUMP = 1.2;      // radius-jump factor of the warning
constexpr double LOBE_FACTOR = 2.0;// contact when the collision radius reaches twice the lobe

// trem := t for a star whose trem is still unset.
void set_trem_once(star_rec& s, double t) {
  if (std::fabs(s.trem) < ZERO) s.trem = t;
}

// The star emptied after its destruction (mass, radius, luminosity, spin, collision radius).
void empty_star(star_rec& s) {
  s.w = 0.0;
  s.L = 0.0;
  s.M = 0.0;
  s.RF = 0.0;
  s.R = 0.0;
}

void snapshot_he(star_rec& s, const star_rec& Ps, const star_rec& comp, const sys_rec& S) {
  if (is_hestar(Ps) && is_hestar(s) && s.flagHe == 0) {
    s.flagHe = 1;
    s.tHe = S.t;
    s.aHe = S.a;
    s.eHe = S.e;
    s.MHe = s.M;
    s.M2He = comp.M;
  }
}

void wd_reignite(star_rec& s, const star_rec& Ps) {
  if ((Ps.K == K_HEWD || Ps.K == K_HEWD2) && s.K == K_HEMS) {
    s.trem = 0.0;
    s.flagwd = 0;
  }
}

// A star destroyed in this step (type 15 now, not before): the system is unbound.
void massless(sys_rec& S, star_rec& s, const star_rec& Ps) {
  if (Ps.K != K_MASSLESS && s.K == K_MASSLESS) {
    s.flagsn = 1;
    S.binary = 0;
    S.a = A_UNBOUND;
    S.e = 0.0;
    s.dt = DT_DEAD;
    set_trem_once(s, S.t);
    empty_star(s);
  }
}

double wind_rate(const star_rec& s, const star_rec& Ps, const sys_rec& S) {
  if (S.ce == 0 && s.K < 10) {
    if (S.dt == 0.0) return 0.0;  // a step of no length loses nothing (0/0 otherwise)
    const double r = (Ps.M - s.M - S.dt * s.dMmt) / S.dt;
    return r < ZERO ? 0.0 : r;
  }
  return 0.0;
}

double collision_radius(const star_rec& s, const star_rec& Ps) {
  return (Ps.K == K_REMNANT && is_nsbh(s)) ? RF_NEW_CO : s.R;
}

// The naked core left when a giant's envelope is stripped in contact with a compact star.
int stripped_type(int K) {
  if (K == K_HG || K == K_RGB || K == K_CHEB) return K_HEMS;
  if (K == K_EAGB || K == K_TPAGB) return K_HEHG;
  return K;
}

// Roche-lobe radius of a star of mass M beside a companion of mass Mc at separation A; -1, the
// value of a quantity that does not exist, when either mass is 0: a destroyed star (a massless
// remnant) has no lobe, and a star left alone by one has none either (the fit is 0 / 0 there).
double lobe_or_none(double M, double Mc, double A) {
  if (!(M > 0.0) || !(Mc > 0.0)) return -1.0;
  return roche_lobe(Mc / M, A);
}

// Quark-star record of the converted star X (1 = A, 2 = B) to "data1.dat"; the companion's
// radius and Roche lobe are given at the start (P) and the end (S) of the step.
void qs_line(FILE* fp, int which, const sys_rec& S, const sys_rec& P) {
  if (fp == nullptr) return;
  const star_rec& X = which == 1 ? S.A : S.B;
  const star_rec& Xp = which == 1 ? P.A : P.B;
  const star_rec& Cp = which == 1 ? P.B : P.A;
  const star_rec& Cs = which == 1 ? S.B : S.A;
  const double rlP = lobe_or_none(Cp.M, Xp.M, P.a * (1.0 - P.e));
  const double rlS = lobe_or_none(Cs.M, X.M, S.a * (1.0 - S.e));
  std::fprintf(fp,
               "%d %d %.3e %.3e %.3e %.3e %.3e %.3e %d %d %.3e %.3e %.3e %.3e %.3e %.3e %.3e %.3e %.3e %.3e %.3e "
               "%.2f  %d %lld  %s\n",
               which, S.binary, S.t, P.A.M, S.A.M, X.Mqs, P.B.M, S.B.M, S.A.K, S.B.K, S.a, S.e, P.a, P.e, Cp.R, rlP,
               Cs.R, rlS, S.A.Mzams, S.B.Mzams, S.a0, S.e0, idum_run, iidd_old, S.hist);
}

// Per-pass line of a bound system holding a neutron star, with the conversion code k.
void qs_binary_line(FILE* fp, int k, const sys_rec& S) {
  if (fp == nullptr) return;
  std::fprintf(fp, "%d %d %.3e %.3e %.3e %.3e %.3e %.2f %d %d  %.3e %.3e %.3e %.2f  %d %lld %s\n", k, S.mt, S.t,
               S.dt, S.A.M, S.B.M, S.a, S.e, S.A.K, S.B.K, S.A.Mzams, S.B.Mzams, S.a0, S.e0, idum_run, iidd_old,
               S.hist);
}

}  // namespace

sys_rec mark_hestar_orbit(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  snapshot_he(S.A, P.A, S.B, S);
  snapshot_he(S.B, P.B, S.A, S);
  return S;
}

sys_rec erase_pisn_star(sys_rec S) {
  S.binary = 0;
  S.a = A_UNBOUND;
  S.e = 0.0;
  star_rec& s = S.A.K == K_PISN ? S.A : S.B;
  s.trem = S.t;
  empty_star(s);
  return S;
}

sys_rec check_pisn(const sys_rec& In) {
  sys_rec S = In;
  if (S.A.K == K_PISN || S.B.K == K_PISN) {
    S = erase_pisn_star(S);
    if (runmode == 1) std::printf("pair instability SN: stop evolution (Ka: %d, Kb: %d)\n", S.A.K, S.B.K);
    S.endflag = END_STOP;
  }
  return S;
}

void warn_rjump(const sys_rec& P, const sys_rec& S) {
  if (P.A.K == K_RGB && S.A.K == K_CHEB && S.mt == 1 && S.A.R > RJUMP * P.A.R)
    err_line("warning: R jump star A (%d %d  %.3f %.3f  %.1f %.1f %.1f  %f %f  %d %lld)\n", 4, S.B.K, S.A.M, S.B.M,
             S.a, tbirth, S.t, P.A.R, S.A.R, idum_run, iidd_old);
  if (P.B.K == K_RGB && S.B.K == K_CHEB && S.mt == 1 && S.B.R > RJUMP * P.B.R)
    err_line("warning: R jump star B (%d %d  %.3f %.3f  %.1f %.1f %.1f  %f %f  %d %lld)\n", S.A.K, 4, S.A.M, S.B.M,
             S.a, tbirth, S.t, P.B.R, S.B.R, idum_run, iidd_old);
}

sys_rec reset_wd_mark(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  wd_reignite(S.A, P.A);
  wd_reignite(S.B, P.B);
  return S;
}

sys_rec aic_ns(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  S.flagaic = 0;
  if (P.A.K == K_ONEWD && S.A.K == K_NS) {
    S.A.Mrem = S.A.M;
    S.flagaic = 1;
    S.A.flagsn = 0;
    S = add_hist(S, "AICNS1 ");
  }
  if (P.B.K == K_ONEWD && S.B.K == K_NS) {
    S.B.Mrem = S.B.M;
    S.flagaic = 1;
    S.B.flagsn = 0;
    S = add_hist(S, "AICNS2 ");
  }
  return S;
}

sys_rec aic_qs(sys_rec S, const sys_rec& P) {
  int cA = S.A.K == K_NS ? S.A.flagqs : 0;
  int cB = S.B.K == K_NS ? S.B.flagqs : 0;
  if (cA == 1) {
    S = add_hist(S, "AICQS1 ");
    cA = 2;
    if (OUTPUT == 5) qs_line(fp_data1, 1, S, P);
  }
  if (cB == 1) {
    S = add_hist(S, "AICQS2 ");
    cB = 2;
    if (OUTPUT == 5) qs_line(fp_data1, 2, S, P);
  }
  if (OUTPUT == 5 && S.binary == 1) {
    const int k = (cA > 0 ? 1 : 0) + (cB > 0 ? 2 : 0);
    qs_binary_line(fp_data0, k, S);
    if (cA > 0) cA = 3;
    if (cB > 0) cB = 3;
  }
  S.A.flagqs = cA;
  S.B.flagqs = cB;
  return S;
}

sys_rec mark_massless(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  massless(S, S.A, P.A);
  massless(S, S.B, P.B);
  return S;
}

sys_rec wind_rates(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  S.A.dMwind = wind_rate(S.A, P.A, S);
  S.B.dMwind = wind_rate(S.B, P.B, S);
  return S;
}

sys_rec set_rf(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  S.A.RF = collision_radius(S.A, P.A);
  S.B.RF = collision_radius(S.B, P.B);
  return S;
}

sys_rec check_contact(const sys_rec& In, const sys_rec& P, int snoutcome) {
  sys_rec S = In;
  S.orbstat = 0;
  star_rec& A = S.A;
  star_rec& B = S.B;
  if (S.sn == 1 && (A.RF + B.RF >= S.a * (1.0 - S.e) || A.RF >= LOBE_FACTOR * A.Rl || B.RF >= LOBE_FACTOR * B.Rl ||
                    snoutcome == KICK_COLLIDE)) {
    set_trem_once(A, S.t);
    set_trem_once(B, S.t);
    if (is_hestar(A) || is_hestar(B) || is_wd(A) || is_wd(B) || (is_nsbh(A) && is_nsbh(B)))
      S.flagcoal = 1;
    else
      S.flagmerge = 1;
    S.endflag = END_STOP;
  } else if (S.binary == 1 && S.ce == 1 && (A.RF >= A.Rl || B.RF >= B.Rl)) {
    set_trem_once(A, S.t);
    set_trem_once(B, S.t);
    // A remnant still to form when the envelope went: its naked core at the mass it had.
    if (P.A.K == K_REMNANT) {
      A.K = K_HEMS;
      A.M = P.A.M;
      A.R = A.RF;
    }
    if (P.B.K == K_REMNANT) {
      B.K = K_HEMS;
      B.M = P.B.M;
      B.R = B.RF;
    }
    if ((is_hestar(A) && is_nsbh(B)) || (is_nsbh(A) && is_hestar(B))) {
      S.flagcoal = 1;
    } else if ((is_nsbh(A) && is_nsbh(B)) || (is_nsbh(A) && is_wd(B)) || (is_wd(A) && is_nsbh(B))) {
      S.flagcoal = 1;
      err_line("error: should not be here 10: %lld\n", iidd_old);
    } else {
      S.flagmerge = 1;
    }
  } else if (S.binary == 1 && S.mttype != MT_THERMAL && (A.RF >= LOBE_FACTOR * A.Rl || B.RF >= LOBE_FACTOR * B.Rl)) {
    if ((is_nsbh(A) && is_giant(B)) || (is_giant(A) && is_nsbh(B))) {
      A.K = stripped_type(A.K);
      B.K = stripped_type(B.K);
      S.flagcoal = 1;
    } else if ((is_nsbh(A) && is_hestar(B)) || (is_hestar(A) && is_nsbh(B))) {
      S.flagcoal = 1;
    } else if (A.K >= 10 && B.K >= 10) {
      S.flagcoal = 1;
    } else {
      S.flagmerge = 1;
    }
  }
  return S;
}

sys_rec mark_wd_time(const sys_rec& In) {
  sys_rec S = In;
  star_rec* stars[2] = {&S.A, &S.B};
  for (star_rec* s : stars)
    if (is_wd(*s) && s->flagwd == 0) {
      s->flagwd = 1;
      s->trem = S.t;
    }
  return S;
}
