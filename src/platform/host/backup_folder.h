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

#include "core/exchange/file_vault.h"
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

// The longest id part of a backup file name: far within the 255 bytes of a
// file name, with the atomic writer's temporary name longer still.
inline constexpr std::size_t kMostIdPart = 100;

// "genogramme-patient-1767225600000-k3x9qa.json": the dossier's id alone,
// kept to ASCII letters, digits and single dashes ("x" when nothing is
// left). No patient name: backup folders are often synced or shared, and
// the sealed content protects nothing when the file's name reads the
// patient's name. The dossier id never changes, so renaming the patient
// keeps writing the same file.
std::string backupFileName(std::string_view dossierId);

// Whether `fileName` has the form earlier versions gave the backup of that
// dossier: "genogramme-" + the patient's names + "-" + the last six letters
// or digits of the id + ".json" (only the form: see writeBackup).
bool hasEarlierBackupName(std::string_view fileName, std::string_view dossierId);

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
  // After the first write of a dossier in this run, the files of the same
  // dossier under an earlier name (with the patient's name) are removed:
  // only those whose record names this dossier, read in the clear or opened
  // with `opener`'s own key (no password is asked), so that another
  // dossier's file is never touched.
  bool writeBackup(std::string_view dossierId, std::string_view text,
                   exchange::FileVault* opener = nullptr) const noexcept;

 private:
  StoreOptions store_;
};

}  // namespace geno::platform
