#include "cli/cli.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "core/i18n/messages.h"

namespace geno::cli {
namespace {

constexpr Command kCommands[] = {
    {"translate", "translate KEY [name=value ...]", runTranslate},
    {"date", "date TEXT", runDate},
    {"age", "age BIRTH DEATH MANUAL [--today YYYY-MM-DD]", runAge},
    {"normalise", "normalise FILE [--prune]", runNormalise},
    {"example", "example", runExample},
    {"checksum", "checksum FILE", runChecksum},
    {"validate", "validate FILE", runValidate},
    {"export", "export FILE", runExport},
    {"events", "events FILE", runEvents},
    {"kinship", "kinship FILE A B", runKinship},
    {"layout", "layout FILE [--measures] [--written-search]", runLayout},
    {"analyse", "analyse FILE", runAnalyse},
    {"layers", "layers FILE", runLayers},
    {"open", "open FILE [--password-stdin]", runOpen},
    {"seal", "seal FILE --password-stdin", runSeal},
    {"vault", "vault setup [--no-recovery] --password-stdin", runVault},
    {"dossiers", "dossiers list|create FIRST LAST BIRTH|show ID|delete ID [--password-stdin]", runDossiers},
    {"render", "render FILE --svg OUT | --png OUT [--legend] [--events] [--anonymise aucun|initiales|codes]",
     runRender},
    {"anonymise", "anonymise FILE aucun|initiales|codes", runAnonymise},
};

int usage(Io io) {
  io.err << "usage: genogramme-cli COMMAND [ARGS] [--lang fr|en|pseudo]\ncommands:\n";
  for (const Command& c : kCommands) io.err << "  " << c.usage << "\n";
  return kUsage;
}

}  // namespace

std::span<const Command> commands() { return kCommands; }

std::optional<std::string> readInput(const std::string& file) {
  std::ostringstream buffer;
  if (file == "-") {
    buffer << std::cin.rdbuf();
    return buffer.str();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  buffer << in.rdbuf();
  return buffer.str();
}

int runCli(std::vector<std::string> args, Io io) {
  std::string language(i18n::kFrench);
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
  i18n::setLanguage(language);
  if (args.empty()) return usage(io);
  for (const Command& command : kCommands) {
    if (args.front() == command.name) {
      const std::vector<std::string> rest(args.begin() + 1, args.end());
      return command.run(rest, io);
    }
  }
  io.err << "unknown command: " << args.front() << "\n";
  return usage(io);
}

}  // namespace geno::cli
