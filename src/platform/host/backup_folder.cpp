#include "platform/host/backup_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>

#include "core/exchange/json_text.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host_files.h"
#include "platform/store/settings_store.h"

namespace geno::platform {
namespace {

using Json = nlohmann::ordered_json;

bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::optional<std::string> hostPathOf(const Json& setting) {
  if (!setting.is_object()) return std::nullopt;
  const auto found = setting.find("hostPath");
  if (found == setting.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

void console(std::string_view prefix, std::string_view error) { std::cerr << prefix << " " << error << "\n"; }

// Folders whose last backup write failed, for this run of the program: such
// a folder exists but does not take the file (full, read-only, refused), so
// it does not count as ready until it is chosen again.
class FailedFolders {
 public:
  void add(const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(path);
  }
  void remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.erase(path);
  }
  bool contains(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return paths_.contains(path);
  }
  // True the first time a folder is named in this run.
  bool firstSight(const std::string& path) {
    std::lock_guard lock(mutex_);
    return seen_.insert(path).second;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
  std::set<std::string> seen_;
};

FailedFolders& failedFolders() {
  static FailedFolders folders;
  return folders;
}

// A folder the program can write into: a directory that this user may
// create files in.
bool takesFiles(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Whether a backup file's text is the record of that dossier: read in the
// clear, or opened with the vault's own key (a file it cannot open without a
// password is not taken for this dossier's).
bool isBackupOf(const std::string& text, std::string_view dossierId, exchange::FileVault* opener) {
  auto parsed = exchange::parseJson(text);
  if (!parsed) return false;
  std::optional<exchange::JsonDocument> record;
  if (exchange::isEncryptedWrapper(parsed->root())) {
    if (!opener) return false;
    try {
      record = exchange::parseJson(opener->openEncryptedFile(exchange::toOrderedJson(parsed->root()), {}));
    } catch (const std::exception&) {
      return false;
    }
    if (!record) return false;
  } else {
    record = std::move(parsed);
  }
  const auto patientId = record->root().find("patientId");
  return patientId && patientId->isText() && patientId->text() == dossierId;
}

// The files of this dossier under an earlier name: removed once the file
// under the present name is written, so that the patient's name leaves the
// folder and no stale copy stays beside the live one.
void removeEarlierBackups(const std::string& folder, std::string_view dossierId, exchange::FileVault* opener) {
  std::error_code error;
  std::vector<std::filesystem::path> earlier;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && hasEarlierBackupName(entry.path().filename().string(), dossierId))
      earlier.push_back(entry.path());
  }
  for (const auto& path : earlier) {
    const std::optional<std::string> text = readWholeFile(path);
    if (text && isBackupOf(*text, dossierId, opener)) std::filesystem::remove(path, error);
  }
}

}  // namespace

std::string folderNameOf(std::string_view path) {
  std::string_view rest = path;
  while (!rest.empty() && (rest.back() == '/' || rest.back() == '\\')) rest.remove_suffix(1);
  const std::size_t cut = rest.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  return std::string(last.empty() ? path : last);
}

std::string backupFileName(std::string_view dossierId) {
  std::string idPart;
  for (const char c : dossierId) {
    if (isAsciiAlphanumeric(c)) {
      idPart += c;
    } else if (!idPart.empty() && idPart.back() != '-') {
      idPart += '-';
    }
    if (idPart.size() >= kMostIdPart) break;
  }
  while (!idPart.empty() && idPart.back() == '-') idPart.pop_back();
  if (idPart.empty()) idPart = "x";
  return "genogramme-" + idPart + ".json";
}

bool hasEarlierBackupName(std::string_view fileName, std::string_view dossierId) {
  std::string idPart;
  for (const char c : dossierId) {
    if (isAsciiAlphanumeric(c)) idPart += c;
  }
  if (idPart.size() > 6) idPart.erase(0, idPart.size() - 6);
  if (idPart.empty()) idPart = "x";
  const std::string prefix = "genogramme-";
  const std::string suffix = "-" + idPart + ".json";
  // A name part of at least one character stands between the two.
  return fileName.size() > prefix.size() + suffix.size() && fileName.starts_with(prefix) &&
         fileName.ends_with(suffix) && fileName != backupFileName(dossierId);
}

BackupFolder::BackupFolder(StoreOptions store) : store_(std::move(store)) {}

BackupStatus BackupFolder::getBackupStatus() const {
  std::optional<Json> setting;
  try {
    setting = SettingsStore(store_).getSetting(kBackupFolderKey);
  } catch (const std::exception&) {
    return {};
  }
  const auto path = setting ? hostPathOf(*setting) : std::nullopt;
  if (!path || !pathExists(*path) || !takesFiles(*path) || failedFolders().contains(*path)) return {};
  return {std::string(backup_state::kReady), setting, folderNameOf(*path)};
}

BackupStatus BackupFolder::chooseBackupFolder(const FolderDialog& askFolder) const {
  try {
    const std::optional<std::string> chosen = askFolder();
    if (!chosen) return getBackupStatus();
    const Json setting{{"hostPath", *chosen}};
    SettingsStore(store_).putSetting(kBackupFolderKey, setting);
    failedFolders().remove(*chosen);
    return {std::string(backup_state::kReady), setting, folderNameOf(*chosen)};
  } catch (const std::exception& error) {
    console("Activation de la sauvegarde automatique impossible :", error.what());
    return getBackupStatus();
  }
}

BackupStatus BackupFolder::turnOffBackup() const {
  std::optional<Json> setting;
  try {
    setting = SettingsStore(store_).getSetting(kBackupFolderKey);
  } catch (const std::exception&) {
  }
  SettingsStore(store_).deleteSetting(kBackupFolderKey);
  if (const auto path = setting ? hostPathOf(*setting) : std::nullopt) failedFolders().remove(*path);
  return {};
}

bool BackupFolder::writeBackup(std::string_view dossierId, std::string_view text,
                               exchange::FileVault* opener) const noexcept {
  try {
    const BackupStatus status = getBackupStatus();
    if (status.state != backup_state::kReady) return false;
    const std::string folder = *hostPathOf(*status.handle);
    const std::string file = joinPath(folder, backupFileName(dossierId));
    if (const auto error = writeTextFile(file, text)) {
      console("Écriture de la sauvegarde automatique impossible :", *error);
      failedFolders().add(folder);
      return false;
    }
    // The temporary files of writes killed in an earlier run are swept once
    // per run.
    if (failedFolders().firstSight(folder)) sweepStaleTemporaryFiles(folder, "genogramme-");
    if (failedFolders().firstSight(folder + '\n' + std::string(dossierId))) {
      removeEarlierBackups(folder, dossierId, opener);
    }
    return true;
  } catch (const std::exception& error) {
    console("Écriture de la sauvegarde automatique impossible :", error.what());
    return false;
  }
}

}  // namespace geno::platform
