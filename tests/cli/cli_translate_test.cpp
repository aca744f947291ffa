// genogramme-cli as a script sees it: arguments in, text and exit code out.

#include <gtest/gtest.h>

#include "cli_run.h"

namespace {

using geno::testing::CliRun;

// Passes argument strings to the translate command and compares the printed line and the exit
// code, for good keys as well as for wrong usage.
CliRun cli(const std::string& arguments) { return geno::testing::runCliCommand(arguments); }

TEST(CliTranslate, PrintsTheTextOfTheChosenLanguage) {
  // French uses the singular for 0 as well as 1. A count that is not a number, or an unknown key,
  // prints the key itself; a missing value leaves its {age} in place. None of these is an error,
  // so the code stays 0.
  const struct {
    const char* args;
    const char* out;
  } cases[] = {
      {"translate foyer.compte n=0", "0 personne sous le même toit.\n"},
      {"translate foyer.compte n=1 --lang en", "1 person under the same roof.\n"},
      {"translate foyer.compte n=2 --lang fr", "2 personnes sous le même toit.\n"},
      {"--lang en translate foyer.compte n=12345", "12345 people under the same roof.\n"},
      {"translate foyer.compte n=deux", "foyer.compte\n"},
      {"translate accueil.dossiers.age", "{age} ans\n"},
      {"translate accueil.dossiers.age age=42", "42 ans\n"},
      {"translate cle.inexistante n=3", "cle.inexistante\n"},
      {"translate notation.foyerAnonyme lettre=B --lang pseudo", "⟦Ƒøýéŕ B··⟧\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.code, 0) << c.args;
  }
}

TEST(CliTranslate, WrongUsageExitsWithTwo) {
  // In turn: no command, no key, a parameter without "=", an unknown language, an unknown command,
  // and --lang without its value.
  for (const char* args : {"", "translate", "translate k novalue", "translate k --lang de", "frobnicate", "--lang"}) {
    EXPECT_EQ(cli(args).code, 2) << args;
  }
}

}  // namespace
