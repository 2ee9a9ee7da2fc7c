// Initial conditions of a new system: masses from the initial-mass function or from the
// observed sets of massive binaries, mass ratios, orbits, orientation and zero-age spins.
// Reads BINARY, SS, Mmina, Mmaxa, Mminb, famin and Sal; every uniform number is ran_sub(&idum).
#include "run/draw.h"
#include "run/draw_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "binary/roche.h"
#include "numerics/constants.h"
#include "numerics/random.h"
#include "numerics/roots.h"
#include "numerics/special.h"
#include "run/log.h"
#include "run/params.h"
#include "star/mainseq.h"
#include "numerics/elemfn.h"

static constexpr double FOURPI2 = 39.47841760461396;
static constexpr double AU_RSUN = 0.00465047;  // 1 Rsun in AU: AU values are divided by it
static constexpr double DAYS_MYR = 365250000.0;
static constexpr double E_NUM = 2.718282;

// One uniform number in [0, 1], widened from single precision.
static double uni() { return static_cast<double>(ran_sub(&idum)); }

double get_flat(double a, double b) {
  const double u = uni();
  return a + u * std::fabs(b - a);
}
double get_flat_q(double a, double b) { return get_flat(a, b); }
double get_flat_inc(double a, double b) { return get_flat(a, b); }
double get_flat_node(double a, double b) { return get_flat(a, b); }
double get_flat_argp(double a, double b) { return get_flat(a, b); }
double get_flat_phase(double a, double b) { return get_flat(a, b); }
double get_flat_kick(double a, double b) { return get_flat(a, b); }

double get_logflat(double a, double b) {
  const double la = bp_log10(a);
  const double lb = bp_log10(b);
  const double u = uni();
  return bp_pow(10.0, la + u * std::fabs(lb - la));
}

double get_logflat3(double a, double b, double c, double d, double p1, double p2) {
  const double v = get_flat(0.0, 1.0);
  double lo, hi;
  if (p1 >= v) {
    lo = a;
    hi = b;
  } else if (p1 + p2 >= v) {
    lo = b;
    hi = c;
  } else {
    lo = c;
    hi = d;
  }
  const double x = get_flat(bp_log10(lo), bp_log10(hi));
  return bp_pow(10.0, x);
}

double get_ecc_thermal(double) {
  const double u = uni();
  return std::sqrt(u);
}

double get_SS(double a, double b, double Ex) {
  if (std::fabs(a) < 1e-10) a = 1e-6;
  if (std::fabs(Ex + 1.0) < 1e-10) err_line_nf("error: in get_SS() wrong integration for exponent Ex=-1.0!!!");
  const double d = Ex + 1.0;
  const double u = uni();
  const double ad = bp_pow(a, d);
  return bp_pow(ad + u * (bp_pow(b, d) - ad), 1.0 / d);
}

// Initial-mass function: M^-1.3 on [0.08, 0.5], M^-2.2 on [0.5, 1], M^Sal above 1, continuous.
double get_M(double Mmin, double Mmax) {
  if (Mmin < 0.0799999999 || Mmax < 1.0000000001 || Mmin >= Mmax)
    err_line("error: in get_M() wrong choice for either Min or/and Max value\n");
  if (std::fabs(Sal + 1.0) < 1e-10) err_line("error: in get_M() wrong integration for IMF exponent Sal=-1.0!!!");

  const double m03 = -3.3333333333333335;  // -1/0.3
  const double m12 = -0.8333333333333334;  // -1/1.2
  const double k = bp_pow(0.5, -1.3) / bp_pow(0.5, -2.2);
  const double I1 = (bp_pow(0.5, -0.3) - bp_pow(0.08, -0.3)) * m03;
  const double I2 = (1.0 - bp_pow(0.5, -1.2)) * m12;
  const double s = Sal + 1.0;
  const double I3 = (bp_pow(Mmax, s) - 1.0) / s;
  const double A = 1.0 / (I1 + k * I2 + k * I3);
  const double p1 = A * I1;
  const double p2 = A * k * I2;

  double M;
  do {
    const double u = uni();
    if (u <= p1)
      M = bp_pow(bp_pow(0.08, -0.3) - 0.3 * u / A, m03);
    else if (u <= p1 + p2)
      M = bp_pow(bp_pow(0.5, -1.2) - 1.2 * (u - p1) / (A * k), m12);
    else
      M = bp_pow((u - p1 - p2) * s / (A * k) + 1.0, 1.0 / s);
  } while (M < Mmin);
  return M;
}

// Density slope * x + k on [b, c]: the root of the quadratic cumulative distribution at u.
double get_line(double slope, double b, double c) {
  const double u = uni();
  const double h = slope / 2.0;
  const double k = (1.0 - h * (c * c - b * b)) / (c - b);
  const double D = k * k + 4.0 * h * (h * (b * b) + k * b + u);
  if (D < 0.0) err_line_nf("something is wrong in get_line(); P0: %f\n", u);
  const double x1 = (std::sqrt(D) - k) / (2.0 * h);
  const double x2 = (-k - std::sqrt(D)) / (2.0 * h);
  const bool in1 = (b <= x1 && x1 <= c);
  const bool in2 = (b <= x2 && x2 <= c);
  if (in1 && in2) {
    err_line_nf("something is wrong (II) in get_line(); x1: %f, x2: %f\n", x1, x2);
    return x1;
  }
  if (in1) return x1;
  if (in2) return x2;
  err_line_nf("something is wrong (I) in get_line(); x1: %f, x2: %f, P0: %f\n", x1, x2, u);
  // Rounding at u near 0 or 1 puts the root just outside [b, c]: x1 is the root that belongs
  // to the interval for either sign of the slope, so clamp it (the vertex if D rounded below 0).
  double x = std::isnan(x1) ? -k / (2.0 * h) : x1;
  if (x < b) x = b;
  if (x > c) x = c;
  return x;
}

double gauss_cdf(double x, double mean, double sigma) {
  const double z = (x - mean) / (std::sqrt(2.0) * sigma);
  if (x < mean) return 0.5 - 0.5 * error_function(-z);
  return 0.5 + 0.5 * error_function(z);
}

double gauss_cdf_root(double x, double mean, double sigma, double u) { return u - gauss_cdf(x, mean, sigma); }

double get_gauss_trunc(double mean, double sigma, double min, double max) {
  const double lo = mean - 1000.0;
  const double hi = mean + 1000.0;
  double x;
  do {
    double v = get_flat(0.0, 1.0);
    if (v < gauss_cdf(lo, mean, sigma)) v = gauss_cdf(lo + 1.0, mean, sigma);
    if (v > gauss_cdf(hi, mean, sigma)) v = gauss_cdf(hi - 1.0, mean, sigma);
    // A draw at the distribution's value at an end of the bracket (u = 0 or 1 for every
    // narrow normal) has its root at that end, where bisection finds no sign change.
    if (v <= gauss_cdf(lo, mean, sigma))
      x = lo;
    else if (v >= gauss_cdf(hi, mean, sigma))
      x = hi;
    else
      x = rtbis(gauss_cdf_root, lo, hi, 1e-6, mean, sigma, v);
  } while (!(min <= x && x <= max));
  return x;
}

double get_SS_mix2(double a, double b, double c, double d, double e, double f) {
  const double v = get_flat(0.0, 1.0);
  if (v < 0.55) return get_SS(a, b, c);
  return get_SS(d, e, f);
}

double get_SS_gauss_mix(double a, double b, double c, double mean, double sigma, double min, double max) {
  const double v = get_flat(0.0, 1.0);
  if (v < 0.5) return get_SS(a, b, c);
  return get_gauss_trunc(mean, sigma, min, max);
}

double get_q_mix(double M1, double a, double b, double c, double mean, double sigma, double min, double max) {
  if (M1 >= 70.0) return get_SS(a, b, c);
  return get_gauss_trunc(mean, sigma, min, max);
}

double spin_zams(double M, double R) {
  double v;
  if (M <= 6.34)
    v = 10.0 * bp_pow(M, 0.0354);
  else
    v = 13.4 * bp_pow(M, -0.12);
  v = v / (bp_pow(M, -7.95) + 0.0389);  // equatorial speed, km/s
  return v * 45350000.0 / R;
}

// Flat mass ratio on [a, b], written as a power law of exponent 0.
double get_q2(double a, double b) {
  if (a < 1e-10) a = 1e-6;
  const double d = 0.0 + 1.0;
  const double u = uni();
  const double ad = bp_pow(a, d);
  return bp_pow(ad + u * (bp_pow(b, d) - ad), 1.0 / d);
}

// Flat mass ratio on [qmin, 1] as two segments of exponent 0 joined at 0.2: one draw.
double get_q_broken(double qmin) {
  const double qb = 0.2;
  const double u = uni();
  if (qmin >= qb) return qmin + u * (1.0 - qmin);
  const double p = (qb - qmin) / (1.0 - qmin);  // weight of the lower segment
  if (u <= p) return qmin + (u / p) * (qb - qmin);
  return qb + ((u - p) / (1.0 - p)) * (1.0 - qb);
}

double get_gauss(double mean, double sigma) {
  const double u = uni();
  double z;
  // As in get_gauss_trunc: a draw of exactly 0 or 1 has its root at an end of [-30, 30].
  if (u <= normal_cdf_root(-30.0, 0.0))
    z = -30.0;
  else if (u >= normal_cdf_root(30.0, 0.0))
    z = 30.0;
  else
    z = rtbis1(normal_cdf_root, -30.0, 30.0, 3e-5, u);
  return mean + std::sqrt(2.0) * sigma * z;
}

double spin_zams_old(double M, double R) { return 330.0 * bp_pow(M, 3.3) / (15.0 + bp_pow(M, 3.45)) * 45350000.0 / R; }

// Mass pair of the sets with a mass loop (0, 1, 6): M1 from the IMF, q by the set's law.
static void masses_imf(int set, double& M1, double& M2) {
  do {
    M1 = get_M(Mmina, Mmaxa);
    double q;
    if (set == 0)
      q = get_flat_q(0.08 / M1, 1.0);
    else if (set == 1)
      q = get_SS(0.1, 1.0, 0.0);
    else
      q = get_SS(0.08 / M1, 1.0, 0.0);
    M2 = q * M1;
  } while (M2 < Mminb);
}

// Massive-binary sets 3 to 5: masses until 5 <= M1 <= 150 and M2 >= 3.
static void masses_massive(int set, double& M1, double& M2) {
  do {
    double q;
    if (set == 3) {
      M1 = get_SS_mix2(3.0, 90.0, -0.512, 90.0, 180.0, -0.399);
      q = get_gauss_trunc(0.493, 0.348, 0.027, 0.99);
    } else if (set == 4) {
      M1 = get_SS_gauss_mix(3.0, 70.0, -0.547, 143.958, 10.993, 70.0, 181.0);
      q = get_q_mix(M1, 0.002, 0.3, -0.355, 0.778, 0.139, 0.1, 0.995);
    } else {
      M1 = get_gauss_trunc(128.1, 52.23, 9.596, 138.3);
      q = get_gauss_trunc(0.92, 0.288, 0.029, 0.99);
    }
    M2 = q * M1;
  } while (!(M1 >= 5.0 && M1 <= 150.0 && M2 >= 3.0));
}

sys_rec draw_system(int argc, const char* const* argv) {
  const bool args4 = (argc == 5);
  double M1 = 0.0, M2 = 0.0, a = 0.0, e = 0.0, P = 0.0;
  double R1 = 0.0, R2 = 0.0, w1 = 0.0, w2 = 0.0;
  double inc = -1.0, node = -1.0, argp = -1.0, tperi = -1.0;
  const int bound = (BINARY == 1) ? 1 : 0;

  if (args4) {
    M1 = std::atof(argv[1]);
    M2 = std::atof(argv[2]);
    a = std::atof(argv[3]);
    e = std::atof(argv[4]);
    P = TWOPI * a * std::sqrt(a / (G_day * (M1 + M2)));
  }

  if (BINARY == 0) {
    if (!args4) {
      M1 = get_M(Mmina, Mmaxa);
      M2 = get_M(Mmina, Mmaxa);
    }
    R1 = Rzamsf(M1);
    R2 = Rzamsf(M2);
    w1 = spin_zams(M1, R1);
    w2 = spin_zams(M2, R2);
    a = 1e6;
    e = 0.0;
  } else if (BINARY == 1 && SS >= 0 && SS <= 6) {
    const bool imf_set = (SS == 0 || SS == 1 || SS == 6);
    if (!args4) {
      switch (SS) {
        case 0: {
          masses_imf(0, M1, M2);
          e = get_ecc_thermal(0.0);
          R1 = Rzamsf(M1);
          R2 = Rzamsf(M2);
          double amin = (famin * R2 + famin * R1) / (1.0 - e);
          if (amin > 1e5) amin = 1e4;
          a = get_logflat(amin, 1e5);
          P = TWOPI * a * std::sqrt(a / (G_day * (M1 + M2)));
          break;
        }
        case 1:
        case 6: {
          masses_imf(SS, M1, M2);
          e = get_SS(0.0, 0.9, -0.42);
          const double logP = get_SS(0.15, SS == 1 ? 5.5 : 7.5, -0.55);
          P = bp_pow(10.0, logP);
          if (SS == 6 && P >= 3000.0) {
            do {
              const double q = get_SS(0.08 / M1, 1.0, -0.5);
              M2 = q * M1;
            } while (M2 < Mminb);
          }
          break;
        }
        case 2: {
          M1 = get_gauss_trunc(101.4, 40.4, 50.0, 200.0);
          const double q = get_flat_q(0.02, 0.2);
          M2 = q * M1;
          e = get_gauss_trunc(0.537, 0.277, 0.0, 0.95);
          const double x = get_gauss_trunc(bp_log(0.135), 1.862, bp_log(1e-4), bp_log(100.0));
          a = bp_pow(E_NUM, x) / AU_RSUN;
          break;
        }
        case 3: {
          masses_massive(3, M1, M2);
          e = get_line(0.424, 0.07, 0.99);
          const double x = get_gauss_trunc(bp_log(0.187), 1.613, bp_log(0.0028), bp_log(78.653));
          a = bp_pow(E_NUM, x) / AU_RSUN;
          break;
        }
        case 4: {
          masses_massive(4, M1, M2);
          e = get_line(0.076, 0.04, 0.99);
          a = get_gauss_trunc(0.419, 0.333, 0.005, 5.0) / AU_RSUN;
          break;
        }
        default: {  // 5
          masses_massive(5, M1, M2);
          e = get_gauss_trunc(0.803, 0.251, 0.098, 0.9997);
          a = get_logflat3(0.1, 10.0, 1000.0, 100000.0, 0.14, 0.72) / AU_RSUN;
          break;
        }
      }
    }
    // The massive-binary sets draw an orientation they do not keep.
    if (!imf_set) {
      get_flat_inc(0.0, PI);
      get_flat_node(0.0, TWOPI);
      get_flat_argp(0.0, TWOPI);
    }
    if (imf_set && !args4 && std::fabs(e - 1.0) < 1e-6) e = 0.999999;
    R1 = Rzamsf(M1);
    R2 = Rzamsf(M2);
    if ((SS == 1 || SS == 6) && !args4) a = bp_pow(P * P * G_day * (M1 + M2) / FOURPI2, 1.0 / 3.0);

    w1 = spin_zams(M1, R1);
    w2 = spin_zams(M2, R2);
    inc = get_flat_inc(0.0, PI);
    node = get_flat_node(0.0, TWOPI);
    argp = get_flat_argp(0.0, TWOPI);
    tperi = 0.0;

    // Short periods are tidally locked and circular at birth.
    if (imf_set && P < 4.3) {
      e = 0.0;
      w1 = std::sqrt(G_day * (DAYS_MYR * DAYS_MYR) * (M1 + M2)) * bp_pow(a, -1.5);
      w2 = w1;
    }
  } else {
    // BINARY or SS outside their sets (rejected at start): nothing is drawn.
    sys_rec S = init_binary(init_star(0.0, 0.0, 0.0), init_star(0.0, 0.0, 0.0), 0.0, 0.0, bound);
    S.inc = S.inc0 = S.node = S.node0 = S.argp = S.argp0 = S.tperi = S.tperi0 = -1.0;
    return S;
  }

  const star_rec A = init_star(M1, R1, w1);
  const star_rec B = init_star(M2, R2, w2);
  sys_rec S = init_binary(A, B, a, e, bound);
  S.inc = inc;
  S.node = node;
  S.argp = argp;
  S.tperi = tperi;
  S.inc0 = inc;
  S.node0 = node;
  S.argp0 = argp;
  S.tperi0 = tperi;
  return set_rl(S);
}

// ---- acceptance of the configured mass limits ------------------------------------------
// The mass loops draw by rejection; limits that leave them almost no room would make one
// system take hours. The acceptance follows from the initial-mass function and the flat mass
// ratios of the sets with a mass loop.

namespace {

// The initial-mass function of get_M on [0.08, Mmax], with its normalisation.
struct imf_law {
  double A, k, p1, p2, s, Mmax;
};

imf_law make_imf(double Mmax) {
  imf_law f;
  f.k = bp_pow(0.5, -1.3) / bp_pow(0.5, -2.2);
  const double I1 = (bp_pow(0.5, -0.3) - bp_pow(0.08, -0.3)) * -3.3333333333333335;
  const double I2 = (1.0 - bp_pow(0.5, -1.2)) * -0.8333333333333334;
  f.s = Sal + 1.0;
  const double I3 = (bp_pow(Mmax, f.s) - 1.0) / f.s;
  f.A = 1.0 / (I1 + f.k * I2 + f.k * I3);
  f.p1 = f.A * I1;
  f.p2 = f.A * f.k * I2;
  f.Mmax = Mmax;
  return f;
}

double imf_pdf(const imf_law& f, double M) {
  if (M < 0.08 || M > f.Mmax) return 0.0;
  if (M <= 0.5) return f.A * bp_pow(M, -1.3);
  if (M <= 1.0) return f.A * f.k * bp_pow(M, -2.2);
  return f.A * f.k * bp_pow(M, Sal);
}

// Probability that one draw of the mass function is at least M (no cancellation near Mmax).
double imf_tail(const imf_law& f, double M) {
  if (M <= 0.08) return 1.0;
  if (M >= f.Mmax) return 0.0;
  const double upper = f.A * f.k * (bp_pow(f.Mmax, f.s) - bp_pow(std::max(M, 1.0), f.s)) / f.s;
  if (M >= 1.0) return upper;
  if (M >= 0.5) return upper + f.A * f.k * (bp_pow(M, -1.2) - 1.0) / 1.2;
  return upper + f.p2 + f.A * (bp_pow(M, -0.3) - bp_pow(0.5, -0.3)) / 0.3;
}

// Probability that the flat mass ratio of set SS for the primary M1 lies in [lo, hi].
double q_prob(int set, double M1, double lo, double hi) {
  const double qmin = set == 1 ? 0.1 : 0.08 / M1;
  if (qmin >= 1.0) return (lo <= 1.0 && 1.0 <= hi) ? 1.0 : 0.0;
  const double a = std::max(lo, qmin), b = std::min(hi, 1.0);
  return b > a ? (b - a) / (1.0 - qmin) : 0.0;
}

// Probability that one draw of the mass function gives a primary in [lo, hi] whose companion
// (a flat mass ratio of the set) lies in [m2lo, m2hi]: an integral over ln M1.
double pair_prob(const imf_law& f, int set, double lo, double hi, double m2lo, double m2hi) {
  lo = std::max(lo, 0.08);
  hi = std::min(hi, f.Mmax);
  if (!(hi > lo)) return 0.0;
  constexpr int N = 4000;
  const double h = bp_log(hi / lo) / N;
  double sum = 0.0;
  for (int i = 0; i < N; ++i) {
    const double M = lo * bp_exp((i + 0.5) * h);
    sum += imf_pdf(f, M) * M * q_prob(set, M, m2lo / M, m2hi / M);
  }
  return sum * h;
}

// Most uniform draws the mass loops of one system may take on average: at about 42 ns a draw
// (bench_system, BM_mass_drawing) some 4 s of CPU, fifteen times the slowest system of a
// default population (0.25 s), far beyond any narrow-mass study (a primary within 0.5 Msun
// needs a few million), yet below the limits that make a run of a thousand systems take
// hours (some 2e8 draws a system and more).
constexpr double MAX_DRAWS_PER_SYSTEM = 1e8;

char problem_text[480];

// A limit as "param.in" gives it (the value's shortest text where the file does not set it):
// the message names what the user wrote, not a rounding of it.
std::string limit_text(const char* key) { return param_as_read(*param_row(key)).value; }

}  // namespace

const char* draw_params_problem() {
  // The mass function draws the stars of BINARY 0 and the primaries of the sets 0, 1 and 6; the
  // other sets draw their masses within fixed limits.
  if (BINARY == 0 || (BINARY == 1 && (SS == 0 || SS == 1 || SS == 6))) {
    // An infinite or NaN slope above 1 Msun makes every mass of the mass function NaN.
    if (!std::isfinite(Sal)) return "Sal must be a finite slope of the mass function";
    // Masses are drawn by rejection below Mmina from a mass function that ends at Mmaxa, above 1.
    if (!(Mmina < Mmaxa)) return "Mmina must be below Mmaxa: no mass can be drawn";
    if (!(Mmaxa >= 1.0)) return "Mmaxa must be at least 1: the mass function reaches 1 Msun";
  }
  if (BINARY != 1) return mass_room_problem();
  if (const char* set = set_problem()) return set;
  const bool imf_set = (SS == 0 || SS == 1 || SS == 6);
  // The companion is at most as heavy as the primary, and the primary at most Mmaxa.
  if (imf_set && !(Mminb < Mmaxa)) return "Mminb must be below Mmaxa: no companion can reach it";
  // A separation floor of famin times the radii must be positive for its logarithm (set 0
  // alone draws one).
  if (SS == 0 && !(std::isfinite(famin) && famin > 0.0)) return "famin must be a finite number above 0 with SS 0";
  return mass_room_problem();
}

const char* set_problem() {
  return BINARY == 1 && (SS < 0 || SS > 6) ? "SS must be one of the initial-condition sets 0 to 6" : nullptr;
}

double mass_draws_per_system() {
  if (BINARY != 0 && !(BINARY == 1 && (SS == 0 || SS == 1 || SS == 6))) return 0.0;  // fixed limits
  const imf_law f = make_imf(Mmaxa);
  // get_M draws until the mass reaches Mmina; a system of the sets 0, 1, 6 draws pairs until
  // the companion reaches Mminb.
  // A probability that is 0, -0 or not a number (a slope whose powers underflow or overflow)
  // leaves the loops no room at all: they would never end.
  const double pM = imf_tail(f, Mmina);
  if (!(pM > 0.0)) return INFINITY;
  if (BINARY == 0) return 2.0 / pM;
  const double pq = pair_prob(f, SS, Mmina, Mmaxa, Mminb, INFINITY) / pM;
  if (!(pq > 0.0)) return INFINITY;
  return (1.0 / pM + 1.0) / pq;
}

const char* mass_room_problem() {
  const double draws = mass_draws_per_system();
  if (draws <= MAX_DRAWS_PER_SYSTEM) return nullptr;
  // A slope far from any mass function in use overflows the normalisation: no count at all.
  char need[80];
  if (std::isfinite(draws))
    std::snprintf(need, sizeof need, "about %.2g draws", draws);
  else
    std::snprintf(need, sizeof need, "more draws than can be counted");
  if (BINARY == 0)
    std::snprintf(problem_text, sizeof problem_text,
                  "the mass limits Mmina = %s, Mmaxa = %s and Sal = %s leave the mass function almost no room: "
                  "a system needs %s, more than %g",
                  limit_text("Mmina").c_str(), limit_text("Mmaxa").c_str(), limit_text("Sal").c_str(), need,
                  MAX_DRAWS_PER_SYSTEM);
  else
    std::snprintf(problem_text, sizeof problem_text,
                  "the mass limits Mmina = %s, Mmaxa = %s, Mminb = %s and Sal = %s leave the mass drawing of SS %s "
                  "almost no room: a system needs %s, more than %g",
                  limit_text("Mmina").c_str(), limit_text("Mmaxa").c_str(), limit_text("Mminb").c_str(),
                  limit_text("Sal").c_str(), limit_text("SS").c_str(), need, MAX_DRAWS_PER_SYSTEM);
  return problem_text;
}

const char* count_ranges_problem(double m1lo, double m1hi, double m2lo, double m2hi, long long count,
                                 long long passes) {
  // The mode stops once count - 1 systems were counted: with a count of 1 after its first pass,
  // whatever the ranges.
  if (count - 1 <= 0) return nullptr;
  // The systems are drawn from 0.08 to 150 Msun, companions from 0.08 Msun (the mode's
  // drawing limits); the ranges only select the systems counted.
  double p = 0.0;
  const imf_law f = make_imf(150.0);
  if (!(m1lo <= m1hi && m2lo <= m2hi)) {
    p = 0.0;
  } else if (BINARY == 0) {
    p = (imf_tail(f, m1lo) - imf_tail(f, std::nextafter(m1hi, INFINITY))) *
        (imf_tail(f, m2lo) - imf_tail(f, std::nextafter(m2hi, INFINITY)));
  } else if (SS == 0 || SS == 1 || SS == 6) {
    p = pair_prob(f, SS, m1lo, m1hi, std::max(m2lo, 0.08), m2hi) / pair_prob(f, SS, 0.08, 150.0, 0.08, INFINITY);
  } else {
    // The observed sets draw within fixed limits: only whether the ranges meet them is told.
    static const double lim[4][4] = {
        {50.0, 200.0, 1.0, 40.0}, {5.0, 150.0, 3.0, 148.5}, {5.0, 150.0, 3.0, 148.5}, {9.596, 138.3, 3.0, 136.917}};
    const double* l = lim[SS - 2];
    p = (m1lo <= l[1] && m1hi >= l[0] && m2lo <= l[3] && m2hi >= l[2]) ? 1.0 : 0.0;
  }
  // The message names the ranges as "param.in" gives them (the caller's values are the user's).
  if (p <= 0.0) {
    std::snprintf(problem_text, sizeof problem_text,
                  "the mass ranges Mmina = %s, Mmaxa = %s, Mminb = %s and Mmaxb = %s select none of the systems "
                  "calculateMass draws (primaries from 0.08 to 150 Msun)",
                  limit_text("Mmina").c_str(), limit_text("Mmaxa").c_str(), limit_text("Mminb").c_str(),
                  limit_text("Mmaxb").c_str());
    return problem_text;
  }
  const double need = static_cast<double>(count - 1) / p;
  if (need <= static_cast<double>(passes)) return nullptr;
  std::snprintf(problem_text, sizeof problem_text,
                "the mass ranges Mmina = %s, Mmaxa = %s, Mminb = %s and Mmaxb = %s select about %.2g of the "
                "systems calculateMass draws: counting num_tested = %s of them needs about %.2g systems drawn, more than %lld",
                limit_text("Mmina").c_str(), limit_text("Mmaxa").c_str(), limit_text("Mminb").c_str(),
                limit_text("Mmaxb").c_str(), p, limit_text("num_tested").c_str(), need, passes);
  return problem_text;
}
