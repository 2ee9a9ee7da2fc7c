// The first step of a phase that ends on its clock (main sequence, Hertzsprung gap, core helium
// burning, naked helium main sequence), cut at the phase end where it would run past it. Used by
// the phase drivers (their first sub-step and the step they suggest for the next phase), the
// stripped-giant rule and the new star. Pure functions of their arguments.
#pragma once

#include <algorithm>

// Step fractions above 1 (delms, delhg and delhe have no upper bound) make a phase's first step
// run past its end, to times where the phase's fits give negative radii and infinite
// temperatures. A step that was meant to land on the end (the last sub-step of a call, the time
// left to the target) passes it by rounding alone: over default populations by at most 2.2e-12
// of the phase, mostly one unit in the last place. Cutting those moves records and mends
// nothing, so a step is cut only when it passes the end by more than 1e-9 of the phase: some
// thousand times that rounding, and far below any step that a fraction gives.
constexpr double PHASE_END_TOL = 1e-9;

// The step h of a phase of duration T whose clock has `left` to run to its end: h itself, or
// `left` where h would pass the end by more than the tolerance.
inline double step_to_phase_end(double h, double left, double T) {
  return (h > left + PHASE_END_TOL * T) ? left : h;
}

// The first step of a phase of duration T entered at its start: the fraction del of it, the
// whole phase at most.
inline double phase_first_step(double del, double T) {
  return step_to_phase_end(del * T, std::max(T, 1e-11), T);
}
