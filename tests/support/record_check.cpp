// The record checker: every record of a run read by its documented layout, each field held to
// what a star, an orbit or a speed can be, and the states of one system to one another (a
// system never gains mass, a remnant weighs no more than its star), each time to the run's end
// and each floor of the fits to one line a system.
//
// Where the two measured bounds come from. No law bounds a radius or the number of error lines
// of a system, so they were measured on default populations (every parameter at its default):
// seeds -11, -22 and -33, 1000 systems each, in OUTPUT 9, whose track lines give both radii of
// every step, and seeds -44, -55 and -66, 1000 systems each, in OUTPUT 3. The largest radius of
// the 3000 systems of OUTPUT 9 was 3268 Rsun; the most error lines one of the 6000 systems
// wrote was 31 (step retries for the angular momentum, "problem with keeping del(Jtot) small"),
// and no run wrote more than 0.031 lines a system (those 31 in a run of 1000). The bounds are
// some 30, 10 and 100 times those: 1e5 Rsun (about 460 AU), 300 lines of one system, and 3
// lines a system over a run (beyond the 300 any run may have of one bad system). The settings
// that broke runs left them far behind: radii of 1e14 to 1e178 Rsun, tens of error lines a
// system throughout a run. The floors of the fits (above Z = 0.03 up to four of them a system)
// are held to their own rule, once per system each, and not counted among those lines.
//
// A record's time may lie beyond the run's end by the last step, which no cap shortens: by the
// step where the record names it, and else by at most 100 Myr, the longest step of a bound binary
// and of a pair of remnants. In the populations above, and with MERGERS 1 and with single stars
// (BINARY 0), no record that names no step lay beyond the end at all.
#include "support/record_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

constexpr double C_RSUN_DAY = 37216.235736120005;  // the speed of light
constexpr double C_KMS = 299792.458;
constexpr double UNBOUND_A = 1e49;  // separations at and above mark a system that is no binary

// Masses are printed to 0.1 Msun in some records: a mass may exceed the sum of two printed
// zero-age masses by rounding alone.
double mass_slack(double total) { return 0.15 + 1e-6 * total; }

// One line of a record: its name, the kinds of its blank-separated fields (see check_block), and
// which state of the system it shows within its block: the system mass of the latest state is
// held to those of the earlier ones.
enum { NO_STATE = 0, EARLIER_STATE = 1, LATEST_STATE = 2 };
// A line that shows the system at the start of the step in which a star collapsed (the state
// before an explosion, or before a black hole formed) shows the collapsing star as it stood: a
// neutron star above Mmaxns there is one that collapses in that step, and the rule for neutron
// stars reads the other lines alone.
enum { AS_IT_IS = 0, BEFORE_COLLAPSE = 1 };
struct line_spec {
  const char* name;
  const char* fields;
  int state = NO_STATE;
  int when = AS_IT_IS;
};

const line_spec DCO[] = {
    {"double-compact-object block, line 1", "t K1 K2 M1 M2 a e? t t bin", LATEST_STATE},
    {"double-compact-object block, line 2", "a e0 Z Z i i"},
    {"double-compact-object block, line 3", "n n v v v v v v"},
    {"double-compact-object block, line 4", "M1 M2 K1 K2 a n t Mr1 M i", EARLIER_STATE, BEFORE_COLLAPSE},
    {"double-compact-object block, line 5", "M1 M2 K1 K2 a n t Mr2 M i", EARLIER_STATE, BEFORE_COLLAPSE},
    {"double-compact-object block, line 6", "n n n n n n n M M"},
    {"double-compact-object block, line 7", "t n n m m t n n m m"},
    {"double-compact-object block, line 8",
     "n n n n n n n n n n n n n n n n n n n n n n n n n n n n n n n n n"},
    {"double-compact-object block, line 9", "t t t t t t t t t t t t t t t t"},
    {"double-compact-object block, line 10", "i h"},
    {"double-compact-object block, line 11", ""},
};
const line_spec DISRUPTED[] = {
    {"disrupted-system block, line 1", "K1 K2 M1 M2 t t n n Z Z a e0 i i", LATEST_STATE},
    {"disrupted-system block, line 2", "M1 M2 K1 K2 a n t Mr1 M i i", EARLIER_STATE, BEFORE_COLLAPSE},
    {"disrupted-system block, line 3", "M1 M2 K1 K2 a n t Mr2 M i i", EARLIER_STATE, BEFORE_COLLAPSE},
    {"disrupted-system block, line 4", "v v v"},
    {"disrupted-system block, line 5", "v v v"},
    {"disrupted-system block, line 6", "v v v"},
    {"disrupted-system block, line 7", "v v v"},
    {"disrupted-system block, line 8", "h"},
    {"disrupted-system block, line 9", ""},
};
const line_spec BH_LINE = {"black-hole line", "t dt M1 M2 K1 K2 a e R R n n n n i i n n v v v Z Z a e0 i id h"};
const line_spec ENDED = {"ended-system line", "t n n K1 K2 M1 M2 a e? Z Z a e0 id i v v v R R t t h"};
const line_spec MERGER = {"merger line", "t M1 M2 K1 K2 R R a e? Z Z a e0"};
const line_spec STAR_A = {"star line of A", "Z R M1 R K1 n v v v i i t dt"};
const line_spec STAR_B = {"star line of B", "Z R M2 R K2 n v v v i i t dt"};
const line_spec TRACK = {"track line", "t M R n"};
const line_spec BH_FORMED = {"black-hole formation line", "Z t Mr1 M1 M M K1 n kms", NO_STATE, BEFORE_COLLAPSE};
const line_spec STRIPPED_BH = {"stripped-black-hole line", "m n Mr1 M1 M M K1 n kms", NO_STATE, BEFORE_COLLAPSE};
const line_spec MS_EXIT = {"main-sequence exit line", "Z M t"};
const line_spec NSNS = {"double-neutron-star line", "t i i N1 N2 a e Z Z a e0 i id h"};
const line_spec REMNANT = {"remnant line", "K1 M1 i t bin Z Z a e0 i i h"};
const line_spec QS = {"quark-star line", "i bin t M M1 M M M2 K1 K2 a e? a n R n R n Z Z a e0 i i h"};
const line_spec QS_BINARY = {"quark-star binary line", "i i t n M1 M2 a e K1 K2 Z Z a e0 i id h"};
const line_spec ULX_RLOF = {"beamed overflow line", "t dt M1 M2 K1 K2 a e? n n n i id i h"};
const line_spec ULX_WIND = {"beamed wind line", "t dt M1 M2 K1 K2 a e? n n n n i id i h"};
const line_spec XRB_SHORT = {"short X-ray line", "M1 M2 a n t dt i K1 n i id"};
const line_spec XRB_LONG = {"long X-ray line",
                             "t dt M1 M2 K1 K2 a e? R n n n n n n n i i i i i i i n n v v v M M M M Z Z a e0 n i i n i "
                             "id i h"};

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t e = text.find('\n', at);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(at, e - at));
    at = e + 1;
  }
  return out;
}

// The number a whole token gives; false when it gives none.
bool number_of(const std::string& tok, double* v) {
  char* end = nullptr;
  *v = std::strtod(tok.c_str(), &end);
  return end != tok.c_str() && *end == '\0';
}

std::string num_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

struct block_line {
  const std::string* text;
  int number;  // 1-based in its file
  const line_spec* spec;
};

// Half a unit of the last digit a number was printed with: how far the printed value may lie
// from the one the program held.
double resolution(const std::string& tok) {
  const size_t e = tok.find_first_of("eE");
  const std::string mant = tok.substr(0, e);
  const size_t dot = mant.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
  const int exp10 = e == std::string::npos ? 0 : std::atoi(tok.c_str() + e + 1);
  return 0.5 * std::pow(10.0, exp10 - decimals);
}

// The masses of a system's state in one record: their sum (a massless remnant counting
// nothing), how far the printed sum may lie from the one held, and where it was printed.
struct mass_state {
  double sum;
  double res;
  int line;
};

struct checker {
  records_report report;
  std::string file;
  double mmaxns = 2.5;                     // the largest neutron-star mass of the run
  double hub_val = 1000;                   // the end time of its systems (Myr)
  std::map<long long, mass_state> lightest;  // the lightest state so far of each system of the file

  void fault(int line, const std::string& what) {
    report.faults.push_back(file + " line " + std::to_string(line) + ": " + what);
  }

  void start_file(const std::string& name) {
    file = name;
    lightest.clear();
  }

  // Checks the lines of one record (a line, or the lines of a block) together: the initial
  // mass of the system is the sum of the two zero-age masses (Z) the record carries. Kinds: n, i,
  // t any finite number; id the system's draw count; K a stellar type -1 to 18 (K1 and K2: those
  // of stars A and B of one state, or K1 that of the one star a line is about); M a star's mass
  // (M1 and M2 likewise, with the type of the same number; the sum of the two is the system's, a
  // massless remnant of type 15 counting nothing; N1 and N2 the same of a neutron star) and m the
  // same or a mark -1 or -2; Mr1 and Mr2 the mass of the remnant that star 1 or 2 of the line
  // formed (its progenitor is M1 or M2 of the line); Z a zero-age mass; R a star's radius; a
  // a separation; e the eccentricity of a bound system, e? the same where the line's bin is 1
  // (or, without one, its a is below 1e49), e0 the initial one; bin 0 or 1; v a velocity
  // component in Rsun/day (three make a vector), kms a speed in km/s; h the history text, the
  // rest of the line.
  void check_block(const std::vector<block_line>& block) {
    struct field {
      std::string kind;
      double v;
      double res;
      int line;
      int index;
      const char* name;
    };
    std::vector<std::vector<field>> parsed;
    double total = 0;
    int zams = 0;
    for (const block_line& b : block) {
      ++report.lines;
      const std::vector<std::string> kinds = split(b.spec->fields);
      const std::vector<std::string> toks = split(*b.text);
      const bool hist = !kinds.empty() && kinds.back() == "h";
      const size_t need = hist ? kinds.size() - 1 : kinds.size();
      std::vector<field> fs;
      if (hist ? toks.size() < need : toks.size() != need) {
        fault(b.number, std::string(b.spec->name) + ": " + std::to_string(toks.size()) + " fields, not " +
                            std::to_string(need) + (hist ? " and the history" : ""));
        parsed.push_back(fs);
        continue;
      }
      for (size_t i = 0; i < need; ++i) {
        double v;
        if (!number_of(toks[i], &v) || !std::isfinite(v)) {
          fault(b.number, std::string(b.spec->name) + ", field " + std::to_string(i + 1) + ": \"" + toks[i] +
                              "\" is not a finite number");
          v = NAN;
        }
        fs.push_back({kinds[i], v, resolution(toks[i]), b.number, static_cast<int>(i) + 1, b.spec->name});
        if (kinds[i] == "Z" && std::isfinite(v)) {
          total += v;
          ++zams;
        }
      }
      parsed.push_back(fs);
    }
    const bool known = zams == 2;
    std::vector<mass_state> earlier, latest;
    for (size_t l = 0; l < parsed.size(); ++l) {
      const std::vector<field>& fs = parsed[l];
      double bin = NAN, a = NAN, m1 = NAN, k1 = NAN, k2 = NAN;
      bool has_bin = false;
      // The stars of the line's state (index 1 A, 2 B): mass, type and the remnant each formed.
      const field* mass[3] = {nullptr, nullptr, nullptr};
      const field* rem[3] = {nullptr, nullptr, nullptr};
      double type[3] = {NAN, NAN, NAN};
      const field* id = nullptr;
      const field* step = nullptr;
      for (const field& f : fs) {
        if (f.kind == "dt") step = &f;
        if (f.kind == "bin") has_bin = true, bin = f.v;
        if (f.kind == "a" && std::isnan(a)) a = f.v;
        if (f.kind == "K1") k1 = f.v;
        if (f.kind == "K2") k2 = f.v;
        const std::string& k = f.kind;
        const int star = k.size() >= 2 && (k.back() == '1' || k.back() == '2') ? k.back() - '0' : 0;
        if (star != 0 && (k[0] == 'M' || k[0] == 'N') && k.size() == 2) mass[star] = &f;
        if (star != 0 && k[0] == 'N') type[star] = 13;
        if (star != 0 && k[0] == 'K') type[star] = f.v;
        if (star != 0 && k.rfind("Mr", 0) == 0) rem[star] = &f;
        if (k == "id") id = &f;
      }
      int vec = 0;
      double v2 = 0;
      bool heavy = false;  // a star of this line heavier than the system was: its sum says no more
      for (const field& f : fs) {
        if (std::isnan(f.v)) {
          if (f.kind == "v") vec = (vec + 1) % 3, v2 = 0;
          continue;
        }
        const std::string at = std::string(f.name) + ", field " + std::to_string(f.index) + ": ";
        const std::string& k = f.kind;
        if ((k == "K" || k == "K1" || k == "K2") && !(f.v >= -1 && f.v <= 18 && f.v == std::floor(f.v)))
          fault(f.line, at + "stellar type " + num_text(f.v) + " outside -1 to 18");
        const bool mark = k == "m" && (f.v == -1 || f.v == -2);
        const bool is_mass = k == "M" || k == "M1" || k == "M2" || k == "N1" || k == "N2" || k == "Mr1" ||
                             k == "Mr2" || k == "m" || k == "Z";
        if (is_mass && !mark) {
          if (f.v < 0) fault(f.line, at + "negative mass " + num_text(f.v));
          if (k != "Z" && known && f.v > total + mass_slack(total)) {
            fault(f.line, at + "mass " + num_text(f.v) + " above the system's initial mass " + num_text(total));
            heavy = true;
          }
        }
        // A massless remnant (type 15) weighs nothing in the system's sum; that it shows a mass
        // at all is reported below.
        if (k == "M1" || k == "N1") m1 = k1 == 15 ? 0.0 : f.v;
        const double m2 = k2 == 15 ? 0.0 : f.v;
        if ((k == "M2" || k == "N2") && !heavy && !std::isnan(m1) && known && m1 + m2 > total + mass_slack(total))
          fault(f.line, at + "the system's mass " + num_text(m1 + m2) + " above its initial mass " + num_text(total));
        if (k == "R") {
          report.max_radius = std::fmax(report.max_radius, f.v);
          if (f.v < 0) fault(f.line, at + "negative radius " + num_text(f.v));
          if (f.v > RECORD_MAX_RADIUS)
            fault(f.line, at + "radius " + num_text(f.v) + " Rsun above " + num_text(RECORD_MAX_RADIUS));
        }
        const bool bound = k == "e" || k == "e0" || (k == "e?" && (has_bin ? bin == 1 : a < UNBOUND_A));
        // Printed to a few decimals, an eccentricity just below 1 reads 1: only a value that no
        // eccentricity of a bound orbit prints as is reported.
        if (bound && !(f.v >= 0 && f.v <= 1))
          fault(f.line, at + "eccentricity " + num_text(f.v) + " of a bound orbit outside 0 to below 1");
        if (k == "bin" && f.v != 0 && f.v != 1) fault(f.line, at + "binary mark " + num_text(f.v) + " not 0 or 1");
        if (k == "kms" && !(std::fabs(f.v) < C_KMS))
          fault(f.line, at + "speed " + num_text(f.v) + " km/s not below that of light");
        if (k == "v") {
          v2 += f.v * f.v;
          if (++vec == 3) {
            if (!(std::sqrt(v2) < C_RSUN_DAY))
              fault(f.line, at + "speed " + num_text(std::sqrt(v2)) + " Rsun/day not below that of light");
            vec = 0;
            v2 = 0;
          }
        }
      }
      // The run ends at hub_val, and its last step may take a record past it: by the step the
      // record names, or else by at most the longest step a star of a default population takes.
      const double beyond = step != nullptr && std::isfinite(step->v) ? step->v : RECORD_MAX_STEP;
      for (const field& f : fs) {
        if (f.kind != "t" || std::isnan(f.v)) continue;
        if (f.v > hub_val + beyond + f.res)
          fault(f.line, std::string(f.name) + ", field " + std::to_string(f.index) + ": time " + num_text(f.v) +
                            " Myr beyond the run's end (" + num_text(hub_val) + " Myr) by more than " +
                            (step != nullptr ? "its step" : "the longest step") + " (" + num_text(beyond) + " Myr)");
      }
      // 1e50 Myr is the step of a remnant; a system that holds a star still alive never takes it.
      if (step != nullptr && step->v >= 1e49)
        for (int s = 1; s <= 2; ++s)
          if (type[s] >= -1 && type[s] <= 9)
            fault(step->line, std::string(step->name) + ", field " + std::to_string(step->index) + ": a step of " +
                                  num_text(step->v) + " Myr, a remnant's, with a star of type " + num_text(type[s]));
      for (int s = 1; s <= 2; ++s) {
        const field* M = mass[s];
        if (M == nullptr || std::isnan(M->v)) continue;
        const std::string at = std::string(M->name) + ", field " + std::to_string(M->index) + ": ";
        // A massless remnant has no mass, however it came to be one (destroyed, or merged away).
        if (type[s] == 15 && M->v > 0)
          fault(M->line, at + "a massless remnant (type 15) of mass " + num_text(M->v));
        if (type[s] == 13 && block[l].spec->when == AS_IT_IS && M->v > mmaxns + M->res)
          fault(M->line, at + "a neutron star of " + num_text(M->v) + " Msun, above Mmaxns (" + num_text(mmaxns) + ")");
        // A remnant weighs no more than the star it formed from; a neutron star or black hole that
        // grows by accretion into a black hole is no star forming a remnant.
        const field* r = rem[s];
        if (r != nullptr && !std::isnan(r->v) && type[s] != 13 && type[s] != 14 && r->v > M->v + M->res + r->res)
          fault(r->line, std::string(r->name) + ", field " + std::to_string(r->index) + ": a remnant of " +
                             num_text(r->v) + " Msun from a star of " + num_text(M->v) + " Msun");
      }
      // The system's mass in this state, for the states of the block and the system's records.
      if (mass[1] == nullptr || mass[2] == nullptr || std::isnan(mass[1]->v) || std::isnan(mass[2]->v)) continue;
      const mass_state st = {(type[1] == 15 ? 0.0 : mass[1]->v) + (type[2] == 15 ? 0.0 : mass[2]->v),
                             mass[1]->res + mass[2]->res, mass[1]->line};
      const int when = block[l].spec->state;
      // A blank snapshot (no explosion) holds no state: all its masses are 0.
      if (when == EARLIER_STATE && st.sum > 0) earlier.push_back(st);
      if (when == LATEST_STATE) latest.push_back(st);
      if (id != nullptr && !std::isnan(id->v)) held_to_lightest(lightest, static_cast<long long>(id->v), st, "record");
    }
    for (const mass_state& now : latest)
      for (const mass_state& before : earlier)
        if (now.sum > before.sum + now.res + before.res) {
          fault(now.line, "the system's mass " + num_text(now.sum) + " above its mass " + num_text(before.sum) +
                              " in an earlier state of the record (line " + std::to_string(before.line) + ")");
          break;
        }
  }

  // A system loses mass or keeps it, never gains it: each state of one system (its draw count
  // id, or its number in the file) is held to the lightest state of it seen before.
  void held_to_lightest(std::map<long long, mass_state>& seen, long long id, const mass_state& st, const char* what) {
    const auto it = seen.find(id);
    if (it == seen.end()) {
      seen[id] = st;
      return;
    }
    const mass_state& before = it->second;
    if (st.sum > before.sum + st.res + before.res)
      fault(st.line, "the system's mass " + num_text(st.sum) + " above its mass " + num_text(before.sum) +
                         " in an earlier " + what + " (line " + std::to_string(before.line) + ")");
    if (st.sum < before.sum) it->second = st;
  }

  // Every line of a file, each one record of the spec its field count picks: a spec of that
  // many fields, else one with a history text that has as many fields before it or fewer.
  void check_lines(const std::string& text, const std::vector<const line_spec*>& specs) {
    const std::vector<std::string> lines = lines_of(text);
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t n = split(lines[i]).size();
      const line_spec* pick = specs.front();
      for (const line_spec* s : specs) {
        const std::vector<std::string> k = split(s->fields);
        const bool hist = !k.empty() && k.back() == "h";
        if (hist ? n >= k.size() - 1 : n == k.size()) {
          pick = s;
          if (!hist) break;  // an exact count wins over a line with a history text
        }
      }
      check_block({{&lines[i], static_cast<int>(i) + 1, pick}});
    }
  }

  // A file of blocks of a fixed number of lines.
  void check_blocks(const std::string& text, const line_spec* spec, size_t n) {
    const std::vector<std::string> lines = lines_of(text);
    if (lines.size() % n != 0)
      fault(static_cast<int>(lines.size()), std::to_string(lines.size()) + " lines: not whole blocks of " +
                                                std::to_string(n));
    for (size_t i = 0; i + n <= lines.size(); i += n) {
      std::vector<block_line> block;
      for (size_t j = 0; j < n; ++j) block.push_back({&lines[i + j], static_cast<int>(i + j) + 1, &spec[j]});
      check_block(block);
    }
  }

  // The track lines of both stars, step by step: a system starts at a line of time 0 and its
  // initial mass is that of both stars there; each star's mass is held to it, and the sum of the
  // two, line by line, to the lightest sum of the system before.
  void check_tracks(const std::string& a, const std::string& b) {
    const std::vector<std::string> la = lines_of(a), lb = lines_of(b);
    if (la.size() != lb.size()) {
      file = "data1.dat";
      fault(static_cast<int>(lb.size()), std::to_string(lb.size()) + " track lines against " +
                                             std::to_string(la.size()) + " in \"data0.dat\"");
    }
    double total = NAN;
    long long system = -1;
    std::map<long long, mass_state> sums;
    for (size_t i = 0; i < la.size() && i < lb.size(); ++i) {
      const std::vector<std::string> ta = split(la[i]), tb = split(lb[i]);
      double t = NAN, ma = NAN, mb = NAN;
      const bool both = ta.size() == 4 && tb.size() == 4 && number_of(ta[1], &ma) && number_of(tb[1], &mb) &&
                        std::isfinite(ma) && std::isfinite(mb);
      const bool first = ta.size() == 4 && number_of(ta[0], &t) && t == 0;
      if (first && both) total = ma + mb;
      if (first) ++system;
      if (both && system >= 0) {
        file = "data1.dat";
        held_to_lightest(sums, system, {ma + mb, resolution(ta[1]) + resolution(tb[1]), static_cast<int>(i) + 1},
                         "track line of the system");
      }
      for (int s = 0; s < 2; ++s) {
        file = s == 0 ? "data0.dat" : "data1.dat";
        const size_t before = report.faults.size();
        check_block({{s == 0 ? &la[i] : &lb[i], static_cast<int>(i) + 1, &TRACK}});
        double m;
        const std::vector<std::string>& tk = s == 0 ? ta : tb;
        if (report.faults.size() == before && tk.size() == 4 && number_of(tk[1], &m) && !std::isnan(total) &&
            m > total + mass_slack(total))
          fault(static_cast<int>(i) + 1, "track line, field 2: mass " + num_text(m) +
                                             " above the system's initial mass " + num_text(total));
      }
    }
  }

  // The system an error line names: the number after its last "iidd: " or "iidd_old: ", else
  // its last token where that is an integer; -1 when it names none.
  static long long system_of(const std::string& line) {
    for (const char* tag : {"iidd_old: ", "iidd: "}) {
      const size_t at = line.rfind(tag);
      if (at != std::string::npos) return std::atoll(line.c_str() + at + std::strlen(tag));
    }
    std::string s = line;
    while (!s.empty() && std::strchr(" )!.,", s.back()) != nullptr) s.pop_back();
    const size_t b = s.find_last_of(" (,");
    const std::string last = b == std::string::npos ? s : s.substr(b + 1);
    if (last.empty() || last.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoll(last.c_str());
  }

  // Which floor of the fits an error line reports ("" when it reports none): a floor puts a
  // value in place of one that a fit gives outside its range, and its line says what it used
  // ("... used, iidd_old: N", "... dropped, iidd_old: N", "... taken as X: ...: iidd: N"). The
  // message with its numbers taken out names the floor.
  static std::string floor_of(const std::string& line) {
    static const std::regex floor_line(
        R"(error: (in \w+\(\) .* (used|dropped), iidd_old: |function \w+\(\): .* taken as [^:]*: .*iidd: ).*)");
    static const std::regex number(R"([-+]?[0-9][0-9.e+-]*)");
    std::smatch m;
    if (!std::regex_search(line, m, floor_line)) return "";
    return std::regex_replace(m.str(0), number, "#");
  }

  // The error lines of each system (lines are written system after system; a line that names
  // no system belongs to the one before it). A floor of the fits is written once per system.
  void check_errors(const std::string& text) {
    file = "error.dat";
    long long current = -1;
    int count = 0, first = 0;
    std::set<std::string> floors;  // of the current system
    const std::vector<std::string> lines = lines_of(text);
    auto close = [&] {
      if (count > report.max_error_lines) report.max_error_lines = count;
      if (count > RECORD_MAX_ERROR_LINES)
        fault(first, std::to_string(count) + " error lines of one system, more than " +
                         std::to_string(RECORD_MAX_ERROR_LINES));
    };
    for (size_t i = 0; i < lines.size(); ++i) {
      if (split(lines[i]).empty()) continue;
      const long long id = system_of(lines[i]);
      if (count > 0 && id >= 0 && current >= 0 && id != current) {
        close();
        count = 0;
        floors.clear();
      }
      if (count == 0) first = static_cast<int>(i) + 1;
      if (id >= 0) current = id;
      ++count;
      ++report.error_lines;
      const std::string floor = floor_of(lines[i]);
      if (floor.empty()) continue;
      ++report.floor_lines;
      if (!floors.insert(floor).second)
        fault(static_cast<int>(i) + 1, "a floor of the fits written twice for one system: " + floor);
    }
    if (count > 0) close();
  }
};

// The last value "param.in" sets for a key, as the program reads the file: tokens SET, key,
// value across line ends, the last value wins; false when it sets none.
bool param_value(const std::string& text, const char* key, std::string* value) {
  const std::vector<std::string> t = split(text);
  bool found = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != "SET" || i + 2 >= t.size()) continue;
    if (t[i + 1] == key) *value = t[i + 2], found = true;
    i += 2;
  }
  return found;
}

// An integer key converted as atoi converts it, a double key as atof does.
int param_int(const std::string& text, const char* key, int def) {
  std::string v;
  return param_value(text, key, &v) ? std::atoi(v.c_str()) : def;
}
double param_double(const std::string& text, const char* key, double def) {
  std::string v;
  return param_value(text, key, &v) ? std::atof(v.c_str()) : def;
}

}  // namespace

records_report check_records(const std::string& dir, long systems) {
  checker c;
  const std::string param = read_file(dir, "param.in");
  if (systems == 0) systems = param_int(param, "num_tested", 1000);
  const int mode = param_int(param, "OUTPUT", 3), xedd = param_int(param, "XEdd", 2);
  c.mmaxns = param_double(param, "Mmaxns", 2.5);
  c.hub_val = std::max(param_double(param, "hub_val", 1000), 0.0);
  const std::string d0 = read_file(dir, "data0.dat"), d1 = read_file(dir, "data1.dat"),
                    d2 = read_file(dir, "data2.dat");
  // Merger lines (MERGERS 1) stand in "data2.dat" beside the records of the mode.
  auto data2 = [&](std::vector<const line_spec*> specs) {
    c.start_file("data2.dat");
    specs.push_back(&MERGER);
    c.check_lines(d2, specs);
  };
  switch (mode) {
    case 0:
      break;
    case 1:
      c.start_file("data0.dat");
      c.check_lines(d0, {xedd == 1 ? &XRB_LONG : &ULX_RLOF});
      c.start_file("data1.dat");
      c.check_lines(d1, {xedd == 1 ? &XRB_LONG : &ULX_WIND});
      data2({});
      break;
    case 3:
      c.start_file("data0.dat");
      c.check_blocks(d0, DCO, sizeof DCO / sizeof DCO[0]);
      data2({});
      break;
    case 5:
      c.start_file("data0.dat");
      c.check_lines(d0, {&QS_BINARY});
      c.start_file("data1.dat");
      c.check_lines(d1, {&QS});
      data2({});
      break;
    case 6:
      c.start_file("data0.dat");
      c.check_lines(d0, {&XRB_SHORT});
      data2({});
      break;
    case 7: {
      c.start_file("data0.dat");
      const line_spec pair[2] = {STAR_A, STAR_B};
      c.check_blocks(d0, pair, 2);
      data2({});
      break;
    }
    case 8:
      c.start_file("data0.dat");
      c.check_blocks(d0, DISRUPTED, sizeof DISRUPTED / sizeof DISRUPTED[0]);
      c.start_file("data1.dat");
      c.check_lines(d1, {&BH_LINE});
      data2({&ENDED});
      break;
    case 9:
      c.check_tracks(d0, d1);
      data2({&BH_FORMED});
      break;
    case 501:
      c.start_file("data0.dat");
      c.check_lines(d0, {&NSNS});
      data2({});
      break;
    case 601:
      c.start_file("data0.dat");
      c.check_lines(d0, {&REMNANT});
      data2({});
      break;
    case 901:
    case 902:
      data2({&BH_FORMED});
      break;
    case 903:
      data2({&STRIPPED_BH});
      break;
    case 904:
      data2({&MS_EXIT});
      break;
    default:
      data2({});
      break;
  }
  c.check_errors(read_file(dir, "error.dat"));
  // The floors, once per system each, are held to that rule alone.
  const double flood =
      RECORD_MAX_ERROR_LINES + RECORD_ERROR_LINES_PER_SYSTEM * static_cast<double>(std::max(systems, 0L));
  const long others = c.report.error_lines - c.report.floor_lines;
  if (others > flood)
    c.report.faults.push_back("error.dat: " + std::to_string(others) + " error lines in " + std::to_string(systems) +
                              " systems (floors of the fits not counted), more than " + num_text(flood));
  return c.report;
}

std::string faults_text(const records_report& r) {
  std::string s;
  for (size_t i = 0; i < r.faults.size() && i < 20; ++i) s += r.faults[i] + "\n";
  if (r.faults.size() > 20) s += "... and " + std::to_string(r.faults.size() - 20) + " more\n";
  return s;
}
