// Module state of star_evol: the star being evolved, loaded from its record at the start of
// each call and written back at the end. The phase drivers, winds, remnant functions and five
// fitting formulae read and write it. One process-wide instance; star_evol is not re-entrant.
#pragma once

struct modstate_rec {
  double Mzams;     // zero-age mass
  double M0;        // effective initial mass of the fits; the drivers change it
  double t_from;    // start time of this call
  double tstar;     // target time; pulled back when a driver's limits acted
  double age;       // phase clock
  double Mc;        // core mass of the current phase
  int flaghg;       // 1 once the Hertzsprung-gap core has frozen M0
  double dt;        // the star's suggested next step
  double Mpre;      // mass just before remnant formation
  double fb;        // fallback fraction of the last core collapse
  int fba;          // fallback type of the last collapse
  int nsform;       // neutron-star formation channel
  double Mexpl;     // white-dwarf destruction mass
  double MHeign;    // helium-ignition mass of a helium white dwarf
  double dMimp_yr;  // imposed mass-loss rate, Msun/yr (positive = loss)
  int probe;        // 1 in a derivative probe
  int count_sn;     // 1 when remnant formation may count a supernova
  double L;         // luminosity computed by the stage that finished the call
  double R;         // radius computed likewise
};

extern modstate_rec mstate;

// Effective initial mass M0 of the star being evolved, as the fitting formulae read it.
inline double modstate_M0() { return mstate.M0; }
// Sets M0 of the module state (star_evol when it loads a star; tests).
inline void set_modstate_M0(double M0) { mstate.M0 = M0; }
