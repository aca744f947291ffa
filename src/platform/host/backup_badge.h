#pragma once

// What the dossier view's status badge says about saving and backups: the
// rules only; the widget draws them.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/iso_time.h"

namespace geno::platform {

inline constexpr int kExportReminderDays = 14;

struct BadgeColours {
  std::string_view dot;
  std::string_view text;  // empty: the soft ink colour of the theme
  std::string_view border;
};

struct BackupBadge {
  std::string tone;  // "ok", "warn", "neutral" or "danger"
  std::string label;
  std::string detail;
  std::string action;  // "export", "reauthorise" or "show"
  std::string actionLabel;
  friend bool operator==(const BackupBadge&, const BackupBadge&) = default;
};

BadgeColours badgeColours(std::string_view tone);

// Due when the dossier holds more than one node and its last export (never
// counts as infinitely long ago) is at least 14 days old.
bool exportReminderDue(std::size_t nodeCount, std::optional<TimePoint> lastExportAt, TimePoint now);

// The badge, first match wins: a failed save, a dossier that cannot make a
// file that reads back (`blocked`: why, shown in the detail; its action
// shows the field when `showable`, else exports, which says why again), a
// paused backup, a due reminder without a ready backup, a ready backup,
// local data only. Texts are in the current language.
BackupBadge badgeFor(bool savingFailed, std::string_view backupState, bool reminderDue, bool exportedBefore,
                     int reminderDays = kExportReminderDays, const std::optional<std::string>& blocked = std::nullopt,
                     bool showable = false);

}  // namespace geno::platform
