/*
 * Assembles what a session holds: the vault, the stores built from the same options, the backup
 * folder and the updater. Where the options bring no backup folder or updater, HostBackupFolder,
 * which keeps its path in the settings, and NoUpdater, which refuses by throwing, take their
 * place. Failures of the settings store end here as an empty result or a log line.
 */
#include "app/shell/session.h"

#include <QFileDialog>
#include <QSysInfo>

#include <filesystem>

#include "core/i18n/messages.h"

namespace geno::app {
namespace {

constexpr std::string_view kBackupSetting = "auto-backup-directory-handle";

// The last non-empty component of a path, split on both separators.
std::string folderNameOf(const std::string& path) {
  std::string last;
  std::string part;
  // The added slash closes the last part: "/home/copies" and "/home/copies/" both give "copies". A
  // path made only of separators is returned whole.
  for (char c : path + "/") {
    if (c == '/' || c == '\\') {
      if (!part.empty()) last = part;
      part.clear();
    } else {
      part += c;
    }
  }
  return last.empty() ? path : last;
}

// The backup folder of the desktop program: a path chosen with the folder
// dialog, kept in the settings as {hostPath}.
class HostBackupFolder : public BackupFolder {
 public:
  explicit HostBackupFolder(platform::SettingsStore& settings) : settings_(settings) {}

  BackupStatus status() override {
    try {
      const auto value = settings_.getSetting(kBackupSetting);
      if (!value || !value->is_object() || !value->contains("hostPath") || !(*value)["hostPath"].is_string()) return {};
      const std::string path = (*value)["hostPath"].get<std::string>();
      std::error_code error;
      // The overload with an error code returns false for an unreachable folder instead of
      // throwing. The empty status covers this case as well as a missing or malformed setting.
      if (!std::filesystem::is_directory(std::filesystem::path(path), error)) return {};
      return {"ready", folderNameOf(path)};
    } catch (const std::exception&) {
      return {};
    }
  }

  BackupStatus choose(QWidget* parent) override {
    const QString folder = QFileDialog::getExistingDirectory(parent, QString(), QString(), QFileDialog::ShowDirsOnly);
    // Cancelling the dialog leaves the stored folder in force.
    if (folder.isEmpty()) return status();
    try {
      settings_.putSetting(kBackupSetting, {{"hostPath", folder.toStdString()}});
      return {"ready", folderNameOf(folder.toStdString())};
    } catch (const std::exception& e) {
      qWarning("Activation de la sauvegarde automatique impossible : %s", e.what());
      return status();
    }
  }

  BackupStatus reauthorise() override { return status(); }

  BackupStatus turnOff() override {
    try {
      settings_.deleteSetting(kBackupSetting);
    } catch (const std::exception&) {
    }
    return {};
  }

 private:
  platform::SettingsStore& settings_;
};

class NoUpdater : public Updater {
 public:
  std::optional<std::string> check() override { throw std::runtime_error(i18n::translate("reglages.maj.indisponible")); }
  void install(const std::string&) override { throw std::runtime_error(i18n::translate("reglages.maj.indisponible")); }
};

}  // namespace

// The default backup folder keeps a reference to settings_, so settings_ must be built before
// backup_ and outlive it.
Session::Session(SessionOptions options)
    : vault_(options.store, options.vault),
      store_(vault_, options.store),
      settings_(options.store),
      local_(options.local ? options.local : &platform::LocalStore::profile()),
      backup_(options.backup ? std::move(options.backup) : std::make_unique<HostBackupFolder>(settings_)),
      updater_(options.updater ? std::move(options.updater) : std::make_unique<NoUpdater>()),
      clock_(options.store.clock ? options.store.clock : Clock(systemNow)),
      platformName_(options.platformName.isEmpty() ? QSysInfo::prettyProductName() : options.platformName) {}

// Tasks may hold references into the session, as the recovery check does to the vault, so they are
// joined before the members are destroyed.
Session::~Session() { background_.joinAll(); }

// A failed read looks like an absent setting, so callers such as widget constructors need no
// handler.
std::optional<nlohmann::ordered_json> Session::setting(std::string_view key) {
  try {
    return settings_.getSetting(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace geno::app
