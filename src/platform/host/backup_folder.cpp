#include "platform/host/backup_folder.h"

#include <iostream>

#include "core/i18n/accents.h"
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
  if (!path || !pathExists(*path)) return {};
  return {std::string(backup_state::kReady), setting, folderNameOf(*path)};
}

BackupStatus BackupFolder::chooseBackupFolder(const FolderDialog& askFolder) const {
  try {
    const std::optional<std::string> chosen = askFolder();
    if (!chosen) return getBackupStatus();
    const Json setting{{"hostPath", *chosen}};
    SettingsStore(store_).putSetting(kBackupFolderKey, setting);
    return {std::string(backup_state::kReady), setting, folderNameOf(*chosen)};
  } catch (const std::exception& error) {
    console("Activation de la sauvegarde automatique impossible :", error.what());
    return getBackupStatus();
  }
}

BackupStatus BackupFolder::turnOffBackup() const {
  SettingsStore(store_).deleteSetting(kBackupFolderKey);
  return {};
}

bool BackupFolder::writeBackup(std::string_view dossierId, std::string_view firstName, std::string_view lastName,
                               std::string_view text) const noexcept {
  try {
    const BackupStatus status = getBackupStatus();
    if (status.state != backup_state::kReady) return false;
    const std::string file = joinPath(*hostPathOf(*status.handle), backupFileName(dossierId, firstName, lastName));
    if (const auto error = writeTextFile(file, text)) {
      console("Écriture de la sauvegarde automatique impossible :", *error);
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    console("Écriture de la sauvegarde automatique impossible :", error.what());
    return false;
  }
}

}  // namespace geno::platform
