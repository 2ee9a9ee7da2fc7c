// Orbit and spins of a bound binary over one step: tides (Hut's equilibrium-tide equations),
// magnetic braking, gravitational radiation (Peters) and wind widening integrated as four ODEs;
// the synchronised solution of total-angular-momentum conservation; the forced contact of a
// Darwin-unstable pair; and the small orbit functions. Works only on the records handed in.
#include "binary/orbit.h"
#include "binary/orbit_detail.h"

#include <cmath>

#include "binary/roche.h"
#include "binary/tides.h"
#include "numerics/constants.h"
#include "numerics/ode.h"
#include "numerics/quad.h"
#include "numerics/random.h"
#include "numerics/roots.h"
#include "run/log.h"
#include "run/params.h"
#include "numerics/elemfn.h"

namespace {

constexpr double RATE_MIN = 1e-10;                             // Msun/Myr: a star transfers mass

// Orbital angular velocity at separation a for total mass M (rad/Myr).
double omega(double M, double a) { return std::sqrt(G_myr * M) * bp_pow(a, -1.5); }

// Orbital angular momentum of a circular orbit.
double jorb(double MA, double MB, double a) { return MA * MB * std::sqrt(G_myr * a / (MA + MB)); }

int is_donor(const star_rec& s) { return s.dMmt > RATE_MIN; }

// Accretors whose specific orbital angular momentum the lost mass carries away.
int is_compact_acc(int K) { return (K >= 10 && K <= 14) || K == 16 || K == 17; }

int finite4(const double* y) {
  for (int i = 1; i <= 4; i++)
    if (!std::isfinite(y[i])) return 0;
  return 1;
}

// Everything orb_change computes once per step for one star.
struct star_step {
  double Rs;    // effective radius
  double RL;    // Roche lobe at periastron
  double Rc;    // core radius
  double I;     // fresh moment of inertia
  double kT;    // tidal coefficient
  double wsat;  // braking saturation spin
  int mb;       // magnetically braked
};

// Angular momentum taken by the mass that leaves the system in the step.
double dJ_mass_loss(const sys_rec& S, double dt) {
  const star_rec* don;
  const star_rec* acc;
  if (is_donor(S.A)) {
    don = &S.A;
    acc = &S.B;
  } else if (is_donor(S.B)) {
    don = &S.B;
    acc = &S.A;
  } else {
    return 0.0;
  }
  const double M = S.A.M + S.B.M;
  const double dM = (S.A.dMmt + S.B.dMmt) * dt;
  if (is_compact_acc(acc->K)) {
    const double a_acc = S.a * don->M / M;
    return -dM * (a_acc * a_acc) * omega(M, S.a);
  }
  return -Beta * (dM / M) * jorb(S.A.M, S.B.M, S.a);
}

// Synchronised solution: the separation at which both stars spin with the orbit and the total
// angular momentum equals the start value less this step's losses. 1: found (S updated);
// 0: no bracket (S unchanged).
int sync_solution(sys_rec& S, const star_step& sa, const star_step& sb, double dt) {
  star_rec& A = S.A;
  star_rec& B = S.B;
  const double tauA = sa.mb ? mb_torque(A.M, sa.Rs, A.w, sa.wsat) : 0.0;
  const double tauB = sb.mb ? mb_torque(B.M, sb.Rs, B.w, sb.wsat) : 0.0;
  const double M = A.M + B.M;
  const double dJgw = -32.0 * bp_pow(G_myr, 3.5) * (A.M * A.M) * (B.M * B.M) * bp_pow(M, 0.5) * dt /
                      (5.0 * bp_pow(c_myr, 5.0) * bp_pow(S.a, 3.5));
  const double MA0 = A.M + dt * (A.dMwind + A.dMmt) + A.dMrad;
  const double MB0 = B.M + dt * (B.dMwind + B.dMmt) + B.dMrad;
  const double M0 = MA0 + MB0;
  const double J = MA0 * MB0 * std::sqrt(G_myr * S.a / M0) + A.Imom * A.w + B.Imom * B.w +
                   dt * (tauA + tauB) + dJgw + dJ_mass_loss(S, dt);

  double x1 = S.a, x2 = S.a;
  int found = 0;
  for (int i = 0; i < 100 && !found; i++) {
    x1 = x1 - 0.005 * S.a;
    x2 = x2 + 0.01 * S.a;
    found = zbrac(jtot_sync_root, &x1, &x2, A.M, B.M, sa.I, sb.I, A.K, B.K, J);
  }
  if (!found) return 0;
  S.a = rtbis2(jtot_sync_root, x1, x2, 1e-6 * S.a, A.M, B.M, sa.I, sb.I, A.K, B.K, J);
  const double w = omega(M, S.a);
  if (A.K < 10) A.w = w;
  if (B.K < 10) B.w = w;
  A.Imom = sa.I;
  B.Imom = sb.I;
  S.orbstat = ORB_OK;
  return 1;
}

// Forced contact: circular orbit at which the star that touches first slightly overfills.
void forced_contact(sys_rec& S, const star_step& sa, const star_step& sb) {
  star_rec& A = S.A;
  star_rec& B = S.B;
  S.e = 0.0;
  const double aA = 0.99 * sep_from_rl(B.M / A.M, sa.Rs);
  const double aB = 0.99 * sep_from_rl(A.M / B.M, sb.Rs);
  S.a = (aB > aA) ? aB : aA;
  const double w = omega(A.M + B.M, S.a);
  if (A.K < 10) A.w = w;
  if (B.K < 10) B.w = w;
  A.Imom = sa.I;
  B.Imom = sb.I;
  S.darwin = S.darwin + 1;
  S.orbstat = ORB_NOSYNC;
}

// Spin after the wind took its angular momentum; the stored moment of inertia belongs to the
// start of the step, the fresh one to its end.
double wind_spin(const star_rec& X, double R_start, const star_step& sx, double dt) {
  if (X.K >= 10) return X.w;
  const double r = (R_start + sx.Rs) / 2.0;
  const double dJw = (2.0 / 3.0) * (r * r) * X.dMwind * dt * X.w;
  const double w = (X.Imom * X.w - dJw) / sx.I;
  return (w < 0.0) ? 0.0 : w;
}

// The integration with status mark (1, or 2 after a failed synchronised solution).
void integrate(sys_rec& S, const sys_rec& P, const star_step& sa, const star_step& sb, double dt, int mark) {
  star_rec& A = S.A;
  star_rec& B = S.B;
  A.w = wind_spin(A, P.A.R, sa, dt);
  B.w = wind_spin(B, P.B.R, sb, dt);

  const double y0[5] = {0.0, S.a, S.e, A.w, B.w};
  double y[5];
  double h1 = 0.01 * dt;
  int n = 0;
  int res = 0;
  int nok = 0, nbad = 0;
  for (;;) {
    for (int i = 1; i <= 4; i++) y[i] = y0[i];
    const orb_args args = {sa.kT,   sb.kT,   A.M,     B.M,     A.dMwind, B.dMwind, sa.I, sb.I, sa.Rs, sb.Rs,
                           sa.Rc,   sb.Rc,   sa.wsat, sb.wsat, A.L,      B.L,      A.K,  B.K,  sa.mb, sb.mb};
    const lobe_args lobes = {A.M, B.M, sa.Rs, sb.Rs};
    res = odeint1(y, 4, S.t - dt, S.t, 0.001, h1, 0.0, &nok, &nbad, orb_derivs, rkqs1, &args, lobe_reached, &lobes);
    if (n == 4 || res == -1 || res == -2) break;  // failure
    if (res == 1 || !finite4(y)) {
      n = n + 1;
      h1 = h1 / bp_pow(10.0, n);
      if (mark == 2 && n == 2) {
        forced_contact(S, sa, sb);
        return;
      }
      continue;
    }
    S.a = y[1];
    S.e = y[2];
    A.w = y[3];
    B.w = y[4];
    A.Imom = sa.I;
    B.Imom = sb.I;
    S.orbstat = mark;
    return;
  }
  err_line("error: odeint1 can't solve the case (i: %d, mark: %d), idum_run: %d, iidd_old: %lld\n\n", n, res,
           idum_run, iidd_old);
  S.orbstat = ORB_FAIL;
}

star_step prepare(const star_rec& X, const star_rec& Y, double RL, int mttype, double a, double e) {
  star_step s;
  s.RL = RL;
  s.Rs = (X.dMmt > RATE_MIN && mttype == MT_THERMAL) ? 1.01 * RL : X.R;
  s.mb = mb_active(X.M, X.K, X.L, X.R);
  s.wsat = s.mb ? mag_break0(X.M, X.K) : 0.0;
  s.Rc = rcore(X.age, X.M, X.M0, X.Mc, X.K);
  s.I = inertia(X.M, X.Mc, s.Rs, s.Rc, X.K);
  s.kT = tidal_kT(X.age, X.M, X.M0, X.Mzams, X.Mc, s.Rs, s.Rc, X.L, X.w, X.K, Y.M, a, e);
  return s;
}

// Tidal-lock step counter: consecutive circular steps spinning within 5% of the orbit (or compact).
double lock_count(const star_rec& X, const star_step& sx, double e, double w_orb) {
  if (e < 1e-10 && (std::fabs(X.w - w_orb) < 0.05 * w_orb || X.K >= 10)) {
    double n = (X.nsync == -1.0) ? 1.0 : X.nsync + 1.0;
    if (X.K >= 10 || sx.Rs > 0.5 * sx.RL) n = 1000.0;
    return n;
  }
  return -1.0;
}

}  // namespace

sys_rec orb_change(const sys_rec& In, const sys_rec& P) {
  sys_rec S = In;
  star_rec& A = S.A;
  star_rec& B = S.B;
  const double dt = S.t - (S.t - S.dt);

  if (A.K == -1 || A.K == 15 || B.K == -1 || B.K == 15)
    err_line("error: wrong star type (Ka,Kb: %d,%d) in orb_change(), iidd_old: %lld\n", A.K, B.K, iidd_old);
  if (S.e > 0.999) S.e = 0.999;
  const double peri = S.a * (1.0 - S.e);
  const double RLA = roche_lobe(B.M / A.M, peri);
  const double RLB = roche_lobe(A.M / B.M, peri);

  // A step after a remnant formed or a common envelope: only the moments of inertia.
  const int redoA = (P.A.K == -1 || S.ce == 1);
  const int redoB = (P.B.K == -1 || S.ce == 1);
  if (redoA || redoB) {
    if (redoA) {
      const double Rs = (A.dMmt > RATE_MIN && S.mttype == MT_THERMAL) ? 1.01 * RLA : A.R;
      A.Imom = inertia(A.M, A.Mc, Rs, rcore(A.age, A.M, A.M0, A.Mc, A.K), A.K);
    }
    if (redoB) {
      const double Rs = (B.dMmt > RATE_MIN && S.mttype == MT_THERMAL) ? 1.01 * RLB : B.R;
      B.Imom = inertia(B.M, B.Mc, Rs, rcore(B.age, B.M, B.M0, B.Mc, B.K), B.K);
    }
    A.kT = 0.0;
    B.kT = 0.0;
    S.orbstat = ORB_OK;
    return S;
  }

  const star_step sa = prepare(A, B, RLA, S.mttype, S.a, S.e);
  const star_step sb = prepare(B, A, RLB, S.mttype, S.a, S.e);
  if (A.Imom < -1.0) A.Imom = sa.I;
  if (B.Imom < -1.0) B.Imom = sb.I;

  if (S.e < 1e-4) S.e = 0.0;

  const double w_orb = omega(A.M + B.M, S.a);
  A.nsync = lock_count(A, sa, S.e, w_orb);
  B.nsync = lock_count(B, sb, S.e, w_orb);

  const int mt = is_donor(A) || is_donor(B);
  if ((A.nsync > 10.0 && B.nsync > 10.0) || mt) {
    if (!sync_solution(S, sa, sb, dt)) {
      if (mt) {
        A.Imom = sa.I;
        B.Imom = sb.I;
        S.orbstat = ORB_NOSYNC_MT;
      } else {
        integrate(S, P, sa, sb, dt, ORB_NOSYNC);
      }
    }
  } else {
    integrate(S, P, sa, sb, dt, ORB_OK);
  }
  A.kT = sa.kT;
  B.kT = sb.kT;
  return S;
}

namespace {

// Torque of the tide raised on one star and its rates of a and e.
struct tide_terms {
  double T, ad, ed;
};

// The tide on a star of mass M (type K, L, R, moment of inertia I, tidal constant kT, spin w)
// raised by its companion of mass Mc, on the orbit a, e with mean motion om: Hut's polynomials
// f1..f5 and the powers 1.5, -6, -7.5, -6.5 of 1 - e^2 are shared by both stars.
inline tide_terms tides_of(double M, double Mc, int K, double L, double R, double I, double kT, double w, double a,
                           double e, double om, double se15, double f1, double f2, double f3, double f4, double f5,
                           double se6, double se75, double se65) {
  const double rg = radiative_env(M, K, L, R) ? 0.31622777 : std::sqrt(I / M) / R;
  const double q = Mc / M;
  const double Om = w / om;
  const double r8 = bp_pow(R / a, 8.0);
  tide_terms t;
  t.T = I * 3.0 * kT * (q * q) * bp_pow(R / a, 6.0) * om * se6 * (f2 - se15 * f5 * Om) / (rg * rg);
  t.ad = -6.0 * kT * q * (1.0 + q) * r8 * a * se75 * (f1 - se15 * f2 * Om);
  t.ed = -27.0 * kT * q * (1.0 + q) * r8 * e * se65 * (f3 - 0.61111111 * se15 * f4 * Om);
  return t;
}

}  // namespace

bool lobe_reached(const double* y, const void* data) {
  const lobe_args& s = *static_cast<const lobe_args*>(data);
  const double P = y[1] * (1.0 - y[2]);
  const double RL1 = roche_lobe(s.MB / s.MA, P);
  const double RL2 = roche_lobe(s.MA / s.MB, P);
  return s.RA >= 1.01 * RL1 || s.RB >= 1.01 * RL2;
}

void orb_derivs(double /*x*/, double* y, double* dydx, const void* args) {
  const orb_args& g = *static_cast<const orb_args*>(args);
  const double kTA = g.kTA, kTB = g.kTB, MA = g.MA, MB = g.MB, dMwA = g.dMwA, dMwB = g.dMwB, IA = g.IA, IB = g.IB;
  const double RA = g.RA, RB = g.RB, wsatA = g.wsatA, wsatB = g.wsatB, LA = g.LA, LB = g.LB;
  const int KA = g.KA, KB = g.KB, mbA = g.mbA, mbB = g.mbB;
  const double a = y[1];
  const double e = y[2];
  const double M = MA + MB;
  double e2 = e * e;
  if (e < 1e-10) e2 = 0.0;
  const double e4 = e2 * e2;
  const double e6 = e4 * e2;
  // Hut's polynomials in e^2.
  const double f1 = 1.0 + 15.5 * e2 + 31.875 * e4 + 11.5625 * e6 + 0.390625 * (e4 * e4);
  const double f2 = 1.0 + 7.5 * e2 + 5.625 * e4 + 0.3125 * e6;
  const double f3 = 1.0 + 3.75 * e2 + 1.875 * e4 + 0.078125 * e6;
  const double f4 = 1.0 + 1.5 * e2 + 0.125 * e4;
  const double f5 = 1.0 + 3.0 * e2 + 0.375 * e4;
  const double om = omega(M, a);
  const double se = 1.0 - e2;
  const pow_base bse = bp_powlog(se);  // ln(1 - e^2) once for its six powers (the same bits as bp_pow)
  const double se15 = bp_powexp(bse, 1.5);

  // Eccentricity factors of the tides, shared by both stars.
  double se6 = 0.0, se75 = 0.0, se65 = 0.0;
  if (KA <= 9 || KB <= 9) {
    se6 = bp_powexp(bse, -6.0);
    se75 = bp_powexp(bse, -7.5);
    se65 = bp_powexp(bse, -6.5);
  }
  tide_terms tA = {0.0, 0.0, 0.0}, tB = {0.0, 0.0, 0.0};
  if (KA <= 9) tA = tides_of(MA, MB, KA, LA, RA, IA, kTA, y[3], a, e, om, se15, f1, f2, f3, f4, f5, se6, se75, se65);
  if (KB <= 9) tB = tides_of(MB, MA, KB, LB, RB, IB, kTB, y[4], a, e, om, se15, f1, f2, f3, f4, f5, se6, se75, se65);
  const double TA = tA.T, TB = tB.T, adA = tA.ad, adB = tB.ad, edA = tA.ed, edB = tB.ed;
  const double tauA = mbA == 1 ? mb_torque(MA, RA, y[3], wsatA) : 0.0;
  const double tauB = mbB == 1 ? mb_torque(MB, RB, y[4], wsatB) : 0.0;

  const double Xgw = bp_pow(G_myr, 3.0) * M * MA * MB / (bp_pow(c_myr, 5.0) * bp_pow(a, 3.0));
  const double adGW = -12.8 * Xgw * (1.0 + 3.0416667 * e2 + 0.38541667 * e4) / bp_powexp(bse, 3.5);
  const double edGW = -20.266667 * Xgw * e * (1.0 + 0.39802632 * e2) / (a * bp_powexp(bse, 2.5));
  const double adw = a * (dMwA + dMwB) / M;

  dydx[1] = adGW + adA + adB + adw;
  dydx[2] = edGW + edA + edB;
  // A star without torque keeps its spin, even with no moment of inertia (massless remnant).
  const double NA = tauA + TA, NB = tauB + TB;
  dydx[3] = (NA == 0.0) ? 0.0 : NA / IA;
  dydx[4] = (NB == 0.0) ? 0.0 : NB / IB;
}

double jtot_sync_root(double a, double MA, double MB, double IA, double IB, int KA, int KB, double J) {
  const double I = (KA < 10 ? IA : 0.0) + (KB < 10 ? IB : 0.0);
  return jorb(MA, MB, a) + I * omega(MA + MB, a) - J;
}

double tmerge_integrand(double e) {
  return bp_pow(e, 29.0 / 19.0) * bp_pow(1.0 + (121.0 / 304.0) * (e * e), 1181.0 / 2299.0) /
         bp_pow(1.0 - e * e, 1.5);
}

double t_gw_merger(const sys_rec& S) {
  const double MA = S.A.M, MB = S.B.M;
  const double beta = 1623740364301.23 * MA * MB * (MA + MB) / (5.0 * bp_pow(c_day, 5.0));
  const double e = (S.e < 0.9999) ? S.e : 0.9999;
  if (std::fabs(e) < 1e-10) return bp_pow(S.a, 4.0) / (4.0 * beta) / 3.6525e8;
  const double c0 = S.a * (1.0 - e * e) /
                    (bp_pow(e, 12.0 / 19.0) * bp_pow(1.0 + (121.0 / 304.0) * (e * e), 870.0 / 2299.0));
  const double I = qtrap(tmerge_integrand, 0.0, e);
  if (std::fabs(I + 1.0) < 1e-10) return -1.0;
  return 12.0 * bp_pow(c0, 4.0) * I / (19.0 * beta) / 3.6525e8;
}

double jtot(const sys_rec& S) {
  return jorb(S.A.M, S.B.M, S.a) + S.A.Imom * S.A.w + S.B.Imom * S.B.w;
}

double worbf(const sys_rec& S) { return omega(S.A.M + S.B.M, S.a); }

double porb(const sys_rec& S) { return TWOPI * S.a * std::sqrt(S.a / (G_day * (S.A.M + S.B.M))); }

double wkep(double M, double R) { return std::sqrt(G_myr * M / bp_pow(R, 3.0)); }

sys_rec circ_peri(sys_rec S) {
  S.a = periastron(S);
  S.e = 0.0;
  return S;
}

sys_rec sync_spins(sys_rec S) {
  const double w = worbf(S);
  if (S.A.K < 10) S.A.w = w;
  if (S.B.K < 10) S.B.w = w;
  return S;
}

int darwin_unstable(const sys_rec& S) {
  if (!is_rlof(S.A) && !is_rlof(S.B)) return 0;
  return 3.0 * (S.A.Imom * S.A.w + S.B.Imom * S.B.w) >= jorb(S.A.M, S.B.M, S.a);
}

namespace {
void cap_spin(star_rec& X, int mttype) {
  const double Rcap = (X.dMmt > RATE_MIN && mttype == MT_THERMAL) ? 1.01 * X.Rl : X.R;
  const double wcrit = wkep(X.M, Rcap);
  if (X.w > wcrit) {
    X.flagbr = X.flagbr + 1;
    X.w = wcrit;
  }
}
}  // namespace

sys_rec limit_spin(const sys_rec& In) {
  sys_rec S = In;
  cap_spin(S.A, S.mttype);
  cap_spin(S.B, S.mttype);
  return S;
}

sys_rec zero_co_spin(const sys_rec& In) {
  sys_rec S = In;
  if (S.A.K >= 10) S.A.w = 0.0;
  if (S.B.K >= 10) S.B.w = 0.0;
  return S;
}
