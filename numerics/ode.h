// Adaptive-step integrators of ordinary differential equations: two drivers, two
// quality-controlled steppers and one embedded Cash-Karp Runge-Kutta step (orders 5 and 4). The
// right-hand side is a function with its data, passed through unchanged. odeint and rkqs serve
// the common-envelope inspiral; odeint1 and rkqs1 the orbit and spins, odeint1 ending early
// when the caller's stop test holds. State vectors are 1-based (y[1..n]), n at most ODE_NMAX;
// the work vectors live on the stack. No state survives between calls.
#pragma once

constexpr int ODE_NMAX = 8;

using derivs_fn = void (*)(double x, double* y, double* dydx, const void* data);
// A stop test of odeint1 on the state y[1..n] before each step.
using stop_fn = bool (*)(const double* y, const void* data);

// Stepper: one step with error control from (x, y); advances x and y, sets hdid and hnext.
// rkqs returns 0 for a step taken, -2 when the step cannot be made (an error that is not a
// finite number at a step that no longer moves x; its underflow line is written). rkqs1 also
// halves a trial whose y[1] or y[2] (separation, eccentricity) is negative or not finite, and
// returns -2 for a step underflow or a step that cannot be made.
using stepper_fn = int (*)(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal,
                           double* hdid, double* hnext, derivs_fn derivs, const void* data);

// Integrates ystart[1..n] from x1 to x2 (either direction). Error lines to "error.dat":
// "error: Step size too small in odeint,iidd_old: %d\n" (goes on) and, after 10000 steps or a
// step that cannot be made, "error: Too many steps in routine odeint,iidd_old: %d\n" (returns
// with ystart unchanged).
void odeint(double* ystart, int nvar, double x1, double x2, double eps, double h1, double hmin, int* nok,
            int* nbad, derivs_fn derivs, stepper_fn stepper, const void* data);
int rkqs(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal, double* hdid,
         double* hnext, derivs_fn derivs, const void* data);

// As odeint, without error lines, ending when stop(y, stop_data) holds before a step. Returns 0
// (x2 reached, or stopped; ystart updated), 1 (1000000 steps), -1 (next step at or below hmin),
// -2 (stepper failure); ystart unchanged unless 0.
int odeint1(double* ystart, int nvar, double x1, double x2, double eps, double h1, double hmin, int* nok,
            int* nbad, derivs_fn derivs, stepper_fn stepper, const void* data, stop_fn stop,
            const void* stop_data);
int rkqs1(double* y, double* dydx, int n, double* x, double htry, double eps, double* yscal, double* hdid,
          double* hnext, derivs_fn derivs, const void* data);
