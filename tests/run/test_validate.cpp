// Start-up parameter check: each bad value on its own is reported with its key, value and
// reason on the standard error and in the log; the defaults and edge values pass. Every
// double key refuses NaN, infinity and a value outside its range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "numerics/random.h"
#include "run/params.h"
#include "run/params_detail.h"
#include "run/validate.h"
#include "support/e2e.h"

TEST(Validate, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::function<void()> set;
    const char* message;  // nullptr: accepted
    bool prefix = false;  // the message is the start of the text (the reason comes from the samplers)
    const char* note = nullptr;  // accepted: the one log line that names the value's meaning
  };
  const Case cases[] = {
      {[] {}, nullptr},
      {[] { ZZ = 0.0001; }, nullptr},
      {[] { ZZ = 0; }, "ZZ = 0: the metallicity must be from 0.0001 to 0.06"},
      {[] { ZZ = -0.02; }, "ZZ = -0.02: the metallicity must be from 0.0001 to 0.06"},
      {[nan] { ZZ = nan; }, "ZZ = nan: the metallicity must be from 0.0001 to 0.06"},
      // Far below the fits' range the masses and radii of the records turn NaN.
      {[] { ZZ = 2e-5; }, "ZZ = 2e-5: the metallicity must be from 0.0001 to 0.06"},
      {[] { ZZ = 1e-300; }, "ZZ = 1e-300: the metallicity must be from 0.0001 to 0.06"},
      // From about 0.063 on the zero-age radius fit has poles at about 1 Msun: radii below 0
      // and of thousands of Rsun, and values that are not numbers after them.
      {[] { ZZ = 0.06; }, nullptr, false, "ZZ 0.06: above the metallicities the stellar fits are made for (0.0001 to 0.03)"},
      {[] { ZZ = 0.07; }, "ZZ = 0.07: the metallicity must be from 0.0001 to 0.06"},
      {[] { ZZ = 0.1; }, "ZZ = 0.1: the metallicity must be from 0.0001 to 0.06"},
      {[] { remnant_choice = 0; }, nullptr},
      {[] { remnant_choice = 8; }, nullptr},
      {[] { remnant_choice = 9; }, "REMNANT = 9: the remnant-mass prescription must be 0 to 8"},
      {[] { remnant_choice = -1; }, "REMNANT = -1: the remnant-mass prescription must be 0 to 8"},
      {[] { delms = 0; }, "delms = 0: a time-step fraction must be a finite number not below 0.0001"},
      {[] { delhg = -1; }, "delhg = -1: a time-step fraction must be a finite number not below 0.0001"},
      {[nan] { delrg = nan; }, "delrg = nan: a time-step fraction must be from 0.0001 to 1"},
      {[] { delhe = 0; }, "delhe = 0: a time-step fraction must be a finite number not below 0.0001"},
      {[] { delag = 0; }, "delag = 0: a time-step fraction must be from 0.0001 to 1"},
      // Finer steps only cost time: a convergence study runs.
      {[] {
         delms = delhg = delrg = delhe = delag = 0.0001;
         maxdM = maxdR = 0.0001;
       },
       nullptr},
      // A step fraction above 1 of the main sequence is cut at the phase's end; one above 1 of
      // the giant branch passes the end of its fits.
      {[] { delms = 1e6; }, nullptr},
      {[] { delrg = 1.01; }, "delrg = 1.01: a time-step fraction must be from 0.0001 to 1"},
      {[] { maxdM = 0; }, "maxdM = 0: a mass-loss fraction must be from 0.0001 to 0.9"},
      // With the other step keys at their bounds, a sub-step above 0.9 may take nearly a star's
      // whole mass (values that are not numbers at 0.999), and one of 1 all of it (masses that
      // are not numbers).
      {[] { maxdM = 1; }, "maxdM = 1: a mass-loss fraction must be from 0.0001 to 0.9"},
      {[] { maxdM = 0.95; }, "maxdM = 0.95: a mass-loss fraction must be from 0.0001 to 0.9"},
      // Above 1 the limit no longer keeps a sub-step's radius above 0; at 1e300, with the other
      // step keys at their bounds, radii past 1e5 Rsun.
      {[] { maxdR = 1.01; }, "maxdR = 1.01: a relative radius change must be from 0.0001 to 1"},
      // Every step key at its bound at once stays possible.
      {[] {
         maxdM = 0.9;
         delms = delhg = delhe = 1e300;
         delrg = delag = maxdR = 1;
       },
       nullptr},
      {[] { BINARY = 0; }, nullptr},
      {[] { BINARY = 2; }, "BINARY = 2: the choice of binaries or single stars must be 0 or 1"},
      {[] { BINARY = -1; }, "BINARY = -1: the choice of binaries or single stars must be 0 or 1"},
      {[] { Mmina = 150; }, "Mmina = 150: the smallest primary mass (Msun) must be below Mmaxa (150)"},
      {[] { Mmina = 130; }, nullptr},
      // Narrow mass studies whose drawing costs about as much as evolving a slow system (about
      // 7.5e6, 4.4e6 and 1.6e6 draws a system, at some 42 ns a draw) run.
      {[] { Mmina = 149.9; }, nullptr},
      {[] {
         Mmina = 50;
         Mmaxa = 50.5;
         Mminb = 49;
       },
       nullptr},
      {[] {
         Mmina = 140;
         Mminb = 139;
       },
       nullptr},
      // Mass limits each legal on its own that leave the rejection loops of the drawing almost
      // no room (about 2e8, 2.3e8 and 1.5e8 draws a system: seconds of drawing per system).
      {[] { Mminb = 149; },
       "the mass limits Mmina = 5, Mmaxa = 150, Mminb = 149 and Sal = -2.3 leave the mass drawing of SS 1 almost no "
       "room: a system needs about 2e+08 draws, more than 1e+08"},
      {[] { Sal = -10; }, "the mass limits Mmina = 5, Mmaxa = 150, Mminb = 3 and Sal = -10 leave ", true},
      {[] {
         BINARY = 0;
         Mmina = 149.99;
       },
       "the mass limits Mmina = 149.99, Mmaxa = 150 and Sal = -2.3 leave the mass function almost no room", true},
      {[] {
         Sal = -10;
         Mmina = 0.08;
         Mminb = 0;
       },
       nullptr},
      {[nan] { Mmina = nan; }, "Mmina = nan: the smallest primary mass (Msun) must be a finite number not below 0.0799999999"},
      {[] { Sal = -1; }, "Sal = -1: a slope of -1 has no power-law normalisation"},
      {[] { Sal = -1.0001; }, nullptr},
      // The refused value is printed to its last digit, not rounded into the value it is not.
      {[] { Sal = -1 + 1e-12; }, "Sal = -0.999999999999: a slope of -1 has no power-law normalisation"},
      {[] {
         Mmina = 0.5;
         Mmaxa = 0.9;
       },
       "Mmaxa = 0.9: the largest primary mass (Msun) must be from 1.0000000001 to 200"},
      // The mass drawing calls every draw below 1.0000000001 an error.
      {[] {
         Mmina = 0.5;
         Mmaxa = 1;
         Mminb = 0.5;
       },
       "Mmaxa = 1: the largest primary mass (Msun) must be from 1.0000000001 to 200"},
      {[] {
         Mmina = 0.5;
         Mmaxa = 1.0000000001;
         Mminb = 0.5;
       },
       nullptr},
      // Above 200 Msun the fits swell stars past every radius a default population reaches.
      {[] {
         Mmina = 1200;
         Mmaxa = 2000;
         Mminb = 1000;
       },
       "Mmaxa = 2000: the largest primary mass (Msun) must be from 1.0000000001 to 200"},
      {[] {
         Mmina = 150;
         Mmaxa = 200;
         Mminb = 100;
       },
       nullptr},
      {[] { Sal = 50; }, nullptr},
      // A slope whose mass function overflows: no count of draws, and the message says so.
      {[] { Sal = 1e308; },
       "the mass limits Mmina = 5, Mmaxa = 150, Mminb = 3 and Sal = 1e308 leave the mass drawing of SS 1 "
       "almost no room: a system needs more draws than can be counted, more than 1e+08"},
      // A steep slope that leaves no mass above Mmina (its tail underflows to -0) used to be
      // taken: the drawing never ended.
      {[] {
         BINARY = 0;
         Sal = -1e300;
       },
       "the mass limits Mmina = 5, Mmaxa = 150 and Sal = -1e300 leave the mass function almost no room: "
       "a system needs more draws than can be counted, more than 1e+08"},
      // Checks of the drawing parameters report through the samplers' own reason.
      {[] { SS = 7; }, "SS = 7: ", true},
      {[] { SS = -1; }, "SS = -1: ", true},
      {[] {
         SS = 1;
         Mminb = 150;
       },
       "Mminb = 150: ", true},
      {[] {
         BINARY = 0;
         SS = 7;
       },
       nullptr},
      // A separation factor only set 0 draws with.
      {[] { famin = 0; }, nullptr},
      {[nan] { famin = nan; }, nullptr},
      {[] {
         SS = 0;
         famin = 0;
       },
       "famin = 0: famin must be a finite number above 0 with SS 0"},
      {[] {
         SS = 0;
         famin = std::numeric_limits<double>::infinity();
       },
       "famin = inf: famin must be a finite number above 0 with SS 0"},
      // Integers outside a key's models that the physics gives a meaning: taken, and named.
      {[] { kick = 0; }, nullptr, false, "kick 0: no natal kick (the models are 1 to 9)"},
      {[] { BHSPIN = -3; }, nullptr, false,
       "BHSPIN -3: no natal spin and no spin-up, as 0 (the models are 1 to 4 and 10)"},
      {[] { WindRLOF = 2; }, nullptr, false, "WindRLOF 2: off, as 0 (the switch is on only at 1)"},
      {[] { OUTPUT = -1; }, nullptr, false,
       "OUTPUT -1: no records of an output mode (the modes are 0, 1, 3, 5 to 9, 501, 601 and 901 to 904)"},
      {[] { Sigma3 = 0.0005; }, nullptr, false,
       "Sigma3 0.0005: no Maxwellian kick (a dispersion below 0.001 in size gives none)"},
      {[] { Sigma3 = 0; }, nullptr},
      // Values beyond a threshold no quantity reaches act as the threshold, and are named.
      {[] { DDIcrit1 = -1; }, nullptr, false, "DDIcrit1 -1: as 0 (values below 0 act as 0)"},
      {[] {
         OUTPUT = 6;
         Lxcrit1 = std::numeric_limits<double>::infinity();
       },
       nullptr, false, "Lxcrit1 inf: as the largest number (infinity acts as it)"},
      {[] {
         kick = 1;
         Divide = 3;
       },
       nullptr, false, "Divide 3: as 1 (values above 1 act as 1)"},
      // Below 0 only a draw of exactly 0 still picks Sigma1 at Divide 0: the value stands.
      {[] {
         kick = 1;
         Divide = -2;
       },
       nullptr},
      {[] {
         kick = 2;
         Sigma1 = -90;
       },
       nullptr, false, "Sigma1 -90: kicks of dispersion 90 km/s, each reversed (a negative dispersion flips every component)"},
      {[] { ZZ = 0.05; }, nullptr, false, "ZZ 0.05: above the metallicities the stellar fits are made for (0.0001 to 0.03)"},
      {[] { BHSPIN = 5; }, "BHSPIN = 5: the natal black-hole spin model must be 0 to 4 or 10, or below 0"},
      // An infinity is taken by a threshold that values are only compared with: as the largest
      // (or the lowest) number.
      {[] { DDIcrit3 = std::numeric_limits<double>::infinity(); }, nullptr, false,
       "DDIcrit3 inf: as the largest number (infinity acts as it)"},
      {[] {
         kickback = 1;
         kickback1 = std::numeric_limits<double>::infinity();
       },
       nullptr, false, "kickback1 inf: as the largest number (infinity acts as it)"},
      {[] {
         kick = 3;
         Divide = -std::numeric_limits<double>::infinity();
       },
       nullptr, false, "Divide -inf: as the lowest number (-infinity acts as it)"},
      {[] { Mmaxns = std::numeric_limits<double>::infinity(); }, nullptr, false,
       "Mmaxns inf: as the largest number (infinity acts as it)"},
      // Where it is computed with, it is refused.
      {[] { MCh = std::numeric_limits<double>::infinity(); },
       "MCh = inf: the Chandrasekhar mass (Msun) must be above 0 and at most 1e15"},
      // A white dwarf's radius grows as the cube root of the Chandrasekhar mass.
      {[] { MCh = 1e15; }, nullptr},
      {[] { MCh = 2e15; }, "MCh = 2e15: the Chandrasekhar mass (Msun) must be above 0 and at most 1e15"},
      // A NaN is no number: it is not told to be other than infinity.
      {[nan] { Mminb = nan; }, "Mminb = nan: the smallest secondary mass (Msun) must be a number"},
      {[] { Cd = 0.5; }, "Cd = 0.5: the drag constant must be a finite number not below 1"},
      // The energy treatment uses the product of the efficiency and the binding-energy multiplier.
      {[] {
         Alfa = 1e-13;
         golambda = 10;
       },
       nullptr},
      {[] {
         Alfa = 1e-6;
         golambda = 1e-7;
       },
       "Alfa = 1e-6: the common-envelope efficiency times golambda (1e-7) must be at least 1e-12"},
      {[] {
         Alfa = 1e-12;
         golambda = 1e-12;
       },
       "Alfa = 1e-12: the common-envelope efficiency times golambda (1e-12) must be at least 1e-12"},
      {[] { golambda = 0; }, "golambda = 0: the binding-energy multiplier must be a finite number above 0"},
      // Common-envelope treatments outside 1 to 3: the stripped-giant rule alone.
      {[] { CE = 0; }, nullptr, false,
       "CE 0: in a common envelope only the stripped-giant rule acts: the giants take the types of their cores, "
       "masses and separation stay (1 is the energy treatment, 2 and 3 the angular-momentum one)"},
      {[] {
         CE = 2;
         Gamma = -1e70;
       },
       nullptr},
      {[] {
         CE = 3;
         Gamma = -1e71;
       },
       "Gamma = -1e71: a specific angular momentum of lost mass must be a finite number not below -1e70"},
      // Keys only "calculateMass" reads.
      {[nan] { Mmaxb = nan; }, nullptr},
      {[] { BINARY_FRACTION = 7; }, nullptr},
  };
  for (const Case& c : cases) {
    scoped_workdir w("validate");
    set_defaults();
    c.set();
    testing::internal::CaptureStderr();
    const int r = validate_params(RUN_POPULATION);
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> msgs = log_messages(w.log());
    msgs.erase(msgs.begin());  // "default values set"
    if (c.message == nullptr) {
      EXPECT_EQ(r, 0) << err;
      EXPECT_EQ(err, "");
      if (c.note == nullptr) {
        EXPECT_TRUE(msgs.empty()) << msgs.front();
      } else {
        EXPECT_EQ(msgs, std::vector<std::string>{c.note});
      }
    } else {
      const std::string want = std::string("invalid parameter: ") + c.message;
      EXPECT_EQ(r, 1) << want;
      if (c.prefix) {
        EXPECT_EQ(err.rfind(want, 0), 0u) << err;
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0] + "\n", err);
      } else {
        EXPECT_EQ(err, want + "\n");
        EXPECT_EQ(msgs, std::vector<std::string>{want});
      }
    }
  }
  set_defaults();
}

namespace {

// Range of one double key: a value just outside each bound it has (NaN: no such bound) and
// the bounds themselves, which are legal.
struct KeyRange {
  const char* key;
  double* p;
  double below, above;  // refused
  double lo, hi;        // accepted
  std::function<void()> reads = nullptr;  // a configuration that reads the key (the defaults do else)
  int infinities = 0;                     // the infinities taken (as a bound that takes them)
};
enum { TAKES_MINUS_INF = 1, TAKES_INF = 2 };

}  // namespace

TEST(Validate, EveryDoubleKey) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const KeyRange keys[] = {
      {"ZZ", &ZZ, 9.99e-5, 0.06001, 1e-4, 0.06},
      // The mass bounds as legal as the default limits of the others allow (the mass limits).
      {"Sal", &Sal, none, none, -6, 50},
      {"Mmina", &Mmina, 0.07999999989, none, 0.0799999999, 130},
      {"Mmaxa", &Mmaxa, 1.0000000000999, 200.0001, 6, 200},
      {"Mminb", &Mminb, none, none, -1, 130, nullptr, TAKES_MINUS_INF},
      {"hub_val", &hub_val, none, 1.0001e6, -5, 1e6, nullptr, TAKES_MINUS_INF},
      {"WIND1", &WIND1, -0.01, 2000.01, 0, 2000},
      {"WIND2", &WIND2, -0.01, 1.0001e8, 0, 1e8},
      {"Divide", &Divide, none, none, -1e300, 1e300, [] { kick = 1; }, TAKES_MINUS_INF | TAKES_INF},
      {"Sigma1", &Sigma1, -5000.000001, 5000.000001, -5000, 5000, [] { kick = 2; }},
      {"Sigma2", &Sigma2, -5000.000001, 5000.000001, -5000, 5000, [] { kick = 3; }},
      {"Sigma3", &Sigma3, -0.001, 5000.000001, -0.00099999, 5000},
      {"kickback0", &kickback0, none, none, -1e300, 1e300, [] { kickback = 1; }, TAKES_MINUS_INF | TAKES_INF},
      {"kickback1", &kickback1, none, none, -1e300, 1e300, [] { kickback = 1; }, TAKES_MINUS_INF | TAKES_INF},
      {"kickback2", &kickback2, none, none, -1e300, 1e300, [] { kickback = 1; }, TAKES_MINUS_INF | TAKES_INF},
      {"MCh", &MCh, 0, 1.0001e15, 1e-3, 1e15},
      {"Mmaxns", &Mmaxns, 0, none, 1e-3, 1e300, nullptr, TAKES_INF},
      {"aspin_init", &aspin_init, -0.01, 1.01, 0, 1, [] { BHSPIN = 1; }},
      {"Gamma", &Gamma, -1.0001e70, none, -1e70, 1e300, [] { CE = 2; }},
      {"Alfa", &Alfa, 0, none, 1e-12, 1e300},
      {"Beta", &Beta, none, none, -1e300, 1e300},
      {"Fa", &Fa, -0.01, 1.01, 0, 1},
      {"Cd", &Cd, 0.99, none, 1, 1e300},
      {"golambda", &golambda, 0, none, 1e-12, 1e300},
      {"DDIcrit1", &DDIcrit1, none, none, -1e300, 1e300, nullptr, TAKES_MINUS_INF | TAKES_INF},
      {"DDIcrit2", &DDIcrit2, none, none, -1e300, 1e300, nullptr, TAKES_MINUS_INF | TAKES_INF},
      {"DDIcrit3", &DDIcrit3, none, none, -1e300, 1e300, nullptr, TAKES_MINUS_INF | TAKES_INF},
      {"delms", &delms, 0.000099, none, 0.0001, 1e300},
      {"delhg", &delhg, 0.000099, none, 0.0001, 1e300},
      {"delrg", &delrg, 0.000099, 1.01, 0.0001, 1},
      {"delhe", &delhe, 0.000099, none, 0.0001, 1e300},
      {"delag", &delag, 0.000099, 1.01, 0.0001, 1},
      {"maxdM", &maxdM, 0.000099, 0.900001, 0.0001, 0.9},
      {"maxdR", &maxdR, 0.000099, 1.000001, 0.0001, 1},
      {"QS_Mmaxns", &QS_Mmaxns, 0, none, 1e-3, 1e300, [] { QS_flag = 1; }, TAKES_INF},
      {"Lxcrit1", &Lxcrit1, none, none, -1e300, 1e300, [] { OUTPUT = 6; }, TAKES_MINUS_INF | TAKES_INF},
      {"Lxcrit2", &Lxcrit2, none, none, -1e300, 1e300, [] { OUTPUT = 1; }, TAKES_MINUS_INF | TAKES_INF},
      {"f_ill", &f_ill, -0.01, none, 0, 1e300},
  };
  // The two doubles checked only where they are read (famin with SS 0, Mmaxb in
  // "calculateMass") have their cases in the tables above and below.
  int doubles = 2;
  for (const char* k : {"ZZ", "Sal", "Mmina", "Mmaxa", "Mminb", "hub_val", "WIND1", "WIND2",
                        "Divide", "Sigma1", "Sigma2", "Sigma3", "kickback0", "kickback1", "kickback2", "MCh",
                        "Mmaxns", "aspin_init", "Gamma", "Alfa", "Beta", "Fa", "Cd", "golambda", "DDIcrit1",
                        "DDIcrit2", "DDIcrit3", "delms", "delhg", "delrg", "delhe", "delag", "maxdM", "maxdR",
                        "QS_Mmaxns", "Lxcrit1", "Lxcrit2", "f_ill"}) {
    ++doubles;
    bool listed = false;
    for (const KeyRange& r : keys) listed |= std::string(r.key) == k;
    EXPECT_TRUE(listed) << k;
  }
  EXPECT_EQ(doubles, 40);  // 61 keys: "idum", 20 integer keys, 40 doubles
  for (const KeyRange& r : keys) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, r.below, r.above};
    for (int i = 0; i < 5; ++i) {
      const double v = bad[i];
      if (i >= 3 && std::isnan(v)) continue;  // no bound on that side
      if ((i == 1 && (r.infinities & TAKES_INF)) || (i == 2 && (r.infinities & TAKES_MINUS_INF))) continue;
      SCOPED_TRACE(std::string(r.key) + " = " + std::to_string(v));
      scoped_workdir w("validate");
      set_defaults();
      if (r.reads) r.reads();
      *r.p = v;
      testing::internal::CaptureStderr();
      const int res = validate_params(RUN_POPULATION);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(res, 1);
      const std::string want = std::string("invalid parameter: ") + r.key + " = " + param_text(r.key) + ": ";
      EXPECT_EQ(err.rfind(want, 0), 0u) << err;
    }
    for (double v : {r.lo, r.hi, (r.infinities & TAKES_INF) ? inf : r.hi, (r.infinities & TAKES_MINUS_INF) ? -inf : r.lo}) {
      SCOPED_TRACE(std::string(r.key) + " = " + std::to_string(v));
      scoped_workdir w("validate");
      set_defaults();
      if (r.reads) r.reads();
      *r.p = v;
      testing::internal::CaptureStderr();
      EXPECT_EQ(validate_params(RUN_POPULATION), 0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
  }
  set_defaults();
}

TEST(Validate, CountedMassRanges) {
  struct Case {
    double* p;
    double v;
    const char* message;  // nullptr: accepted
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {&Mmina, 0, nullptr},
      {&Mmaxb, 1e300, nullptr},
      {&Mmaxb, nan, "invalid parameter: Mmaxb = nan: a mass range to count must be a finite number not below 0\n"},
      {&Mmina, -1, "invalid parameter: Mmina = -1: a mass range to count must be a finite number not below 0\n"},
      {&Mmaxa, std::numeric_limits<double>::infinity(),
       "invalid parameter: Mmaxa = inf: a mass range to count must be a finite number not below 0\n"},
  };
  for (const Case& c : cases) {
    scoped_workdir w("validate");
    set_defaults();
    *c.p = c.v;
    testing::internal::CaptureStderr();
    const int r = validate_count_ranges();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.message == nullptr ? 0 : 1);
    EXPECT_EQ(err, c.message == nullptr ? "" : c.message);
  }
  set_defaults();
}

// Integer keys read from "param.in": a value outside the values the key's model knows, one that
// is not a number where 0 is not legal, and one beyond 32 bits are refused with the value as
// the file gives it; every value of the key's legal set passes.
TEST(Validate, IntegerKeysAsRead) {
  struct Case {
    const char* file;
    const char* message;         // nullptr: accepted
    const char* note = nullptr;  // accepted: the log line that names the value's meaning
  };
  const Case cases[] = {
      {"SET num_tested 1\nSET num_tested 2147483647\n", nullptr},
      {"SET num_tested 0\n", nullptr, "num_tested 0: a run of no systems (a population run evolves num_tested systems; calculateMass stops after its first pass)"},
      {"SET num_tested -5\n", nullptr, "num_tested -5: a run of no systems (a population run evolves num_tested systems; calculateMass stops after its first pass)"},
      {"SET num_tested many\n", nullptr, "num_tested many: a run of no systems (a population run evolves num_tested systems; calculateMass stops after its first pass)"},
      // atoi wrapped 4294967297 into 1, a legal run of one system. A value beyond 32 bits is
      // told that it does not fit, not that it lies outside the key's values.
      {"SET num_tested 4294967297\n",
       "num_tested = 4294967297: the value does not fit into a 32-bit integer (the number of systems must be 1 to "
       "2147483647, or below 1)"},
      {"SET num_tested 3000000000\n",
       "num_tested = 3000000000: the value does not fit into a 32-bit integer (the number of systems must be 1 to "
       "2147483647, or below 1)"},
      {"SET num_tested 99999999999999999999\n",
       "num_tested = 99999999999999999999: the value does not fit into a 32-bit integer (the number of systems must "
       "be 1 to 2147483647, or below 1)"},
      {"SET OUTPUT 0\nSET OUTPUT 1\nSET OUTPUT 3\nSET OUTPUT 5\nSET OUTPUT 9\nSET OUTPUT 501\nSET OUTPUT 601\n"
       "SET OUTPUT 901\nSET OUTPUT 904\n",
       nullptr},
      // Output modes, kick models, spin models and switches outside those the physics knows
      // but to which it gives a meaning: taken with it, named by the value as read.
      {"SET OUTPUT 2\nSET OUTPUT 4\nSET OUTPUT 905x\n", nullptr,
       "OUTPUT 905x: no records of an output mode (the modes are 0, 1, 3, 5 to 9, 501, 601 and 901 to 904)"},
      {"SET kick 1\nSET kick 4\nSET kick 9\n", nullptr},
      {"SET kick 99\n", nullptr, "kick 99: no natal kick (the models are 1 to 9)"},
      {"SET kick 0\n", nullptr, "kick 0: no natal kick (the models are 1 to 9)"},
      {"SET CE 3\nSET MB 1\nSET XEdd 1\nSET chlambda 0\nSET chlambda 3\nSET kickback 1\n", nullptr},
      // Common-envelope treatments outside 1 to 3: the stripped-giant rule alone, named.
      {"SET CE 4\n", nullptr,
       "CE 4: in a common envelope only the stripped-giant rule acts: the giants take the types of their cores, masses "
       "and separation stay (1 is the energy treatment, 2 and 3 the angular-momentum one)"},
      // No meaning (REMNANT), or called an error by the physics (MB, XEdd, chlambda).
      {"SET MB 0\n", "MB = 0: the magnetic-braking law must be 1, 2 or 3"},
      {"SET XEdd 3\n", "XEdd = 3: the Eddington-limit treatment must be 1 or 2"},
      {"SET chlambda 4\n", "chlambda = 4: the binding-energy choice must be 0 to 3"},
      {"SET kickback 2\n", nullptr, "kickback 2: no fallback-type override (the override modes are 0 and 1)"},
      {"SET BHSPIN 0\nSET BHSPIN 10\n", nullptr},
      {"SET BHSPIN -1\n", nullptr, "BHSPIN -1: no natal spin and no spin-up, as 0 (the models are 1 to 4 and 10)"},
      // A spin model above 0 that none is would spin up holes whose natal spin was never set.
      {"SET BHSPIN 5\n", "BHSPIN = 5: the natal black-hole spin model must be 0 to 4 or 10, or below 0"},
      {"SET MERGERS 2\n", nullptr, "MERGERS 2: off, as 0 (the switch is on only at 1)"},
      {"SET AtmoRLOF 3\n", nullptr, "AtmoRLOF 3: off, as 0 (the switch is on only at 1)"},
      {"SET AtmoRLOF 0\nSET WindRLOF 7\n", nullptr, "WindRLOF 7: off, as 0 (the switch is on only at 1)"},
      {"SET WIND 0\nSET WIND 17\n", nullptr, "WIND 17: the second prescription, as 2 (1 is the first)"},
      // Integers beyond 32 bits have no value a key could take.
      {"SET WIND 2147483648\n",
       "WIND = 2147483648: the value does not fit into a 32-bit integer (the wind prescription must be an integer from "
       "-2147483648 to 2147483647)"},
      {"SET kick -99999999999999999999\n",
       "kick = -99999999999999999999: the value does not fit into a 32-bit integer (the natal-kick model must be an "
       "integer from -2147483648 to 2147483647)"},
      {"SET CE 2\nSET chlambda 4294967296\n", nullptr},  // not read under CE 2
      {"SET REMNANT 9.5\n", "REMNANT = 9.5: the remnant-mass prescription must be 0 to 8"},
      // Doubles print as read too: 1000001 is not the bound 1e6.
      {"SET hub_val 1000001\n", "hub_val = 1000001: the evolution time (Myr) must be a number at most 1e6"},
      {"SET ZZ 0.0600000001\n", "ZZ = 0.0600000001: the metallicity must be from 0.0001 to 0.06"},
      {"SET Mminb nan\n", "Mminb = nan: the smallest secondary mass (Msun) must be a number"},
      {"SET DDIcrit2 inf\n", nullptr, "DDIcrit2 inf: as the largest number (infinity acts as it)"},
      // A limit of the mass drawing is named as the file gives it, not rounded into the value
      // beside it.
      {"SET Mmina 5\nSET Mmaxa 5.0000001\n",
       "the mass limits Mmina = 5, Mmaxa = 5.0000001, Mminb = 3 and Sal = -2.3 leave the mass drawing of SS 1 almost "
       "no room: a system needs about 6.7e+09 draws, more than 1e+08"},
      // The product of Alfa and golambda names the key the file sets.
      {"SET golambda 1e-13\n",
       "golambda = 1e-13: the binding-energy multiplier times Alfa (1) must be at least 1e-12"},
      {"SET Alfa 0.1\nSET golambda 1e-12\n",
       "Alfa = 0.1: the common-envelope efficiency times golambda (1e-12) must be at least 1e-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    scoped_workdir w("validate");
    write_file(w.dir, "param.in", c.file);
    set_defaults();
    ASSERT_EQ(read_param(), 0);
    testing::internal::CaptureStderr();
    const int r = validate_params(RUN_POPULATION);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message == nullptr) {
      EXPECT_EQ(r, 0) << err;
      std::vector<std::string> msgs = log_messages(w.log());
      std::vector<std::string> notes;
      for (const std::string& m : msgs)
        if (m.find(": ") != std::string::npos && m.rfind("PARAMIN", 0) != 0) notes.push_back(m);
      EXPECT_EQ(notes, c.note == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(err, std::string("invalid parameter: ") + c.message + "\n");
    }
  }
  set_defaults();
}

// A run judges only the keys it reads under its configuration and mode: a value of a key it
// never reads is no reason to refuse it (calculateMass refused a step fraction, a run of set 2
// the companion mass of the other sets).
TEST(Validate, OnlyTheKeysARunReads) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    run_kind kind;
    std::function<void()> set;
    const char* refused;  // nullptr: taken
  };
  const Case cases[] = {
      {"calculateMass and a step fraction", RUN_COUNT, [] { delms = 0; }, nullptr},
      {"calculateMass and the wind multiplier", RUN_COUNT, [nan] { WIND2 = nan; }, nullptr},
      {"calculateMass and the metallicity", RUN_COUNT, [] { ZZ = 0; }, "ZZ = 0: "},
      {"a population and a step fraction", RUN_POPULATION, [] { delms = 0; }, "delms = 0: "},
      {"set 2 and the companion mass", RUN_POPULATION, [nan] { SS = 2; Mminb = nan; }, nullptr},
      {"set 1 and the companion mass", RUN_POPULATION, [nan] { SS = 1; Mminb = nan; }, "Mminb = nan: "},
      {"set 3 and the primary masses", RUN_POPULATION, [] { SS = 3; Mmina = 200; Sal = -1; }, nullptr},
      {"pairs of single stars and the primary masses", RUN_POPULATION, [] { BINARY = 0; Mmina = 200; },
       "Mmina = 200: "},
      {"four arguments and the mass limits", RUN_FOUR, [nan] { Mmina = nan; Sal = -1; Mminb = nan; }, nullptr},
      {"four arguments and a set outside 0 to 6", RUN_FOUR, [] { SS = 7; }, "SS = 7: "},
      {"a re-run and the number of systems", RUN_RERUN, [] { num_tested = 0; }, nullptr},
      {"no Maxwellian model and its dispersion", RUN_POPULATION, [] { kick = 4; Sigma3 = 1e6; }, nullptr},
      {"a Maxwellian model and its dispersion", RUN_POPULATION, [] { kick = 8; Sigma3 = 1e6; }, "Sigma3 = 1e6: "},
      {"spin model 4 and the spin of model 1", RUN_POPULATION, [] { aspin_init = 2; }, nullptr},
      {"spin model 1 and its spin", RUN_POPULATION, [] { BHSPIN = 1; aspin_init = 2; }, "aspin_init = 2: "},
      {"no quark stars and their mass", RUN_POPULATION, [nan] { QS_Mmaxns = nan; }, nullptr},
      {"quark stars and their mass", RUN_POPULATION, [nan] { QS_flag = 1; QS_Mmaxns = nan; }, "QS_Mmaxns = nan: "},
      {"the wind-fed threshold without wind lines", RUN_POPULATION, [nan] { OUTPUT = 6; Lxcrit2 = nan; }, nullptr},
      {"the wind-fed threshold with wind lines", RUN_POPULATION, [nan] { OUTPUT = 1; Lxcrit2 = nan; },
       "Lxcrit2 = nan: "},
      // The energy treatment of common envelopes alone reads the efficiency, the binding energy
      // and the drag of the inspiral; the angular-momentum one alone reads Gamma.
      {"the energy treatment and Gamma", RUN_POPULATION, [] { Gamma = -1e300; }, nullptr},
      {"the angular-momentum treatment and Gamma", RUN_POPULATION, [] { CE = 3; Gamma = -1e300; }, "Gamma = -1e300: "},
      {"the angular-momentum treatment and the energy keys", RUN_POPULATION,
       [nan] { CE = 2; Alfa = 0; golambda = nan; chlambda = 9; Cd = 0; }, nullptr},
      {"the energy treatment and the drag", RUN_POPULATION, [] { Cd = 0; }, "Cd = 0: "},
      {"the energy treatment and the product", RUN_POPULATION, [] { Alfa = 1e-7; golambda = 1e-7; }, "Alfa = 1e-7: "},
      {"the stripped-giant rule alone and every envelope key", RUN_POPULATION,
       [] { CE = -3; Gamma = -1e300; Alfa = -1; chlambda = -5; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("validate");
    set_defaults();
    c.set();
    testing::internal::CaptureStderr();
    const int r = validate_params(c.kind);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.refused == nullptr ? 0 : 1);
    if (c.refused != nullptr) {
      EXPECT_EQ(err.rfind(std::string("invalid parameter: ") + c.refused, 0), 0u) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
  set_defaults();
}

// The seed's own refusal names the value as the file gives it, and says so of one that does not
// fit into 32 bits (it used to show the nearest 32-bit value, 2147483647 for 2147483648).
TEST(Validate, SeedRefusalSaysWhatTheFileGives) {
  struct Case {
    const char* file;
    const char* want;
  };
  const Case cases[] = {
      {"SET idum 0\n", "invalid parameter: idum = 0: the seed must be from -1000000 to -1\n"},
      {"SET idum -1000001\n", "invalid parameter: idum = -1000001: the seed must be from -1000000 to -1\n"},
      {"SET idum 2147483648\n",
       "invalid parameter: idum = 2147483648: the value does not fit into a 32-bit integer (the seed must be from "
       "-1000000 to -1)\n"},
      {"SET idum -99999999999\n",
       "invalid parameter: idum = -99999999999: the value does not fit into a 32-bit integer (the seed must be from "
       "-1000000 to -1)\n"},
      {"SET idum 5x\n", "invalid parameter: idum = 5x: the seed must be from -1000000 to -1\n"},
  };
  const int saved = idum;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    scoped_workdir w("validate");
    write_file(w.dir, "param.in", c.file);
    set_defaults();
    ASSERT_EQ(read_param(), 0);
    EXPECT_EQ(seed_refusal(), c.want);
  }
  idum = saved;
  set_defaults();
}
