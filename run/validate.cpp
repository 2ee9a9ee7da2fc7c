// Start-up check of the run parameters: every double parameter must be a finite number inside
// the range where the physics it feeds is defined (one table of keys and ranges), and the
// integer switches and mass ranges must allow the evolution and the samplers to finish: no
// division by zero, no step that never advances, no table index outside its range.
#include "run/validate.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "run/draw.h"
#include "run/log.h"
#include "run/params.h"

namespace {

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string num(int v) { return std::to_string(v); }

int report(const char* key, const std::string& value, const std::string& reason) {
  std::fprintf(stderr, "invalid parameter: %s = %s: %s\n", key, value.c_str(), reason.c_str());
  std::fflush(stderr);
  log_msg("invalid parameter: %s = %s: %s\n", key, value.c_str(), reason.c_str());
  return 1;
}

constexpr double NONE = INFINITY;  // no bound on that side (the value must still be finite)

// A legal range: lo (exclusive when lo_open) to hi (exclusive when hi_open); what names the
// quantity in the message.
struct range {
  const char* key;
  const double* value;
  double lo;
  bool lo_open;
  double hi;
  bool hi_open;
  const char* what;
};

// Every double key in the order of "param.in"'s table. The bounds follow the physics each
// value feeds: fractions and probabilities lie in [0, 1]; masses, dispersions, multipliers
// and thresholds are not negative; divisors stay above 0. An upper bound stands only where a
// larger value overflows or stalls the evolution, set far above any value in use. The step
// fractions and the radius limit stop at 0.001 (ten times finer than the default): finer
// ones multiply the sub-steps of every star until a run no longer ends.
const range ranges[] = {
    {"ZZ", &ZZ, 0.0001, false, 0.1, false, "the metallicity"},
    {"Sal", &Sal, -10, false, 10, false, "the slope of the mass function"},
    {"Mmina", &Mmina, 0.08, false, 1000, false, "the smallest primary mass (Msun)"},
    {"Mmaxa", &Mmaxa, 1, false, 1000, false, "the largest primary mass (Msun)"},
    {"Mminb", &Mminb, 0, false, 1000, false, "the smallest secondary mass (Msun)"},
    {"Mmaxb", &Mmaxb, 0, false, NONE, false, "the largest secondary mass (Msun)"},
    {"famin", &famin, 0, true, NONE, false, "the separation factor"},
    {"hub_val", &hub_val, 0, false, 1e6, false, "the evolution time (Myr)"},
    {"WIND1", &WIND1, 0, false, 100, false, "the wind multiplier"},
    {"WIND2", &WIND2, 0, false, 100, false, "the wind multiplier"},
    {"Divide", &Divide, 0, false, 1, false, "a probability"},
    {"Sigma1", &Sigma1, 0, false, 3e5, false, "a kick dispersion (km/s, below the speed of light)"},
    {"Sigma2", &Sigma2, 0, false, 3e5, false, "a kick dispersion (km/s, below the speed of light)"},
    {"Sigma3", &Sigma3, 0, false, 3e5, false, "a kick dispersion (km/s, below the speed of light)"},
    {"kickback0", &kickback0, 0, false, NONE, false, "a fallback mass (Msun)"},
    {"kickback1", &kickback1, 0, false, NONE, false, "a fallback mass (Msun)"},
    {"kickback2", &kickback2, 0, false, NONE, false, "a fallback mass (Msun)"},
    {"MCh", &MCh, 0, true, 10, false, "the Chandrasekhar mass (Msun)"},
    {"Mmaxns", &Mmaxns, 0, true, 10, false, "the largest neutron-star mass (Msun)"},
    {"aspin_init", &aspin_init, 0, false, 1, false, "a black-hole spin"},
    {"Gamma", &Gamma, 0, false, 100, false, "a specific angular momentum of lost mass"},
    {"Alfa", &Alfa, 0, true, NONE, false, "the common-envelope efficiency"},
    {"Beta", &Beta, 0, false, 100, false, "a specific angular momentum of lost mass"},
    {"Fa", &Fa, 0, false, 1, false, "the accreted fraction"},
    {"Cd", &Cd, 1, false, NONE, false, "the drag constant (below 1 the inspiral divides by 0)"},
    {"golambda", &golambda, 0, true, NONE, false, "the binding-energy multiplier"},
    {"DDIcrit1", &DDIcrit1, 0, false, NONE, false, "a critical mass ratio"},
    {"DDIcrit2", &DDIcrit2, 0, false, NONE, false, "a critical mass ratio"},
    {"DDIcrit3", &DDIcrit3, 0, false, NONE, false, "a critical mass ratio"},
    {"delms", &delms, 0.001, false, 1, false, "a time-step fraction"},
    {"delhg", &delhg, 0.001, false, 1, false, "a time-step fraction"},
    {"delrg", &delrg, 0.001, false, 1, false, "a time-step fraction"},
    {"delhe", &delhe, 0.001, false, 1, false, "a time-step fraction"},
    {"delag", &delag, 0.001, false, 1, false, "a time-step fraction"},
    {"maxdM", &maxdM, 0.001, false, 1, false, "a mass-loss fraction"},
    {"maxdR", &maxdR, 0.001, false, 1, false, "a relative radius change"},
    {"QS_Mmaxns", &QS_Mmaxns, 0, true, 10, false, "a neutron-star mass (Msun)"},
    {"Lxcrit1", &Lxcrit1, 0, false, NONE, false, "a luminosity threshold (erg/s)"},
    {"Lxcrit2", &Lxcrit2, 0, false, NONE, false, "a luminosity threshold (erg/s)"},
    {"f_ill", &f_ill, 0, true, 100, false, "the irradiation factor"},
};

// "<what> must be ..." for the range r.
std::string range_text(const range& r) {
  std::string s = std::string(r.what) + " must be ";
  if (r.hi == NONE) return s + "a finite number " + (r.lo_open ? "above " : "not below ") + num(r.lo);
  if (!r.lo_open && !r.hi_open) return s + "from " + num(r.lo) + " to " + num(r.hi);
  return s + (r.lo_open ? "above " : "at least ") + num(r.lo) + " and " + (r.hi_open ? "below " : "at most ") +
         num(r.hi);
}

bool inside(const range& r, double v) {
  if (!std::isfinite(v)) return false;
  if (r.lo_open ? !(v > r.lo) : !(v >= r.lo)) return false;
  if (r.hi == NONE) return true;
  return r.hi_open ? v < r.hi : v <= r.hi;
}

}  // namespace

int validate_params() {
  for (const range& r : ranges)
    if (!inside(r, *r.value)) return report(r.key, num(*r.value), range_text(r));
  if (remnant_choice < 0 || remnant_choice > 8)
    return report("REMNANT", num(remnant_choice), "the remnant-mass prescription must be 0 to 8");
  if (BINARY != 0 && BINARY != 1) return report("BINARY", num(BINARY), "must be 0 or 1");
  if (!(Mmina < Mmaxa)) return report("Mmina", num(Mmina), "must be below Mmaxa");
  if (std::fabs(Sal + 1) < 1e-10)
    return report("Sal", num(Sal), "a slope of -1 has no power-law normalisation");
  // The drawing parameters: the reason names its key first.
  const char* problem = draw_params_problem();
  if (problem != nullptr) {
    const std::string text = problem;
    const std::string key = text.substr(0, text.find(' '));
    const std::string value = param_text(key);
    if (!value.empty()) return report(key.c_str(), value, problem);
    std::fprintf(stderr, "invalid parameter: %s\n", problem);
    std::fflush(stderr);
    log_msg("invalid parameter: %s\n", problem);
    return 1;
  }
  return 0;
}

int validate_count_ranges() {
  const char* key[4] = {"Mmina", "Mmaxa", "Mminb", "Mmaxb"};
  const double v[4] = {Mmina, Mmaxa, Mminb, Mmaxb};
  for (int i = 0; i < 4; ++i)
    if (!(std::isfinite(v[i]) && v[i] >= 0))
      return report(key[i], num(v[i]), "a mass range to count must be a finite number not below 0");
  return 0;
}
