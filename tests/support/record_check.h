// The record checker: reads every record of a run's directory as docs/records.md documents them
// (the data files of the output mode that its "param.in" sets, and "error.dat") and reports
// each value that no star or orbit can have. A value a test expects to be taken must give
// records that pass it, not only exit status 0.
#pragma once

#include <string>
#include <vector>

// What the checker found in one run.
struct records_report {
  std::vector<std::string> faults;  // "<file> line <n>: <what>", each impossible value
  double max_radius = 0;            // the largest stellar radius of the records (Rsun)
  int max_error_lines = 0;          // the most "error.dat" lines of one system
  long error_lines = 0;             // all of them
  long floor_lines = 0;             // those of them that report a floor of the fits
  long lines = 0;                   // record lines read (error lines not counted)
};

// Bounds the checker holds a run to where no law gives one: measured on default populations
// (record_check.cpp says how).
constexpr double RECORD_MAX_RADIUS = 1e5;   // Rsun
constexpr int RECORD_MAX_ERROR_LINES = 300;      // of one system
constexpr double RECORD_ERROR_LINES_PER_SYSTEM = 3;  // of a run, on average (beyond the 300 above)
constexpr double RECORD_MAX_STEP = 100;  // Myr: how far beyond the run's end a record that names no step may lie

// Checks the records of the run in dir, a run of that many systems (0: num_tested). The output
// mode, the Eddington treatment and num_tested come from dir/"param.in" (the defaults without
// one), read as the program reads it.
records_report check_records(const std::string& dir, long systems = 0);
// The faults joined one per line, for a test's message ("" when none).
std::string faults_text(const records_report& r);
