/*
 * Turns the state of saving and backups into badge content through pure functions that keep
 * nothing between calls. exportReminderDue gives the kind of answer badgeFor takes as reminderDue,
 * and the tone badgeFor picks is a key that badgeColours understands. Since badgeFor returns at
 * the first case that applies, the order of its tests is the order of urgency.
 */
#include "platform/host/backup_badge.h"

#include "core/i18n/messages.h"
#include "platform/host/backup_folder.h"

namespace geno::platform {

BadgeColours badgeColours(std::string_view tone) {
  if (tone == "ok") return {"#4C9A82", "", "#E2E8F0"};
  if (tone == "warn") return {"#E0A758", "#8A5A16", "#EFD9B4"};
  if (tone == "danger") return {"#c46b6b", "#9b2c2c", "#EFC9C9"};
  // The "neutral" tone of badgeFor lands here, as does any unknown tone.
  return {"#94A3B8", "", "#E2E8F0"};
}

bool exportReminderDue(std::size_t nodeCount, std::optional<TimePoint> lastExportAt, TimePoint now) {
  if (nodeCount <= 1) return false;
  // The empty case must be tested first, since the subtraction reads the optional. An export
  // exactly 14 days old is due; one of 13 days and 23 hours is not.
  return !lastExportAt || now - *lastExportAt >= std::chrono::days{kExportReminderDays};
}

BackupBadge badgeFor(bool savingFailed, std::string_view backupState, bool reminderDue, bool exportedBefore,
                     int reminderDays, const std::optional<std::string>& blocked, bool showable) {
  using i18n::translate;
  if (savingFailed) {
    return {"danger", translate("pastille.panne"), translate("pastille.panne.detail"), "export",
            translate("pastille.panne.action")};
  }
  if (blocked) {
    return {"danger", translate("pastille.bloquee"), translate("pastille.bloquee.detail", {{"motif", *blocked}}),
            showable ? "show" : "export",
            translate(showable ? "pastille.bloquee.action" : "pastille.aFaire.action")};
  }
  if (backupState == backup_state::kNeedsPermission) {
    return {"warn", translate("pastille.pause"), translate("pastille.pause.detail"), "reauthorise",
            translate("pastille.reactiver")};
  }
  // A ready backup silences the reminder: with reminderDue true and state "ready", control falls
  // through to the "ok" badge.
  if (reminderDue && backupState != backup_state::kReady) {
    // reminderDays only fills the text here; whether the reminder is due was settled by the
    // caller.
    const std::string since = exportedBefore ? translate("pastille.aFaire.dernier", {{"n", reminderDays}})
                                             : translate("pastille.aFaire.jamais");
    return {"warn", translate("pastille.aFaire"), since + " " + translate("pastille.aFaire.suite"), "export",
            translate("pastille.aFaire.action")};
  }
  if (backupState == backup_state::kReady) {
    return {"ok", translate("pastille.active"), translate("pastille.active.detail"), "export",
            translate("pastille.active.action")};
  }
  return {"neutral", translate("pastille.locales"), translate("pastille.locales.detail"), "export",
          translate("pastille.locales.action")};
}

}  // namespace geno::platform
