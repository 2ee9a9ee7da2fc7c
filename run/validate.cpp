// Start-up check of the run parameters: every value must be one of the legal values of its row
// of the parameter table (a double a finite number inside the range where the physics it feeds
// is defined, an integer a value the physics gives a meaning), and the mass ranges must allow
// the samplers to finish. Integers outside a key's models that the physics still gives a
// meaning (a kick model 0: no kick) are taken so and named in the log.
#include "run/validate.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "run/draw.h"
#include "run/log.h"
#include "run/params.h"
#include "run/params_detail.h"

namespace {

// The least product of the common-envelope efficiency and the binding-energy multiplier.
constexpr double ALFA_LAMBDA_MIN = 1e-12;

int report(const char* key, const std::string& value, const std::string& reason) {
  std::fprintf(stderr, "invalid parameter: %s = %s: %s\n", key, value.c_str(), reason.c_str());
  std::fflush(stderr);
  log_msg("invalid parameter: %s = %s: %s\n", key, value.c_str(), reason.c_str());
  return 1;
}

int report(const param_def& p, const std::string& reason) {
  const param_shown s = param_as_read(p);
  return report(s.key.c_str(), s.value, reason);
}

const param_def& row(const char* key) { return *param_row(key); }


// The legal values of an int key in words, for its refusal.
std::string int_values_text(const param_def& p) {
  const std::string which = p.others.which;
  if (which.empty()) return p.values;
  if (which == "any") return "an integer from -2147483648 to 2147483647";
  return std::string(p.values) + ", or " + which;
}

// Row p checked on its own: 0, or 1 after its refusal is reported.
int check_row(const param_def& p) {
  if (p.type == P_DOUBLE) {
    const double v = *static_cast<const double*>(p.var);
    if (double_refused(p, v)) return report(p, std::string(p.what) + " must be " + double_refusal_text(p, v));
    return 0;
  }
  // A value beyond 32 bits was read as the nearest integer that fits: its refusal says so, not
  // that it lies outside the key's values.
  if (param_overflowed(p))
    return report(p, "the value does not fit into a 32-bit integer (" + std::string(p.what) + " must be " +
                         int_values_text(p) + ")");
  if (!int_key_takes(p, *static_cast<const int*>(p.var)))
    return report(p, std::string(p.what) + " must be " + int_values_text(p));
  return 0;
}

// The mass ranges that "calculateMass" counts by, checked by validate_count_ranges.
bool count_range(const param_def& p) { return p.var == &Mmina || p.var == &Mmaxa || p.var == &Mminb || p.var == &Mmaxb; }

// Whether the start-up check of a run of that kind judges row p.
bool judged(const param_def& p, run_kind kind) {
  if (p.check != AT_START || !param_is_read(p, kind, current_values())) return false;
  return !(kind == RUN_COUNT && count_range(p));
}

// The first row judged whose value lies outside its legal ones, reported; 0 when none.
int check_rows(run_kind kind) {
  for (int i = 0; i < param_count; ++i)
    if (judged(param_table[i], kind) && check_row(param_table[i]) != 0) return 1;
  return 0;
}

// An int value outside the key's models, taken with the meaning the physics gives it, is
// named in the log: nothing the user set is dropped without a word.
void note_taken(run_kind kind) {
  for (int i = 0; i < param_count; ++i) {
    const param_def& p = param_table[i];
    // One line a variable (a key that shares another's has no default): named by the key read
    // last.
    if (!judged(p, kind) || !p.has_default) continue;
    if (p.type == P_DOUBLE) {
      // A value beyond a bound that takes it does what the bound does.
      const double v = *static_cast<const double*>(p.var), as = double_as_used(p, v);
      if (as == v) continue;
      const param_shown s = param_as_read(p);
      if (as == DBL_MAX || as == -DBL_MAX) {
        log_msg("%s %s: as the %s number (%s acts as it)\n", s.key.c_str(), s.value.c_str(),
                as > 0 ? "largest" : "lowest", as > 0 ? "infinity" : "-infinity");
      } else {
        const std::string b = short_number(as);
        log_msg("%s %s: as %s (values %s %s act as %s)\n", s.key.c_str(), s.value.c_str(), b.c_str(),
                v < as ? "below" : "above", b.c_str(), b.c_str());
      }
      continue;
    }
    if (int_value_legal(p.values, *static_cast<const int*>(p.var))) continue;
    const param_shown s = param_as_read(p);
    log_msg("%s %s: %s (%s)\n", s.key.c_str(), s.value.c_str(), p.others.meaning, p.others.known);
  }
}

}  // namespace

int validate_params(run_kind kind) {
  if (check_rows(kind) != 0) return 1;
  const param_values now = current_values();
  // The energy treatment binds an envelope with Alfa times the binding-energy parameter, which
  // golambda multiplies: below 1e-12 the product leaves the orbits after an envelope so tight
  // that their integration underflows at every step (thousands of error lines a system). The
  // refusal names the key the file sets (Alfa where it sets both or neither).
  if (judged(row("Alfa"), kind) && !(Alfa * golambda >= ALFA_LAMBDA_MIN)) {
    const bool by_lambda = param_was_set(row("golambda")) && !param_was_set(row("Alfa"));
    const param_def& p = row(by_lambda ? "golambda" : "Alfa");
    const param_shown other = param_as_read(row(by_lambda ? "Alfa" : "golambda"));
    return report(p, std::string(p.what) + " times " + other.key + " (" + other.value + ") must be at least " +
                         short_number(ALFA_LAMBDA_MIN));
  }
  if (param_is_read(row("Mmina"), kind, now) && kind != RUN_COUNT && !(Mmina < Mmaxa)) {
    const param_shown top = param_as_read(row("Mmaxa"));
    return report(row("Mmina"), std::string(row("Mmina").what) + " must be below " + top.key + " (" + top.value + ")");
  }
  if (param_is_read(row("Sal"), kind, now) && std::fabs(Sal + 1) < 1e-10)
    return report(row("Sal"), "a slope of -1 has no power-law normalisation");
  // The drawing parameters: the reason names its key first. The mode of four arguments draws
  // no masses, separations or companions, but still draws by its set.
  const char* problem = kind == RUN_FOUR ? set_problem() : draw_params_problem();
  if (problem != nullptr) {
    const std::string text = problem;
    const std::string key = text.substr(0, text.find(' '));
    for (int i = 0; i < param_count; ++i)
      if (key == param_table[i].key) return report(param_table[i], problem);
    std::fprintf(stderr, "invalid parameter: %s\n", problem);
    std::fflush(stderr);
    log_msg("invalid parameter: %s\n", problem);
    return 1;
  }
  note_taken(kind);
  // A negative dispersion of the two-component models flips every component it scales: kicks
  // of the dispersion's size, each reversed.
  for (const char* key : {"Sigma1", "Sigma2"}) {
    const param_def& p = row(key);
    const double v = *static_cast<const double*>(p.var);
    if (!judged(p, kind) || !(v < 0)) continue;
    const param_shown s = param_as_read(p);
    log_msg("%s %s: kicks of dispersion %s km/s, each reversed (a negative dispersion flips every component)\n",
            s.key.c_str(), s.value.c_str(), short_number(-v).c_str());
  }
  // The stellar fits are made for metallicities 0.0001 to 0.03; above, up to the bound, they
  // still give numbers.
  if (judged(row("ZZ"), kind) && ZZ > 0.03) {
    const param_shown s = param_as_read(row("ZZ"));
    log_msg("%s %s: above the metallicities the stellar fits are made for (0.0001 to 0.03)\n", s.key.c_str(), s.value.c_str());
  }
  // The Maxwellian models draw no kick for a dispersion below 0.001 in size.
  if (judged(row("Sigma3"), kind) && Sigma3 != 0 && std::fabs(Sigma3) < 0.001) {
    const param_shown s = param_as_read(row("Sigma3"));
    log_msg("%s %s: no Maxwellian kick (a dispersion below 0.001 in size gives none)\n", s.key.c_str(), s.value.c_str());
  }
  return 0;
}

int validate_count_ranges() {
  const char* key[4] = {"Mmina", "Mmaxa", "Mminb", "Mmaxb"};
  const double v[4] = {Mmina, Mmaxa, Mminb, Mmaxb};
  for (int i = 0; i < 4; ++i)
    if (!(std::isfinite(v[i]) && v[i] >= 0))
      return report(row(key[i]), "a mass range to count must be a finite number not below 0");
  return 0;
}

std::string seed_refusal() {
  const param_def& p = row("idum");
  const param_shown s = param_as_read(p);
  const std::string rule = "the seed must be from -1000000 to -1";
  const std::string reason = param_overflowed(p) ? "the value does not fit into a 32-bit integer (" + rule + ")" : rule;
  return "invalid parameter: " + s.key + " = " + s.value + ": " + reason + "\n";
}
