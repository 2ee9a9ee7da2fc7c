// The per-system evolution loop and its time step: each step's length from the stars' own
// steps, overflow and the inspiral of remnant pairs; the undoing of a step whose total angular
// momentum drifted; the single-system trace. Owns the loop-local state of one system.
#include "binary/binary.h"

#include <cmath>
#include <cstdio>

#include "binary/orbit.h"
#include "binary/roche.h"
#include "numerics/interp.h"
#include "numerics/random.h"
#include "run/log.h"

sys_rec choose_dt(sys_rec S, double& dtkeep, int& nkeep) {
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

// The fields a stepped star takes back from its copy made just before the step.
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
  std::printf("STR: Ra: %f, Rb: %f, RFa: %f, RFb: %f, Rla: %g, Rlb: %g\n", A.R, B.R, A.RF, B.RF, A.Rl, B.Rl);
  std::printf("STR: La: %g, Lb: %g\n", A.L, B.L);
  const double worb = worbf(S);
  const double wps = worb * std::pow(1.0 + S.e, 2.0) / std::pow(1.0 - S.e * S.e, 1.5);
  std::printf("STR: a: %g (per: %g min), e: %f, wa: %g, wb: %g, worb: %g, wps: %g\n", S.a, porb(S) * 1440.0, S.e,
              A.w, B.w, worb, wps);
  std::printf("STR: wbreaka: %g, wbreakb: %g\n", wkep(A.M, A.R), wkep(B.M, B.R));
  std::printf("STR: Va: %g, Vb: %f\n", A.w * A.R / 45342135.0, B.w * B.R / 45342135.0);
  std::printf("mt: %d, ce: %d, sn: %d, mttype: %d\n", S.mt, S.ce, S.sn, S.mttype);
  std::printf("OLD: Ma: %f, Mb: %f, Ra: %f, Rb: %f, Ka: %d, Kb: %d\n", P.A.M, P.B.M, P.A.R, P.B.R, P.A.K, P.B.K);
  std::printf("aspina: %.12f, aspinb: %.12f\n", A.aspin, B.aspin);
  std::fflush(nullptr);
}
