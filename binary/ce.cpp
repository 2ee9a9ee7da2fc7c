// Common envelope of one step: donor choice among the lobe-overfilling stars, giants stripped to
// their cores, the new orbit from the alpha-lambda energy balance (or the angular momentum carried
// off), accretion by a compact companion spiralling in. Reads the CE parameters, MHeF, runmode.
#include "binary/ce.h"
#include "binary/ce_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "binary/lambda.h"
#include "binary/roche.h"
#include "numerics/ode.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/cheb.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/phasestep.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

namespace {

// Giants with a core/envelope structure: gap, giant branch, core helium burning, AGB and the
// naked helium gap and giant branch.
bool ce_giant(int K) { return (K >= 2 && K <= 6) || K == 8 || K == 9; }

// The stripped-giant rule applied to the fields of one star record.
void strip(star_rec& s) {
  lost_env(s.M0, s.M, s.Mc, s.McHe, s.Mco, s.age, s.age0, s.dt, s.K, s.Kprev);
}

// A twentieth of what the inspiral would feed the companion, at most half the envelope.
double accreted_in_ce(double Mzams, double M, double Mc, double R, double M2, double a, int K, int K2) {
  const double dMb = 0.05 * bondi(Mzams, M, Mc, R, M2, a, K, K2);
  double dMacc = dMb;
  if (!(0.5 * (M - Mc) > dMb)) dMacc = 0.5 * (M - Mc);  // a gain that is not a number takes the cap too
  return dMacc;
}

}  // namespace

sys_rec ce_dispatch(const sys_rec& S, double& MceA0, double& MceB0) {
  MceA0 = S.A.Mce;
  MceB0 = S.B.Mce;
  const int ra = is_rlof(S.A);
  const int rb = is_rlof(S.B);
  if (ra == 1 && rb == 0 && S.flagmtce == 1) return do_CE(S, "A");
  if (rb == 1 && ra == 0 && S.flagmtce == 1) return do_CE(S, "B");
  if (ra == 1 && rb == 1) return do_CE(S, "AB");
  return S;
}

sys_rec do_CE(sys_rec S, const char* donorMark) {
  if (std::strcmp(donorMark, "A") == 0) {
    S = add_hist(S, "CE1(%d-%d;", S.A.K, S.B.K);
    S.ce = 1;
    S = interaction1(S.A, S.B, S);
    S.mttypeold = MT_CE1;
    if (runmode == 1) std::printf("RR CE1\n");
  } else if (std::strcmp(donorMark, "B") == 0) {
    S = add_hist(S, "CE2(%d-%d;", S.A.K, S.B.K);
    S.ce = 1;
    S = interaction1(S.B, S.A, S);
    const star_rec donor = S.A;  // the B slot takes star B back
    S.A = S.B;
    S.B = donor;
    S.mttypeold = MT_CE1;
    if (runmode == 1) std::printf("CE2\n");
  } else if (std::strcmp(donorMark, "AB") == 0) {
    S = add_hist(S, "CE12(%d-%d;", S.A.K, S.B.K);
    S.ce = 1;
    S = interaction2(S);
    S.mttypeold = MT_CE12;
    if (runmode == 1) std::printf("RR CE12\n");
  } else {
    err_line("Wrong donorMark in do_CE(): %s\n", donorMark);
  }
  return S;
}

sys_rec interaction1(star_rec donor, star_rec companion, sys_rec S) {
  sys_rec W = S;
  W.A = donor;
  W.B = companion;
  const int Kd = donor.K;
  const int Kc = companion.K;

  if (Kd == K_MASSLESS || Kc == K_MASSLESS) {
    err_line("error: in function interaction1() Ka or Kb equals 15!\n");
  } else if (Kd == K_MS0 || Kd == K_MS || Kd == K_HEMS) {
    W.flagmerge = 1;
  } else if (ce_giant(Kd)) {
    strip(W.A);
    if (ce_giant(Kc)) {
      strip(W.B);
      if (CE == 1)
        comm_env2(W.A.Mzams, W.A.M, W.A.Mc, W.A.R, Kd, W.B.Mzams, W.B.M, W.B.Mc, W.B.R, Kc, W.a);
      else if (CE == 2 || CE == 3) {
        orb_gamma_loss(W.A.M, W.A.Mc, W.B.M, W.B.Mc, W.a);
        if (W.a == 0.0) W.flagmerge = 1;  // no orbital angular momentum left: the cores merge
      }
    } else if (Kc == 0 || Kc == 1 || Kc == 7 || Kc == 10 || Kc == 11 || Kc == 12 || Kc == 16 || Kc == 17) {
      if (CE == 1) comm_env1(W.A.Mzams, W.A.M, W.A.Mc, W.A.R, Kd, W.B.M, W.a);
    } else if (Kc == K_NS || Kc == K_BH) {
      if (CE == 1) comm_env3d1(W.A.Mzams, W.A.M, W.A.Mc, W.A.R, W.B.M, W.a, Kd, W.B.K, W.B.Mce);
    } else {
      err_line_nf("error: in interaction1() unexpected Kb: %d accretor type\n", Kc);
    }
  } else if ((Kd >= 10 && Kd <= 14) || Kd == 16 || Kd == 17) {
    err_line("error: in interaction1() compact donor, Ka: %d, Kb: %d, %lld\n", Kd, Kc, iidd_old);
    W.flagcoal = 1;
  } else {
    err_line("error: in interaction1() unexpected types, Ka: %d, Kb: %d, %lld\n", Kd, Kc, iidd_old);
    W.flagcoal = 1;
  }
  return W;
}

sys_rec interaction2(sys_rec S) {
  const int Ka = S.A.K;
  const int Kb = S.B.K;
  if (Ka == K_MASSLESS || Kb == K_MASSLESS) {
    err_line("error: in function interaction2() Ka or Kb equals 15!\n");
  } else if (!ce_giant(Ka) || !ce_giant(Kb)) {
    S.flagmerge = 1;
    if (S.A.trem < 1e-10) S.A.trem = S.t;
    if (S.B.trem < 1e-10) S.B.trem = S.t;
  } else {
    strip(S.A);
    strip(S.B);
    if (CE == 1) comm_env2(S.A.Mzams, S.A.M, S.A.Mc, S.A.R, Ka, S.B.Mzams, S.B.M, S.B.Mc, S.B.R, Kb, S.a);
  }
  return S;
}

void lost_env(double M0, double M, double Mc, double& McHe, double Mco, double& age, double& age0, double& dt,
              int& K, int& Kprev) {
  (void)M;  // the mass is set by the energy prescription
  switch (K) {
    case K_HG:
    case K_RGB:
      if (Mc < 0.35) {
        K = K_HEWD;
        dt = 1e-6;
      } else if (M0 > MHeF) {
        K = K_HEMS;
        age = 0.0;
        age0 = 0.0;
        dt = phase_first_step(delms, themsf(Mc));
      } else {
        Kprev = K;
        K = K_REMNANT;
        dt = 1e-6;
      }
      break;
    case K_CHEB:
      // the naked helium star starts at the fraction of its life the helium burning had reached
      K = K_HEMS;
      {
        const double T = themsf(Mc);
        age0 = (age - theif(M0)) * T / thef(M0);
        age = 0.0;
        dt = step_to_phase_end(delms * T, std::max(T - age0, 1e-11), T);
      }
      break;
    case K_EAGB:
      K = K_HEHG;
      age0 = thegbf(McHe, Mco);
      age = 0.0;
      if (age0 <= txhegbf(Mc))
        dt = delrg * (tinf1hegbf(Mc) - age0);
      else
        dt = delrg * (tinf2hegbf(Mc) - age0);
      break;
    case K_TPAGB:
      K = K_REMNANT;
      Kprev = K_TPAGB;
      dt = 1e-6;
      break;
    case K_HEHG:
    case K_HEGB:
      Kprev = K;
      K = K_REMNANT;
      McHe = Mco;
      dt = 1e-6;
      break;
    default:
      err_line("error: in lost_env() encountered nonexistent K object's type\n");
      break;
  }
}

void comm_env1(double Mzams, double& M, double Mc, double R, int K, double M2, double& a) {
  const double lambda = lamf(Mzams, M, Mc, R, K);
  const double RL = roche_lobe(M2 / M, a);
  const double a_new = Mc * M2 * a / (M * M2 + 2.0 * M * (M - Mc) * a / (Alfa * lambda * RL));
  a = a_new;
  M = Mc;
}

void comm_env2(double Mzams1, double& M1, double Mc1, double R1, int K1, double Mzams2, double& M2, double Mc2,
               double R2, int K2, double& a) {
  const double lambda1 = lamf(Mzams1, M1, Mc1, R1, K1);
  const double lambda2 = lamf(Mzams2, M2, Mc2, R2, K2);
  const double RL1 = roche_lobe(M2 / M1, a);
  const double RL2 = roche_lobe(M1 / M2, a);
  const double a_new = Mc1 * Mc2 /
                       (2.0 * M1 * (M1 - Mc1) / (Alfa * lambda1 * RL1) + 2.0 * M2 * (M2 - Mc2) / (Alfa * lambda2 * RL2) +
                        M1 * M2 / a);
  a = a_new;
  M1 = Mc1;
  M2 = Mc2;
}

void orb_gamma_loss(double& M1, double Mc1, double& M2, double Mc2, double& a) {
  const double Mt = M1 + M2;
  const double Mn = Mc1 + Mc2;
  const double dM = Mt - Mn;
  const double f = 1.0 - Gamma * dM / Mt;
  const double q = M1 * M2 / (Mc1 * Mc2);
  double a_new = a * (f * f) * (Mn / Mt) * (q * q);
  // f is the fraction of the orbital angular momentum left; at or below 0 the envelopes carry off
  // all of it (squared, a negative f would widen the orbit instead): nothing is left of the orbit.
  if (f <= 0.0) a_new = 0.0;
  a = a_new;
  M1 = Mc1;
  M2 = Mc2;
}

void comm_env3d1(double Mzams, double& M, double Mc, double R, double& M2, double& a, int K, int& K2,
                 double& Mce) {
  if (K2 != K_NS && K2 != K_BH) err_line("error: wrong Kb: %d in comm_env3d1()\n", K2);
  const double lambda = lamf(Mzams, M, Mc, R, K);
  const double dMacc = accreted_in_ce(Mzams, M, Mc, R, M2, a, K, K2);
  const double RL = roche_lobe(M2 / M, a);
  const double M2f = M2 + dMacc;
  // only the envelope not accreted is unbound; the final orbit holds the grown companion
  const double a_new = Mc * M2f * a / (M * M2 + 2.0 * M * (M - Mc - dMacc) * a / (Alfa * lambda * RL));
  a = a_new;
  M = Mc;
  if (K2 == K_NS && M2f > Mmaxns) K2 = K_BH;
  Mce += M2f - M2;
  M2 = M2f;
}

double bondi(double Mzams, double M, double Mc, double R, double M2, double a, int K, int K2) {
  if (K2 != K_NS && K2 != K_BH) err_line("error: wrong Kb: %d in bondi()\n", K2);
  const double Menv = M - Mc;
  const double lambda = lamf(Mzams, M, Mc, R, K);
  const double k = Alfa * lambda;
  const double RL = roche_lobe(M2 / M, a);
  double y[3];  // y[1] = A, y[2] = m2
  y[0] = 0.0;
  y[1] = (2.0 * Menv + k * M2) / (2.0 * Menv / RL + k * M2 / a);
  y[2] = M2;
  int nok = 0, nbad = 0;
  const bondi_args args = {Mc, lambda};
  odeint(y, 2, M, Mc, 1e-6, Menv / 1000.0, 0.0, &nok, &nbad, bondi_derivs, rkqs, &args);
  const double dM2 = y[2] - M2;
  if (dM2 > Menv)
    err_line("error: bondi() accreted mass (%f) larger than envelope mass (%f) (%lld)\n", dM2, Menv, iidd_old);
  return dM2;
}

void bondi_derivs(double m, double* y, double* dydm, const void* args) {
  const double Mc = static_cast<const bondi_args*>(args)->Mc, lambda = static_cast<const bondi_args*>(args)->lambda;
  const double k = Alfa * lambda;
  const double A = y[1];
  const double m2 = y[2];
  const double D = Cd * (m2 + m) - m;
  const double dAdm = (2.0 * (2.0 * m - Mc) / k + m2 + m * m2 / D) /
                      ((2.0 * (m - Mc) / k + m2) * m / A + m * m * m2 / (D * A));
  dydm[1] = dAdm;
  dydm[2] = m2 * (1.0 - (m / A) * dAdm) / D;
}

void comm_env3d0(double Mzams, double& M, double Mc, double R, double& M2, double& a, int K, int& K2,
                 double& Mce) {
  if (K2 != K_NS && K2 != K_BH) err_line("error: wrong Kb: %d in comm_env3d0()\n", K2);
  const double lambda = lamf(Mzams, M, Mc, R, K);
  const double rL = roche_lobe(M2 / M, 1.0);
  const double o = 1.0 + 2.0 * (M - Mc) / (Alfa * lambda * M2 * rL);
  const double M2f = M2 * bp_pow(o, 1.0 / 6.0);
  if (K2 == K_NS && M2f > Mmaxns) K2 = K_BH;
  const double a_new = a * (Mc / M) * bp_pow(o, -5.0 / 6.0);
  a = a_new;
  M = Mc;
  Mce += M2f - M2;
  M2 = M2f;
}

void comm_env3d_acc(double Mzams, double& M, double Mc, double R, double& M2, double& a, int K, int& K2,
                    double& Mce) {
  double dMacc = 0.0;
  if (K2 == K_NS || K2 == K_BH) dMacc = accreted_in_ce(Mzams, M, Mc, R, M2, a, K, K2);
  const double dMlost = M - Mc - dMacc;
  const double M2f = M2 + dMacc;
  const double f = 1.0 - Gamma * dMlost / (M + M2);
  const double q = M * M2 / (Mc * M2f);
  double a_new = a * (f * f) * ((Mc + M2f) / (M + M2)) * (q * q);
  if (f <= 0.0) a_new = 0.0;  // all the orbital angular momentum carried off, as in orb_gamma_loss
  Mce += M2f - M2;
  if (K2 == K_NS && M2f > Mmaxns) K2 = K_BH;
  a = a_new;
  M = Mc;
  M2 = M2f;
}
