// TEMPORARY stand-in for the initial-condition samplers until they land: plain uniform draws
// from the run's stream, so that the run control can draw, count and replay systems.
#include <cstdlib>
#include <cmath>

#include "numerics/random.h"
#include "run/draw.h"
#include "run/params.h"

double get_flat(double a, double b) {
  const double u = ran_sub(&idum);
  return a + std::fabs(b - a) * u;
}

double get_M(double Mmin, double Mmax) { return get_flat(Mmin, Mmax); }

sys_rec draw_system(int argc, const char* const* argv) {
  double MA = get_M(Mmina, Mmaxa);
  double q = get_flat(0.1, 1.0);
  double a = get_flat(10.0, 1000.0);
  double e = 0.0;
  if (argc == 5) {
    MA = std::atof(argv[1]);
    q = std::atof(argv[2]) / MA;
    a = std::atof(argv[3]);
    e = std::atof(argv[4]);
  }
  const star_rec A = init_star(MA, 1.0, 0.0);
  const star_rec B = init_star(q * MA, 1.0, 0.0);
  return init_binary(A, B, a, e, BINARY);
}
