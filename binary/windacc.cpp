// Wind accretion: the share of a companion's wind a star captures (Bondi-Hoyle-Lyttleton, or
// wind Roche-lobe overflow of a cool giant) turned into the next step's imposed rate dMimp, and
// the accretion luminosity of a fed neutron star or black hole with its X-ray record lines.
// Reads the parameters and the data streams; writes only the records it returns.
#include "binary/windacc.h"
#include "binary/windacc_detail.h"

#include <algorithm>
#include <cmath>

#include "binary/accretion.h"
#include "numerics/constants.h"
#include "run/draw.h"
#include "run/log.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/teff.h"
#include "numerics/elemfn.h"

namespace {

constexpr double YR_S = 31557600.0;
constexpr double YR_S3 = YR_S * YR_S * YR_S;
constexpr double LUM_UNIT = 9.634757373189001e54;  // Msun Rsun^2 s^-3 in erg/s

// Wind speed factor of a main-sequence donor (v_w^2 = 2 beta G M / R).
double beta_ms(double M) {
  if (M <= 1.4) return 0.5;
  if (M >= 120.0) return 7.0;
  return 0.05480607082630692 * M + 0.4232715008431702;
}

double beta_bondi(double M, int K) {
  if (K == K_MS0 || K == K_MS) return beta_ms(M);
  if (M <= 10.0) return 0.125;
  if (M >= 140.0) return 7.0;
  return 0.052884615384615384 * M - 0.4038461538461542;
}

// Slow winds of the most extended giants.
double beta_compact(double M, double R, int K) {
  if (K == K_MS0 || K == K_MS) return beta_ms(M);
  if (K >= K_HG && K <= K_TPAGB && R >= 900.0) return 0.125;
  if (M <= 10.0) return 0.5;
  if (M >= 140.0) return 7.0;
  return 0.05 * M;
}

// Bondi-Hoyle captured fraction for the wind speed v_w^2.
double bhl_frac(double vw2, double Md, double Ma, double a, double e) {
  const double q = G_yr * Ma / vw2;
  return 1.5 * (q * q) /
         (bp_pow(1.0 + G_yr * (Md + Ma) / (a * vw2), 1.5) * 2.0 * (a * a) * std::sqrt(1.0 - e * e));
}

}  // namespace

double bondi_wind_frac(double Md, double Rd, double Ma, double a, double e, int Kd) {
  const double vw2 = 2.0 * beta_bondi(Md, Kd) * G_yr * Md / Rd;
  double f = bhl_frac(vw2, Md, Ma, a, e);
  if (f > 0.8) f = 0.8;
  return f;
}

double wind_acc_frac(double W, double Md, double Rd, double Ra, double Ma, double a, double e,
                     int Kd, int Ka, double aspin) {
  if (W == 0.0) return 0.0;  // no wind: nothing captured (the fractions below are m / W)
  const double m = W * bondi_wind_frac(Md, Rd, Ma, a, e, Kd);
  if (is_wd_type(Ka)) {
    const double E = dMeddf_r(Ka, Ra, Kd);
    return E >= std::fabs(m) ? std::fabs(m / W) : std::fabs(E / W);
  }
  if (Ka == 13 || Ka == 14) {
    const double LE = dMeddf_m(Ma, Kd);
    const double Rsph = (2.0 * G_myr * Ma / c2_myr) * 27.0 * m / (4.0 * LE);
    const double Rin = r_inner(Ma, Ka, aspin);
    if (LE >= m) return std::fabs(m / W);
    return std::fabs((Rin / Rsph) * m / W);
  }
  return std::fabs(m / W);
}

double wrlof_frac(double Md, double Ma, double Teff, double Rd, double RLd) {
  const double Rdust = 0.5 * Rd * bp_pow(Teff / 1500.0, 2.5);
  const double x = Rdust / RLd;
  const double q = Ma / Md;
  double f = 2.7777777777777777 * (q * q) * (-0.284 * (x * x) + 0.918 * x - 0.234);
  if (f < 0.0) f = 0.0;
  if (f > 0.5) f = 0.5;
  return f;
}

star_rec dMwindf(star_rec star, const star_rec& comp, const sys_rec& S, int& flagmtce,
                 int& flagmtmerge) {
  const double W = comp.dMwind;
  double A;
  if (XEdd == 2)
    A = W * wind_acc_frac(W, comp.M, comp.R, star.R, star.M, S.a, S.e, comp.K, star.K, star.aspin);
  else
    A = W * bondi_wind_frac(comp.M, comp.R, star.M, S.a, S.e, comp.K);
  double B = 0.0;
  if (WindRLOF == 1 && comp.M < 8.0 && comp.K >= K_RGB && comp.K <= K_TPAGB)
    B = W * wrlof_frac(comp.M, star.M, Tefff(comp.L, comp.R), comp.R, comp.Rl);
  // A capture that is not a number loses the comparison: the overflow share is taken.
  const double rate = (std::fabs(A) > std::fabs(B)) ? A : B;
  if (star.K == K_HEWD || star.K == K_COWD || star.K == K_ONEWD || star.K == K_HEWD2)
    star.dMimp = dMgainf(rate, star.M, comp.K, star.K, star.R, star.Mexpl, star.MHeign, star.flagexpl,
                         flagmtce, flagmtmerge, star.flaglow, star.Mlow, star.aspin);
  else
    star.dMimp = -rate;
  return star;
}

double Laccf(const star_rec& accretor, double Mdot_yr) {
  double eta, Rp;
  if (accretor.K == K_NS) {
    eta = 1.0, Rp = accretor.R;
  } else if (accretor.K == K_BH) {
    eta = 0.5, Rp = 3.0 * accretor.R;
  } else {
    return 0.0;  // only neutron stars and black holes are fed here
  }
  return eta * G_yr * accretor.M * Mdot_yr / Rp * LUM_UNIT / YR_S3;
}

double rlof_accretion_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S) {
  const double r = donor.dMmt;
  const double E = dMeddf(accretor, donor);
  const double LE = Laccf(accretor, E / 1e6);
  if (r <= 1e-10) return 0.0;
  const double m = std::min(r, E);
  const double L = Laccf(accretor, m / 1e6);
  // A disc below its critical rate is transient: it is seen in outburst, at Eddington.
  if (S.dMtran >= m) return LE;
  return L;
}

double wind_capture_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S) {
  const double W = donor.dMwind;
  const double vw2 = 2.0 * beta_compact(donor.M, donor.R, donor.K) * G_yr * donor.M / donor.R;
  const double q = G_yr * accretor.M / vw2;
  const double m = 1.5 * (q * q) * W /
                   (bp_pow(1.0 + G_yr * (donor.M + accretor.M) / (S.a * vw2), 1.5) * 2.0 * (S.a * S.a) *
                    std::sqrt(1.0 - S.e * S.e));
  return std::min(m, 0.8 * W);
}

double wind_accretion_compact(const star_rec& donor, const star_rec& accretor, const sys_rec& S) {
  double m = wind_capture_compact(donor, accretor, S);
  m = std::min(m, dMeddf(accretor, donor));
  return Laccf(accretor, m / 1e6);
}

bool compact_feed(const sys_rec& P, const sys_rec& S, const star_rec** donor, const star_rec** accretor) {
  if (S.flagmtce != 0 || S.ce != 0) return false;
  if (is_nsbh(P.B) && is_nsbh(S.B)) {
    *accretor = &S.B, *donor = &S.A;
  } else if (is_nsbh(P.A) && is_nsbh(S.A)) {
    *accretor = &S.A, *donor = &S.B;
  } else {
    return false;
  }
  return true;
}

sys_rec accretion_compact(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  const star_rec* donor;
  const star_rec* acc;
  if (!compact_feed(P, S, &donor, &acc)) return S;
  if (XEdd == 1) {
    if (donor->dMmt > 1e-10)
      S.Lx_rlof = rlof_accretion_compact(*donor, *acc, S);
    else if (OUTPUT_WIND == 1)
      S.Lx_wind = wind_accretion_compact(*donor, *acc, S);
  }
  return S;
}

double Xcvf(int Kd, int Ka, double Ma, double Ra, double r, double& acc, int& mode) {
  const int wd = (Ka == K_HEWD || Ka == K_COWD || Ka == K_ONEWD || Ka == K_HWD || Ka == K_HEWD2) ? 1 : 0;
  if (!wd || !(r > 1e-10)) {
    mode = 0;
    acc = 0.0;
    err_line_nf("error: in Xcvf() unknown accretor (Kb: %d) and/or no ongoing RLOF (dMmta: %g)\n", Ka, r);
    return 0.0;
  }
  const double u = get_flat_kick(0.0, 1.0);
  double share;
  if (u <= 0.2) {
    mode = 1;
    acc = 0.95 * std::min(r, dMeddf_r(Ka, Ra, Kd));
    share = 0.09;
  } else {
    mode = 2;
    acc = std::min(r, dMeddf_r(Ka, Ra, Kd));
    share = 0.5;
  }
  return G_myr * Ma * acc / Ra * 3.06596e14 * share;
}
