// Common envelope: choice of the donor, stripping of the giant donor (or both giants) to its
// core, the new separation from the alpha-lambda energy balance (or from the angular momentum
// carried off), and accretion onto a neutron-star or black-hole companion during the inspiral.
#pragma once

#include "run/records.h"

// The common-envelope stage of one step. MceA0 and MceB0 receive the Mce of star A and star B as
// they stood on entry, on every call. The donor is star A when only A overfills its lobe and
// flagmtce is set, star B likewise, both when both overfill; otherwise S comes back unchanged.
sys_rec ce_dispatch(const sys_rec& S, double& MceA0, double& MceB0);

// The donor's core mass and binding-energy parameter, read by the inspiral equation.
struct bondi_args {
  double Mc, lambda;
};

