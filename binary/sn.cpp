// Supernovae of new neutron stars and black holes: the natal kick of the chosen model (two-
// component Gaussian, Paczynski, Maxwellian, mass-loss scaled), applied to the orbit at a random
// phase, with the outcome, velocities and snapshots. Owns the Paczynski table (built once).
#include "binary/sn.h"
#include "binary/sn_detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "binary/kickgeom.h"
#include "numerics/constants.h"
#include "numerics/interp.h"
#include "numerics/quad.h"
#include "numerics/random.h"
#include "numerics/roots.h"
#include "numerics/trig.h"
#include "numerics/special.h"
#include "run/draw.h"
#include "run/history.h"
#include "run/log.h"
#include "run/params.h"
#include "numerics/elemfn.h"

static constexpr double KMS = 0.12414;    // Rsun/day per km/s

// ---------------------------------------------------------------------------------------------
// Fallback scaling: the fraction f of the kick taken away by fallback onto the new remnant.

// f for the fallback type fba; an unknown type is reported and leaves the kick whole.
static double fallback_f(double fb, int fba, int model) {
  if (fba == 0) return 0.0;
  if (fba == 1 || fba == 2) return fb;
  if (model == 2)
    err_line("error: in get_Vkick2() wrong fba: %d\n", fba);
  else if (model == 5)
    err_line("error: in get_Vkick5() wrong fba: %d\n", fba);
  else
    err_line("error: in get_Vkick6() wrong fba: %d (%d %lld)\n", fba, idum_run, iidd_old);
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// Two-component Gaussian (models 1 to 3).

static double pick_sigma() {
  const double u0 = ran_sub(&idum);
  return u0 <= Divide ? Sigma1 : Sigma2;
}

// One Cartesian component of dispersion sigma, km/s converted to Rsun/day: one draw.
static double gauss_component(double sigma) {
  static const double erf30 = error_function(30.0);
  const double u = ran_sub(&idum);
  const double lo = 0.5 - 0.5 * erf30;
  const double hi = 0.5 + 0.5 * erf30;
  double xi;
  if (lo < u && u < hi)
    xi = rtbis1(normal_cdf_root, -30.0, 30.0, (std::fabs(30.0) + std::fabs(-30.0)) * 1e-6 * 0.5, u);
  else
    xi = u <= lo ? lo : hi;  // the ends of the range have no finite root: the bound serves
  return std::sqrt(2.0) * sigma * xi * KMS;
}

void get_Vkick1(double V[3]) {
  const double sigma = pick_sigma();
  for (int i = 0; i < 3; i++) V[i] = gauss_component(sigma);
}

void get_Vkick2(double V[3], double fb, int fba) {
  const double sigma = pick_sigma();
  for (int i = 0; i < 3; i++) {
    V[i] = gauss_component(sigma);
    V[i] = V[i] * (1.0 - fallback_f(fb, fba, 2));
  }
}

void get_Vkick3(double V[3], int K) {
  const double sigma = pick_sigma();
  for (int i = 0; i < 3; i++) V[i] = K == K_NS ? gauss_component(sigma) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Paczynski density p(w) = (4/pi) / (1 + w^2)^2 of w = v / 600 km/s.

static constexpr int PAC_N = 1461;      // nodes stored
static constexpr int PAC_SEARCH = 1460; // nodes searched
static double pac_x[PAC_N];
static double pac_F[PAC_N];
static int pac_built = 0;
static int pac_count = 0;      // nodes actually built

static void build_paczynski() {
  double x = 0.0;
  double h = 0.01;
  int i = 0;
  do {
    if (x > 5.0) h = 0.1;
    pac_x[i] = x;
    pac_F[i] = (bp_atan(x) + x / (x * x + 1.0)) * 2.0 / PI;
    x = x + h;
    i++;
  } while (x <= 101.0 && i < PAC_N);
  pac_count = i;
  pac_built = 1;
}

int paczynski_table(const double** x, const double** F) {
  if (!pac_built) build_paczynski();
  *x = pac_x;
  *F = pac_F;
  return pac_count;
}

void get_Vkick5(double V[3], int K, double fb, int fba) {
  (void)K;
  if (!pac_built) build_paczynski();
  const double u1 = ran_sub(&idum);
  const double phi = TWOPI * u1;
  const double u2 = ran_sub(&idum);
  const double theta = bp_acos(2.0 * u2 - 1.0);
  const double u3 = ran_sub(&idum);
  // Outside the tabulated range the inverse would end the run: the table's ends serve instead.
  double w;
  if (u3 <= pac_F[0])
    w = pac_x[0];
  else if (u3 > pac_F[PAC_SEARCH - 1])
    w = pac_x[PAC_SEARCH - 1];
  else
    w = interp(u3, pac_x, pac_F, PAC_SEARCH);
  const double v = 600.0 * w;
  V[0] = v * (bp_sin(theta) * bp_cos(phi)) * KMS;
  V[1] = v * (bp_sin(theta) * bp_sin(phi)) * KMS;
  V[2] = v * bp_cos(theta) * KMS;
  for (int i = 0; i < 3; i++) V[i] = V[i] * (1.0 - fallback_f(fb, fba, 5));
}

// ---------------------------------------------------------------------------------------------
// Maxwellian of dispersion Sigma3 (models 6 to 8).

double maxwell_pdf(double v) {
  return std::sqrt(0.636619772365513) * (v * v) * bp_exp(-(v * v) / (2.0 * (Sigma3 * Sigma3))) /
         (Sigma3 * Sigma3 * Sigma3);
}

double vkick_cdf_root(double v, double u) { return qtrap(maxwell_pdf, 1e-9, v) - u; }

// Isotropic direction: cos(theta) then phi, two draws.
static void isotropic(double V[3], double v) {
  const double ct = get_flat_kick(-1.0, 1.0);
  const double theta = bp_acos(ct);
  const double phi = get_flat_kick(-PI, PI);
  V[0] = v * (bp_sin(theta) * bp_cos(phi)) * KMS;
  V[1] = v * (bp_sin(theta) * bp_sin(phi)) * KMS;
  V[2] = v * bp_cos(theta) * KMS;
}

// The cumulative Maxwellian in closed form, P(3/2, v^2 / (2 Sigma3^2)), less u. For a
// dispersion small beside the 1e6 km/s of the bracket, whose peak the trapezoid rule resolves
// only after many stages (each doubling the points: a kick at 1 km/s costs some 1e8
// evaluations) or never (below about 0.1 km/s, where every kick used to be clamped to 1e6).
static double maxwell_cdf_root(double v, double u) { return gammp(1.5, (v * v) / (2.0 * (Sigma3 * Sigma3))) - u; }

// Stages allowed to the trapezoid rule up to 1e6 km/s: the default dispersion settles in 14,
// about 30 km/s in 17 (a kick then costs some 2e6 evaluations).
constexpr int MAXWELL_STAGES = 17;
// The last dispersion that needed more (found once: the try costs up to 2^16 evaluations).
static double unresolved_sigma = NAN;

// Maxwellian kick: three draws (none when Sigma3 vanishes).
static void maxwell_kick(double V[3]) {
  if (std::fabs(Sigma3) < 0.001) {
    vec_zero(V);
    return;
  }
  const double u = ran_sub(&idum);
  double c_lo = 0.0, c_hi = 0.0;
  const bool closed = Sigma3 == unresolved_sigma || !qtrap_try(maxwell_pdf, 1e-9, 1e6, &c_hi, MAXWELL_STAGES);
  double v;
  if (!closed) {
    c_lo = vkick_cdf_root(1e-7, 0.0);
    if (u <= c_lo + 1e-10)
      v = 0.0;
    else if (u >= c_hi - 1e-10)
      v = 1e6;
    else
      v = rtbis1(vkick_cdf_root, 1e-7, 1e6, 1e-4, u);
  } else {
    unresolved_sigma = Sigma3;
    c_lo = maxwell_cdf_root(1e-7, 0.0);
    c_hi = maxwell_cdf_root(1e6, 0.0);
    // The speed to a small fraction of the dispersion, within the 40 halvings of the bracket.
    const double acc = std::min(1e-4, std::max(1e-6, 1e-3 * std::fabs(Sigma3)));
    if (u <= c_lo + 1e-10)
      v = 0.0;
    else if (u >= c_hi - 1e-10)
      v = 1e6;
    else
      v = rtbis1(maxwell_cdf_root, 1e-7, 1e6, acc, u);
  }
  isotropic(V, v);
}

void get_Vkick6(double V[3], double fb, int fba) {
  maxwell_kick(V);
  for (int i = 0; i < 3; i++) {
    const double f = fallback_f(fb, fba, 6);
    if (kick == 6) V[i] = V[i] * (1.0 - f);
  }
}

void get_Vkick8(double V[3], double M) {
  maxwell_kick(V);
  if (M > Mmaxns)
    for (int i = 0; i < 3; i++) V[i] = V[i] * 2.5 / M;
}

void get_Vkick9(double V[3], double Mpre, double Mrem) {
  const double v = std::fabs(60.0 * (Mpre - Mrem) / Mrem + 130.0);
  isotropic(V, v);
}

// ---------------------------------------------------------------------------------------------
// The kick applied to the orbit.

static void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Unit vector along a x b; the zero vector when they are parallel.
static void unit_normal(const double a[3], const double b[3], double n[3]) {
  double c[3];
  cross(a, b, c);
  const double m = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (m > 0.0)
    for (int i = 0; i < 3; i++) n[i] = c[i] / m;
  else
    vec_zero(n);
}

sys_rec apply_kick(const star_rec& Pp, const star_rec& Sp, const star_rec& Sc, const sys_rec& S,
                   double n_pre[3], double n_post[3]) {
  sys_rec R = S;
  const double Mpre = Pp.M;
  const double Mrem = Sp.M;
  const double Mc = Sc.M;

  double k[3] = {0.0, 0.0, 0.0};
  double Vp[3], Vc[3], V[3], V0[3], Vx[3];
  vec_copy(Sp.vel, Vp);
  vec_copy(Sc.vel, Vc);
  vec_copy(S.vsys, V);
  vec_copy(S.vsys, V0);
  vec_copy(S.vex, Vx);

  // The explosion happens at a uniformly drawn time since periastron (drawn for every star).
  const double Porb = TWOPI * S.a * std::sqrt(S.a / (G_day * (Mpre + Mc)));
  const double tau = get_flat_phase(0.0, Porb);

  switch (kick) {
    case 1: get_Vkick1(k); break;
    case 2: get_Vkick2(k, Sp.fb, Sp.fba); break;
    case 3: get_Vkick3(k, Sp.K); break;
    case 5: get_Vkick5(k, Sp.K, Sp.fb, Sp.fba); break;
    case 6:
    case 7: get_Vkick6(k, Sp.fb, Sp.fba); break;
    case 8: get_Vkick8(k, Mrem); break;
    case 9: get_Vkick9(k, Mpre, Mrem); break;
    default: break;  // model 4 and unknown models: no kick
  }
  // Electron-capture and accretion-induced collapses give no natal kick.
  if (Sp.nsform == 1 || Sp.nsform == 2)
    for (int i = 0; i < 3; i++) k[i] = k[i] * 0.0;

  int outcome;
  vec_zero(n_pre);
  vec_zero(n_post);
  if (BINARY == 0) {
    outcome = KICK_UNBOUND;
  } else if (S.binary != 1) {
    for (int i = 0; i < 3; i++) Vx[i] = Vp[i] + k[i];
    outcome = KICK_UNBOUND;
  } else {
    double r[3], v[3], vk[3];
    orb_to_cart(tau, Mpre, Mc, S.a, S.e, S.inc, S.node, S.argp, S.tperi, r, v);
    unit_normal(r, v, n_pre);
    for (int i = 0; i < 3; i++) vk[i] = v[i] + k[i];
    const int bound = cart_to_orb(tau, Mrem, Mc, r, vk, &R.a, &R.e, &R.inc, &R.node, &R.argp, &R.tperi);
    if (bound) {
      unit_normal(r, vk, n_post);
      for (int i = 0; i < 3; i++)
        V[i] = V[i] + (Mrem / (Mrem + Mc)) * k[i] +
               ((Mrem - Mpre) * Mc / ((Mrem + Mc) * (Mpre + Mc))) * v[i];
      if (Sc.R > R.a * (1.0 - R.e)) {
        vec_copy(V0, Vp);
        vec_copy(V0, Vc);
        outcome = KICK_COLLIDE;
      } else {
        outcome = KICK_BOUND;
      }
    } else {
      const int touch = sn_unbound(Mrem, Mpre, Mc, Sc.R, r, v, k, V, Vp, Vc);
      vec_zero(V);
      vec_zero(n_post);
      if (touch) {
        vec_copy(V0, Vp);
        vec_copy(V0, Vc);
        outcome = KICK_COLLIDE;
      } else {
        outcome = KICK_UNBOUND;
      }
    }
  }

  R.orbstat = outcome;
  vec_copy(Vp, R.A.vel);
  vec_copy(Vc, R.B.vel);
  vec_copy(V, R.vsys);
  vec_copy(Vx, R.vex);
  if (BINARY == 0) vec_copy(k, R.A.vel);  // a single star's velocity is the kick itself
  return R;
}

// ---------------------------------------------------------------------------------------------
// The explosion of one star and the stage of one step.

sys_rec do_SN(const sys_rec& P, const sys_rec& S, const char* progenitorMark, sys_pair& pre,
              sys_pair& post, int& outcome) {
  int isA;
  if (std::strcmp(progenitorMark, "A") == 0) {
    isA = 1;
  } else if (std::strcmp(progenitorMark, "B") == 0) {
    isA = 0;
  } else {
    err_line("Wrong progenitorMark in do_SN(): %s\n", progenitorMark);
    return S;
  }

  sys_rec R = S;
  if (R.flagaic == 0) {
    if (isA) {
      R = add_hist(R, "SN1 ");
      R.A.trem = R.t;
    } else {
      R = add_hist(R, "SN2 ");
      R.B.trem = R.t;
    }
  }
  R.tperi = 0.0;
  pre = copy_pair(R, P);

  double n_pre[3], n_post[3];
  if (isA)
    R = apply_kick(P.A, R.A, R.B, R, n_pre, n_post);
  else
    R = apply_kick(P.B, R.B, R.A, R, n_pre, n_post);

  if (isA) vec_copy(n_pre, pre.current.ldir);
  vec_copy(n_post, R.ldir);
  outcome = R.orbstat;

  if (!isA) {
    double tmp[3];
    vec_copy(R.A.vel, tmp);
    vec_copy(R.B.vel, R.A.vel);
    vec_copy(tmp, R.B.vel);
  }

  star_rec& prog = isA ? R.A : R.B;
  if (prog.K == K_NS) prog.Mrem = prog.M;
  if (BINARY != 0 && outcome == KICK_UNBOUND && R.binary == 1) {
    R.e = 0.0;
    R.binary = 0;
    R.a = 1e50;
    R.tsn = R.t;
  } else if (R.binary == 1) {
    vec_copy(R.vsys, prog.vsys_sn);
  }
  prog.flagsn = 1;

  post = copy_pair(R, P);
  return R;
}

static int qualifies(const star_rec& s) { return (is_nsbh(s) || s.K == K_MASSLESS) && s.flagsn == 0; }

sys_rec sn_dispatch(const sys_rec& P, const sys_rec& S, sys_pair& snApre, sys_pair& snApost,
                    sys_pair& snBpre, sys_pair& snBpost, int& outcome) {
  sys_rec R = S;
  R.sn = 0;
  R.ce = 0;
  if (!qualifies(R.A) && !qualifies(R.B)) return R;

  R.sn = 1;
  R.mt = 0;
  R.A.dMmt = 0.0;
  R.B.dMmt = 0.0;
  if (is_nsbh(R.A) && R.A.flagsn == 0) R = do_SN(P, R, "A", snApre, snApost, outcome);
  if (is_nsbh(R.B) && R.B.flagsn == 0) R = do_SN(P, R, "B", snBpre, snBpost, outcome);
  return R;
}
