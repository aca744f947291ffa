#pragma once

// genogramme-cli: the headless face of the core, for scripts and black-box
// tests. Exit codes: 0 done, 1 input refused (the catalogue message on
// standard error), 2 wrong usage.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace geno::cli {

enum Exit : int { kOk = 0, kRefused = 1, kUsage = 2 };

struct Io {
  std::ostream& out;
  std::ostream& err;
};

// A command receives its own arguments (the command name and the global
// --lang option already taken off).
struct Command {
  const char* name;
  const char* usage;
  int (*run)(std::span<const std::string> args, Io io);
};

// Every command, in the order the help lists them.
std::span<const Command> commands();

// Runs a whole command line (argv without the program name).
int runCli(std::vector<std::string> args, Io io);

// The content of FILE, or of standard input for "-", when it holds at most
// `limit` bytes; otherwise nothing, the reason (unreadable, or too large with
// its size) written to the error stream. No more than the limit is kept, so
// an endless input (/dev/zero, a pipe) costs nothing.
std::optional<std::string> readLimitedInput(const std::string& file, std::uint64_t limit, Io io);

int runTranslate(std::span<const std::string> args, Io io);
int runDate(std::span<const std::string> args, Io io);
int runAge(std::span<const std::string> args, Io io);
int runNormalise(std::span<const std::string> args, Io io);
int runRender(std::span<const std::string> args, Io io);
int runAnonymise(std::span<const std::string> args, Io io);
int runExample(std::span<const std::string> args, Io io);
int runKinship(std::span<const std::string> args, Io io);
int runLayout(std::span<const std::string> args, Io io);
int runAnalyse(std::span<const std::string> args, Io io);
int runLayers(std::span<const std::string> args, Io io);

// The genogram file and the events file (cmd_exchange.cpp).
int runChecksum(std::span<const std::string> args, Io io);
int runValidate(std::span<const std::string> args, Io io);
int runExport(std::span<const std::string> args, Io io);
int runEvents(std::span<const std::string> args, Io io);

// The vault and the dossier store of the profile (cmd_vault.cpp).
int runOpen(std::span<const std::string> args, Io io);
int runSeal(std::span<const std::string> args, Io io);
int runVault(std::span<const std::string> args, Io io);
int runDossiers(std::span<const std::string> args, Io io);

}  // namespace geno::cli
