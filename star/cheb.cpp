// Core helium burning of hydrogen-rich stars: luminosity at ignition, minimum luminosity and
// radius, the zero-age horizontal branch, the burning lifetime and core mass, the blue loop,
// and the luminosity and radius through the phase. Pure functions of their arguments, ZZ and
// zconst (b9..b28, b39..b49); Rminhe_lowf, Rminhef2 and LRchebf read M0 from the module state.
#include "star/cheb.h"
#include "star/cheb_detail.h"

#include <algorithm>
#include <cmath>

#include "numerics/powmemo.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/fmemo.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

namespace {

inline double b(int n) { return zcoef_gb[n]; }

// Ignition luminosity of the non-degenerate (high-mass) form.
double Lhei_hi(double m) { return (b(11) + b(12) * powm(m, 3.8)) / (b(13) + m * m); }

// v clamped to [lo, hi]; a NaN stays NaN (the blue-loop fraction relies on it).
double clamp_nan(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Weight of the luminosity or radius exponent: v clamped to [0.4, 2.5].
double clampw(double v) { return clamp_nan(v, 0.4, 2.5); }

// (ln ratio)^(1/3) where the loop formulae take it without a guard. A ratio below 1 (outside
// the metallicities the fits were made for) has no real root: the term is taken as 0, as the
// guarded roots of the same formulae do, and an error line is written.
double root3_log(double ratio, double M0, double M) {
  const double lg = bp_log(ratio);
  if (!(lg >= 0)) {
    static long long said = -1;
    if (first_in_system(&said))
      err_line("error: function LRchebf(): logarithm of a radius ratio below 0 under a cube root, "
               "taken as 0: M0 = %g, M = %g: iidd: %lld\n", M0, M, iidd_old);
    return 0;
  }
  return powm(lg, 1.0 / 3.0);
}

// A radius that starts at R0 exp(A^3) for s = 0 and reaches Rx at s = 1.
double loopR(double Rx, double R0, double s, double A, double M0, double M) {
  return R0 * bp_exp(powm(std::fabs(root3_log(Rx / R0, M0, M) * s + (s - 1) * A), 3));
}

// num / den for a phase fraction; a zero den (a blue loop or pre-loop stretch of no length)
// gives the fraction fb, the end the text's structure implies, with an error line.
double phase_frac(double num, double den, double fb, double M0) {
  if (den == 0) {
    static long long said = -1;
    if (first_in_system(&said))
      err_line("error: function LRchebf(): stretch of core helium burning of zero length, fraction "
               "taken as %g: M0 = %g: iidd: %lld\n", fb, M0, iidd_old);
    return fb;
  }
  return num / den;
}

}  // namespace

// ---- ignition and minimum luminosity -----------------------------------------------------

double Lheif(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  if (M >= MHeF) {
    v = Lhei_hi(M);
  } else {
    const double Lhi = Lhei_hi(MHeF);
    const double alpha1 = (b(9) * powm(MHeF, b(10)) - Lhi) / Lhi;
    v = b(9) * powm(M, b(10)) / (1 + alpha1 * bp_exp(15 * (M - MHeF)));
  }
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Lminhef(double M) {
  const double c = (b(17) * b(16) - b(15)) / powm(MFGB, b(14) + 0.1) + b(16) / powm(MFGB, 0.1);
  const double L = Lheif(M) * (c * powm(M, b(14) + 0.1) + b(15)) / (powm(M, b(14)) + b(17));
  if (L <= 0) {
    // b16, the ratio L_minHe / L_HeI at MFGB, turns negative near Z = 0.05 and with it the
    // minimum luminosity of the more massive stars. The burning star is not fainter than its
    // bare helium core at ignition (the floor the horizontal branch tends to as its envelope
    // vanishes): L_ZHe(Mc,HeI) is used.
    static long long said = -1;
    if (first_in_system(&said))
      err_line("error: in Lminhef() luminosity %g not positive for M=%g Z=%g: L_ZHe(Mc,HeI) used, "
               "iidd_old: %lld\n",
               L, M, ZZ, iidd_old);
    return Lzhef(Mcheif(M));
  }
  return L;
}

double Rminhef(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  const double Mb25 = powm(M, b(25));  // enters twice
  v = (powm(b(24) * M, b(27)) * Mb25 + b(26) * M) / (Mb25 + b(28));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

// ---- zero-age horizontal branch ----------------------------------------------------------

double Lzahbf(double M, double Mc) {
  if (M <= MHeF) {
    const double mu = (M - Mc) / (MHeF - Mc);
    const double Lzhe = Lzhef(Mc);
    const double Lmin = Lminhef(MHeF);
    const double alpha2 = (b(18) + Lzhe - Lmin) / (Lmin - Lzhe);
    return Lzhe + (1 + b(20)) / (1 + b(20) * powm(mu, 1.647903)) * b(18) * powm(mu, b(19)) /
                      (1 + alpha2 * bp_exp(15 * (M - MHeF)));
  }
  if (M <= MFGB + 1e-10) return Lminhef(M);
  // No horizontal branch above MFGB; the minimum luminosity of the burning phase continues the
  // form used between MHeF and MFGB.
  err_line_nf("error: function Lzahbf(M,Mc) should not be called for HM stars\n");
  return Lminhef(M);
}

double Rzahbf(double M, double Mc) {
  const double mu = (M - Mc) / (MHeF - Mc);
  const double f = (1 + b(21)) * powm(mu, b(22)) / (1 + b(21) * powm(mu, b(23)));
  return (1 - f) * Rzhef(Mc) + f * Rgbf(M, Lzahbf(M, Mc));
}

double Rminhe_lowf(double M, double L) {
  const double Mcp = McLgbf(MHeF, Lbgbf(MHeF));
  return Rgbf(M, L) *
         powm(Rminhef(MHeF) / Rgbf(MHeF, Lzahbf(MHeF, Mcp)), modstate_M0() / MHeF);
}

double Rminhef2(double M) {
  const double M0 = modstate_M0();
  if (M0 <= MHeF) {
    const double McI = Mcheif(M0);
    return std::min(Rzahbf(M, McI), Rminhe_lowf(M, Lzahbf(M0, McI)));
  }
  if (M0 > MFGB) return Rehgf(M, M0);
  return std::min(Rgbf(M, Lzahbf(M0, Mcheif(M0))), Rminhef(M));
}

// ---- lifetime and core mass --------------------------------------------------------------

// t_He of M; below MHeF it needs the core at ignition Mc (Mcheif), unused above.
static double thef_given(double M, double Mc) {
  if (M >= MHeF) {
    const double M5 = powm(M, 5);  // enters twice
    return tbgbf(M) * (b(41) * powm(M, b(42)) + b(43) * M5) / (b(44) + M5);
  }
  const double mu = std::max(1e-12, (M - Mc) / (MHeF - Mc));
  const double tF = tbgbf(MHeF) * (b(41) * powm(MHeF, b(42)) + b(43) * powm(MHeF, 5)) /
                    (b(44) + powm(MHeF, 5));
  const double alpha4 = (tF - b(39)) / b(39);
  return (b(39) + (themsf(Mc) - b(39)) * powm(1 - mu, b(40))) *
         (1 + alpha4 * bp_exp(15 * (M - MHeF)));
}

double thef(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  v = thef_given(M, M >= MHeF ? 0 : Mcheif(M));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double tbagbf(double M) {
  double tHeI, McHeI;
  heignition(M, tHeI, McHeI);
  return tHeI + thef_given(M, McHeI);
}

double Mchebf(double M, double t) {
  double tHeI, McHeI;
  heignition(M, tHeI, McHeI);
  const double tau = (t - tHeI) / thef_given(M, McHeI);
  return (1 - tau) * McHeI + tau * Mcbagbf(M);
}

// ---- blue loop ---------------------------------------------------------------------------

// NaN where R_mHe is not below R_AGB at ignition (a non-integral power of a negative number);
// callers rely on it.
double fblf(double M) {
  return powm(M, b(48)) * powm(1 - Rminhef(M) / Ragbf(M, Lheif(M)), b(49));
}

double taublf(double M) {
  if (M < MHeF) return 1;
  double v;
  if (M <= MFGB) {
    const double r = MHeF / MFGB;
    const double x = M / MFGB;
    v = b(45) * powm(x, 0.4805428) +
        (1 - b(45) * powm(r, 0.4805428)) * powm(std::max(bp_log10(x) / bp_log10(r), 1e-12), b(46));
  } else {
    v = (1 - b(47)) * fblf(M) / fblf(MFGB);
  }
  return clamp_nan(v, 0, 1);
}

// ---- luminosity and radius through the phase ---------------------------------------------

int LRchebf(double M, double t, double& R, double& L, double& Mc) {
  const double M0 = modstate_M0();
  double tHeI, McHeI;
  heignition(M0, tHeI, McHeI);
  const double tHe = thef_given(M0, McHeI);
  const double tau = (t - tHeI) / tHe;
  Mc = (1 - tau) * McHeI + tau * Mcbagbf(M0);  // Mchebf(M0, t)
  if (McHeI > M0 || M < McHeI || Mc > M0 || M < Mc) return 1;

  if (M0 <= MHeF) {
    const double LZA = Lzahbf(M0, McLgbf(M0, Lheif(M0)));
    const double LBA = Lbagbf(M0);
    const double RZA = Rzahbf(M, Mc);
    const double Rm = Rminhe_lowf(M, LZA);
    const double w = clampw(Rm / RZA);
    const double A = RZA > Rm ? powm(bp_log(RZA / Rm), 1.0 / 3.0) : 0;
    const double R0 = std::min(RZA, Rm);
    R = loopR(Ragbf(M, LBA), R0, tau, A, M0, M);
    L = LZA * powm(LBA / LZA, powm(tau, w));
  } else if (M0 > MFGB) {
    const double taubl = taublf(M0);
    const double tend = tHeI + taubl * tHe;
    const double LH = Lheif(M0);
    const double Rx = std::min(Rminhef(M0), Ragbf(M, LH));
    const double Ry =
        M0 <= 12 ? Rx * powm(Rgbf(M, LH) / Rx, bp_log(M0 / 12) / bp_log(MFGB / 12)) : Rx;
    const double w = clampw(Rx / Ry);
    const double LBA = Lbagbf(M0);
    L = LH * powm(LBA / LH, powm(tau, w));
    // Where tau_bl has no value (NaN) the test fails and the star stays on the AGB track.
    if (t < tend) {
      const double Le = LH * powm(LBA / LH, powm(taubl, w));
      const double F = Ry != Rx ? root3_log(Ry / Rx, M0, M) : 0;
      const double s = phase_frac(t - tHeI, taubl * tHe, 0, M0);
      R = loopR(Ragbf(M, Le), Rx, s, F, M0, M);
    } else {
      R = Ragbf(M, L);
    }
  } else {
    const double taubl = taublf(M0);
    const double ts = tHeI + (1 - taubl) * tHe;
    const double Lm = Lzahbf(M0, Mc);
    if (t < ts) {
      const double f = phase_frac(ts - t, (1 - taubl) * tHe, 1, M0);
      L = Lm * powm(Lheif(M0) / Lm, powm(f, 3));
      R = Rgbf(M, L);
    } else {
      const double Rg = Rgbf(M, Lm);
      const double Rh = Rminhef(M);
      const double w = clampw(Rh / Rg);
      const double D = Rg > Rh ? powm(bp_log(Rg / Rh), 1.0 / 3.0) : 0;
      const double R0 = std::min(Rg, Rh);
      // A blue loop of no length (tau_bl = 0, e.g. near MFGB at Z about 0.036 and above) is over
      // as soon as it starts: s = 1, the base of the AGB.
      const double s = phase_frac(t - ts, taubl * tHe, 1, M0);
      const double LBA = Lbagbf(M0);
      R = loopR(Ragbf(M, LBA), R0, s, D, M0, M);
      L = Lm * powm(LBA / Lm, powm(s, w));
    }
  }
  return 0;
}
