// Records: initial values, copies and the type tests.
#include <gtest/gtest.h>

#include <cmath>

#include "run/params.h"
#include "run/records.h"
#include "star/zams.h"

TEST(Records, InitStarSetsMarkers) {
  set_defaults();
  const star_rec s = init_star(10, 4, 1e6);
  EXPECT_EQ(s.K, 1);
  EXPECT_EQ(s.Kprev, 1);
  EXPECT_EQ(s.Mzams, 10);
  EXPECT_EQ(s.M, 10);
  EXPECT_EQ(s.M0, 10);
  EXPECT_EQ(s.R, 4);
  EXPECT_EQ(s.Rzams, 4);
  EXPECT_EQ(s.w, 1e6);
  EXPECT_EQ(s.L, 0);
  EXPECT_EQ(s.fb, -1);
  EXPECT_EQ(s.fba, -1);
  EXPECT_EQ(s.RF, -1);
  EXPECT_EQ(s.Imom, -2);
  EXPECT_EQ(s.Mexpl, 100);
  EXPECT_EQ(s.MHeign, 100);
  EXPECT_EQ(s.aspin, -1);
  EXPECT_EQ(s.aspin0, -1);
  EXPECT_EQ(s.nsync, -1);
  EXPECT_EQ(s.Rhot, -1);
  EXPECT_EQ(s.Lhot, -1);
  for (double t : s.tph) EXPECT_EQ(t, -1);
  for (double x : {s.tHe, s.aHe, s.eHe, s.MHe, s.M2He}) EXPECT_EQ(x, -1);
  EXPECT_EQ(s.dt, delms * tmsf(10));
  EXPECT_EQ(s.age, 0);
  EXPECT_EQ(s.Rl, 0);
  EXPECT_EQ(s.vel[2], 0);
}

TEST(Records, InitBinaryAndCopies) {
  set_defaults();
  const star_rec a = init_star(10, 4, 0), b = init_star(5, 3, 0);
  sys_rec S = init_binary(a, b, 100, 0.3, 1);
  EXPECT_EQ(S.mttype, -1);
  EXPECT_EQ(S.mttypeold, 0);
  EXPECT_EQ(S.dt, -1);
  EXPECT_EQ(S.t, 0);
  EXPECT_STREQ(S.hist, "");
  EXPECT_EQ(S.hist_count, 0);
  EXPECT_EQ(S.a0, 100);
  EXPECT_EQ(S.e0, 0.3);
  EXPECT_EQ(S.B.M, 5);
  S.A.nsync = 7;
  S.A.Mqs = 1.7;
  S.inc0 = 0.1;
  S.node0 = 0.2;
  S.argp0 = 0.3;
  S.tperi0 = 0.4;
  S.spare = 0.5;
  S.mt2log[17][17] = 1;
  for (int i = 0; i < 127; ++i) S.hist[i] = 'x';
  S.hist[127] = '\0';
  const sys_rec C = copy_binary(S);
  EXPECT_EQ(C.A.nsync, 7);
  EXPECT_EQ(C.A.Mqs, 1.7);
  EXPECT_EQ(C.inc0, 0.1);
  EXPECT_EQ(C.node0, 0.2);
  EXPECT_EQ(C.argp0, 0.3);
  EXPECT_EQ(C.tperi0, 0.4);
  EXPECT_EQ(C.spare, 0.5);
  EXPECT_EQ(C.mt2log[17][17], 1);
  EXPECT_EQ(std::string(C.hist), std::string(127, 'x'));
  const sys_pair p = copy_pair(S, C);
  EXPECT_EQ(p.previous.A.nsync, 7);
  const sys_pair z = blank_pair();
  EXPECT_EQ(z.current.A.M, 0);
  EXPECT_EQ(z.previous.binary, 0);
  const double dt0 = delms * tmsf(0);  // the lifetime formula may have no value at mass 0
  if (std::isnan(dt0)) {
    EXPECT_TRUE(std::isnan(z.current.A.dt));
  } else {
    EXPECT_EQ(z.current.A.dt, dt0);
  }
}

TEST(Records, TypeTests) {
  star_rec s = init_star(1, 1, 0);
  struct Case { int K; int wd, nsbh, he, ms, giant; };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0},  {1, 0, 0, 0, 1, 0},  {2, 0, 0, 0, 0, 1},  {6, 0, 0, 0, 0, 1},
      {7, 0, 0, 1, 0, 0},  {9, 0, 0, 1, 0, 0},  {10, 1, 0, 0, 0, 0}, {12, 1, 0, 0, 0, 0},
      {13, 0, 1, 0, 0, 0}, {14, 0, 1, 0, 0, 0}, {15, 0, 0, 0, 0, 0}, {16, 1, 0, 0, 0, 0},
      {17, 1, 0, 0, 0, 0}, {18, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    s.K = c.K;
    EXPECT_EQ(is_wd(s), c.wd) << c.K;
    EXPECT_EQ(is_nsbh(s), c.nsbh) << c.K;
    EXPECT_EQ(is_hestar(s), c.he) << c.K;
    EXPECT_EQ(is_ms(s), c.ms) << c.K;
    EXPECT_EQ(is_giant(s), c.giant) << c.K;
  }
  s.R = 2;
  s.Rl = 2;
  EXPECT_EQ(is_rlof(s), 0);
  s.R = 2.0000001;
  EXPECT_EQ(is_rlof(s), 1);
  s.R = 0.0 / 0.0;
  EXPECT_EQ(is_rlof(s), 0);
}
