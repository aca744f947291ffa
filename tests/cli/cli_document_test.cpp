// The normalise and example commands, as a script sees them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"

namespace {

using geno::testing::runCliCommand;
using Json = nlohmann::ordered_json;

// Runs normalise on a stored record and example with no input, then parses the printed JSON to
// check chosen parts of it, and the exit codes for bad arguments and unreadable paths.
TEST(CliNormalise, RepairsAnOlderRecordAndPrunesOnRequest) {
  const std::string file = std::string(GENOGRAMME_FIXTURES) + "/legacy-record.json";
  const auto run = runCliCommand("normalise " + file);
  ASSERT_EQ(run.code, 0);
  const Json out = Json::parse(run.out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out["nodes"][0]["data"]["metadata"]["identity"]["clinical"], Json::parse(R"(["addiction", "recovery"])"));
  EXPECT_EQ(out["nodes"][1]["data"]["metadata"]["isPatient"], false);
  // Ordered JSON objects compare member by member in sequence, so the order of the keys is checked
  // along with their values.
  EXPECT_EQ(out["edges"][0]["data"], Json::parse(R"({"structuralType": "mariage", "emotionalType": "normale",
      "direction": "", "eventLabel": "m 87", "clinicalNotes": "", "timeline": [], "consanguinity": "auto"})"));
  EXPECT_EQ(out["edges"][1]["data"], Json::parse(R"({"structuralType": "normal", "emotionalType": "proche",
      "direction": "", "consanguinity": "auto"})"));
  EXPECT_EQ(out["nodes"].size(), 3u);

  // The union has one partner and no child.
  const Json pruned = Json::parse(runCliCommand("normalise " + file + " --prune").out);
  // The union goes and takes its edge with it: three nodes become two.
  EXPECT_EQ(pruned["nodes"].size(), 2u);
  EXPECT_EQ(pruned["edges"].size(), 1u);

  // A missing argument is wrong usage, 2; a path that cannot be read as a file, even an existing
  // folder, is a failure, 1.
  EXPECT_EQ(runCliCommand("normalise").code, 2);
  EXPECT_EQ(runCliCommand("normalise /nonexistent/file.json").code, 1);
  EXPECT_EQ(runCliCommand("normalise " + std::string(GENOGRAMME_FIXTURES)).code, 1);
}

TEST(CliExample, PrintsTheExampleFamily) {
  const auto run = runCliCommand("example --lang en");
  ASSERT_EQ(run.code, 0);
  const Json out = Json::parse(run.out);
  EXPECT_EQ(out["nodes"].size(), 42u);
  EXPECT_EQ(out["nodes"][0]["id"], "patient");
  // 41 is the 42 nodes less the patient, whose id has no number. With 10 edges the expected value
  // would be 53.
  EXPECT_EQ(out["nextId"], 2 + 41 + static_cast<int>(out["edges"].size()));
  EXPECT_EQ(runCliCommand("example extra").code, 2);
}

}  // namespace
