// The date and age commands, as a script sees them.

#include <gtest/gtest.h>

#include "cli_run.h"

namespace {

using geno::testing::runCliCommand;

// Runs the command line program and compares its exact output and exit codes for reading one date,
// working out an age and refusing wrong arguments.
TEST(CliDate, PrintsTheReadingOfOneText) {
  const auto run = runCliCommand("date 'Après 12/05/1980' --lang en");
  EXPECT_EQ(run.code, 0);
  // "Après" moves the sort key on by one year: 12 May 1980 alone would be 19800512, here it is
  // 19810512.
  EXPECT_EQ(run.out, R"({
  "parsed": {
    "annee": 1980,
    "mois": 5,
    "jour": 12,
    "qualificatif": "apres",
    "precision": "jour"
  },
  "label": "aft. 1980",
  "spoken": "after 1980",
  "sortKey": 19810512,
  "approximate": true
}
)");
  EXPECT_EQ(runCliCommand("date 12.05.1980").out, R"({
  "parsed": null,
  "label": null,
  "spoken": null,
  "sortKey": null,
  "approximate": false
}
)");
}

TEST(CliAge, PrintsTheAgeOrNothing) {
  // The birthday is 12 May, so on 11 May 2024 the age is still 2024 - 1980 - 1 = 43. Having no age
  // to print is not a failure: the code stays 0.
  const struct {
    const char* args;
    const char* out;
  } cases[] = {
      {"age 12/05/1980 '' '' --today 2024-05-11", "43\n"},
      {"age 12/05/1980 '' '' --today 2024-05-12", "44\n"},
      {"age 1950 'vers 2000' ''", "~50\n"},
      {"age 'avant 1950' '' ''", ""},
      {"age '' '' '45 ans'", "45\n"},
  };
  for (const auto& c : cases) {
    const auto run = runCliCommand(c.args);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.code, 0) << c.args;
  }
}

TEST(CliDates, WrongUsageExitsWithTwo) {
  // The value of --today must be an existing day written year-month-day, so 30 February is refused
  // too.
  for (const char* args :
       {"date", "date 1980 1981", "age 1980 ''", "age 1980 '' '' --today", "age 1980 '' '' --today 12/05/2024",
        "age 1980 '' '' --today 2024-02-30", "age 1980 '' '' --today 'vers 2024'"}) {
    EXPECT_EQ(runCliCommand(args).code, 2) << args;
  }
}

}  // namespace
