// Data-file records: each line and block of a crafted system against its literal text, the
// history text as last field, the run identifier with a draw count above 2^31, the flushes of
// the end-of-system writers, the top-of-pass hooks per OUTPUT, and null streams, which get
// nothing and send nothing elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "binary/orbit.h"
#include "numerics/random.h"
#include "run/output.h"
#include "run/output_detail.h"
#include "run/params.h"
#include "run/records.h"
#include "run/runstate.h"
#include "support/fixtures.h"

namespace {

// The history text of the crafted system, stored with a count of 4 at 591. Every record that ends
// in the history must end in exactly this text, trailing blank included.
const char* const HIST = "MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) ";

void set3(double* v, double x, double y, double z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// A bound black hole (A) and neutron star (B) after both explosions.
sys_rec crafted() {
  // Most values are sums of powers of two (12.5, 0.125, 5.25), so they print without binary error
  // and the roundings in the expected texts are fixed. For example, 0.125 prints as 0.12 with two
  // decimals in the star dump, and -20.25 prints as -20.2 with one decimal in the "ended" record.
  star_rec A = init_star(40.0, 9.75, 0.0);
  A.M = 12.5;
  A.K = K_BH;
  A.age = 5.25;
  A.R = 0.0001;
  A.L = 1e-10;
  A.trem = 5.5;
  A.aspin = 0.75;
  A.aspin0 = 0.5;
  A.Mce = 0.125;
  A.nsform = 0;
  A.Mco = 10.5;
  A.McHe = 12.25;
  A.tHe = 5.0;
  A.aHe = 150.0;
  A.eHe = 0.0;
  A.MHe = 14.0;
  A.M2He = 20.0;
  // Eight phase times with two -1 entries. The dco block prints all eight of A's and then all
  // eight of B's on one line, with six decimals each.
  const double tA[8] = {1, 2, 3, 4, 5, -1, -1, 5.25};
  std::memcpy(A.tph, tA, sizeof tA);
  set3(A.vel, 1.5, -2.25, 0.125);
  set3(A.vsys_sn, 0.5, 0.25, -0.125);
  A.fb = 1.0;
  A.flagqs = 0;
  A.Rzams = 9.75;

  star_rec B = init_star(25.0, 6.5, 0.0);
  B.M = 1.375;
  B.K = K_NS;
  B.age = 8.5;
  B.R = 1e-5;
  B.L = 2e-3;
  B.trem = 8.0;
  B.aspin = -1.0;
  B.aspin0 = -1.0;
  B.Mce = 0.0;
  B.nsform = 1;
  B.Mco = 3.25;
  B.McHe = 4.5;
  B.tHe = 7.5;
  B.aHe = 60.0;
  B.eHe = 0.25;
  B.MHe = 5.5;
  B.M2He = 11.0;
  const double tB[8] = {2, 3, 4, 5, 6, 7, 7.5, 8};
  std::memcpy(B.tph, tB, sizeof tB);
  set3(B.vel, -0.5, 0.75, 3.0);
  set3(B.vsys_sn, 1.25, -0.5, 0.0);
  B.fb = 0.25;
  B.flagqs = 2;
  B.Rzams = 6.5;

  sys_rec S = init_binary(A, B, 2500.0, 0.625, 1);
  S.t = 1234.5;
  S.dt = 0.125;
  S.a = 12.75;
  S.e = 0.375;
  S.a0 = 2500.0;
  S.e0 = 0.625;
  S.mt = 1;
  S.mttype = 4;
  S.Lx_rlof = 1.5e38;
  S.Lx_wind = 2.5e33;
  set3(S.vsys, 10.5, -20.25, 3.125);
  // vsys1 stays zero here. The disrupted-system block prints it as 0.000 0.000 0.000, while the
  // dco block prints a filled copy of its own.
  set3(S.vsys1, 0.0, 0.0, 0.0);
  set3(S.vex, 4.5, 5.5, -6.5);
  S.inc0 = 0.25;
  std::strcpy(S.hist, HIST);
  S.hist_count = 4;
  return S;
}

// Snapshots around each star's explosion. Each sys_pair holds a current and a previous record, and
// out_dco_block reads all four pairs.
struct Snaps {
  sys_pair Apre, Apost, Bpre, Bpost;
};

void orient(sys_rec& s, double a, double e, double inc, double node, double argp, double tperi) {
  s.a = a;
  s.e = e;
  s.inc = inc;
  s.node = node;
  s.argp = argp;
  s.tperi = tperi;
}

Snaps crafted_snaps() {
  Snaps n{blank_pair(), blank_pair(), blank_pair(), blank_pair()};
  orient(n.Apre.current, 100, 0.125, 0.5, 1.0, 1.5, 2.0);
  set3(n.Apre.current.ldir, 0, 0, 1);
  orient(n.Apost.current, 200, 0.5, 0.625, 1.25, 1.75, 3.5);
  set3(n.Apost.current.ldir, 0.5, 0, 0.75);
  n.Apost.current.t = 5.5;
  n.Apost.current.A.M = 12.5;
  n.Apost.current.binary = 1;
  sys_rec& ap = n.Apost.previous;
  ap.A.M = 30.0;
  ap.B.M = 20.0;
  ap.A.K = 8;
  ap.B.K = 1;
  ap.a = 100;
  ap.e = 0.125;
  orient(n.Bpre.current, 220, 0.5, 0.625, 1.25, 1.75, 4.25);
  set3(n.Bpre.current.ldir, 9, 9, 9);  // not printed
  orient(n.Bpost.current, 300, 0.75, 1.125, 2.5, 3.0, 5.0);
  set3(n.Bpost.current.ldir, -0.25, 0.5, 0.125);
  n.Bpost.current.t = 8.0;
  n.Bpost.current.B.M = 1.375;
  n.Bpost.current.binary = 1;
  sys_rec& bp = n.Bpost.previous;
  bp.A.M = 12.5;
  bp.B.M = 4.5;
  bp.A.K = 14;
  bp.B.K = 8;
  bp.a = 220;
  bp.e = 0.5;
  return n;
}

// Text written to a temporary stream by f.
std::string capture(const std::function<void(FILE*)>& f) {
  // A file from tmpfile is removed when closed, so its text is read back before the close.
  FILE* fp = std::tmpfile();
  f(fp);
  const std::string s = stream_text(fp);
  std::fclose(fp);
  return s;
}

// SetUp fixes the two run identifiers that end most records. 3000000000 is above 2^31, so it
// checks that the draw count prints in full. OUTPUT and the three data streams are saved and put
// back in TearDown, because the tests change the mode and capture3 leaves the streams null.
class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    idum_run = -123456;
    iidd_old = 3000000000LL;
    saved_out = OUTPUT;
    d0 = fp_data0;
    d1 = fp_data1;
    d2 = fp_data2;
  }
  void TearDown() override {
    OUTPUT = saved_out;
    fp_data0 = d0;
    fp_data1 = d1;
    fp_data2 = d2;
  }
  int saved_out = 3;
  FILE *d0 = nullptr, *d1 = nullptr, *d2 = nullptr;
};

// The three data streams as temporary files while f runs; returns their texts.
struct Three {
  std::string s0, s1, s2;
};
// Each stream is read back and closed, then all three are left null rather than restored. TearDown
// restores them, and the null-stream test relies on the null state in between.
Three capture3(const std::function<void()>& f) {
  fp_data0 = std::tmpfile();
  fp_data1 = std::tmpfile();
  fp_data2 = std::tmpfile();
  f();
  Three r;
  std::string* out[3] = {&r.s0, &r.s1, &r.s2};
  FILE* fps[3] = {fp_data0, fp_data1, fp_data2};
  for (int i = 0; i < 3; i++) {
    *out[i] = stream_text(fps[i]);
    std::fclose(fps[i]);
  }
  fp_data0 = fp_data1 = fp_data2 = nullptr;
  return r;
}

// The gravitational-wave time comes from t_gw_merger at run time, so the third dco line is built
// from its %e text plus the literal rest instead of being written out.
std::string dco_line3(double dtsn, double tgw, const char* rest) {
  char b[64];
  std::snprintf(b, sizeof b, "%e %e ", dtsn, tgw);
  return std::string(b) + rest;
}

}  // namespace

// Expected block, line by line: 1 holds the time, the types (14 for the black hole, 13 for the
// neutron star), masses, orbit and both trem values. 2 holds the initial orbit, the first
// init_star argument of each star and the two identifiers. 3 holds the explosion gap and
// velocities. 7 holds A's then B's helium values. 9 holds the phase times. 10 holds the count and
// the history. A blank line closes the block.
TEST_F(Output, DcoBlockLines) {
  const sys_rec S = crafted();
  const Snaps n = crafted_snaps();
  const std::string got =
      capture([&](FILE* fp) { out_dco_block(fp, S, n.Apre, n.Apost, n.Bpre, n.Bpost); });
  // Only the sign of the merger time is checked here; its exact value enters the expected text
  // through dco_line3.
  const double tgw = t_gw_merger(S);
  EXPECT_GT(tgw, 0.0);
  const std::string want =
      std::string("1234.500000  14 13  12.500000 1.375000 12.750000 0.375000  5.500000 8.000000  1\n") +
      "2500.000000 0.625000 40.000000 25.000000  -123456 3000000000\n" +
      dco_line3(2.5, tgw, "0.500 0.250 -0.125 10.500 -20.250 3.125\n") +
      "30.000 20.000 8 1 100.000 0.125 5.500   12.500 0.125  0\n"
      "12.500 4.500 14 8 220.000 0.500 8.000   1.375 0.000  1\n"
      "0.750 -1.000  0.500 -1.000  0.250 0.625 1.125  10.500 3.250\n"
      "5.000 150.000 0.000 14.000 20.000   7.500 60.000 0.250 5.500 11.000\n"
      "100.000 0.125 0.500 1.000 1.500 2.000  200.000 0.500 0.625 1.250 1.750 3.500  220.000 0.500 0.625 1.250 "
      "1.750 4.250  300.000 0.750 1.125 2.500 3.000 5.000  0.000 0.000 1.000  0.500 0.000 0.750  -0.250 0.500 "
      "0.125\n"
      "1.000000 2.000000 3.000000 4.000000 5.000000 -1.000000 -1.000000 5.250000 2.000000 3.000000 4.000000 "
      "5.000000 6.000000 7.000000 7.500000 8.000000\n"
      "4 MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n"
      "\n";
  EXPECT_EQ(got, want);
}

TEST_F(Output, DcoBlockTakesFirstExplosionVelocityFromStarB) {
  sys_rec S = crafted();
  // With A.trem 9.0 and B.trem 8.0 the gap is 1.0 and B's vsys_sn (1.25 -0.5 0.0) is printed. At
  // equal times the gap is 0 and A's vsys_sn is chosen.
  S.A.trem = 9.0;  // star B exploded first
  const Snaps n = crafted_snaps();
  const std::string got =
      capture([&](FILE* fp) { out_dco_block(fp, S, n.Apre, n.Apost, n.Bpre, n.Bpost); });
  const std::string want3 = dco_line3(1.0, t_gw_merger(S), "1.250 -0.500 0.000 10.500 -20.250 3.125\n");
  EXPECT_NE(got.find("\n" + want3), std::string::npos) << got;
  // S is passed as const, and the first-explosion velocity still appears in the output while
  // S.vsys1 stays zero.
  EXPECT_EQ(S.vsys1[0], 0.0);  // only the printed copy is filled
  // Both at the same time: star A's.
  S.A.trem = S.B.trem = 8.0;
  const std::string same =
      capture([&](FILE* fp) { out_dco_block(fp, S, n.Apre, n.Apost, n.Bpre, n.Bpost); });
  const std::string wantA = dco_line3(0.0, t_gw_merger(S), "0.500 0.250 -0.125 10.500 -20.250 3.125\n");
  EXPECT_NE(same.find("\n" + wantA), std::string::npos) << same;
}

TEST_F(Output, SingleLineRecords) {
  const sys_rec S = crafted();
  // P plays the previous step. The formation and stripped lines print its mass, McHe, Mco and type
  // right after the current mass.
  sys_rec P = S;
  P.A.M = 13.0;
  P.A.McHe = 12.75;
  P.A.Mco = 10.75;
  P.A.K = 8;
  P.B.M = 2.0;
  P.B.McHe = 1.875;
  P.B.Mco = 1.5;
  P.B.K = 9;
  struct Case {
    const char* name;
    std::function<void(FILE*)> write;
    const char* want;
  };
  // The "ended" record prints the draw count before idum_run, unlike the others. In the stripped
  // cases the second field is S.t minus the last argument: 1234.5 - 1000 = 234.5, and 1234.5 -
  // (-1) = 1235.5.
  const Case cases[] = {
      {"merger", [&](FILE* fp) { out_merger_line(fp, S); },
       " 1234.5  12.5   1.4  14  13     0.0     0.0 1.3e+01 0.38  40.0  25.0  2500.0 0.62\n"},
      {"bh", [&](FILE* fp) { out_bh_line(fp, S); },
       "1234.500000 1.2e-01 12.50 1.38 14 13 1.3e+01 0.38 1.0e-04 1.0e-05 1.0e-10 2.0e-03 0.75 -1.00 1 4 1.5e+38 "
       "2.5e+33 10.50 -20.25 3.12 40.00 25.00 2.5e+03 0.62 -123456 3000000000 MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n"},
      {"nsns", [&](FILE* fp) { out_nsns_line(fp, S); },
       "1234.500000 0 2 12.50 1.38    12.75 0.38 40.00 25.00  2500.00 0.62    -123456 3000000000 MT1(1-1) "
       "CE1(3-1;7-1) SN1 MT2(13-2) \n"},
      {"remnant A", [&](FILE* fp) { out_remnant_line(fp, S.A, S, 0); },
       "14 12.50 0 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n"},
      {"remnant B", [&](FILE* fp) { out_remnant_line(fp, S.B, S, 1); },
       "13 1.38 1 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n"},
      {"ended", [&](FILE* fp) { out_data2_line(fp, S); },
       "1234.500 5.250 8.500 14 13  12.500 1.375 1.3e+01 0.375  40.0 25.0 2.5e+03 0.625 3000000000 -123456  10.5 "
       "-20.2 3.1  0.000 0.000 5.500 8.000  MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n"},
      {"bh formation A", [&](FILE* fp) { out_bh_formation_line(fp, S, P, 0); },
       "   40.00  1234.50    12.50    13.00    12.75    10.75     8 1.00 21.81\n"},
      {"bh formation B", [&](FILE* fp) { out_bh_formation_line(fp, S, P, 1); },
       "   25.00  1234.50     1.38     2.00     1.88     1.50     9 0.25 25.23\n"},
      {"stripped bh", [&](FILE* fp) { out_stripped_bh_line(fp, S, P, 17.5, 1000.0); },
       "   17.50   234.50    12.50    13.00    12.75    10.75     8 1.00 21.81\n"},
      {"stripped bh, never dissolved", [&](FILE* fp) { out_stripped_bh_line(fp, S, P, -2.0, -1.0); },
       "   -2.00  1235.50    12.50    13.00    12.75    10.75     8 1.00 21.81\n"},
      {"ms exit", [&](FILE* fp) { out_ms_exit_line(fp, S); }, "   40.00    12.50  1234.50\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(capture(c.write), c.want) << c.name;
}

// The printed temperature scales as the fourth root of L over R squared. L 1000 and R 2.5 give
// 160^(1/4), about 3.556 times the 5770 of L 1 and R 1, printed as 20520.
TEST_F(Output, TrackLineWithEffectiveTemperature) {
  star_rec s = init_star(1.0, 1.0, 0.0);
  s.L = 1.0;
  EXPECT_EQ(capture([&](FILE* fp) { out_track(fp, 1234.5, s); }), "1234.500     1.00    1.000     5770\n");
  s.M = 5.0;
  s.R = 2.5;
  s.L = 1000.0;
  EXPECT_EQ(capture([&](FILE* fp) { out_track(fp, 1234.5, s); }), "1234.500     5.00    2.500    20520\n");
  // A massless remnant (mass, radius and luminosity 0) has temperature 0, not a NaN whose
  // printed sign differs between CPUs.
  s.K = K_MASSLESS;
  s.M = 0.0;
  s.R = 0.0;
  s.L = 0.0;
  EXPECT_EQ(capture([&](FILE* fp) { out_track(fp, 197.747, s); }), " 197.747     0.00    0.000        0\n");
}

// Only data stream 0 gets the two star lines, A's first. The time 1234.5 prints as 1234, and the
// fixed column widths leave the two lines one blank apart before the run identifier.
TEST_F(Output, StarDumpLinesDifferInOneBlank) {
  const sys_rec S = crafted();
  const Three r = capture3([&] { out_data0_stars(S); });
  EXPECT_EQ(r.s0,
            "     40.00       9.75      12.50       0.00         14       0.00        1.50      -2.25       0.12     "
            "-123456 3000000000   1234 0\n"
            "     25.00       6.50       1.38       0.00         13       0.00       -0.50       0.75       3.00    "
            "-123456 3000000000   1234 0\n");
  EXPECT_EQ(r.s1, "");
  EXPECT_EQ(r.s2, "");
}

// Lines four to seven are A's vel, B's vel, vsys1 and vex. Here a prints as 1.0e+02 and 2.2e+02,
// not as the 100.000 of the dco block.
TEST_F(Output, DisruptedSystemBlockPrintsUnfilledVsys1) {
  const sys_rec S = crafted();
  const Snaps n = crafted_snaps();
  EXPECT_EQ(capture([&](FILE* fp) { out_data0_block(fp, S, n.Apost, n.Bpost); }),
            "14 13 12.500 1.375 5.50 8.00 0.750 -1.000 40.000 25.000 2.5e+03 0.625 -123456 3000000000\n"
            "30.000 20.000 8 1 1.0e+02 0.125 5.500   12.500 0.125 1 0\n"
            "12.500 4.500 14 8 2.2e+02 0.500 8.000   1.375 0.000 1 1\n"
            "1.500 -2.250 0.125\n"
            "-0.500 0.750 3.000\n"
            "0.000 0.000 0.000\n"
            "4.500 5.500 -6.500\n"
            "MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n"
            "\n");
}

// A draw count below 2^31 prints in the same position, just shorter.
TEST_F(Output, SmallDrawCountPrintsAsAnInt) {
  iidd_old = 987654;
  const sys_rec S = crafted();
  EXPECT_EQ(capture([&](FILE* fp) { out_remnant_line(fp, S.B, S, 1); }),
            "13 1.38 1 1234.5 1 40.00 25.00 2500 0.62 -123456 987654 MT1(1-1) CE1(3-1;7-1) SN1 MT2(13-2) \n");
}

TEST_F(Output, EmptyAndUnterminatedHistory) {
  sys_rec S = crafted();
  // With an empty history the record still ends in the blank before the newline.
  S.hist[0] = '\0';
  EXPECT_EQ(capture([&](FILE* fp) { out_remnant_line(fp, S.B, S, 1); }),
            "13 1.38 1 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 \n");
  // With no terminator, the writer prints only HIST_LEN - 1 characters of the field.
  std::memset(S.hist, 'x', HIST_LEN);  // no terminator in the field
  const std::string got = capture([&](FILE* fp) { out_remnant_line(fp, S.B, S, 1); });
  EXPECT_EQ(got, "13 1.38 1 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 " + std::string(HIST_LEN - 1, 'x') + "\n");
}

TEST_F(Output, EndOfSystemWritersFlush) {
  const sys_rec S = crafted();
  const Snaps n = crafted_snaps();
  // A named file is used so that a separate reader sees what has reached the disk. Sizes growing
  // between calls, with no fflush in the test, show that each writer flushes. The thresholds are
  // only lower bounds on each record's length.
  char path[] = "/tmp/binpop_outXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* fp = fdopen(fd, "w");
  auto size_on_disk = [&] {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str().size();
  };
  out_data2_line(fp, S);
  const size_t n1 = size_on_disk();
  EXPECT_GT(n1, 100u);
  out_data0_block(fp, S, n.Apost, n.Bpost);
  const size_t n2 = size_on_disk();
  EXPECT_GT(n2, n1 + 100);
  out_dco_block(fp, S, n.Apre, n.Apost, n.Bpre, n.Bpost);
  EXPECT_GT(size_on_disk(), n2 + 300);
  std::fclose(fp);
  std::remove(path);
}

// P differs in both types (8 to 14 for A, 9 to 13 for B), so mode 601 writes both remnant lines.
// A's change to a black hole gives the formation line in modes 9, 901 and 902, while 903 writes
// the stripped line from 17.5 and 1000 instead. Mode 9 also sends A's track line to stream 0 and
// B's to stream 1. Every other listed mode writes nothing for this pair.
TEST_F(Output, HooksByMode) {
  sys_rec S = crafted();  // A black hole, B neutron star
  sys_rec P = S;
  P.A.K = 8;
  P.A.M = 13.0;
  P.A.McHe = 12.75;
  P.A.Mco = 10.75;
  P.B.K = 9;
  struct Case {
    int out;
    const char *s0, *s1, *s2;
  };
  const std::string remA = "14 12.50 0 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 " + std::string(HIST) + "\n";
  const std::string remB = "13 1.38 1 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 " + std::string(HIST) + "\n";
  const std::string bhA = "   40.00  1234.50    12.50    13.00    12.75    10.75     8 1.00 21.81\n";
  for (int out : {0, 1, 3, 5, 7, 8, 9, 501, 601, 901, 902, 903, 904}) {
    OUTPUT = out;
    const Three r = capture3([&] {
      out_hooks_remnant(S, P);
      out_hooks_step(S, P, 17.5, 1000.0);
    });
    const std::string want0 = out == 601 ? remA + remB : out == 9 ? capture([&](FILE* fp) { out_track(fp, S.t, S.A); }) : "";
    const std::string want1 = out == 9 ? capture([&](FILE* fp) { out_track(fp, S.t, S.B); }) : "";
    const std::string want2 = (out == 9 || out == 901 || out == 902) ? bhA
                              : out == 903 ? "   17.50   234.50    12.50    13.00    12.75    10.75     8 1.00 21.81\n"
                                           : "";
    EXPECT_EQ(r.s0, want0) << out;
    EXPECT_EQ(r.s1, want1) << out;
    EXPECT_EQ(r.s2, want2) << out;
  }
  // Track lines as text: one per star at the system time.
  OUTPUT = 9;
  S.A.R = 0.5;
  S.A.L = 1.0;
  // With R 0.5 and L 1 the temperature is 5770 times 4^(1/4), printed as 8159.
  const Three t = capture3([&] { out_hooks_step(S, P, 0, 0); });
  EXPECT_EQ(t.s0, "1234.500    12.50    0.500     8159\n");
}

TEST_F(Output, RemnantHookPerStarAndNsToBh) {
  // Mode 601 compares each star's type with the previous record. No change writes nothing, and a
  // change in either direction between neutron star and black hole writes the line of the star
  // that changed.
  OUTPUT = 601;
  sys_rec S = crafted();
  sys_rec P = S;  // no change: nothing
  EXPECT_EQ(capture3([&] { out_hooks_remnant(S, P); }).s0, "");
  P.A.K = K_NS;  // a neutron star that became a black hole is reported again
  const std::string got = capture3([&] { out_hooks_remnant(S, P); }).s0;
  EXPECT_EQ(got, "14 12.50 0 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 " + std::string(HIST) + "\n");
  P.A.K = K_BH;
  P.B.K = K_BH;  // a black hole becoming a neutron star is reported too (new type 13)
  EXPECT_EQ(capture3([&] { out_hooks_remnant(S, P); }).s0,
            "13 1.38 1 1234.5 1 40.00 25.00 2500 0.62 -123456 3000000000 " + std::string(HIST) + "\n");
}

TEST_F(Output, MsExitAndBhFormationHooks) {
  sys_rec S = crafted();
  sys_rec P = S;
  S.A.K = K_HG;
  P.A.K = K_MS;
  // Mode 904 writes to stream 2 when star A goes from K_MS to K_HG, but not when it goes from
  // K_MS0.
  OUTPUT = 904;
  EXPECT_EQ(capture3([&] { out_hooks_step(S, P, 0, 0); }).s2, "   40.00    12.50  1234.50\n");
  P.A.K = K_MS0;  // from a low-mass main-sequence type: no line
  EXPECT_EQ(capture3([&] { out_hooks_step(S, P, 0, 0); }).s2, "");
  // Star B alone became a black hole in mode 901.
  S = crafted();
  P = S;
  S.B.K = K_BH;
  P.B.K = K_NS;
  P.B.M = 2.0;
  P.B.McHe = 1.875;
  P.B.Mco = 1.5;
  OUTPUT = 901;
  // The formation line is B's: it prints the previous record's type (13) and B's fb of 0.25.
  EXPECT_EQ(capture3([&] { out_hooks_step(S, P, 0, 0); }).s2,
            "   25.00  1234.50     1.38     2.00     1.88     1.50    13 0.25 25.23\n");
}

// A writer handed a null stream writes nothing, and to no other stream: not to the data files
// the other writers use, nor to "error.dat" or the standard output. The writers that take the
// run's data streams themselves (the OUTPUT 7 star lines and the hooks) write nothing while
// those are null (OUTPUT 0), though each writes its line for the same system when they are open.
TEST_F(Output, NullStreamsWriteNothingAnywhere) {
  const sys_rec S = crafted();
  sys_rec P = S;
  // Both stars change type over the step, so every hook mode in the cases below has a line to
  // write when its streams are open.
  P.A.K = K_MS;  // over the step star A became a black hole, star B a neutron star
  P.B.K = K_MS;
  sys_rec S904 = S;  // star A left the main sequence
  S904.A.K = K_HG;
  sys_rec P904 = S904;
  P904.A.K = K_MS;
  const Snaps n = crafted_snaps();
  // Both err's text and the captured standard output must still be empty at the end.
  StreamCapture err;
  testing::internal::CaptureStdout();
  // Every writer here receives nullptr directly. capture3's temporary streams staying empty shows
  // that none of them falls back to the run's data streams.
  const Three given = capture3([&] {
    out_dco_block(nullptr, S, n.Apre, n.Apost, n.Bpre, n.Bpost);
    out_merger_line(nullptr, S);
    out_track(nullptr, 1.0, S.A);
    out_bh_line(nullptr, S);
    out_nsns_line(nullptr, S);
    out_remnant_line(nullptr, S.A, S, 0);
    out_bh_formation_line(nullptr, S, P, 0);
    out_stripped_bh_line(nullptr, S, P, -2, -1);
    out_ms_exit_line(nullptr, S);
    out_data2_line(nullptr, S);
    out_data0_block(nullptr, S, n.Apost, n.Bpost);
  });
  EXPECT_EQ(given.s0 + given.s1 + given.s2, "");
  struct Case {
    int output;
    std::function<void()> write;
  };
  const Case cases[] = {
      {7, [&] { out_data0_stars(S); }},
      {601, [&] { out_hooks_remnant(S, P); }},
      {9, [&] { out_hooks_step(S, P, -2, -1); }},
      {901, [&] { out_hooks_step(S, P, -2, -1); }},
      {903, [&] { out_hooks_step(S, P, -2, -1); }},
      {904, [&] { out_hooks_step(S904, P904, -2, -1); }},
  };
  // Each mode runs once with open streams, which proves it writes something for this system, then
  // again with all three streams null.
  for (const Case& c : cases) {
    OUTPUT = c.output;
    const Three open = capture3(c.write);
    EXPECT_NE(open.s0 + open.s1 + open.s2, "") << "OUTPUT " << c.output;
    c.write();  // capture3 left the three streams null
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err.text(), "");
}
