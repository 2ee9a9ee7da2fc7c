// The small-envelope perturbation that bends L and R of a giant with a very thin envelope
// toward its bare core. perturbf reads M0 from the module state.
#pragma once

// Bends L and R (read and replaced) of a star of mass M, core Mc, phase age and type K toward
// those of its bare core; returns 1 when it changed them, 0 when it left them alone.
// With defer, L is left as it was and its new value is held in *defer for perturb_lum_of
// (a sub-step trial whose radius is rejected then never takes the power for L).
enum { CORE_HELD = 0, CORE_HE = 1, CORE_WD10 = 2, CORE_WD11 = 3 };
struct perturb_lum {
  int on;     // 1 when L is to be bent
  int core;   // bare-core L: CORE_HELD (Lc), CORE_HE (helium star of Mc), CORE_WD10/11 (white dwarf)
  double Mc;  // core mass of the formula
  double Lc;  // bare-core luminosity when held
  double mu;  // envelope measure
  double bb;  // its scale for the exponent of L / Lc
};
int perturbf(double M, double Mc, double& L, double& R, double age, int K, perturb_lum* defer = nullptr);
// L as perturbf would have left it, from the L it was given and what it held in d.
double perturb_lum_of(const perturb_lum& d, double L);
