#pragma once

// The automatic backup folder: a folder the practitioner picks once, where
// every change of the open dossier is copied as a genogram file (sealed by
// the vault while it is open), one file per dossier, always replaced whole.
// Under the desktop program the folder is a plain path, stored in the
// settings as {"hostPath": …}; a folder that disappears turns the backup off
// until it comes back, and the setting stays until the practitioner turns
// the backup off.
//
// Failures never reach the practitioner as errors: they go to the console
// and the status tells the truth.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/store_options.h"

namespace geno::platform {

inline constexpr std::string_view kBackupFolderKey = "auto-backup-directory-handle";

namespace backup_state {
inline constexpr std::string_view kUnsupported = "unsupported";
inline constexpr std::string_view kOff = "off";
inline constexpr std::string_view kReady = "ready";
// A browser's withdrawn permission; a host folder never reaches it.
inline constexpr std::string_view kNeedsPermission = "needs-permission";
}  // namespace backup_state

struct BackupStatus {
  std::string state{backup_state::kOff};
  // The stored setting while the state is "ready" or "needs-permission".
  std::optional<nlohmann::ordered_json> handle;
  std::string folderName;
};

// The last non-empty component of a folder path, split on "/" and "\"; the
// whole path when it has none.
std::string folderNameOf(std::string_view path);

// The longest name part of a backup file name, so that the name and the
// atomic writer's temporary name stay far within 255 bytes.
inline constexpr std::size_t kMostNamePart = 100;

// "genogramme-camille-exemple-k3x9qa.json": the name part from the patient's
// names without accents, symbols turned into single dashes ("sans-nom" when
// nothing is left), and the last six letters or digits of the id ("x" when
// there are none). The name part is cut to kMostNamePart characters.
std::string backupFileName(std::string_view id, std::string_view firstName, std::string_view lastName);

// The folder dialog: the chosen path, or nothing when cancelled.
using FolderDialog = std::function<std::optional<std::string>()>;

class BackupFolder {
 public:
  explicit BackupFolder(StoreOptions store = StoreOptions::profile());

  bool backupSupported() const { return true; }
  BackupStatus getBackupStatus() const;
  BackupStatus chooseBackupFolder(const FolderDialog& askFolder) const;
  // A host folder needs no permission: this is the status.
  BackupStatus reauthoriseBackup() const { return getBackupStatus(); }
  // Removes the setting; files already written stay. Throws Failure when the
  // setting cannot be removed.
  BackupStatus turnOffBackup() const;
  // True when the file was written; never throws. After a failed write the
  // folder reads "off" until it is chosen again: it exists but does not take
  // the file, and the badge must not go on saying the backup is active.
  bool writeBackup(std::string_view dossierId, std::string_view firstName, std::string_view lastName,
                   std::string_view text) const noexcept;

 private:
  StoreOptions store_;
};

}  // namespace geno::platform
