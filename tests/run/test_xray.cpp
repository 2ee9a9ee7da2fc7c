// Tests of the X-ray record lines: each of the five formats against its literal text for a
// crafted system, the luminosity thresholds, the beaming factor, the black-hole efficiency,
// absolute and relative times, the single-value writer and lum_accf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "binary/accretion.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "run/xray.h"
#include "run/xray_detail.h"
#include "support/fixtures.h"

namespace {

constexpr double G_yr = 2938.408721 * (365.25 * 365.25);

std::string slurp(FILE* f) { return stream_text(f); }

// The blank-separated field n (1-based) of a line.
double field(const std::string& line, int n) {
  const char* p = line.c_str();
  for (int i = 1; i < n; i++) {
    while (*p == ' ') p++;
    while (*p && *p != ' ') p++;
  }
  return std::strtod(p, nullptr);
}

class Xray : public ::testing::Test {
 protected:
  FILE* f0 = nullptr;
  FILE* f1 = nullptr;
  FILE* keep0 = nullptr;
  FILE* keep1 = nullptr;
  RandomKeep keep;  // the random stream as before the test
  double tbirth_keep = 0.0;
  star_rec donor{}, acc{};
  sys_rec S{};

  void SetUp() override {
    set_defaults();
    keep0 = fp_data0, keep1 = fp_data1, tbirth_keep = tbirth;
    f0 = std::tmpfile();
    f1 = std::tmpfile();
    fp_data0 = f0;
    fp_data1 = f1;
    idum_run = -12345;
    iidd_old = 678;
    tbirth = 2.5;
    ZZ = 0.02;
    // A 10 Msun main-sequence star feeding a 1.4 Msun neutron star in a 30 Rsun circular orbit.
    donor = init_star(10.0, 6.0, 0.0);
    donor.Mzams = 12.0;
    donor.K = 1;
    donor.R = 6.0;
    donor.Rl = 6.5;
    donor.dMmt = 1e-3;
    donor.dMwind = 2e-4;
    donor.flagbr = 1;
    acc = init_star(15.0, 1.4e-5, 0.0);
    acc.M = 1.4;
    acc.K = 13;
    acc.R = 1.4e-5;
    acc.trem = 7.3;
    acc.Mrem = 1.35;
    acc.Mce = 0.01;
    acc.nsform = 1;
    acc.aspin = -1.0;
    S = init_binary(donor, acc, 100.0, 0.3, 1);
    S.t = 12.5;
    S.dt = 0.01;
    S.a = 30.0;
    S.e = 0.0;
    S.mttype = 1;
    S.mtflag1a = 2;
    S.mtflag1b = 0;
    S.mtflag1ab = 1;
    S.vsys[0] = 1.5;
    S.vsys[1] = -2.3;
    S.vsys[2] = 0.4;
    std::snprintf(S.hist, sizeof S.hist, "MT1(1-13) ");
    S.hist_count = 1;
    S.dMtran = 2e-3;
    S.Lx_rlof = 1.5e37;
    S.Lx_wind = 3e36;
  }
  void TearDown() override {
    fp_data0 = keep0, fp_data1 = keep1, tbirth = tbirth_keep;
    std::fclose(f0);
    std::fclose(f1);
    set_defaults();
  }
};

TEST_F(Xray, XrbRlofLineLiteral) {
  OUTPUT = 1;
  out_xrb_rlof_line(f0, S.A, S.B, S);
  EXPECT_EQ(slurp(f0),
            "15.000000 0.010000 10.000 1.400 1 13 30.000 0.000 6.000000 6.500000 1.7e-02 2.0e-03 1.0e-03 "
            "1.5e+37 1.0e-03 1.2e+37 1 1 1 0 2 0 1 2.5 9.8 1.5 -2.3 0.4 0.00 1.35 0.00 0.01 12.00 15.00 100.0 "
            "0.30 7.6e+05 0 1 -1.0000 -12345 678  1 MT1(1-13) \n");
  // Fed above the disc's critical rate: not transient (column 18).
  S.dMtran = 5e-4;
  out_xrb_rlof_line(f1, S.A, S.B, S);
  EXPECT_EQ(field(slurp(f1), 18), 0.0);
  EXPECT_EQ(field(slurp(f1), 12), 5e-4);
}

TEST_F(Xray, XrbShortLineLiteralFromBothTreatments) {
  OUTPUT = 6;
  const char* want = "10.00 1.40 30.00 1.00e-03 12.50 1.00e-02 1 1 0.0200 -12345 678\n";
  out_xrb_rlof_line(f0, S.A, S.B, S);
  EXPECT_EQ(slurp(f0), want);
  // The beamed treatment writes the same short line, above its threshold only.
  Lxcrit1 = 1e36;
  out_ulx(f1, f1, S.A, S.B, S);
  EXPECT_EQ(slurp(f1), want);
  Lxcrit1 = 1e37;
  out_ulx(f1, f1, S.A, S.B, S);
  EXPECT_EQ(slurp(f1), want);
}

TEST_F(Xray, XrbWindLineLiteral) {
  OUTPUT = 1;
  S.A.dMmt = 0.0;
  out_xrb_wind_line(f1, S.A, S.B, S);
  EXPECT_EQ(slurp(f1),
            "15.000000 0.010000 10.000 1.400 1 13 30.000 0.000 6.000000 6.500000 1.7e-02 2.0e-03 2.6e-08 "
            "3.0e+36 2.6e-08 3.2e+32 -10 -10 1 0 2 0 1 2.5 9.8 1.5 -2.3 0.4 0.00 1.35 0.00 0.01 12.00 15.00 "
            "100.0 0.30 7.6e+05 0 1 -1.0000 -12345 678  1 MT1(1-13) \n");
  // Only in mode 1.
  OUTPUT = 6;
  out_xrb_wind_line(f0, S.A, S.B, S);
  EXPECT_EQ(slurp(f0), "");
}

TEST_F(Xray, UlxLinesLiteral) {
  OUTPUT = 1;
  OUTPUT_WIND = 1;
  Lxcrit1 = 1e36;
  Lxcrit2 = 1e32;
  out_ulx(f0, f1, S.A, S.B, S);
  // The time is S.t alone, not the absolute time of the long lines.
  EXPECT_EQ(slurp(f0),
            "12.500000 0.010000 10.000 1.400 1 13 30.000 0.000 0.001 9.95668e+36 9.95668e+36 -12345 678  1 "
            "MT1(1-13) \n");
  EXPECT_EQ(slurp(f1),
            "12.500000 0.010000 10.000 1.400 1 13 30.000 0.000 0.0002 2.63827e-08 2.62684e+32 2.62684e+32 "
            "-12345 678  1 MT1(1-13) \n");
}

TEST_F(Xray, UlxThresholds) {
  OUTPUT = 1;
  OUTPUT_WIND = 1;
  // Below Lxcrit1 / Lxcrit2 in apparent luminosity: no line.
  Lxcrit1 = 1e37;
  Lxcrit2 = 1e33;
  out_ulx(f0, f1, S.A, S.B, S);
  EXPECT_EQ(slurp(f0) + slurp(f1), "");
  // Wind-fed line only with OUTPUT_WIND 1 and a wind above 1e-10.
  Lxcrit1 = Lxcrit2 = 0.0;
  OUTPUT_WIND = 0;
  out_ulx(f0, f1, S.A, S.B, S);
  EXPECT_NE(slurp(f0), "");
  EXPECT_EQ(slurp(f1), "");
  OUTPUT_WIND = 1;
  S.A.dMwind = 1e-10;
  S.A.dMmt = 1e-10;
  out_ulx(f0, f1, S.A, S.B, S);
  EXPECT_EQ(slurp(f1), "");
  const std::string d0 = slurp(f0);
  EXPECT_EQ(std::count(d0.begin(), d0.end(), '\n'), 1);
  // Other output modes write nothing.
  S.A.dMmt = 1e-3;
  S.A.dMwind = 2e-4;
  OUTPUT = 3;
  out_ulx(f0, f1, S.A, S.B, S);
  EXPECT_EQ(slurp(f0), d0);
  EXPECT_EQ(slurp(f1), "");
}

TEST_F(Xray, BeamingOfSuperEddingtonSources) {
  OUTPUT = 1;
  Lxcrit1 = 0.0;
  const double ME = dMeddf_m(1.4, 1);
  struct Case { double mdot, b; };
  // Both band ends belong to the band above them: 73 / 8.5^2 at 8.5, the constant at 150.
  const Case cases[] = {{10.0, 0.73}, {200.0, 0.0032}, {8.4, 1.0}, {149.0, 73.0 / (149.0 * 149.0)},
                        {8.5, 73.0 / 72.25}, {150.0, 0.0032}};
  for (const auto& c : cases) {
    std::fclose(f0);
    f0 = std::tmpfile();
    S.A.dMmt = c.mdot * ME;
    ASSERT_EQ(S.A.dMmt / ME, c.mdot);  // the writer sees the ratio exactly
    out_ulx(f0, f1, S.A, S.B, S);
    const std::string line = slurp(f0);
    const double L = field(line, 10), Lapp = field(line, 11);
    // Above Eddington the luminosity grows with the log of the rate (hydrogen-free accretor).
    EXPECT_NEAR(L, Leddf(1.4, 13) * (1.0 + std::log(c.mdot)), 5e-6 * L) << c.mdot;
    EXPECT_NEAR(Lapp / L, 1.0 / c.b, 1e-5 / c.b) << c.mdot;
  }
  EXPECT_NEAR(Leddf(1.4, 13), 1.4 * 1.2582e38, 1e35);
}

TEST_F(Xray, BlackHoleEfficiencyFromTheIsco) {
  OUTPUT = 1;
  Lxcrit1 = 0.0;
  S.B.K = 14;
  S.B.M = 8.0;
  S.B.R = 4.24e-6 * 8.0;
  struct Case { double aspin; const char* want; };
  // A hole whose spin was never set (BHSPIN 0) shines as a non-spinning one.
  const Case cases[] = {{0.5, "4.65209e+36"}, {0.0, "3.23994e+36"}, {-1.0, "3.23994e+36"}};
  for (const auto& c : cases) {
    std::fclose(f0);
    f0 = std::tmpfile();
    S.B.aspin = c.aspin;
    out_ulx(f0, f1, S.A, S.B, S);
    char want[256];
    std::snprintf(want, sizeof want, "12.500000 0.010000 10.000 8.000 1 14 30.000 0.000 0.001 %s %s -12345 678  1 MT1(1-13) \n",
                  c.want, c.want);
    EXPECT_EQ(slurp(f0), want) << c.aspin;
  }
  // A maximal hole (a natal spin of 1 set by hand) shines at the extreme-Kerr efficiency
  // 1 - 1/sqrt(3), the limit of the spins just below it, instead of giving no number.
  const double L0 = field("0 0 0 0 0 0 0 0 0 3.23994e+36", 10);
  double L[3];
  const double spins[3] = {1.0 - 1e-12, 1.0, 1.2};
  for (int i = 0; i < 3; i++) {
    std::fclose(f0);
    f0 = std::tmpfile();
    S.B.aspin = spins[i];
    out_ulx(f0, f1, S.A, S.B, S);
    L[i] = field(slurp(f0), 10);
  }
  const double want = (1.0 - 1.0 / std::sqrt(3.0)) * 1e-3 * 1.8477505516974954e26 * 3.06596e14;
  EXPECT_NEAR(L[1], want, 5e-6 * want);
  EXPECT_NEAR(L[2], want, 5e-6 * want);
  EXPECT_NEAR(L[0], want, 2e-3 * want);
  EXPECT_NEAR(L[1] / L0, (1.0 - 1.0 / std::sqrt(3.0)) / (1.0 - std::sqrt(8.0 / 9.0)), 1e-5 * L[1] / L0);
}

TEST_F(Xray, SingleValueWriterMatches) {
  OUTPUT = 1;
  OUTPUT_WIND = 1;
  Lxcrit1 = 1e36;
  Lxcrit2 = 1e32;
  out_ulx1(S.t, S.dt, S.A.M, S.A.R, S.A.K, S.A.dMmt, S.A.dMwind, S.B.M, S.B.K, S.B.aspin, S.a, S.e, S.mttype,
           S.hist_count, S.hist);
  const std::string d0 = slurp(f0), d1 = slurp(f1);
  FILE* g0 = std::tmpfile();
  FILE* g1 = std::tmpfile();
  out_ulx(g0, g1, S.A, S.B, S);
  EXPECT_EQ(d0, slurp(g0));
  EXPECT_EQ(d1, slurp(g1));
  EXPECT_NE(d0, "");
  EXPECT_NE(d1, "");
  std::fclose(g0);
  std::fclose(g1);
}

TEST_F(Xray, NoStreamNoLine) {
  OUTPUT = 1;
  OUTPUT_WIND = 1;
  Lxcrit1 = Lxcrit2 = 0.0;
  out_xrb_rlof_line(nullptr, S.A, S.B, S);
  out_xrb_wind_line(nullptr, S.A, S.B, S);
  out_ulx(nullptr, nullptr, S.A, S.B, S);
  EXPECT_EQ(slurp(f0) + slurp(f1), "");
}

TEST_F(Xray, LumAccf) {
  double L = -1.0;
  // Below Eddington: G M Mdot / R in Msun Rsun^2 yr^-3, and L in erg/s.
  const double v = lum_accf(L, 1e-3, 1.4, 1.4e-5, 1, 13);
  EXPECT_NEAR(v, 39200.59450973525, 1e-9);
  EXPECT_DOUBLE_EQ(v, G_yr * 1.4 * (1e-3 / 1e6) / 1.4e-5);
  EXPECT_DOUBLE_EQ(L, v * 9.634757373189001e54 / (31557600.0 * 31557600.0 * 31557600.0));
  // Capped at the Eddington rate.
  const double E = dMeddf_r(13, 1.4e-5, 1);
  EXPECT_DOUBLE_EQ(lum_accf(L, 10.0, 1.4, 1.4e-5, 1, 13), G_yr * 1.4 * (E / 1e6) / 1.4e-5);
  // No transfer: L = 0 and the Eddington rate comes back.
  EXPECT_DOUBLE_EQ(lum_accf(L, 1e-10, 1.4, 1.4e-5, 1, 13), E);
  EXPECT_EQ(L, 0.0);
}

}  // namespace
