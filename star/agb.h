// Asymptotic giant branch of hydrogen-rich stars: core mass and luminosity at its base, its
// radius, carbon-oxygen core growth on the early branch, core growth on the thermally pulsing
// branch with second and third dredge-up, and the supernova core mass. Pure functions of their
// arguments, ZZ, zconst and MCh.
#pragma once

#include "star/giant.h"  // cgrowth

double Mcbagbf(double M);               // core mass at the base of the AGB
double Lbagbf(double M);                // luminosity at the base of the AGB
double Ragbf(double M, double L);       // AGB radius R_AGB
double AHef();                          // helium-burning rate constant, 8e-5

// Early branch (from t_BAGB).
double tinf1agbf(double M);
double txagbf(double M);
double tinf2agbf(double M);
double Mcagbf(double M, double t);      // carbon-oxygen core mass at age t

// Second dredge-up and the thermally pulsing branch.
double Mcduf(double M);                 // core mass after the second dredge-up
double tduf(double M);                  // time of the second dredge-up
double tinf1tpf(double M);
double txtpf(double M);
double tinf2tpf(double M);
double Mctpf(double M, double t);       // core mass at age t before third dredge-up
double Mctp3duf(double M, double t);    // core mass after third dredge-up

double Mcsnf(double x, double y);       // core mass of the supernova, max(MCh, 0.773x-0.35, 1.05y)

// The core-growth laws of the early branch (A_He from t_BAGB, L_BAGB) and of the pulsing
// branch (A_H,He from t_DU, L_DU) of mass M, and the pulsing branch's t_inf,2 given its t_x.
cgrowth eagb_law(double M);
cgrowth tp_law(double M);
double tp_tinf2(const cgrowth& g, double tx);
