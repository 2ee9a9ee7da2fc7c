// Supernova counters: bins of one Gyr, the stripped / envelope / direct classes, the types and
// probes that count nothing, and times outside the 20 bins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "run/runstate.h"
#include "run/sncount.h"
#include "star/modstate.h"

namespace {

int total() {
  int n = 0;
  for (int i = 0; i < SN_BINS; i++) n += sn_stripped[i] + sn_envelope[i] + sn_direct[i];
  return n;
}

void reset(int fba) {
  clear_sn_counters();
  tbirth = 0.0;
  mstate.probe = 0;
  mstate.fba = fba;
}

}  // namespace

TEST(SnCount, ClearSetsAllSixtyToZero) {
  for (int i = 0; i < SN_BINS; i++) sn_stripped[i] = sn_envelope[i] = sn_direct[i] = 7;
  clear_sn_counters();
  EXPECT_EQ(total(), 0);
}

TEST(SnCount, ClassesByMassAndFallback) {
  struct Case {
    double M, Mc, Mco;
    int fba;
    int* array;
  };
  const Case cases[] = {
      {10, 10, 6, 0, sn_stripped},        // bare helium core
      {8, 9, 8 + 5e-11, 1, sn_stripped},  // equal to the CO core within 1e-10
      {10, 10, 6, 2, sn_direct},
      {20, 8, 6, 0, sn_envelope},
      {20, 8, 6, 1, sn_envelope},
      {20, 8, 6, 2, sn_direct},
  };
  for (const auto& c : cases) {
    reset(c.fba);
    sn_count(c.M, c.Mc, c.Mco, 1500, 13);
    EXPECT_EQ(c.array[1], 1) << c.M << " " << c.fba;  // 1500 Myr: bin 1
    EXPECT_EQ(total(), 1);
  }
}

TEST(SnCount, BinsFollowBirthTimePlusTime) {
  reset(1);
  sn_count(20, 8, 6, 0.0, 14);
  sn_count(20, 8, 6, 999.999, 14);
  sn_count(20, 8, 6, 1000.0, 14);
  sn_count(20, 8, 6, 19999.9, 14);
  EXPECT_EQ(sn_envelope[0], 2);
  EXPECT_EQ(sn_envelope[1], 1);
  EXPECT_EQ(sn_envelope[19], 1);
  tbirth = 3000;
  sn_count(20, 8, 6, 1500, 14);
  EXPECT_EQ(sn_envelope[4], 1);
}

TEST(SnCount, NothingCountedOutsideTheBins) {
  reset(1);
  for (double t : {20000.0, 1e30, -0.5, -5000.0, static_cast<double>(NAN), static_cast<double>(INFINITY),
                   -static_cast<double>(INFINITY)}) {
    sn_count(20, 8, 6, t, 14);
  }
  EXPECT_EQ(total(), 0);
}

TEST(SnCount, TypesAndProbesThatCountNothing) {
  reset(1);
  sn_count(20, 8, 6, 100, 15);
  sn_count(20, 8, 6, 100, 18);
  mstate.probe = 1;
  sn_count(20, 8, 6, 100, 13);
  mstate.probe = 0;
  mstate.fba = -1;  // no fallback type: nothing
  sn_count(20, 8, 6, 100, 13);
  EXPECT_EQ(total(), 0);
}

TEST(SnCount, MassNotANumberIsReportedNotCounted) {
  reset(1);
  FILE* saved = fp_err;
  fp_err = nullptr;  // error lines go to the standard error while "error.dat" is not open
  testing::internal::CaptureStderr();
  sn_count(NAN, 8, 6, 100, 13);
  const std::string err = testing::internal::GetCapturedStderr();
  fp_err = saved;
  EXPECT_EQ(total(), 0);
  EXPECT_EQ(err, "error: SN of unknown type!\n");
}

TEST(SnCount, CoreMassNotANumber) {
  // A helium-core mass that is not a number: a star equal to its CO core is still stripped,
  // any other is reported and not counted.
  reset(0);
  FILE* saved = fp_err;
  fp_err = nullptr;
  testing::internal::CaptureStderr();
  sn_count(6, NAN, 6, 100, 13);
  const std::string quiet = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  sn_count(20, NAN, 6, 100, 13);
  const std::string err = testing::internal::GetCapturedStderr();
  fp_err = saved;
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(sn_stripped[0], 1);
  EXPECT_EQ(total(), 1);
  EXPECT_EQ(err, "error: SN of unknown type!\n");
}
