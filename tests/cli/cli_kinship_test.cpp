// The kinship command on a small family file; the cousin's filiation line is
// stored in the older single-kind form, so it only counts once normalised.

#include <gtest/gtest.h>

#include "cli_run.h"

namespace {

using geno::testing::runCliCommand;

const std::string kFamily = std::string(GENOGRAMME_FIXTURES) + "/kinship-cousins.json";

TEST(CliKinship, PrintsTheDegreeOrNone) {
  const struct {
    std::string args;
    const char* out;
  } cases[] = {
      {"kinship " + kFamily + " a q", "cousins germains\n"},
      {"kinship " + kFamily + " q a --lang en", "first cousins\n"},
      {"kinship " + kFamily + " a father", "parent × enfant\n"},
      {"kinship - a aunt < " + kFamily, "oncle/tante × neveu/nièce\n"},
      {"kinship " + kFamily + " a x", "none\n"},
  };
  for (const auto& c : cases) {
    const auto run = runCliCommand(c.args);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.code, 0) << c.args;
  }
}

TEST(CliKinship, RefusesWhatIsNotAGenogramAndWrongUsage) {
  EXPECT_EQ(runCliCommand("kinship /nonexistent/file.json a b").code, 1);
  EXPECT_EQ(runCliCommand("kinship - a b < /dev/null").code, 1);
  EXPECT_EQ(runCliCommand("kinship " + kFamily + " a").code, 2);
  // An id that names no person is refused, not called unrelated.
  for (const char* ids : {" a ghost", " ghost a", " a ug"}) {
    const auto run = runCliCommand("kinship " + kFamily + ids);
    EXPECT_EQ(run.code, 1) << ids;
    EXPECT_EQ(run.out, "") << ids;
  }
}

}  // namespace
