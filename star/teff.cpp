// Effective temperature from L = 4 pi R^2 sigma T^4 in solar units (4 pi as 12.5663706144,
// sigma in Lsun Rsun^-2 K^-4). The power goes through the memo of powers.
#include "star/teff.h"

#include "numerics/powmemo.h"

double Tefff(double L, double R) {
  return powm(L / (12.5663706144 * (R * R) * 7.181710295763826e-17), 0.25);
}
