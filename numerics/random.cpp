// The random stream of the run: a subtractive generator over a table of 55 integers in [0, 1e9),
// whose uniform value is mj * 1e-9 in double precision rounded once to single precision; and
// L'Ecuyer's combined generator with a Bays-Durham shuffle. Owns both states and the counters.
#include "numerics/random.h"
#include "numerics/random_detail.h"

#include "numerics/fatal.h"

int idum = 0;
long long iidd = 0;
long long iidd_old = 0;
int idum_run = 0;

namespace {
constexpr int MBIG = 1000000000;
constexpr int MSEED = 161803398;

int ma[56];  // ma[1..55]
int inext = 0;
int inextp = 0;
int iff = 0;  // 1 once initialised
}  // namespace

int seed_is_valid(long long seed) { return seed >= -MSEED && seed <= MSEED ? 1 : 0; }

void seed_fatal() { num_fatal("at start: idum must be negative and smaller then -1000000!\n"); }

float ran_sub(int* seed) {
  iidd += 1;
  if (*seed < 0 || iff == 0) {
    iff = 1;
    // |seed| taken in 64 bits (|INT_MIN| does not fit an int); beyond MSEED the table would
    // leave [0, MBIG) and the draws [0, 1].
    const long long mag = *seed < 0 ? -static_cast<long long>(*seed) : static_cast<long long>(*seed);
    if (!seed_is_valid(mag)) seed_fatal();
    int mj = static_cast<int>((MSEED - mag) % MBIG);
    ma[55] = mj;
    int mk = 1;
    for (int i = 1; i <= 54; i++) {
      const int ii = (21 * i) % 55;
      ma[ii] = mk;
      mk = mj - mk;
      if (mk < 0) mk += MBIG;
      mj = ma[ii];
    }
    for (int k = 1; k <= 4; k++)
      for (int i = 1; i <= 55; i++) {
        ma[i] -= ma[1 + (i + 30) % 55];
        if (ma[i] < 0) ma[i] += MBIG;
      }
    inext = 0;
    inextp = 31;
    *seed = 1;
  }
  if (++inext == 56) inext = 1;
  if (++inextp == 56) inextp = 1;
  int mj = ma[inext] - ma[inextp];
  if (mj < 0) mj += MBIG;
  ma[inext] = mj;
  return static_cast<float>(mj * 1e-9);
}

namespace {
constexpr long long IM1 = 2147483563;
constexpr long long IM2 = 2147483399;
constexpr double AM = 1.0 / IM1;
constexpr long long IMM1 = IM1 - 1;
constexpr long long IA1 = 40014;
constexpr long long IA2 = 40692;
constexpr long long IQ1 = 53668;
constexpr long long IQ2 = 52774;
constexpr long long IR1 = 12211;
constexpr long long IR2 = 3791;
constexpr int NTAB = 32;
constexpr long long NDIV = 1 + IMM1 / NTAB;
constexpr double RNMX = 1.0 - 1.2e-7;

long long lec_idum2 = 123456789;
long long lec_iy = 0;
long long lec_iv[NTAB];

// One Schrage step of s -> a s mod m for 0 <= s < m.
long long schrage(long long s, long long a, long long q, long long r, long long m) {
  const long long k = s / q;
  s = a * (s - k * q) - k * r;
  if (s < 0) s += m;
  return s;
}
}  // namespace

float ran_lecuyer(int* seed) {
  iidd += 1;
  long long s = *seed;
  if (s <= 0) {
    s = -s;            // in 64 bits: |INT_MIN| fits
    if (s < 1) s = 1;  // a seed of 0 counts as 1
    // Magnitudes at or above the first modulus would break Schrage's bound (and IM1 itself
    // would lock the stream at 0); no seed below it is affected.
    if (s >= IM1) s = s % IM1 == 0 ? 1 : s % IM1;
    lec_idum2 = s;
    for (int j = NTAB + 7; j >= 0; j--) {
      s = schrage(s, IA1, IQ1, IR1, IM1);
      if (j < NTAB) lec_iv[j] = s;
    }
    lec_iy = lec_iv[0];
  }
  s = schrage(s, IA1, IQ1, IR1, IM1);
  lec_idum2 = schrage(lec_idum2, IA2, IQ2, IR2, IM2);
  const int j = static_cast<int>(lec_iy / NDIV);
  lec_iy = lec_iv[j] - lec_idum2;
  lec_iv[j] = s;
  if (lec_iy < 1) lec_iy += IMM1;
  *seed = static_cast<int>(s);
  const float temp = static_cast<float>(AM * static_cast<double>(lec_iy));
  if (temp > RNMX) return static_cast<float>(RNMX);
  return temp;
}
