#include "platform/host/backup_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <mutex>
#include <set>

#include "core/i18n/accents.h"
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

}  // namespace

std::string folderNameOf(std::string_view path) {
  std::string_view rest = path;
  while (!rest.empty() && (rest.back() == '/' || rest.back() == '\\')) rest.remove_suffix(1);
  const std::size_t cut = rest.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  return std::string(last.empty() ? path : last);
}

std::string backupFileName(std::string_view id, std::string_view firstName, std::string_view lastName) {
  const std::string decomposed = i18n::withoutAccents(std::string(firstName) + " " + std::string(lastName));
  std::string name;
  for (const char c : decomposed) {
    if (isAsciiAlphanumeric(c)) {
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  // Names at the limits of the identity fields would pass the 255 bytes a
  // file name may have on common file systems, with the writer's temporary
  // name longer still: the name part is cut, the id part kept whole.
  if (name.size() > kMostNamePart) name.resize(kMostNamePart);
  if (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) name = "sans-nom";

  std::string idPart;
  for (const char c : id) {
    if (isAsciiAlphanumeric(c)) idPart += c;
  }
  if (idPart.size() > 6) idPart.erase(0, idPart.size() - 6);
  if (idPart.empty()) idPart = "x";
  return "genogramme-" + name + "-" + idPart + ".json";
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

bool BackupFolder::writeBackup(std::string_view dossierId, std::string_view firstName, std::string_view lastName,
                               std::string_view text) const noexcept {
  try {
    const BackupStatus status = getBackupStatus();
    if (status.state != backup_state::kReady) return false;
    const std::string folder = *hostPathOf(*status.handle);
    const std::string file = joinPath(folder, backupFileName(dossierId, firstName, lastName));
    if (const auto error = writeTextFile(file, text)) {
      console("Écriture de la sauvegarde automatique impossible :", *error);
      failedFolders().add(folder);
      return false;
    }
    // The temporary files of writes killed in an earlier run are swept once
    // per run.
    if (failedFolders().firstSight(folder)) sweepStaleTemporaryFiles(folder, "genogramme-");
    return true;
  } catch (const std::exception& error) {
    console("Écriture de la sauvegarde automatique impossible :", error.what());
    return false;
  }
}

}  // namespace geno::platform
