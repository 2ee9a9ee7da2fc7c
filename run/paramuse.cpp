// When a run reads each parameter, from the samplers and the stages that use it, and what a
// value does, from the meaning the physics gives the further values of an integer key; and the
// comparison of a configuration kept with a run's records with the one of now.
#include "run/paramuse.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run/params.h"
#include "numerics/random.h"
#include "run/params_detail.h"

namespace {

double global_value(const char* key, const void*) {
  const param_def* p = param_row(key);
  if (p == nullptr) return 0;
  return p->type == P_INT ? *static_cast<const int*>(p->var) : *static_cast<const double*>(p->var);
}

// The drawn masses, companions and separations come from the command line in the mode of four
// arguments; the others draw them.
bool draws_masses(run_kind kind) { return kind != RUN_FOUR; }

bool binary_set_with_imf(const param_values& v) {
  const double ss = v.get("SS", v.ctx);
  return v.get("BINARY", v.ctx) == 1 && (ss == 0 || ss == 1 || ss == 6);
}

}  // namespace

param_values current_values() { return {global_value, nullptr}; }

bool param_is_read(const param_def& p, run_kind kind, const param_values& v) {
  const bool evolves = kind != RUN_COUNT;
  auto is = [&v](const char* key, double x) { return v.get(key, v.ctx) == x; };
  switch (p.reads) {
    case READ_EVOLVE: return evolves;
    case READ_DRAW: return true;
    case READ_SIZE: return kind == RUN_POPULATION || kind == RUN_COUNT;
    case READ_COUNT: return kind == RUN_COUNT;
    case READ_NONE: return false;
    case READ_SEED: return kind != RUN_RERUN;
    // The sets 2 to 5 also switch on the temperature floor of every system.
    case READ_SETS: return evolves || is("BINARY", 1);
    // "calculateMass" counts by the mass ranges and draws its single stars from the IMF.
    case READ_IMF: return kind == RUN_COUNT || (draws_masses(kind) && (is("BINARY", 0) || binary_set_with_imf(v)));
    case READ_COMPANION: return kind == RUN_COUNT || (draws_masses(kind) && binary_set_with_imf(v));
    case READ_SET0: return draws_masses(kind) && is("BINARY", 1) && is("SS", 0);
    case READ_KICK_TWO: return evolves && (is("kick", 1) || is("kick", 2) || is("kick", 3));
    case READ_KICK_MAXWELL: return evolves && (is("kick", 6) || is("kick", 7) || is("kick", 8));
    case READ_FALLBACK: return evolves && is("kickback", 1);
    case READ_SPIN1: return evolves && is("BHSPIN", 1);
    case READ_QS: return evolves && is("QS_flag", 1);
    case READ_LX1: return evolves && is("XEdd", 2) && (is("OUTPUT", 1) || is("OUTPUT", 6));
    case READ_LX2: return evolves && is("XEdd", 2) && is("OUTPUT", 1) && is("OUTPUT_WIND", 1);
    // The energy treatment alone binds envelopes (efficiency, binding energy, the drag of the
    // inspiral onto a compact companion); the angular-momentum one alone carries Gamma.
    case READ_CE_ENERGY: return evolves && is("CE", 1);
    case READ_CE_GAMMA: return evolves && (is("CE", 2) || is("CE", 3));
  }
  return true;
}

long long int_meaning(const param_def& p, long long v) {
  if (p.type != P_INT || int_value_legal(p.values, v) || *p.others.which == '\0') return v;
  if (!int_value_legal(p.others.which, v)) return v;  // refused at start: no meaning to share
  return p.others.has_as ? p.others.as : PARAM_OTHER;
}

double double_meaning(const param_def& p, double v) {
  if (p.var == &Sigma3 && std::fabs(v) < 0.001) return 0.0;
  v = double_as_used(p, v);
  return v == 0.0 ? 0.0 : v;  // -0 does what 0 does
}

namespace {

// The kept configuration: each row's value as kept, or its default.
struct kept_config {
  std::vector<std::string> text;  // by row; empty: not kept
  std::vector<double> value;
};

double kept_value(const char* key, const void* ctx) {
  const kept_config& k = *static_cast<const kept_config*>(ctx);
  const param_def* p = param_row(key);
  return p == nullptr ? 0 : k.value[static_cast<size_t>(p - param_table)];
}

bool same(const param_def& p, double then, double now) {
  if (p.type == P_INT) return int_meaning(p, static_cast<long long>(then)) == int_meaning(p, static_cast<long long>(now));
  const double a = double_meaning(p, then), b = double_meaning(p, now);
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

params_diff params_compared(const std::string& kept, bool with_size, bool with_seed) {
  params_diff d;
  kept_config k;
  k.text.assign(static_cast<size_t>(param_count), std::string());
  k.value.assign(static_cast<size_t>(param_count), 0.0);
  for (int i = 0; i < param_count; ++i) k.value[i] = param_table[i].def;
  size_t at = 0;
  while (at < kept.size()) {
    size_t end = kept.find(' ', at);
    if (end == std::string::npos) end = kept.size();
    const std::string word = kept.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq), text = eq == std::string::npos ? "" : word.substr(eq + 1);
    const param_def* p = param_row(key.c_str());
    if (p == nullptr || eq == std::string::npos) {
      d.unknown += (d.unknown.empty() ? "" : " ") + word;
      continue;
    }
    // Two keys of one switch: the value is the switch's.
    if (!p->has_default && p->var != &idum)
      for (int i = 0; i < param_count; ++i)
        if (param_table[i].var == p->var && param_table[i].has_default) p = &param_table[i];
    const size_t row = static_cast<size_t>(p - param_table);
    k.text[row] = text;
    k.value[row] = p->type == P_INT ? static_cast<double>(std::strtoll(text.c_str(), nullptr, 10))
                                    : std::strtod(text.c_str(), nullptr);
  }
  const param_values then = {kept_value, &k};
  for (int i = 0; i < param_count; ++i) {
    const param_def& p = param_table[i];
    if (p.var == &num_tested ? !with_size : p.var == &idum ? !with_seed || k.text[i].empty() : !p.has_default)
      continue;
    if (!param_is_read(p, RUN_POPULATION, then)) continue;
    const double now = global_value(p.key, nullptr);
    if (same(p, k.value[i], now)) continue;
    const std::string was = !k.text[i].empty() ? k.text[i]
                            : p.type == P_INT ? std::to_string(static_cast<long long>(p.def))
                                              : short_number(p.def);
    // Named as "param.in" gives it now (AtmoRLOF where the file sets the switch by that key).
    const param_shown s = param_as_read(p);
    d.changes += (d.changes.empty() ? "" : ", ") + s.key + " from " + was + " to " + s.value;
  }
  return d;
}

std::string params_lacking(const std::string& kept, bool with_size_and_seed) {
  const std::string words = " " + kept;
  std::string lacking;
  for (int i = 0; i < param_count; ++i) {
    const param_def& p = param_table[i];
    const bool size_or_seed = std::strcmp(p.key, "num_tested") == 0 || std::strcmp(p.key, "idum") == 0;
    if (size_or_seed ? !with_size_and_seed : !p.has_default) continue;
    if (words.find(" " + std::string(p.key) + "=") == std::string::npos)
      lacking += (lacking.empty() ? "" : " ") + std::string(p.key);
  }
  return lacking;
}
