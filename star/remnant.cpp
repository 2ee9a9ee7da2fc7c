// Remnant formation: white dwarfs from stripped giants, AGB stars and helium giants; the
// electron-capture neutron star; core collapse through the selected remnant-mass prescription
// (iron core and fallback, rapid, delayed, and their pair-instability variants); remnant radii
// and white-dwarf cooling. Reads MCh, Mmaxns, remnant_choice, the kickback switches; writes the
// module state's L, R, Mc, age, dt, Mpre, M0, fb, fba, nsform.
#include "star/remnant.h"
#include "star/remnant_detail.h"

#include <cmath>

#include "numerics/powmemo.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "run/sncount.h"
#include "star/agb.h"
#include "star/modstate.h"
#include "numerics/elemfn.h"

namespace {

// Limits of the program that do not follow MCh.
constexpr double kEcLow = 1.83;     // electron-capture window of the core (or helium-star) mass
constexpr double kEcHigh = 2.25;
constexpr double kEcCore = 1.38;    // CO core that collapses by electron capture
constexpr double kCoOne = 1.08;     // carbon-oxygen / oxygen-neon white-dwarf split
constexpr double kEcNs = 1.26;      // neutron star left by electron capture
constexpr double kMinRem = 0.001;   // smallest remnant

// Fallback type from the fallback fraction.
int fb_type(double fb) {
  if (fb <= 0.001) return 0;
  if (fb < 0.999) return 1;
  return 2;
}

// Baryonic to gravitational mass: binding-energy relation for a neutron star, a fixed fraction
// for a black hole (bh_frac: 0.9 for prescriptions 0 to 2, 0.99 for 3 to 8); never above M.
double grav_mass(double Mb, double M, double bh_frac) {
  double Mg;
  if (0.8 * Mb < Mmaxns) {
    Mg = (std::sqrt(1.0 + 0.3 * Mb) - 1.0) / 0.15;
    if (Mg > Mmaxns) Mg = 0.9 * Mb;
  } else {
    Mg = bh_frac * Mb;
  }
  return (Mg < M) ? Mg : M;
}

// The fallback fraction stays in [0, 1] (the fits leave it for small envelopes).
double clamp_fb(double fb) {
  if (fb < 0.0) return 0.0;
  if (fb > 1.0) return 1.0;
  return fb;
}

// Fallback of an envelope Menv above the proto-compact object, by CO core; fb its fraction.
struct fallback_of {
  double mass, fb;
};
using fallback_rule = fallback_of (*)(double Mco, double Menv);

// Rapid explosions: fallback growing with the CO core, all of the envelope from 6 to 7 Msun.
fallback_of rapid_fallback(double Mco, double Menv) {
  if (Mco < 2.5) {
    const double f = std::fmin(0.2, Menv);
    return {f, f / Menv};
  }
  if (Mco < 6.0) {
    const double f = std::fmin(0.286 * Mco - 0.514, Menv);
    return {f, f / Menv};
  }
  if (Mco < 7.0) return {Menv, 1.0};
  if (Mco < 11.0) {
    double a = 0.25 * (1.0 - 5.1 / Menv);
    const double fb = 1.0 - 11.0 * a + a * Mco;
    return {std::fmin(fb * Menv, Menv), fb};
  }
  return {Menv, 1.0};
}

// Delayed explosions: a slower growth of the fallback with the CO core.
fallback_of delayed_fallback(double Mco, double Menv) {
  if (Mco < 2.5) {
    const double f = std::fmin(0.2, Menv);
    return {f, f / Menv};
  }
  if (Mco < 3.5) {
    const double f = std::fmin(0.5 * Mco - 1.05, Menv);
    return {f, f / Menv};
  }
  if (Mco < 11.0) {
    double a = (1.0 - 0.7 / Menv) / 7.5;
    const double fb = 1.0 - 11.0 * a + a * Mco;
    return {std::fmin(fb * Menv, Menv), fb};
  }
  return {Menv, 1.0};
}

// One collapse: the proto-compact mass Mp and the fallback of the rest by rule; kickback 0
// makes a fallback below 0.2 Msun, kickback 1 one below kick_threshold, count as none. msg is
// the line written for a baryonic remnant above the star's mass.
double collapse(double M, double Mco, double Mp, fallback_rule rule, double kick_threshold, const char* msg,
                double bh_frac) {
  double Menv = M - Mp;
  double fallback, fb;
  int fba;
  if (M < Mp) {
    fallback = 0.0;
    Mp = M;
    fb = 0.0;
    fba = 0;
  } else {
    if (!(Menv > 0.0)) {
      fallback = 0.0;  // no envelope left to fall back
      fb = 0.0;
    } else {
      const fallback_of f = rule(Mco, Menv);
      fallback = f.mass;
      fb = f.fb;
    }
    fb = clamp_fb(fb);
    fba = fb_type(fb);
  }
  if (kickback == 0) {
    if (fallback < 0.2) fba = 0;
  } else if (kickback == 1) {
    if (fallback < kick_threshold) fba = 0;
  }
  double Mb = Mp + fallback;
  if (Mb > M + 1e-10) err_line("%s", msg);
  mstate.fb = fb;
  mstate.fba = fba;
  return grav_mass(Mb, M, bh_frac);
}

// Rapid explosion: proto-compact mass 1.0. Kickback threshold: kickback2.
double rapid(double M, double Mco, const char* msg, double bh_frac) {
  return collapse(M, Mco, 1.0, rapid_fallback, kickback2, msg, bh_frac);
}

// Delayed explosion: proto-compact mass 1.2 to 1.6 by CO core. Kickback threshold: kickback1.
double delayed(double M, double Mco, double bh_frac) {
  double Mp;
  if (Mco < 3.5)
    Mp = 1.2;
  else if (Mco < 6.0)
    Mp = 1.3;
  else if (Mco < 11.0)
    Mp = 1.4;
  else
    Mp = 1.6;
  return collapse(M, Mco, Mp, delayed_fallback, kickback1,
                  "compact2f(): error -- something is wrong with the mass of the remnant\n", bh_frac);
}

// Pair-instability window of the helium core. Returns 1 when the star leaves nothing
// (65 <= McHe < 135); otherwise caps McHe, Mco and M at c(McHe) inside [lo, 65).
// cap_kind: 0 fixed 45 Msun; 1 and 2 the two pulsational mass-loss fits.
int pair_instability(double& M, double& Mco, double& McHe, int cap_kind) {
  if (McHe >= 65.0 && McHe < 135.0) return 1;
  double lo = (cap_kind == 0) ? 45.0 : 40.0;
  if (McHe >= lo && McHe < 65.0) {
    double c;
    if (cap_kind == 0) {
      c = 45.0;
    } else if (cap_kind == 1) {
      if (McHe < 60.0)
        c = 0.65 * McHe + 12.2;
      else if (McHe < 62.5)
        c = 51.2;
      else
        c = 938.0 - 14.3 * McHe;
    } else {
      if (McHe < 60.0)
        c = 0.83 * McHe + 6.0;
      else if (McHe < 62.5)
        c = 55.6;
      else
        c = 938.1 - 14.3 * McHe;
    }
    McHe = c;
    if (Mco > c) Mco = c;
    M = c;
  }
  return 0;
}

void check_mco(double M, double Mco, int which) {
  if (Mco - 1e-10 > M) err_line("error: Mco>M in compactf%d()\n", which);
}

// Prescriptions 3 to 8: pair-instability window, then the rapid or delayed explosion.
double compact_pi(double M, double& Mco, double& McHe, int which, int cap_kind, bool is_rapid,
                  const char* msg) {
  check_mco(M, Mco, which);
  if (pair_instability(M, Mco, McHe, cap_kind)) return 0.0;
  if (is_rapid) return rapid(M, Mco, msg, 0.99);
  return delayed(M, Mco, 0.99);
}

// Core collapse through the selected prescription. An unselected value (refused at start-up)
// falls back to the default prescription 5.
double collapse_mass(double M, double& Mco, double& McHe) {
  switch (remnant_choice) {
    case 0: return compactf0(M, Mco);
    case 1: return compactf1(M, Mco);
    case 2: return compactf2(M, Mco);
    case 3: return compactf3(M, Mco, McHe);
    case 4: return compactf4(M, Mco, McHe);
    case 6: return compactf6(M, Mco, McHe);
    case 7: return compactf7(M, Mco, McHe);
    case 8: return compactf8(M, Mco, McHe);
    default: return compactf5(M, Mco, McHe);
  }
}

}  // namespace

double compactf0(double M, double Mco) {
  check_mco(M, Mco, 0);
  double Mfe;
  if (Mco < 4.28)
    Mfe = 1.496;
  else if (Mco <= 6.312)
    Mfe = 2.113;
  else if (Mco <= 6.745)
    Mfe = 0.692 * Mco - 2.257;
  else
    Mfe = 0.368 * Mco - 0.071;
  double fb, Mb, fallback;
  int fba;
  if (Mco <= 4.999889) {
    fb = 0.0;
    Mb = Mfe;
    fallback = 0.0;
    fba = 0;
  } else if (Mco < 7.647335) {
    fb = clamp_fb(0.377723 * Mco - 1.888571);  // the line reaches 1.0000033 just below 7.647335
    fallback = (M - Mfe) * fb;
    Mb = Mfe + fallback;
    fba = fb_type(fb);
  } else {
    fb = 1.0;
    Mb = M;
    fallback = M - Mfe;
    fba = 2;
  }
  if (kickback == 1 && fallback < kickback0) fba = 0;
  mstate.fb = fb;
  mstate.fba = fba;
  return grav_mass(Mb, M, 0.9);
}

double compactf1(double M, double Mco) {
  check_mco(M, Mco, 1);
  return rapid(M, Mco, "compact3f(): error -- something is wrong with the mass of the remnant\n", 0.9);
}

double compactf2(double M, double Mco) {
  check_mco(M, Mco, 2);
  return delayed(M, Mco, 0.9);
}

double compactf3(double M, double& Mco, double& McHe) {
  return compact_pi(M, Mco, McHe, 3, 0, true,
                    "compact4f(): error -- something is wrong with the mass of the remnant\n");
}

double compactf4(double M, double& Mco, double& McHe) {
  return compact_pi(M, Mco, McHe, 4, 0, false, nullptr);
}

double compactf5(double M, double& Mco, double& McHe) {
  return compact_pi(M, Mco, McHe, 5, 1, true,
                    "compactf5f(): error -- something is wrong with the mass of the remnant\n");
}

double compactf6(double M, double& Mco, double& McHe) {
  return compact_pi(M, Mco, McHe, 6, 1, false, nullptr);
}

double compactf7(double M, double& Mco, double& McHe) {
  return compact_pi(M, Mco, McHe, 7, 2, true,
                    "compactf7(): error -- something is wrong with the mass of the remnant\n");
}

double compactf8(double M, double& Mco, double& McHe) {
  return compact_pi(M, Mco, McHe, 8, 2, false, nullptr);
}

double Rnsf() { return 1.4e-5; }

double Rbhf(double M) { return 4.24e-6 * M; }

double Rwdf(double M, int K) {
  // Outside 0 < M < MCh the mass-radius relation has no real value: take the neutron-star
  // radius, the floor it never goes below.
  if (!(M > 0.0 && M < MCh)) return Rnsf();
  double g = (K == 16) ? bp_pow(1.7, 5.0 / 3.0) : 1.0;
  double r = 0.0115 * g * std::sqrt(powm(MCh / M, 2.0 / 3.0) - powm(M / MCh, 2.0 / 3.0));
  return (r > Rnsf()) ? r : Rnsf();
}

double Lwdf(double M, double t, int K) {
  double A;
  if (K == 16)
    A = 1.0;
  else if (K == 10 || K == 17)
    A = 4.0;
  else
    A = 16.0;
  return 635.0 * M * powm(ZZ, 0.4) / powm(A * (t + 0.1), 1.4);
}

int REMNANT(double& M, double t, double& McHe, double& Mco, int Kprev) {
  const double Mbefore = M;
  int K = Kprev;
  double Mrem = M;       // the failure paths keep the star's mass ...
  double Rrem = mstate.R;  // ... and radius
  bool collapse = false;
  bool failed = false;

  if (Kprev == 2 || Kprev == 3) {
    K = 10;
    Mrem = McHe;
    Rrem = Rwdf(McHe, 10);
  } else if (Kprev == 5 || Kprev == 6 || Kprev == 8 || Kprev == 9) {
    const bool agb = (Kprev == 5 || Kprev == 6);
    const double x = agb ? Mcbagbf(mstate.M0) : mstate.M0;
    const double wd = agb ? McHe : Mco;
    if (x < kEcLow) {
      if (Mco < MCh) {
        K = 11;
        Mrem = wd;
        Rrem = Rwdf(wd, 11);
      } else if (Mco >= MCh) {
        K = 15;
        Mrem = 0.0;
        Rrem = 1e-10;
      } else {
        failed = true;
      }
    } else if (x <= kEcHigh) {
      if (Mco >= kEcCore) {
        K = 13;
        Mrem = kEcNs;
        Rrem = Rnsf();
        mstate.fb = 0.0;
        mstate.fba = 0;
        mstate.nsform = 1;
      } else if (Mco < kCoOne) {
        K = 11;
        Mrem = wd;
        Rrem = Rwdf(wd, 11);
      } else if (Mco < MCh) {
        K = 12;
        Mrem = wd;
        Rrem = Rwdf(wd, 12);
      } else if (Mco >= MCh) {
        collapse = true;
      } else {
        failed = true;
      }
    } else if (x > kEcHigh) {
      collapse = true;
    } else {
      failed = true;
    }
    if (collapse && (std::isnan(M) || std::isnan(Mco) || std::isnan(McHe))) {
      collapse = false;  // a prescription would turn these into a number: refuse instead
      failed = true;
    }
    if (collapse) {
      double m = collapse_mass(M, Mco, McHe);
      if (m < kMinRem) {
        K = 18;
        Mrem = m;
        Rrem = 0.0;
      } else if (m <= Mmaxns) {
        K = 13;
        Mrem = m;
        Rrem = Rnsf();
      } else if (m > Mmaxns) {
        K = 14;
        Mrem = m;
        Rrem = Rbhf(m);
      } else {
        failed = true;  // not a number: keep the star as it was
      }
    }
    if (failed) {
      err_line(agb ? "unexpected remnant case for K=5-6: %lld\n" : "unexpected remnant case for K=8-9: %lld\n",
               iidd_old);
      K = Kprev;
      Mrem = M;
      Rrem = mstate.R;
    }
  } else {
    err_line("error: in REMNANT() remnant from star for which formation of remnant isn't allowed\n");
  }

  if (mstate.count_sn == 1 && (K == 13 || K == 14 || K == 15 || K == 18) && K != Kprev)
    sn_count(Mbefore, McHe, Mco, t, K);

  mstate.L = 1e-10;
  mstate.R = Rrem;
  mstate.Mc = 0.0;
  mstate.age = 0.0;
  mstate.dt = 1e50;
  mstate.Mpre = Mbefore;
  M = Mrem;
  mstate.M0 = M;
  return K;
}
