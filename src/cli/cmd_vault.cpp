// The vault and the dossier store of the profile in GENOGRAMME_PROFILE:
// open and seal encrypted files, set up the vault, list and edit dossiers.
//
// Passwords are read from standard input (its first line, without the line
// end), never from the command line where other users of the machine could
// read them. With FILE "-", the file is the rest of standard input.

#include <iostream>
#include <ostream>

#include "cli/cli.h"
#include "core/base/utf16.h"
#include "core/exchange/genogram_file.h"
#include "core/exchange/file_vault.h"
#include "core/exchange/json_text.h"
#include "core/i18n/messages.h"
#include "platform/failure.h"
#include "platform/store/dossier_store.h"
#include "platform/vault/vault.h"

namespace geno::cli {
namespace {

using platform::Json;

constexpr std::string_view kPasswordFlag = "--password-stdin";
constexpr std::size_t kMinimumPassword = 8;

// The arguments without the flags, and which flags were given.
struct Arguments {
  std::vector<std::string> words;
  bool passwordStdin = false;
  bool noRecovery = false;
  std::vector<std::string> unknown;
};

Arguments split(std::span<const std::string> args) {
  Arguments parsed;
  for (const std::string& arg : args) {
    if (arg == kPasswordFlag) {
      parsed.passwordStdin = true;
    } else if (arg == "--no-recovery") {
      parsed.noRecovery = true;
    } else if (arg.starts_with("--")) {
      parsed.unknown.push_back(arg);
    } else {
      parsed.words.push_back(arg);
    }
  }
  return parsed;
}

std::string readPasswordLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Counted in characters as the vault screens count them (UTF-16 units), not
// in bytes: "éééé" is four characters.
bool tooShort(std::string_view password) { return utf16Length(password) < kMinimumPassword; }

// What a refusal prints: the program's own catalogue text when it raised the
// failure, else the catalogue text of what could not be done (the system's
// description, in English, means nothing to the practitioner).
std::string refusalText(const std::exception& error, std::string_view fallbackKey, const i18n::Params& params = {}) {
  const auto* failure = dynamic_cast<const platform::Failure*>(&error);
  return failure && !failure->key().empty() ? failure->what() : i18n::translate(fallbackKey, params);
}

int refuse(Io io, std::string_view message) {
  io.err << message << "\n";
  return kRefused;
}

int usageOf(Io io, std::string_view form) {
  io.err << "usage: genogramme-cli " << form << "\n";
  return kUsage;
}

Json summaryJson(const platform::DossierSummary& summary) {
  if (summary.illisible) return Json{{"id", summary.id}, {"illisible", true}, {"updatedAt", summary.updatedAt}};
  return Json{{"id", summary.id},
              {"firstName", summary.firstName},
              {"lastName", summary.lastName},
              {"birthDate", summary.birthDate},
              {"createdAt", summary.createdAt},
              {"updatedAt", summary.updatedAt},
              {"exemple", summary.exemple}};
}

}  // namespace

// open FILE [--password-stdin]: the text sealed in an encrypted wrapper
// (version 1 or 2), exactly as it was sealed.
int runOpen(std::span<const std::string> args, Io io) {
  const Arguments parsed = split(args);
  if (parsed.words.size() != 1 || !parsed.unknown.empty()) return usageOf(io, "open FILE [--password-stdin]");
  std::optional<std::string> password;
  if (parsed.passwordStdin) password = readPasswordLine();
  // A wrapper carries its text in base64, a third larger than the text.
  const auto bytes = readLimitedInput(parsed.words[0], 2 * exchange::limits::kImportBytes, io);
  if (!bytes) return kRefused;
  const auto document = exchange::parseJson(*bytes);
  if (!document) return refuse(io, i18n::translate("imports.pasUnGenogramme"));
  if (exchange::nestingProblem(document->root())) return refuse(io, i18n::translate("imports.pasUnGenogramme"));
  if (!exchange::isEncryptedWrapper(document->root())) {
    // A plain genogram file needs no opening; anything else is no file of ours.
    const bool plainGenogram = !exchange::validateGenogram(document->root());
    return refuse(io, i18n::translate(plainGenogram ? "cli.pasChiffre" : "imports.pasUnGenogramme"));
  }
  try {
    platform::Vault vault;
    io.out << vault.openEncryptedFile(exchange::toOrderedJson(document->root()), [&] { return password; });
  } catch (const platform::Failure& failure) {
    return refuse(io, refusalText(failure, "coffre.err.dechiffrement"));
  }
  return kOk;
}

// seal FILE --password-stdin: a version-2 wrapper of FILE's text under a
// fresh master key, which opens anywhere with that password.
int runSeal(std::span<const std::string> args, Io io) {
  const Arguments parsed = split(args);
  if (parsed.words.size() != 1 || !parsed.passwordStdin || !parsed.unknown.empty()) {
    return usageOf(io, "seal FILE --password-stdin");
  }
  const std::string password = readPasswordLine();
  if (tooShort(password)) return refuse(io, i18n::translate("coffre.portail.err.min8"));
  const auto text = readLimitedInput(parsed.words[0], exchange::limits::kImportBytes, io);
  if (!text) return kRefused;
  if (const auto incoming = exchange::readIncomingRecord(*text); !incoming.record) return refuse(io, incoming.problem);
  io.out << platform::sealWithNewKey(*text, password) << "\n";
  return kOk;
}

// vault setup [--no-recovery] --password-stdin: seals the profile's dossiers
// under a new vault and prints the recovery code (shown this once).
int runVault(std::span<const std::string> args, Io io) {
  const Arguments parsed = split(args);
  if (parsed.words != std::vector<std::string>{"setup"} || !parsed.passwordStdin || !parsed.unknown.empty()) {
    return usageOf(io, "vault setup [--no-recovery] --password-stdin");
  }
  const std::string password = readPasswordLine();
  if (tooShort(password)) return refuse(io, i18n::translate("coffre.portail.err.min8"));
  try {
    platform::Vault vault;
    if (vault.isVaultConfigured()) return refuse(io, i18n::translate("cli.coffreExistant"));
    if (const auto code = vault.setupVault(password, !parsed.noRecovery)) io.out << *code << "\n";
  } catch (const std::exception& error) {
    return refuse(io, refusalText(error, "cli.baseInaccessible"));
  }
  return kOk;
}

// dossiers list | create FIRST LAST BIRTH | show ID | delete ID [--password-stdin]
int runDossiers(std::span<const std::string> args, Io io) {
  const Arguments parsed = split(args);
  const auto& words = parsed.words;
  const std::string action = words.empty() ? "" : words[0];
  const bool wellFormed =
      parsed.unknown.empty() && ((action == "list" && words.size() == 1) || (action == "create" && words.size() == 4) ||
                                 ((action == "show" || action == "delete") && words.size() == 2));
  if (!wellFormed) return usageOf(io, "dossiers list|create FIRST LAST BIRTH|show ID|delete ID [--password-stdin]");
  try {
    platform::Vault vault;
    if (parsed.passwordStdin) {
      const std::string password = readPasswordLine();
      if (vault.isVaultConfigured() && !vault.unlockVault(password)) {
        return refuse(io, i18n::translate("verrou.mdpIncorrect"));
      }
    }
    platform::DossierStore store(vault);
    if (action == "list") {
      Json list = Json::array();
      for (const auto& summary : store.listDossiers()) list.push_back(summaryJson(summary));
      io.out << list.dump(2) << "\n";
    } else if (action == "create") {
      io.out << store.createDossier({words[1], words[2], words[3]}).dump(2) << "\n";
    } else if (action == "show") {
      std::optional<Json> record;
      try {
        record = store.readDossier(words[1]);
      } catch (const std::exception& error) {
        return refuse(io, refusalText(error, "cli.dossierIllisible", {{"id", words[1]}}));
      }
      if (!record) return refuse(io, i18n::translate("cli.dossierInconnu", {{"id", words[1]}}));
      io.out << record->dump(2) << "\n";
    } else {
      store.deleteDossier(words[1]);
    }
  } catch (const std::exception& error) {
    return refuse(io, refusalText(error, "cli.baseInaccessible"));
  }
  return kOk;
}

}  // namespace geno::cli
