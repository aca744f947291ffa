// The genogram file and events file commands, as a script sees them.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cli_run.h"
#include "support/temp_folder.h"

namespace {

using geno::testing::runCliCommand;

// Drives the checksum, validate, export and events commands on fixture files and on small files
// written into a temporary folder. Output and exit code come from the shared runner, while refusal
// messages need a separate helper because that runner drops standard error. Exported text carries
// the time of the run, so both sides of a comparison have their times blanked first.
const std::string kFixtures = std::string(GENOGRAMME_FIXTURES) + "/exchange/";

// A file that cannot be opened gives an empty string, so a missing fixture shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines that carry the time of the run, blanked.
std::string withoutTimes(const std::string& text) {
  // The key is captured and put back as $1, so a missing or renamed key still makes the comparison
  // fail.
  return std::regex_replace(text, std::regex(R"(("exportedAt"|"exporteLe"): "[^"]*")"), "$1: \"…\"");
}

// A file holding `text`, in `folder`.
std::string fileWith(const geno::test::TempFolder& folder, const std::string& text) {
  // Static, so two files made in the same folder never share a name, whichever test asks for them.
  static int count = 0;
  const auto path = folder / ("input-" + std::to_string(++count) + ".json");
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// Standard error only, for the refusals.
std::string errorOf(const std::string& arguments) {
  // The order of the redirections matters: standard error is pointed at the pipe first, and only
  // then is standard output sent away.
  const std::string command = std::string(GENOGRAMME_CLI) + " " + arguments + " 2>&1 >/dev/null";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(CliChecksum, HashAndStatus) {
  const geno::test::TempFolder folder;
  EXPECT_EQ(runCliCommand("checksum " + kFixtures + "famille-export.json").out, "0ac26569 ok\n");
  EXPECT_EQ(runCliCommand("checksum " + kFixtures + "famille.json").out, "77157906 absent\n");
  // The dash makes the command read standard input. The stored sum 00000000 differs from the
  // computed one, which is printed.
  EXPECT_EQ(
      runCliCommand("checksum - < " + fileWith(folder, R"({"version":6,"nodes":[],"edges":[],"checksum":"00000000"})"))
          .out,
      "3e200fe2 mismatch\n");
  EXPECT_EQ(runCliCommand("checksum " + fileWith(folder, "{")).code, 1);
  EXPECT_EQ(runCliCommand("checksum").code, 2);
}

TEST(CliValidate, OkOrThePlacedMessage) {
  const geno::test::TempFolder folder;
  const auto ok = runCliCommand("validate " + kFixtures + "famille-export.json");
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "ok\n");
  // The fault is the y coordinate, a string where x is a number; the message places it by a
  // position counted from 1 and by the id.
  const std::string hostile =
      fileWith(folder, R"({"nodes":[{"id":"n1","type":"genogram","position":{"x":0,"y":"0"}}],"edges":[]})");
  EXPECT_EQ(runCliCommand("validate " + hostile).code, 1);
  EXPECT_EQ(errorOf("validate " + hostile), "membre n° 1 (« n1 ») : un ou plusieurs membres sont mal formés.\n");
  EXPECT_EQ(errorOf("--lang en validate " + fileWith(folder, "[]")), "the file is not a valid genogram.\n");
}

TEST(CliExport, TheFileOfTheOpenedDossier) {
  const geno::test::TempFolder folder;
  const auto first = runCliCommand("export " + kFixtures + "famille.json");
  ASSERT_EQ(first.code, 0);
  std::ofstream(folder / "exported.json") << first.out;
  // Eight hash digits and a space come before the status, so dropping 9 characters leaves "ok" and
  // the newline.
  EXPECT_EQ(runCliCommand("checksum " + (folder / "exported.json").string()).out.substr(9), "ok\n");
  // Exporting the exported file again gives the same file.
  const auto second = runCliCommand("export " + (folder / "exported.json").string());
  EXPECT_EQ(withoutTimes(second.out), withoutTimes(first.out));
  EXPECT_NE(first.out.find(R"("patientId": "patient-1717171717171-abc123")"), std::string::npos);
  EXPECT_EQ(runCliCommand("export " + fileWith(folder, R"({"nodes":{}})")).code, 1);
}

TEST(CliEvents, EveryEventCheckedInDateOrder) {
  const auto run = runCliCommand("events " + kFixtures + "famille.json");
  EXPECT_EQ(run.code, 0);
  // The command ends its output with a newline that the fixture does not have.
  EXPECT_EQ(withoutTimes(run.out), withoutTimes(readFile(kFixtures + "famille-evenements.json") + "\n"));
}

}  // namespace
