// The one module state of star_evol (see star/modstate.h); zero until the first star is loaded.
#include "star/modstate.h"

modstate_rec mstate = {};
