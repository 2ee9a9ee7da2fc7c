// Physical constants in the program's units (Rsun, Msun, days, years, Myr), each written once.
// The literals are the ones the records were made with: a digit more or less moves results.
#pragma once

constexpr double PI = 3.1415926536;
constexpr double TWOPI = 6.2831853072;
// Gravitational constant, Rsun^3 Msun^-1 day^-2, and in years and Myr (365.25 days a year).
constexpr double G_day = 2938.408721;
constexpr double G_yr = 2938.408721 * (365.25 * 365.25);
constexpr double G_myr = 2938.408721 * (3.6525e8 * 3.6525e8);
// Speed of light, Rsun/day and Rsun/Myr.
constexpr double c_day = 37216.235736120005;
constexpr double c_myr = 13593198857139.902;
constexpr double c2_myr = 1.8477505516974954e26;  // its square, Rsun^2 Myr^-2
