// Eggleton's fit of the volume-equivalent Roche-lobe radius, 0.49 A / (0.6 + q^(-2/3) ln(1 + q^(1/3)))
// with q the star's mass over its companion's, its inverses for the separation at which a star
// just fills its lobe, and the stage storing both lobes at periastron. Pure functions (the fit
// remembers its last two values by the exact bits of its argument).
#include "binary/roche.h"

#include <cmath>
#include <cstdint>
#include "numerics/elemfn.h"

// 0.6 + q^(-2/3) ln(1 + q^(1/3)) for q = 1/x.
static inline double eggleton_den_of(double x) {
  const double q = 1.0 / x;
  const pow_base bq = bp_powlog(q);  // ln q once for both powers (the same bits as bp_pow)
  return 0.6 + bp_powexp(bq, -2.0 / 3.0) * bp_log(1.0 + bp_powexp(bq, 1.0 / 3.0));
}

// The same mass ratio comes back many times within a step (the lobe test of every sub-step of
// the orbit's integration, the overflow stage's decisions, the lobes of the stage): the last two
// values are remembered, keyed by the exact bits of x, so the value is the fit's own.
namespace {
struct egg_slot {
  std::uint64_t x;
  double v;
  bool full;
};
egg_slot egg_memo[2];
int egg_next = 0;
}  // namespace

static inline double eggleton_den(double x) {
  const std::uint64_t b = elf::bits_of(x);
  for (const egg_slot& s : egg_memo)
    if (s.full && s.x == b) return s.v;
  const double v = eggleton_den_of(x);
  egg_memo[egg_next] = {b, v, true};
  egg_next ^= 1;
  return v;
}

double roche_lobe(double x, double A) { return 0.49 * A / eggleton_den(x); }

double sep_from_rl(double x, double R) { return R * eggleton_den(x) / 0.49; }

double sep_from_rl_rec(const star_rec& star, const star_rec& companion) {
  return star.R * eggleton_den(companion.M / star.M) / 0.49;
}

double periastron(const sys_rec& S) { return S.a * (1.0 - S.e); }

sys_rec set_rl(const sys_rec& In) {
  sys_rec S = In;
  const double P = periastron(S);
  S.A.Rl = roche_lobe(S.B.M / S.A.M, P);
  S.B.Rl = roche_lobe(S.A.M / S.B.M, P);
  return S;
}
