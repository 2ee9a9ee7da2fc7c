// How much of a transferred or captured flow the companion keeps: the fixed fraction Fa of
// normal stars, the white-dwarf accretion regimes (which set the explosion and helium-ignition
// masses), and the Eddington-type limits of compact accretors selected by XEdd. Also the family
// of Eddington rates, the disc-instability critical rate and the orbital angular-momentum loss of
// non-conservative transfer. Reads the parameters Fa, XEdd, Beta, ZZ; writes only error lines.
#include "binary/accretion.h"
#include "binary/accretion_detail.h"

#include <cmath>

#include "binary/bhspin.h"
#include "binary/roche.h"
#include "numerics/constants.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "numerics/elemfn.h"

namespace {

constexpr double RATE_MIN = 1e-10;                             // Msun/Myr: no transfer below
constexpr double NO_LIMIT = 100.0;                             // white-dwarf mass limit switched off
constexpr double EDD_NONE = 1e50;                              // Eddington rate of a type without one

// The system for which the unknown-XEdd line was last written (-1: none yet).
static long long xedd_line_system = -1;

// Which lines the accretion rule writes: all (the scalar form), those of the kept fraction (the
// record form), or none (the trial steps of the instability test).
enum { REPORT_NONE = 0, REPORT_RULE = 1, REPORT_ALL = 2 };

// Hydrogen mass fraction of matter from a donor of type K.
double xh(int K) { return ((K >= 0 && K <= 6) || K == 16) ? 0.7 : 0.0; }

// Kept fraction by accretor type; the white-dwarf rules set their limits and flags.
double kept_fraction(double r, double Ma, int Kd, int Ka, double& Mexpl, double& MHeign,
                     int& flagexpl, int& flagmtce, int& flagmtmerge, int& flaglow, double& Mlow,
                     int report) {
  if ((Ka >= 0 && Ka <= 9) || Ka == 16) return Fa;
  if (Ka == 13 || Ka == 14) return 1.0;
  if (Ka == 10 || Ka == 17) {
    Mexpl = NO_LIMIT;
    MHeign = NO_LIMIT;
    if ((Kd >= 0 && Kd <= 6) || Kd == 16) {
      // Hydrogen burns unstably on a helium dwarf: nothing is kept; too fast a flow is unstable.
      double n, C, k;
      if (ZZ > 0.01) {
        n = 8.0;
        C = 1995262.3;
        k = 0.7;
      } else {
        n = 5.0;
        C = 31622.8;
        k = 0.8;
      }
      const double rc = bp_pow(Ma, n) * C / (k * 105430392743.71744) * 1e6;
      if (r >= rc) {
        if (Kd == 0 || Kd == 1 || Kd == 2 || Kd == 16) flagmtmerge = 1;
        else flagmtce = 1;
      }
      return 0.0;
    }
    if ((Kd >= 7 && Kd <= 10) || Kd == 17) {
      if (r <= 0.02) {
        const double m = 1.34 - 400.0 * r;
        Mexpl = Ma > m ? Ma : m;
      } else {
        double m = Ma + 0.128 - 0.0778 * r;
        if (Ma > m) m = Ma;
        MHeign = 0.35 > m ? 0.35 : m;
      }
      return 1.0;
    }
    if (Kd == 11) return 1.0;
    if (report != REPORT_NONE)
      err_line("warning: dMgainf() unexpected type of donor1, Ka: %d!, %lld\n", Kd, iidd_old);
    return 0.0;
  }
  if (Ka == 11 || Ka == 12) {
    const double r1 = bp_pow(10.0, 1.349 * Ma - 6.84) * 1e6;
    const double r2 = bp_pow(10.0, 2.29 * Ma - 8.115) * 1e6;
    const double r3 = bp_pow(10.0, 2.022 * Ma - 8.233) * 1e6;
    const double r4 = bp_pow(10.0, 1.018 * Ma - 8.313) * 1e6;
    if (r > r1) {
      Mexpl = NO_LIMIT;
      flagexpl = 0;
      const double f = r1 / r;
      return f < 1.0 ? f : 1.0;
    }
    if (r > r2 || r > r3) {
      Mexpl = NO_LIMIT;
      flagexpl = 0;
      return 1.0;
    }
    if (r > r4) {
      const double g = bp_log10(r * 1e-6);
      double f = 61.8651 + 12.5532 * g - 31.0676 * Ma - 3.15082 * g * Ma + 0.631685 * (g * g) +
                 4.12687 * (Ma * Ma);
      if (f < 0.0) f = 0.0;
      if (f > 1.0) f = 1.0;
      Mexpl = NO_LIMIT;
      flagexpl = 0;
      return f;
    }
    // Low rates: the dwarf keeps everything and explodes a fixed margin above the mass at which
    // the low-rate accretion began.
    if (flaglow == 0) {
      Mlow = Ma;
      flaglow = 1;
    }
    if (flagexpl == 0) {
      Mexpl = Ma + wd_expl_margin();
      flagexpl = 1;
    }
    return 1.0;
  }
  if (report != REPORT_NONE)
    err_line("error: dMgainf() unexpected type of accretor, Kb: %d!, %lld\n", Ka, iidd_old);
  return 0.0;
}

// The rule shared by the record and the scalar form; only the scalar form reports the XEdd
// cases it does not know, and the trial steps of the instability test report nothing.
double gain_rule(double r, double Ma, int Kd, int Ka, double Ra, double& Mexpl, double& MHeign,
                 int& flagexpl, int& flagmtce, int& flagmtmerge, int& flaglow, double& Mlow,
                 double aspin, int report) {
  if (r <= RATE_MIN) return 0.0;
  const double f =
      kept_fraction(r, Ma, Kd, Ka, Mexpl, MHeign, flagexpl, flagmtce, flagmtmerge, flaglow, Mlow, report);
  const double h = -f * r;
  if (XEdd == 1) {
    if (Ka == 14) {
      // Super-critical accretion onto a black hole: the kept rate grows slower than the supply.
      const double rc = dMcritf(Ma);
      const double x = std::fabs(h);
      if (x <= rc) return h;
      if (x <= 10.0 * rc) return -rc * bp_pow(10.0, 0.544 * bp_log10(x / rc));
      return -rc * bp_pow(10.0, 0.934 * bp_log10(x / rc) - 0.38);
    }
    if ((Ka >= 10 && Ka <= 13) || Ka == 16 || Ka == 17) {
      const double E = dMeddf_r(Ka, Ra, Kd);
      return E >= std::fabs(h) ? h : -E;
    }
    return h;
  }
  if (XEdd == 2) {
    if (Ka >= 0 && Ka <= 9) return h;
    if (is_wd_type(Ka)) {
      const double E = dMeddf_r(Ka, Ra, Kd);
      return E >= std::fabs(h) ? h : -E;
    }
    if (Ka == 13 || Ka == 14) {
      // Above the Eddington rate the flow is blown away outside the spherisation radius.
      const double LE = dMeddf_m(Ma, Kd);
      const double Rsph = (2.0 * G_myr * Ma / c2_myr) * 27.0 * r / (4.0 * LE);
      const double Rin = r_inner(Ma, Ka, aspin);
      if (LE >= r) return -r;
      return -(Rin / Rsph) * r;
    }
    if (report == REPORT_ALL)
      err_line("error: unknown value of compact object accretor (Kb: %d) in dMgainf(), %lld\n", Ka,
               iidd_old);
    return h;
  }
  // The same for every call of a system (a wind-fed dwarf would repeat it every step):
  // written once per system.
  if (report == REPORT_ALL && first_in_system(&xedd_line_system))
    err_line("error: unknown value of XEdd in dMgainf(), %lld\n", iidd_old);
  return h;
}

// Disc radius and critical rate for a neutron-star or black-hole accretor (0 for others).
double dmtran_core(double Md, double Ma, double a, double e, int Kd, int Ka) {
  if (Ka != 13 && Ka != 14) return 0.0;
  const double Rd = 0.666667 * roche_lobe(Md / Ma, (1.0 - e) * a) * 6.9599;
  double m;
  if ((Kd >= 0 && Kd <= 6) || Kd == 16) m = 1.5e15 * bp_pow(Ma, -0.4) * bp_pow(Rd, 2.1);
  else if ((Kd >= 7 && Kd <= 10) || Kd == 17) m = 5.9e16 * bp_pow(Ma, -0.87) * bp_pow(Rd, 2.62);
  else if (Kd == 11) m = 1.2e16 * bp_pow(Ma, -0.74) * bp_pow(Rd, 2.21);
  else if (Kd == 12) m = 5e16 * bp_pow(Ma, -0.68) * bp_pow(Rd, 2.05);
  else {
    err_line("error: wrong type of donor in dMtranf(), Ka: %d, %lld\n", Kd, iidd_old);
    return 0.0;
  }
  return m * 1.586606334841629e-20;
}

// Table of retained fractions of a white dwarf: masses, rates, fractions [mass][rate].
constexpr double IWD_M[4] = {0.65, 1.0, 1.25, 1.4};
constexpr double IWD_B[6] = {1e-5, 1e-4, 0.001, 0.01, 0.1, 1.0};
constexpr double IWD_F[4][6] = {{0.42, 0.44, 0.45, 0.52, 1.0, 1.0},
                                {0.40, 0.43, 0.46, 0.50, 0.62, 1.0},
                                {0.39, 0.43, 0.47, 0.48, 0.52, 1.0},
                                {0.35, 0.42, 0.47, 0.50, 0.59, 1.0}};

}  // namespace

double dMeddf_r(int Ka, double R, int Kd) {
  double Rp, k;
  // Types below 10 include -1, a stripped star whose remnant is not formed yet.
  if (Ka <= 13 || Ka == 16 || Ka == 17) {
    Rp = R;
    k = 1.0;
  } else if (Ka == 14) {
    Rp = 3.0 * R;
    k = 0.5;
  } else {
    return EDD_NONE;  // a destroyed star sets no limit
  }
  return 2.08797e-3 * Rp / ((1.0 + xh(Kd)) * k) * 1e6;
}

double dMeddf(const star_rec& accretor, const star_rec& donor) {
  return dMeddf_r(accretor.K, accretor.R, donor.K);
}

double dMeddf_m(double M, int Kd) { return 4.375e-8 * M / (1.0 + xh(Kd)) * 1e6; }

double Leddf(double M, int K) {
  return 25160.38724415168 * 1.989e33 * M / ((1.0 + xh(K)) * 6.6524e-25 / 1.6726e-24);
}

double dMcritf(double M) { return 0.026 * M / 10.0; }

double wd_expl_margin() { return 0.1; }

double dMgainf(double r, double Ma, int Kd, int Ka, double Ra, double& Mexpl, double& MHeign,
               int& flagexpl, int& flagmtce, int& flagmtmerge, int& flaglow, double& Mlow,
               double aspin) {
  return gain_rule(r, Ma, Kd, Ka, Ra, Mexpl, MHeign, flagexpl, flagmtce, flagmtmerge, flaglow, Mlow,
                   aspin, REPORT_ALL);
}

star_rec dMgain_rlof(star_rec accretor, const star_rec& donor, double dMtran, int& flagmtce,
                     int& flagmtmerge) {
  (void)dMtran;
  accretor.dMmt = gain_rule(donor.dMmt, accretor.M, donor.K, accretor.K, accretor.R, accretor.Mexpl,
                            accretor.MHeign, accretor.flagexpl, flagmtce, flagmtmerge,
                            accretor.flaglow, accretor.Mlow, accretor.aspin, REPORT_RULE);
  return accretor;
}

double dMtranf_rec(const star_rec& donor, const star_rec& accretor, const sys_rec& S) {
  return dmtran_core(donor.M, accretor.M, S.a, S.e, donor.K, accretor.K);
}

double dMtranf(double Md, double Ma, double a, double e, int Kd, int Ka) {
  return dmtran_core(Md, Ma, a, e, Kd, Ka);
}

double dMtran_bin(const sys_rec& S) {
  const int a = (S.A.K == 13 || S.A.K == 14);
  const int b = (S.B.K == 13 || S.B.K == 14);
  if (a && !b) return dMtranf_rec(S.B, S.A, S);
  if (b && !a) return dMtranf_rec(S.A, S.B, S);
  return 0.0;
}

// Angular-momentum loss of non-conservative transfer; report selects the lines of the rule.
static double dJml(double Md, double Ma, double a, double Md_new, double r, double Ra, int Kd, int Ka,
                   double& facc, double aspin, int report) {
  // Working copies: the test must not change any white-dwarf field or system flag.
  double Mexpl = NO_LIMIT, MHeign = 0.0, Mlow = 0.0;
  int flagexpl = 0, flaglow = 0, fce = 0, fmerge = 0;
  const double g =
      gain_rule(r, Ma, Kd, Ka, Ra, Mexpl, MHeign, flagexpl, fce, fmerge, flaglow, Mlow, aspin, report);
  // Nothing kept (also for a rate of 0, which would otherwise give 0/0).
  double f = g == 0.0 ? 0.0 : std::fabs(g) / r;
  if (f > 1.0) f = 1.0;
  facc = f;
  const double dM = Md_new - Md;
  if ((Ka >= 10 && Ka <= 14) || Ka == 16 || Ka == 17) {
    const double x = a * Md / (Md + Ma);
    return std::sqrt(G_myr * (Md + Ma)) * bp_pow(a, -1.5) * dM * (1.0 - f) * (x * x);
  }
  return std::sqrt(G_myr * a / (Md + Ma)) * Md * Ma * dM * (1.0 - f) / (Md + Ma) * Beta;
}

double dJmlf(double Md, double Ma, double a, double Md_new, double r, double Ra, int Kd, int Ka,
             double& facc, double aspin) {
  return dJml(Md, Ma, a, Md_new, r, Ra, Kd, Ka, facc, aspin, REPORT_ALL);
}

double dJmlf_silent(double Md, double Ma, double a, double Md_new, double r, double Ra, int Kd, int Ka,
                    double& facc, double aspin) {
  return dJml(Md, Ma, a, Md_new, r, Ra, Kd, Ka, facc, aspin, REPORT_NONE);
}

double interWD(double M, double b) {
  if (b <= 1e-5) return 0.0;
  const double u = M < 0.6 ? 0.069 : 0.6682 * (M - 0.4453);
  const double l = M < 0.6 ? 0.0165 : 0.3066 * (M - 0.5357);
  if (b >= u) return u / b;
  if (b >= l) return 1.0;
  double m = M;
  if (m <= 0.6500000001) m = 0.6500000001;
  if (m >= 1.3999999999) m = 1.3999999999;
  int i = 0;
  while (i < 2 && m > IWD_M[i + 1]) i++;
  int j = 0;
  while (j < 4 && b > IWD_B[j + 1]) j++;
  const double tm = (m - IWD_M[i]) / (IWD_M[i + 1] - IWD_M[i]);
  const double tb = (b - IWD_B[j]) / (IWD_B[j + 1] - IWD_B[j]);
  return (1.0 - tm) * (1.0 - tb) * IWD_F[i][j] + tm * (1.0 - tb) * IWD_F[i + 1][j] +
         (1.0 - tm) * tb * IWD_F[i][j + 1] + tm * tb * IWD_F[i + 1][j + 1];
}

int is_wd_type(int K) { return K == 10 || K == 11 || K == 12 || K == 16 || K == 17; }

double r_inner(double Ma, int Ka, double aspin) {
  // A black hole whose spin is not set yet (-1) counts as non-spinning, as in the X-ray lines:
  // the ISCO formula is even in the spin and would otherwise give the maximal-spin orbit.
  return Ka == 13 ? Rnsmf(Ma) : Riscof(Ma, bh_spin_used(aspin));
}

