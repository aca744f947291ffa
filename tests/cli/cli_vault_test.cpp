// genogramme-cli's vault commands as a script uses them: files sealed and
// opened, and a profile's vault and dossiers, with passwords on standard
// input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "cli_run.h"
#include "support/store_profile.h"

namespace {

using geno::testing::runCliCommand;

// Seals and opens files, then sets up a vault in a profile and follows a dossier through it, all
// through the command line program. Each test first creates a profile object, which points the
// program at a fresh folder through the environment and turns passwords into redirected input.
// State passes from one command to the next only through the files in that folder, so the order of
// the commands within a test matters.
std::string fixturePath(const std::string& name) { return std::string(GENOGRAMME_FIXTURES) + "/vault/" + name; }

// A profile folder of its own, and a way to type a password into a command.
class CliProfile {
 public:
  // The commands started later inherit this variable. The final 1 replaces the value left by an
  // earlier test.
  CliProfile() { setenv("GENOGRAMME_PROFILE", folder_.path().c_str(), 1); }
  // The result is the end of a command line: an option and a redirection from a new file holding
  // the password and a newline. It starts with a space, so it can be added straight after the
  // arguments.
  std::string typed(const std::string& password) {
    const auto file = folder_ / ("typed-" + std::to_string(++count_));
    std::ofstream(file) << password << "\n";
    return " --password-stdin < " + file.string();
  }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  geno::test::TempFolder folder_;
  int count_ = 0;
};

TEST(CliVault, OpensWrappersOfEveryVersionAndSealsOnesThatReopen) {
  CliProfile profile;
  const std::string plain = geno::test::vaultFixture("export-sample.json");
  // Both wrapper versions must give back the same plain text. A wrong password and a file that was
  // never sealed fail with the same code.
  const struct {
    const char* file;
    const char* password;
    int code;
  } cases[] = {
      {"webcrypto-v2.json", "Correct-Horse-9!", 0},
      {"webcrypto-v1.json", "Pass-mot-1", 0},
      {"webcrypto-v1.json", "Pass-mot-2", 1},
      {"export-sample.json", "x", 1},
  };
  for (const auto& c : cases) {
    const auto run = runCliCommand("open " + fixturePath(c.file) + profile.typed(c.password));
    EXPECT_EQ(run.code, c.code) << c.file << " " << c.password;
    if (c.code == 0) {
      EXPECT_EQ(run.out, plain) << c.file;
    }
  }
  // Without the option and with nothing to read, the command fails instead of waiting for a
  // password.
  EXPECT_EQ(runCliCommand("open " + fixturePath("webcrypto-v1.json") + " < /dev/null").code, 1);

  // "huit-car" has exactly 8 characters; the 5 of "court" are refused below.
  const auto sealed = runCliCommand("seal " + fixturePath("export-sample.json") + profile.typed("huit-car"));
  ASSERT_EQ(sealed.code, 0);
  EXPECT_EQ(nlohmann::ordered_json::parse(sealed.out)["vault"], 2);
  const auto wrapper = profile.path() / "sealed.json";
  std::ofstream(wrapper) << sealed.out;
  // The text must come back byte for byte, not merely as equal JSON.
  EXPECT_EQ(runCliCommand("open " + wrapper.string() + profile.typed("huit-car")).out, plain);

  EXPECT_EQ(runCliCommand("seal " + fixturePath("export-sample.json") + profile.typed("court")).code, 1);
  // Characters are counted, not bytes: four accented letters are too short.
  EXPECT_EQ(runCliCommand("seal " + fixturePath("export-sample.json") + profile.typed("éééé")).code, 1);
  // Eight accented letters are 8 characters in 16 bytes. The four above are 8 bytes, and would
  // pass if bytes were counted.
  EXPECT_EQ(runCliCommand("seal " + fixturePath("export-sample.json") + profile.typed("éééééééé")).code, 0);
  // What is not a genogram is not sealed; a plain genogram is not opened.
  EXPECT_EQ(runCliCommand("seal " + fixturePath("webcrypto-v1.json") + profile.typed("huit-car")).code, 1);
  EXPECT_EQ(runCliCommand("open " + fixturePath("export-sample.json")).code, 1);
  // Sealing always needs a password, so leaving out the option is wrong usage, 2; opening a plain
  // file without it is a failure, 1.
  EXPECT_EQ(runCliCommand("seal " + fixturePath("export-sample.json")).code, 2);
  EXPECT_EQ(runCliCommand("open").code, 2);
}

TEST(CliVault, DossiersOfAProfileAreSealedOnceItsVaultIsSetUp) {
  CliProfile profile;
  // Created before the vault exists, so the later checks also show that setup seals what was
  // already stored.
  const auto created = runCliCommand("dossiers create Zoé Lefèvre 1984");
  ASSERT_EQ(created.code, 0);
  const std::string id = nlohmann::ordered_json::parse(created.out)["id"];

  const auto setup = runCliCommand("vault setup" + profile.typed("mot-de-passe-1"));
  ASSERT_EQ(setup.code, 0);
  // The recovery code is six groups of five, 30 symbols and 5 dashes, from digits and capitals
  // without I, L, O and U. Only its shape can be checked.
  EXPECT_TRUE(std::regex_match(setup.out, std::regex("([0-9A-HJKMNP-TV-Z]{5}-){5}[0-9A-HJKMNP-TV-Z]{5}\n")))
      << setup.out;
  EXPECT_EQ(runCliCommand("vault setup" + profile.typed("mot-de-passe-1")).code, 1);  // already there

  const auto locked = nlohmann::ordered_json::parse(runCliCommand("dossiers list").out);
  // Without the password the list still shows that a dossier is there, marked as unreadable, while
  // showing or creating one fails.
  EXPECT_EQ(locked[0]["illisible"], true);
  EXPECT_EQ(runCliCommand("dossiers show " + id).code, 1);
  EXPECT_EQ(runCliCommand("dossiers create A B C").code, 1);
  EXPECT_EQ(runCliCommand("dossiers show " + id + profile.typed("mauvais-mot")).code, 1);

  const auto opened =
      nlohmann::ordered_json::parse(runCliCommand("dossiers list" + profile.typed("mot-de-passe-1")).out);
  EXPECT_EQ(opened[0]["firstName"], "Zoé");
  const auto shown = runCliCommand("dossiers show " + id + profile.typed("mot-de-passe-1"));
  EXPECT_EQ(nlohmann::ordered_json::parse(shown.out)["lastName"], "Lefèvre");
  const auto database = geno::platform::readWholeFile(profile.path() / "genogramme-db.sqlite3").value();
  // The raw bytes of the whole database are searched, so a name left behind in a freed page would
  // be found too.
  EXPECT_EQ(database.find("Lefèvre"), std::string::npos);

  // Deleting works without the password, unlike showing.
  EXPECT_EQ(runCliCommand("dossiers delete " + id).code, 0);
  EXPECT_EQ(runCliCommand("dossiers list").out, "[]\n");
  EXPECT_EQ(runCliCommand("dossiers frobnicate").code, 2);
}

TEST(CliVault, SetupWithoutRecoveryPrintsNoCode) {
  CliProfile profile;
  const auto setup = runCliCommand("vault setup --no-recovery" + profile.typed("mot-de-passe-1"));
  EXPECT_EQ(setup.code, 0);
  // Standard output stays empty, so a script can tell that there is no code to keep.
  EXPECT_EQ(setup.out, "");
  EXPECT_EQ(runCliCommand("vault setup" + profile.typed("court")).code, 1);
}

}  // namespace
