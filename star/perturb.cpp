// The small-envelope perturbation: L and R of a giant whose envelope is very thin bent toward
// those of its bare core (a helium star, a white dwarf, or a held luminosity), by the envelope
// measure mu. perturbf reads M0 from the module state.
#include "star/perturb.h"

#include <algorithm>
#include <cmath>

#include "numerics/powmemo.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/coreage.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/remnant.h"
#include "star/zconst.h"
#include "numerics/elemfn.h"

// Envelope factor k = (L / 7e4)^-1/2 held to 1.2..5, from x = L / 7e4. Well inside either
// bound (a relative margin of 1e-9 in x, far above the power's rounding error) the bound is the
// value whatever the power's last bit, so the power is not taken.
static double perturb_k(double x) {
  if (x <= 0.04 * (1 - 1e-9)) return 5.0;           // (1/25)^-1/2 = 5
  if (x >= (1 / 1.44) * (1 + 1e-9)) return 1.2;     // (1/1.44)^-1/2 = 1.2
  return std::max(1.2, std::min(5.0, powm(x, -0.5)));
}

// Bare-core luminosity of perturb_lum: held, or the helium-star or white-dwarf formula of Mc.
static double bare_lum(int core, double Mc, double Lc) {
  if (core == CORE_HE) return Lzhef(Mc);
  if (core == CORE_WD10) return Lwdf(Mc, 0, 10);
  if (core == CORE_WD11) return Lwdf(Mc, 0, 11);
  return Lc;
}

int perturbf(double M, double Mc, double& L, double& R, double age, int K, perturb_lum* defer) {
  if (defer != nullptr) defer->on = 0;
  double mu;
  if (K >= 2 && K <= 6) {
    const double e = (M - Mc) / M;
    // k is at least 1.2, and rounding keeps the order: when the envelope measure with k = 1.2
    // is at least 1 so is the true one, and the star is unperturbed whatever its luminosity.
    if (e * 1.2 >= 1) return 0;
    mu = e * perturb_k(L / 70000);
  } else if (K == 8 || K == 9) {
    const double Mcmax = Mcmaxhef(M);
    mu = 5 * (Mcmax - Mc) / Mcmax;
  } else {
    return 0;
  }
  if (mu >= 1) return 0;
  if (mu < 0) {
    // A core above the mass (or above the largest helium-giant core): no envelope is left, so
    // the star takes its bare core's L and R; the forms below have no value there.
    err_line("error: function perturbf(): envelope measure %g below 0 (M = %g, Mc = %g, K = %d), "
             "taken as 0: iidd: %lld\n", mu, M, Mc, K, iidd_old);
    mu = 0;
  }

  const double M0 = modstate_M0();
  // The bare-core L and the exponent s are needed only for L: where the bare-core L is a core
  // formula alone it is taken with L (bare_lum), which a deferred call leaves to the kept trial.
  double Lc = 0.0, Rc, Mcore = Mc;
  int core = CORE_HELD;
  if (K == 2 || K == 3) {
    if (M0 > MHeF) {
      core = CORE_HE;
      Rc = Rzhef(Mc);
    } else {
      core = CORE_WD10;
      Rc = Rwdf(Mc, 10);
    }
  } else if (K == 4) {
    const double tau = (age - theif(M0)) / thef(M0);
    const double beta = std::max(0.0, 0.4 - 0.22 * bp_log10(Mc));
    Lc = Lzhef(Mc) * (1 + 0.45 * tau + std::max(0.0, 0.85 - 0.08 * Mc) * bp_pow(tau, 2));
    Rc = Rzhef(Mc) * (1 + beta * tau - beta * powm(tau, 6));
  } else if (K == 5) {
    const double MHe = Mcbagbf(M0);
    const double m = McLgbf(M0, L);
    const double Lthe = Lthef(MHe);
    Lc = Lhegbf(MHe, m);
    const double tBAGB = tbagbf(M0);
    const double tau = 3 * (age - tBAGB) / (agef2(M0, 5) - tBAGB);
    if (tau < 1) Lc = Lthe * powm(Lc / Lthe, tau);
    int Kdummy = 0;
    Rc = Rhegf(MHe, Lc, Lthe, Rzhef(MHe), Kdummy);
  } else {
    const double Mwd = Mc >= MCh ? 1.0 : Mc;
    core = CORE_WD11;
    Mcore = Mwd;
    Rc = Rwdf(Mwd, 11);
  }

  const double f = std::max(1.0, 2.5 / M);
  const double bb = 0.002 * f;
  const double c = 0.006 * f;
  double r;
  if (R <= Rc + 1e-10) {
    r = 0;
  } else {
    const double xc = powm(mu / c, 3);  // enters r twice
    r = (1 + powm(c, 3)) * xc * powm(mu, 0.1 / bp_log(R / Rc)) / (1 + xc);
  }
  const perturb_lum d{1, core, Mcore, Lc, mu, bb};
  if (defer != nullptr) *defer = d;
  else L = perturb_lum_of(d, L);
  R = Rc * powm(R / Rc, r);
  return 1;
}

double perturb_lum_of(const perturb_lum& d, double L) {
  if (d.on != 1) return L;
  const double Lc = bare_lum(d.core, d.Mc, d.Lc);
  const double xb = powm(d.mu / d.bb, 3);  // enters s twice
  const double s = (1 + powm(d.bb, 3)) * xb / (1 + xb);
  return Lc * powm(L / Lc, s);
}
