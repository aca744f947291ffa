#pragma once

// Everything the screens of one run talk to: the vault, the dossier store,
// the settings, the local store, the backup folder, the updater, the clock
// and the worker for slow work. The program makes one over the profile
// folder; tests make one over a temporary profile with a fast vault.

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "app/kit/background.h"
#include "core/base/iso_time.h"
#include "platform/host/backup_folder.h"
#include "platform/store/dossier_store.h"
#include "platform/store/local_store.h"
#include "platform/store/settings_store.h"
#include "platform/vault/vault.h"

class QWidget;

namespace geno::app {

using platform::BackupStatus;

class BackupFolder {
 public:
  virtual ~BackupFolder() = default;
  virtual BackupStatus status() = 0;
  // Asks for a folder; `parent` carries the dialog.
  virtual BackupStatus choose(QWidget* parent) = 0;
  virtual BackupStatus reauthorise() = 0;
  virtual BackupStatus turnOff() = 0;
  // Replaces the dossier's backup file (named by the dossier id alone);
  // false when nothing was written (a folder that takes no files writes
  // nothing).
  virtual bool write(const std::string& /*dossierId*/, const std::string& /*text*/) { return false; }
};

// The signed self-update of the desktop program. Both calls may throw with
// a message for the person.
class Updater {
 public:
  virtual ~Updater() = default;
  // The version on offer, or nothing when this one is the latest.
  virtual std::optional<std::string> check() = 0;
  virtual void install(const std::string& version) = 0;
};

struct SessionOptions {
  platform::StoreOptions store = platform::StoreOptions::profile();
  platform::VaultOptions vault;
  platform::LocalStore* local = nullptr;  // the profile's when null
  std::unique_ptr<BackupFolder> backup;   // the host folder of the settings when null
  std::unique_ptr<Updater> updater;       // none: the check fails with a message
  QString platformName;                   // the system's product name when empty
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  ~Session();

  platform::Vault& vault() { return vault_; }
  platform::DossierStore& store() { return store_; }
  platform::SettingsStore& settings() { return settings_; }
  platform::LocalStore& local() { return *local_; }
  BackupFolder& backup() { return *backup_; }
  Updater& updater() { return *updater_; }
  Background& background() { return background_; }
  TimePoint now() const { return clock_(); }
  const Clock& clock() const { return clock_; }
  const QString& platformName() const { return platformName_; }

  // A setting, or nothing when absent or unreadable.
  std::optional<nlohmann::ordered_json> setting(std::string_view key);

 private:
  platform::Vault vault_;
  platform::DossierStore store_;
  platform::SettingsStore settings_;
  platform::LocalStore* local_;
  std::unique_ptr<BackupFolder> backup_;
  std::unique_ptr<Updater> updater_;
  Clock clock_;
  QString platformName_;
  // Last: destroyed first, so that running work finishes while the rest lives.
  Background background_;
};

}  // namespace geno::app
