// The per-system evolution loop and its time step: each step's length from the stars' own
// steps, overflow and the inspiral of remnant pairs; the undoing of a step whose total angular
// momentum drifted; the single-system trace. Owns the loop-local state of one system.
#include "binary/binary.h"
#include "binary/binary_detail.h"

#include <cmath>
#include <cstdio>

#include "binary/accretion.h"
#include "binary/bhspin.h"
#include "binary/ce.h"
#include "binary/merge.h"
#include "binary/orbit.h"
#include "binary/rlof.h"
#include "binary/roche.h"
#include "binary/sn.h"
#include "binary/bookkeep.h"
#include "binary/rlofmarks.h"
#include "binary/stepstars.h"
#include "binary/windacc.h"
#include "numerics/interp.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/log.h"
#include "run/output.h"
#include "run/params.h"
#include "run/runstate.h"
#include "run/xray.h"
#include "star/evolve.h"
#include "numerics/elemfn.h"

sys_rec choose_dt(const sys_rec& In, double& dtkeep, int& nkeep) {
  sys_rec S = In;
  const double dta = S.A.dt, dtb = S.B.dt;
  double a;
  if (S.binary == 1) {
    if (S.sn == 1)
      a = 1e-6;  // a supernova was handled in the last step
    else
      a = minf(3, dta, dtb, 100.0);
    S.dt = a;
    if (S.A.dMmt > 1e-10 || S.B.dMmt > 1e-10) {
      a = S.dtmt;  // a donor: the overflow stage chose the step
      S.dt = a;
    } else if (S.A.K >= 10 && S.B.K >= 10 && S.sn != 1) {
      // Two remnants: follow the gravitational-wave inspiral in steps of 1% of its time.
      const double tgw = t_gw_merger(S);
      a = 0.01 * tgw;
      if (a > 100.0) a = 100.0;
      if (a < 1e-5) a = 1e-5;
      S.dt = a;
      if (tgw < 2e-5) {
        if (is_nsbh(S.A) == 1 && is_nsbh(S.B) == 1) {
          S.flagcoal = 1;
          return S;
        }
        // Any other remnant pair is brought into contact: one star overfills its lobe.
        S.e = 0;
        a = 1e-12;
        S.dt = a;
        const double sab = 0.99 * sep_from_rl_rec(S.A, S.B);
        const double sba = 0.99 * sep_from_rl_rec(S.B, S.A);
        S.a = sab > sba ? sab : sba;
      }
    }
    // Post-overflow memory: the steps after an overflow step are not longer than it.
    if (S.mt == 1) {
      dtkeep = a;
      nkeep = 10;
    } else if (nkeep > 0 && S.mt == 0) {
      if (dtkeep <= a) {
        a = dtkeep;
        S.dt = a;
      }
      nkeep = nkeep - 1;
    }
    if (S.dtJ > 1e-10) {
      a = S.dtJ;  // redo of a step whose angular momentum drifted
      S.dt = a;
    }
  } else {
    if (S.sn == 1)
      a = 1e-6;
    else if (S.A.K >= 10 && S.B.K >= 10)
      a = 100.0;
    else
      a = minf(2, dta, dtb);
    S.dt = a;
  }
  if (dta < 0 || dtb < 0 || a < 0)
    err_line("error: wrong sign of timestep in binary.c: dta: %g, dtb: %g, dt: %g, %lld\n", dta, dtb, a, iidd_old);
  return S;
}

// The fields a stepped star takes back from its copy made just before the step: all that
// star_evol writes back, and the spin and temperature-floor fields the step's stages change.
static void restore_star(star_rec& s, const star_rec& save) {
  s.Mzams = save.Mzams;
  s.M = save.M;
  s.M0 = save.M0;
  s.K = save.K;
  s.age = save.age;
  s.tstar = save.tstar;
  s.L = save.L;
  s.R = save.R;
  s.Mc = save.Mc;
  s.McHe = save.McHe;
  s.Mco = save.Mco;
  s.flaghg = save.flaghg;
  s.dt = save.dt;
  s.Mpre = save.Mpre;
  s.Kprev = save.Kprev;
  s.age0 = save.age0;
  s.fb = save.fb;
  s.nsform = save.nsform;
  s.dMmt = save.dMmt;
  s.fba = save.fba;
  s.flagqs = save.flagqs;
  s.Mqs = save.Mqs;
  s.aspin = save.aspin;
  s.aspin0 = save.aspin0;
  s.Rhot = save.Rhot;
  s.Lhot = save.Lhot;
}

sys_rec restore_step(sys_rec S, const sys_rec& P, const star_rec& Asave, const star_rec& Bsave) {
  S.t = S.t - S.dt;
  S.a = P.a;
  S.e = P.e;
  S.tprev = P.tprev;
  S.A.w = P.A.w;
  S.A.Imom = P.A.Imom;
  S.B.w = P.B.w;
  S.B.Imom = P.B.Imom;
  restore_star(S.A, Asave);
  restore_star(S.B, Bsave);
  return set_rl(S);
}

void print_str_debug(const sys_rec& S, const sys_rec& P) {
  const star_rec& A = S.A;
  const star_rec& B = S.B;
  std::printf("STR: tstart: %.9f, dt: %g, tend: %f, dta: %g, dtb: %g\n", S.t - S.dt, S.dt, S.t, A.dt, B.dt);
  std::printf("STR: Ka: %d, Kb: %d, Ma: %f, Mb: %f, Mca: %.3f, Mcb: %.3f, binary: %d\n", A.K, B.K, A.M, B.M, A.Mc,
              B.Mc, S.binary);
  // A star of no mass (a destroyed star) has no Roche lobe and no break-up spin (0 / 0), and the
  // star it leaves alone has no lobe either: -1, the value of a quantity that does not exist.
  const bool pair = A.M > 0.0 && B.M > 0.0;
  std::printf("STR: Ra: %f, Rb: %f, RFa: %f, RFb: %f, Rla: %g, Rlb: %g\n", A.R, B.R, A.RF, B.RF, pair ? A.Rl : -1.0,
              pair ? B.Rl : -1.0);
  std::printf("STR: La: %g, Lb: %g\n", A.L, B.L);
  const double worb = worbf(S);
  const double wps = worb * bp_pow(1.0 + S.e, 2.0) / bp_pow(1.0 - S.e * S.e, 1.5);
  std::printf("STR: a: %g (per: %g min), e: %f, wa: %g, wb: %g, worb: %g, wps: %g\n", S.a, porb(S) * 1440.0, S.e,
              A.w, B.w, worb, wps);
  std::printf("STR: wbreaka: %g, wbreakb: %g\n", A.M > 0.0 ? wkep(A.M, A.R) : -1.0, B.M > 0.0 ? wkep(B.M, B.R) : -1.0);
  std::printf("STR: Va: %g, Vb: %f\n", A.w * A.R / 45342135.0, B.w * B.R / 45342135.0);
  std::printf("mt: %d, ce: %d, sn: %d, mttype: %d\n", S.mt, S.ce, S.sn, S.mttype);
  std::printf("OLD: Ma: %f, Mb: %f, Ra: %f, Rb: %f, Ka: %d, Kb: %d\n", P.A.M, P.B.M, P.A.R, P.B.R, P.A.K, P.B.K);
  std::printf("aspina: %.12f, aspinb: %.12f\n", A.aspin, B.aspin);
  std::fflush(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The loop.

// Loop-local state of one system (nothing survives the call).
struct loop_state {
  int nretry;        // redos of the current step after an angular-momentum drift
  double dtkeep;     // step of the last step with overflow
  int nkeep;         // countdown of the steps capped by dtkeep
  star_rec Asave;    // the stars just before they were stepped
  star_rec Bsave;
  int snoutcome;     // kick outcome of the last supernova stage
  double MceA0;      // Mce of both stars when the common-envelope stage last ran
  double MceB0;
  double Mdiss;      // OUTPUT 903: -2 before the forced envelope, -1 after, then A's mass at dissolution
  double tdiss;      // OUTPUT 903: time of the dissolution
};

// Phase slot of tph for a star of type 0 to 9.
static int tph_slot(int K) {
  static constexpr int slot[10] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7};
  return slot[K];
}

// Top of a pass: end and merger check, then the per-mode records of the step just finished.
// Returns 0 when the evolution ends here.
static int top_of_pass(sys_rec& S, sys_rec& P, const loop_state& L, int& aicbhA, int& aicbhB) {
  if (S.endflag != END_NONE) return 0;
  if (S.flagcoal == 1 || S.flagmerge == 1) {
    if (MERGERS != 1 || S.nomerge != 0) return 0;
    std::printf("MERGER: %d %d -> ", S.A.K, S.B.K);
    out_merger_line(fp_data2, S);
    S = merge_stars(S);
    P = copy_binary(S);
    std::printf("%d\n", S.A.K);
  }
  // A neutron star that turned into a black hole in the step of the last common envelope.
  aicbhA = (S.ce == 1 && P.A.K == K_NS && S.A.K == K_BH) ? 1 : 0;
  aicbhB = (S.ce == 1 && P.B.K == K_NS && S.B.K == K_BH) ? 1 : 0;

  out_hooks_remnant(S, P);
  if ((QS_flag == 1 || OUTPUT == 5) && (S.A.K == K_NS || S.B.K == K_NS)) S = aic_qs(S, P);
  if (OUTPUT == 501 && S.A.K == K_NS && S.B.K == K_NS && S.binary == 1) {
    out_nsns_line(fp_data0, S);
    S.endflag = END_NSNS;
    return 0;
  }
  if (OUTPUT == 7 && S.t > 1100) {
    out_data0_stars(S);
    S.endflag = END_TMAX;
    return 0;
  }
  out_hooks_step(S, P, L.Mdiss, L.tdiss);
  return 1;
}

// Mass accreted by overflow while a type-1 main-sequence star, and its fraction at the gap.
static void ms_accretion(star_rec& s, int mt, double dt) {
  if (mt == 1 && s.K == K_MS && s.dMimp < -1e-15) {
    s.Mmsacc = s.Mmsacc - s.dMimp * dt;
    if (s.flagmsacc == 0) {
      s.flagmsacc = 1;
      s.Mmsacc0 = s.M;
    }
  }
}
static void ms_accretion_fraction(star_rec& s) {
  if (s.K == K_HG && s.flagfmsacc == 0) {
    s.fmsacc = std::fabs(s.Mmsacc0) < 1e-10 ? 0 : s.Mmsacc / s.Mmsacc0;
    s.flagfmsacc = 1;
  }
}

// Low-mass type rules after the stages; returns 1 when one was applied (the first that holds).
static int low_mass_rules(sys_rec& S) {
  if (S.A.M < 0.08 && is_ms(S.A) == 1) {
    S.A.K = S.A.Mzams < 0.7 ? K_HWD : K_HEWD;
    return 1;
  }
  if (S.B.M < 0.08 && is_ms(S.B) == 1) {
    S.B.K = S.B.Mzams < 0.7 ? K_HWD : K_HEWD;
    return 1;
  }
  if (S.A.M < 0.35 && S.A.K == K_HEMS) {
    S.A.K = K_HEWD2;
    return 1;
  }
  if (S.B.M < 0.35 && S.B.K == K_HEMS) {
    S.B.K = K_HEWD2;
    return 1;
  }
  if ((is_wd(S.A) == 1 && S.A.M < 0.01) || (is_wd(S.B) == 1 && S.B.M < 0.01)) {
    S.flagmerge = 1;
    return 1;
  }
  return 0;
}

enum pass_end { PASS_NEXT = 1, PASS_STOP = 0 };

// One step of the system after the top of its pass: time step, both stars, bookkeeping, orbit,
// overflow, supernovae, common envelope, low-mass rules and the next rates. PASS_STOP ends it.
static int one_step(sys_rec& S, sys_rec& P, loop_state& L, int aicbhA, int aicbhB) {
  P = copy_binary(S);
  S.flagmtce = 0;
  S.flagmtmerge = 0;
  P.A.Mce = L.MceA0;
  P.B.Mce = L.MceB0;

  // Forced common envelope of star A at core helium burning, then the binary dissolved.
  if (OUTPUT == 903) {
    int go_on = 1;
    if (S.A.K == K_CHEB) {
      if (L.Mdiss == -2) {
        S.flagmtce = 1;
        S.a = 2 * (S.A.R + S.B.R);
        S = set_rl(S);
        L.Mdiss = -1;
      } else {
        go_on = 0;
      }
    }
    if (go_on == 1 && S.A.K >= K_HEMS && L.Mdiss == -1) {
      L.Mdiss = S.A.M;
      S.e = 0;
      S.binary = 0;
      S.a = 1e50;
      L.tdiss = S.t;
    }
  }
  S.A.kT = S.B.kT = 0;
  S.A.dMrad = S.B.dMrad = 0;

  S = choose_dt(S, L.dtkeep, L.nkeep);
  if (S.flagcoal == 1) return PASS_NEXT;
  if (!(S.dt > 0)) {
    // A step that is not a number would carry NaN into the stars and every record, a negative
    // one would run time backwards and a zero one repeat: the system is given up like one whose
    // orbit failed. (choose_dt has already reported a negative step.)
    if (S.dt != S.dt)
      err_line("error: time step is not a number in evolve_system: dta: %g, dtb: %g, %lld\n", S.A.dt, S.B.dt,
               iidd_old);
    else if (S.dt == 0)
      err_line("error: time step is zero in evolve_system: dta: %g, dtb: %g, %lld\n", S.A.dt, S.B.dt, iidd_old);
    S.flagmerge = 1;
    return PASS_STOP;
  }

  // Both stars over the step.
  S.tprev = S.t;
  S.A.tstar = S.B.tstar = S.t + S.dt;
  L.Asave = S.A;
  L.Bsave = S.B;
  P.tprev = S.t;
  S = step_stars(S, 0);
  if (S.A.K != P.A.K || S.B.K != P.B.K) S = nudge_stars(S, 0);

  S.t = S.t + S.dt;
  if (S.A.K >= 0 && S.A.K <= 9) S.A.tph[tph_slot(S.A.K)] = S.t;
  if (S.B.K >= 0 && S.B.K <= 9) S.B.tph[tph_slot(S.B.K)] = S.t;
  if (SS == 2 || SS == 3 || SS == 4 || SS == 5) {
    if (S.A.K <= K_TPAGB) S.A = teff_floor(S.A);
    if (S.B.K <= K_TPAGB) S.B = teff_floor(S.B);
  }
  ms_accretion(S.A, S.mt, S.dt);
  ms_accretion(S.B, S.mt, S.dt);
  ms_accretion_fraction(S.A);
  ms_accretion_fraction(S.B);

  // Per-step bookkeeping.
  S = mark_hestar_orbit(P, S);
  S = check_pisn(S);
  if (S.endflag == END_STOP) return PASS_STOP;
  warn_rjump(P, S);
  S = set_bhspin(P, S);
  S = reset_wd_mark(P, S);
  if (S.ce == 1) S = add_hist(S, "%d-%d) ", S.A.K, S.B.K);
  S = aic_ns(P, S);
  if ((P.A.K == K_NS && S.A.K == K_BH) || aicbhA == 1) S = add_hist(S, "AICBH1 ");
  if ((P.B.K == K_NS && S.B.K == K_BH) || aicbhB == 1) S = add_hist(S, "AICBH2 ");
  S = mark_massless(P, S);
  if (S.binary == 0) {
    S.A.dMmt = S.B.dMmt = 0;
    S.flagmtce = 0;
    S.flagmtmerge = 0;
    S.ce = 0;
    S.mttype = MT_UNSTABLE;
    S.mt = 0;
  }
  if (S.A.K == K_MASSLESS && S.B.K == K_MASSLESS) {
    S.flagmerge = 1;
    return PASS_STOP;
  }
  S = wind_rates(P, S);
  S = set_rf(P, S);
  S = zero_co_spin(S);
  if (runmode == 1) print_str_debug(S, P);
  S = check_contact(S, P, L.snoutcome);
  if (S.endflag == END_STOP) return PASS_NEXT;
  S = mark_wd_time(S);

  // Orbit and spins over the step, overflow and the double compact object.
  if (S.binary == 1) {
    const double J0 = jtot(S);
    if (runmode == 1) {
      if (S.A.dMmt > 1e-10)
        std::printf("RR MT1: dM_trans=%g [Msun/yr], dM_acc=%g [Msun/yr], mt type: %d\n", S.A.dMmt * 1e-6,
                    S.B.dMmt * 1e-6, S.mttype);
      if (S.B.dMmt > 1e-10)
        std::printf("RR MT2: dM_trans=%g [Msun/yr], dM_acc=%g [Msun/yr], mt type: %d\n", S.B.dMmt * 1e-6,
                    S.A.dMmt * 1e-6, S.mttype);
    }
    S = orb_change(S, P);
    // An orbit that is not a number is as impossible as a negative spin or e > 1.
    if (S.orbstat == ORB_FAIL || S.A.w < -1e-10 || S.B.w < -1e-10 || S.e > 1 || S.e < -1e-10 || is_nan(S.a) == 1 ||
        is_nan(S.e) == 1 || is_nan(S.A.w) == 1 || is_nan(S.B.w) == 1) {
      S.flagmerge = 1;
      err_line_nf("system not calculated properly: skip it: iidd: %lld", iidd_old);
      return PASS_STOP;
    }
    S.dtJ = 0;
    const double J1 = jtot(S);
    if (S.orbstat != ORB_NOSYNC && L.nretry < 4 && S.t - S.dt > 1e-10 && S.ce == 0 && S.mt == 0 && S.sn == 0 &&
        S.A.K == P.A.K && S.B.K == P.B.K && std::fabs(J1 - J0) > 0.01 * std::fabs(J0)) {
      S = restore_step(S, P, L.Asave, L.Bsave);
      S.dtJ = S.dt / 5;
      L.nretry = L.nretry + 1;
      S = set_rl(S);
      return PASS_NEXT;
    }
    if (L.nretry == 4)
      err_line("error: problem with keeping del(Jtot) small: %g, %lld\n", std::fabs(J1 - J0) / std::fabs(J0),
               iidd_old);
    L.nretry = 0;
    S = set_rl(S);
    S = rlof_circ_sync(S);
    S = unstable_outcome(S, static_cast<double>(S.orbstat));
    S = limit_spin(S);
    P.A.dMmt = S.A.dMmt;
    P.B.dMmt = S.B.dMmt;
    S.A.dMmt = S.B.dMmt = 0;
    S.mt = 0;
    S = clear_rlof_marks(S);
    P.mttype = S.mttype;
    S.mttype = MT_UNSTABLE;
    S.dMtran = dMtran_bin(S);
    S = rlof_dispatch(P, S);
    if (S.endflag == END_STOP) return PASS_STOP;
    if (OUTPUT == 3 && S.flagdco == 0 && S.A.flagsn == 1 && S.B.flagsn == 1 && is_nsbh(S.A) == 1 &&
        is_nsbh(S.B) == 1) {
      S.flagdco = 1;
      out_dco_block(fp_data0, S, snA_pre, snA_post, snB_pre, snB_post);
      if (fp_data0 != nullptr) std::fflush(fp_data0);
    }
    S = accretion_compact(P, S);
    out_xray_lines(P, S);
  }
  S = sn_dispatch(P, S, snA_pre, snA_post, snB_pre, snB_post, L.snoutcome);
  if (S.sn != 1 && S.binary == 1) S = ce_dispatch(S, L.MceA0, L.MceB0);
  S = set_rl(S);
  if (runmode == 1) {
    std::printf("END: a: %g, e: %f, wa: %g, wb: %g, Ma: %g, Mb: %f, Ka: %d, Kb: %d\n\n", S.a, S.e, S.A.w, S.B.w,
                S.A.M, S.B.M, S.A.K, S.B.K);
    std::fflush(nullptr);
  }

  // Low-mass types; otherwise the imposed rates of the next step.
  if (low_mass_rules(S) == 1) return PASS_NEXT;
  if (S.binary == 1) {
    if (std::fabs(S.A.dMmt) > 1e-10 || std::fabs(S.B.dMmt) > 1e-10) {
      S.A.dMimp = S.A.dMmt;
      S.B.dMimp = S.B.dMmt;
    } else if (S.ce == 1) {
      S.A.dMimp = S.B.dMimp = 0;
    } else {
      S.A = dMwindf(S.A, S.B, S, S.flagmtce, S.flagmtmerge);
      S.B = dMwindf(S.B, S.A, S, S.flagmtce, S.flagmtmerge);
    }
  } else {
    S.A.dMimp = S.B.dMimp = 0;
  }
  if (OUTPUT == 8 && S.binary == 1 && (S.A.K == K_BH || S.B.K == K_BH)) out_bh_line(fp_data1, S);
  return PASS_NEXT;
}

// Passes in a row whose time did not advance after which the system is given up (a step of
// zero length, or one lost in rounding, would otherwise repeat for ever).
static constexpr int MAX_STALL = 1000;

sys_pair evolve_system(sys_rec S, sys_rec P, double t_end) {
  loop_state L;
  L.nretry = 0;
  L.dtkeep = 0;
  L.nkeep = 0;
  L.Asave = S.A;
  L.Bsave = S.B;
  L.snoutcome = 0;
  L.MceA0 = 0;
  L.MceB0 = 0;
  L.Mdiss = -2;
  L.tdiss = -1;
  if (!(t_end > S.t)) return copy_pair(S, P);
  int nstall = 0;
  for (;;) {
    const double t_top = S.t;
    int aicbhA = 0, aicbhB = 0;
    if (top_of_pass(S, P, L, aicbhA, aicbhB) == 0) break;
    if (one_step(S, P, L, aicbhA, aicbhB) == PASS_STOP) break;
    if (!(t_end > S.t)) break;
    nstall = (S.t > t_top) ? 0 : nstall + 1;
    if (nstall >= MAX_STALL) {
      err_line("error: time does not advance in evolve_system: t: %g, dt: %g, %lld\n", S.t, S.dt, iidd_old);
      break;
    }
  }
  return copy_pair(S, P);
}
