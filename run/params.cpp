// Parameter defaults and the reader of "param.in": whitespace-separated tokens, where the
// triple SET key value sets one parameter; values convert as C's atoi/atof do.
#include "run/params.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numerics/random.h"
#include "run/log.h"

int num_tested = 1000;
int BINARY = 1;
int OUTPUT = 3;
int OUTPUT_WIND = 1;
int MERGERS = 0;
int MERGERS_OUTPUT_num = -1;
int SS = 1;
int BINARY_FRACTION = 0;
double ZZ = 0.02;
int remnant_choice = 5;
double Sal = -2.3;
double Mmina = 5;
double Mmaxa = 150;
double Mminb = 3;
double Mmaxb = 150;
double famin = 2;
double hub_val = 1000;
int WIND = 2;
int WindRLOF = 0;
double WIND1 = 1;
double WIND2 = 1;
int kick = 6;
double Divide = 0.4;
double Sigma1 = 90;
double Sigma2 = 500;
double Sigma3 = 265;
int kickback = 0;
double kickback0 = 0.6;
double kickback1 = 0.6;
double kickback2 = 0.6;
double MCh = 1.44;
double Mmaxns = 2.5;
int BHSPIN = 4;
double aspin_init = 0;
int XEdd = 2;
int MB = 3;
int CE = 1;
double Gamma = 1.5;
double Alfa = 1;
double Beta = 1;
double Fa = 0.5;
double Cd = 6;
int chlambda = 1;
double golambda = 1;
double DDIcrit1 = 3;
double DDIcrit2 = 1.7;
double DDIcrit3 = 3.5;
double delms = 0.01;
double delhg = 0.01;
double delrg = 0.01;
double delhe = 0.01;
double delag = 0.01;
double maxdM = 0.01;
double maxdR = 0.01;
int QS_flag = 0;
double QS_Mmaxns = 1.5;
double Lxcrit1 = 1e38;
double Lxcrit2 = 1e38;
double f_ill = 1;

void set_defaults() {
  num_tested = 1000;
  BINARY = 1;
  OUTPUT = 3;
  OUTPUT_WIND = 1;
  MERGERS = 0;
  MERGERS_OUTPUT_num = -1;
  SS = 1;
  BINARY_FRACTION = 0;
  ZZ = 0.02;
  remnant_choice = 5;
  Sal = -2.3;
  Mmina = 5;
  Mmaxa = 150;
  Mminb = 3;
  Mmaxb = 150;
  famin = 2;
  hub_val = 1000;
  WIND = 2;
  WindRLOF = 0;
  WIND1 = 1;
  WIND2 = 1;
  kick = 6;
  Divide = 0.4;
  Sigma1 = 90;
  Sigma2 = 500;
  Sigma3 = 265;
  kickback = 0;
  kickback0 = 0.6;
  kickback1 = 0.6;
  kickback2 = 0.6;
  MCh = 1.44;
  Mmaxns = 2.5;
  BHSPIN = 4;
  aspin_init = 0;
  XEdd = 2;
  MB = 3;
  CE = 1;
  Gamma = 1.5;
  Alfa = 1;
  Beta = 1;
  Fa = 0.5;
  Cd = 6;
  chlambda = 1;
  golambda = 1;
  DDIcrit1 = 3;
  DDIcrit2 = 1.7;
  DDIcrit3 = 3.5;
  delms = 0.01;
  delhg = 0.01;
  delrg = 0.01;
  delhe = 0.01;
  delag = 0.01;
  maxdM = 0.01;
  maxdR = 0.01;
  QS_flag = 0;
  QS_Mmaxns = 1.5;
  Lxcrit1 = 1e38;
  Lxcrit2 = 1e38;
  f_ill = 1;
  log_msg("default values set\n");
}

namespace {

enum param_type { P_INT, P_DOUBLE };
struct param_key {
  const char* key;
  param_type type;
  void* target;
};

// Every key in the order the reader compares it.
const param_key keys[] = {
    {"idum", P_INT, &idum},
    {"num_tested", P_INT, &num_tested},
    {"BINARY", P_INT, &BINARY},
    {"OUTPUT", P_INT, &OUTPUT},
    {"OUTPUT_WIND", P_INT, &OUTPUT_WIND},
    {"MERGERS", P_INT, &MERGERS},
    {"MERGERS_OUTPUT_num", P_INT, &MERGERS_OUTPUT_num},
    {"SS", P_INT, &SS},
    {"BINARY_FRACTION", P_INT, &BINARY_FRACTION},
    {"ZZ", P_DOUBLE, &ZZ},
    {"REMNANT", P_INT, &remnant_choice},
    {"Sal", P_DOUBLE, &Sal},
    {"Mmina", P_DOUBLE, &Mmina},
    {"Mmaxa", P_DOUBLE, &Mmaxa},
    {"Mminb", P_DOUBLE, &Mminb},
    {"Mmaxb", P_DOUBLE, &Mmaxb},
    {"famin", P_DOUBLE, &famin},
    {"hub_val", P_DOUBLE, &hub_val},
    {"WIND", P_INT, &WIND},
    {"AtmoRLOF", P_INT, &WindRLOF},
    {"WindRLOF", P_INT, &WindRLOF},
    {"WIND1", P_DOUBLE, &WIND1},
    {"WIND2", P_DOUBLE, &WIND2},
    {"kick", P_INT, &kick},
    {"Divide", P_DOUBLE, &Divide},
    {"Sigma1", P_DOUBLE, &Sigma1},
    {"Sigma2", P_DOUBLE, &Sigma2},
    {"Sigma3", P_DOUBLE, &Sigma3},
    {"kickback", P_INT, &kickback},
    {"kickback0", P_DOUBLE, &kickback0},
    {"kickback1", P_DOUBLE, &kickback1},
    {"kickback2", P_DOUBLE, &kickback2},
    {"MCh", P_DOUBLE, &MCh},
    {"Mmaxns", P_DOUBLE, &Mmaxns},
    {"BHSPIN", P_INT, &BHSPIN},
    {"aspin_init", P_DOUBLE, &aspin_init},
    {"XEdd", P_INT, &XEdd},
    {"MB", P_INT, &MB},
    {"CE", P_INT, &CE},
    {"Gamma", P_DOUBLE, &Gamma},
    {"Alfa", P_DOUBLE, &Alfa},
    {"Beta", P_DOUBLE, &Beta},
    {"Fa", P_DOUBLE, &Fa},
    {"Cd", P_DOUBLE, &Cd},
    {"chlambda", P_INT, &chlambda},
    {"golambda", P_DOUBLE, &golambda},
    {"DDIcrit1", P_DOUBLE, &DDIcrit1},
    {"DDIcrit2", P_DOUBLE, &DDIcrit2},
    {"DDIcrit3", P_DOUBLE, &DDIcrit3},
    {"delms", P_DOUBLE, &delms},
    {"delhg", P_DOUBLE, &delhg},
    {"delrg", P_DOUBLE, &delrg},
    {"delhe", P_DOUBLE, &delhe},
    {"delag", P_DOUBLE, &delag},
    {"maxdM", P_DOUBLE, &maxdM},
    {"maxdR", P_DOUBLE, &maxdR},
    {"QS_flag", P_INT, &QS_flag},
    {"QS_Mmaxns", P_DOUBLE, &QS_Mmaxns},
    {"Lxcrit1", P_DOUBLE, &Lxcrit1},
    {"Lxcrit2", P_DOUBLE, &Lxcrit2},
    {"f_ill", P_DOUBLE, &f_ill},
};

// Reads one whitespace-separated token of any length; false at the end of the file.
bool next_token(FILE* f, std::string& tok) {
  tok.clear();
  int ch;
  while ((ch = std::fgetc(f)) != EOF && std::isspace(ch)) {
  }
  if (ch == EOF) return false;
  do {
    tok.push_back(static_cast<char>(ch));
  } while ((ch = std::fgetc(f)) != EOF && !std::isspace(ch));
  return true;
}

// Applies one key/value pair; returns 1 for a MERGERS_OUTPUT_num outside 0 to 3.
int apply_pair(const std::string& key, const std::string& value) {
  if (key == "MERGERS_OUTPUT_num") {
    const int v = std::atoi(value.c_str());
    if (v < 0 || v > 3) {
      std::fprintf(stderr, "Wrong output file number for %s (%s)!!!\n", key.c_str(), value.c_str());
      return 1;
    }
    MERGERS_OUTPUT_num = v;
    return 0;
  }
  for (const param_key& p : keys) {
    if (key == p.key) {
      if (p.type == P_INT)
        *static_cast<int*>(p.target) = std::atoi(value.c_str());
      else
        *static_cast<double*>(p.target) = std::atof(value.c_str());
      return 0;
    }
  }
  log_msg("PARAMIN unknown parameter: name: %s; value: %s\n", key.c_str(), value.c_str());
  return 0;
}

}  // namespace

std::string param_text(const std::string& key) {
  for (const param_key& p : keys) {
    if (key != p.key) continue;
    char buf[64];
    if (p.type == P_INT)
      std::snprintf(buf, sizeof buf, "%d", *static_cast<const int*>(p.target));
    else
      std::snprintf(buf, sizeof buf, "%g", *static_cast<const double*>(p.target));
    return buf;
  }
  return std::string();
}

int read_param() {
  FILE* f = std::fopen("param.in", "r");
  if (f == nullptr) {
    // Only a missing file leaves the defaults; one that exists but cannot be read would run
    // a whole population with settings nobody chose.
    if (errno != ENOENT) {
      log_file_error("read", "param.in");
      return -1;
    }
    log_msg("param.in file not found!\n");
    return 0;
  }
  log_msg("Reading param.in file\n");
  enum { SEEK, KEY, VALUE } state = SEEK;
  std::string tok, key;
  while (next_token(f, tok)) {
    if (state == SEEK) {
      if (tok == "SET") state = KEY;
    } else if (state == KEY) {
      key = tok;
      state = VALUE;
    } else {
      log_msg("PARAMIN: %s = %s\n", key.c_str(), tok.c_str());
      if (apply_pair(key, tok) != 0) {
        std::fclose(f);
        return 1;
      }
      state = SEEK;
    }
  }
  // A read error (a directory of that name, an I/O failure) looks like the end of the file.
  if (std::ferror(f) != 0) {
    log_file_error("read", "param.in");
    std::fclose(f);
    return -1;
  }
  std::fclose(f);
  log_msg("param.in file read\n");
  return 0;
}
