// The floating-point environment of numerics/fpenv.h: the control register of the SSE unit on
// x86-64, the FPCR on aarch64, the C rounding mode everywhere.
#include "numerics/fpenv.h"

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void set_fp_env() {
  std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
  // MXCSR: the six exception masks set (0x1f80), rounding field 0 (nearest), FTZ (bit 15) and
  // DAZ (bit 6) clear; the sticky flags cleared too.
  _mm_setcsr(0x1f80);
#elif defined(__aarch64__)
  // FPCR: rounding mode (bits 22-23) nearest; FZ (24) and DN (25) clear; no trap enables
  // (bits 8-12, 15); and the alternate-handling bits FIZ, AH, NEP (0-2) of newer cores clear.
  std::uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  fpcr &= ~(std::uint64_t{3} << 22 | std::uint64_t{1} << 24 | std::uint64_t{1} << 25 | std::uint64_t{0x9f} << 8 |
            std::uint64_t{7});
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
}
