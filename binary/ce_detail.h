// What ce.cpp offers beyond ce.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads ce.h only.
#pragma once

#include "binary/ce.h"

// Opens the history piece, marks ce and mttypeold and runs the interaction for donorMark "A",
// "B" or "AB"; any other mark writes an error line and returns S unchanged.
sys_rec do_CE(sys_rec S, const char* donorMark);
// One donor: returns a system whose A slot holds the donor and B slot the companion.
sys_rec interaction1(star_rec donor, star_rec companion, sys_rec S);
// Two donors (both stars of S).
sys_rec interaction2(sys_rec S);
// One giant donor (Mzams, M, Mc, R, K) and a non-compact companion M2 at separation a: the
// energy balance sets a and strips M to Mc.
void comm_env1(double Mzams, double& M, double Mc, double R, int K, double M2, double& a);
// Two giants: both stripped to their cores, a from the energy balance of both envelopes.
void comm_env2(double Mzams1, double& M1, double Mc1, double R1, int K1, double Mzams2, double& M2, double Mc2,
               double R2, int K2, double& a);
// Two giants under CE 2 or 3: both envelopes leave with Gamma times the mean specific orbital
// angular momentum; a = 0 when that is all the orbit's angular momentum or more (interaction1
// then marks the merger).
void orb_gamma_loss(double& M1, double Mc1, double& M2, double Mc2, double& a);
// One giant donor and a neutron-star or black-hole companion M2 (type K2, its Mce) that accretes
// part of the envelope during the inspiral.
void comm_env3d1(double Mzams, double& M, double Mc, double R, double& M2, double& a, int K, int& K2,
                 double& Mce);
// Mass (Msun) the compact companion would gain over the whole inspiral.
double bondi(double Mzams, double M, double Mc, double R, double M2, double a, int K, int K2);
// Right-hand side of the inspiral equation: m the donor's mass, y[1] = A, y[2] = m2 (1-based);
// args is a bondi_args.
void bondi_derivs(double m, double* y, double* dydm, const void* args);
// What a giant becomes once its envelope is gone (its mass is set by the caller).
void lost_env(double M0, double M, double Mc, double& McHe, double Mco, double& age, double& age0, double& dt,
              int& K, int& Kprev);
// Two further accretion variants for a compact companion; nothing in a run calls them.
void comm_env3d0(double Mzams, double& M, double Mc, double R, double& M2, double& a, int K, int& K2,
                 double& Mce);
void comm_env3d_acc(double Mzams, double& M, double Mc, double R, double& M2, double& a, int K, int& K2,
                    double& Mce);
