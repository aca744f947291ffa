#include "platform/vault/vault.h"

#include "platform/failure.h"
#include "platform/store/database.h"
#include "platform/store/rows.h"
#include "platform/store/settings_store.h"
#include "platform/vault/recovery_code.h"

namespace geno::platform {
namespace {

// Whether a stored value is sealed, and then whether `key` can open it:
// refused as locked without a key, and refused when its data is sealed under
// an altered or missing marker (it opens with no key).
bool needsOpening(const AesKey* key, const Json& stored) {
  if (isSealedRecord(stored)) {
    if (!key) throw Failure::fromKey("coffre.err.dossierChiffre");
    return true;
  }
  if (carriesSealedData(stored)) throw Failure("the stored record carries sealed data under an altered marker");
  return false;
}

// The plain record a stored value holds, or its text.
Json openStored(const AesKey* key, const Json& stored) {
  return needsOpening(key, stored) ? openedRecord(*key, stored) : stored;
}
std::string openStoredText(const AesKey* key, const Json& stored) {
  return needsOpening(key, stored) ? openedText(*key, stored) : jsonText(stored);
}

// Whether any dossier row carries sealed data. Without a vault configuration
// such rows were sealed under a key this profile no longer describes (its
// configuration row lost or removed); a plain row written beside them would
// be plain text in a store that holds sealed dossiers.
bool storeHoldsSealedRows(const StoreOptions& store) {
  Database db = Database::open(store.databaseFile);
  return db
      .prepare(
          "SELECT 1 FROM patients WHERE CASE WHEN json_valid(record) THEN json_type(record, '$.vault') IS NOT NULL "
          "OR json_type(record, '$.iv') IS NOT NULL OR json_type(record, '$.data') IS NOT NULL ELSE 0 END LIMIT 1")
      .step();
}

// Seals and opens records with one given key. The vault's batches (setup,
// upgrade) seal through one of these so that the key it holds changes only
// once the batch has committed.
class KeySealer : public RecordSealer {
 public:
  KeySealer(const AesKey& key, const RandomFill& random) : key_(key), random_(random) {}
  Json sealRecord(const Json& record) override { return sealedRecord(key_, record, random_); }
  Json unsealRecord(const Json& stored) override { return openStored(&key_, stored); }
  std::string unsealText(const Json& stored) override { return openStoredText(&key_, stored); }

 private:
  const AesKey& key_;
  const RandomFill& random_;
};

template <typename Config>
const Config* as(const std::optional<VaultConfig>& config) {
  return config ? std::get_if<Config>(&*config) : nullptr;
}

}  // namespace

Vault::Vault(StoreOptions store, VaultOptions options) : store_(std::move(store)), options_(std::move(options)) {
  if (!options_.random) options_.random = secureRandom;
}

Vault::Held Vault::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void Vault::hold(AesKey masterKey, VaultConfigV2 config) {
  std::lock_guard lock(mutex_);
  held_.masterKey = std::move(masterKey);
  held_.config = std::move(config);
  lockedFlag_ = false;
}

std::optional<VaultConfig> Vault::loadConfig() {
  const auto value = SettingsStore(store_).getSetting(kVaultConfigKey);
  std::optional<VaultConfig> config;
  if (value && !value->is_null()) config = vaultConfigFromJson(*value);
  std::lock_guard lock(mutex_);
  lockedFlag_ = config.has_value() && !held_.masterKey;
  return config;
}

std::optional<VaultConfig> Vault::readVaultConfig() {
  try {
    return loadConfig();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool Vault::isVaultConfigured() { return readVaultConfig().has_value(); }

bool Vault::hasRecoveryCode() {
  const auto config = readVaultConfig();
  const auto* current = as<VaultConfigV2>(config);
  return current && current->recovery;
}

bool Vault::isUnlocked() const {
  std::lock_guard lock(mutex_);
  return held_.masterKey.has_value();
}

void Vault::lockVault() {
  std::lock_guard lock(mutex_);
  held_ = {};
  lockedFlag_ = true;
}

void Vault::storeConfig(const VaultConfigV2& config) {
  SettingsStore(store_).putSetting(kVaultConfigKey, toJson(config));
}

// Once every record is sealed, empty the write-ahead log: it may still hold
// the pages of the plain records written before.
static void forgetOldPages(const StoreOptions& store) {
  try {
    Database::open(store.databaseFile).checkpoint();
  } catch (const Failure&) {
    // Another reader keeps the log busy; SQLite checkpoints it on its own soon.
  }
}

std::optional<std::string> Vault::setupVault(std::string_view password, bool withRecovery) {
  const std::vector<Json> records = DossierStore(*this, store_).readAllDossiers();

  const AesKey masterKey = newMasterKey(options_.random);
  VaultConfigV2 config;
  config.iterations = options_.iterations;
  config.password = wrapMasterKey(password, masterKey, config.iterations, options_.random);
  std::optional<std::string> code;
  if (withRecovery) {
    code = newRecoveryCode(options_.random);
    config.recovery = wrapMasterKey(normaliseRecoveryCode(*code), masterKey, config.iterations, options_.random);
  }

  // The configuration and every re-sealed dossier land together: an
  // interruption leaves either no vault and plain dossiers, or the vault and
  // sealed dossiers, never plain text beside a vault.
  // Through a rollback journal, so that no instant after the commit finds
  // the plain pages still in the file; when another connection holds the
  // log, through the log, and its pages are forgotten just after.
  KeySealer sealer(masterKey, options_.random);
  StoreOptions setupStore = store_;
  setupStore.rollbackJournal = true;
  DossierStore(sealer, setupStore).saveDossiers(records, {{std::string(kVaultConfigKey), toJson(config)}});
  forgetOldPages(store_);
  hold(masterKey, config);
  return code;
}

bool Vault::unlockVault(std::string_view password) {
  const auto config = loadConfig();
  if (!config) return false;
  if (const auto* version1 = as<VaultConfigV1>(config)) return upgradeVersion1(*version1, password);

  const auto& current = std::get<VaultConfigV2>(*config);
  auto masterKey =
      unwrapMasterKey(deriveKey(password, current.password.salt, current.iterations), current.password.wrapped);
  if (!masterKey) return false;
  hold(std::move(*masterKey), current);
  return true;
}

// Version 1 sealed the dossiers with the password's own key. The upgrade
// reads them with that key, then re-seals them under a new master key and
// stores the version-2 configuration in one transaction: until it commits
// the version-1 configuration and dossiers stay untouched, so an
// interruption at any point leaves a vault that the same password opens
// (and upgrades) again.
bool Vault::upgradeVersion1(const VaultConfigV1& config, std::string_view password) {
  const AesKey oldKey = deriveKey(password, config.salt, config.iterations);
  const auto verifier = decryptText(oldKey, config.verifier);
  if (verifier != kVersion1Verifier) return false;

  KeySealer oldSealer(oldKey, options_.random);
  const std::vector<Json> records = DossierStore(oldSealer, store_).readAllDossiers();

  const AesKey masterKey = newMasterKey(options_.random);
  VaultConfigV2 upgraded;
  upgraded.iterations = options_.iterations;
  upgraded.password = wrapMasterKey(password, masterKey, upgraded.iterations, options_.random);
  KeySealer newSealer(masterKey, options_.random);
  DossierStore(newSealer, store_).saveDossiers(records, {{std::string(kVaultConfigKey), toJson(upgraded)}});
  forgetOldPages(store_);
  hold(masterKey, upgraded);
  return true;
}

std::optional<VaultConfigV2> Vault::currentConfigFor(std::string_view password) {
  auto config = loadConfig();
  if (!config) return std::nullopt;
  if (as<VaultConfigV1>(config)) {
    if (!unlockVault(password)) return std::nullopt;
    config = loadConfig();
  }
  const auto* current = as<VaultConfigV2>(config);
  return current ? std::optional(*current) : std::nullopt;
}

bool Vault::changeVaultPassword(std::string_view current, std::string_view next) {
  auto config = currentConfigFor(current);
  if (!config) return false;
  auto masterKey =
      unwrapMasterKey(deriveKey(current, config->password.salt, config->iterations), config->password.wrapped);
  if (!masterKey) return false;
  config->password = wrapMasterKey(next, *masterKey, config->iterations, options_.random);
  storeConfig(*config);
  hold(std::move(*masterKey), *config);
  return true;
}

std::optional<std::string> Vault::generateRecoveryCode(std::string_view password) {
  auto config = currentConfigFor(password);
  if (!config) return std::nullopt;
  const auto masterKey =
      unwrapMasterKey(deriveKey(password, config->password.salt, config->iterations), config->password.wrapped);
  if (!masterKey) return std::nullopt;
  std::string code = newRecoveryCode(options_.random);
  config->recovery = wrapMasterKey(normaliseRecoveryCode(code), *masterKey, config->iterations, options_.random);
  storeConfig(*config);
  std::lock_guard lock(mutex_);
  if (held_.masterKey) held_.config = *config;
  return code;
}

bool Vault::testRecoveryCode(std::string_view typedCode) {
  const auto config = loadConfig();
  const auto* current = as<VaultConfigV2>(config);
  if (!current || !current->recovery) return false;
  const auto& entry = *current->recovery;
  return unwrapMasterKey(deriveKey(normaliseRecoveryCode(typedCode), entry.salt, current->iterations), entry.wrapped)
      .has_value();
}

bool Vault::removeRecoveryCode() {
  const auto config = loadConfig();
  const auto* current = as<VaultConfigV2>(config);
  if (!current || !current->recovery) return false;
  VaultConfigV2 changed = *current;
  changed.recovery.reset();
  storeConfig(changed);
  std::lock_guard lock(mutex_);
  if (held_.masterKey) held_.config = changed;
  return true;
}

bool Vault::resetPasswordWithRecoveryCode(std::string_view typedCode, std::string_view next) {
  const auto config = loadConfig();
  const auto* current = as<VaultConfigV2>(config);
  if (!current || !current->recovery) return false;
  const auto& entry = *current->recovery;
  auto masterKey =
      unwrapMasterKey(deriveKey(normaliseRecoveryCode(typedCode), entry.salt, current->iterations), entry.wrapped);
  if (!masterKey) return false;
  VaultConfigV2 changed = *current;
  changed.password = wrapMasterKey(next, *masterKey, changed.iterations, options_.random);
  storeConfig(changed);
  hold(std::move(*masterKey), changed);
  return true;
}

bool Vault::refusesWrites() {
  {
    std::lock_guard lock(mutex_);
    if (lockedFlag_) return true;
  }
  // Nobody has read the configuration yet in this run: look, rather than
  // write in plain beside a vault.
  return loadConfig().has_value();
}

Json Vault::sealRecord(const Json& record) {
  const Held current = held();
  if (current.masterKey) return sealedRecord(*current.masterKey, record, options_.random);
  if (refusesWrites()) throw Failure::fromKey("coffre.err.ecritureVerrouillee");
  if (storeHoldsSealedRows(store_)) throw Failure::fromKey("coffre.err.ecritureEnClair");
  return record;
}

Json Vault::unsealRecord(const Json& stored) {
  const Held current = held();
  return openStored(current.masterKey ? &*current.masterKey : nullptr, stored);
}

std::string Vault::unsealText(const Json& stored) {
  const Held current = held();
  return openStoredText(current.masterKey ? &*current.masterKey : nullptr, stored);
}

std::string Vault::sealExport(const std::string& exportText) {
  const Held current = held();
  if (current.masterKey && current.config) {
    return exportWrapperText(*current.config, *current.masterKey, exportText, options_.random);
  }
  if (refusesWrites()) throw Failure::fromKey("coffre.err.exportVerrouille");
  return exportText;
}

std::string Vault::openEncryptedFile(const Json& wrapper, const exchange::PasswordPrompt& askPassword) {
  const Held current = held();
  if (current.masterKey) {
    // Authenticated decryption: when the key opens it, the text is exactly
    // what this vault sealed.
    if (auto text = decryptText(*current.masterKey, cipherPairFromJson(wrapper))) return *text;
  }
  const std::optional<std::string> password = askPassword ? askPassword() : std::nullopt;
  if (!password || password->empty()) throw Failure::fromKey("coffre.err.importChiffre");
  return openWrapperWithPassword(wrapper, *password);
}

}  // namespace geno::platform
