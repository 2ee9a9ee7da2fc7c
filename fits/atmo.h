// Mass-loss rate through the inner Lagrangian point from the optically thin atmosphere of a
// star that does not quite fill its Roche lobe. Reads ZZ (through the photospheric density).
#pragma once

// Rate (Msun/Myr, positive = lost) for a star of mass M, luminosity L, radius R and type K with
// a companion of mass M2 and Roche-lobe radius RL; s is the length of the general form of the
// lobe-geometry factor. M, M2 in Msun; L in Lsun; R, RL and s in Rsun.
double dMamtf(double M, double M2, double L, double R, double RL, double s, int K);
