// The table of remembered powers and its filling (numerics/powmemo.h).
#include "numerics/powmemo.h"

#include <cmath>
#include "numerics/elemfn.h"

powm_slot powm_table[1 << POWM_BITS];

// Out of line: the filling is the rare path.
__attribute__((noinline)) double powm_fill(double x, double y, powm_slot& s) {
  const double r = bp_pow(x, y);
  std::memcpy(&s.x, &x, sizeof s.x);
  std::memcpy(&s.y, &y, sizeof s.y);
  s.r = r;
  return r;
}
