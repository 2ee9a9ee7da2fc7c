// Atmospheric Roche-lobe overflow: the optically thin mass flow through the inner Lagrangian
// point of a star slightly inside its lobe, a prefactor from the photospheric density times an
// exponential in the gap RL - R measured in pressure scale heights. Reads ZZ through rho_ph_Z.
#include "fits/atmo.h"
#include "fits/atmo_detail.h"

#include <cmath>

#include "fits/rhoph.h"
#include "numerics/constants.h"
#include "run/log.h"
#include "star/teff.h"
#include "numerics/elemfn.h"

double dMamtf(double M, double M2, double L, double R, double RL, double s, int K) {
  const double Teff = Tefff(L, R);

  // Mean molecular weight of the photosphere: ionised hydrogen-rich or helium gas.
  double mu;
  if (K <= 6) {
    mu = 0.612;
  } else if (K <= 9) {
    mu = 1.34;
  } else {
    // A remnant has no such atmosphere: no atmospheric overflow.
    err_line("error: wrong donor type in function dMamtf %d", K);
    return 0.0;
  }

  const double q = M / M2;

  // Geometry factor of the flow through L1. The general form takes RL and s as passed, both in
  // Rsun like every length of the binary code; it is undefined for RL = 1 and can be NaN.
  double F;
  if (q > 0.5 && q < 10.0) {
    F = 1.23 + 0.5 * bp_log10(q);
  } else {
    const double u = 1.0 / bp_pow(1.0 - RL, 3.0) + q / bp_pow(RL, 3.0);
    F = bp_pow(RL / s, -1.5) * bp_pow((u - (1.0 + q)) * u, -0.5);
  }

  const double rho = rho_ph_Z(M, R, Teff);

  const double R_cm = 6.9599e10 * R;
  const double Rgas = 83144621.74999999;  // erg K^-1 mol^-1
  const double G = 6.672598500000001e-08;  // cgs
  const double M_g = 1.989e33 * M;

  // Flow at RL = R (g/s) and the isothermal pressure scale height at the surface (cm).
  const double Mdot0 = (TWOPI / std::sqrt(2.71828)) * bp_pow(Rgas * Teff / mu, 1.5) *
                       bp_pow(R_cm, 3.0) * rho * F / (G * M_g);
  const double H = Rgas * Teff * (R_cm * R_cm) / (mu * G * M_g);

  // Correction of the scale height in the direction of L1.
  double gam;
  const double lq = bp_log10(q);
  if (q > 0.04 && q < 1.0) {
    gam = 0.954 + 0.025 * lq - 0.038 * (lq * lq);
  } else if (q > 1.0 && q < 20.0) {
    gam = 0.954 + 0.039 * lq + 0.114 * (lq * lq);
  } else {
    gam = 1.0;
  }

  // g/s -> Msun/Myr.
  return Mdot0 * bp_exp(-6.9599e10 * (RL - R) * gam / H) * 1.586572448466566e-20;
}
