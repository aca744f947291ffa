// --version and --help of both programs, as a shell sees them: the desktop
// program answers them without a display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_run.h"
#include "core/version.h"

namespace {

using geno::testing::runCommand;

TEST(ProgramFaces, VersionAndHelpOfBothPrograms) {
  const std::string version = geno::kAppVersion;
  const struct {
    std::string command;
    std::string expected;  // the whole output for --version, a part of it for --help
    bool whole;
  } cases[] = {
      {GENOGRAMME_CLI " --version", "genogramme-cli (Génogramme) " + version + "\n", true},
      {GENOGRAMME_CLI " --help", "  --version            print the product name and version\n", false},
      {GENOGRAMME_CLI " -h", "usage: genogramme-cli COMMAND [ARGS] [--lang fr|en|pseudo]\n", false},
      {GENOGRAMME_PROGRAM " --version", "Génogramme " + version + "\n", true},
      {GENOGRAMME_PROGRAM " -v", "Génogramme " + version + "\n", true},
      {"LANGUAGE= LC_ALL=fr_FR.UTF-8 " GENOGRAMME_PROGRAM " --help", "  -v, --version  affiche le nom et la version du logiciel\n", false},
      {"LANGUAGE= LC_ALL=en_GB.UTF-8 GENOGRAMME_PROFILE=/tmp/ailleurs " GENOGRAMME_PROGRAM " --help",
       "kept in the profile folder /tmp/ailleurs;", false},
  };
  for (const auto& c : cases) {
    // No display: the desktop program must answer before it needs one.
    const auto run = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + c.command);
    EXPECT_EQ(run.code, 0) << c.command;
    if (c.whole) {
      EXPECT_EQ(run.out, c.expected) << c.command;
    } else {
      EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.command << "\n" << run.out;
    }
  }
}

}  // namespace
