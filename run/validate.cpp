// Start-up check of the run parameters: a metallicity, time-step fraction or mass range that
// the evolution cannot work with (division by zero, a step that never advances, a table index
// outside its range, a sampler that never returns) ends the run before any file is written.
#include "run/validate.h"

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

int report(const char* key, const std::string& value, const char* reason) {
  std::fprintf(stderr, "invalid parameter: %s = %s: %s\n", key, value.c_str(), reason);
  std::fflush(stderr);
  log_msg("invalid parameter: %s = %s: %s\n", key, value.c_str(), reason);
  return 1;
}

}  // namespace

int validate_params() {
  if (!(ZZ > 0)) return report("ZZ", num(ZZ), "the metallicity must be above 0");
  if (remnant_choice < 0 || remnant_choice > 8)
    return report("REMNANT", num(remnant_choice), "the remnant-mass prescription must be 0 to 8");
  // Time-step fractions and sub-step limits: 0, negative or NaN never advance a star.
  const struct {
    const char* key;
    double value;
  } fractions[] = {{"delms", delms}, {"delhg", delhg}, {"delrg", delrg},
                   {"delhe", delhe}, {"delag", delag}, {"maxdM", maxdM}};
  for (const auto& f : fractions)
    if (!(f.value > 0)) return report(f.key, num(f.value), "must be above 0");
  if (BINARY != 0 && BINARY != 1) return report("BINARY", num(BINARY), "must be 0 or 1");
  if (!(Mmina < Mmaxa)) return report("Mmina", num(Mmina), "must be below Mmaxa");
  if (Sal == -1) return report("Sal", num(Sal), "a slope of -1 has no power-law normalisation");
  if (!(Mmaxa >= 1)) return report("Mmaxa", num(Mmaxa), "must be at least 1");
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
