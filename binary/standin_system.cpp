// TEMPORARY stand-in for the per-system evolution loop until the binary-evolution stages
// land: the system comes back unevolved, only its time set to the end time.
#include "binary/binary.h"

sys_pair evolve_system(sys_rec S, sys_rec P, double tevol) {
  if (!(tevol > S.t)) return copy_pair(S, P);
  P = copy_binary(S);
  S.t = tevol;
  return copy_pair(S, P);
}
