// Zero-age luminosity and radius (quartics in zeta evaluated at each call), the timescales of
// the main sequence with its hook, and luminosity and radius at any main-sequence age, built on
// the coefficients a1..a81 and Mhook of zconst. Pure functions of their arguments, ZZ and zconst.
#include "star/mainseq.h"

#include <algorithm>
#include <cmath>

#include "numerics/interp.h"
#include "numerics/powmemo.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/fmemo.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

namespace {

// Zero-age luminosity: quartics in zeta of c5.5, c11 (numerator) and c0, c5, c7, c8, c9.5.
constexpr double LZ_COEF[7][5] = {
    {0.3970417, -0.32913574, 0.34776688, 0.37470851, 0.09011915},    // c5.5
    {8.527626, -24.41225973, 56.43597107, 37.06152575, 5.4562406},   // c11
    {0.00025546, -0.00123461, -0.00023246, 0.00045519, 0.00016176},  // c0
    {5.432889, -8.62157806, 13.44202049, 14.51584135, 3.39793084},   // c5
    {5.563579, -10.32345224, 19.4432298, 18.97361347, 4.16903097},   // c7
    {0.7886606, -2.90870942, 6.54713531, 4.05606657, 0.53287322},    // c8
    {0.00586685, -0.01704237, 0.03872348, 0.02570041, 0.00383376},   // c9.5
};

// Zero-age radius: quartics in zeta of d2.5, d6.5, d11, d19, d19.5 (numerator) and e0, e2,
// e8.5, e19.5 (denominator, which also holds M^18.5 with coefficient 1).
constexpr double RZ_COEF[9][5] = {
    {1.715359, 0.62246212, -0.92557761, -1.16996966, -0.30631491},     // d2.5
    {6.597788, -0.42450044, -12.13339427, -10.73509484, -2.51487077},  // d6.5
    {10.08855, -7.11727086, -31.67119479, -24.24848322, -5.33608972},  // d11
    {1.012495, 0.3269969, -0.00923418, -0.03876858, -0.0041275},       // d19
    {0.07490166, 0.02410413, 0.07233664, 0.03040467, 0.00197741},      // d19.5
    {0.01077422, 0, 0, 0, 0},                                          // e0
    {3.082234, 0.9447205, -2.15200882, -2.49219496, -0.63848738},      // e2
    {17.84778, -7.4534569, -48.96066856, -40.05386135, -9.09331816},   // e8.5
    {0.00022582, -0.00186899, 0.00388783, 0.00142402, -0.00007671},    // e19.5
};

double quartic(const double* c, double z) {
  const double z2 = z * z, z3 = z2 * z, z4 = z3 * z;
  return c[0] + c[1] * z + c[2] * z2 + c[3] * z3 + c[4] * z4;
}

double zeta_of_Z() { return bp_log10(ZZ / 0.02); }

// x clamped to [lo, hi]: max(lo, min(hi, x)).
double clamp_to(double x, double lo, double hi) { return std::max(lo, std::min(hi, x)); }

// Radius at the end of the main sequence below and above the switch mass a17.
double Rtms_lo(const double* a, double m) {
  return (a[18] + a[19] * powm(m, a[21])) / (a[20] + powm(m, a[22]));
}
double Rtms_hi(const double* a, double m) {
  return (-0.08672073 * powm(m, 3.0) + a[23] * powm(m, a[26]) +
          a[24] * powm(m, a[26] + 1.5)) /
         (a[25] + powm(m, 5.0));
}

// Hook term of the luminosity, DeltaL(M).
double hook_L(const double* a, double M) {
  if (M <= Mhook) return 0.0;
  if (M < a[33]) {
    const double B = std::min(a[34] / powm(a[33], a[35]), a[36] / powm(a[33], a[37]));
    return B * powm((M - Mhook) / (a[33] - Mhook), 0.4);
  }
  return std::min(a[34] / powm(M, a[35]), a[36] / powm(M, a[37]));
}

double alphaL_fit(const double* a, double m) {
  return (a[45] + a[46] * powm(m, a[48])) / (powm(m, 0.4) + a[47] * powm(m, 1.9));
}

// Slope alpha_L(M) of the luminosity, in pieces joined at 0.5, 0.7, a52, a53 and 2.
double alpha_L(const double* a, double M) {
  if (M < 0.5) return a[49];
  if (M < 0.7) return a[49] + 5.0 * (0.3 - a[49]) * (M - 0.5);
  if (M < a[52]) return 0.3 + (a[50] - 0.3) * (M - 0.7) / (a[52] - 0.7);
  if (M < a[53]) return a[50] + (a[51] - a[50]) * (M - a[52]) / (a[53] - a[52]);
  if (M < 2.0) return a[51] + (alphaL_fit(a, 2.0) - a[51]) * (M - a[53]) / (2.0 - a[53]);
  return alphaL_fit(a, M);
}

double beta_L(const double* a, double M) {
  double beta = std::max(0.0, a[54] - a[55] * powm(M, a[56]));
  if (M > a[57] && beta > 0.0) {
    const double B = std::max(0.0, a[54] - a[55] * powm(a[57], a[56]));
    beta = std::max(0.0, B - 10.0 * (M - a[57]) * B);
  }
  return beta;
}

double eta_L(double M) {
  if (ZZ <= 0.0009 && M > 1.0) {
    if (M >= 1.1) return 20.0;
    return linint(1.0, 10.0, 1.1, 20.0, M);
  }
  return 10.0;
}

double hookR_fit(const double* a, double m) {
  return (a[38] + a[39] * powm(m, 3.5)) / (a[40] * powm(m, 3.0) + powm(m, a[41])) - 1.0;
}

// Hook term of the radius, DeltaR(M).
double hook_R(const double* a, double M) {
  if (M <= Mhook) return 0.0;
  if (M <= a[42]) return a[43] * powm((M - Mhook) / (a[42] - Mhook), 0.5);
  if (M < 2.0)
    return a[43] + (hookR_fit(a, 2.0) - a[43]) * powm((M - a[42]) / (2.0 - a[42]), a[44]);
  return hookR_fit(a, M);
}

double alphaR_fit(const double* a, double m) {
  return a[58] * powm(m, a[60]) / (a[59] + powm(m, a[61]));
}

// Slope alpha_R(M) of the radius, in pieces joined at 0.5, 0.65, a68, a66 and a67.
double alpha_R(const double* a, double M) {
  if (M < 0.5) return a[62];
  if (M < 0.65) return a[62] + (a[63] - a[62]) * (M - 0.5) / 0.15;
  if (M < a[68]) return a[63] + (a[64] - a[63]) * (M - 0.65) / (a[68] - 0.65);
  if (M < a[66]) return a[64] + (alphaR_fit(a, a[66]) - a[64]) * (M - a[68]) / (a[66] - a[68]);
  if (M <= a[67]) return alphaR_fit(a, M);
  return alphaR_fit(a, a[67]) + a[65] * (M - a[67]);
}

// Also taken at the fixed masses 2 and 16, where the compiler evaluates m^3.5 itself.
double betaR_fit(const double* a, double m) {
  return a[69] * bp_pow(m, 3.5) / (a[70] + powm(m, a[71]));
}

// beta_R(M) = beta' - 1. The first ramp is divided by a74 - 1.06 (not a74 - 1), as fitted.
double beta_R(const double* a, double M) {
  double b;
  if (M <= 1.0)
    b = 1.06;
  else if (M < a[74])
    b = 1.06 + (a[72] - 1.06) * (M - 1.0) / (a[74] - 1.06);
  else if (M < 2.0)
    b = a[72] + (betaR_fit(a, 2.0) - a[72]) * (M - a[74]) / (2.0 - a[74]);
  else if (M <= 16.0)
    b = betaR_fit(a, M);
  else
    b = betaR_fit(a, 16.0) + a[73] * (M - 16.0);
  return b - 1.0;
}

// (M - a78)^a79 of the low-mass gamma term. a79 is exactly 2 wherever a78 is positive, except in
// a narrow band of Z near 0.003 where it lies just above 2 and the power of M - a78 < 0 has no
// real value; there the even-power value |M - a78|^a79 (its continuous extension) is used.
double gamma_pow(const double* a, double M) {
  const double d = M - a[78];
  if (d < 0.0 && a[79] != std::floor(a[79])) {
    static long long said = -1;
    if (first_in_system(&said))
      err_line("error: in Rmsf() (M-a78)^a79 undefined for M=%g a78=%g a79=%.10g: |M-a78| used, "
               "iidd_old: %lld\n",
               M, a[78], a[79], iidd_old);
    return powm(-d, a[79]);
  }
  return powm(d, a[79]);
}

double gamma_R(const double* a, double M) {
  const double B = a[76] + a[77] * powm(1.0 - a[78], a[79]);
  if (M <= 1.0) return a[76] + a[77] * gamma_pow(a, M);
  if (M <= a[75]) return B + (a[80] - B) * powm((M - 1.0) / (a[75] - 1.0), a[81]);
  if (M <= a[75] + 0.1) {
    const double C = a[75] > 1.0 ? a[80] : B;
    return C - 10.0 * (M - a[75]) * C;
  }
  return 0.0;
}

}  // namespace

double Lzamsf(double M) {
  const double z = zeta_of_Z();
  const double c55 = quartic(LZ_COEF[0], z), c11 = quartic(LZ_COEF[1], z);
  const double c0 = quartic(LZ_COEF[2], z), c5 = quartic(LZ_COEF[3], z);
  const double c7 = quartic(LZ_COEF[4], z), c8 = quartic(LZ_COEF[5], z);
  const double c95 = quartic(LZ_COEF[6], z);
  const double num = c55 * powm(M, 5.5) + c11 * powm(M, 11.0);
  const double den = c0 + powm(M, 3.0) + c5 * powm(M, 5.0) + c7 * powm(M, 7.0) +
                     c8 * powm(M, 8.0) + c95 * powm(M, 9.5);
  if (den > 0.0 || num == 0.0) return num / den;
  // Above Z ~ 0.033 the constant term c0 turns negative and the denominator vanishes at a very
  // small mass; below that mass the constant term is taken at its floor 0. (A zero numerator,
  // M = 0, keeps its zero luminosity.)
  static long long said = -1;
  if (first_in_system(&said))
    err_line("error: in Lzamsf() denominator not positive for M=%g Z=%g: constant term c0=%g "
             "dropped, iidd_old: %lld\n",
             M, ZZ, c0, iidd_old);
  return num / (den - c0);
}

double Rzamsf(double M) {
  const double z = zeta_of_Z();
  const double d25 = quartic(RZ_COEF[0], z), d65 = quartic(RZ_COEF[1], z);
  const double d11 = quartic(RZ_COEF[2], z), d19 = quartic(RZ_COEF[3], z);
  const double d195 = quartic(RZ_COEF[4], z);
  const double e0 = quartic(RZ_COEF[5], z), e2 = quartic(RZ_COEF[6], z);
  const double e85 = quartic(RZ_COEF[7], z), e195 = quartic(RZ_COEF[8], z);
  return (d25 * powm(M, 2.5) + d65 * powm(M, 6.5) + d11 * powm(M, 11.0) +
          d19 * powm(M, 19.0) + d195 * powm(M, 19.5)) /
         (e0 + e2 * bp_pow(M, 2.0) + e85 * powm(M, 8.5) + powm(M, 18.5) +
          e195 * powm(M, 19.5));
}

double tbgbf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  const double* a = zcoef_ms;
  v = (a[1] + a[2] * powm(M, 4.0) + a[3] * powm(M, 5.5) + powm(M, 7.0)) /
      (a[4] * bp_pow(M, 2.0) + a[5] * powm(M, 7.0));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

namespace {

// t_hook / t_BGB.
double hook_mu(const double* a, double M) {
  return std::max(0.5, 1.0 - 0.01 * std::max(a[6] / powm(M, a[7]),
                                             a[8] + a[9] / powm(M, a[10])));
}

// t_hook and t_MS from one evaluation of t_BGB (the same values thookf and tmsf return).
struct ms_pair {
  double th, tMS;
};
void ms_times(double M, double& th, double& tMS) {
  static fmemo<ms_pair, 2> memo;
  ms_pair v;
  if (fmemo_find(memo, M, 0.0, v)) {
    th = v.th;
    tMS = v.tMS;
    return;
  }
  const double tb = tbgbf(M);
  th = hook_mu(zcoef_ms, M) * tb;
  const double x = clamp_to(0.95 - 0.03 * (zeta_of_Z() + 0.30103), 0.95, 0.99);
  tMS = std::max(th, x * tb);
  fmemo_keep(memo, M, 0.0, ms_pair{th, tMS});
}

// R_TMS(M) with R_ZAMS(M) already known, or RZ < 0 when not yet computed (it enters only
// below 0.5 Msun and in the fallback).
double Rtms_of(double M, double RZ) {
  const double* a = zcoef_ms;
  double R;
  if (M <= a[17])
    R = Rtms_lo(a, M);
  else if (M >= a[17] + 0.1)
    R = Rtms_hi(a, M);
  else
    R = linint(a[17], Rtms_lo(a, a[17]), a[17] + 0.1, Rtms_hi(a, a[17] + 0.1), M);
  if (M < 0.5) {
    const double floor = 1.5 * RZ;
    if (R < floor) R = floor;
  }
  if (R <= 0.0) {
    // Near Z = 1e-4 the negative a24 term of the high-mass form wins above ~240 Msun (merger
    // products) and the radius turns negative; the low-mass floor 1.5 R_ZAMS is used instead.
    if (RZ < 0.0) RZ = Rzamsf(M);
    static long long said = -1;
    if (first_in_system(&said))
      err_line("error: in Rtmsf() radius %g not positive for M=%g Z=%g: 1.5 R_ZAMS used, "
               "iidd_old: %lld\n",
               R, M, ZZ, iidd_old);
    R = 1.5 * RZ;
  }
  return R;
}

}  // namespace

double thookf(double M) { return hook_mu(zcoef_ms, M) * tbgbf(M); }

double tmsf(double M) {
  double th, tMS;
  ms_times(M, th, tMS);
  return tMS;
}

double Ltmsf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  const double* a = zcoef_ms;
  v = (a[11] * powm(M, 3.0) + a[12] * powm(M, 4.0) + a[13] * powm(M, a[16] + 1.8)) /
      (a[14] + a[15] * powm(M, 5.0) + powm(M, a[16]));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Rtmsf(double M) { return Rtms_of(M, M < 0.5 ? Rzamsf(M) : -1.0); }

double Lmsf(double M, double t) {
  const double* a = zcoef_ms;
  const double LZ = Lzamsf(M), LT = Ltmsf(M);
  double th, tMS;
  ms_times(M, th, tMS);
  const double tau = t / tMS;
  const double tau1 = std::min(1.0, t / th);
  const double tau2 = clamp_to((t - 0.99 * th) / (0.01 * th), 0.0, 1.0);
  const double alpha = alpha_L(a, M), beta = beta_L(a, M), eta = eta_L(M);
  const double dL = hook_L(a, M);
  const double lg = alpha * tau + beta * powm(tau, eta) +
                    (bp_log10(LT / LZ) - alpha - beta) * bp_pow(tau, 2.0) -
                    dL * (bp_pow(tau1, 2.0) - bp_pow(tau2, 2.0));
  return LZ * powm(10.0, lg);
}

double Rmsf(double M, double t) {
  const double* a = zcoef_ms;
  const double RZ = Rzamsf(M), RT = Rtms_of(M, RZ);
  double th, tMS;
  ms_times(M, th, tMS);
  const double tau = t / tMS;
  const double tau1 = std::min(1.0, t / th);
  const double tau2 = clamp_to((t - 0.99 * th) / (0.01 * th), 0.0, 1.0);
  const double alpha = alpha_R(a, M), beta = beta_R(a, M), gamma = gamma_R(a, M);
  const double dR = hook_R(a, M);
  const double lg = alpha * tau + beta * powm(tau, 10.0) + gamma * powm(tau, 40.0) +
                    (bp_log10(RT / RZ) - alpha - beta - gamma) * powm(tau, 3.0) -
                    dR * (powm(tau1, 3.0) - powm(tau2, 3.0));
  double R = RZ * powm(10.0, lg);
  if (M < 0.1) {
    const double X = 0.76 - 3.0 * ZZ;
    const double floor = 0.0258 * powm(1.0 + X, 5.0 / 3.0) * powm(M, -1.0 / 3.0);
    if (R < floor) R = floor;
  }
  return R;
}
