#pragma once

// The rules of the home screen that do not need a widget: how a dossier is
// named on its card, and when the recovery-code check is due.

#include <QString>

#include <optional>
#include <string>

#include "core/base/iso_time.h"
#include "core/document/dates.h"
#include "platform/store/dossier_store.h"

namespace geno::app {

// A name's initial: trimmed; empty when nothing is left, else its first
// character in upper case and a point ("élodie" → "É.").
QString initialOf(const QString& name);

// "Jean Exemple", or "J. E." in initials mode; the catalogue's "Sans nom"
// when there is nothing to show.
QString displayName(const platform::DossierSummary& summary, bool initials);
// The badge letter: the first character of the first name, else of the last
// name, in upper case; "?" when both are empty.
QString badgeLetter(const platform::DossierSummary& summary);
// "46 ans", "~46 ans" (at death for a patient who has died), the birth date
// as typed when no age can be given, or
// the catalogue's "not given" text.
QString birthLine(const platform::DossierSummary& summary, doc::CalendarDate today);

inline constexpr int kRecoveryCheckDays = 182;
inline constexpr std::string_view kRecoveryCheckSetting = "epreuve-recuperation-le";

struct RecoveryCheckTiming {
  bool due = true;
  std::optional<int> daysSince;  // set when a readable time is stored
};

// Due when nothing readable is stored or 182 days or more have passed; the
// days are whole days, never below 0.
RecoveryCheckTiming recoveryCheckTiming(const std::optional<std::string>& storedIso, TimePoint now);

// Reads "2026-03-05T14:07:09.042Z" (and the other forms of ISO 8601 that
// Qt reads); nothing otherwise.
std::optional<TimePoint> parseIsoTime(const std::string& text);

}  // namespace geno::app
