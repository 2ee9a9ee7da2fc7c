// Shared by the tests of the per-step stages (stepstars, bookkeep, rlofmarks): the fixture, a
// main-sequence pair, and capture of the two data streams the stages write ("error.dat" is
// captured through ErrFile of support/fixtures.h, so that a line not flushed by its writer can
// be told apart).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "star/evolve.h"
#include "support/fixtures.h"

// "data0.dat" and "data1.dat" are temporary streams while alive.
struct out_files {
  StreamCapture c0{&fp_data0};
  StreamCapture c1{&fp_data1};
  std::string data0() { return c0.text(); }
  std::string data1() { return c1.text(); }
};

// A bound system of two main-sequence stars at time t with step dt, stars' targets set as the
// loop sets them.
inline sys_rec ms_pair(double MA, double MB, double t, double dt) {
  sys_rec S = init_binary(init_star(MA, 1.0, 0.0), init_star(MB, 1.0, 0.0), 50.0, 0.0, 1);
  S.t = t;
  S.dt = dt;
  S.tprev = t;
  S.A.tstar = t + dt;
  S.B.tstar = t + dt;
  return S;
}

inline star_rec evolved(star_rec s, double t_from, double t_to, int count_sn) {
  s.tstar = t_to;
  return star_evol(s, t_from, count_sn, 0);
}

inline void expect_same_star(const star_rec& got, const star_rec& want) {
  EXPECT_EQ(got.K, want.K);
  EXPECT_EQ(got.M, want.M);
  EXPECT_EQ(got.R, want.R);
  EXPECT_EQ(got.L, want.L);
  EXPECT_EQ(got.age, want.age);
  EXPECT_EQ(got.tstar, want.tstar);
  EXPECT_EQ(got.dt, want.dt);
}

class Stages : public ::testing::Test {
 protected:
  RandomKeep keep;  // the random stream as before the test
  void SetUp() override {
    reset_at_metallicity(0.02);
    runmode = 0;
    tbirth = 0.0;
    idum_run = -77;
    iidd_old = 1234;
  }
  void TearDown() override {
    set_defaults();
    runmode = 0;
  }
};
