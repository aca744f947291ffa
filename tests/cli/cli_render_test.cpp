/*
 * Runs the render and anonymise commands on one family file and looks at what they leave behind.
 * Images are checked by the printed path, the name of the file and its first bytes, not by their
 * full content. Refusals are checked twice: by exit code through the usual runner, and by message
 * through a command line that swaps the two output streams. Files meant to be written go into a
 * temporary folder, one for each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include <sys/stat.h>

#include "cli_run.h"
#include "support/temp_folder.h"

namespace geno::testing {
namespace {

using geno::test::TempFolder;

const std::string kFamily = std::string(GENOGRAMME_FIXTURES) + "/notation/family.json";

// The result is cut to the bytes really read, so a missing or short file gives a shorter string
// and the comparison fails.
std::string firstBytes(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

TEST(CliRender, WritesTheImageUnderItsExportName) {
  TempFolder folder;
  const std::string dir = folder.path().string();
  struct Case {
    std::string options;
    std::string name;  // the file name with DATE for the UTC date
    std::string start;
  };
  const Case cases[] = {
      {"--png " + dir + " --legend --events", "genogramme-Camille-Exemple-DATE.png", "\x89PNG"},
      {"--png " + dir + " --anonymise codes", "genogramme-anonyme-DATE.png", "\x89PNG"},
      {"--svg " + dir + " --anonymise initiales", "genogramme-anonyme-DATE.svg", "<svg"},
      {"--pdf " + dir + " --events", "genogramme-Camille-Exemple-DATE.pdf", "%PDF"},
  };
  for (const Case& c : cases) {
    const CliRun run = runCliCommand("render " + kFamily + " " + c.options);
    ASSERT_EQ(run.code, 0) << c.options;
    // DATE becomes a pattern of digits, so the test does not depend on the day it runs, nor on
    // midnight passing during the run.
    const std::string pattern =
        std::regex_replace(c.name, std::regex("DATE"), "[0-9]{4}-[0-9]{2}-[0-9]{2}");
    std::smatch match;
    // The output must hold the folder, the name and a newline; the captured group is the real file
    // name, used below to open the file.
    ASSERT_TRUE(std::regex_search(run.out, match, std::regex(dir + "/(" + pattern + ")\n"))) << run.out;
    EXPECT_EQ(firstBytes(dir + "/" + match[1].str(), c.start.size()), c.start);
  }
  // An explicit file name is used as given; the mention of the anonymity goes into the drawing.
  const std::string svg = dir + "/out.svg";
  ASSERT_EQ(runCliCommand("render " + kFamily + " --svg " + svg + " --anonymise codes").code, 0);
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("Document anonymisé"), std::string::npos);
  // The first name must be gone from the whole SVG text, not only from the visible labels.
  EXPECT_EQ(text.find("Camille"), std::string::npos);
}

TEST(CliRender, RefusalsAndUsage) {
  TempFolder folder;
  const std::string empty = (folder / "empty.json").string();
  // A union alone is a readable genogram with nobody to draw, so the refusal is a failure, 1, and
  // not wrong usage.
  std::ofstream(empty) << R"({"nodes":[{"id":"u","type":"union","position":{"x":0,"y":0},"data":{}}],"edges":[]})";
  // Code 2 is for the command line itself: no format, two formats at once, or an unknown kind of
  // anonymity. Code 1 is for input that cannot be used.
  const std::pair<std::string, int> cases[] = {
      {"render " + empty + " --svg " + folder.path().string(), 1},  // no person: no drawing
      {"render " + kFamily, 2},
      {"render " + kFamily + " --svg a.svg --png a.png", 2},
      {"render " + kFamily + " --svg a.svg --anonymise tout", 2},
      {"anonymise " + kFamily + " partiel", 2},
      {"anonymise /nonexistent.json codes", 1},
  };
  for (const auto& [arguments, code] : cases) EXPECT_EQ(runCliCommand(arguments).code, code) << arguments;

  // A place that cannot take the file: the catalogue's words, in the CLI's language, whatever the format
  // (the offscreen platform may say something of its own first).
  const std::string fifo = (folder / "tube.pdf").string();
  // A named pipe exists and has a valid name but is not a regular file. Nothing reads from it, so
  // an ordinary open for writing would wait for ever.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string absent = (folder / "absent").string();
  // The messages about the pipe stop after the colon because the reason that follows is left open;
  // those about the folder are checked to the end of the line.
  const std::pair<std::string, std::string> messages[] = {
      {"render " + kFamily + " --pdf " + fifo, "Impossible d’écrire « " + fifo + " » : "},
      {"--lang en render " + kFamily + " --pdf " + fifo, "Cannot write “" + fifo + "”: "},
      {"--lang en render " + kFamily + " --pdf " + absent + "/a.pdf", "The folder “" + absent + "” does not exist.\n"},
      {"render " + kFamily + " --png " + absent + "/a.png", "Le dossier « " + absent + " » n’existe pas.\n"},
  };
  for (const auto& [arguments, start] : messages) {
    // Standard error read, standard output dropped.
    const CliRun run = runCommand("{ " + std::string(GENOGRAMME_CLI) + " " + arguments + " 2>&1 >/dev/null; }");
    EXPECT_EQ(run.code, 1) << arguments;
    EXPECT_NE(run.out.find(start), std::string::npos) << arguments << "\n" << run.out;
  }
}

TEST(CliAnonymise, PrintsTheTransformedListsAndHouseholds) {
  const CliRun run = runCliCommand("--lang en anonymise " + kFamily + " codes");
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.out.find(R"("firstName": "P1")"), std::string::npos);
  // The label is in English because of --lang en.
  EXPECT_NE(run.out.find(R"("Household A": "Maison")"), std::string::npos);
  EXPECT_EQ(run.out.find("Camille"), std::string::npos);
}

}  // namespace
}  // namespace geno::testing
