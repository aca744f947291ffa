#pragma once

// The vault's file hooks for the screens: the key derivation of a password
// typed for an encrypted file runs off the interface thread, which keeps
// painting; the password prompt itself opens on the interface thread.

#include "core/exchange/file_flows.h"
#include "core/exchange/file_vault.h"

namespace geno::platform {
class Vault;
}

namespace geno::app {

// The same chosen file, its content read off the interface thread while the
// window keeps painting (a slow disk, a network folder). Meanwhile the
// pointer is busy and `busy` is told (true, then false), so that the screen
// can say it is reading.
exchange::ChosenFile readOffInterface(exchange::ChosenFile file, std::function<void(bool)> busy = {});

class ResponsiveFileVault : public exchange::FileVault {
 public:
  explicit ResponsiveFileVault(platform::Vault& vault) : vault_(vault) {}
  std::string sealExport(const std::string& exportText) override;
  std::string openEncryptedFile(const nlohmann::ordered_json& wrapper,
                                const exchange::PasswordPrompt& askPassword) override;

 private:
  platform::Vault& vault_;
};

}  // namespace geno::app
