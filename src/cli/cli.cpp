/*
 * Turns a command line into a call on one entry of a command table and returns that command's exit
 * code. runCli answers help and version first, then takes out the language option, sets the
 * language and looks the command up by name. The same table feeds the help text, so a command is
 * listed and dispatched from a single row. readLimitedInput serves the commands that read a file
 * or standard input, giving back either the whole content or nothing, with the message already
 * written.
 */
#include "cli/cli.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "core/i18n/messages.h"
#include "core/version.h"

namespace geno::cli {
namespace {

// Each row holds the name matched by runCli, the usage text printed after "genogramme-cli" in the
// help, and the function to run. The row order is the order of the help.
constexpr Command kCommands[] = {
    {"translate", "translate KEY [name=value ...]", runTranslate},
    {"date", "date TEXT", runDate},
    {"age", "age BIRTH DEATH MANUAL [--today YYYY-MM-DD]", runAge},
    {"normalise", "normalise FILE [--prune]", runNormalise},
    {"example", "example", runExample},
    {"checksum", "checksum FILE   (hashes any JSON text; judges nothing)", runChecksum},
    {"validate", "validate FILE", runValidate},
    {"export", "export FILE", runExport},
    {"events", "events FILE", runEvents},
    {"kinship", "kinship FILE A B", runKinship},
    {"layout", "layout FILE [--measures] [--written-search | --written-placement]", runLayout},
    {"analyse", "analyse FILE", runAnalyse},
    {"layers", "layers FILE", runLayers},
    {"open", "open FILE [--password-stdin]", runOpen},
    {"seal", "seal FILE --password-stdin", runSeal},
    {"vault", "vault setup [--no-recovery] --password-stdin", runVault},
    {"dossiers", "dossiers list|create FIRST LAST BIRTH|show ID|delete ID [--password-stdin]", runDossiers},
    {"render", "render FILE --svg OUT | --png OUT | --pdf OUT [--legend] [--events] [--anonymise aucun|initiales|codes] [--paper a4|a3] [--pages]",
     runRender},
    {"anonymise", "anonymise FILE aucun|initiales|codes", runAnonymise},
};

// The stream is a parameter because the same text goes to standard error after wrong usage and to
// standard output when help was asked for.
void printUsage(std::ostream& out) {
  out << "usage: genogramme-cli COMMAND [ARGS] [--lang fr|en|pseudo]\n"
         "       genogramme-cli --help | --version\ncommands:\n";
  for (const Command& c : kCommands) out << "  " << c.usage << "\n";
}

int usage(Io io) {
  printUsage(io.err);
  return kUsage;
}

// Asked for help: the usage and what the options and the environment do,
// on standard output, and a successful exit.
int help(Io io) {
  io.out << "genogramme-cli: the commands of Génogramme without its window, for scripts and batch work.\n\n";
  printUsage(io.out);
  io.out << "\noptions:\n"
            "  --lang fr|en|pseudo  language of the texts (default fr)\n"
            "  -h, --help           print this help\n"
            "  --version            print the product name and version\n"
            "\nFILE is a path, or - for standard input. Passwords are read from the first line\n"
            "of standard input (--password-stdin), never from the command line.\n"
            "\nenvironment:\n"
            "  GENOGRAMME_PROFILE   the profile folder (database, local store) of the vault and\n"
            "                       dossiers commands, instead of the user's own\n"
            "\nexit status: 0 done, 1 input refused (the message on standard error), 2 wrong usage.\n"
            "See genogramme-cli(1).\n";
  return 0;
}

}  // namespace

// The span stays valid for the whole run, since the table has static storage.
std::span<const Command> commands() { return kCommands; }

std::optional<std::string> readLimitedInput(const std::string& file, std::uint64_t limit, Io io) {
  std::ifstream opened;
  std::istream* in = &std::cin;
  if (file != "-") {
    std::error_code error;
    // Tested before opening because on some platforms a folder opens as a stream and fails only
    // when read. The error_code overload keeps a failed lookup from throwing.
    if (std::filesystem::is_directory(file, error)) {
      io.err << i18n::translate("cli.fichierIllisible", {{"fichier", file}}) << "\n";
      return std::nullopt;
    }
    opened.open(file, std::ios::binary);
    if (!opened) {
      io.err << i18n::translate("cli.fichierIllisible", {{"fichier", file}}) << "\n";
      return std::nullopt;
    }
    in = &opened;
  }
  std::string content;
  std::uint64_t total = 0;
  char chunk[65536];
  // Past the limit the rest is only counted, up to a few times the limit, to
  // say how large the file is.
  const std::uint64_t counted = 4 * limit;
  // The last, short chunk sets the fail state yet has a non-zero gcount, so it is still handled;
  // the next read then yields 0 and ends the loop. With a limit of 10 MiB, counting stops once the
  // total passes 40 MiB.
  while (total <= counted && in->read(chunk, sizeof chunk).gcount() > 0) {
    const auto got = static_cast<std::uint64_t>(in->gcount());
    // A chunk that does not fit still raises total above the limit, so no later chunk is appended
    // and content never has a gap.
    if (total + got <= limit) content.append(chunk, static_cast<std::size_t>(got));
    total += got;
  }
  // Tests bad() and not fail(), because reaching the end of the input also sets the fail state.
  if (in->bad()) {
    io.err << i18n::translate("cli.fichierIllisible", {{"fichier", file}}) << "\n";
    return std::nullopt;
  }
  if (total > limit) {
    constexpr double kMebibyte = 1024.0 * 1024.0;
    std::error_code error;
    // For standard input and special files the counted total is the best figure there is, and it
    // may fall short of the real size. A regular file gives its exact size instead.
    std::uint64_t size = total;
    if (file != "-" && std::filesystem::is_regular_file(file, error)) {
      const std::uint64_t onDisk = std::filesystem::file_size(file, error);
      if (!error) size = onDisk;
    }
    // The size is rounded to the nearest MiB and the limit rounded down: 12.6 MiB is shown as 13.
    io.err << i18n::translate("imports.tropVolumineux", {{"taille", std::floor(static_cast<double>(size) / kMebibyte + 0.5)},
                                                         {"max", std::floor(static_cast<double>(limit) / kMebibyte)}})
           << "\n";
    return std::nullopt;
  }
  return content;
}

int runCli(std::vector<std::string> args, Io io) {
  // Compared before --lang is taken off, so help and version are answered here only when they are
  // the sole argument.
  if (args.size() == 1 && (args.front() == "--help" || args.front() == "-h")) return help(io);
  if (args.size() == 1 && args.front() == "--version") {
    io.out << "genogramme-cli (" << kProductName << ") " << kAppVersion << "\n";
    return 0;
  }
  std::string language(i18n::kFrench);
  // The option may stand anywhere, and the last one wins. erase returns the position after the
  // removed pair, so the iterator stays valid: "date --lang en 1950" becomes "date 1950".
  for (auto it = args.begin(); it != args.end();) {
    if (*it == "--lang") {
      if (std::next(it) == args.end()) return usage(io);
      language = *std::next(it);
      it = args.erase(it, std::next(it, 2));
    } else {
      ++it;
    }
  }
  if (!i18n::messages().hasLanguage(language)) {
    io.err << "unknown language: " << language << "\n";
    return usage(io);
  }
  // Set before dispatch, since the commands translate their messages as they run.
  i18n::setLanguage(language);
  if (args.empty()) return usage(io);
  for (const Command& command : kCommands) {
    if (args.front() == command.name) {
      // The command gets its arguments without its own name, and its return value becomes the exit
      // code unchanged.
      const std::vector<std::string> rest(args.begin() + 1, args.end());
      return command.run(rest, io);
    }
  }
  io.err << "unknown command: " << args.front() << "\n";
  return usage(io);
}

}  // namespace geno::cli
