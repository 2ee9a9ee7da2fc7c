// Start-up parameter check: each bad value on its own is reported with its key, value and
// reason on the standard error and in the log; the defaults and edge values pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "run/params.h"
#include "run/validate.h"
#include "support/e2e.h"

TEST(Validate, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::function<void()> set;
    const char* message;  // nullptr: accepted
    bool prefix = false;  // the message is the start of the text (the reason comes from the samplers)
  };
  const Case cases[] = {
      {[] {}, nullptr},
      {[] { ZZ = 0.0001; }, nullptr},
      {[] { ZZ = 0; }, "ZZ = 0: the metallicity must be above 0"},
      {[] { ZZ = -0.02; }, "ZZ = -0.02: the metallicity must be above 0"},
      {[nan] { ZZ = nan; }, "ZZ = nan: the metallicity must be above 0"},
      {[] { remnant_choice = 0; }, nullptr},
      {[] { remnant_choice = 8; }, nullptr},
      {[] { remnant_choice = 9; }, "REMNANT = 9: the remnant-mass prescription must be 0 to 8"},
      {[] { remnant_choice = -1; }, "REMNANT = -1: the remnant-mass prescription must be 0 to 8"},
      {[] { delms = 0; }, "delms = 0: must be above 0"},
      {[] { delhg = -1; }, "delhg = -1: must be above 0"},
      {[nan] { delrg = nan; }, "delrg = nan: must be above 0"},
      {[] { delhe = 0; }, "delhe = 0: must be above 0"},
      {[] { delag = 0; }, "delag = 0: must be above 0"},
      {[] { maxdM = 0; }, "maxdM = 0: must be above 0"},
      {[] { BINARY = 0; }, nullptr},
      {[] { BINARY = 2; }, "BINARY = 2: must be 0 or 1"},
      {[] { BINARY = -1; }, "BINARY = -1: must be 0 or 1"},
      {[] { Mmina = 150; }, "Mmina = 150: must be below Mmaxa"},
      {[] { Mmina = 149.9; }, nullptr},
      {[nan] { Mmina = nan; }, "Mmina = nan: must be below Mmaxa"},
      {[] { Sal = -1; }, "Sal = -1: a slope of -1 has no power-law normalisation"},
      {[] { Sal = -1.0001; }, nullptr},
      {[] {
         Mmina = 0.5;
         Mmaxa = 0.9;
       },
       "Mmaxa = 0.9: must be at least 1"},
      {[] {
         Mmina = 0.5;
         Mmaxa = 1;
         Mminb = 0.5;
       },
       nullptr},
      // Checks of the drawing parameters report through the samplers' own reason.
      {[] { SS = 7; }, "SS = 7: ", true},
      {[] { SS = -1; }, "SS = -1: ", true},
      {[] {
         SS = 1;
         Mminb = 150;
       },
       "Mminb = 150: ", true},
      {[] {
         BINARY = 0;
         SS = 7;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    scoped_workdir w("validate");
    set_defaults();
    c.set();
    testing::internal::CaptureStderr();
    const int r = validate_params();
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> msgs = log_messages(w.log());
    msgs.erase(msgs.begin());  // "default values set"
    if (c.message == nullptr) {
      EXPECT_EQ(r, 0) << err;
      EXPECT_EQ(err, "");
      EXPECT_TRUE(msgs.empty());
    } else {
      const std::string want = std::string("invalid parameter: ") + c.message;
      EXPECT_EQ(r, 1) << want;
      if (c.prefix) {
        EXPECT_EQ(err.rfind(want, 0), 0u) << err;
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0] + "\n", err);
      } else {
        EXPECT_EQ(err, want + "\n");
        EXPECT_EQ(msgs, std::vector<std::string>{want});
      }
    }
  }
  set_defaults();
}
