#pragma once

// What the genogram file flows need from the vault: sealing an export and
// opening an encrypted file. The vault (platform/vault) implements it; the
// flows (file_flows.h) and their tests only see this interface.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/exchange/json_text.h"

namespace geno::exchange {

// Asks the person at the screen for the password of an encrypted file: the
// password typed, or nothing when the question was cancelled. The flow has
// already chosen the question's text.
using PasswordPrompt = std::function<std::optional<std::string>()>;

class FileVault {
 public:
  virtual ~FileVault() = default;

  // The text to write for an export text: the encrypted wrapper (version 2)
  // while the vault is open, the text itself when no vault is set up. Throws
  // (coffre.err.exportVerrouille) while the vault is locked, before anything
  // is written.
  virtual std::string sealExport(const std::string& exportText) = 0;

  // The plain text sealed in an encrypted wrapper (see isEncryptedWrapper):
  // first tried with the open vault's key, then with a password asked through
  // `askPassword`. Throws coffre.err.importChiffre when no password is given,
  // coffre.err.dechiffrement when the iteration count is unusable, the
  // password is wrong or the file was altered. The caller parses the text,
  // so that its checksum is judged on the exact text sealed.
  virtual std::string openEncryptedFile(const nlohmann::ordered_json& wrapper, const PasswordPrompt& askPassword) = 0;
};

// An object whose `vault` is the number 1 or 2 and whose `data` is a text.
bool isEncryptedWrapper(JsonValue value);

}  // namespace geno::exchange
