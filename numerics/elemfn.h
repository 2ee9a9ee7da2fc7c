// The program's own exp, log, log10 and pow: the same bits on every CPU and architecture, since
// they use only binary64 + - * / (exact IEEE operations), exact bit operations and the
// committed tables of numerics/elemfn_table.h. Table-driven reduction, a short Taylor
// polynomial and double-double corrections (exact products by splitting, exact sums); every
// result is within 1 ulp, nearly always the correctly rounded one.
//
// pow comes in two halves that give the same bits as the whole: bp_powlog(x), the logarithm of
// |x| in double-double, taken once per base, and bp_powexp(b, y), x^y from it.
#pragma once

#include <cstdint>
#include <cstring>

#include "numerics/elemfn_table.h"

namespace elf {

inline std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline double double_of(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// A fixed quiet NaN for invalid operations (0/0 would give a host's own sign bit).
inline double invalid() { return double_of(0x7ff8000000000000ULL); }

// a + b = s + e exactly.
inline void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}
// a + b = s + e exactly, when a = 0 or |a| >= |b|.
inline void fast_two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  e = b - (s - a);
}
// x with its last 27 mantissa bits cleared. The bits are masked in a vector register: the same
// bits as through an integer register, without the round trip that lengthens the chain of
// dependent operations.
inline double clear_low27(double x) {
  typedef double v2d __attribute__((vector_size(16)));
  typedef std::uint64_t v2u __attribute__((vector_size(16)));
  const v2d v = {x, 0.0};
  const v2u m = {0xfffffffff8000000ULL, 0};
  return reinterpret_cast<v2d>(reinterpret_cast<v2u>(v) & m)[0];
}
// Upper 26 significant bits of x (its last 27 mantissa bits cleared) and the exact rest.
inline void split(double x, double& h, double& l) {
  h = clear_low27(x);
  l = x - h;
}
// a b = p + e, exact but for the last partial product (a 2^-106 relative error at most);
// no overflow or underflow in the parts.
inline void two_prod(double a, double b, double& p, double& e) {
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  p = a * b;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// ln x = h + l for positive finite x, to about 2^-70 relative.
inline void log_dd(double x, double& h, double& l) {
  std::uint64_t ix = bits_of(x);
  int k = static_cast<int>(ix >> 52) - 1023;
  if (k == -1023) {  // subnormal: scale by 2^54
    ix = bits_of(x * 0x1p54);
    k = static_cast<int>(ix >> 52) - 1023 - 54;
  }
  const int i = static_cast<int>((ix >> 44) & (ELF_LOG_N - 1));
  const double m = double_of((ix & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  const double c = elf_log_c[i];
  // r = m c - 1 exactly as rh + rl: m's upper 27 bits times the 26-bit c is exact.
  const double mh = double_of(bits_of(m) & 0xfffffffffc000000ULL);
  const double ml = m - mh;
  double rh, rl;
  two_sum(mh * c - 1.0, ml * c, rh, rl);
  const double kd = k;
  const double sh = kd * ELF_LN2_HI + elf_log_th[i];  // exact: multiples of 2^-42 below 2^10
  const double sl = kd * ELF_LN2_LO + elf_log_tl[i];
  // log1p(rh + rl) = rh - rh^2/2 + rh^3 P(rh) + rl (1 - rh)
  double q, qe;
  two_prod(rh, rh, q, qe);
  const double* p = elf_log_poly;  // Estrin's scheme: a short dependency chain
  const double q2 = q * q;
  const double tail = rh * q *
                      (((p[0] + rh * p[1]) + q * (p[2] + rh * p[3])) + q2 * ((p[4] + rh * p[5]) + q * p[6]));
  // |sh| >= |rh| >= rh^2 / 2 whenever sh is not zero (|rh| <= 2^-9 there), so fast sums are exact.
  double uh, ul, vh, vl;
  fast_two_sum(sh, rh, uh, ul);
  fast_two_sum(uh, -0.5 * q, vh, vl);
  const double lo = ((ul + vl) + (sl - 0.5 * qe)) + (tail + rl * (1.0 - rh));
  fast_two_sum(vh, lo, h, l);
}

// e^(zh + zl) times sign, for |zl| <= 2^-40 |zh| and zh in [-746, 710]; overflow to infinity
// and underflow to zero or a subnormal as IEEE rounds them.
inline double exp_dd(double zh, double zl, double sign) {
  if (zh > 709.79) return sign * 0x1p1023 * 2.0;  // overflow: infinity
  if (zh < -746.0) return sign * 0x1p-1074 * 0.5;  // underflow: zero
  // zh = (n + j/128) ln 2 + r with |r| <= ln2/256; add-and-subtract rounds to the nearest integer.
  const double shift = 0x1.8p52;
  const double t0 = zh * ELF_INV_LN2N + shift;
  const double kd = t0 - shift;
  const std::int64_t ki = static_cast<std::int64_t>(bits_of(t0) - bits_of(shift));
  const double t = zh - kd * ELF_LN2N_HI;  // exact (kd ln2n_hi exact, Sterbenz)
  const double w = zl - kd * ELF_LN2N_LO;
  const double rh = t + w;  // its rounding, below 2^-62 of the result, is not carried
  const int j = static_cast<int>(ki & (ELF_EXP_N - 1));
  // floor(ki / 128) (ELF_EXP_N = 2^7): |ki| < 2^18 here, so the shifted value is never negative
  // and the shift is the same on every compiler (a right shift of a negative is not).
  const std::int64_t n = ((ki + (std::int64_t{1} << 30)) >> 7) - (std::int64_t{1} << 23);
  const double* c = elf_exp_poly;
  const double rr = rh * rh;
  const double q = rr * (((c[0] + rh * c[1]) + rr * (c[2] + rh * c[3])) + (rr * rr) * c[4]);
  const double th = elf_exp_th[j], tl = elf_exp_tl[j];
  // T (1 + rh + q): th + th rh exactly as sh + sl, the rest small.
  double sh, sl;
  fast_two_sum(th, th * rh, sh, sl);
  const double lo = sl + (th * q + tl * ((1.0 + rh) + q));  // sh + lo in [0.99, 2.01)
  if (static_cast<std::uint64_t>(n + 1021) <= 2043) return sign * ((sh + lo) * double_of(static_cast<std::uint64_t>(n + 1023) << 52));
  if (n > 1022) return sign * ((sh + lo) * double_of(static_cast<std::uint64_t>(n - 1 + 1023) << 52) * 2.0);
  // Below 2^-1022: scaled by 2^(n+1022) (exact), the result is 1 + a + b - 1, rounded once
  // where the subnormal's last bit is.
  const double sc = double_of(static_cast<std::uint64_t>(n + 1022 + 1023) << 52);
  const double a = sh * sc;
  if (a >= 1.0) return sign * ((sh + lo) * 0x1p-1022);  // n = -1022 and a normal result
  const double s1 = 1.0 + a;
  const double t1 = s1 + (((1.0 - s1) + a) + lo * sc);
  return sign * ((t1 - 1.0) * 0x1p-1022);
}

// x^n as h + l for 1 <= n <= 16 by binary powering in double-double; |x| in [2^-60, 2^60].
// Always inlined: with n a constant the loop unrolls into straight-line products.
__attribute__((always_inline)) inline void ipow_dd(double x, int n, double& h, double& l) {
  double bh = x, bl = 0.0;  // x^(2^i)
  bool first = true;
  h = 1.0;
  l = 0.0;
  for (;;) {
    if (n & 1) {
      if (first) {
        h = bh;
        l = bl;
        first = false;
      } else {
        double p, e;
        two_prod(h, bh, p, e);
        e += h * bl + l * bh;
        fast_two_sum(p, e, h, l);
      }
    }
    n >>= 1;
    if (!n) break;
    double p, e;
    two_prod(bh, bh, p, e);
    e += 2.0 * bh * bl;
    fast_two_sum(p, e, bh, bl);
  }
}

// x^n as the nearest double for an integer 2 <= |n| <= 16 and |x| in [2^-60, 2^60]: exact
// products in double-double, and for n < 0 the reciprocal corrected by its exact remainder.
// Always inlined: a constant exponent keeps only its own products.
__attribute__((always_inline)) inline double ipow(double x, int n) {
  double h, l;
  switch (n < 0 ? -n : n) {  // each case the products of its own exponent, unrolled
#define ELF_IPOW_CASE(m) \
  case m:                \
    ipow_dd(x, m, h, l); \
    break;
    ELF_IPOW_CASE(1) ELF_IPOW_CASE(2) ELF_IPOW_CASE(3) ELF_IPOW_CASE(4) ELF_IPOW_CASE(5) ELF_IPOW_CASE(6)
    ELF_IPOW_CASE(7) ELF_IPOW_CASE(8) ELF_IPOW_CASE(9) ELF_IPOW_CASE(10) ELF_IPOW_CASE(11) ELF_IPOW_CASE(12)
    ELF_IPOW_CASE(13) ELF_IPOW_CASE(14) ELF_IPOW_CASE(15)
#undef ELF_IPOW_CASE
    default:
      ipow_dd(x, 16, h, l);
  }
  if (n > 0) return h + l;
  const double q = 1.0 / h;
  double p, e;
  two_prod(q, h, p, e);
  return q + q * (((1.0 - p) - e) - q * l);
}

// The cases of x^y outside the common one (x positive and normal, y finite, nonzero, below 2^64
// in size): IEEE's special cases and negative bases. True with the result in r; false for the
// general path, with the sign of the result in sign (x < 0 with an odd integer y gives -1).
bool pow_special(double x, double y, double& r, double& sign);

// Common case: x positive and normal, 0 < |y| < 2^64.
inline bool pow_common(std::uint64_t ix, std::uint64_t iy) {
  return ix - 0x0010000000000000ULL < 0x7fe0000000000000ULL &&
         (iy & 0x7fffffffffffffffULL) - 1 < 0x43f0000000000000ULL - 1;
}
// Integer exponents up to 16 in size: x, 1/x and x*x exactly as those operations round, the
// others in exact double-double products on a base far from the overflow and underflow edges.
// True with the result in r.
__attribute__((always_inline)) inline bool pow_int(double x, double y, double& r) {
  if ((bits_of(y) & 0x7fffffffffffffffULL) > 0x4030000000000000ULL) return false;  // |y| > 16 or NaN
  const int n = static_cast<int>(y);
  if (y != static_cast<double>(n)) return false;
  if (n == 1 || n == -1 || n == 2) {
    r = n == 1 ? x : n == -1 ? 1.0 / x : x * x;
    return true;
  }
  // |x| in [2^-60, 2^60]
  if ((bits_of(x) & 0x7fffffffffffffffULL) - 0x3c30000000000000ULL > 0x43b0000000000000ULL - 0x3c30000000000000ULL)
    return false;
  r = ipow(x, n);
  return true;
}

inline double pow_from_log(double lh, double ll, double y, double sign) {
  if (lh == 0.0) return sign;  // |x| = 1, whose logarithm is exactly 0: e^0 = 1 (circular orbits)
  double zh, zl;
  two_prod(y, lh, zh, zl);
  zl += y * ll;
  double h, l;
  fast_two_sum(zh, zl, h, l);
  return exp_dd(h, l, sign);
}

}  // namespace elf

// e^x.
inline double bp_exp(double x) {
  if (!(x == x)) return x + x;
  if (x > 709.79) return 0x1p1023 * 2.0;
  if (x < -746.0) return 0.0;
  return elf::exp_dd(x, 0.0, 1.0);
}

// Natural logarithm.
inline double bp_log(double x) {
  const std::uint64_t ix = elf::bits_of(x);
  if (ix - 0x0000000000000001ULL >= 0x7fefffffffffffffULL) {  // not positive finite
    if (x == 0.0) return -0x1p1023 * 2.0;
    if (!(x == x)) return x + x;
    if (x < 0.0) return elf::invalid();
    return x;  // +inf
  }
  double h, l;
  elf::log_dd(x, h, l);
  return h;
}

// Decimal logarithm, from the double-double natural logarithm.
inline double bp_log10(double x) {
  const std::uint64_t ix = elf::bits_of(x);
  if (ix - 0x0000000000000001ULL >= 0x7fefffffffffffffULL) return bp_log(x);
  double h, l;
  elf::log_dd(x, h, l);
  double p, e;
  elf::two_prod(h, ELF_LOG10E_HI, p, e);
  e += h * ELF_LOG10E_LO + l * ELF_LOG10E_HI;
  return p + e;
}

// The logarithm half of pow: ln|x| in double-double, with x itself for the special cases.
struct pow_base {
  double x, lh, ll;
};
inline pow_base bp_powlog(double x) {
  pow_base b{x, 0.0, 0.0};
  const double ax = x < 0 ? -x : x;
  const std::uint64_t iax = elf::bits_of(ax);
  if (iax - 0x0000000000000001ULL < 0x7fefffffffffffffULL) elf::log_dd(ax, b.lh, b.ll);
  return b;
}
namespace elf {

// x^y with ln|x| from log_of(|x|, lh, ll) (log_dd itself, or a memo of its results).
template <class LogOf>
inline double pow_with(double x, double y, LogOf log_of) {
  double r, sign = 1.0;
  if (!pow_common(bits_of(x), bits_of(y)) && pow_special(x, y, r, sign)) return r;
  if (pow_int(x, y, r)) return r;
  double lh, ll;
  log_of(x < 0 ? -x : x, lh, ll);
  return pow_from_log(lh, ll, y, sign);
}

}  // namespace elf

namespace elf {
inline double pow_any(double x, double y) { return pow_with(x, y, log_dd); }
}  // namespace elf

// x^y, every special case as IEEE 754 and C give it. Always inlined, so that a known small
// integer exponent takes the exact products right where it is written (the same bits: the
// integer path gives every special case of such an exponent as the general order does).
__attribute__((always_inline)) inline double bp_pow(double x, double y) {
  double r;
  if (__builtin_constant_p(y) && elf::pow_int(x, y, r)) return r;
  return elf::pow_any(x, y);
}

// The exponential half: x^y from the base's logarithm, the same bits as bp_pow(x, y).
inline double bp_powexp(const pow_base& b, double y) {
  return elf::pow_with(b.x, y, [&b](double, double& lh, double& ll) {
    lh = b.lh;
    ll = b.ll;
  });
}
