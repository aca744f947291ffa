// genogramme-cli analyse and layers, as a script sees them.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "cli_run.h"

namespace {

using geno::testing::CliRun;
using Json = nlohmann::ordered_json;

const std::string kFixtures = GENOGRAMME_FIXTURES;

// The command reads the file as the editor opens it (normalised), so the
// result is the one checked by hand for the core analysis.
TEST(CliClinical, AnalysePrintsTheResultInTheChosenLanguage) {
  for (const std::string language : {"fr", "en"}) {
    const CliRun run =
        geno::testing::runCliCommand("analyse " + kFixtures + "/clinical/analysis-family.json --lang " + language);
    ASSERT_EQ(run.code, 0) << language;
    std::ifstream expected(kFixtures + "/clinical/analysis-family." + language + ".json");
    EXPECT_EQ(Json::parse(run.out), Json::parse(expected)) << language;
  }
}

TEST(CliClinical, LayersPrintsTheNestedTree) {
  const CliRun run = geno::testing::runCliCommand("layers " + kFixtures + "/clinical/layers-family.json");
  ASSERT_EQ(run.code, 0);
  const Json tree = Json::parse(run.out);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0]["attacheId"], "zoe");
  EXPECT_EQ(tree[0]["nbPersonnes"], 5);
  EXPECT_EQ(tree[0]["enfants"][0]["attacheId"], "claire");
  EXPECT_EQ(tree[0]["enfants"][0]["membres"], Json({"jean", "lea", "u-claire"}));
}

TEST(CliClinical, RefusesWhatIsNotAGenogram) {
  const struct {
    const char* args;
    int code;
  } cases[] = {
      {"analyse", 2},
      {"layers a b", 2},
      {"analyse /nonexistent/file.json", 1},
      {"layers /dev/null", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(geno::testing::runCliCommand(c.args).code, c.code) << c.args;
}

}  // namespace
