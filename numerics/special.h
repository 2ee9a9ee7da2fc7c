// ln Gamma, the regularised incomplete gamma function (series and continued fraction), the error
// function built on it, and the root function of the normal distribution. Pure functions;
// invalid arguments end the process through num_fatal.
#pragma once

double gammp(double a, double x);                              // P(a, x)
double error_function(double x);                               // erf(x) from P(1/2, x^2)
double normal_cdf_root(double x, double u);                    // 0.5 (1 + erf x) - u
