// Asymptotic giant branch: core mass and luminosity at its base, its radius, the carbon-oxygen
// core on the early branch (helium burning, A_He), the core on the thermally pulsing branch
// (A_H,He) after the second dredge-up and with third dredge-up, and the supernova core mass.
// Pure functions of the mass, the age, ZZ, zconst (b1..b3, b29..b38, b51..b57) and MCh.
#include "numerics/interp.h"
#include "star/agb.h"
#include "star/agb_detail.h"

#include <algorithm>
#include <cmath>

#include "numerics/powmemo.h"
#include "run/params.h"
#include "star/cheb.h"
#include "star/fmemo.h"
#include "star/giant.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

namespace {

inline double b(int n) { return zcoef_gb[n]; }

// Base-of-AGB luminosity of the non-degenerate (high-mass) form.
double Lbagb_hi(double m) {
  return (b(31) + b(32) * powm(m, b(33) + 1.8)) / (b(34) + powm(m, b(33)));
}

}  // namespace

cgrowth eagb_law(double M) { return growth_law(M, AHef(), tbagbf(M), Lbagbf(M)); }

cgrowth tp_law(double M) {
  // t_DU on the early law (tduf) with L_DU (Lduf), the early law built once.
  const cgrowth ge = eagb_law(M);
  const double McDU = Mcduf(M);
  const double LDU = std::min(ge.B * powm(McDU, ge.q), ge.D * powm(McDU, ge.p));
  const cg_times c = cg_times_of(ge);
  const double tDU = cg_age_L(ge, c.t1, c.t2, LDU);
  return growth_law(M, AHHef(), tDU, LDU);
}

// t_inf,2 of the pulsing branch: a star already beyond Lx at the dredge-up starts on the q law
// at t_DU from L_DU.
double tp_tinf2(const cgrowth& g, double tx) {
  double T, Ls;
  if (g.Lx >= g.L0) {
    T = tx;
    Ls = g.Lx;
  } else {
    T = g.t0;
    Ls = g.L0;
  }
  return T + powm(g.B / Ls, (g.q - 1) / g.q) / ((g.q - 1) * g.A * g.B);
}

namespace {

// The two laws with their three times, as the giant and helium-giant laws have them; the
// pulsing branch takes its t_inf,2 from tp_tinf2.
inline __attribute__((always_inline)) cg_times eagb_times(double M) { return cg_times_of(eagb_law(M)); }

inline __attribute__((always_inline)) cg_times tp_times(double M) {
  cg_times c;
  c.g = tp_law(M);
  c.t1 = cg_tinf1(c.g);
  c.tx = cg_tx(c.g, c.t1);
  c.t2 = tp_tinf2(c.g, c.tx);
  return c;
}

}  // namespace

// ---- base of the branch ------------------------------------------------------------------

double Mcbagbf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  v = powm(b(36) * powm(M, b(37)) + b(38), 1.0 / 4.0);
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Lbagbf(double M) {
  if (M >= MHeF) return Lbagb_hi(M);
  const double Lhi = Lbagb_hi(MHeF);
  const double alpha3 = (b(29) * powm(MHeF, b(30)) - Lhi) / Lhi;
  return b(29) * powm(M, b(30)) / (1 + alpha3 * bp_exp(15 * (M - MHeF)));
}

double Ragbf(double M, double L) {
  double A, e;
  if (M <= MHeF - 0.2) {
    A = b(56) * M + b(57);
    e = b(3);
  } else if (M >= MHeF) {
    A = std::min(b(51) * powm(M, -b(52)), b(53) * powm(M, -b(54)));
    e = b(55) * b(3);
  } else {
    e = linint(MHeF - 0.2, b(3), MHeF, b(55) * b(3), M);
    A = linint(MHeF - 0.2, b(56) * (MHeF - 0.2) + b(57), MHeF,
               std::min(b(51) * powm(MHeF, -b(52)), b(53) * powm(MHeF, -b(54))), M);
  }
  const double R = A * (powm(L, b(1)) + b(2) * powm(L, e));
  if (R <= 0) return giant_radius_floor("Ragbf", R, M, L);
  return R;
}

double Ragb_bagbf(double M) { return Ragbf(M, Lbagbf(M)); }

double AHef() { return 8e-5; }
double AHHef() { return 1.27e-5; }

// ---- early branch ------------------------------------------------------------------------

double tinf1agbf(double M) { return cg_tinf1(eagb_law(M)); }

double txagbf(double M) {
  const cgrowth g = eagb_law(M);
  return cg_tx(g, cg_tinf1(g));
}

double tinf2agbf(double M) { return eagb_times(M).t2; }

double Mcagbf(double M, double t) {
  const cg_times c = eagb_times(M);
  return cg_Mc(c.g, c.t1, c.tx, c.t2, t);
}

double Leagbf(double M, double t) { return LMcgbf(M, Mcagbf(M, t)); }

// ---- second dredge-up and the pulsing branch ---------------------------------------------

double Mcduf(double M) {
  const double x = Mcbagbf(M);
  if (x <= 0.8) return x;
  return 0.44 * x + 0.448;
}

double Lduf(double M) {
  const double Mc = Mcduf(M);
  return std::min(Bgbf(M) * powm(Mc, qgbf(M)), Dgbf(M) * powm(Mc, pgbf(M)));
}

double tduf(double M) {
  const cg_times c = eagb_times(M);
  return cg_age_L(c.g, c.t1, c.t2, Lduf(M));
}

double tinf1tpf(double M) { return cg_tinf1(tp_law(M)); }

double txtpf(double M) {
  const cgrowth g = tp_law(M);
  return cg_tx(g, cg_tinf1(g));
}

double tinf2tpf(double M) { return tp_times(M).t2; }

double Mctpf(double M, double t) {
  const cg_times c = tp_times(M);
  return cg_Mc(c.g, c.t1, c.tx, c.t2, t);
}

double Ltpf(double M, double t) { return LMcgbf(M, Mctpf(M, t)); }

double lam3duf(double M) { return std::min(0.9, 0.3 + 0.001 * powm(M, 5)); }

double Mctp3duf(double M, double t) {
  const double McDU = Mcduf(M);
  return McDU + (1 - lam3duf(M)) * (Mctpf(M, t) - McDU);
}

// ---- supernova core mass and the two limiting masses -------------------------------------

double Mcsnf(double x, double y) { return std::max(std::max(MCh, 0.773 * x - 0.35), 1.05 * y); }

double Mupf() { return powm((bp_pow(1.6, 4) - b(38)) / b(36), 1 / b(37)); }

double Mecf() { return powm((bp_pow(2.25, 4) - b(38)) / b(36), 1 / b(37)); }
