// TEMPORARY stand-in (rlof developer) for bondi_wind_frac of binary/windacc.cpp, so that the
// accretion rules link before the wind-accretion file lands; delete it with the real definition.
// A placeholder value only, not the physics.
#include "binary/windacc.h"

double bondi_wind_frac(double Md, double Rd, double Ma, double a, double e, int Kd) {
  return (void)Md, (void)Rd, (void)Ma, (void)a, (void)e, (void)Kd, 0.1;
}
