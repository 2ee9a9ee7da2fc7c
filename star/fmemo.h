// Memo of pure formula values inside one star_evol call: the sub-step trials of a phase driver
// evaluate the same mass-only fits (times, growth laws, reference cores) again and again with
// the same argument. A value is kept only while star_evol runs (fmemo_gen != 0) and only for the
// call that computed it, so parameters or coefficients changed between calls are always seen.
// Keys compare the arguments' bits, so the value returned is the one the formula gives.
#pragma once

#include <cstdint>
#include <cstring>

// Tag of the running star_evol call; 0 outside it (nothing is remembered or found).
extern std::uint64_t fmemo_gen;

inline std::uint64_t fmemo_bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// N remembered values of one formula, keyed by up to two arguments; replaced in turn.
template <typename V, int N>
struct fmemo {
  std::uint64_t gen[N];
  std::uint64_t k1[N];
  std::uint64_t k2[N];
  V val[N];
  int next;
};

template <typename V, int N>
inline bool fmemo_find(const fmemo<V, N>& m, double x, double y, V& out) {
  if (fmemo_gen == 0) return false;
  const std::uint64_t a = fmemo_bits(x), b = fmemo_bits(y);
  for (int i = 0; i < N; i++) {
    if (m.gen[i] == fmemo_gen && m.k1[i] == a && m.k2[i] == b) {
      out = m.val[i];
      return true;
    }
  }
  return false;
}

template <typename V, int N>
inline void fmemo_keep(fmemo<V, N>& m, double x, double y, const V& v) {
  if (fmemo_gen == 0) return;
  const int i = m.next;
  m.gen[i] = fmemo_gen;
  m.k1[i] = fmemo_bits(x);
  m.k2[i] = fmemo_bits(y);
  m.val[i] = v;
  m.next = (i + 1) % N;
}

// Opens the memo for a new star_evol call (forgetting every earlier value) and closes it.
void fmemo_open();
inline void fmemo_close() { fmemo_gen = 0; }
