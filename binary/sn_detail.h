// What sn.cpp offers beyond sn.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads sn.h only.
#pragma once

#include "binary/sn.h"

// One explosion; progenitorMark "A" or "B" names the exploding star.
sys_rec do_SN(const sys_rec& P, const sys_rec& S, const char* progenitorMark, sys_pair& pre,
              sys_pair& post, int& outcome);
// Draws and applies the kick of the progenitor (Pp before, Sp after the explosion, companion Sc)
// to S. The outcome is left in orbstat; the progenitor's velocity comes back in star A's vel and
// the companion's in star B's. n_pre, n_post: unit orbit normals before and after (0 if single).
sys_rec apply_kick(const star_rec& Pp, const star_rec& Sp, const star_rec& Sc, const sys_rec& S,
                   double n_pre[3], double n_post[3]);
// Kick samplers, each filling V (Rsun/day) from speeds drawn in km/s.
void get_Vkick1(double V[3]);                                 // two-component Gaussian
void get_Vkick2(double V[3], double fb, int fba);             // the same, fallback-scaled
void get_Vkick3(double V[3], int K);                          // Gaussian for neutron stars only
void get_Vkick5(double V[3], int K, double fb, int fba);      // Paczynski density, fallback-scaled
void get_Vkick6(double V[3], double fb, int fba);             // Maxwellian (models 6 and 7)
void get_Vkick8(double V[3], double M);                       // Maxwellian, heavy remnants reduced
void get_Vkick9(double V[3], double Mpre, double Mrem);       // fixed speed from the mass lost
// Maxwellian speed density of dispersion Sigma3 (km/s), and its cumulative probability from
// 1e-9 to v minus u (the root function of the Maxwellian sampler).
double maxwell_pdf(double v);
double vkick_cdf_root(double v, double u);
// The Paczynski cumulative table of model 5 (built on first use): the number of nodes stored,
// with their abscissae w and cumulative probabilities F.
int paczynski_table(const double** x, const double** F);
