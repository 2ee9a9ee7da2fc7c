// Making, copying and testing the shared records. A new star starts on the zero-age main
// sequence with its first time step a fraction delms of its main-sequence lifetime (the whole
// lifetime at most).
#include "run/records.h"

#include <cstring>

#include "run/params.h"
#include "star/mainseq.h"
#include "star/phasestep.h"

star_rec init_star(double M, double R, double w) {
  star_rec s;
  std::memset(&s, 0, sizeof s);  // every field not named below starts at 0
  s.Mzams = M;
  s.M = M;
  s.M0 = M;
  s.R = R;
  s.Rzams = R;
  s.w = w;
  s.K = K_MS;
  s.Kprev = K_MS;
  s.dt = phase_first_step(delms, tmsf(M));
  s.Mexpl = 100.0;
  s.MHeign = 100.0;
  s.fb = -1.0;
  s.fba = FB_NONE;
  s.RF = -1.0;
  s.aspin = -1.0;
  s.aspin0 = -1.0;
  s.Imom = -2.0;
  s.nsync = -1.0;
  s.tHe = -1.0;
  s.aHe = -1.0;
  s.eHe = -1.0;
  s.MHe = -1.0;
  s.M2He = -1.0;
  for (double& t : s.tph) t = -1.0;
  // Not hotter than the temperature limit yet: no stored hot radius and luminosity.
  s.Rhot = -1.0;
  s.Lhot = -1.0;
  return s;
}

sys_rec init_binary(const star_rec& A, const star_rec& B, double a, double e, int binary) {
  sys_rec S;
  std::memset(&S, 0, sizeof S);  // orientation, vectors, tables, flags, counters, spare
  S.A = A;
  S.B = B;
  S.binary = binary;
  S.a = a;
  S.a0 = a;
  S.e = e;
  S.e0 = e;
  S.t = 0.0;
  S.dt = -1.0;
  S.mttype = MT_NONE;
  S.hist[0] = '\0';
  return S;
}

sys_pair copy_pair(const sys_rec& S1, const sys_rec& S2) {
  sys_pair p;
  p.current = copy_binary(S1);
  p.previous = copy_binary(S2);
  return p;
}

sys_pair blank_pair() {
  const star_rec z = init_star(0.0, 0.0, 0.0);
  const sys_rec S = init_binary(z, z, 0.0, 0.0, 0);
  return copy_pair(S, S);
}

int is_rlof(const star_rec& s) { return s.R > s.Rl ? 1 : 0; }
int is_nsbh(const star_rec& s) { return (s.K == K_NS || s.K == K_BH) ? 1 : 0; }
int is_wd(const star_rec& s) {
  return (s.K == K_HEWD || s.K == K_COWD || s.K == K_ONEWD || s.K == K_HWD || s.K == K_HEWD2) ? 1 : 0;
}
int is_hestar(const star_rec& s) { return (s.K >= K_HEMS && s.K <= K_HEGB) ? 1 : 0; }
int is_ms(const star_rec& s) { return (s.K == K_MS0 || s.K == K_MS) ? 1 : 0; }
int is_giant(const star_rec& s) { return (s.K >= K_HG && s.K <= K_TPAGB) ? 1 : 0; }
