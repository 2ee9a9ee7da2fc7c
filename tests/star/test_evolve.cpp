// star_evol's stages and write-back, the remnant updates under an imposed rate, the entry on
// separate fields star_evol_ptr against star_evol, and the small helpers Tefff, linint, the
// convective-envelope limits, teff_floor, ZAMSf and ns2qsf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "numerics/interp.h"
#include "run/params.h"
#include "run/records.h"
#include "star/cheb.h"
#include "star/evolve.h"
#include "star/evolve_detail.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"
#include "run/sncount.h"
#include "star/remnant.h"
#include "star/teff.h"
#include "star/zconst.h"
#include "star/zconst_detail.h"
#include "support/fixtures.h"

namespace {

// A remnant of type K and mass M with an imposed rate dMimp (Msun/Myr, positive = loss).
star_rec remnant_star(int K, double M, double dMimp) {
  star_rec s = init_star(M, 0.01, 0.0);
  s.K = K;
  s.M0 = M;
  s.L = 1e-10;
  s.R = 0.01;
  s.age = 0.0;
  s.dt = 1e50;
  s.dMimp = dMimp;
  return s;
}

star_rec evolve_to(star_rec s, double t_from, double t_to) {
  s.tstar = t_to;
  return star_evol(s, t_from, 1, 0);
}

}  // namespace

TEST(Helpers, TefffOfTheSun) {
  // One solar luminosity over one solar radius: about the solar effective temperature.
  EXPECT_NEAR(Tefff(1.0, 1.0), 5769.5317, 1e-4);
  EXPECT_DOUBLE_EQ(Tefff(16.0, 1.0), 2.0 * Tefff(1.0, 1.0));
  EXPECT_DOUBLE_EQ(Tefff(1.0, 4.0), 0.5 * Tefff(1.0, 1.0));
}

// A coefficient times a square is the coefficient times the squared value, not two products in
// turn; the values below are ones where the two differ in the last bit.
TEST(Helpers, SquaresTakenWhole) {
  for (double R : {0.013, 0.7, 2.7, 5.1, 1.0}) {
    EXPECT_EQ(Tefff(1e3, R), std::pow(1e3 / (12.5663706144 * (R * R) * 7.181710295763826e-17), 0.25)) << R;
  }
  volatile double r = 0.013;
  ASSERT_NE(std::pow(1e3 / (12.5663706144 * r * r * 7.181710295763826e-17), 0.25), Tefff(1e3, 0.013));
  set_defaults();
  ZZ = 0.00253;
  volatile double z = ZZ;
  EXPECT_EQ(mconv_high(), 0.747883 + 55.73061 * 0.00253 - 1532.116926 * (0.00253 * 0.00253));
  ASSERT_NE(mconv_high(), 0.747883 + 55.73061 * z - 1532.116926 * z * z);
  double x = 2.45;
  volatile double m = 2.45;
  ns2qsf(x);
  EXPECT_EQ(x, (std::sqrt(1.106704 - 0.416 * (0.08827 - (0.11 * (2.45 * 2.45) + 0.9724 * 2.45 + 0.0113))) - 1.052) *
                   0.5 / 0.104);
  ASSERT_NE(x, (std::sqrt(1.106704 - 0.416 * (0.08827 - (0.11 * m * m + 0.9724 * m + 0.0113))) - 1.052) * 0.5 / 0.104);
}

TEST(Helpers, Linint) {
  struct Case { double x1, y1, x2, y2, x, want; };
  const Case cases[] = {{1, 10, 1.1, 20, 1.05, 15}, {2, 6, 2.5, 5, 2, 6}, {2, 6, 2.5, 5, 2.5, 5}, {0, 0, 1, 2, 3, 6}};
  for (const auto& c : cases) EXPECT_NEAR(linint(c.x1, c.y1, c.x2, c.y2, c.x), c.want, 1e-12);
}

TEST(Helpers, ConvectiveLimits) {
  set_defaults();
  EXPECT_EQ(mconv_low(), 0.35);
  ZZ = 0.02;
  EXPECT_NEAR(mconv_high(), 0.747883 + 55.73061 * 0.02 - 1532.116926 * 0.0004, 1e-12);
  ZZ = 0.0;
  EXPECT_EQ(mconv_high(), 0.747883);
}

TEST(Helpers, QuarkStarMassSolvesBaryonBalance) {
  for (double M : {1.5, 2.0, 2.4}) {
    double x = M;
    const double r = ns2qsf(x);
    EXPECT_EQ(r, x);
    EXPECT_LT(x, M);
    EXPECT_GT(x, 0.0);
    EXPECT_NEAR(0.104 * x * x + 1.052 * x + 0.08827, 0.11 * M * M + 0.9724 * M + 0.0113, 1e-12);
  }
}

TEST(Helpers, TeffFloor) {
  set_defaults();
  star_rec s = init_star(20.0, 5.0, 0.0);
  s.L = 1e5;
  s.R = 5.0;  // hot: log T about 4.6 above the 4.3 limit of 13.5..40 Msun
  // Never stored before: the present values are stored and nothing else changes.
  star_rec a = teff_floor(s);
  EXPECT_EQ(a.Rhot, 5.0);
  EXPECT_EQ(a.Lhot, 1e5);
  EXPECT_EQ(a.R, 5.0);
  EXPECT_EQ(a.L, 1e5);
  // A cool star that was never hot keeps its values too (no NaN, no zero radius).
  star_rec cool = s;
  cool.R = 1000.0;
  star_rec b = teff_floor(cool);
  EXPECT_EQ(b.R, 1000.0);
  EXPECT_EQ(b.Rhot, 1000.0);
  // Once stored: a hot star updates the stored pair, a cool one takes it back.
  a.R = 6.0;
  a.L = 1.2e5;
  a = teff_floor(a);
  EXPECT_EQ(a.Rhot, 6.0);
  a.R = 800.0;
  a.L = 2e5;
  a = teff_floor(a);
  EXPECT_EQ(a.R, 6.0);
  EXPECT_EQ(a.L, 1.2e5);
  // The limit follows the mass, each band closed at its upper end: 3.7 above 60 Msun, 3.8 up
  // to 60, 4.3 up to 40, 4.2 up to 13.5, 4.0 up to 11.
  struct Case { double M, logT; int keeps; };
  const Case cases[] = {{10.0, 4.1, 1}, {12.0, 4.1, 0},  {30.0, 4.1, 0},   {50.0, 4.1, 1},  {70.0, 4.1, 1},
                        {11.0, 4.1, 1}, {11.0, 3.95, 0}, {13.5, 4.25, 1},  {13.5, 4.15, 0}, {40.0, 4.25, 0},
                        {40.0, 4.35, 1}, {60.0, 3.75, 0}, {60.0, 3.85, 1}, {60.01, 3.75, 1}, {70.0, 3.65, 0}};
  for (const auto& c : cases) {
    star_rec x = init_star(c.M, 1.0, 0.0);
    x.Rhot = 2.0;
    x.Lhot = 3.0;
    x.L = 1e4;
    x.R = std::sqrt(x.L / (12.5663706144 * 7.181710295763826e-17)) / std::pow(10.0, 2 * c.logT);
    ASSERT_NEAR(std::log10(Tefff(x.L, x.R)), c.logT, 1e-9);
    const star_rec y = teff_floor(x);
    if (c.keeps) {
      EXPECT_EQ(y.R, x.R) << c.M;
      EXPECT_EQ(y.Rhot, x.R) << c.M;
    } else {
      EXPECT_EQ(y.R, 2.0) << c.M;
      EXPECT_EQ(y.L, 3.0) << c.M;
    }
  }
}

TEST(StarEvol, ZeroTargetPlacesOnZams) {
  reset_at_metallicity(0.02);
  star_rec s = init_star(1.0, 0.5, 0.0);
  s.age = 123.0;
  s.Mc = 0.3;
  const star_rec o = evolve_to(s, 0.0, 0.0);
  EXPECT_NEAR(o.L, 0.697717, 5e-7);
  EXPECT_NEAR(o.R, 0.888249, 5e-7);
  EXPECT_EQ(o.dt, 0.0);
  EXPECT_EQ(o.age, 0.0);
  EXPECT_EQ(o.Mc, 0.0);
  EXPECT_EQ(o.McHe, 0.0);
  EXPECT_EQ(o.Mco, 0.0);
  EXPECT_EQ(o.K, 1);
  EXPECT_EQ(o.M, 1.0);
  EXPECT_EQ(o.tstar, 0.0);
}

TEST(StarEvol, TargetAtStartKeepsStateWithFreshStep) {
  reset_at_metallicity(0.02);
  star_rec s = evolve_to(init_star(1.0, 0.9, 0.0), 0.0, 0.0);
  s = evolve_to(s, 0.0, 100.0);
  const star_rec o = evolve_to(s, s.tstar, s.tstar);
  EXPECT_EQ(o.M, s.M);
  EXPECT_EQ(o.age, s.age);
  EXPECT_EQ(o.tstar, s.tstar);
  EXPECT_NEAR(o.dt, delms * tmsf(o.M), 1e-9);
  EXPECT_NEAR(o.L, Lmsf(o.M, o.age), 1e-12 * o.L);
}

TEST(StarEvol, MainSequenceContinuesIntoGapInOneCall) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;  // no radius limit: the star reaches its target
  star_rec s = evolve_to(init_star(10.0, 4.0, 0.0), 0.0, 0.0);
  const double tms = tmsf(10.0);
  const star_rec o = evolve_to(s, 0.0, tms + 0.03);
  EXPECT_EQ(o.K, 2);
  EXPECT_NEAR(o.tstar, tms + 0.03, 1e-9);
  EXPECT_NEAR(o.age, tms + 0.03, 1e-8);  // the gap clock runs in main-sequence units
  EXPECT_EQ(o.M, 10.0);
}

// Stages of late types that are the first of a call start from the call's start time: a short
// interval far from time 0 advances the clock by that interval only.
TEST(StarEvol, LateTypesStartFromCallStartTime) {
  reset_at_metallicity(0.02);
  WIND1 = WIND2 = 0.0;
  maxdR = 1e9;
  struct Case { int K; double M, age; };
  const Case cases[] = {{5, 5.0, 0.0}, {6, 3.0, 476.4}, {7, 3.0, 0.0}, {8, 1.0, 1.01 * themsf(1.0)}};
  for (const auto& c : cases) {
    star_rec s = init_star(c.M, 1.0, 0.0);
    s.K = c.K;
    s.M0 = c.M;
    s.age = c.age;
    s.age0 = (c.K == 7) ? 0.1 * themsf(c.M) : 0.0;
    const double start = (c.K == 5) ? tbagbf(c.M) : (c.K == 7) ? s.age0 : c.age;
    const star_rec o = evolve_to(s, 500.0, 500.0 + 1e-4);
    EXPECT_EQ(o.K, c.K);
    EXPECT_EQ(o.tstar, 500.0 + 1e-4) << c.K;
    EXPECT_NEAR(o.age, start + 1e-4, 1e-9) << c.K;
  }
}

TEST(StarEvol, TypesWithoutStageComeBackUnchanged) {
  reset_at_metallicity(0.02);
  for (int K : {18, -10}) {
    star_rec s = remnant_star(K, 5.0, 0.3);
    s.L = 7.0;
    s.R = 3.0;
    // Leave other values in the module state first: none of them may leak into this star.
    star_evol(evolve_to(init_star(2.0, 1.5, 0.0), 0.0, 0.0), 0.0, 1, 0);
    const star_rec o = evolve_to(s, 10.0, 20.0);
    EXPECT_EQ(o.K, K);
    EXPECT_EQ(o.M, 5.0);
    EXPECT_EQ(o.L, 7.0);
    EXPECT_EQ(o.R, 3.0);
    EXPECT_EQ(o.dt, 1e50);
  }
}

TEST(RemnantUpdate, HeliumDwarfIgnites) {
  reset_at_metallicity(0.02);
  for (int K : {10, 17}) {
    star_rec s = remnant_star(K, 0.40, -0.1);  // gains 0.1 Msun/Myr
    s.MHeign = 0.45;
    s.age0 = 5.0;
    const star_rec o = evolve_to(s, 1.0, 2.0);
    EXPECT_EQ(o.K, 7);
    EXPECT_NEAR(o.M, 0.5, 1e-12);
    EXPECT_EQ(o.M0, o.M);
    EXPECT_EQ(o.age, 0.0);
    EXPECT_EQ(o.age0, 0.0);
    EXPECT_EQ(o.L, 1e-50);
    EXPECT_EQ(o.dt, delms * themsf(o.M));  // a living star's step, not a remnant's
    EXPECT_NEAR(o.R, Rzhef(o.M), 1e-15);
    EXPECT_EQ(o.MHeign, 0.45);  // never written by star_evol
  }
}

TEST(RemnantUpdate, WhiteDwarfDestroyedAboveLimits) {
  reset_at_metallicity(0.02);
  struct Case { int K; double M, dMimp, Mexpl; int want; };
  const Case cases[] = {
      {10, 1.40, -0.1, 100, 15},  // helium dwarf beyond MCh
      {11, 1.40, -0.1, 100, 15},  // carbon-oxygen dwarf beyond MCh
      {11, 0.90, -0.1, 0.95, 15}, // beyond its destruction mass
      {12, 1.20, -0.1, 1.25, 15}, // oxygen-neon beyond Mexpl but not 1.38
      {11, 0.90, 0.1, 100, 11},   // losing mass: stays
      {16, 1.50, -0.1, 100, 16},  // hydrogen-rich remnant has no destruction
  };
  for (const auto& c : cases) {
    star_rec s = remnant_star(c.K, c.M, c.dMimp);
    s.Mexpl = c.Mexpl;
    const star_rec o = evolve_to(s, 0.0, 1.0);
    EXPECT_EQ(o.K, c.want) << c.K << " " << c.M;
    EXPECT_NEAR(o.M, c.M - c.dMimp, 1e-12);
    EXPECT_EQ(o.M0, o.M);
    if (c.want == 15) {
      EXPECT_EQ(o.R, 0.0);
    } else {
      EXPECT_TRUE(std::isfinite(o.R));
      EXPECT_GT(o.R, 0.0);
    }
    EXPECT_EQ(o.L, 1e-50);
  }
}

TEST(RemnantUpdate, OxygenNeonCollapseToExactly126) {
  for (double mch : {1.44, 1.2}) {
    reset_at_metallicity(0.02);
    MCh = mch;
    star_rec s = remnant_star(12, 1.37, -0.02);
    const star_rec o = evolve_to(s, 0.0, 1.0);
    EXPECT_EQ(o.K, 13) << mch;
    EXPECT_EQ(o.M, 1.26);
    EXPECT_NEAR(o.M0, 1.39, 1e-12);  // the mass that collapsed
    EXPECT_EQ(o.nsform, 2);
    EXPECT_EQ(o.fba, 0);
    EXPECT_EQ(o.fb, 0.0);
    EXPECT_EQ(o.R, Rnsf());
    // Below 1.38 it stays an oxygen-neon dwarf even above a lower MCh, with a finite radius.
    const star_rec w = evolve_to(remnant_star(12, 1.36, -0.01), 0.0, 1.0);
    EXPECT_EQ(w.K, 12);
    EXPECT_TRUE(std::isfinite(w.R));
    EXPECT_GT(w.R, 0.0);
  }
}

TEST(RemnantUpdate, QuarkStarConversionHappensOnce) {
  reset_at_metallicity(0.02);
  QS_flag = 1;
  QS_Mmaxns = 2.0;
  star_rec s = remnant_star(13, 1.99, -0.02);
  s.Mqs = 0.0;
  star_rec o = evolve_to(s, 0.0, 1.0);
  double want = 2.01;
  ns2qsf(want);
  EXPECT_EQ(o.K, 13);
  EXPECT_EQ(o.flagqs, 1);
  EXPECT_NEAR(o.Mqs, 2.01, 1e-12);
  EXPECT_NEAR(o.M, want, 1e-12);
  EXPECT_NEAR(o.M0, 2.01, 1e-12);  // M0 keeps the mass before the conversion
  // Accreting on above QS_Mmaxns: no second conversion, Mqs untouched.
  o.M = 2.05;
  const star_rec p = evolve_to(o, 1.0, 2.0);
  EXPECT_NEAR(p.M, 2.07, 1e-12);
  EXPECT_EQ(p.flagqs, 1);
  EXPECT_NEAR(p.Mqs, 2.01, 1e-12);
  // Switched off: no conversion at all.
  QS_flag = 0;
  const star_rec q = evolve_to(s, 0.0, 1.0);
  EXPECT_EQ(q.flagqs, 0);
  EXPECT_NEAR(q.M, 2.01, 1e-12);
  EXPECT_EQ(q.Mqs, 0.0);
}

TEST(RemnantUpdate, NeutronStarToBlackHoleAndMassless) {
  reset_at_metallicity(0.02);
  star_rec o = evolve_to(remnant_star(13, 2.49, -0.02), 0.0, 1.0);
  EXPECT_EQ(o.K, 14);
  EXPECT_NEAR(o.R, 4.24e-6 * 2.51, 1e-15);
  o = evolve_to(remnant_star(13, 2.0, -0.02), 0.0, 1.0);
  EXPECT_EQ(o.K, 13);
  EXPECT_EQ(o.R, Rnsf());
  o = evolve_to(remnant_star(14, 10.0, -0.5), 0.0, 2.0);
  EXPECT_EQ(o.K, 14);
  EXPECT_NEAR(o.M, 11.0, 1e-12);
  EXPECT_NEAR(o.R, Rbhf(11.0), 1e-15);
  o = evolve_to(remnant_star(15, 0.0, -0.5), 0.0, 2.0);
  EXPECT_EQ(o.K, 15);
  EXPECT_EQ(o.M, 0.0);
  EXPECT_EQ(o.R, 1e-10);
  for (int K = 10; K <= 17; K++) {
    const star_rec r = evolve_to(remnant_star(K, 0.6, 0.0), 0.0, 2.0);
    EXPECT_EQ(r.dt, 1e50);
    EXPECT_EQ(r.L, 1e-50);
    EXPECT_EQ(r.Mc, 0.0);
    EXPECT_EQ(r.age, 0.0);
    EXPECT_EQ(r.Mpre, 0.0);
  }
}

TEST(StarEvol, NewRemnantNotUpdatedInSameCall) {
  reset_at_metallicity(0.02);
  // A star asking for its remnant: a helium white dwarf from a stripped giant.
  star_rec s = init_star(1.0, 1.0, 0.0);
  s.K = -1;
  s.Kprev = 3;
  s.M = 0.3;
  s.McHe = 0.3;
  s.M0 = 1.0;
  s.dMimp = -0.1;  // would add 0.1 Msun in this call
  s.MHeign = 0.35;
  const star_rec o = evolve_to(s, 0.0, 1.0);
  EXPECT_EQ(o.K, 10);
  EXPECT_NEAR(o.M, 0.3, 1e-12);
  EXPECT_EQ(o.tstar, 1.0);
  // The next call lets the imposed rate act and ignites it. The helium star lives on: its step
  // is the first of its helium main sequence, not a remnant's 1e50 Myr (and at most that
  // whole phase, however large delms).
  const star_rec p = evolve_to(o, 1.0, 2.0);
  EXPECT_EQ(p.K, 7);
  EXPECT_NEAR(p.M, 0.4, 1e-12);
  EXPECT_EQ(p.dt, delms * themsf(p.M));
  delms = 1e300;
  EXPECT_EQ(evolve_to(o, 1.0, 2.0).dt, themsf(p.M));
}

namespace {

// The fields star_evol writes back, all of them; Mqs, which star_evol_ptr does not keep, apart.
const struct { const char* name; double star_rec::*f; } written_d[] = {
    {"M", &star_rec::M},       {"M0", &star_rec::M0},   {"Mzams", &star_rec::Mzams}, {"age", &star_rec::age},
    {"tstar", &star_rec::tstar}, {"L", &star_rec::L},   {"R", &star_rec::R},         {"Mc", &star_rec::Mc},
    {"McHe", &star_rec::McHe}, {"Mco", &star_rec::Mco}, {"dt", &star_rec::dt},       {"Mpre", &star_rec::Mpre},
    {"age0", &star_rec::age0}, {"fb", &star_rec::fb},
};
const struct { const char* name; int star_rec::*f; } written_i[] = {
    {"K", &star_rec::K},   {"flaghg", &star_rec::flaghg}, {"Kprev", &star_rec::Kprev},
    {"fba", &star_rec::fba}, {"nsform", &star_rec::nsform}, {"flagqs", &star_rec::flagqs},
};

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The star p evolved by star_evol_ptr on its own fields, as a caller holding them apart would.
void step_ptr(star_rec& p, double t_from, int count_sn, int probe) {
  star_evol_ptr(p.K, p.M, p.M0, p.Mzams, p.age, p.tstar, p.L, p.R, p.Mc, p.McHe, p.Mco, p.flaghg, p.dt, p.Mpre,
                p.Kprev, p.age0, p.fb, p.fba, p.nsform, p.flagqs, p.dMimp, p.Mexpl, p.MHeign, t_from, count_sn,
                probe);
}

// First field in which the two results differ in any bit (Mqs not looked at); empty if none.
std::string first_difference(const star_rec& a, const star_rec& b) {
  char buf[160];
  for (const auto& d : written_d) {
    if (bits(a.*d.f) != bits(b.*d.f)) {
      std::snprintf(buf, sizeof buf, "%s: %.17g vs %.17g", d.name, a.*d.f, b.*d.f);
      return buf;
    }
  }
  for (const auto& d : written_i) {
    if (a.*d.f != b.*d.f) {
      std::snprintf(buf, sizeof buf, "%s: %d vs %d", d.name, a.*d.f, b.*d.f);
      return buf;
    }
  }
  return "";
}

int sn_total() {
  int n = 0;
  for (int i = 0; i < SN_BINS; i++) n += sn_stripped[i] + sn_envelope[i] + sn_direct[i];
  return n;
}

}  // namespace

// A star stepped to 15 Gyr by star_evol and, in lockstep from the same state, by
// star_evol_ptr: after every step, and after a derivative probe from every state, each field
// star_evol writes back is the same to the bit, and both counted the same supernovae. Each life
// must pass through the type it is chosen for. Remnants take steps of 20 Myr under their own
// imposed rate (an accretion), so white dwarfs, neutron stars and black holes change mass; the
// one difference of the two entries is Mqs, which only star_evol records when a neutron star
// becomes a quark star.
TEST(StarEvolPtr, WholeLivesMatchStarEvolFieldByField) {
  struct Case {
    const char* name;
    double M, Z;
    int wind;
    double Mcore;    // > 0: the bare helium core of a giant of mass M stripped to Mcore
    double dM_nuc;   // imposed rate before the remnant (Msun/Myr, positive = loss)
    double dM_rem;   // imposed rate on the remnant
    double Mexpl, MHeign;
    int QS;          // QS_flag, with QS_Mmaxns 2.0
    int visits;      // a type the life must reach
  };
  const Case cases[] = {
      {"1 Msun, Z 0.02: white dwarf accreting to its destruction mass", 1.0, 0.02, 1, 0, 0, -5e-3, 0.75, 100, 0, 15},
      {"0.8 Msun, Z 0.0001, second wind law", 0.8, 0.0001, 2, 0, 0, 0, 100, 100, 0, 11},
      {"2.5 Msun, Z 0.004, losing mass to a companion", 2.5, 0.004, 1, 0, 2e-4, 0, 100, 100, 0, 3},
      {"stripped 1 Msun giant: helium dwarf that ignites", 1.0, 0.02, 1, 0.3, 0, -5e-3, 100, 0.4, 0, 7},
      {"7 Msun, Z 0.001", 7.0, 0.001, 1, 0, 0, -5e-3, 100, 100, 0, 5},
      {"20 Msun, Z 0.02: neutron star to quark star to black hole", 20.0, 0.02, 1, 0, 0, -5e-3, 100, 100, 1, 14},
      {"20 Msun, Z 0.02 without quark stars", 20.0, 0.02, 1, 0, 0, -5e-3, 100, 100, 0, 13},
      {"60 Msun, Z 0.02: naked helium star", 60.0, 0.02, 1, 0, 0, -5e-3, 100, 100, 0, 8},
      {"60 Msun, Z 0.0001, second wind law", 60.0, 0.0001, 2, 0, 0, -5e-3, 100, 100, 0, 14},
  };
  constexpr double kEnd = 15000.0;
  constexpr double kRemnantStep = 20.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_at_metallicity(c.Z);
    WIND = c.wind;
    QS_flag = c.QS;
    QS_Mmaxns = 2.0;
    clear_sn_counters();
    star_rec s = init_star(c.M, Rzamsf(c.M), 0.0);
    if (c.Mcore > 0.0) {
      s.K = -1;
      s.Kprev = 3;
      s.M = s.McHe = c.Mcore;
    }
    s.Mexpl = c.Mexpl;
    s.MHeign = c.MHeign;
    s.Mqs = -7.0;  // an unset value that no conversion could give
    star_rec p = s;
    std::set<int> types;
    int conversions = 0, calls = 0;
    double Mqs_kept = -7.0;
    double t = 0.0;
    std::string fault;
    while (t < kEnd && fault.empty() && ++calls < 100000) {
      const int remnant = s.K >= 10 && s.K <= 17;
      s.dMimp = p.dMimp = remnant ? c.dM_rem : c.dM_nuc;
      s.tstar = p.tstar = std::min(t + (remnant ? kRemnantStep : s.dt), kEnd);
      // A probe from this state first, its results dropped as the overflow code drops them.
      star_rec sp = s, pp = p;
      sp = star_evol(sp, t, 0, 1);
      step_ptr(pp, t, 0, 1);
      fault = first_difference(sp, pp);
      if (!fault.empty()) fault = "probe: " + fault;

      const int n0 = sn_total();
      const star_rec before = s;
      s = star_evol(s, t, 1, 0);
      const int n1 = sn_total();
      step_ptr(p, t, 1, 0);
      const int n2 = sn_total();
      if (fault.empty()) fault = first_difference(s, p);
      if (fault.empty() && n2 - n1 != n1 - n0) fault = "supernovae counted differently";
      types.insert(s.K);
      if (s.flagqs != before.flagqs) {
        // The conversion: star_evol keeps the neutron-star mass that crossed QS_Mmaxns, from
        // which the quark-star mass follows.
        conversions++;
        Mqs_kept = s.Mqs;
        double x = s.Mqs;
        EXPECT_GT(s.Mqs, QS_Mmaxns);
        EXPECT_EQ(s.Mqs, s.M0);
        EXPECT_EQ(bits(ns2qsf(x)), bits(s.M));
      }
      // star_evol's Mqs changes only there; star_evol_ptr never touches it.
      if (fault.empty() && (bits(s.Mqs) != bits(Mqs_kept) || p.Mqs != -7.0)) fault = "Mqs";
      char buf[96];
      std::snprintf(buf, sizeof buf, " (call %d, t %.10g, K %d)", calls, t, before.K);
      if (!fault.empty()) fault += buf;
      t = s.tstar;
    }
    EXPECT_EQ(fault, "");
    EXPECT_GE(t, kEnd);
    EXPECT_TRUE(types.count(c.visits)) << "type " << c.visits << " not reached; last " << s.K;
    EXPECT_EQ(conversions, c.QS);
    EXPECT_EQ(s.flagqs, c.QS);
    EXPECT_EQ(p.Mqs, -7.0);
    EXPECT_EQ(s.Mqs == -7.0, c.QS == 0);
  }
}

// A star of a type without a stage comes back with its own values from both entries, so each
// field goes in and comes out of star_evol_ptr through its own parameter. Every field is given a
// value of its own, so a field read from or written to another's place shows.
TEST(StarEvolPtr, StagelessStarKeepsEveryFieldInItsPlace) {
  reset_at_metallicity(0.02);
  for (int K : {18, -10}) {
    star_rec s = init_star(5.0, 3.0, 0.0);
    double v = 1.5;
    for (const auto& d : written_d) s.*d.f = (v += 1.0);
    int n = 2;
    for (const auto& d : written_i) s.*d.f = (n += 3);
    s.K = K;
    s.tstar = 30.0;
    s.dMimp = 0.25;
    star_rec p = s;
    const star_rec o = star_evol(s, 20.0, 1, 0);
    step_ptr(p, 20.0, 1, 0);
    EXPECT_EQ(first_difference(o, p), "") << K;
    EXPECT_EQ(first_difference(s, p), "") << K;
  }
}
