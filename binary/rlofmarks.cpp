// Overflow bookkeeping after the orbit integration (rlof_circ_sync, unstable_outcome,
// clear_rlof_marks).
#include "binary/rlofmarks.h"

#include <cmath>

#include "binary/orbit.h"
#include "binary/roche.h"

namespace {

constexpr double E_MTCOUNT = 0.01; // eccentricity above which overflow onsets are counted
constexpr double W_MISMATCH = 0.05;// spin mismatch counted at overflow

// Giant-like donor types: an unstable orbit with such a star filling its lobe gives a common
// envelope rather than a merger.
int is_ce_donor_type(int K) { return (K >= K_HG && K <= K_TPAGB) || K == K_HEHG || K == K_HEGB; }

}  // namespace

sys_rec rlof_circ_sync(const sys_rec& In) {
  const int fa = is_rlof(In.A), fb = is_rlof(In.B);
  if (!fa && !fb) return In;
  sys_rec S = In;
  // Eccentric onsets only; when both stars fill their lobes, only the joint counter grows.
  if (S.e > E_MTCOUNT) {
    if (fa && fb)
      S.mtflag1ab += 1;
    else if (fa)
      S.mtflag1a += 1;
    else
      S.mtflag1b += 1;
  }
  // Circularise first: set_rl then takes its lobes at the new separation.
  S = circ_peri(S);
  S = set_rl(S);
  const double w = worbf(S);
  // Spin mismatch is judged against the circularised orbit's rate, before sync_spins overwrites
  // the spins.
  if (S.A.K < 10 && std::fabs(S.A.w - w) > W_MISMATCH * w) S.spinflag1a += 1;
  if (S.B.K < 10 && std::fabs(S.B.w - w) > W_MISMATCH * w) S.spinflag1b += 1;
  return sync_spins(S);
}

sys_rec unstable_outcome(const sys_rec& In, double status) {
  sys_rec S = In;
  // Status 3 forces an outcome even when the Darwin test passes.
  if (status != 3.0 && darwin_unstable(S) == 0) return S;
  if ((is_rlof(S.A) && is_ce_donor_type(S.A.K)) || (is_rlof(S.B) && is_ce_donor_type(S.B.K)))
    S.flagmtce = 1;
  else
    S.flagmerge = 1;
  return S;
}

sys_rec clear_rlof_marks(const sys_rec& In) {
  sys_rec S = In;
  star_rec* stars[2] = {&S.A, &S.B};
  for (star_rec* s : stars)
    if (!is_rlof(*s) || S.mttype != MT_THERMAL) {
      s->tkh = 0.0;
      s->dMth = 0.0;
      s->nth = 0;
    }
  return S;
}
