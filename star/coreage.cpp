// Age from core mass, inverting the core growth through the giant branch, core helium burning
// and the two AGB branches. agef2 reads M0 from the module state.
#include "star/coreage.h"

#include <algorithm>
#include <cmath>

#include "numerics/powmemo.h"
#include "numerics/random.h"
#include "run/log.h"
#include "run/params.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "star/remnant.h"
#include "star/zconst.h"

namespace {

// A core-growth law with its three times; t_inf,2 given by the caller's rule.
struct law_times {
  cgrowth g;
  double t1, tx, t2;
};

law_times with_times(const cgrowth& g, bool pulsing) {
  law_times l;
  l.g = g;
  l.t1 = cg_tinf1(g);
  l.tx = cg_tx(g, l.t1);
  l.t2 = pulsing ? tp_tinf2(g, l.tx) : cg_tinf2(g, l.tx);
  return l;
}

// Age on a law at core mass m (step 6).
double age_at(const law_times& l, double m) { return cg_age_Mc(l.g, l.t1, l.t2, m); }

}  // namespace

double agef(double Mc, double M0, int K) {
  const double x = Mcbagbf(M0);
  const double lambda = std::min(0.9, 0.3 + 0.001 * powm(M0, 5));
  const double tBGB = tbgbf(M0);
  double tHeI, McHeI;
  heignition(M0, tHeI, McHeI);
  const double tHe = thef(M0);
  const double tBAGB = tHeI + tHe;  // tbagbf
  const law_times early = with_times(eagb_law(M0), false);
  const law_times pulse = with_times(tp_law(M0), true);

  // Reference core: after the second dredge-up for the AGB types, at ignition otherwise.
  double u;
  if (K > 4) {
    u = (x >= 0.8 && x <= 2.25) ? 0.44 * x + 0.448 : x;
  } else {
    u = McLgbf(M0, Lheif(M0));
  }
  const double Mc_bagb = cg_Mc(early.g, early.t1, early.tx, early.t2, tBAGB);  // Mcagbf(M0, t_BAGB)
  const double McSN = std::max(std::max(1.05 * Mc_bagb, MCh), 0.773 * x - 0.35);

  // The age at which the core reaches the supernova core bounds every answer.
  double E;
  if (u >= McSN) {
    E = age_at(early, McSN);
  } else {
    E = age_at(pulse, (McSN - lambda * u) / (1 - lambda));
  }
  E = std::max(E, tBAGB);

  double G;
  if (K <= 4 && std::fabs(Mc - x) < 1e-10) {
    G = tBAGB;
  } else if (Mc > x || (K > 4 && Mc >= u)) {
    const double m = K == 6 ? (Mc - lambda * u) / (1 - lambda) : Mc;
    G = age_at(pulse, m);
  } else if (M0 > MFGB) {
    const double H = McHeI;
    G = H >= Mc ? tHeI : tHeI + tHe * (Mc - H) / (x - H);
  } else if (M0 <= MHeF) {
    const double J = K > 7 ? McLhegbf(M0, Lbgbf(M0)) : McLgbf(M0, Lbgbf(M0));
    const double I = K > 7 ? McLhegbf(M0, Lheif(M0)) : McLgbf(M0, Lheif(M0));
    if (J >= Mc) {
      G = tBGB;
    } else if (Mc > I) {
      G = tHeI + tHe * (Mc - I) / (x - I);
    } else {
      G = age_at(with_times(gb_law(M0), false), Mc);
    }
  } else {
    const double H = Mcbgbf(M0);
    const double I = McHeI;
    if (Mc <= H) {
      G = tBGB;
    } else if (Mc <= I) {
      G = tBGB + (tHeI - tBGB) * (Mc - H) / (I - H);
    } else {
      G = tHeI + tHe * (Mc - I) / (x - I);
    }
  }
  return std::min(E, G);
}

double agef2(double Mc, int K) { return agef(Mc, modstate_M0(), K); }
