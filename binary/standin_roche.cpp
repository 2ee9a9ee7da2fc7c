// TEMPORARY stand-in for the Roche-lobe stage until the Roche geometry lands: lobes unchanged.
#include "binary/roche.h"

sys_rec set_rl(sys_rec S) { return S; }
