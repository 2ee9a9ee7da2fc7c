// Tests of the metallicity constants: the printed sample values at Z = 0.02 and 0.001, the
// constants over the fitted range of Z, the clamps that switch with Z and the a66/a68 rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "run/params.h"
#include "run/runstate.h"
#include "star/zconst.h"
#include "star/zconst_detail.h"
#include "support/fixtures.h"

namespace {

// Half a unit of the last printed digit of a decimal literal.
double half_ulp_printed(const char* text) {
  const char* dot = std::strchr(text, '.');
  const int decimals = dot == nullptr ? 0 : static_cast<int>(std::strlen(dot + 1));
  return 0.5 * std::pow(10.0, -decimals);
}

struct Sample {
  const char* name;
  const double* value;
  const char* want;
};

void expect_samples(const Sample* s, int n) {
  for (int i = 0; i < n; ++i) {
    const double want = std::atof(s[i].want);
    EXPECT_NEAR(*s[i].value, want, half_ulp_printed(s[i].want) * (1.0 + 1e-9))
        << s[i].name << " at Z = " << ZZ;
  }
}

const double* a = zcoef_ms;
const double* b = zcoef_gb;

TEST(Zconst, SampleValuesAtSolarMetallicity) {
  set_metallicity(0.02);
  const Sample s[] = {
      {"Mhook", &Mhook, "1.0185"},        {"MHeF", &MHeF, "1.995"},
      {"MFGB", &MFGB, "13.0324685"},      {"a11", &a[11], "3980.613335"},
      {"a17", &a[17], "1.399909627"},     {"a29", &a[29], "10.07963416"},
      {"a33", &a[33], "1.4"},             {"a42", &a[42], "1.25"},
      {"a44", &a[44], "1.2"},             {"a49", &a[49], "0.145"},
      {"a52", &a[52], "1.0"},             {"a53", &a[53], "1.1"},
      {"a62", &a[62], "0.0843"},          {"a64", &a[64], "0.0639296545"},
      {"a66", &a[66], "0.8"},             {"a68", &a[68], "0.8"},
      {"a72", &a[72], "0.95"},            {"a74", &a[74], "1.6"},
      {"a75", &a[75], "1.0"},             {"a79", &a[79], "2.0"},
      {"a80", &a[80], "0.0585542"},       {"a81", &a[81], "1.5"},
      {"b1", &b[1], "0.397"},             {"b2", &b[2], "0.3827215031"},
      {"b3", &b[3], "0.7550372585"},      {"b16", &b[16], "0.6119477"},
      {"b45", &b[45], "0.682701"},        {"b46", &b[46], "1.804852251"},
      {"b47", &b[47], "0.982802"},
  };
  expect_samples(s, sizeof s / sizeof s[0]);
  // Clamps that leave the constant terms exactly.
  EXPECT_EQ(a[33], 1.4);
  EXPECT_EQ(a[52], 1.0);
  EXPECT_EQ(a[53], 1.1);
  EXPECT_EQ(a[72], 0.95);
  EXPECT_EQ(a[79], 2.0);
  EXPECT_EQ(a[80], 0.0585542);
  EXPECT_EQ(b[1], 0.397);
  // zeta = 0 exactly: coefficients without a rule are their constant terms.
  struct Raw { double got, want; };
  const Raw raw[] = {{a[1], 1593.89},    {a[5], 0.3426349},    {a[13], 785.9573},
                     {a[16], 7.19658},   {a[45], 0.23214},     {a[65], 0.001564231},
                     {a[73], 0.003969331}, {b[9], 2751.631},   {b[20], 121.1104},
                     {b[39], 131.4955},  {b[49], 5.13974},     {b[57], 1.110866}};
  for (const auto& r : raw) EXPECT_EQ(r.got, r.want);
}

TEST(Zconst, SampleValuesAtLowMetallicity) {
  set_metallicity(0.001);
  const Sample s[] = {
      {"Mhook", &Mhook, "0.9611270174"}, {"MHeF", &MHeF, "1.817005578"},
      {"MFGB", &MFGB, "10.34583752"},    {"a33", &a[33], "1.25"},
      {"a64", &a[64], "0.091"},          {"a66", &a[66], "1.091895121"},
      {"a68", &a[68], "0.9000290207"},   {"a78", &a[78], "0"},
      {"a79", &a[79], "7.428462991"},    {"b1", &b[1], "0.54"},
      {"b16", &b[16], "1"},              {"b45", &b[45], "1"},
      {"b47", &b[47], "-0.3078876572"},
  };
  expect_samples(s, sizeof s / sizeof s[0]);
  EXPECT_EQ(a[78], 0.0);
  EXPECT_EQ(b[16], 1.0);
  EXPECT_EQ(b[45], 1.0);
}

TEST(Zconst, FiniteAndOrderedOverTheFittedRange) {
  StreamCapture err;
  for (int i = 0; i <= 120; ++i) {
    const double Z = 1e-4 * std::pow(300.0, i / 120.0);  // 0.0001 .. 0.03
    set_metallicity(Z);
    EXPECT_TRUE(std::isfinite(Mhook) && std::isfinite(MHeF) && std::isfinite(MFGB)) << Z;
    EXPECT_LT(Mhook, MHeF) << Z;
    EXPECT_LT(MHeF, MFGB) << Z;
    for (int n = 1; n <= 81; ++n) EXPECT_TRUE(std::isfinite(a[n])) << "a" << n << " Z=" << Z;
    for (int n = 1; n <= 57; ++n) EXPECT_TRUE(std::isfinite(b[n])) << "b" << n << " Z=" << Z;
    EXPECT_EQ(b[8], 0.0);
    EXPECT_EQ(b[35], 0.0);
    EXPECT_EQ(b[50], 0.0);
  }
  EXPECT_EQ(err.text(), "");  // no fallback acts inside the fitted range
}

// Step 3 of the a66/a68 rule: at Z = 0.02 a68 (1.0) exceeds a66 (0.8), so a64 becomes the radius
// slope fit at a66 and a68 = a66; at Z = 0.001 a64 keeps its clamp.
TEST(Zconst, RadiusSlopeBoundsRule) {
  set_metallicity(0.02);
  EXPECT_EQ(a[68], a[66]);
  EXPECT_DOUBLE_EQ(a[64], a[58] * std::pow(a[66], a[60]) / (a[59] + std::pow(a[66], a[61])));
  set_metallicity(0.001);
  EXPECT_LT(a[68], a[66]);
  EXPECT_EQ(a[64], 0.091);
}

// Clamps that switch with Z: the floor of a72 acts only above 0.01, the cap of a63 only below
// 0.004, b16 and b45 are 1 once zeta is at or below -1 (Z at or below 0.002).
TEST(Zconst, MetallicitySwitches) {
  set_metallicity(1e-4);
  EXPECT_LT(a[72], 0.95);  // raw polynomial, no floor at low Z
  EXPECT_EQ(a[63], 0.055);
  set_metallicity(0.02);
  EXPECT_NEAR(a[63], 0.0736, 1e-15);  // no cap at Z >= 0.004
  struct Case { double Z; bool one; };
  const Case cases[] = {{0.0019, true}, {0.001, true}, {0.0021, false}, {0.02, false}};
  for (const auto& c : cases) {
    set_metallicity(c.Z);
    if (c.one) {
      EXPECT_EQ(b[16], 1.0) << c.Z;
      EXPECT_EQ(b[45], 1.0) << c.Z;
    } else {
      EXPECT_LT(b[16], 1.0) << c.Z;
      EXPECT_LT(b[45], 1.0) << c.Z;
    }
  }
  // b3 grows with Z^3.395 above Z = 0.004.
  set_metallicity(0.03);
  EXPECT_DOUBLE_EQ(b[3], 0.7307 + 14265.1 * std::pow(0.03, 3.395));
}

// b46 reads the stored MHeF and MFGB: the order of the start-up calls matters.
TEST(Zconst, GiantSetReadsStoredMasses) {
  set_metallicity(0.02);
  const double b46 = b[46];
  MHeF = 0.0;  // as if set_zcoef_gb ran before the masses were stored
  MFGB = 0.0;
  set_zcoef_gb();
  EXPECT_FALSE(b[46] == b46);
  set_metallicity(0.02);
  EXPECT_EQ(b[46], b46);
  EXPECT_DOUBLE_EQ(b46, -2.214315 * std::log10(1.995 / MFGB));
}

// Far below the fitted range some "polynomial to the power" bases turn negative: the constant
// takes the floor 0 of its base after an error line instead of a NaN.
TEST(Zconst, NegativeBaseBelowFittedRange) {
  StreamCapture err;
  set_metallicity(1e-5);
  for (int n = 1; n <= 81; ++n) EXPECT_TRUE(std::isfinite(a[n])) << "a" << n;
  for (int n = 1; n <= 57; ++n) EXPECT_TRUE(std::isfinite(b[n])) << "b" << n;
  EXPECT_EQ(b[26], 0.0);
  EXPECT_NE(err.text().find("error: in set_zcoef_gb() coefficient 26: negative base"),
            std::string::npos);
}

// A negative base under a whole-number exponent has a real power, which the constant keeps: at
// this Z the exponent b33 of b31 is exactly 1 while its base is negative, so b31 is the raw
// polynomial and only the bases under fractional exponents (b26, ...) take the floor 0.
TEST(Zconst, NegativeBaseUnderWholeExponentKept) {
  const double Z = 3.2635451808181129e-06;
  StreamCapture err;
  set_metallicity(Z);
  const double z = std::log10(Z / 0.02);
  const double z2 = z * z, z3 = z2 * z;
  ASSERT_EQ(b[33], 1.0);
  const double base31 = 74.25137 + 17.90236 * z + 30.3391 * z2 + 10.18259 * z3;
  ASSERT_LT(base31, 0.0);
  EXPECT_EQ(b[31], base31);
  const std::string text = err.text();
  EXPECT_EQ(text.find("coefficient 31:"), std::string::npos) << text;
  EXPECT_NE(text.find("error: in set_zcoef_gb() coefficient 26: negative base"),
            std::string::npos)
      << text;
  EXPECT_EQ(b[26], 0.0);
}

// The caps of a52 (1.0) and a53 (1.1) act only above Z = 0.01: at Z = 1e-4 the polynomials
// exceed them and are kept; at Z = 0.02 the caps hold (sample values 1.0 and 1.1).
TEST(Zconst, UpperBoundsOfA52A53OnlyAboveZ001) {
  set_metallicity(1e-4);
  const double z = std::log10(1e-4 / 0.02), z2 = z * z;
  EXPECT_EQ(a[52], 1.1064 + 0.415 * z + 0.18 * z2);
  EXPECT_EQ(a[53], 1.19 + 0.377 * z + 0.176 * z2);
  EXPECT_GT(a[52], 1.0);
  EXPECT_GT(a[53], 1.1);
}

}  // namespace
