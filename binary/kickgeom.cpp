// Keplerian two-body geometry for supernova kicks: elements <-> relative position and velocity
// (Kepler's equation by a degree grid and Newton steps), rotations into the orbital plane, and
// the hyperbolic escape of an unbound pair with its periastron collision test. No state.
#include "binary/kickgeom.h"
#include "binary/kickgeom_detail.h"

#include <cmath>

#include "numerics/constants.h"
#include "numerics/random.h"
#include "numerics/trig.h"
#include "run/log.h"
#include "numerics/elemfn.h"

// Newton steps allowed before Kepler's equation is solved by bisection instead (Newton can
// cycle for eccentricities near 1).
static constexpr int KEPLER_NEWTON_MAX = 100;

static void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

static double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Rounding can carry a cosine or sine a hair past 1; asin and acos would then give NaN.
static double clamp_unit(double x) {
  if (x > 1.0) return 1.0;
  if (x < -1.0) return -1.0;
  return x;
}

// Newton starts from the best of the whole degrees 0 to 359, the grid point with the smallest
// residual |M - (E - e sin E)|. For M = pi and e = 0.5 the grid hits i = 180, where sin pi is
// about 0 and the residual is below 1e-6, so the loop below takes no step.
double kepler_E(double M, double e) {
  double E = 0.0;
  double best = std::fabs(M - (0.0 - e * bp_sin(0.0)));
  for (int i = 1; i < 360; i++) {
    const double Ei = i * PI / 180.0;
    const double res = std::fabs(M - (Ei - e * bp_sin(Ei)));
    if (res < best) {
      best = res;
      E = Ei;
    }
  }
  int n = 0;
  while (std::fabs(M - (E - e * bp_sin(E))) > 1e-6) {
    // The test fires on the check after the 100th Newton step. The bisection's first E is M, the
    // midpoint of [M - 1, M + 1]; 200 halvings of that width-2 interval go far below the
    // tolerance, and the break ends the search whatever the last residual.
    if (n++ == KEPLER_NEWTON_MAX) {
      // E - e sin E is non-decreasing for e <= 1 and |E - M| <= e: bisect on [M - 1, M + 1].
      err_line("error: in kepler_E() Newton's method did not converge, M: %g, e: %g, %lld\n", M, e, iidd_old);
      double lo = M - 1.0;
      double hi = M + 1.0;
      for (int k = 0; k < 200 && std::fabs(M - (E - e * bp_sin(E))) > 1e-6; k++) {
        E = 0.5 * (lo + hi);
        if (E - e * bp_sin(E) < M)
          lo = E;
        else
          hi = E;
      }
      break;
    }
    // Newton step on f(E) = E - e sin E - M, whose derivative 1 - e cos E is positive for e < 1.
    E = E + (M - (E - e * bp_sin(E))) / (1.0 - e * bp_cos(E));
  }
  return E;
}

// asin alone gives only [-pi/2, pi/2], so the signs pick the quadrant: s = 0.5, c = -0.866 gives
// pi - pi/6 = 5pi/6; s = -0.5, c = -0.866 gives pi + pi/6 = 7pi/6; s = -0.5, c = 0.866 gives -pi/6
// + 2pi = 11pi/6. The error line is reached only when every comparison fails.
double get_ang(double s, double c) {
  if (s >= 0.0 && c >= 0.0) return bp_asin(clamp_unit(s));
  if ((c < 0.0 && s >= 0.0) || (c <= 0.0 && s < 0.0)) return PI - bp_asin(clamp_unit(s));
  if (s < 0.0 && c > 0.0) return bp_asin(clamp_unit(s)) + TWOPI;
  err_line("something is wrong in get_ang()\n");
  return 0.0;  // a NaN argument: the callers need a finite angle
}

// Orthogonal when c1^2 + s1^2 = c2^2 + s2^2 = 1, so rot_vec_inv undoes it.
void rot_vec(const double v[3], double w[3], double c1, double s1, double c2, double s2) {
  const double x = v[0], y = v[1], z = v[2];
  w[0] = c1 * c2 * x - s1 * c2 * y - s2 * z;
  w[1] = s1 * x + c1 * y;
  w[2] = c1 * s2 * x - s1 * s2 * y + c2 * z;
}

void rot_vec_inv(const double v[3], double w[3], double c1, double s1, double c2, double s2) {
  const double x = v[0], y = v[1], z = v[2];
  w[0] = c1 * c2 * x + s1 * y + c1 * s2 * z;
  w[1] = -s1 * c2 * x + c1 * y - s1 * s2 * z;
  w[2] = -s2 * x + c2 * z;
}

double dist3(double x1, double y1, double z1, double x2, double y2, double z2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
}

void vec_copy(const double src[3], double dst[3]) {
  dst[0] = src[0];
  dst[1] = src[1];
  dst[2] = src[2];
}

void vec_zero(double v[3]) {
  v[0] = 0.0;
  v[1] = 0.0;
  v[2] = 0.0;
}

void orb_to_cart(double t, double M1, double M2, double a, double e, double inc, double node,
                 double argp, double tperi, double r[3], double v[3]) {
  // Period in days from Kepler's third law, P = 2 pi sqrt(a^3/(G(M1+M2))); n is the mean motion
  // and Mm the mean anomaly at t.
  const double P = TWOPI * a * std::sqrt(a / ((M1 + M2) * G_day));
  const double n = TWOPI / P;
  const double Mm = (t - tperi) * n;
  const double E = kepler_E(Mm, e);

  const double ci = bp_cos(inc), si = bp_sin(inc);
  const double cO = bp_cos(node), sO = bp_sin(node);
  const double cw = bp_cos(argp), sw = bp_sin(argp);
  // Ph is the unit vector to periastron and Qh the one 90 degrees ahead in the orbital plane, both
  // built from node, inc and argp.
  const double Ph[3] = {cw * cO - ci * sw * sO, cw * sO + ci * sw * cO, si * sw};
  const double Qh[3] = {-sw * cO - ci * cw * sO, ci * cw * cO - sw * sO, si * cw};

  double q = 1.0 - e * e;
  if (q < 0.0 && std::fabs(q) < 1e-10) q = 1e-10;
  const double b = a * std::sqrt(q);

  const double cE = bp_cos(E), sE = bp_sin(E);
  const double Edot = n / (1.0 - e * cE);
  // r = a(cos E - e) Ph + b sin E Qh; v is its time derivative, with dE/dt = n/(1 - e cos E) from
  // Kepler's equation.
  for (int i = 0; i < 3; i++) {
    r[i] = a * (cE - e) * Ph[i] + b * sE * Qh[i];
    v[i] = Edot * (-a * sE * Ph[i] + b * cE * Qh[i]);
  }
}

int cart_to_orb(double t, double M1, double M2, const double r[3], const double v[3], double* a,
                double* e, double* inc, double* node, double* argp, double* tperi) {
  const double mu = M1 * M2 / (M1 + M2);
  double d = dist3(r[0], r[1], r[2], 0.0, 0.0, 0.0);
  if (d < 1e-10) d = 1e-10;

  double h[3];
  cross(r, v, h);
  double h2 = dot(h, h);
  // A purely radial state has no angular momentum: floor it so the plane stays defined.
  if (h2 <= 0.0 && h2 > -1e-10) h2 = 1e-10;
  const double hn = std::sqrt(h2);
  const double L = mu * hn;

  // Energy of the relative orbit with reduced mass mu; e follows from e^2 = 1 + 2 E L^2/((G M1
  // M2)^2 mu).
  const double E = 0.5 * mu * dot(v, v) - G_day * M1 * M2 / d;
  if (E >= 0.0) return 0;  // unbound: elements untouched

  const double GMM = G_day * M1 * M2;
  double x = 1.0 + 2.0 * E * (L * L) / (GMM * GMM * mu);
  if (x < 0.0 && std::fabs(x) < 1e-10) x = 1e-10;
  double ee = std::sqrt(x);
  // These floors keep 1 - ee^2 nonzero for aa and keep ee off zero, since it divides in the
  // true-anomaly arguments.
  if (std::fabs(ee - 1.0) < 1e-10) ee = 0.9999999999;
  if (ee < 1e-10) ee = 1e-10;

  const double p = L * L / (GMM * mu);
  const double aa = p / (1.0 - ee * ee);
  const double P = TWOPI * aa * std::sqrt(aa / (G_day * (M1 + M2)));

  // The node comes from the line of nodes, with sin = h_x/(|h| sin i) and cos = -h_y/(|h| sin i);
  // si is floored so an equatorial orbit still divides.
  const double ii = bp_acos(clamp_unit(h[2] / hn));
  double si = bp_sin(ii);
  if (si < 1e-10) si = 1e-10;
  const double nd = get_ang(h[0] / (hn * si), -h[1] / (hn * si));

  // nu's cosine comes from the conic d = p/(1 + e cos nu) and its sine's sign from r.v; u is the
  // argument of latitude, and argp = u - nu is wrapped into [0, 2 pi).
  const double nu = get_ang(p * dot(r, v) * mu / (d * ee * L), (p - d) / (ee * d));
  const double u = get_ang(r[2] / (d * si), (r[0] * bp_cos(nd) + r[1] * bp_sin(nd)) / d);
  double w = u - nu;
  if (w < 0.0) w += TWOPI;

  // E comes from tan(E/2) = sqrt((1 - e)/(1 + e)) tan(nu/2); the periastron time is t less the
  // mean anomaly over the mean motion, moved up one period if negative.
  double Ean = 2.0 * bp_atan(std::sqrt((1.0 - ee) / (1.0 + ee)) * bp_tan(nu / 2.0));
  if (Ean < 0.0) Ean += TWOPI;
  double tp = t - (Ean - ee * bp_sin(Ean)) / (TWOPI / P);
  if (tp < 0.0) tp += P;

  *a = aa;
  *e = ee;
  *inc = ii;
  *node = nd;
  *argp = w;
  *tperi = tp;
  return 1;
}

int sn_unbound(double Mrem, double Mpre, double Mc, double Rc, const double r[3],
               const double v[3], const double kick[3], const double Vsys[3], double Vp[3],
               double Vc[3]) {
  // vk is the relative velocity just after the kick. H is the new centre-of-mass velocity in the
  // old centre-of-mass frame: the progenitor's v Mc/(Mc + Mpre) plus the kick, carried by Mrem,
  // and the companion's -v Mpre/(Mc + Mpre), carried by Mc.
  const double mu = Mc * Mrem / (Mc + Mrem);
  double vk[3], H[3];
  for (int i = 0; i < 3; i++) {
    vk[i] = v[i] + kick[i];
    H[i] = ((v[i] * Mc / (Mc + Mpre) + kick[i]) * Mrem + (v[i] * Mc / (Mc + Mpre) - v[i]) * Mc) /
           (Mrem + Mc);
  }

  double L[3];
  cross(r, vk, L);
  for (int i = 0; i < 3; i++) L[i] = mu * L[i];
  const double Lxy = std::sqrt(L[0] * L[0] + L[1] * L[1]);
  const double Ln = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
  // These angles turn L onto +z, since rot_vec of L gives (0, 0, |L|), so rt lies in the orbital
  // plane. An L almost along z (Lxy <= 1e-7) keeps the first turn at zero.
  double c1 = 1.0, s1 = 0.0;
  if (Lxy > 1e-7) {
    c1 = L[0] / Lxy;
    s1 = -L[1] / Lxy;
  }
  double c2 = 1.0, s2 = 0.0;
  if (Ln > 0.0) {
    c2 = L[2] / Ln;
    s2 = Lxy / Ln;
  }
  double rt[3];
  rot_vec(r, rt, c1, s1, c2, s2);

  const double d = dist3(r[0], r[1], r[2], 0.0, 0.0, 0.0);
  const double GMM = G_day * Mrem * Mc;
  // For an unbound pair (Ek >= 0), vinf = sqrt(2 Ek/mu) is the relative speed at infinity; eh and
  // p are the hyperbola's eccentricity and semi-latus rectum.
  const double Ek = 0.5 * mu * dot(vk, vk) - GMM / d;
  const double vinf = std::sqrt(2.0 * Ek / mu);
  const double eh = std::sqrt(1.0 + 2.0 * Ek * (Ln * Ln) / (GMM * GMM * mu));
  const double p = Ln * Ln / (GMM * mu);

  const double rv = dot(r, vk);
  // The present true anomaly nu0 comes from d = p/(1 + eh cos nu); a negative r.vk means the stars
  // still approach, so nu0 is negative.
  double cnu0 = (p / d - 1.0) / eh;
  double snu0;
  if (cnu0 > 0.99999) {
    cnu0 = 1.0;
    snu0 = 0.0;
  } else {
    const double q = 1.0 - cnu0 * cnu0;
    snu0 = q > 0.0 ? std::sqrt(q) : 0.0;  // rounding may push |cos| past 1
  }
  if (rv < 0.0) snu0 = -snu0;

  // Approaching stars collide when the periastron distance p/(1 + eh) is below Rc.
  const int touch = (rv < 0.0 && Rc > p / (eh + 1.0)) ? 1 : 0;

  // cos nu_inf = -1/eh gives the asymptote's true anomaly; cD and sD are the cos and sin of nu_inf
  // - nu0, the angle through which the radial unit vector (xh, yh) turns on the way out.
  const double cinf = -1.0 / eh;
  const double qinf = 1.0 - cinf * cinf;
  const double sinf = qinf > 0.0 ? std::sqrt(qinf) : 0.0;
  const double cD = cinf * cnu0 + sinf * snu0;
  const double sD = sinf * cnu0 - cinf * snu0;
  double Vinf[3];
  if (Ln > 0.0) {
    const double xh = rt[0] / d, yh = rt[1] / d;
    const double Vt[3] = {vinf * (xh * cD - yh * sD), vinf * (yh * cD + xh * sD), 0.0};
    rot_vec_inv(Vt, Vinf, c1, s1, c2, s2);
  } else {
    // Radial escape (no orbital plane): the relative velocity at infinity lies along r.
    for (int i = 0; i < 3; i++) Vinf[i] = vinf * r[i] / d;
  }

  for (int i = 0; i < 3; i++) {
    // Vinf is split by mass, since mu/Mrem = Mc/(Mrem + Mc): the exploding star takes that share,
    // the companion minus Mrem/(Mrem + Mc), both on top of Vsys + H.
    Vp[i] = Vsys[i] + H[i] + (mu / Mrem) * Vinf[i];
    Vc[i] = Vsys[i] + H[i] - (mu / Mc) * Vinf[i];
  }
  return touch;
}

double vel_abs(const star_rec& s) {
  // bp_pow(x, 0.5) is the square root of the squared speed.
  return bp_pow(s.vel[0] * s.vel[0] + s.vel[1] * s.vel[1] + s.vel[2] * s.vel[2], 0.5);
}
