// Tests of the overflow bookkeeping after the orbit integration: counters, circularisation and
// synchronisation at overflow, the outcome of an unstable orbit, the thermal-transfer marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "binary/bookkeep.h"
#include "binary/bookkeep_detail.h"
#include "binary/kickgeom.h"
#include "binary/orbit.h"
#include "binary/rlofmarks.h"
#include "binary/roche.h"
#include "binary/stepstars.h"
#include "numerics/random.h"
#include "run/history.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "run/sncount.h"
#include "stages_support.h"
#include "star/evolve.h"
#include "star/mainseq.h"
#include "star/zconst.h"

// A radius equal to the lobe is not overflow, so rlof_circ_sync returns the record bit for bit;
// the eccentricity and the spin it was given survive.
TEST_F(Stages, RlofCircSyncNoOverflowUnchanged) {
  sys_rec S = ms_pair(1.0, 1.0, 0.0, 1.0);
  S.a = 10.0;
  S.e = 0.5;
  S = set_rl(S);
  S.A.R = S.A.Rl;  // touching is not filling
  S.A.w = 1.0;
  const sys_rec R = rlof_circ_sync(S);
  EXPECT_EQ(std::memcmp(&R, &S, sizeof S), 0);
}

TEST_F(Stages, RlofCircSyncCountersCircularisationSpins) {
  // fa and fb choose which stars overfill; ab, a and b are the counters expected for both, only A
  // and only B. In these cases the counters rise only for the eccentric orbit (e = 0.3), not for e
  // = 0.01 or a circular one.
  struct Case { bool fa, fb; double e; int ab, a, b; };
  const Case cases[] = {{true, true, 0.3, 1, 0, 0}, {true, false, 0.3, 0, 1, 0}, {false, true, 0.3, 0, 0, 1},
                        {true, false, 0.01, 0, 0, 0}, {true, true, 0.0, 0, 0, 0}};
  for (const Case& c : cases) {
    sys_rec S = ms_pair(2.0, 1.0, 0.0, 1.0);
    S.a = 20.0;
    S.e = c.e;
    S = set_rl(S);
    S.A.R = c.fa ? 1.01 * S.A.Rl : 0.5 * S.A.Rl;
    S.B.R = c.fb ? 1.01 * S.B.Rl : 0.5 * S.B.Rl;
    const sys_rec R = rlof_circ_sync(S);
    EXPECT_EQ(R.mtflag1ab, c.ab);
    EXPECT_EQ(R.mtflag1a, c.a);
    EXPECT_EQ(R.mtflag1b, c.b);
    // The orbit is replaced by a circle at the old periastron: a = 20 and e = 0.3 give exactly 14.
    EXPECT_EQ(R.a, 20.0 * (1.0 - c.e));
    EXPECT_EQ(R.e, 0.0);
    // Recomputing the lobes from the returned orbit changes nothing, so the call refreshes the
    // lobes after it circularises.
    const sys_rec L = set_rl(R);
    EXPECT_EQ(R.A.Rl, L.A.Rl);
    EXPECT_EQ(R.B.Rl, L.B.Rl);
    EXPECT_EQ(R.A.w, worbf(R));
    EXPECT_EQ(R.B.w, worbf(R));
  }
}

TEST_F(Stages, RlofCircSyncSpinMismatchCounters) {
  // Spins against the orbital spin after circularisation; remnants are neither counted nor synced.
  sys_rec S = ms_pair(2.0, 1.0, 0.0, 1.0);
  S.a = 20.0;
  S.e = 0.0;
  S = set_rl(S);
  S.A.R = 1.01 * S.A.Rl;
  // The orbit is already circular, so circularising leaves it unchanged and w is the spin every
  // synchronised star must get.
  const double w = worbf(S);
  struct Case { double wa, wb; int KB; int fa, fb; };
  // A spin off by 6% either way, or no spin at all, is counted; one off by 4% is not. Type 13 for
  // B shows a remnant being skipped.
  const Case cases[] = {{1.06 * w, 0.94 * w, 1, 1, 1}, {1.04 * w, 0.96 * w, 1, 0, 0}, {w, 2.0 * w, 13, 0, 0},
                        {0.0, 0.0, 1, 1, 1}};
  for (const Case& c : cases) {
    sys_rec X = S;
    X.A.w = c.wa;
    X.B.w = c.wb;
    X.B.K = c.KB;
    const sys_rec R = rlof_circ_sync(X);
    EXPECT_EQ(R.spinflag1a, c.fa);
    EXPECT_EQ(R.spinflag1b, c.fb);
    EXPECT_EQ(R.A.w, w);
    // Only stars of type below 10 are synchronised; a remnant keeps its own spin.
    EXPECT_EQ(R.B.w, c.KB < 10 ? w : c.wb);
  }
}

TEST_F(Stages, UnstableOutcome) {
  struct Case { double status; int KA, KB; bool fa, fb; int ce, merge; };
  // With status 3 an overfilling star of type 3, 5, 8 or 9 gives a common envelope. Other
  // overfilling types, or no overfilling star at all, give a merger. Statuses 1 and 2 with no
  // overfilling star raise nothing.
  const Case cases[] = {
      {3.0, 3, 1, true, false, 1, 0},  {3.0, 1, 5, false, true, 1, 0}, {3.0, 8, 1, true, false, 1, 0},
      {3.0, 9, 1, true, false, 1, 0},  {3.0, 7, 1, true, false, 0, 1}, {3.0, 1, 3, true, false, 0, 1},
      {3.0, 11, 2, true, false, 0, 1}, {3.0, 1, 1, false, false, 0, 1}, {1.0, 3, 1, false, false, 0, 0},
      {2.0, 3, 1, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    sys_rec S = ms_pair(2.0, 1.0, 0.0, 1.0);
    S.a = 20.0;
    S = set_rl(S);
    S.A.K = c.KA;
    S.B.K = c.KB;
    // Radii of 1.5 or 0.5 lobe radii put each star clearly on one side of its lobe.
    S.A.R = c.fa ? 1.5 * S.A.Rl : 0.5 * S.A.Rl;
    S.B.R = c.fb ? 1.5 * S.B.Rl : 0.5 * S.B.Rl;
    // With no spin, the spins hold none of the angular momentum, so the Darwin test cannot change
    // these outcomes.
    S.A.w = S.B.w = 0.0;
    const sys_rec R = unstable_outcome(S, c.status);
    EXPECT_EQ(R.flagmtce, c.ce) << c.status << " " << c.KA << " " << c.KB;
    EXPECT_EQ(R.flagmerge, c.merge) << c.status << " " << c.KA << " " << c.KB;
  }
}

TEST_F(Stages, UnstableOutcomeDarwinUnstable) {
  // Status 1 but the spins hold more than a third of the orbital momentum: unstable.
  sys_rec S = ms_pair(2.0, 1.0, 0.0, 1.0);
  S.a = 20.0;
  S = set_rl(S);
  S.A.K = 3;
  S.A.R = 1.5 * S.A.Rl;
  // The large moment of inertia and spin lift the spin momentum over the threshold. Zeroing the
  // spin below drops it again, so the envelope flag follows darwin_unstable alone.
  S.A.Imom = 1e6;
  S.A.w = 1e6;
  ASSERT_EQ(darwin_unstable(S), 1);
  EXPECT_EQ(unstable_outcome(S, 1.0).flagmtce, 1);
  S.A.w = 0.0;
  ASSERT_EQ(darwin_unstable(S), 0);
  EXPECT_EQ(unstable_outcome(S, 1.0).flagmtce, 0);
}

TEST_F(Stages, ClearRlofMarks) {
  struct Case { int mttype; bool fa, fb; bool ca, cb; };
  // ca and cb say whether A's and B's thermal marks are cleared. They are kept only when mttype is
  // 4 and that star still overfills; any other type clears both stars.
  const Case cases[] = {{4, true, true, false, false}, {4, true, false, false, true}, {4, false, false, true, true},
                        {1, true, true, true, true},   {0, false, true, true, true}};
  for (const Case& c : cases) {
    sys_rec S = ms_pair(2.0, 1.0, 0.0, 1.0);
    S.a = 20.0;
    S = set_rl(S);
    S.mttype = c.mttype;
    S.A.R = c.fa ? 1.5 * S.A.Rl : 0.5 * S.A.Rl;
    S.B.R = c.fb ? 1.5 * S.B.Rl : 0.5 * S.B.Rl;
    // Nonzero marks make a clearing show up as exact zeros.
    S.A.tkh = S.B.tkh = 3.0;
    S.A.dMth = S.B.dMth = 2.0;
    S.A.nth = S.B.nth = 5;
    const sys_rec R = clear_rlof_marks(S);
    EXPECT_EQ(R.A.tkh, c.ca ? 0.0 : 3.0);
    EXPECT_EQ(R.A.dMth, c.ca ? 0.0 : 2.0);
    EXPECT_EQ(R.A.nth, c.ca ? 0 : 5);
    EXPECT_EQ(R.B.tkh, c.cb ? 0.0 : 3.0);
    EXPECT_EQ(R.B.dMth, c.cb ? 0.0 : 2.0);
    EXPECT_EQ(R.B.nth, c.cb ? 0 : 5);
  }
}
