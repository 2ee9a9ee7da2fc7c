// The shared records of the simulator: one star (star_rec), one system (sys_rec) and a
// current/previous pair (sys_pair), with the small integer codes stored in them and the
// operations that make, copy and test them. Plain values: no pointers, nothing owned.
#pragma once

#include <type_traits>

// Stellar type K.
enum ktype : int {
  K_ERR = -10,     // error return of the core-helium-burning driver
  K_REMNANT = -1,  // form the remnant now; Kprev holds the previous type
  K_MS0 = 0,       // main sequence below 0.7 Msun
  K_MS = 1,        // main sequence
  K_HG = 2,        // Hertzsprung gap
  K_RGB = 3,       // first giant branch
  K_CHEB = 4,      // core helium burning
  K_EAGB = 5,      // early asymptotic giant branch
  K_TPAGB = 6,     // thermally pulsing asymptotic giant branch
  K_HEMS = 7,      // naked helium main sequence
  K_HEHG = 8,      // naked helium Hertzsprung gap
  K_HEGB = 9,      // naked helium giant branch
  K_HEWD = 10,     // helium white dwarf
  K_COWD = 11,     // carbon-oxygen white dwarf
  K_ONEWD = 12,    // oxygen-neon white dwarf
  K_NS = 13,       // neutron star
  K_BH = 14,       // black hole
  K_MASSLESS = 15, // massless remnant (destroyed star)
  K_HWD = 16,      // hydrogen-rich degenerate remnant of a stripped low-mass star
  K_HEWD2 = 17,    // helium white dwarf from a stripped naked helium star
  K_PISN = 18      // no remnant after a pair-instability supernova
};

// Mass-transfer type (mttype, mttypeold). Values 2 and 3 are not used.
enum mtkind : int { MT_NONE = -1, MT_UNSTABLE = 0, MT_STABLE = 1, MT_THERMAL = 4, MT_GW = 5, MT_CE1 = 6, MT_CE12 = 7 };

// End code of a system (endflag).
enum endcode : int { END_NONE = 0, END_STOP = 1, END_NSNS = 4, END_TMAX = 100 };

// Fallback type fba of the last collapse.
enum fbkind : int { FB_NONE = -1, FB_LOW = 0, FB_PARTIAL = 1, FB_DIRECT = 2 };

// Outcome of a supernova kick.
enum kickout : int { KICK_COLLIDE = -1, KICK_UNBOUND = 0, KICK_BOUND = 1 };

// Status of the orbit integration.
enum orbkind : int { ORB_FAIL = 0, ORB_OK = 1, ORB_NOSYNC = 2, ORB_NOSYNC_MT = 3 };

// Number of stellar types indexed by the mass-transfer logs (0 to 17).
constexpr int NTYPES_LOG = 18;
// Size of the history text buffer (at most 127 characters and the terminating null).
constexpr int HIST_LEN = 128;

// One star. Units: Msun, Rsun, Myr, Lsun, rad/Myr, Rsun/day, Msun/Myr.
struct star_rec {
  double Mzams;   // zero-age (initial) mass
  double M;       // current mass
  double M0;      // effective initial mass of the fitting formulae
  int K;          // stellar type (ktype)
  double age;     // age on the clock of the current phase
  double tstar;   // target time of star_evol; on return the time reached
  double L;       // luminosity
  double R;       // radius
  double Mc;      // core mass of the current phase
  double McHe;    // helium-core mass
  double Mco;     // carbon-oxygen core mass
  int flaghg;     // 1 once the gap core passed the base-of-giant-branch core mass
  double dt;      // suggested next time step (1e50 for remnants)
  double Mpre;    // mass just before remnant formation
  int Kprev;      // type before remnant formation
  double age0;    // starting age handed to the next phase
  double fb;      // fallback fraction of the last collapse (-1 at birth)
  double dMimp;   // imposed mass-change rate, positive for a loss
  double Mexpl;   // white-dwarf destruction mass (100: no limit)
  double MHeign;  // helium-ignition mass of an accreting helium white dwarf (100: no limit)
  int nsform;     // neutron-star channel: 0 core collapse, 1 electron capture, 2 AIC
  int fba;        // fallback type (fbkind)
  int flagsn;     // 1 once the collapse was handled by the supernova stage
  int flagqs;     // quark-star conversion state 0 to 3
  double Rhot;    // last radius while hotter than the temperature limit (-1: not set)
  double Lhot;    // last luminosity likewise (-1: not set)
  double RF;      // collision radius (-1 at birth)
  double w;       // spin angular velocity
  double aspin;   // black-hole spin parameter (-1: not set)
  double aspin0;  // natal black-hole spin (-1: not set)
  double dMrad;   // mass radiated by an accreting black hole this step
  int flagwd;     // 1 once the white-dwarf formation time was recorded
  double Mrem;    // neutron-star mass at formation
  double dMmt;    // overflow rate: positive for the donor, negative for the accretor
  double dMwind;  // wind mass-loss rate of the last step
  double Rl;      // Roche-lobe radius at periastron
  double Rzams;   // radius at birth
  double kT;      // tidal coefficient k/T of the last orbit integration
  double Imom;    // moment of inertia (-2: not computed)
  double trem;    // time the star ended as a normal star (0: not yet)
  double dMth;    // thermal-timescale rate of a donor
  double tkh;     // thermal timescale of a donor
  int nth;        // thermal-timescale transfer steps of the current episode
  int flagexpl;   // 1 once Mexpl was set by the low-rate accretion rule
  int flaglow;    // 1 once Mlow was recorded
  double Mlow;    // white-dwarf mass at the first low-rate accretion
  int flagbr;     // number of spin caps at break-up
  double Mce;     // mass accreted in common envelopes by a compact star
  double vel[3];      // velocity vector
  double vsys_sn[3];  // systemic velocity right after this star's supernova
  double nsync;   // tidal-locking step counter (-1: reset)
  double Mqs;     // neutron-star mass at the quark-star conversion
  double tHe;     // time the star first became a naked helium star (-1: not yet)
  double aHe;     // separation at that time
  double eHe;     // eccentricity at that time
  double MHe;     // own mass at that time
  double M2He;    // companion mass at that time
  int flagHe;     // 1 once tHe to M2He were recorded
  double Mmsacc;  // mass accreted by overflow as a type-1 main-sequence star
  double Mmsacc0; // mass when that accretion began
  double fmsacc;  // Mmsacc / Mmsacc0 at the first type-2 step
  int flagmsacc;  // 1 once Mmsacc0 was recorded
  int flagfmsacc; // 1 once fmsacc was recorded
  double tph[8];  // time of the last step in each phase slot (-1: never)
};

// One system: two stars and their orbit. Units: Msun, Rsun, Myr, Rsun/day, erg/s, rad.
struct sys_rec {
  star_rec A;
  star_rec B;
  int binary;     // 1 while the stars form a bound binary
  int mt;         // 1 when Roche-lobe overflow happened in this step
  double t;       // time at the end of the last completed step
  double dt;      // current time step (-1 before the first step)
  double a;       // semi-major axis (1e50 once disrupted or merged; 1e6 for single stars)
  double a0;      // initial semi-major axis
  double e;       // eccentricity
  double e0;      // initial eccentricity
  char hist[HIST_LEN];  // evolution-history text
  int hist_count; // number of history entries
  double Lx_rlof; // accretion luminosity of a compact companion fed by overflow
  double Lx_wind; // the same for wind accretion
  double dMtran;  // disc-instability critical transfer rate
  int sn;         // 1 when a compact star formed or a star was destroyed this step
  double tprev;   // time from which the stars are evolved in this step
  int ce;         // 1 when a common envelope happened in this step
  int mttype;     // mass-transfer type of this step (mtkind)
  int orbstat;    // orbkind of the last orbit integration, or kickout of the last explosion
  double vsys[3];   // systemic velocity
  double vsys1[3];  // systemic velocity right after the first supernova
  double inc;     // orbital inclination
  double inc0;
  double node;    // longitude of the ascending node
  double node0;
  double argp;    // argument of periastron
  double argp0;
  double tperi;   // time of periastron passage, days
  double tperi0;
  double tsn;     // time of the supernova that disrupted the binary
  double vex[3];  // velocity of a star exploding outside a bound binary
  double ldir[3]; // unit vector of the orbital angular momentum after the last supernova
  int flagdco;    // 1 once the double-compact-object block was written
  double dtmt;    // time step chosen by the overflow stage
  double dtJ;     // reduced retry step after an angular-momentum drift
  int mt1log[NTYPES_LOG][NTYPES_LOG];  // stable transfer from A logged for [K of A][K of B]
  int mt2log[NTYPES_LOG][NTYPES_LOG];  // the same for transfer from B
  int flagmtce;   // unstable transfer leads to a common envelope
  int flagmtmerge;// unstable transfer leads to a merger
  int flagcoal;   // coalescence involving a compact or naked helium star
  int flagmerge;  // merger of the two stars or stop of the system
  int darwin;     // forced-contact cases of the orbit integration
  int endflag;    // end code (endcode)
  int mtflag1ab;  // eccentric overflow onsets with both stars filling their lobes
  int mtflag1a;   // ... with only A filling
  int mtflag1b;   // ... with only B filling
  int spinflag1a; // overflow onsets with A spinning more than 5% off synchronism
  int spinflag1b; // the same for B
  int flagaic;    // 1 after an accretion-induced collapse into a neutron star
  double spare;
  int nomerge;    // nonzero: a flagged merger ends the evolution even with MERGERS 1
  int mttypeold;  // mass-transfer type of the previous overflow step
};

// The current and the previous state of one system.
struct sys_pair {
  sys_rec current;
  sys_rec previous;
};

static_assert(std::is_trivially_copyable<star_rec>::value, "star_rec must be trivially copyable");
static_assert(std::is_trivially_copyable<sys_rec>::value, "sys_rec must be trivially copyable");
static_assert(std::is_trivially_copyable<sys_pair>::value, "sys_pair must be trivially copyable");

star_rec init_star(double M, double R, double w);
sys_rec init_binary(const star_rec& A, const star_rec& B, double a, double e, int binary);
// Inline: the copy of the state at the top of every step is then one copy, not two.
inline star_rec copy_star(const star_rec& s) { return s; }
inline sys_rec copy_binary(const sys_rec& S) { return S; }
sys_pair copy_pair(const sys_rec& S1, const sys_rec& S2);
sys_pair blank_pair();

int is_rlof(const star_rec& s);
int is_nsbh(const star_rec& s);
int is_wd(const star_rec& s);
int is_hestar(const star_rec& s);
int is_ms(const star_rec& s);
int is_giant(const star_rec& s);
