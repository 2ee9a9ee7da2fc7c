// The floating-point environment of the physics, set explicitly at start-up: a library loaded
// with the program may switch on flush-to-zero or denormals-are-zero from its constructor (a
// build choice of that library), and every result would then depend on how it was built.
#pragma once

// Round to nearest, subnormals kept as inputs and results, every exception masked (no trap).
void set_fp_env();
