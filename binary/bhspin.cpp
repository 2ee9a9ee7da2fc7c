// Black-hole spin: natal spin models from the carbon-oxygen core mass (chosen by BHSPIN), spin-up
// by accretion from the innermost stable circular orbit of a Kerr hole (Bardeen's energy and
// angular momentum per portion), and the compact-object geometry used by the accretion limits.
// Reads the parameters and the system identifier; writes only the records handed in.
#include "binary/bhspin.h"
#include "binary/bhspin_detail.h"

#include <cmath>

#include "numerics/constants.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/remnant.h"
#include "numerics/elemfn.h"

namespace {

constexpr double THIRD = 0.333333;                             // cube roots as this power
constexpr double KM_RSUN = 695990.0;                           // km per Rsun

// Prograde ISCO radius in units of the gravitational radius (Bardeen, Press & Teukolsky).
double isco_units(double chi) {
  const double Z1 = 1.0 + bp_pow(1.0 - chi * chi, THIRD) *
                              (bp_pow(1.0 + chi, THIRD) + bp_pow(1.0 - chi, THIRD));
  const double Z2 = std::sqrt(3.0 * chi * chi + Z1 * Z1);
  return 3.0 + Z2 - std::sqrt((3.0 - Z1) * (3.0 + Z1 + 2.0 * Z2));
}

void warn_mco(const char* fn, double Mco) {
  if (Mco < 1.0 || Mco > 500.0) err_line("error: in %s(); Mco mass wrong: %f\n", fn, Mco);
}

}  // namespace

double bhspininit1(double Mco) {
  warn_mco("bhspininit1", Mco);
  if (Mco <= 13.0) return 0.9;
  if (Mco >= 27.0) return 0.0;
  return 1.736 - 0.064 * Mco;
}

double bhspininit2(double Mco) {
  warn_mco("bhspininit2", Mco);
  double d, M1, M2, alow;
  if (ZZ >= 0.00916) {
    d = 2.258, M1 = 16.0, M2 = 24.205, alow = 0.128;
  } else if (ZZ >= 0.00346) {
    d = 3.578, M1 = 31.0, M2 = 37.818, alow = 0.25;
  } else if (ZZ >= 0.00089) {
    d = 2.434, M1 = 18.0, M2 = 27.659, alow = 0.0;
  } else if (ZZ < 0.00089) {
    d = 3.666, M1 = 32.0, M2 = 38.818, alow = 0.25;
  } else {
    // A metallicity that is not a number has no band: a non-spinning hole.
    err_line_nf("error: in bhspininit2 -- unrecognized metallicity: Torvel challenge\n");
    return 0.0;
  }
  if (Mco <= M1) return 0.85;
  if (Mco >= M2) return alow;
  return d - 0.088 * Mco;
}

double bhspininit3(double Mco) {
  warn_mco("bhspininit3", Mco);
  double a;
  if (ZZ >= 0.00916)
    a = 0.115 - 0.0016 * Mco;
  else if (ZZ >= 0.00346)
    a = 0.105 - 0.0006 * Mco;
  else if (ZZ >= 0.00089)
    a = (Mco <= 12.09) ? 0.05 + 0.0076 * Mco : 0.165 - 0.0019 * Mco;
  else if (ZZ < 0.00089)
    a = 0.125 - 0.001 * Mco;
  else {
    err_line_nf("error: in bhspininit3 -- unrecognized metallicity: Torvel challenge\n");
    return 0.0;
  }
  // The fits fall with the core mass; past their zero (71.9 Msun at high metallicity) the
  // hole is born without spin, as the other models' lines end at their floors.
  if (a < 0.0) a = 0.0;
  return a;
}

double bhspin_const() { return 0.01; }

double Rnsmf(double M) {
  double km;
  if (M > 2.17)
    km = 10.36;
  else if (M < 1.39)
    km = 11.78;
  else
    km = 47.4488 - 64.7709 * M + 39.1216 * (M * M) - 7.90307 * (M * M * M);
  return km / KM_RSUN;
}

double bh_spin_used(double aspin) { return aspin < -0.5 ? 0.0 : aspin; }

double Riscof(double M, double chi) { return isco_units(chi) * G_myr * M / c2_myr; }

double Ekerrf(double r, double M, double chi) {
  const double rg = G_myr * M / c2_myr;
  const double s = std::sqrt(rg * r);
  return (r * r - 2.0 * rg * r + chi * rg * s) / (r * std::sqrt(r * r - 3.0 * rg * r + 2.0 * chi * rg * s));
}

void spin_evol(double& M, double& aspin, double& Mrad, double Mrest) {
  Mrad = 0.0;
  if (std::isnan(Mrest)) {
    // No portion count for an accreted mass that is not a number: nothing is added.
    err_line_nf("error: wrong calculation in spin_evol(). idum: %d, iidd_old: %lld\n", idum_run, iidd_old);
    return;
  }
  int n;
  if (Mrest <= 0.1)
    n = 1;
  else if (Mrest <= 1.0)
    n = 10;
  else if (Mrest <= 10.0)
    n = 100;
  else if (Mrest <= 100.0)
    n = 1000;
  else {
    err_line_nf("warning: in spin_evol() too much accretion, Mrest: %f!, idum: %d, iidd_old: %lld\n", Mrest,
                idum_run, iidd_old);
    n = 10000;
  }
  const double dm = Mrest / n;
  for (int i = 0; i < n; i++) {
    const double Rs = Rbhf(M);
    const double rg = Rs / 2.0;
    const double J = aspin * G_myr * M * M / c_myr;
    const double l = J / (M * c_myr);
    const double chi = 2.0 * l / Rs;
    double E, j;
    if (chi >= 1.0) {
      // Rs is the hole's radius fit, a little below 2GM/c^2, so chi runs 1.000722 times aspin
      // and reaches 1 at aspin = 0.999279. There the ISCO meets r_g and the orbit formulae
      // turn 0/0 (past it the cube root has no real value): the portion brings the
      // extreme-Kerr values, their limit as chi -> 1, which hold the hole at that spin.
      const double s3 = std::sqrt(3.0);
      E = 1.0 / s3;
      j = 2.0 * rg * c_myr / s3;
    } else {
      const double r = rg * isco_units(chi);
      const double srr = std::sqrt(rg * r);
      const double D = r * std::sqrt(r * r - 3.0 * rg * r + std::sqrt(2.0 * Rs * r) * l);
      E = (r * r - 2.0 * rg * r + l * srr) / D;
      j = srr * c_myr * (r * r - 2.0 * l * srr + l * l) / D;
    }
    const double dM = E * dm;
    const double Mn = M + dM;
    const double Jn = J + j * dm;
    aspin = Jn * c_myr / (G_myr * Mn * Mn);
    M = Mn;
    Mrad += dm - dM;
    if (dM < -1e-7 || dM > dm || aspin > 1.000001 || aspin < -1e-7 || Mrad < 0.0)
      err_line_nf("error: wrong calculation in spin_evol(). idum: %d, iidd_old: %lld\n", idum_run, iidd_old);
  }
}

star_rec bh_accrete_spin(star_rec star, const star_rec& start, const sys_rec& S) {
  double Mrest, M;
  if (S.mt == 1) {
    Mrest = -S.dt * star.dMmt;
    M = start.M;
  } else if (S.ce == 1) {
    Mrest = star.Mce - start.Mce;
    M = star.M - Mrest;
  } else {
    Mrest = star.M - start.M;
    M = start.M;
  }
  const double aspin_in = star.aspin;
  spin_evol(M, star.aspin, star.dMrad, Mrest);
  if (!std::isfinite(M) || !std::isfinite(star.aspin)) {
    // An accreted mass or spin that is not a number (spin_evol reports a bad portion count):
    // the hole keeps its mass and spin.
    M = star.M;
    star.aspin = aspin_in;
    star.dMrad = 0.0;
  }
  star.M = M;
  if (S.mt != 1) star.dMrad = 0.0;
  return star;
}

static void natal_spin(star_rec& s) {
  if (s.K != K_BH || !(s.aspin < -0.5)) return;
  double a;
  switch (BHSPIN) {
    case 1: a = aspin_init; break;
    case 2: a = bhspininit1(s.Mco); break;
    case 3: a = bhspininit2(s.Mco); break;
    case 4: a = bhspininit3(s.Mco); break;
    case 10: a = bhspin_const(); break;
    default: return;
  }
  s.aspin = a;
  s.aspin0 = a;
}

static int early(int K) { return (K >= 0 && K <= 9) ? 1 : 0; }

sys_rec set_bhspin(const sys_rec& P, const sys_rec& In) {
  sys_rec S = In;
  natal_spin(S.A);
  natal_spin(S.B);
  if (BHSPIN <= 0) return S;

  const int oldA = (P.A.K == K_BH && S.A.K == K_BH) ? 1 : 0;
  const int oldB = (P.B.K == K_BH && S.B.K == K_BH) ? 1 : 0;
  if (!oldA && !oldB) return S;
  if (!(S.mt == 1 || S.ce == 1 || (S.A.K == K_BH && early(S.B.K)) || (S.B.K == K_BH && early(S.A.K))))
    return S;
  // The hole spun up must have been one at the start of the step: a star that has just
  // collapsed carries its collapse in M - start.M, not accretion.
  if (oldA) {
    if (!(S.A.aspin < -0.5)) S.A = bh_accrete_spin(S.A, P.A, S);
  } else {
    if (!(S.B.aspin < -0.5)) S.B = bh_accrete_spin(S.B, P.B, S);
  }
  return S;
}
