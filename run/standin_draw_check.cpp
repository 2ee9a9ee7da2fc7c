// TEMPORARY stand-in for the check of the drawing parameters until the samplers land.
#include "run/draw.h"

const char* draw_params_problem() { return nullptr; }
