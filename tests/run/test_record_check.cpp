// The record checker of the tests' support code on small fixtures: the records of an OUTPUT 8
// run (a disrupted-system block, black-hole lines, ended-system lines, error lines) and the
// track lines of an OUTPUT 9 run pass it as they are, and each kind of impossible value put
// into one of them is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/record_check.h"

namespace {

// Lines of a real run of OUTPUT 8 (seed -3): a system disrupted by a supernova, two steps of a
// bound binary with a black hole, and two systems that merged.
const char* const DISRUPTED =
    "13 11 1.108 1.126 36.56 80.96 -1.000 -1.000 8.607 5.938 2.1e+04 0.129 -3 0\n"
    "8.138 5.932 5 1 2.2e+04 0.129 36.562   1.108 0.000 0 0\n"
    "0.000 0.000 1 1 0.0e+00 0.000 0.000   0.000 0.000 0 0\n"
    "-18.346 22.415 3.447\n"
    "-0.766 -0.066 0.049\n"
    "0.000 0.000 0.000\n"
    "0.000 0.000 0.000\n"
    "SN1 \n"
    "\n";
const char* const BH_LINES =
    "4.873386 7.9e-04 8.47 44.24 14 1 2.2e+03 0.00 3.6e-05 1.9e+01 1.0e-50 4.7e+05 0.10 -1.00 0 0 0.0e+00 0.0e+00 "
    "-0.01 -0.01 -0.00 52.88 34.45 3.0e+02 0.04 -3 2054 MT1(2-1) SN1 \n"
    "4.873387 1.0e-06 8.47 44.24 14 1 2.2e+03 0.00 3.6e-05 1.9e+01 1.0e-50 4.7e+05 0.10 -1.00 0 0 0.0e+00 0.0e+00 "
    "-0.01 -0.01 -0.00 52.88 34.45 3.0e+02 0.04 -3 2054 MT1(2-1) SN1 \n";
const char* const ENDED =
    "0.185 0.185 0.185 1 1  11.696 9.788 1.1e+01 0.000  11.7 9.8 6.5e+01 0.838 134 -3  0.0 0.0 0.0  4.349 3.906 0.185 "
    "0.185  MT1(1-1) CE12(1-1;\n"
    "82.930 282.649 51.201 1 1  3.321 6.689 1.7e+01 0.000  6.3 5.2 1.3e+01 0.000 435 -3  0.0 0.0 0.0  5.655 7.628 82.930 "
    "82.930  MT1(1-1) CE12(1-1;\n";
const char* const ERRORS =
    "error: problem with keeping del(Jtot) small: 0.0026, 2054\n"
    "error: problem with keeping del(Jtot) small: 0.0025, 2054\n";

// The text with field `field` (1-based, fields split at runs of blanks) of line `line` (1-based)
// replaced by `value`.
std::string with_field(const std::string& text, int line, int field, const std::string& value) {
  size_t at = 0;
  for (int l = 1; l < line; ++l) at = text.find('\n', at) + 1;
  for (int f = 0; f < field; ++f) {
    while (text[at] == ' ') ++at;
    if (f == field - 1) break;
    while (text[at] != ' ' && text[at] != '\n') ++at;
  }
  size_t end = at;
  while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
  return text.substr(0, at) + value + text.substr(end);
}

// The same error line of one system n times.
std::string error_lines(int n, long long system) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "error: stepsize underflow in rkqs,iidd_old: " + std::to_string(system) + "\n";
  return s;
}

// A floor line of each of n systems from `first` on: the giant-branch radius at Z = 0.05.
std::string floors(int n, long long first) {
  std::string s;
  for (long long id = first; id < first + n; ++id)
    s += "error: in Rgbf() radius -3.7e+04 not positive for M=5.4 L=711.354 Z=0.05: R_TMS used, iidd_old: " +
         std::to_string(id) + "\n";
  return s;
}
std::string other_floor(long long system) {
  return "error: function LRchebf(): stretch of core helium burning of zero length, fraction taken as 1: M0 = 5.39982: "
         "iidd: " + std::to_string(system) + "\n";
}

}  // namespace

TEST(RecordCheck, EachImpossibleValueIsReported) {
  struct Case {
    const char* what;
    const char* file;  // the file changed ("" none)
    int line, field;
    const char* value;
    const char* says;  // the fault's text, in part (nullptr: none)
  };
  const Case cases[] = {
      {"the records as a run wrote them", "", 0, 0, "", nullptr},
      {"a field that is not a number", "data1.dat", 1, 8, "-nan", "\"-nan\" is not a finite number"},
      {"an infinite field", "data2.dat", 1, 8, "inf", "\"inf\" is not a finite number"},
      {"a stellar type beyond 18", "data1.dat", 2, 5, "19", "stellar type 19 outside -1 to 18"},
      {"a stellar type below -1", "data0.dat", 2, 3, "-2", "stellar type -2 outside -1 to 18"},
      {"a negative mass", "data2.dat", 2, 6, "-0.321", "negative mass -0.321"},
      {"a negative radius", "data1.dat", 1, 9, "-3.6e-05", "negative radius -3.6e-05"},
      // System 2588 of seed -2024 with WIND2 1e8: a main-sequence star of 4062.8 Msun in a
      // system born with 11 Msun.
      {"a star heavier than its system was", "data2.dat", 1, 7, "4062.808",
       "mass 4062.81 above the system's initial mass 21.5"},
      {"a system heavier than it was", "data2.dat", 1, 6, "11.96",
       "the system's mass 21.748 above its initial mass 21.5"},
      {"a radius far above any star's", "data1.dat", 2, 10, "2.3e+18", "radius 2.3e+18 Rsun above 100000"},
      {"an eccentricity of 1.5 in a bound binary", "data1.dat", 1, 8, "1.50", "eccentricity 1.5 of a bound orbit"},
      {"a negative eccentricity in a bound binary", "data2.dat", 1, 9, "-0.010", "eccentricity -0.01 of a bound orbit"},
      {"a speed faster than light", "data0.dat", 5, 2, "-40000.000", "speed 40000 Rsun/day not below that of light"},
      // System 3641 of seed -4242 with MERGERS 1: the star merged away kept its 5.994 Msun.
      {"a massless remnant with mass", "data0.dat", 1, 2, "15", "a massless remnant (type 15) of mass 1.126"},
      // System 12390 of the same run: a neutron star of 6.786 Msun, the product of a merger.
      {"a neutron star above Mmaxns", "data0.dat", 1, 3, "6.786", "a neutron star of 6.786 Msun, above Mmaxns (2.5)"},
      // With the step keys at their bounds (seed -4242, system 10729 at hub_val 100): a helium
      // star of 1.207 Msun left a neutron star of 1.26.
      {"a remnant heavier than its star", "data0.dat", 2, 8, "8.260",
       "a remnant of 8.26 Msun from a star of 8.138 Msun"},
      {"a system heavier than in its record before", "data1.dat", 2, 3, "8.60",
       "the system's mass 52.84 above its mass 52.71 in an earlier record (line 1)"},
      {"an eccentricity of 1 printed with two decimals", "data1.dat", 2, 8, "1.00", nullptr},
      {"a disrupted system's separation marker", "data2.dat", 2, 8, "1.0e+50", nullptr},
      // With MERGERS 1 (seed -4242, system 12390) a neutron star and a helium star merge into a
      // neutron star of 6.786 Msun, which collapses to a black hole in the next step: the state
      // at the start of the step of a collapse shows the collapsing star.
      {"a neutron star above Mmaxns as it collapses", "data0.dat", 2, 1, "6.786", nullptr},
      // With the step keys at their bounds and MERGERS 1 (seed -1414, system 22994, hub_val
      // 100) a merger product took a remnant's step and exploded at 1e50 Myr.
      {"an explosion long after the run's end", "data0.dat", 2, 7, "1100000000000000000000.000",
       "time 1.1e+21 Myr beyond the run's end (1000 Myr) by more than the longest step (100 Myr)"},
      {"an explosion in the last step of the run", "data0.dat", 2, 7, "1099.000", nullptr},
      {"a remnant's time beyond the run's end", "data0.dat", 1, 6, "1200.5", "time 1200.5 Myr beyond the run's end"},
      {"a step's end beyond the run's end by more than the step", "data1.dat", 1, 1, "1000.5",
       "time 1000.5 Myr beyond the run's end (1000 Myr) by more than its step (0.00079 Myr)"},
      {"a step's end beyond the run's end by the step", "data1.dat", 1, 1, "1000.000700", nullptr},
      {"a remnant's step for a main-sequence star", "data1.dat", 2, 2, "1.0e+50",
       "a step of 1e+50 Myr, a remnant's, with a star of type 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("recordcheck");
    write_file(w.dir, "param.in", "SET OUTPUT 8\nSET num_tested 3\n");
    std::string files[4][2] = {{"data0.dat", DISRUPTED}, {"data1.dat", BH_LINES}, {"data2.dat", ENDED}, {"error.dat", ERRORS}};
    for (auto& f : files) {
      if (f[0] == c.file) f[1] = with_field(f[1], c.line, c.field, c.value);
      write_file(w.dir, f[0], f[1]);
    }
    const records_report r = check_records(w.dir);
    EXPECT_EQ(r.lines, 9 + 2 + 2);
    if (c.says == nullptr) {
      EXPECT_TRUE(r.faults.empty()) << faults_text(r);
      continue;
    }
    ASSERT_EQ(r.faults.size(), 1u) << faults_text(r);
    EXPECT_NE(r.faults[0].find(c.says), std::string::npos) << r.faults[0];
    EXPECT_EQ(r.faults[0].rfind(c.file, 0), 0u) << r.faults[0];
  }
}

// The track lines of OUTPUT 9 carry no type: a star merged away that kept its mass shows as a
// system that grew heavier from one step to the next. Each system starts at a line of time 0.
TEST(RecordCheck, TracksOfASystemThatGrowsAreReported) {
  const std::string A = "   0.000    14.04    4.812    29804\n   9.500    13.98    6.117    28810\n"
                        "  10.100    16.97    6.330    28544\n   0.000     7.74    3.391        0\n";
  struct Case {
    const char* what;
    const char* B;
    const char* says;  // nullptr: none
  };
  const Case cases[] = {
      {"the merged-away star massless",
       "   0.000     5.99    2.754    20133\n   9.500     5.99    2.840    20150\n"
       "  10.100     0.00    0.000        0\n   0.000     7.18    3.245        0\n",
       nullptr},
      {"the merged-away star with its mass",
       "   0.000     5.99    2.754    20133\n   9.500     5.99    2.840    20150\n"
       "  10.100     5.99    0.000        0\n   0.000     7.18    3.245        0\n",
       "data1.dat line 3: the system's mass 22.96 above its mass 19.97 in an earlier track line of the system "
       "(line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("recordcheck");
    write_file(w.dir, "param.in", "SET OUTPUT 9\nSET num_tested 2\n");
    write_file(w.dir, "data0.dat", A);
    write_file(w.dir, "data1.dat", c.B);
    const records_report r = check_records(w.dir);
    EXPECT_EQ(r.lines, 8);
    if (c.says == nullptr) {
      EXPECT_TRUE(r.faults.empty()) << faults_text(r);
    } else {
      ASSERT_EQ(r.faults.size(), 1u) << faults_text(r);
      EXPECT_EQ(r.faults[0], c.says);
    }
  }
}

// Error lines: a system may write up to 300 (ten times the worst of a default population), a
// run up to 3 a system beyond them; a line that names no system belongs to the one before it.
// A floor of the fits is written once per system and does not count among those.
TEST(RecordCheck, FloodsOfErrorLinesAreReported) {
  struct Case {
    const char* what;
    std::string errors;
    const char* says;  // nullptr: none
  };
  const Case cases[] = {
      {"300 lines of one system", error_lines(300, 17), nullptr},
      {"301 lines of one system", error_lines(301, 17), "301 error lines of one system, more than 300"},
      {"301 lines, one naming no system", error_lines(150, 17) + "error: SN of unknown type!\n" + error_lines(150, 17),
       "301 error lines of one system"},
      {"two systems of 200 each", error_lines(200, 17) + error_lines(200, 18), "400 error lines in 20 systems (floors of the fits not counted), more than 360"},
      {"two systems of 150 each", error_lines(150, 17) + error_lines(150, 18), nullptr},
      // The floors of the fits, once per system each, are not held to the three lines a system.
      {"two systems of 150 each and a floor of 100 others", error_lines(150, 17) + error_lines(150, 18) + floors(100, 20),
       nullptr},
      {"a floor twice for one system", floors(1, 20) + floors(1, 20),
       "a floor of the fits written twice for one system: error: in Rgbf() radius # not positive"},
      {"two floors for one system", floors(1, 20) + other_floor(20), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("recordcheck");
    write_file(w.dir, "param.in", "SET OUTPUT 0\nSET num_tested 20\n");
    write_file(w.dir, "error.dat", c.errors);
    const records_report r = check_records(w.dir);
    if (c.says == nullptr) {
      EXPECT_TRUE(r.faults.empty()) << faults_text(r);
    } else {
      ASSERT_EQ(r.faults.size(), 1u) << faults_text(r);
      EXPECT_NE(r.faults[0].find(c.says), std::string::npos) << r.faults[0];
    }
  }
}
