// Age from core mass: the inverse of the core growth through the giant branch, core helium
// burning and the AGB. agef2 reads M0 from the module state.
#pragma once

// Age (Myr) at which a star of initial mass M0 and type K has core mass Mc.
double agef(double Mc, double M0, int K);
// agef with M0 of the module state.
double agef2(double Mc, int K);
