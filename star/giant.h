// Hertzsprung-gap and first-giant-branch formulae of hydrogen-rich stars: luminosity, radius
// and helium-core mass in the gap and on the giant branch, the core-mass-luminosity relation
// and its core-growth law in time, the times of the base of the giant branch and of helium
// ignition. Pure functions of their arguments, ZZ and zconst.
#pragma once

#include <cmath>

#include "numerics/powmemo.h"

// Gap duration t_BGB - t_MS, and gap luminosity and radius.
double thgf(double M);
double Lbgbf(double M);                      // luminosity at the base of the giant branch
double Lhgf(double M, double t);             // gap luminosity at age t
double Rehgf(double M, double M0);           // radius at the end of the gap (M current, M0 sets L)
double Rhgf(double M, double M0, double t);  // gap radius at age t
double Mchgf(double M, double t);            // helium-core mass in the gap at age t

// Core-mass-luminosity relation L = min(B Mc^q, D Mc^p) and hydrogen-burning rate A_H.
double Bgbf(double M);
double Dgbf(double M);
double pgbf(double M);
double qgbf(double M);
double LMcgbf(double M, double Mc);          // luminosity from core mass
double LMcgbf2(double M, double Mc);         // the same
double LMcgbf3(double M, double Mc);         // the same
double McLgbf(double M, double L);           // core mass from luminosity

// Giant branch.
double Rgbf(double M, double L);             // giant-branch radius R_GB
double tinf1gbf(double M);                   // t_inf,1 of the core-growth law
double txgbf(double M);                      // t_x
double tinf2gbf(double M);                   // t_inf,2
double Mcgbf(double M, double t);            // core mass at age t (power-law relation)
double Mcrgbf(double M, double t);           // core mass at age t, every mass range
double theif(double M);                      // time of helium ignition t_HeI
double Mcbgbf(double M);                     // core mass at the base of the giant branch
double Mcheif(double M);                     // core mass at helium ignition

// Fallback of the giant and AGB radius fits where they are not positive (R their value, for
// mass M and luminosity L): writes an error line naming fn and returns R_TMS(M).
double giant_radius_floor(const char* fn, double R, double M, double L);

// Core-growth law shared by the giant branch, the two AGB branches and the helium giants: the
// core grows as dMc/dt = A L with L = min(B Mc^q, D Mc^p) (p law below Mx, q law above),
// starting at t0 with luminosity L0. Each use builds its record from its own A, t0, L0 and
// constants; the steps below evaluate the closed forms.
struct cgrowth {
  double A, t0, L0, B, D, p, q, Lx, Mx;
};
// t_inf,1 of the p law through (t0, L0).
inline double cg_tinf1(const cgrowth& g) {
  return g.t0 + powm(g.D / g.L0, (g.p - 1) / g.p) / ((g.p - 1) * g.A * g.D);
}
// t_x, where the luminosity reaches Lx.
inline double cg_tx(const cgrowth& g, double tinf1) {
  return tinf1 - (tinf1 - g.t0) * powm(g.L0 / g.Lx, (g.p - 1) / g.p);
}
// t_inf,2 of the q law through (t_x, Lx).
inline double cg_tinf2(const cgrowth& g, double tx) {
  return tx + powm(g.B / g.Lx, (g.q - 1) / g.q) / ((g.q - 1) * g.A * g.B);
}
// A law with its three times t_inf,1, t_x, t_inf,2.
struct cg_times {
  cgrowth g;
  double t1, tx, t2;
};
inline cg_times cg_times_of(const cgrowth& g) {
  cg_times c;
  c.g = g;
  c.t1 = cg_tinf1(g);
  c.tx = cg_tx(g, c.t1);
  c.t2 = cg_tinf2(g, c.tx);
  return c;
}
// Core mass at age t: p law while t is at or below t_x.
inline double cg_Mc(const cgrowth& g, double tinf1, double tx, double tinf2, double t) {
  if (t <= tx) return powm((g.p - 1) * g.A * g.D * (tinf1 - t), 1 / (1 - g.p));
  return powm((g.q - 1) * g.A * g.B * (tinf2 - t), 1 / (1 - g.q));
}
// Age at luminosity L on the relation: p law while L is at or below Lx.
inline double cg_age_L(const cgrowth& g, double tinf1, double tinf2, double L) {
  if (g.Lx >= L) return tinf1 - powm(g.D / L, (g.p - 1) / g.p) / ((g.p - 1) * g.A * g.D);
  return tinf2 - powm(g.B / L, (g.q - 1) / g.q) / ((g.q - 1) * g.A * g.B);
}
// Age at core mass Mc: p law while Mc is at or below Mx.
inline double cg_age_Mc(const cgrowth& g, double tinf1, double tinf2, double Mc) {
  if (Mc <= g.Mx) return tinf1 - powm(Mc, 1 - g.p) / ((g.p - 1) * g.A * g.D);
  return tinf2 - powm(Mc, 1 - g.q) / ((g.q - 1) * g.A * g.B);
}
// The core-growth law with the relation constants B, D, p, q, Lx, Mx of mass M, rate A, from
// (t0, L0); and the first-giant-branch law of M: A_H from t_BGB, L_BGB.
cgrowth growth_law(double M, double A, double t0, double L0);
cgrowth gb_law(double M);
// The time of helium ignition and the core mass then, computed together: theif(M), Mcheif(M).
void heignition(double M, double& tHeI, double& McHeI);
