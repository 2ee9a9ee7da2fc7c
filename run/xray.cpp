// X-ray record lines of neutron stars and black holes fed by a companion (output modes 1 and 6):
// the beamed super-Eddington luminosity model of XEdd 2 with its apparent luminosity, and the
// Eddington-capped lines of XEdd 1. Reads the parameters, tbirth and the system identifier.
#include "run/xray.h"
#include "run/xray_detail.h"

#include <algorithm>
#include <cmath>

#include "binary/accretion.h"
#include "binary/bhspin.h"
#include "binary/orbit.h"
#include "binary/windacc.h"
#include "numerics/constants.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "numerics/elemfn.h"

namespace {

constexpr double LUM_MYR = 3.06596e14;                         // Msun Rsun^2 Myr^-3 in erg/s
constexpr double YR_S = 31557600.0;
constexpr double YR_S3 = YR_S * YR_S * YR_S;
constexpr double LUM_UNIT = 9.634757373189001e54;  // Msun Rsun^2 s^-3 in erg/s

// What the XEdd 2 lines need of the pair, taken from records or passed one by one.
struct ulx_in {
  double t, dt;
  double Md, Rd, dMmt, dMwind;
  int Kd;
  double Ma, aspin;
  int Ka;
  double a, e;
  int mttype, hist_count;
  const char* hist;
};

// Luminosity L (erg/s) and apparent luminosity Lapp of a source fed at Mdot (Msun/Myr): above
// Eddington the disc is thick and L grows with the log of the rate; the outflow funnel beams it.
void ulx_lum(double Mdot, double Ma, int Kd, int Ka, double aspin, double& L, double& Lapp) {
  const double ME = dMeddf_m(Ma, Kd);
  const double mdot = Mdot / ME;
  if (Mdot > ME) {
    L = Leddf(Ma, Ka) * (1.0 + bp_log(mdot));
  } else {
    double eta = 0.0;
    if (Ka == K_NS) {
      eta = G_myr * Ma / (Rnsmf(Ma) * (c_myr * c_myr));
    } else if (Ka == K_BH) {
      // A hole whose spin was never set (BHSPIN 0) accretes as a non-spinning one.
      const double chi = bh_spin_used(aspin);
      // A maximal hole: its ISCO meets r_g, where the energy formula is 0/0 (and past 1 the
      // radius has no real value); the efficiency is the limit 1 - 1/sqrt(3).
      if (chi >= 1.0)
        eta = 1.0 - 1.0 / std::sqrt(3.0);
      else
        eta = 1.0 - Ekerrf(Riscof(Ma, chi), Ma, chi);
    }
    L = eta * Mdot * (c_myr * c_myr) * LUM_MYR;
  }
  double b;
  if (mdot < 8.5)
    b = 1.0;
  else if (mdot < 150.0)
    b = 73.0 / (mdot * mdot);
  else
    b = 0.0032;
  Lapp = L / b;
}

void ulx_write(FILE* f0, FILE* f1, const ulx_in& v) {
  if (OUTPUT != 1 && OUTPUT != 6) return;  // nothing to write: the model has no other effect
  if (v.dMmt > 1e-10) {
    double L, Lapp;
    ulx_lum(v.dMmt, v.Ma, v.Kd, v.Ka, v.aspin, L, Lapp);
    if (Lapp > Lxcrit1 && f0) {
      if (OUTPUT == 1)
        std::fprintf(f0, "%f %f %.3f %.3f %d %d %.3f %.3f %g %g %g %d %lld  %d %s\n", v.t, v.dt, v.Md, v.Ma,
                     v.Kd, v.Ka, v.a, v.e, v.dMmt, L, Lapp, idum_run, iidd_old, v.hist_count, v.hist);
      else
        std::fprintf(f0, "%.2f %.2f %.2f %.2e %.2f %.2e %d %d %.4f %d %lld\n", v.Md, v.Ma, v.a, v.dMmt, v.t,
                     v.dt, v.mttype, v.Kd, ZZ, idum_run, iidd_old);
      std::fflush(f0);
    }
  }
  if (v.dMwind > 1e-10) {
    const double Mdot = v.dMwind * bondi_wind_frac(v.Md, v.Rd, v.Ma, v.a, v.e, v.Kd);
    double L, Lapp;
    ulx_lum(Mdot, v.Ma, v.Kd, v.Ka, v.aspin, L, Lapp);
    if (OUTPUT == 1 && OUTPUT_WIND == 1 && Lapp > Lxcrit2 && f1) {
      std::fprintf(f1, "%f %f %.3f %.3f %d %d %.3f %.3f %g %g %g %g %d %lld  %d %s\n", v.t, v.dt, v.Md, v.Ma,
                   v.Kd, v.Ka, v.a, v.e, v.dMwind, Mdot, L, Lapp, idum_run, iidd_old, v.hist_count, v.hist);
      std::fflush(f1);
    }
  }
}

}  // namespace

void out_xray_lines(const sys_rec& P, const sys_rec& S) {
  const star_rec* donor;
  const star_rec* acc;
  if (!compact_feed(P, S, &donor, &acc)) return;
  if (XEdd == 2) {
    out_ulx(fp_data0, fp_data1, *donor, *acc, S);
  } else if (XEdd == 1) {
    if (donor->dMmt > 1e-10) {
      if ((OUTPUT == 1 || OUTPUT == 6) && S.Lx_rlof > -1e50) out_xrb_rlof_line(fp_data0, *donor, *acc, S);
    } else if (OUTPUT_WIND == 1) {
      if (OUTPUT == 1 && S.Lx_wind > -1e50) out_xrb_wind_line(fp_data1, *donor, *acc, S);
    }
  }
}

void out_ulx(FILE* fp_rlof, FILE* fp_wind, const star_rec& donor, const star_rec& accretor,
             const sys_rec& S) {
  const ulx_in v = {S.t,      S.dt,        donor.M,  donor.R,   donor.dMmt, donor.dMwind,
                    donor.K,  accretor.M,  accretor.aspin,     accretor.K, S.a,
                    S.e,      S.mttype,    S.hist_count,       S.hist};
  ulx_write(fp_rlof, fp_wind, v);
}

void out_ulx1(double t, double dt, double Md, double Rd, int Kd, double dMmt, double dMwind,
              double Ma, int Ka, double aspin, double a, double e, int mttype, int hist_count,
              const char* hist) {
  const ulx_in v = {t, dt, Md, Rd, dMmt, dMwind, Kd, Ma, aspin, Ka, a, e, mttype, hist_count, hist};
  ulx_write(fp_data0, fp_data1, v);
}

void out_xrb_rlof_line(FILE* fp, const star_rec& donor, const star_rec& accretor,
                       const sys_rec& S) {
  if (!fp) return;
  const double E = dMeddf(accretor, donor);
  const double Mdot = donor.dMmt;
  if (OUTPUT == 1) {
    const double Lfull = Laccf(accretor, Mdot / 1e6);
    const int transient = (S.dMtran >= Mdot) ? 1 : 0;
    std::fprintf(fp,
                 "%f %f %.3f %.3f %d %d %.3f %.3f %f %f %.1e %.1e %.1e %.1e %.1e %.1e %d %d %d %d %d %d %d "
                 "%.1f %.1f %.1f %.1f %.1f %.2f %.2f %.2f %.2f %.2f %.2f %.1f %.2f %.1e %d %d %.4f %d %lld  "
                 "%d %s\n",
                 S.t + tbirth, S.dt, donor.M, accretor.M, donor.K, accretor.K, S.a, S.e, donor.R, donor.Rl, E,
                 S.dMtran, std::min(Mdot, E), S.Lx_rlof, Mdot, Lfull, S.mttype, transient, donor.flagbr,
                 accretor.flagbr, S.mtflag1a, S.mtflag1b, S.mtflag1ab, tbirth, accretor.trem + tbirth,
                 S.vsys[0], S.vsys[1], S.vsys[2], donor.Mrem, accretor.Mrem, donor.Mce, accretor.Mce,
                 donor.Mzams, accretor.Mzams, S.a0, S.e0, t_gw_merger(S), donor.nsform, accretor.nsform,
                 accretor.aspin, idum_run, iidd_old, S.hist_count, S.hist);
  } else if (OUTPUT == 6) {
    std::fprintf(fp, "%.2f %.2f %.2f %.2e %.2f %.2e %d %d %.4f %d %lld\n", donor.M, accretor.M, S.a, Mdot, S.t,
                 S.dt, S.mttype, donor.K, ZZ, idum_run, iidd_old);
  } else {
    return;
  }
  std::fflush(fp);
}

void out_xrb_wind_line(FILE* fp, const star_rec& donor, const star_rec& accretor,
                       const sys_rec& S) {
  if (!fp || OUTPUT != 1) return;
  const double Mdot = wind_capture_compact(donor, accretor, S);
  const double E = dMeddf(accretor, donor);
  const double Lfull = Laccf(accretor, Mdot / 1e6);
  std::fprintf(fp,
               "%f %f %.3f %.3f %d %d %.3f %.3f %f %f %.1e %.1e %.1e %.1e %.1e %.1e -10 -10 %d %d %d %d %d "
               "%.1f %.1f %.1f %.1f %.1f %.2f %.2f %.2f %.2f %.2f %.2f %.1f %.2f %.1e %d %d %.4f %d %lld  "
               "%d %s\n",
               S.t + tbirth, S.dt, donor.M, accretor.M, donor.K, accretor.K, S.a, S.e, donor.R, donor.Rl, E,
               S.dMtran, std::min(Mdot, E), S.Lx_wind, Mdot, Lfull, donor.flagbr, accretor.flagbr, S.mtflag1a,
               S.mtflag1b, S.mtflag1ab, tbirth, accretor.trem + tbirth, S.vsys[0], S.vsys[1], S.vsys[2],
               donor.Mrem, accretor.Mrem, donor.Mce, accretor.Mce, donor.Mzams, accretor.Mzams, S.a0, S.e0,
               t_gw_merger(S), donor.nsform, accretor.nsform, accretor.aspin, idum_run, iidd_old,
               S.hist_count, S.hist);
  std::fflush(fp);
}

double lum_accf(double& L, double rate, double Ma, double Ra, int Kd, int Ka) {
  const double E = dMeddf_r(Ka, Ra, Kd);
  L = 0.0;
  if (rate > 1e-10) {
    const double v = G_yr * Ma * (std::min(rate, E) / 1e6) / Ra;
    L = v * LUM_UNIT / YR_S3;
    return v;
  }
  return E;
}
