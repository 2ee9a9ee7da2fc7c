// Naked helium stars: the zero-age helium main sequence, luminosity and radius on the helium
// main sequence, the helium-giant core-mass-luminosity relation and the growth of the
// carbon-oxygen core, and the helium-giant radius with the type it implies. Pure functions of
// the mass, the age and the luminosity; these fits do not depend on the metallicity.
#include "star/hestar.h"

#include <algorithm>
#include <cmath>

#include "star/agb.h"
#include "star/giant.h"

namespace {

// Core-growth law of a helium giant of mass M: A_He from the end of its helium main sequence.
cgrowth he_law(double M) {
  cgrowth g;
  g.A = AHef();
  g.t0 = themsf(M);
  g.L0 = Lthef(M);
  g.B = Bhegbf();
  g.D = Dhegbf(M);
  g.p = phegbf();
  g.q = qhegbf();
  g.Lx = Lxhegbf(M);
  g.Mx = Mxhegbf(M);
  return g;
}

}  // namespace

double Lzhef(double M) {
  return 15262 * std::pow(M, 10.25) /
         (std::pow(M, 9) + 29.54 * std::pow(M, 7.5) + 31.18 * std::pow(M, 6) + 0.0469);
}

double Rzhef(double M) {
  return 0.2391 * std::pow(M, 4.6) / (std::pow(M, 4) + 0.162 * std::pow(M, 3) + 0.0065);
}

double themsf(double M) {
  return (0.4129 + 18.81 * std::pow(M, 4) + 1.853 * std::pow(M, 6)) / std::pow(M, 6.5);
}

double Lhemsf(double M, double t) {
  const double tau = t / themsf(M);
  return Lzhef(M) * (1 + 0.45 * tau + std::max(0.0, 0.85 - 0.08 * M) * std::pow(tau, 2));
}

double Rhemsf(double M, double t) {
  const double tau = t / themsf(M);
  const double beta = std::max(0.0, 0.4 - 0.22 * std::log10(M));
  return Rzhef(M) * (1 + beta * tau - beta * std::pow(tau, 6));
}

double Lthef(double M) { return Lhemsf(M, themsf(M)); }

double Bhegbf() { return 4.1e4; }
double Dhegbf(double M) { return 55000 / (1 + 0.4 * std::pow(M, 4)); }
double phegbf() { return 5; }
double qhegbf() { return 3; }

double Mxhegbf(double M) { return std::pow(Bhegbf() / Dhegbf(M), 1 / (phegbf() - qhegbf())); }

double Lxhegbf(double M) {
  const double Mx = Mxhegbf(M);
  return std::min(Bhegbf() * std::pow(Mx, qhegbf()), Dhegbf(M) * std::pow(Mx, phegbf()));
}

double Lhegbf(double M, double Mc) {
  return std::min(Bhegbf() * std::pow(Mc, qhegbf()), Dhegbf(M) * std::pow(Mc, phegbf()));
}

double McLhegbf(double M, double L) {
  if (Lxhegbf(M) >= L) return std::pow(L / Dhegbf(M), 1 / phegbf());
  return std::pow(L / Bhegbf(), 1 / qhegbf());
}

double tinf1hegbf(double M) { return cg_tinf1(he_law(M)); }

double txhegbf(double M) {
  const cgrowth g = he_law(M);
  return cg_tx(g, cg_tinf1(g));
}

double tinf2hegbf(double M) {
  const cgrowth g = he_law(M);
  return cg_tinf2(g, cg_tx(g, cg_tinf1(g)));
}

double Mchegbf(double M, double t) {
  const cgrowth g = he_law(M);
  const double t1 = cg_tinf1(g);
  const double tx = cg_tx(g, t1);
  return cg_Mc(g, t1, tx, cg_tinf2(g, tx), t);
}

double thegbf(double M, double Mc) {
  const cgrowth g = he_law(M);
  const double t1 = cg_tinf1(g);
  return cg_age_Mc(g, t1, cg_tinf2(g, cg_tx(g, t1)), Mc);
}

double Rhegf(double M, double L, double Lthe, double Rzhe, int& K) {
  const double lambda = 500 * (2 + std::pow(M, 5)) / std::pow(M, 2.5);
  const double R1 =
      Rzhe * std::pow(L / Lthe, 0.2) + 0.02 * (std::exp(L / lambda) - std::exp(Lthe / lambda));
  const double R2 = 0.08 * std::pow(L, 0.75);
  if (R1 < R2) {
    K = 8;
    return R1;
  }
  K = 9;
  return R2;
}

double Mcmaxhef(double M) { return std::min(M, 1.45 * M - 0.31); }
