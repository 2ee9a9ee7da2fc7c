// Records: initial values, copies and the type tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>

#include "run/params.h"
#include "run/records.h"
#include "star/mainseq.h"

// set_defaults() comes first because the expected step below is delms times tmsf(10), and delms is
// a run parameter that another test may have changed.
TEST(Records, InitStarSetsMarkers) {
  set_defaults();
  // The three arguments map as the checks show: 10 goes to Mzams, M and M0, 4 goes to R and Rzams,
  // and 1e6 goes to w.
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
  // These are the fields that do not start at 0: -1 for most, -2 for Imom and 100 for Mexpl and
  // MHeign. EveryOtherFieldStartsAtZero covers the remaining fields.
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
  // Exact equality holds because the same product is computed here; for 10 Msun it is delms times
  // the value of tmsf at mass 10.
  EXPECT_EQ(s.dt, delms * tmsf(10));
  EXPECT_EQ(s.age, 0);
  EXPECT_EQ(s.Rl, 0);
  EXPECT_EQ(s.vel[2], 0);
}

TEST(Records, InitBinaryAndCopies) {
  set_defaults();
  const star_rec a = init_star(10, 4, 0), b = init_star(5, 3, 0);
  // The last argument becomes S.binary (EveryOtherFieldStartsAtZero expects 1), while 100 and 0.3
  // become both a, e and their initial copies a0, e0.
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
  // Values are set after init so that a copy must carry them: a field of a nested star, the last
  // declared doubles, the far corner [17][17] of the 18 by 18 table, and hist filled to 127
  // characters plus its terminator in the last of its 128 bytes. A copy that stops short of the
  // whole record fails one of these.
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
  // Both S and C hold nsync 7, so this check does not show which argument copy_pair puts into
  // previous.
  const sys_pair p = copy_pair(S, C);
  EXPECT_EQ(p.previous.A.nsync, 7);
  const sys_pair z = blank_pair();
  EXPECT_EQ(z.current.A.M, 0);
  EXPECT_EQ(z.previous.binary, 0);
  const double dt0 = delms * tmsf(0);  // the lifetime formula may have no value at mass 0
  // NaN never compares equal to itself, so a NaN blank step has to be checked with isnan.
  if (std::isnan(dt0)) {
    EXPECT_TRUE(std::isnan(z.current.A.dt));
  } else {
    EXPECT_EQ(z.current.A.dt, dt0);
  }
}

TEST(Records, TypeTests) {
  star_rec s = init_star(1, 1, 0);
  struct Case { int K; int wd, nsbh, he, ms, giant; };
  // Each type range is checked at both ends: 0–1 main sequence, 2–6 giants, 7–9 helium stars,
  // 10–12 and 16–17 white dwarfs, 13–14 neutron stars or black holes. 15, 18 and -1 belong to none
  // of them.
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
  // Overflow is strict: R equal to Rl gives 0 and a radius just above it gives 1.
  s.R = 2;
  s.Rl = 2;
  EXPECT_EQ(is_rlof(s), 0);
  s.R = 2.0000001;
  EXPECT_EQ(is_rlof(s), 1);
  // 0.0/0.0 is NaN, and every comparison with NaN is false, so a NaN radius never counts as
  // overflow.
  s.R = 0.0 / 0.0;
  EXPECT_EQ(is_rlof(s), 0);
}

// Field offsets in the order the records declare them: a field moved, dropped or retyped to
// another place shows up as an offset out of order.
TEST(Records, FieldsInDeclarationOrder) {
#define OFF(T, f) offsetof(T, f)
  const size_t star[] = {
      OFF(star_rec, Mzams),    OFF(star_rec, M),        OFF(star_rec, M0),         OFF(star_rec, K),
      OFF(star_rec, age),      OFF(star_rec, tstar),    OFF(star_rec, L),          OFF(star_rec, R),
      OFF(star_rec, Mc),       OFF(star_rec, McHe),     OFF(star_rec, Mco),        OFF(star_rec, flaghg),
      OFF(star_rec, dt),       OFF(star_rec, Mpre),     OFF(star_rec, Kprev),      OFF(star_rec, age0),
      OFF(star_rec, fb),       OFF(star_rec, dMimp),    OFF(star_rec, Mexpl),      OFF(star_rec, MHeign),
      OFF(star_rec, nsform),   OFF(star_rec, fba),      OFF(star_rec, flagsn),     OFF(star_rec, flagqs),
      OFF(star_rec, Rhot),     OFF(star_rec, Lhot),     OFF(star_rec, RF),         OFF(star_rec, w),
      OFF(star_rec, aspin),    OFF(star_rec, aspin0),   OFF(star_rec, dMrad),      OFF(star_rec, flagwd),
      OFF(star_rec, Mrem),     OFF(star_rec, dMmt),     OFF(star_rec, dMwind),     OFF(star_rec, Rl),
      OFF(star_rec, Rzams),    OFF(star_rec, kT),       OFF(star_rec, Imom),       OFF(star_rec, trem),
      OFF(star_rec, dMth),     OFF(star_rec, tkh),      OFF(star_rec, nth),        OFF(star_rec, flagexpl),
      OFF(star_rec, flaglow),  OFF(star_rec, Mlow),     OFF(star_rec, flagbr),     OFF(star_rec, Mce),
      OFF(star_rec, vel),      OFF(star_rec, vsys_sn),  OFF(star_rec, nsync),      OFF(star_rec, Mqs),
      OFF(star_rec, tHe),      OFF(star_rec, aHe),      OFF(star_rec, eHe),        OFF(star_rec, MHe),
      OFF(star_rec, M2He),     OFF(star_rec, flagHe),   OFF(star_rec, Mmsacc),     OFF(star_rec, Mmsacc0),
      OFF(star_rec, fmsacc),   OFF(star_rec, flagmsacc), OFF(star_rec, flagfmsacc), OFF(star_rec, tph)};
  const size_t sys[] = {
      OFF(sys_rec, A),          OFF(sys_rec, B),          OFF(sys_rec, binary),     OFF(sys_rec, mt),
      OFF(sys_rec, t),          OFF(sys_rec, dt),         OFF(sys_rec, a),          OFF(sys_rec, a0),
      OFF(sys_rec, e),          OFF(sys_rec, e0),         OFF(sys_rec, hist),       OFF(sys_rec, hist_count),
      OFF(sys_rec, Lx_rlof),    OFF(sys_rec, Lx_wind),    OFF(sys_rec, dMtran),     OFF(sys_rec, sn),
      OFF(sys_rec, tprev),      OFF(sys_rec, ce),         OFF(sys_rec, mttype),     OFF(sys_rec, orbstat),
      OFF(sys_rec, vsys),       OFF(sys_rec, vsys1),      OFF(sys_rec, inc),        OFF(sys_rec, inc0),
      OFF(sys_rec, node),       OFF(sys_rec, node0),      OFF(sys_rec, argp),       OFF(sys_rec, argp0),
      OFF(sys_rec, tperi),      OFF(sys_rec, tperi0),     OFF(sys_rec, tsn),        OFF(sys_rec, vex),
      OFF(sys_rec, ldir),       OFF(sys_rec, flagdco),    OFF(sys_rec, dtmt),       OFF(sys_rec, dtJ),
      OFF(sys_rec, mt1log),     OFF(sys_rec, mt2log),     OFF(sys_rec, flagmtce),   OFF(sys_rec, flagmtmerge),
      OFF(sys_rec, flagcoal),   OFF(sys_rec, flagmerge),  OFF(sys_rec, darwin),     OFF(sys_rec, endflag),
      OFF(sys_rec, mtflag1ab),  OFF(sys_rec, mtflag1a),   OFF(sys_rec, mtflag1b),   OFF(sys_rec, spinflag1a),
      OFF(sys_rec, spinflag1b), OFF(sys_rec, flagaic),    OFF(sys_rec, spare),      OFF(sys_rec, nomerge),
      OFF(sys_rec, mttypeold)};
#undef OFF
  // The counts pin the list lengths, so a field dropped from a list is also noticed, not only one
  // out of order.
  EXPECT_EQ(sizeof star / sizeof star[0], 64u);
  EXPECT_EQ(sizeof sys / sizeof sys[0], 53u);
  // Strictly rising offsets; two entries naming the same field would give equal offsets and fail.
  for (size_t i = 1; i < sizeof star / sizeof star[0]; ++i) EXPECT_LT(star[i - 1], star[i]) << "star_rec field " << i;
  for (size_t i = 1; i < sizeof sys / sizeof sys[0]; ++i) EXPECT_LT(sys[i - 1], sys[i]) << "sys_rec field " << i;
  // sys_pair holds exactly two records with nothing between them, previous starting right after
  // the first.
  EXPECT_EQ(sizeof(sys_pair), 2 * sizeof(sys_rec));
  EXPECT_EQ(offsetof(sys_pair, previous), sizeof(sys_rec));
  // Array extents: 3 velocity components, 8 entries of tph, 128 bytes of hist, and an 18 by 18 int
  // table. These are the bounds that InitBinaryAndCopies fills up to.
  EXPECT_EQ(sizeof(star_rec{}.vel) / sizeof(double), 3u);
  EXPECT_EQ(sizeof(star_rec{}.tph) / sizeof(double), 8u);
  EXPECT_EQ(sizeof(sys_rec{}.hist), 128u);
  EXPECT_EQ(sizeof(sys_rec{}.mt1log) / sizeof(int), 18u * 18u);
}

// Every field that no marker names starts at 0, in the star and in the system.
TEST(Records, EveryOtherFieldStartsAtZero) {
  set_defaults();
  const star_rec s = init_star(10, 4, 1e6);
  // A braced list in a range-for deduces one element type, so a field of another type in these
  // lists stops the build rather than the test.
  for (double v : {s.age, s.tstar, s.L, s.Mc, s.McHe, s.Mco, s.Mpre, s.age0, s.dMimp, s.dMrad, s.Mrem, s.dMmt,
                   s.dMwind, s.Rl, s.kT, s.trem, s.dMth, s.tkh, s.Mlow, s.Mce, s.Mqs, s.Mmsacc, s.Mmsacc0, s.fmsacc})
    EXPECT_EQ(v, 0);
  for (int v : {s.flaghg, s.nsform, s.flagsn, s.flagqs, s.flagwd, s.nth, s.flagexpl, s.flaglow, s.flagbr, s.flagHe,
                s.flagmsacc, s.flagfmsacc})
    EXPECT_EQ(v, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.vel[i], 0);
    EXPECT_EQ(s.vsys_sn[i], 0);
  }
  // The first star becomes A and the second B, as the Mzams checks of 10 and 5 show.
  const sys_rec S = init_binary(s, init_star(5, 3, 0), 100, 0.3, 1);
  EXPECT_EQ(S.A.Mzams, 10);
  EXPECT_EQ(S.B.Mzams, 5);
  EXPECT_EQ(S.binary, 1);
  EXPECT_EQ(S.a, 100);
  EXPECT_EQ(S.e, 0.3);
  for (double v : {S.Lx_rlof, S.Lx_wind, S.dMtran, S.tprev, S.inc, S.inc0, S.node, S.node0, S.argp, S.argp0, S.tperi,
                   S.tperi0, S.tsn, S.dtmt, S.dtJ, S.spare})
    EXPECT_EQ(v, 0);
  for (int v : {S.mt, S.sn, S.ce, S.orbstat, S.flagdco, S.flagmtce, S.flagmtmerge, S.flagcoal, S.flagmerge, S.darwin,
                S.endflag, S.mtflag1ab, S.mtflag1a, S.mtflag1b, S.spinflag1a, S.spinflag1b, S.flagaic, S.nomerge,
                S.mttypeold, S.hist_count})
    EXPECT_EQ(v, 0);
  for (int i = 0; i < 3; ++i)
    for (double v : {S.vsys[i], S.vsys1[i], S.vex[i], S.ldir[i]}) EXPECT_EQ(v, 0);
  // Both transfer logs are checked over NTYPES_LOG squared entries, the same table that
  // FieldsInDeclarationOrder sizes at 18 by 18.
  for (int i = 0; i < NTYPES_LOG; ++i)
    for (int k = 0; k < NTYPES_LOG; ++k) {
      EXPECT_EQ(S.mt1log[i][k], 0);
      EXPECT_EQ(S.mt2log[i][k], 0);
    }
}

// The 32-bit integer fields; every other scalar field is a double.
#define IS_INT(T, f) static_assert(std::is_same<decltype(T::f), int>::value, #f " is a 32-bit integer")
#define IS_DBL(T, f) static_assert(std::is_same<decltype(T::f), double>::value, #f " is a double")
// decltype of an unparenthesised member name yields the declared type, so each assertion fails the
// build if a field's type changes, with the field named in the message.
IS_INT(star_rec, K);
IS_INT(star_rec, flaghg);
IS_INT(star_rec, Kprev);
IS_INT(star_rec, nsform);
IS_INT(star_rec, fba);
IS_INT(star_rec, flagsn);
IS_INT(star_rec, flagqs);
IS_INT(star_rec, flagwd);
IS_INT(star_rec, nth);
IS_INT(star_rec, flagexpl);
IS_INT(star_rec, flaglow);
IS_INT(star_rec, flagbr);
IS_INT(star_rec, flagHe);
IS_INT(star_rec, flagmsacc);
IS_INT(star_rec, flagfmsacc);
// nsync, fb and Imom start at markers -1 and -2 yet are doubles, while fba with the same -1 is an
// int.
IS_DBL(star_rec, nsync);
IS_DBL(star_rec, fb);
IS_DBL(star_rec, Imom);
IS_INT(sys_rec, binary);
IS_INT(sys_rec, mt);
IS_INT(sys_rec, hist_count);
IS_INT(sys_rec, sn);
IS_INT(sys_rec, ce);
IS_INT(sys_rec, mttype);
IS_INT(sys_rec, orbstat);
IS_INT(sys_rec, flagdco);
IS_INT(sys_rec, flagmtce);
IS_INT(sys_rec, flagmtmerge);
IS_INT(sys_rec, flagcoal);
IS_INT(sys_rec, flagmerge);
IS_INT(sys_rec, darwin);
IS_INT(sys_rec, endflag);
IS_INT(sys_rec, mtflag1ab);
IS_INT(sys_rec, mtflag1a);
IS_INT(sys_rec, mtflag1b);
IS_INT(sys_rec, spinflag1a);
IS_INT(sys_rec, spinflag1b);
IS_INT(sys_rec, flagaic);
IS_INT(sys_rec, nomerge);
IS_INT(sys_rec, mttypeold);
IS_DBL(sys_rec, spare);
IS_DBL(sys_rec, tperi);
// An element of the table is an lvalue expression, so its decltype is int& rather than int.
static_assert(std::is_same<decltype(sys_rec::mt1log[0][0]), int&>::value, "mt1log holds 32-bit integers");
// The "32-bit" wording of the assertions above holds only where int is four bytes, and this
// assertion checks that.
static_assert(sizeof(int) == 4, "32-bit integers");
#undef IS_INT
#undef IS_DBL
