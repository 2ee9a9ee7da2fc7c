// Hertzsprung-gap and first-giant-branch formulae of hydrogen-rich stars: luminosity, radius
// and helium-core mass in the gap and on the giant branch, the core-mass-luminosity relation
// and its core-growth law in time, the times of the base of the giant branch and of helium
// ignition. Pure functions of their arguments, ZZ and zconst.
#pragma once

// Gap duration t_BGB - t_MS, and gap luminosity and radius.
double thgf(double M);
double Lbgbf(double M);                      // luminosity at the base of the giant branch
double Lehgf(double M);                      // luminosity at the end of the gap
double Lhgf(double M, double t);             // gap luminosity at age t
double Rehgf(double M, double M0);           // radius at the end of the gap (M current, M0 sets L)
double Rhgf(double M, double M0, double t);  // gap radius at age t
double Mcbgbf2(double M);                    // core mass at the base of the giant branch, all M
double Mchgf(double M, double t);            // helium-core mass in the gap at age t

// Core-mass-luminosity relation L = min(B Mc^q, D Mc^p) and hydrogen-burning rate A_H.
double AHf(double M);
double Bgbf(double M);
double Dgbf(double M);
double pgbf(double M);
double qgbf(double M);
double Mxgbf(double M);                      // core mass where the two power laws meet
double Lxgbf(double M);                      // luminosity there
double LMcgbf(double M, double Mc);          // luminosity from core mass
double LMcgbf2(double M, double Mc);         // the same
double LMcgbf3(double M, double Mc);         // the same
double McLgbf(double M, double L);           // core mass from luminosity
double McLgbf2(double M, double L);          // the same
double McLgbf3(double M, double L);          // the same (no caller)

// Giant branch.
double Rgbf(double M, double L);             // giant-branch radius R_GB
double tinf1gbf(double M);                   // t_inf,1 of the core-growth law
double txgbf(double M);                      // t_x
double tinf2gbf(double M);                   // t_inf,2
double Mcgbf(double M, double t);            // core mass at age t (power-law relation)
double Lgbf(double M, double t);             // luminosity at age t (no caller)
double Mcrgbf(double M, double t);           // core mass at age t, every mass range
double theif(double M);                      // time of helium ignition t_HeI
double Mcbgbf(double M);                     // core mass at the base of the giant branch
double Mcbgb_lowf(double M);                 // its low-mass form at any mass (no caller)
double Mcheif(double M);                     // core mass at helium ignition
