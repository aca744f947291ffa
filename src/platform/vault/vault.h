#pragma once

// The vault: encryption at rest of every dossier, and of every exported
// file, under a password stored nowhere.
//
// A random 256-bit master key seals the dossiers; it is stored only wrapped
// under the password and, optionally, under a recovery code, so changing
// either rewraps 32 bytes and never re-encrypts a dossier. The master key is
// held in memory from unlocking to locking; while the vault is locked the
// store's writes are refused rather than made in plain.
//
// States: no vault (nothing configured), locked (configured, no key held),
// open (key held). A wrong password or recovery code is never a failure: the
// operations answer false or nothing. Failures of the store propagate as
// Failure.
//
// Every operation that takes a password or a code derives a key (600,000
// PBKDF2 rounds, a fraction of a second) and blocks meanwhile: screens run
// them off the interface thread and keep their buttons disabled, so that two
// never run at once. The held key and configuration are guarded, so the
// interface may ask `isUnlocked` or save a dossier from another thread.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/exchange/file_vault.h"
#include "platform/store/dossier_store.h"
#include "platform/store/store_options.h"
#include "platform/vault/vault_config.h"

namespace geno::platform {

struct VaultOptions {
  // Rounds of the configurations this vault creates. The program keeps the
  // default; tests lower it. Stored configurations and files carry their own.
  int iterations = kIterations;
  RandomFill random = secureRandom;
};

class Vault : public RecordSealer, public exchange::FileVault {
 public:
  explicit Vault(StoreOptions store = StoreOptions::profile(), VaultOptions options = {});

  // The stored configuration, or nothing (also when it cannot be read).
  // Marks the vault locked when a configuration exists and no key is held.
  std::optional<VaultConfig> readVaultConfig();
  bool isVaultConfigured();
  bool hasRecoveryCode();
  bool isUnlocked() const;
  // Forgets the master key; from now on writes are refused.
  void lockVault();

  // Seals every dossier under a new master key and stores the configuration,
  // in one transaction; the vault is then open. Gives the recovery code to
  // show once, when asked for one.
  std::optional<std::string> setupVault(std::string_view password, bool withRecovery);
  // A version-1 vault is upgraded on the way (see vault.cpp).
  bool unlockVault(std::string_view password);
  bool changeVaultPassword(std::string_view current, std::string_view next);
  // Replaces any previous code; nothing when the password is wrong or no vault exists.
  std::optional<std::string> generateRecoveryCode(std::string_view password);
  bool testRecoveryCode(std::string_view typedCode);
  // Needs no password: removing a way in never opens anything.
  bool removeRecoveryCode();
  bool resetPasswordWithRecoveryCode(std::string_view typedCode, std::string_view next);

  // The store's hooks: sealed form while open, the record itself with no
  // vault, `coffre.err.ecritureVerrouillee` while locked.
  Json sealRecord(const Json& record) override;
  // Plain and absent values pass through; a sealed record needs the key
  // (`coffre.err.dossierChiffre` while locked).
  Json unsealRecord(const Json& stored) override;
  std::string unsealText(const Json& stored) override;

  // The file hooks: the version-2 wrapper while open, the text itself with
  // no vault, `coffre.err.exportVerrouille` while locked.
  std::string sealExport(const std::string& exportText) override;
  // Tries the open vault's key first (a file exported from this vault opens
  // without a question), then asks for the password.
  std::string openEncryptedFile(const Json& wrapper, const exchange::PasswordPrompt& askPassword) override;

 private:
  struct Held {
    std::optional<AesKey> masterKey;
    std::optional<VaultConfigV2> config;
  };

  // The stored configuration, throwing when the store fails; updates the
  // locked flag.
  std::optional<VaultConfig> loadConfig();
  // The version-2 configuration, upgrading a version-1 one with `password`
  // first; nothing when there is none or the password does not open it.
  std::optional<VaultConfigV2> currentConfigFor(std::string_view password);
  bool upgradeVersion1(const VaultConfigV1& config, std::string_view password);
  // Whether writes must be refused: locked, or configured with no key held.
  bool refusesWrites();
  Held held() const;
  void hold(AesKey masterKey, VaultConfigV2 config);
  void storeConfig(const VaultConfigV2& config);

  StoreOptions store_;
  VaultOptions options_;
  mutable std::mutex mutex_;
  Held held_;
  bool lockedFlag_ = false;
};

}  // namespace geno::platform
