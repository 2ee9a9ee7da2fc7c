// The fatal exit of the numerical routines and the 1-based vectors and matrices (one spare
// element in front of each block, as their users index them). Writes to "error.dat" (the
// standard error while it is not open), and the text that ends a run to the terminal of a run
// started by hand as well.
#include "numerics/fatal.h"
#include "numerics/fatal_detail.h"

#include <cstdint>
#include <cstdlib>

#include "run/log.h"

void num_fatal(const char* text) {
  err_line("Not only Numerical Recipes run-time error...\n");
  err_line("%s\n", text);
  err_line("...now exiting to system...\n");
  to_terminal("Not only Numerical Recipes run-time error...\n%s\n...now exiting to system...\n", text);
  std::exit(1);
}

// Number of doubles nh - nl + 2 when it is positive and its byte size fits; otherwise 0.
static size_t block_count(long long lo, long long hi) {
  if (hi < lo - 1) return 0;
  const long long n = hi - lo + 2;
  if (static_cast<unsigned long long>(n) > PTRDIFF_MAX / sizeof(double)) return 0;
  return static_cast<size_t>(n);
}

double* dvector(long nl, long nh) {
  const size_t n = block_count(nl, nh);
  double* v = n != 0 ? static_cast<double*>(std::malloc(n * sizeof(double))) : nullptr;
  if (v == nullptr) {
    err_line("error: allocation failure in dvector()\n");
    to_terminal("error: allocation failure in dvector()\n");
    std::exit(1);
  }
  return v - nl + 1;
}

void free_dvector(double* v, long nl, long /*nh*/) { std::free(v + nl - 1); }

double** matrix(long nrl, long nrh, long ncl, long nch) {
  const long long nrow = static_cast<long long>(nrh) - nrl + 1;
  const long long ncol = static_cast<long long>(nch) - ncl + 1;
  const size_t nr = block_count(nrl, nrh);
  double** m = nr != 0 ? static_cast<double**>(std::malloc(nr * sizeof(double*))) : nullptr;
  if (m == nullptr) num_fatal("allocation failure 1 in matrix()");
  m = m - nrl + 1;
  size_t nd = 0;
  if (nrow >= 0 && ncol >= 0 && (ncol == 0 || nrow <= (PTRDIFF_MAX / (long long)sizeof(double) - 1) / ncol))
    nd = static_cast<size_t>(nrow * ncol + 1);
  double* d = nd != 0 ? static_cast<double*>(std::malloc(nd * sizeof(double))) : nullptr;
  if (d == nullptr) num_fatal("allocation failure 2 in matrix()");
  m[nrl] = d - ncl + 1;
  for (long i = nrl + 1; i <= nrh; i++) m[i] = m[i - 1] + ncol;
  return m;
}

void free_matrix(double** m, long nrl, long /*nrh*/, long ncl, long /*nch*/) {
  std::free(m[nrl] + ncl - 1);
  std::free(m + nrl - 1);
}
