// Adaptive-step integrators of ordinary differential equations: a driver, a quality-controlled
// stepper and an embedded Cash-Karp Runge-Kutta step (orders 5 and 4). odeint/rkqs/rkck carry two
// pass-through doubles (the common-envelope inspiral); odeint1/rkqs1/rkck1 carry sixteen doubles
// and four ints (the orbit and spins) and stop when a star reaches 1.01 times its Roche lobe at
// periastron. State vectors are 1-based (y[1..n]), n at most ODE_NMAX; the work vectors live on
// the stack. No state survives between calls.
#pragma once

constexpr int ODE_NMAX = 8;

using derivs_fn = void (*)(double x, double* y, double* dydx, double p1, double p2);
using derivs1_fn = void (*)(double x, double* y, double* dydx, double d1, double d2, double d3, double d4,
                            double d5, double d6, double d7, double d8, double d9, double d10, double d11,
                            double d12, double d13, double d14, double d15, double d16, int i1, int i2, int i3,
                            int i4);

// Stepper: one step with error control from (x, y); advances x and y, sets hdid and hnext.
// rkqs returns 0 for a step taken, -2 when the step cannot be made (an error that is not a
// finite number at a step that no longer moves x; its underflow line is written).
using stepper_fn = int (*)(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
                           double* hdid, double* hnext, derivs_fn derivs, double p1, double p2);
// rkqs1 returns 0 for a step taken, -2 for a step underflow or a step that cannot be made.
using stepper1_fn = int (*)(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
                            double* hdid, double* hnext, derivs1_fn derivs, double d1, double d2, double d3,
                            double d4, double d5, double d6, double d7, double d8, double d9, double d10,
                            double d11, double d12, double d13, double d14, double d15, double d16, int i1,
                            int i2, int i3, int i4);

// Integrates ystart[1..n] from x1 to x2 (either direction). Error lines to "error.dat":
// "error: Step size too small in odeint,iidd_old: %d\n" (goes on) and, after 10000 steps or a
// step that cannot be made, "error: Too many steps in routine odeint,iidd_old: %d\n" (returns
// with ystart unchanged).
void odeint(double* ystart, int nvar, double x1, double x2, double eps, double h1, double hmin, int* nok,
            int* nbad, derivs_fn derivs, stepper_fn stepper, double p1, double p2);
int rkqs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal, double* hdid,
         double* hnext, derivs_fn derivs, double p1, double p2);
void rkck(const double* y, const double* dydx, int n, double x, double h, double* yout, double* yerr,
          derivs_fn derivs, double p1, double p2);

// As odeint; y[1] is the separation a, y[2] the eccentricity e; d3, d4 the masses and d9, d10 the
// radii of the two stars. Returns 0 (x2 reached, or a Roche-lobe stop; ystart updated), 1 (1000000
// steps), -1 (next step at or below hmin), -2 (stepper failure); ystart unchanged unless 0.
int odeint1(double* ystart, int nvar, double x1, double x2, double eps, double h1, double hmin, int* nok,
            int* nbad, derivs1_fn derivs, stepper1_fn stepper, double d1, double d2, double d3, double d4,
            double d5, double d6, double d7, double d8, double d9, double d10, double d11, double d12,
            double d13, double d14, double d15, double d16, int i1, int i2, int i3, int i4);
int rkqs1(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal, double* hdid,
          double* hnext, derivs1_fn derivs, double d1, double d2, double d3, double d4, double d5, double d6,
          double d7, double d8, double d9, double d10, double d11, double d12, double d13, double d14,
          double d15, double d16, int i1, int i2, int i3, int i4);
void rkck1(const double* y, const double* dydx, int n, double x, double h, double* yout, double* yerr,
           derivs1_fn derivs, double d1, double d2, double d3, double d4, double d5, double d6, double d7,
           double d8, double d9, double d10, double d11, double d12, double d13, double d14, double d15,
           double d16, int i1, int i2, int i3, int i4);
