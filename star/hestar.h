// Naked helium stars: zero-age helium main sequence, helium main-sequence luminosity and
// radius, the helium-giant core-mass-luminosity relation with the growth of the carbon-oxygen
// core, the helium-giant radius and type. Pure functions of their arguments (no Z dependence).
#pragma once

double Lzhef(double M);               // zero-age luminosity L_ZHe
double Rzhef(double M);               // zero-age radius R_ZHe
double themsf(double M);              // helium main-sequence lifetime t_HeMS (Myr)
double Lhemsf(double M, double t);    // helium main-sequence luminosity at age t
double Rhemsf(double M, double t);    // helium main-sequence radius at age t
double Lthef(double M);               // luminosity at the end of the helium main sequence

// Helium-giant core-mass-luminosity relation L = min(B Mc^q, D Mc^p).
double Lhegbf(double M, double Mc);   // luminosity from core mass
double McLhegbf(double M, double L);  // core mass from luminosity

// Core growth from the end of the helium main sequence.
double tinf1hegbf(double M);
double txhegbf(double M);
double tinf2hegbf(double M);
double Mchegbf(double M, double t);   // carbon-oxygen core mass at age t
double thegbf(double M, double Mc);   // age at which the core reaches Mc

// Helium-giant radius for luminosity L (L_THe and R_ZHe of the same M); K := 8 (helium
// Hertzsprung gap) or 9 (helium giant branch).
double Rhegf(double M, double L, double Lthe, double Rzhe, int& K);
double Mcmaxhef(double M);            // largest core mass the helium giant reaches
