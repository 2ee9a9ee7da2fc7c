// What rhoph.cpp offers beyond rhoph.h: the variants and pieces its public functions
// are made of, declared for the tests; production code reads rhoph.h only.
#pragma once

#include "fits/rhoph.h"

// One fit per metallicity node: logg = log10 g (cm s^-2), x = log10 Teff (K).
double rho_ph_z01(double logg, double x);
double rho_ph_z02(double logg, double x);
double rho_ph_z03(double logg, double x);
double rho_ph_z04(double logg, double x);
double rho_ph_z05(double logg, double x);
double rho_ph_z06(double logg, double x);
double rho_ph_z07(double logg, double x);
double rho_ph_z08(double logg, double x);
double rho_ph_z09(double logg, double x);
double rho_ph_z10(double logg, double x);
double rho_ph_z11(double logg, double x);
double rho_ph_z12(double logg, double x);
double rho_ph_z13(double logg, double x);
double rho_ph_z14(double logg, double x);
double rho_ph_z15(double logg, double x);
