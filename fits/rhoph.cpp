// Photospheric density of cool stars: fifteen fits in log g and log10 Teff, one per metallicity
// node, each a ladder of polynomial blocks with Teff windows, and their linear interpolation in
// the run's metallicity ZZ. Reads the table fits/rhoph_table.h and ZZ; no state of its own.
#include "fits/rhoph.h"
#include "fits/rhoph_detail.h"

#include <cmath>

#include "fits/rhoph_table.h"
#include "run/params.h"
#include "numerics/elemfn.h"

// c0 + c1 x + ... + c9 x^9 summed in that order, the powers by repeated multiplication: the
// coefficients cancel over many orders of magnitude, so the order is part of the fit.
static double poly9(const double* c, double x) {
  double s = c[0];
  double p = 1.0;
  for (int k = 1; k < 10; k++) {
    p *= x;
    s += c[k] * p;
  }
  return s;
}

// One fit f (0 .. 14). Blocks are tried from the highest node down; a block matches when log g
// reaches its node (the lowest block takes any log g) and x lies strictly inside its window.
// The matching block is linear in log g through its own node and the next higher one. Outside
// every window the same linear rule runs on the constants k_n, which keep the result near 1.
static double rho_fit(int f, double logg, double x) {
  const rhoph_row* row = rhoph_rows + rhoph_first[f];
  const int nblock = rhoph_nnode[f] - 1;
  const double n0 = rhoph_node0[f];
  for (int i = nblock - 1; i >= 0; i--) {
    const double n = n0 + 0.5 * i;
    if ((i == 0 || logg >= n) && row[i].lo < x && x < row[i].hi) {
      const double p0 = poly9(row[i].c, x);
      const double p1 = poly9(row[i + 1].c, x);
      const double E = p0 + 2.0 * (logg - n) * (p1 - p0);
      return bp_pow(10.0, E);
    }
  }
  int i = nblock - 1;
  while (i > 0 && !(logg >= n0 + 0.5 * i)) i--;
  const double n = n0 + 0.5 * i;
  const double E = row[i].k + 2.0 * (logg - n) * (row[i + 1].k - row[i].k);
  return bp_pow(10.0, E);
}

double rho_ph_z01(double logg, double x) { return rho_fit(0, logg, x); }
double rho_ph_z02(double logg, double x) { return rho_fit(1, logg, x); }
double rho_ph_z03(double logg, double x) { return rho_fit(2, logg, x); }
double rho_ph_z04(double logg, double x) { return rho_fit(3, logg, x); }
double rho_ph_z05(double logg, double x) { return rho_fit(4, logg, x); }
double rho_ph_z06(double logg, double x) { return rho_fit(5, logg, x); }
double rho_ph_z07(double logg, double x) { return rho_fit(6, logg, x); }
double rho_ph_z08(double logg, double x) { return rho_fit(7, logg, x); }
double rho_ph_z09(double logg, double x) { return rho_fit(8, logg, x); }
double rho_ph_z10(double logg, double x) { return rho_fit(9, logg, x); }
double rho_ph_z11(double logg, double x) { return rho_fit(10, logg, x); }
double rho_ph_z12(double logg, double x) { return rho_fit(11, logg, x); }
double rho_ph_z13(double logg, double x) { return rho_fit(12, logg, x); }
double rho_ph_z14(double logg, double x) { return rho_fit(13, logg, x); }
double rho_ph_z15(double logg, double x) { return rho_fit(14, logg, x); }

double rho_ph_Z(double M, double R, double Teff) {
  const double logg = bp_log10(27542.29 * M / (R * R));
  const double x = bp_log10(Teff);
  // Bracket from the top: the first lower node (z14 down to z02) below ZZ; else z01, z02.
  int k = 0;
  for (int j = RHOPH_NFIT - 2; j >= 1; j--) {
    if (ZZ > rhoph_zlow[j]) {
      k = j;
      break;
    }
  }
  const double f0 = rho_fit(k, logg, x);
  const double f1 = rho_fit(k + 1, logg, x);
  double rho = f0 + (f1 - f0) * (ZZ - rhoph_zlow[k]) / rhoph_zwidth[k];
  if (rho < 0.0) rho = 0.0;
  return rho;
}
