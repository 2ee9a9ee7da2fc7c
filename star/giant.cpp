// Hertzsprung gap and first giant branch of hydrogen-rich stars: gap luminosity, radius and
// core, the core-mass-luminosity relation and its core-growth law, helium-ignition time and the
// core masses at the base of the giant branch and at ignition. Pure functions of the mass, the
// age, ZZ and zconst (coefficients a27..a32 and b1..b7); mass-only values are remembered within
// one star_evol call (star/fmemo.h).
#include "numerics/interp.h"
#include "star/giant.h"
#include "star/giant_detail.h"

#include <algorithm>
#include <cmath>

#include "numerics/powmemo.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/fmemo.h"
#include "star/mainseq.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

namespace {

inline double a(int n) { return zcoef_ms[n]; }
inline double b(int n) { return zcoef_gb[n]; }

// Fraction of the gap crossed at age t for the timescales of M.
double gap_tau(double M, double t) {
  const double tms = tmsf(M);
  return (t - tms) / (tbgbf(M) - tms);
}

// High-mass form of the core at the base of the giant branch and at ignition: the core grows
// as (C + 9.20925e-5 M^5.402216)^(1/4), C fixed by the core of the helium-flash mass at Lref,
// but stays below 0.95 of the core at the base of the AGB.
double Mc_high(double M, double Lref) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, Lref, v)) return v;
  const double C = powm(McLgbf(MHeF, Lref), 4) - 9.20925e-5 * powm(MHeF, 5.402216);
  v = std::min(0.95 * Mcbagbf(M), powm(C + 9.20925e-5 * powm(M, 5.402216), 1.0 / 4.0));
  fmemo_keep(memo, M, Lref, v);
  return v;
}

// The giant-branch law of M with its three times.
using gb_times = cg_times;
gb_times make_gb(double M) {
  static fmemo<gb_times, 2> memo;
  gb_times b;
  if (fmemo_find(memo, M, 0.0, b)) return b;
  b = cg_times_of(gb_law(M));
  fmemo_keep(memo, M, 0.0, b);
  return b;
}

// Giant-branch core mass at age t (step 4 of the law).
double gb_Mc_at(double M, double t) {
  const gb_times b = make_gb(M);
  return cg_Mc(b.g, b.t1, b.tx, b.t2, t);
}

}  // namespace

// Giant and AGB radius where their fits are not positive. Above Z ~ 0.0347 b2 is negative and
// the L^b3 term overtakes L^b1 at high luminosity (near 1300 Lsun at Z = 0.036). A star past
// the main sequence is not smaller than at its end (the gap track starts from R_TMS), so the
// terminal-main-sequence radius of the mass is taken, after an error line.
double giant_radius_floor(const char* fn, double R, double M, double L) {
  static long long said_gb = -1, said_agb = -1;
  if (first_in_system(fn[1] == 'a' ? &said_agb : &said_gb))
    err_line("error: in %s() radius %g not positive for M=%g L=%g Z=%g: R_TMS used, "
             "iidd_old: %lld\n",
             fn, R, M, L, ZZ, iidd_old);
  return Rtmsf(M);
}

// ---- core-mass-luminosity relation -------------------------------------------------------

double AHf(double M) {
  return powm(10.0, std::max(-4.8, std::min(-5.7 + 0.8 * M, -4.1 + 0.14 * M)));
}

double Bgbf(double M) { return std::max(3e4, 500 + 1.75e4 * powm(M, 0.6)); }

double Dgbf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  const double D0 = 5.37 + 0.135 * bp_log10(ZZ / 0.02);
  double d;
  if (M <= 2) {
    d = D0;
  } else if (M >= 2.5) {
    d = std::max(-1.0, std::max(0.975 * D0 - 0.18 * M, 0.5 * D0 - 0.06 * M));
  } else {
    d = linint(2, D0, 2.5, std::max(-1.0, std::max(0.975 * D0 - 0.18 * 2.5, 0.5 * D0 - 0.06 * 2.5)),
               M);
  }
  v = powm(10.0, d);
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double pgbf(double M) {
  if (M <= 2) return 6;
  if (M >= 2.5) return 5;
  return linint(2, 6, 2.5, 5, M);
}

double qgbf(double M) {
  if (M <= 2) return 3;
  if (M >= 2.5) return 2;
  return linint(2, 3, 2.5, 2, M);
}

double Mxgbf(double M) { return powm(Bgbf(M) / Dgbf(M), 1 / (pgbf(M) - qgbf(M))); }

double Lxgbf(double M) { return Dgbf(M) * powm(Mxgbf(M), pgbf(M)); }

double LMcgbf(double M, double Mc) {
  return std::min(Bgbf(M) * powm(Mc, qgbf(M)), Dgbf(M) * powm(Mc, pgbf(M)));
}
double LMcgbf2(double M, double Mc) { return LMcgbf(M, Mc); }
double LMcgbf3(double M, double Mc) { return LMcgbf(M, Mc); }

double McLgbf(double M, double L) {
  if (Lxgbf(M) >= L) return powm(L / Dgbf(M), 1 / pgbf(M));
  return powm(L / Bgbf(M), 1 / qgbf(M));
}
double McLgbf2(double M, double L) { return McLgbf(M, L); }
double McLgbf3(double M, double L) { return McLgbf(M, L); }

cgrowth growth_law(double M, double A, double t0, double L0) {
  cgrowth g;
  g.A = A;
  g.t0 = t0;
  g.L0 = L0;
  g.B = Bgbf(M);
  g.D = Dgbf(M);
  g.p = pgbf(M);
  g.q = qgbf(M);
  g.Mx = powm(g.B / g.D, 1 / (g.p - g.q));  // Mxgbf
  g.Lx = g.D * powm(g.Mx, g.p);             // Lxgbf
  return g;
}

cgrowth gb_law(double M) { return growth_law(M, AHf(M), tbgbf(M), Lbgbf(M)); }

// ---- giant branch ------------------------------------------------------------------------

double Lbgbf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  v = (a(27) * powm(M, a(31)) + a(28) * powm(M, 9.301992)) /
      (a(29) + a(30) * powm(M, 4.637345) + powm(M, a(32)));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Rgbf(double M, double L) {
  const double R = std::min(b(4) * powm(M, -b(5)), b(6) * powm(M, -b(7))) *
                   (powm(L, b(1)) + b(2) * powm(L, b(3)));
  if (R <= 0) return giant_radius_floor("Rgbf", R, M, L);
  return R;
}

double tinf1gbf(double M) { return make_gb(M).t1; }

double txgbf(double M) { return make_gb(M).tx; }

double tinf2gbf(double M) { return make_gb(M).t2; }

double Mcgbf(double M, double t) { return gb_Mc_at(M, t); }

double Lgbf(double M, double t) { return LMcgbf(M, Mcgbf(M, t)); }

double Mcrgbf(double M, double t) {
  if (M < MHeF) return gb_Mc_at(M, t);
  const double tB = tbgbf(M);
  const double tI = theif(M);
  const double McB = Mcbgbf(M);
  const double McI = Mcheif(M);
  if (tI - tB == 0) {
    // Above MFGB helium ignites at the end of the gap (t_HeI = t_BGB): the straight line has
    // no length; the core is the one at ignition.
    err_line("error: function Mcrgbf(M,t) called with t_HeI = t_BGB (M = %g): core at helium "
             "ignition used: iidd: %lld\n", M, iidd_old);
    return McI;
  }
  return McB + (McI - McB) * (t - tB) / (tI - tB);
}

double theif(double M) {
  if (M > MFGB) return tbgbf(M);
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  const gb_times b = make_gb(M);
  v = cg_age_L(b.g, b.t1, b.t2, Lheif(M));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Mcbgbf(double M) {
  if (M < MHeF) {
    static fmemo<double, 2> memo;
    double v;
    if (fmemo_find(memo, M, 0.0, v)) return v;
    v = Mcbgb_lowf(M);
    fmemo_keep(memo, M, 0.0, v);
    return v;
  }
  return Mc_high(M, Lbgbf(MHeF));
}

double Mcbgb_lowf(double M) {
  const gb_times b = make_gb(M);
  return cg_Mc(b.g, b.t1, b.tx, b.t2, b.g.t0);
}

void heignition(double M, double& tHeI, double& McHeI) {
  if (M < MHeF) {
    // Degenerate core: ignition on the giant branch, or, above MFGB (which lies below MHeF at
    // Z below about 3.7e-5), at its base as theif has it; the core is the giant-branch core then.
    struct ign {
      double t, Mc;
    };
    static fmemo<ign, 2> memo;
    ign v;
    if (fmemo_find(memo, M, 0.0, v)) {
      tHeI = v.t;
      McHeI = v.Mc;
      return;
    }
    const gb_times b = make_gb(M);
    tHeI = M > MFGB ? tbgbf(M) : cg_age_L(b.g, b.t1, b.t2, Lheif(M));
    McHeI = cg_Mc(b.g, b.t1, b.tx, b.t2, tHeI);
    fmemo_keep(memo, M, 0.0, ign{tHeI, McHeI});
    return;
  }
  tHeI = theif(M);
  McHeI = Mc_high(M, Lheif(MHeF));
}

double Mcheif(double M) {
  if (M < MHeF) {
    double tHeI, McHeI;
    heignition(M, tHeI, McHeI);
    return McHeI;
  }
  return Mc_high(M, Lheif(MHeF));
}

double Mcbgbf2(double M) {
  if (M <= MHeF) return McLgbf(M, Lbgbf(M));
  if (M <= MFGB) return Mcbgbf(M);
  return Mcheif(M);
}

// ---- Hertzsprung gap ---------------------------------------------------------------------

double thgf(double M) { return tbgbf(M) - tmsf(M); }

double Lehgf(double M) {
  if (M < MFGB) return Lbgbf(M);
  return Lheif(M);
}

double Lhgf(double M, double t) {
  const double Ltms = Ltmsf(M);
  return Ltms * powm(Lehgf(M) / Ltms, gap_tau(M, t));
}

double Rehgf(double M, double M0) {
  if (M0 <= MFGB) return Rgbf(M, Lbgbf(M0));
  const double LHeI = Lheif(M0);
  const double RmHe = Rminhef(M0);
  const double RA = Ragbf(M, LHeI);
  // No blue loop: the gap ends on the AGB track. Where tau_bl has no value (NaN) the
  // comparison fails and the blue-loop radius is taken.
  if (std::fabs(taublf(M0)) < 1e-10) return RA;
  if (M0 <= 12) return RmHe * powm(Rgbf(M, LHeI) / RmHe, bp_log(M0 / 12) / bp_log(MFGB / 12));
  return std::min(RA, RmHe);
}

double Rhgf(double M, double M0, double t) {
  const double Rtms = Rtmsf(M0);
  return Rtms * powm(Rehgf(M, M0) / Rtms, gap_tau(M0, t));
}

double Mchgf(double M, double t) {
  const double tau = gap_tau(M, t);
  const double M525 = powm(M, 5.25);
  return Mcbgbf2(M) * ((1.586 + M525) / (2.434 + 1.02 * M525) * (1 - tau) + tau);
}
