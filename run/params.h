// The process-wide run parameters: one global per key of "param.in", set to its default by
// set_defaults and then overridden by read_param. Read-only for the rest of the run.
#pragma once

#include <string>

// The random seed and state word idum lives with the random stream (numerics/random.h).

extern int num_tested;
extern int BINARY;
extern int OUTPUT;
extern int OUTPUT_WIND;
extern int MERGERS;
extern int MERGERS_OUTPUT_num;
extern int SS;
extern int BINARY_FRACTION;
extern double ZZ;
extern int remnant_choice;  // key "REMNANT"
extern double Sal;
extern double Mmina;
extern double Mmaxa;
extern double Mminb;
extern double Mmaxb;
extern double famin;
extern double hub_val;
extern int WIND;
extern int WindRLOF;
extern double WIND1;
extern double WIND2;
extern int kick;
extern double Divide;
extern double Sigma1;
extern double Sigma2;
extern double Sigma3;
extern int kickback;
extern double kickback0;
extern double kickback1;
extern double kickback2;
extern double MCh;
extern double Mmaxns;
extern int BHSPIN;
extern double aspin_init;
extern int XEdd;
extern int MB;
extern int CE;
extern double Gamma;
extern double Alfa;
extern double Beta;
extern double Fa;
extern double Cd;
extern int chlambda;
extern double golambda;
extern double DDIcrit1;
extern double DDIcrit2;
extern double DDIcrit3;
extern double delms;
extern double delhg;
extern double delrg;
extern double delhe;
extern double delag;
extern double maxdM;
extern double maxdR;
extern int QS_flag;
extern double QS_Mmaxns;
extern double Lxcrit1;
extern double Lxcrit2;
extern double f_ill;

// Stores every default and logs "default values set".
void set_defaults();
// Reads "param.in"; returns 1 for a MERGERS_OUTPUT_num outside 0 to 3, -1 (logged) when the
// file exists but cannot be read, else 0.
int read_param();
// Current value of the parameter of that key as text ("%d" or "%g"); empty for no such key.
std::string param_text(const std::string& key);
