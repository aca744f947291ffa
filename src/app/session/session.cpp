/*
 * Assembles the services shared by the screens, filling in a default for each option left empty.
 * The default backup folder adapts the platform's one to the screens' interface, and the default
 * updater only throws a translated message. Slow jobs use these services from a worker, so the
 * session joins them before anything is destroyed.
 */
#include "app/session/session.h"

#include <QSysInfo>

#include "app/kit/file_dialogs.h"
#include "app/kit/texts.h"
#include "core/i18n/messages.h"

namespace geno::app {
namespace {

// The backup folder of the desktop program: a path chosen with the folder
// dialog, kept by the platform's backup folder in the settings.
class HostBackupFolder : public BackupFolder {
 public:
  // The vault is held by reference and must outlive this folder; Session declares its vault before
  // the backup for that reason.
  HostBackupFolder(platform::StoreOptions store, platform::Vault& vault) : folder_(std::move(store)), vault_(vault) {}

  BackupStatus status() override { return folder_.getBackupStatus(); }

  BackupStatus choose(QWidget* parent) override {
    return folder_.chooseBackupFolder([parent]() -> std::optional<std::string> {
      const QString folder = chooseFolder(parent, text("natif.choisirDossier"));
      // The dialog gives an empty path when cancelled, which is passed on as no choice.
      if (folder.isEmpty()) return std::nullopt;
      return folder.toStdString();
    });
  }

  BackupStatus reauthorise() override { return folder_.reauthoriseBackup(); }

  bool write(const std::string& dossierId, const std::string& text) override {
    // The vault's key tells this dossier's files under an earlier name.
    return folder_.writeBackup(dossierId, text, &vault_);
  }

  // A failure is logged and not thrown: the caller gets the folder's present status, which shows
  // whether the backup is still on.
  BackupStatus turnOff() override {
    try {
      return folder_.turnOffBackup();
    } catch (const std::exception& e) {
      qWarning("Désactivation de la sauvegarde automatique impossible : %s", e.what());
      return status();
    }
  }

 private:
  platform::BackupFolder folder_;
  platform::Vault& vault_;
};

class NoUpdater : public Updater {
 public:
  std::optional<std::string> check() override { throw std::runtime_error(i18n::translate("reglages.maj.indisponible")); }
  void install(const std::string&) override { throw std::runtime_error(i18n::translate("reglages.maj.indisponible")); }
};

}  // namespace

// Members are built in the order the class declares them, so the vault exists before the store and
// the backup folder that refer to it. The store options are copied at each use, because later
// members still read them.
Session::Session(SessionOptions options)
    : vault_(options.store, options.vault),
      store_(vault_, options.store),
      settings_(options.store),
      local_(options.local ? options.local : &platform::LocalStore::profile()),
      backup_(options.backup ? std::move(options.backup) : std::make_unique<HostBackupFolder>(options.store, vault_)),
      updater_(options.updater ? std::move(options.updater) : std::make_unique<NoUpdater>()),
      clock_(options.store.clock ? options.store.clock : Clock(systemNow)),
      platformName_(options.platformName.isEmpty() ? QSysInfo::prettyProductName() : options.platformName) {}

Session::~Session() { background_.joinAll(); }

// Absent and unreadable look the same here. Code that must tell them apart, as AppRoot::start does
// for the vault's configuration, calls settings() directly.
std::optional<nlohmann::ordered_json> Session::setting(std::string_view key) {
  try {
    return settings_.getSetting(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace geno::app
