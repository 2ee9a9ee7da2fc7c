// Mass-loss rates of non-degenerate stars (Msun/yr, positive = loss): giant-branch, Reimers,
// pulsation, helium-star, small-envelope and luminous-blue-variable terms, and the hot-star fit
// across the bi-stability jump. Reads ZZ, WIND, WIND1, WIND2 and the module state's imposed
// rate dMimp_yr and probe flag; the imposed rate is added to the scaled wind.
#include "star/teff.h"
#include "star/wind.h"
#include "star/wind_detail.h"

#include <cmath>

#include "numerics/powmemo.h"
#include "run/log.h"
#include "run/params.h"
#include "star/modstate.h"
#include "numerics/elemfn.h"

namespace {

constexpr double kReimers = 0.5;    // Reimers efficiency
constexpr double kLbv = 600000.0;   // luminosity above which a star may be a luminous blue variable

// Larger of two rates; a rate that is not a number stays so (std::max would drop it).
double maxn(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return a + b;
  return (a > b) ? a : b;
}

// Giant-branch term (Nieuwenhuijzen and de Jager): full for type 1 at any luminosity, for the
// other types ramped in over 4000 to 4500 Lsun and absent below.
double termN(double M, double L, double R, int K) {
  double f;
  if (K == 1) {
    f = 1.0;
  } else if (L > 4000.0) {
    f = std::fmin(1.0, (L - 4000.0) / 500.0);
  } else {
    return 0.0;
  }
  return 9.6e-15 * f * powm(R, 0.81) * powm(L, 1.24) * powm(M, 0.16) * powm(ZZ / 0.02, 0.5);
}

// Reimers term, raised to the pulsation-driven rate (Vassiliadis and Wood) on the AGB.
double termG(double M, double L, double R, int K) {
  double G = kReimers * 4e-13 * L * R / M;
  if (K == 5 || K == 6) {
    double P0 = powm(10.0, 1.94 * bp_log10(R) - 0.9 * bp_log10(M) - 2.07);
    if (P0 > 2000.0) P0 = 2000.0;
    double dm = M - 2.5;
    if (dm < 0.0) dm = 0.0;
    double V = powm(10.0, -11.4 + 0.0125 * (P0 - 100.0 * dm));
    if (V > 1.36e-9 * L) V = 1.36e-9 * L;
    G = maxn(G, V);
  }
  return G;
}

// Helium-star term, metallicity ratio limited to 0.001..10.
double termW(double L) {
  double zr = ZZ / 0.02;
  if (zr < 0.001) zr = 0.001;
  if (zr > 10.0) zr = 10.0;
  return 1e-13 * powm(L, 1.5) * powm(zr, 0.86);
}

// Giant with little envelope left: a fraction of the helium-star rate; 0 when the envelope
// is still large (mu >= 1).
double termSmallEnv(double M, double L, double Mc) {
  double c = powm(L / 70000.0, -0.5);
  if (c < 1.2) c = 1.2;
  if (c > 5.0) c = 5.0;
  double mu = (M - Mc) / M * c;
  if (mu < 1.0) return termW(L) * (1.0 - mu);
  return 0.0;
}

// Cool giants (types 2 to 6): the larger of the giant-branch and Reimers terms, raised to the
// small-envelope term.
double coolGiant(double M, double L, double R, double Mc, int K) {
  double rate = maxn(termN(M, L, R, K), termG(M, L, R, K));
  return maxn(rate, termSmallEnv(M, L, Mc));
}

// Probe: winds off, the imposed rate alone (0 when it is negligible).
double probeRate() {
  if (std::fabs(mstate.dMimp_yr) < 1e-10) return 0.0;
  return mstate.dMimp_yr;
}

double total(double rate, int K) {
  double mult = (K >= 7 && K <= 9) ? WIND2 : WIND1;
  return mstate.dMimp_yr + rate * mult;
}

}  // namespace

double windf1(double M, double L, double R, double Mc, int K) {
  if (mstate.probe == 1) return probeRate();
  double rate = 0.0;  // an unknown type loses nothing
  if (K == 0 || K == 1) {
    rate = termN(M, L, R, K);
  } else if (K >= 2 && K <= 6) {
    rate = coolGiant(M, L, R, Mc, K);
    double x = 1e-5 * R * std::sqrt(L);
    if (L > kLbv && x > 1.0) rate += 0.1 * powm(x - 1.0, 3.0) * (L / kLbv - 1.0);
  } else if (K >= 7 && K <= 9) {
    rate = maxn(termG(M, L, R, K), termW(L));
  }
  return total(rate, K);
}

double windf2(double M, double L, double R, double Mc, int K) {
  if (mstate.probe == 1) return probeRate();
  double rate = 0.0;
  if (K >= 7 && K <= 9) {
    rate = termW(L);
  } else if (K >= 0 && K <= 6) {
    double x = 1e-5 * R * std::sqrt(L);
    double Teff = Tefff(L, R);
    if (L > kLbv && x > 1.0) {
      rate = 1.5e-4;
    } else if (Teff <= 12500.0) {
      rate = (K <= 1) ? termN(M, L, R, K) : coolGiant(M, L, R, Mc, K);
    } else if (Teff > 12500.0) {
      // Hot-star fit at solar metallicity 0.02, on either side of the bi-stability jump.
      // Exactly at 25000 K the cool side is taken, as over the plateau just below it.
      if (Teff <= 25000.0) {
        if (Teff > 22500.0) Teff = 22500.0;
        double lg = -6.688 + 2.21 * bp_log10(L / 1e5) - 1.339 * bp_log10(M / 30.0) -
                    1.601 * bp_log10(0.65) + 1.07 * bp_log10(Teff / 20000.0) +
                    0.85 * bp_log10(ZZ / 0.02);
        rate = powm(10.0, lg);
      } else {
        if (Teff < 27500.0) Teff = 27500.0;
        if (Teff > 50000.0) Teff = 50000.0;
        double y = bp_log10(Teff / 40000.0);
        double lg = -6.697 + 2.194 * bp_log10(L / 1e5) - 1.313 * bp_log10(M / 30.0) -
                    1.226 * bp_log10(1.3) + 0.933 * y - 10.92 * (y * y) + 0.85 * bp_log10(ZZ / 0.02);
        rate = powm(10.0, lg);
      }
    } else {
      rate = Teff;  // not a number: let it show in the mass rather than hide it
    }
  } else {
    err_line("error: you are out of stellar type range: windf2()\n");
    rate = 0.0;  // an unknown type loses nothing; the imposed rate still applies
  }
  return total(rate, K);
}

double windf(double M, double L, double R, double Mc, int K) {
  if (WIND == 1) return windf1(M, L, R, Mc, K);
  return windf2(M, L, R, Mc, K);
}
