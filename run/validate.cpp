// Start-up check of the run parameters: every value must be one of the legal values of its row
// of the parameter table (a double a finite number inside the range where the physics it feeds
// is defined, an integer one of the values its switch knows), and the mass ranges must allow
// the samplers to finish.
#include "run/validate.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "run/draw.h"
#include "run/log.h"
#include "run/params.h"

namespace {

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

const param_def& row(const char* key) {
  for (int i = 0; i < param_count; ++i)
    if (std::string(key) == param_table[i].key) return param_table[i];
  return param_table[0];  // not reached: every key named here has its row
}

bool inside(const param_def& p, double v) {
  if (!std::isfinite(v)) return false;
  if (p.lo.open ? !(v > p.lo.v) : !(v >= p.lo.v)) return false;
  if (std::isinf(p.hi.v)) return true;
  return p.hi.open ? v < p.hi.v : v <= p.hi.v;
}

// The first row whose value lies outside its legal ones, reported; 0 when none.
int check_rows() {
  for (int i = 0; i < param_count; ++i) {
    const param_def& p = param_table[i];
    if (p.check != AT_START) continue;
    if (p.type == P_DOUBLE) {
      if (!inside(p, *static_cast<const double*>(p.var))) return report(p, std::string(p.what) + " must be " + double_range_text(p));
    } else if (param_overflowed(p) || !int_value_legal(p.values, *static_cast<const int*>(p.var))) {
      return report(p, std::string(p.what) + (*p.what ? " " : "") + "must be " + p.values);
    }
  }
  return 0;
}

}  // namespace

int validate_params() {
  if (check_rows() != 0) return 1;
  if (!(Mmina < Mmaxa)) return report(row("Mmina"), "must be below Mmaxa");
  if (std::fabs(Sal + 1) < 1e-10)
    return report(row("Sal"), "a slope of -1 has no power-law normalisation");
  // The drawing parameters: the reason names its key first.
  const char* problem = draw_params_problem();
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
