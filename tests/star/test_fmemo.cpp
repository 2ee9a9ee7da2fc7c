// Tests of the per-call memo of formula values: nothing is kept or found outside a star_evol
// call, keys compare bits, a new call forgets every earlier value, and a remembered formula
// gives exactly its fresh value, also after the metallicity changed between calls.
#include <gtest/gtest.h>

#include "run/params.h"
#include "star/cheb.h"
#include "star/fmemo.h"
#include "star/giant.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "support/fixtures.h"

namespace {

struct FmemoTest : ::testing::Test {
  double Zsave = ZZ;
  void TearDown() override {
    fmemo_close();
    set_metallicity(Zsave);
  }
};

TEST_F(FmemoTest, ClosedMemoKeepsAndFindsNothing) {
  fmemo_close();
  static fmemo<double, 2> m;
  fmemo_keep(m, 1.5, 0.0, 7.0);
  double v = -1.0;
  EXPECT_FALSE(fmemo_find(m, 1.5, 0.0, v));
  EXPECT_EQ(v, -1.0);
}

TEST_F(FmemoTest, KeysByBitsAndForgetsOnTheNextCall) {
  static fmemo<double, 2> m;
  fmemo_open();
  fmemo_keep(m, 0.0, 2.0, 3.0);
  double v = 0.0;
  EXPECT_TRUE(fmemo_find(m, 0.0, 2.0, v));
  EXPECT_EQ(v, 3.0);
  EXPECT_FALSE(fmemo_find(m, -0.0, 2.0, v));  // -0 is another argument (pow may tell them apart)
  EXPECT_FALSE(fmemo_find(m, 0.0, 2.5, v));
  // Two values are held; a third replaces the oldest.
  fmemo_keep(m, 1.0, 0.0, 4.0);
  fmemo_keep(m, 2.0, 0.0, 5.0);
  EXPECT_FALSE(fmemo_find(m, 0.0, 2.0, v));
  EXPECT_TRUE(fmemo_find(m, 1.0, 0.0, v));
  EXPECT_EQ(v, 4.0);
  fmemo_open();
  EXPECT_FALSE(fmemo_find(m, 1.0, 0.0, v));
  fmemo_close();
  EXPECT_FALSE(fmemo_find(m, 1.0, 0.0, v));
}

TEST_F(FmemoTest, RememberedFormulaeEqualFreshValuesAcrossCallsAndMetallicities) {
  const double Zs[] = {0.02, 0.001};
  const double Ms[] = {0.8, 1.7, 2.3, 6.0, 25.0};
  for (double Z : Zs) {
    set_metallicity(Z);
    for (double M : Ms) {
      fmemo_close();
      const double fresh[] = {tbgbf(M), tmsf(M), theif(M), Mcbgbf(M), Mcheif(M),  thef(M),
                              Lheif(M), Lzhef(M), txgbf(M),  Mcgbf(M, tbgbf(M)), tinf1hegbf(M)};
      for (int pass = 0; pass < 2; pass++) {  // the second pass reads remembered values
        if (pass == 0) fmemo_open();
        const double memo[] = {tbgbf(M), tmsf(M), theif(M), Mcbgbf(M), Mcheif(M),  thef(M),
                               Lheif(M), Lzhef(M), txgbf(M),  Mcgbf(M, tbgbf(M)), tinf1hegbf(M)};
        for (int i = 0; i < 11; i++) EXPECT_EQ(memo[i], fresh[i]) << "Z " << Z << " M " << M << " i " << i;
      }
    }
  }
}

}  // namespace
