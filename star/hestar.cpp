// Naked helium stars: the zero-age helium main sequence, luminosity and radius on the helium
// main sequence, the helium-giant core-mass-luminosity relation and the growth of the
// carbon-oxygen core, and the helium-giant radius with the type it implies. Pure functions of
// the mass, the age and the luminosity; these fits do not depend on the metallicity.
#include "star/hestar.h"
#include "star/hestar_detail.h"

#include <algorithm>
#include <cmath>

#include "numerics/powmemo.h"
#include "star/agb.h"
#include "star/fmemo.h"
#include "star/giant.h"
#include "numerics/elemfn.h"

namespace {

// Core-growth law of a helium giant of mass M: A_He from the end of its helium main sequence.
cgrowth he_law(double M) {
  static fmemo<cgrowth, 2> memo;
  cgrowth g;
  if (fmemo_find(memo, M, 0.0, g)) return g;
  g.A = AHef();
  g.t0 = themsf(M);
  g.L0 = Lthef(M);
  g.B = Bhegbf();
  g.D = Dhegbf(M);
  g.p = phegbf();
  g.q = qhegbf();
  g.Lx = Lxhegbf(M);
  g.Mx = Mxhegbf(M);
  fmemo_keep(memo, M, 0.0, g);
  return g;
}

// The helium-giant law of M with its three times.
using he_times = cg_times;
he_times make_he(double M) {
  static fmemo<he_times, 2> memo;
  he_times h;
  if (fmemo_find(memo, M, 0.0, h)) return h;
  h = cg_times_of(he_law(M));
  fmemo_keep(memo, M, 0.0, h);
  return h;
}

}  // namespace

double Lzhef(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  v = 15262 * powm(M, 10.25) /
      (powm(M, 9) + 29.54 * powm(M, 7.5) + 31.18 * powm(M, 6) + 0.0469);
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Rzhef(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  v = 0.2391 * powm(M, 4.6) / (powm(M, 4) + 0.162 * powm(M, 3) + 0.0065);
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double themsf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  v = (0.4129 + 18.81 * powm(M, 4) + 1.853 * powm(M, 6)) / powm(M, 6.5);
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Lhemsf(double M, double t) {
  const double tau = t / themsf(M);
  return Lzhef(M) * (1 + 0.45 * tau + std::max(0.0, 0.85 - 0.08 * M) * bp_pow(tau, 2));
}

double Rhemsf(double M, double t) {
  const double tau = t / themsf(M);
  const double beta = std::max(0.0, 0.4 - 0.22 * bp_log10(M));
  return Rzhef(M) * (1 + beta * tau - beta * powm(tau, 6));
}

double Lthef(double M) { return Lhemsf(M, themsf(M)); }

double Bhegbf() { return 4.1e4; }
double Dhegbf(double M) { return 55000 / (1 + 0.4 * powm(M, 4)); }
double phegbf() { return 5; }
double qhegbf() { return 3; }

double Mxhegbf(double M) { return powm(Bhegbf() / Dhegbf(M), 1 / (phegbf() - qhegbf())); }

double Lxhegbf(double M) {
  static fmemo<double, 2> memo;
  double v;
  if (fmemo_find(memo, M, 0.0, v)) return v;
  const double Mx = Mxhegbf(M);
  v = std::min(Bhegbf() * powm(Mx, qhegbf()), Dhegbf(M) * powm(Mx, phegbf()));
  fmemo_keep(memo, M, 0.0, v);
  return v;
}

double Lhegbf(double M, double Mc) {
  return std::min(Bhegbf() * powm(Mc, qhegbf()), Dhegbf(M) * powm(Mc, phegbf()));
}

double McLhegbf(double M, double L) {
  if (Lxhegbf(M) >= L) return powm(L / Dhegbf(M), 1 / phegbf());
  return powm(L / Bhegbf(), 1 / qhegbf());
}

double tinf1hegbf(double M) { return make_he(M).t1; }

double txhegbf(double M) { return make_he(M).tx; }

double tinf2hegbf(double M) { return make_he(M).t2; }

double Mchegbf(double M, double t) {
  const he_times h = make_he(M);
  return cg_Mc(h.g, h.t1, h.tx, h.t2, t);
}

double thegbf(double M, double Mc) {
  const he_times h = make_he(M);
  return cg_age_Mc(h.g, h.t1, h.t2, Mc);
}

double Rhegf(double M, double L, double Lthe, double Rzhe, int& K) {
  const double lambda = 500 * (2 + powm(M, 5)) / powm(M, 2.5);
  const double R1 =
      Rzhe * powm(L / Lthe, 0.2) + 0.02 * (bp_exp(L / lambda) - bp_exp(Lthe / lambda));
  const double R2 = 0.08 * powm(L, 0.75);
  if (R1 < R2) {
    K = 8;
    return R1;
  }
  K = 9;
  return R2;
}

double Mcmaxhef(double M) { return std::min(M, 1.45 * M - 0.31); }
