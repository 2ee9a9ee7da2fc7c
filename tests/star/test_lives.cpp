// Whole lives of single stars from 0.1 to 150 Msun at six metallicities, evolved with
// star_evol in the steps the star suggests up to 15 Gyr, with each wind prescription and with
// winds off: finite values, allowed type changes only, no mass gain, the phase clocks of a
// constant-mass star agreeing with tmsf, tbgbf and theif, and the remnant its mass implies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/evolve.h"
#include "star/giant.h"
#include "star/mainseq.h"
#include "star/zconst.h"
#include "support/fixtures.h"

namespace {

constexpr double kTend = 15000.0;
const double kZ[] = {0.0001, 0.001, 0.004, 0.01, 0.02, 0.03};
const double kM[] = {0.08, 0.1, 0.3, 0.6, 0.8, 0.9, 1.0, 1.2, 1.5, 1.8, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0,
                     9.0, 10.0, 11.0, 12.0, 14.0, 16.0, 20.0, 25.0, 30.0, 40.0, 50.0, 60.0, 80.0, 100.0, 120.0, 150.0};

// Masses that end in a core collapse, where the remnant prescriptions differ.
const std::vector<double> kMcollapse = {7.0, 9.0, 12.0, 16.0, 20.0, 25.0, 30.0, 40.0, 60.0, 80.0, 100.0, 150.0};

enum wind_mode { WINDS_OFF, WIND_1, WIND_2 };

void setup(double Z, wind_mode w) {
  set_defaults();
  set_metallicity(Z);
  set_conv_limits();
  WIND = (w == WIND_1) ? 1 : 2;
  if (w == WINDS_OFF) WIND1 = WIND2 = 0.0;
}

// The direct type changes the drivers and the remnant stages make; a call may chain several.
bool direct_edge(int a, int b) {
  static const std::set<std::pair<int, int>> edges = {
      {0, 1}, {1, 0}, {0, 2}, {1, 2}, {2, 3}, {2, 4}, {2, 7}, {2, -1}, {3, 4}, {3, 7}, {3, -1},
      {4, 5}, {4, 7}, {5, 6}, {5, 8}, {5, -1}, {6, -1}, {7, 8}, {8, 9}, {9, 8}, {8, -1}, {9, -1},
      {-1, 10}, {-1, 11}, {-1, 12}, {-1, 13}, {-1, 14}, {-1, 15}, {-1, 18}, {10, 7}, {17, 7},
      {10, 15}, {11, 15}, {12, 15}, {17, 15}, {12, 13}, {13, 14}};
  return edges.count({a, b}) > 0;
}

bool reachable(int a, int b) {
  if (a == b) return true;
  std::vector<int> todo{a};
  std::set<int> seen{a};
  while (!todo.empty()) {
    const int x = todo.back();
    todo.pop_back();
    for (int y = -1; y <= 18; y++) {
      if (!direct_edge(x, y) || seen.count(y)) continue;
      if (y == b) return true;
      seen.insert(y);
      todo.push_back(y);
    }
  }
  return false;
}

bool finite_star(const star_rec& s) {
  for (double v : {s.M, s.M0, s.L, s.R, s.age, s.tstar, s.Mc, s.McHe, s.Mco, s.dt, s.age0})
    if (!std::isfinite(v)) return false;
  return true;
}

struct life_end {
  star_rec s;
  int calls;
  std::string fault;  // empty when every check held
};

// Evolves one star to kTend, checking every call.
life_end live(double M, wind_mode w) {
  life_end r;
  r.s = init_star(M, Rzamsf(M), 0.0);
  r.calls = 0;
  star_rec& s = r.s;
  double t = 0.0;
  char buf[256];
  while (t < kTend) {
    if (++r.calls > 400000) {
      std::snprintf(buf, sizeof buf, "no end after %d calls at t=%g K=%d", r.calls, t, s.K);
      r.fault = buf;
      return r;
    }
    const int K0 = s.K;
    const double M0 = s.M;
    const double M00 = s.M0;
    const int flaghg0 = s.flaghg;
    s.tstar = std::min(t + s.dt, kTend);
    s = star_evol(s, t, 1, 0);
    if (!finite_star(s)) {
      std::snprintf(buf, sizeof buf, "not finite at t=%g K=%d M=%g L=%g R=%g", t, s.K, s.M, s.L, s.R);
      r.fault = buf;
      return r;
    }
    if (!reachable(K0, s.K)) {
      std::snprintf(buf, sizeof buf, "type %d -> %d at t=%g", K0, s.K, t);
      r.fault = buf;
      return r;
    }
    if (s.M > M0 + 1e-12) {
      std::snprintf(buf, sizeof buf, "mass grew %.12g -> %.12g at t=%g K=%d", M0, s.M, t, s.K);
      r.fault = buf;
      return r;
    }
    // M0 follows the mass on the main sequence and stays frozen once the gap core froze it.
    if ((s.K == 0 || s.K == 1) && s.M0 != s.M) {
      std::snprintf(buf, sizeof buf, "main-sequence M0 %.12g differs from M %.12g at t=%g", s.M0, s.M, t);
      r.fault = buf;
      return r;
    }
    if (K0 == 2 && s.K == 2 && flaghg0 == 1 && s.M0 != M00) {
      std::snprintf(buf, sizeof buf, "frozen gap M0 changed %.12g -> %.12g at t=%g", M00, s.M0, t);
      r.fault = buf;
      return r;
    }
    if (!(s.tstar > t) && s.K <= 9) {
      std::snprintf(buf, sizeof buf, "no progress at t=%g K=%d dt=%g", t, s.K, s.dt);
      r.fault = buf;
      return r;
    }
    // Constant mass: the clock of phases 0 to 6 is the star's time, so each phase lies
    // between the times the formulae give for its ends (a clock of 0: phase handed over at
    // the target, its own clock starts in the next call).
    if (w == WINDS_OFF && s.K >= 0 && s.K <= 6 && !(s.K >= 2 && s.age == 0.0)) {
      const double tol = 1e-7 * std::max(1.0, s.tstar);
      const double m0 = s.M0;
      double lo = 0.0, hi = 0.0;
      switch (s.K) {
        case 0: case 1: lo = 0.0; hi = tmsf(m0); break;
        case 2: lo = tmsf(m0); hi = tbgbf(m0); break;
        case 3: lo = tbgbf(m0); hi = theif(m0); break;
        case 4: lo = theif(m0); hi = tbagbf(m0); break;
        default: lo = tbagbf(m0); hi = 1e300; break;
      }
      if (std::fabs(s.age - s.tstar) > tol || s.age < lo - tol || s.age > hi + tol) {
        std::snprintf(buf, sizeof buf, "clock %.10g at t=%.10g K=%d outside [%.10g, %.10g]", s.age, s.tstar, s.K,
                      lo, hi);
        r.fault = buf;
        return r;
      }
    }
    t = s.tstar;
  }
  return r;
}

// The final state a single star's initial mass implies.
std::string remnant_fault(const star_rec& s, double Mzams) {
  const int K = s.K;
  const bool alive = (K >= 0 && K <= 9);
  if (tmsf(Mzams) > kTend) return (K == 0 || K == 1) ? "" : "left the main sequence too early";
  if (tbagbf(Mzams) * 1.3 > kTend) return "";  // may or may not have finished by 15 Gyr
  if (alive || K == -1) return "not a remnant";
  if (K == 10 || K == 11 || K == 12) {
    if (!(s.M > 0.0 && s.M < MCh)) return "white dwarf mass";
    if (Mzams > 12.0) return "white dwarf from a massive star";
  }
  if (K == 13) {
    if (!(s.M > 0.0 && s.M <= Mmaxns)) return "neutron-star mass";
    if (Mzams < 6.0) return "neutron star from a low-mass star";
  }
  if (K == 14) {
    if (!(s.M > Mmaxns)) return "black-hole mass";
    if (Mzams < 12.0) return "black hole from a low-mass star";
  }
  if (K == 18 && !(s.M < 0.001)) return "pair-instability mass";
  if (K == 15 && s.M != 0.0) return "massless remnant with mass";
  if (K == 16 || K == 17 || K == 7 || K == -10) return "unexpected type";
  return "";
}

void sweep(wind_mode w, const char* name, int remnant = 5, const std::vector<double>& Zs = {kZ, kZ + 6},
           const std::vector<double>& Ms = {kM, kM + sizeof kM / sizeof kM[0]}) {
  std::string table = std::string("final type/mass at 15 Gyr, ") + name + "\n   M\\Z ";
  char buf[64];
  for (double Z : Zs) {
    std::snprintf(buf, sizeof buf, "%14g", Z);
    table += buf;
  }
  table += "\n";
  std::vector<std::vector<std::string>> cells(Ms.size());
  for (double Z : Zs) {
    for (size_t i = 0; i < Ms.size(); i++) {
      setup(Z, w);
      remnant_choice = remnant;
      const double M = Ms[i];
      const life_end e = live(M, w);
      EXPECT_EQ(e.fault, "") << "M=" << M << " Z=" << Z << " " << name;
      const std::string rf = e.fault.empty() ? remnant_fault(e.s, M) : "";
      EXPECT_EQ(rf, "") << "M=" << M << " Z=" << Z << " " << name << " K=" << e.s.K << " M=" << e.s.M;
      std::snprintf(buf, sizeof buf, "%4d/%-9.4g", e.s.K, e.s.M);
      cells[i].push_back(buf);
    }
  }
  for (size_t i = 0; i < cells.size(); i++) {
    std::snprintf(buf, sizeof buf, "%7g ", Ms[i]);
    table += buf;
    for (const auto& c : cells[i]) table += c;
    table += "\n";
  }
  std::printf("%s", table.c_str());
}

}  // namespace

TEST(Lives, WindsOff) { sweep(WINDS_OFF, "winds off"); }
TEST(Lives, Wind1) { sweep(WIND_1, "WIND 1"); }
TEST(Lives, Wind2) { sweep(WIND_2, "WIND 2"); }

// Every remnant-mass prescription, at two metallicities.
TEST(Lives, RemnantPrescriptions) {
  for (int r = 0; r <= 8; r++) {
    const std::string name = "WIND 2, REMNANT " + std::to_string(r);
    sweep(WIND_2, name.c_str(), r, {0.001, 0.02}, kMcollapse);
  }
}

// The normal path of star_evol draws no random number and writes no line.
TEST(Lives, NormalPathDrawsAndWritesNothing) {
  for (wind_mode w : {WIND_1, WIND_2}) {
    for (double Z : {0.0001, 0.02}) {
      setup(Z, w);
      const long long d0 = iidd;
      testing::internal::CaptureStderr();
      for (double M : {0.1, 1.0, 2.0, 5.0, 8.0, 12.0, 20.0, 40.0, 150.0}) {
        star_rec s = init_star(M, Rzamsf(M), 0.0);
        double t = 0.0;
        while (t < kTend && s.K < 10) {
          s.tstar = std::min(t + s.dt, kTend);
          s = star_evol(s, t, 1, 0);
          t = s.tstar;
        }
        if (M > 1.0) {
          EXPECT_GE(s.K, 10) << M;
        }
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << Z;
      EXPECT_EQ(iidd, d0);
    }
  }
}
