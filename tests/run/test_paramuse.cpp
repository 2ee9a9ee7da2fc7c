// Which keys a run reads under its configuration, and the comparison of a kept configuration
// with the one of now: the common-envelope keys compared only under the treatment that reads
// them, and a change named as "param.in" gives the key and its value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "run/params.h"
#include "run/paramuse.h"
#include "support/e2e.h"

TEST(ParamUse, CommonEnvelopeKeysReadByTheirTreatment) {
  struct Case {
    int ce;
    const char* key;
    bool read;
  };
  const Case cases[] = {
      {1, "Alfa", true},   {1, "golambda", true},  {1, "chlambda", true},  {1, "Cd", true},   {1, "Gamma", false},
      {2, "Alfa", false},  {2, "golambda", false}, {2, "chlambda", false}, {2, "Cd", false},  {2, "Gamma", true},
      {3, "Gamma", true},  {3, "Alfa", false},     {0, "Gamma", false},    {0, "Alfa", false}, {4, "Cd", false},
      {-7, "chlambda", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CE ") + std::to_string(c.ce) + ", " + c.key);
    set_defaults();
    CE = c.ce;
    const param_def& p = *param_row(c.key);
    EXPECT_EQ(param_is_read(p, RUN_POPULATION, current_values()), c.read);
    EXPECT_EQ(param_is_read(p, RUN_RERUN, current_values()), c.read);
    EXPECT_FALSE(param_is_read(p, RUN_COUNT, current_values()));
  }
  set_defaults();
}

// A restart (or a finished run) compares only the keys the kept configuration reads, by what
// their values do: Gamma beside the energy treatment and the energy keys beside the
// angular-momentum one are left out, every treatment outside 1 to 3 does what the others do,
// and an infinite threshold what the largest number does.
TEST(ParamUse, KeptConfigurationComparedByWhatItReads) {
  struct Case {
    const char* what;
    std::function<void()> kept;
    const char* file;  // "param.in" of now
    const char* changes;
  };
  const auto none = [] {};
  const Case cases[] = {
      {"Gamma beside the energy treatment", none, "SET Gamma -1e60\n", ""},
      {"Gamma beside the angular-momentum treatment", [] { CE = 2; }, "SET CE 2\nSET Gamma 5\n", "Gamma from 1.5 to 5"},
      {"the energy keys beside the angular-momentum treatment", [] { CE = 3; },
       "SET CE 3\nSET Alfa 0.2\nSET golambda 3\nSET chlambda 0\nSET Cd 2\n", ""},
      {"the energy keys beside the energy treatment", none, "SET Alfa 0.2\n", "Alfa from 1 to 0.2"},
      {"one treatment outside 1 to 3 for another", [] { CE = 0; }, "SET CE 4\nSET Gamma 9\n", ""},
      {"a treatment outside 1 to 3 for the energy one", [] { CE = 0; }, "SET CE 1\n", "CE from 0 to 1"},
      {"an infinite threshold for the largest number", [] { DDIcrit1 = 1.7976931348623157e308; }, "SET DDIcrit1 inf\n",
       ""},
      {"an infinite threshold for the kept default", none, "SET DDIcrit1 inf\n", "DDIcrit1 from 3 to inf"},
      // Named as the file gives them: the key of a shared switch, the text of a value.
      {"the wind overflow switch set by its other key", none, "SET AtmoRLOF 1\n", "AtmoRLOF from 0 to 1"},
      {"a value in its own words", none, "SET ZZ 2e-2\nSET ZZ 0.04e0\n", "ZZ from 0.02 to 0.04e0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_workdir w("paramuse");
    set_defaults();
    c.kept();
    const std::string kept = record_params_words();
    write_file(w.dir, "param.in", c.file);
    set_defaults();
    ASSERT_EQ(read_param(), 0);
    const params_diff d = params_compared(kept, false, false);
    EXPECT_EQ(d.changes, c.changes);
    EXPECT_EQ(d.unknown, "");
  }
  set_defaults();
}
