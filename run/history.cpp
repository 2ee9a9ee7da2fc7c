// The evolution-history text: pieces appended by the stages that see an event, bounded by the
// 128 bytes of sys_rec.hist. Once a piece does not fit, the text is closed: the last byte of
// the buffer (free whenever the text is shorter than 127) marks it, and later pieces are dropped.
#include "run/history.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

static constexpr int PIECE_LEN = 32;  // a piece holds at most 31 characters

sys_rec add_hist(const sys_rec& S, const char* format, ...) {
  sys_rec C = copy_binary(S);
  if (C.hist[HIST_LEN - 1] != '\0') return C;  // closed: an earlier piece did not fit

  char piece[PIECE_LEN];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(piece, sizeof piece, format, ap);
  va_end(ap);
  if (n < 0) return C;

  const size_t len = std::strlen(piece);
  const size_t have = std::strlen(C.hist);  // below HIST_LEN: the last byte is a null here
  if (have + len > static_cast<size_t>(HIST_LEN - 1)) {
    if (have < static_cast<size_t>(HIST_LEN - 1)) C.hist[HIST_LEN - 1] = 1;
    return C;
  }
  std::memcpy(C.hist + have, piece, len + 1);
  if (len > 0 && piece[len - 1] == ' ') C.hist_count += 1;
  return C;
}
