// Mergers and collisions: the product of two stars takes star A's slot with the type given by
// the collision matrix and the mass left after half of the lighter star is lost (a compact
// star keeps what falls on it); star B becomes a massless remnant, emptied as every destroyed
// star is, and the orbit is gone.
#include "binary/merge.h"
#include "binary/merge_detail.h"

#include <algorithm>

#include "binary/bookkeep.h"
#include "run/history.h"
#include "run/log.h"

// Type of the merger product of two stars of types 0 to 14 (rows and columns by type).
static constexpr int NCOLL = 15;
static constexpr int collision_table[NCOLL][NCOLL] = {
    {1, 1, 2, 3, 4, 5, 6, 4, 6, 6, 3, 6, 6, 13, 14},
    {1, 1, 2, 3, 4, 5, 6, 4, 6, 6, 3, 6, 6, 13, 14},
    {2, 2, 3, 3, 4, 4, 5, 4, 4, 4, 3, 5, 5, 13, 14},
    {3, 3, 3, 3, 4, 4, 5, 4, 4, 4, 3, 5, 5, 13, 14},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 13, 14},
    {5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 13, 14},
    {6, 6, 5, 5, 4, 4, 6, 4, 6, 6, 5, 6, 6, 13, 14},
    {4, 4, 4, 4, 4, 4, 4, 7, 8, 9, 7, 9, 9, 13, 14},
    {6, 6, 4, 4, 4, 4, 6, 8, 8, 9, 7, 9, 9, 13, 14},
    {6, 6, 4, 4, 4, 4, 6, 9, 9, 9, 7, 9, 9, 13, 14},
    {3, 3, 3, 3, 4, 4, 5, 7, 7, 7, 15, 9, 9, 13, 14},
    {6, 6, 5, 5, 4, 4, 6, 9, 9, 9, 9, 11, 12, 13, 14},
    {6, 6, 5, 5, 4, 4, 6, 9, 9, 9, 9, 12, 12, 13, 14},
    {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 14},
    {14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14}};

int collision_matrix(int K1, int K2) {
  const int kmax = K1 > K2 ? K1 : K2;
  if (kmax >= NCOLL) {
    err_line("Wrong imput K-types in collision_matrix: %d %d", K1, K2);
    return -1;
  }
  // A negative type (a remnant not yet formed) merges like a low-mass main-sequence star.
  const int i = K1 < 0 ? 0 : K1;
  const int j = K2 < 0 ? 0 : K2;
  return collision_table[i][j];
}

double merger_mass(double M1, double M2, int K1, int K2) {
  const bool c1 = (K1 == K_NS || K1 == K_BH);
  const bool c2 = (K2 == K_NS || K2 == K_BH);
  if (c1 && c2) return M1 + M2;
  if (c1) return M1 + 0.5 * M2;
  if (c2) return 0.5 * M1 + M2;
  const double Mlow = M2 < M1 ? M2 : M1;
  return M1 + M2 - 0.5 * Mlow;
}

sys_rec merge_stars(sys_rec S) {
  const sys_rec before = S;
  S = add_hist(S, "MERGER ");
  S.a = 1e50;
  S.e = 0;
  S.flagcoal = 0;
  S.flagmerge = 0;
  S.binary = 0;
  const int K = collision_matrix(S.A.K, S.B.K);
  S.A.M = merger_mass(S.A.M, S.B.M, S.A.K, S.B.K);
  S.A.age = 0;
  // A neutron-star product above Mmaxns stays one here: the step that follows collapses it to a
  // black hole before the time advances (the remnant update of the star's evolution), and the
  // loop tells that collapse as every other.
  S.A.K = K;
  S.A.flagsn = 0;
  S.B.K = K_MASSLESS;
  S.B.flagsn = 1;
  // The product starts without the transfer of the pair it came from: no overflow mark or rate
  // for the spin-up stage, no imposed rate for its next evolution.
  S.mt = 0;
  S.A.dMmt = S.B.dMmt = 0;
  S.A.dMimp = S.B.dMimp = 0;
  // The product's first step is the shorter of the two stars' own: a product that is no
  // remnant may come from one (a white dwarf and a helium star), whose step is 1e50 Myr. A
  // product that is no remnant but came from two (two white dwarfs giving a helium giant) has no
  // living star's step to take: it takes 1e-6 Myr, as a stripped star whose type changes, and
  // its own evolution in that step suggests the next.
  S.A.dt = std::min(S.A.dt, S.B.dt);
  if (S.A.K < K_HEWD && !(S.A.dt < 1e50)) S.A.dt = 1e-6;
  // Star B, and a product of type 15, are destroyed stars from now on: no mass, radius,
  // luminosity or spin, as every star that becomes massless. The loop's previous state is the
  // merged system, so its own massless stage never sees this change.
  return mark_massless(before, S);
}
