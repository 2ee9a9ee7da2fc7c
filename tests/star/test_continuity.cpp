// Continuity of the tracks where phases meet, over masses 0.1 to 150 Msun and metallicities
// 1e-4 to 0.03, for a star that keeps its initial mass: end of the main sequence / start of
// the gap, end of the gap / base of the giant branch (or ignition above MFGB), tip of the giant
// branch / start of core helium burning, end of core helium burning / base of the AGB. Where
// the formulae jump by design (the helium flash, the core at the start of the gap) the size of
// the jump is asserted instead.
//
// Tolerance: the two sides evaluate the same quantity through different closed forms (for
// example L_BGB directly and through the core-growth law Mc(t) and L(Mc), whose exponents
// reach 1/(1-p) = -1/5); each pow/exp/log costs a few units of 1e-16 relative, amplified by
// exponents up to about 6, so 1e-10 relative leaves a wide margin while catching any real
// change of a formula (which moves values by 1e-6 or more).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "late_support.h"
#include "star/agb.h"
#include "star/cheb.h"
#include "star/cheb_detail.h"
#include "star/giant.h"
#include "star/giant_detail.h"
#include "star/hestar.h"
#include "star/mainseq.h"
#include "star/modstate.h"

using late_test::grid_mass;

namespace {

constexpr double TOL = 1e-10;
constexpr int NM = 60;
const double ZS[] = {0.0001, 0.001, 0.004, 0.01, 0.02, 0.03};

// |a - b| within TOL relative to |b|.
::testing::AssertionResult joins(double a, double b) {
  if (std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= TOL * std::fabs(b)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << a << " vs " << b << " (rel " << (a - b) / b << ")";
}

}  // namespace

TEST(Continuity, MainSequenceToGap) {
  for (double Z : ZS) {
    set_metallicity(Z);
    for (int i = 0; i <= NM; ++i) {
      const double M = grid_mass(0.1, 150, i, NM);
      const double tms = tmsf(M);
      EXPECT_TRUE(joins(Lhgf(M, tms), Lmsf(M, tms))) << "L Z=" << Z << " M=" << M;
      EXPECT_TRUE(joins(Rhgf(M, M, tms), Rmsf(M, tms))) << "R Z=" << Z << " M=" << M;
      // By design the gap starts with a helium core (none on the main sequence): a fraction
      // (1.586 + M^5.25) / (2.434 + 1.02 M^5.25) of Mc,BGB, between 0.65 and 0.98.
      const double M525 = std::pow(M, 5.25);
      const double frac = (1.586 + M525) / (2.434 + 1.02 * M525);
      EXPECT_TRUE(joins(Mchgf(M, tms), Mcbgbf2(M) * frac)) << "Mc Z=" << Z << " M=" << M;
      EXPECT_GT(frac, 0.65);
      EXPECT_LT(frac, 0.99);
    }
  }
}

// Up to MFGB the gap ends at the base of the giant branch; above it helium ignites there and
// core helium burning starts from the end-of-gap values.
TEST(Continuity, GapToGiantBranchOrIgnition) {
  StreamCapture err;
  for (double Z : ZS) {
    set_metallicity(Z);
    for (int i = 0; i <= NM; ++i) {
      const double M = grid_mass(0.1, 150, i, NM);
      const double tb = tbgbf(M);
      const double Lg = Lhgf(M, tb), Rg = Rhgf(M, M, tb), Mcg = Mchgf(M, tb);
      if (M <= MFGB) {
        const double L = LMcgbf(M, Mcgbf(M, tb));
        EXPECT_TRUE(joins(Lg, L)) << "L Z=" << Z << " M=" << M;
        EXPECT_TRUE(joins(Rg, Rgbf(M, L))) << "R Z=" << Z << " M=" << M;
        EXPECT_TRUE(joins(Mcg, Mcrgbf(M, tb))) << "Mc Z=" << Z << " M=" << M;
      } else {
        set_modstate_M0(M);
        double R, L, Mc;
        ASSERT_EQ(LRchebf(M, theif(M), R, L, Mc), 0) << Z << " " << M;
        EXPECT_TRUE(joins(Lg, L)) << "L Z=" << Z << " M=" << M;
        const double tbl = taublf(M);
        if (tbl > 0 && tbl < 1e-10) {
          // Jump by design: the gap takes 'no blue loop' below 1e-10 (R_AGB at L_HeI) while
          // core helium burning starts its (vanishingly short) loop at min(R_mHe, R_AGB). With
          // f_bl that small R_mHe is within 1% of R_AGB.
          const double RA = Ragbf(M, Lheif(M));
          EXPECT_TRUE(joins(Rg, RA)) << Z << " " << M;
          EXPECT_EQ(R, std::min(Rminhef(M), RA)) << Z << " " << M;
          EXPECT_LT(std::fabs(R - Rg), 0.01 * Rg) << Z << " " << M;
        } else {
          EXPECT_TRUE(joins(Rg, R)) << "R Z=" << Z << " M=" << M;
        }
        EXPECT_TRUE(joins(Mcg, Mc)) << "Mc Z=" << Z << " M=" << M;
      }
    }
  }
  EXPECT_EQ(err.text(), "");
}

// Non-degenerate cores (MHeF < M <= MFGB) ignite quietly: L, R and the core join. Degenerate
// cores (M <= MHeF) ignite in a flash: the star drops from the tip L_HeI, R_GB(M, L_HeI) to
// the zero-age horizontal branch, L_ZAHB and R_ZAHB; the core mass joins.
TEST(Continuity, GiantBranchTipToCoreHeliumBurning) {
  StreamCapture err;
  for (double Z : ZS) {
    set_metallicity(Z);
    for (int i = 0; i <= NM; ++i) {
      const double M = grid_mass(0.1, 150, i, NM);
      if (M > MFGB) continue;
      const double tI = theif(M);
      const double Ltip = LMcgbf(M, Mcgbf(M, tI)), Rtip = Rgbf(M, Ltip), Mctip = Mcrgbf(M, tI);
      set_modstate_M0(M);
      double R, L, Mc;
      const int gone = LRchebf(M, tI, R, L, Mc);
      EXPECT_TRUE(joins(Mctip, Mc)) << "Mc Z=" << Z << " M=" << M;
      if (Mcheif(M) > M) {  // the core at ignition would exceed the star: no burning phase
        EXPECT_EQ(gone, 1) << Z << " " << M;
        continue;
      }
      ASSERT_EQ(gone, 0) << Z << " " << M;
      if (M > MHeF) {
        EXPECT_TRUE(joins(L, Ltip)) << "L Z=" << Z << " M=" << M;
        EXPECT_TRUE(joins(R, Rtip)) << "R Z=" << Z << " M=" << M;
      } else {
        EXPECT_TRUE(joins(L, Lzahbf(M, Mc))) << "L Z=" << Z << " M=" << M;
        EXPECT_TRUE(joins(R, Rzahbf(M, Mc))) << "R Z=" << Z << " M=" << M;
        // The flash always drops the star (least just below MHeF at very low Z).
        EXPECT_LT(L, 0.5 * Ltip) << "flash Z=" << Z << " M=" << M;
        EXPECT_LT(R, 0.7 * Rtip) << "flash Z=" << Z << " M=" << M;
      }
    }
  }
  EXPECT_EQ(err.text(), "");
}

// The size of the helium-flash jump at Z = 0.02, so that a change of any formula involved
// shows: L_HeI / L_ZAHB and R_GB(L_HeI) / R_ZAHB.
TEST(Continuity, HeliumFlashJumpSize) {
  set_metallicity(0.02);
  struct Case { double M, Lratio, Rratio; };
  const Case cases[] = {{0.8, 53.0801, 17.0137}, {1.0, 47.4493, 14.5433}, {1.5, 41.4284, 12.4686},
                        {1.9, 14.9172, 5.87259}};
  for (const auto& c : cases) {
    const double tI = theif(c.M);
    const double Ltip = LMcgbf(c.M, Mcgbf(c.M, tI));
    set_modstate_M0(c.M);
    double R, L, Mc;
    ASSERT_EQ(LRchebf(c.M, tI, R, L, Mc), 0);
    EXPECT_NEAR(Ltip / L, c.Lratio, late_test::half_unit(c.Lratio, 6)) << c.M;
    EXPECT_NEAR(Rgbf(c.M, Ltip) / R, c.Rratio, late_test::half_unit(c.Rratio, 6)) << c.M;
  }
}

// Core helium burning ends at the base of the AGB for every mass range: L_BAGB, R_AGB and the
// helium core Mc,BAGB.
TEST(Continuity, CoreHeliumBurningToAGB) {
  StreamCapture err;
  for (double Z : ZS) {
    set_metallicity(Z);
    for (int i = 0; i <= NM; ++i) {
      const double M = grid_mass(0.1, 150, i, NM);
      set_modstate_M0(M);
      const double tA = tbagbf(M);
      double R, L, Mc;
      if (LRchebf(M, tA, R, L, Mc) != 0) {  // the core would outgrow the star first
        EXPECT_TRUE(Mcheif(M) > M || Mc > M) << Z << " " << M;
        continue;
      }
      const double La = LMcgbf2(M, Mcagbf(M, tA));
      EXPECT_TRUE(joins(L, La)) << "L Z=" << Z << " M=" << M;
      EXPECT_TRUE(joins(R, Ragbf(M, La))) << "R Z=" << Z << " M=" << M;
      EXPECT_TRUE(joins(Mc, Mcbagbf(M))) << "Mc Z=" << Z << " M=" << M;
    }
  }
  EXPECT_EQ(err.text(), "");
}
