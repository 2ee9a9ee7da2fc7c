// Tidal coefficient k/T (equilibrium tide damped by envelope convection, or the dynamical tide
// damped radiatively with E2), convective-envelope depth and mass, core radius, moment of
// inertia and magnetic braking. Pure functions of the arguments, MB, MCh and zconst.
#include "binary/tides.h"
#include "binary/tides_detail.h"

#include <cmath>

#include "numerics/constants.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/coreage.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/remnant.h"
#include "star/teff.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

namespace {

constexpr double Teff_conv = 5370.0;                        // K: cooler giants are convective

// Radiative-damping coefficient E2: rows are bands of the zero-age mass (below 2.3, 2.3 to 7.1,
// 7.1 to 35.5, 35.5 and above), columns the type groups 0-1, 2, 3-4, 5-6, 7-9.
constexpr double E2_table[4][5] = {
    {1e-8, 1e-10, 1e-12, 1e-14, 1e-15},
    {1e-7, 1e-9, 1e-11, 1e-13, 1e-15},
    {1e-6, 1e-9, 1e-11, 1e-13, 1e-15},
    {1e-6, 1e-9, 1e-12, 1e-12, 1e-15},
};

// Remaining main-sequence fraction to the power 1/4. An age a rounding past the end of the main
// sequence (tau just above 1) would give the root of a negative number: the envelope has
// vanished, take 0.
double ms_left(double tau) {
  const double x = 1.0 - tau;
  return (x < 0.0) ? 0.0 : bp_pow(x, 0.25);
}

// Fraction of the gap crossed (0 at its start, 1 at the base of the giant branch); an age a
// rounding before the start counts as 0.
double hg_frac(double age, double M0) {
  const double tms = tmsf(M0);
  const double tau = (age - tms) / (tbgbf(M0) - tms);
  return (tau < 0.0) ? 0.0 : tau;
}

// Envelope structure classes shared by Renv_con and Menv_con.
enum env_case { ENV_NONE, ENV_CORE, ENV_FULL, ENV_PART, ENV_HG, ENV_UNKNOWN };

env_case envelope_case(double M, int K, double L, double R) {
  if (K < -1) return ENV_UNKNOWN;
  if (K == -1 || K >= 10) return ENV_NONE;
  if (radiative_env(M, K, L, R)) return ENV_NONE;
  switch (K) {
    case 0:
    case 1:
      return (M < Mconv_low) ? ENV_FULL : ENV_PART;
    case 2:
      return ENV_HG;
    default:  // 3, 5, 6; 4 and 9 whose envelope is convective
      return ENV_CORE;
  }
}

}  // namespace

int radiative_env(double M, int K, double L, double R) {
  switch (K) {
    case 0:
    case 1:
      return M > Mconv_high;
    case 2:
    case 4:
      return Tefff(L, R) >= Teff_conv;
    case 7:
    case 8:
      return 1;
    case 9:
      return M >= 3.0;
    default:
      return 0;
  }
}

int mb_active(double M, int K, double L, double R) {
  switch (K) {
    case 0:
    case 1:
      return Mconv_low <= M && M <= Mconv_high;
    case 3:
    case 5:
    case 6:
      return 1;
    case 2:
    case 4:
      return Tefff(L, R) < Teff_conv;
    default:
      return 0;
  }
}

double E2f(int K, double /*M*/, double Mzams) {
  if (K > 9 || K < 0) {
    err_line_nf("error: func. E2f() should not be here\n");
    return 0.0;
  }
  int band;
  if (Mzams < 2.3)
    band = 0;
  else if (Mzams < 7.1)
    band = 1;
  else if (Mzams < 35.5)
    band = 2;
  else
    band = 3;
  int col;
  if (K <= 1)  // type 0 is damped like type 1
    col = 0;
  else if (K == 2)
    col = 1;
  else if (K <= 4)
    col = 2;
  else if (K <= 6)
    col = 3;
  else
    col = 4;
  return E2_table[band][col];
}

double Renv_con(double age, double M, double M0, double R, double Rc, double L, int K) {
  switch (envelope_case(M, K, L, R)) {
    case ENV_NONE:
      return 0.0;
    case ENV_CORE:
      return R - Rc;
    case ENV_FULL:
      return R * ms_left(age / tmsf(M));
    case ENV_PART: {
      const double tau = age / tmsf(M);
      return Rmsf(Mconv_low, tau * tmsf(Mconv_low)) * bp_pow((Mconv_high - M) / 0.9, 0.5) * ms_left(tau);
    }
    case ENV_HG:
      return bp_pow(hg_frac(age, M0), 0.5) * (R - Rc);
    default:
      err_line("error: in Renv_con() unknown Ka type: %d, iidd_old: %lld", K, iidd_old);
      return 0.0;
  }
}

double Menv_con(double age, double M, double M0, double Mc, double R, double L, int K) {
  switch (envelope_case(M, K, L, R)) {
    case ENV_NONE:
      return 0.0;
    case ENV_CORE:
      return M - Mc;
    case ENV_FULL:
      return M * ms_left(age / tmsf(M));
    case ENV_PART: {
      const double tau = age / tmsf(M);
      const double x = (Mconv_high - M) / 0.9;
      return Mconv_low * (x * x) * ms_left(tau);
    }
    case ENV_HG:
      return hg_frac(age, M0) * (M - Mc);
    default:
      err_line("error: in Menv_con() unknown Ka type: %d, iidd_old: %lld", K, iidd_old);
      return 0.0;
  }
}

double tidal_kT(double age, double M, double M0, double Mzams, double Mc, double R, double Rc, double L,
                double w, int K, double M2, double a, double /*e*/) {
  if (K < 0 || K > 9) return 0.0;
  const bool radiative = radiative_env(M, K, L, R);
  double Renv = 0.0, Menv = 0.0;
  if (!radiative) {
    Renv = Renv_con(age, M, M0, R, Rc, L, K);
    Menv = Menv_con(age, M, M0, Mc, R, L, K);
  }
  const bool thin = !radiative && (Renv < 1e-4 * R || Menv < 1e-6 * M);
  if (radiative || (thin && K <= 1)) {
    return 1.9782e10 * std::sqrt(M * (R * R) / bp_pow(a, 5.0)) * bp_pow(1.0 + M2 / M, 0.8333333333333334) *
           E2f(K, M, Mzams);
  }
  if (thin) return 0.0;
  // Convective damping: eddy turnover time against the tidal forcing period (years).
  const double tauc = 0.4311 * bp_pow(Menv * Renv * (R - Renv / 2.0) / (3.0 * L), 1.0 / 3.0);
  const double Porb = TWOPI * a * std::sqrt(a / ((M + M2) * G_day)) / 365.25;
  double Ptid;
  if (w < 1e-10)
    Ptid = Porb;
  else
    Ptid = 1.0 / std::fabs(1.0 / Porb - 1.0 / (6283185.3072 / w));
  double f = Ptid / (2.0 * tauc);
  f = f * f;
  if (f > 1.0) f = 1.0;
  return 4761904.75 * f * Menv / (tauc * M);
}

double rcore(double age, double /*M*/, double M0, double Mc, int K) {
  switch (K) {
    case 2:
    case 3:
      return (M0 > MHeF) ? Rzhef(Mc) : Rwdf(Mc, 10);
    case 4: {
      const double tau = (age - theif(M0)) / thef(M0);
      double kap = 0.4 - 0.22 * bp_log10(Mc);
      if (kap < 0.0) kap = 0.0;
      return Rzhef(Mc) * (1.0 + kap * tau - kap * bp_pow(tau, 6.0));
    }
    case 5: {
      const double tbagb = tbagbf(M0);
      const double tau = 3.0 * (age - tbagb) / (agef(M0, M0, 5) - tbagb);
      const double McHe = Mcbagbf(M0);
      const double Lthe = Lthef(McHe);
      double L = Lhegbf(McHe, Mcagbf(M0, age));
      if (tau < 1.0) L = Lthe * bp_pow(L / Lthe, tau);
      int Kout = 0;
      return Rhegf(McHe, L, Lthe, Rzhef(McHe), Kout);
    }
    case 6:
    case 8:
    case 9: {
      const double lim = MCh - 1e-10;
      return Rwdf((Mc < lim) ? Mc : lim, 11);
    }
    default:  // 0, 1, 7, -1, remnants: no distinct core
      return 0.0;
  }
}

double inertia(double M, double Mc, double R, double Rc, int K) {
  switch (K) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
      return 0.1 * (M - Mc) * (R * R) + 0.204596 * Mc * (Rc * Rc);
    default: {
      const double k = (M <= 1.0) ? 0.204596 : 0.075356;
      return k * M * (R * R);
    }
  }
}

double mag_break0(double M, int K) {
  double ws;  // rad/s
  if (K != 0 && K != 1) {
    ws = 1e6;
  } else if (M >= 0.1 && M <= 0.5) {
    ws = 1.444e-5 * M - 5.64e-7;
  } else if (M > 0.5 && M <= 0.6) {
    ws = 4.84e-5 * M - 1.744e-5;
  } else if (M > 0.6 && M <= 0.7) {
    ws = 2.9e-5 * M - 5.8e-6;
  } else if (M > 0.7 && M <= 0.8) {
    ws = 3.7e-5 * M - 1.14e-5;
  } else if (M > 0.8 && M <= 0.9) {
    ws = 4.5e-5 * M - 1.78e-5;
  } else if (M > 0.9 && M <= 1.0) {
    ws = 7.3e-5 * M - 4.3e-5;
  } else if (M > 1.0 && M <= 1.1) {
    ws = 0.000139 * M - 0.000109;
  } else if (M > 1.1 && M <= 1.2) {
    ws = 0.000427 * M - 0.0004258;
  } else if (M > 1.2 && M <= 2.0) {
    ws = 1e6;
  } else {
    err_line("error: donor mass Ma out of range in mag_break0()\n");
    // Outside the fit: no saturation above it, the value at its lower end below it.
    ws = (M > 2.0) ? 1e6 : 1.444e-5 * 0.1 - 5.64e-7;
  }
  return ws * 86400.0 * 1e6 * 365.25;
}

double mb_torque(double M, double R, double w, double wsat) {
  switch (MB) {
    case 1:
      if (w <= wsat) return -8.880123679706056e-22 * std::sqrt(R / M) * bp_pow(w, 3.0);
      return -8.880123679706056e-22 * std::sqrt(R / M) * w * (wsat * wsat);
    case 2:
      return -5.832914747572693e-22 * M * (R * R) * bp_pow(w, 3.0);
    case 3:
      if (w <= 9.46e8) return -619.2 * bp_pow(R, 4.0) * bp_pow(w / 9.46e7, 3.0);
      return -619.2 * bp_pow(R, 4.0) * bp_pow(w / 9.46e7, 1.3) * bp_pow(10.0, 1.7);
    default:
      return 0.0;
  }
}

double tmbf(double M, double R, double w, double M2, double a, double L, int K) {
  if (!mb_active(M, K, L, R)) return 1e25;
  if (MB != 1 && MB != 2 && MB != 3) {
    err_line("error: unknown case in tmbf(), iidd_old: %lld\n", iidd_old);
    return 1e25;  // no braking law: as for a star that is not braked
  }
  const double tau = mb_torque(M, R, w, mag_break0(M, K));
  const double Jorb = M * M2 * std::sqrt(G_myr * a / (M + M2));
  return -Jorb / tau;
}

double tide_t_old(double M, double M2, double a, double e, double w, double I, double kT, double R, double L,
                  int K) {
  double e2 = e * e;
  if (e < 1e-10) e2 = 0.0;
  const double e4 = e2 * e2;
  const double e6 = e4 * e2;
  const double f2 = 1.0 + 7.5 * e2 + 5.625 * e4 + 0.3125 * e6;
  const double f5 = 1.0 + 3.0 * e2 + 0.375 * e4;
  const double rg = radiative_env(M, K, L, R) ? 0.31622777 : std::sqrt(I / M) / R;
  const double om = std::sqrt(G_myr * (M + M2)) * bp_pow(a, -1.5);
  double T = 0.0;
  if (K <= 9) {
    const double q = M2 / M;
    T = (f2 - bp_pow(1.0 - e2, 1.5) * f5 * w / om) * bp_pow(1.0 - e2, -6.0) * 3.0 * I * kT * (q * q) *
        bp_pow(R / a, 6.0) * om / (rg * rg);
  }
  if (std::fabs(T) < 1e-10) return 1e25;
  const double J = std::sqrt(1.0 - e2) * M * M2 * std::sqrt(G_myr * a / (M + M2));
  return -J / T;
}
