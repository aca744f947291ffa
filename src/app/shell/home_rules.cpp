/*
 * Turns a dossier summary into the words on its card and a stored time into the state of the
 * recovery check. The functions keep no state: the current day or time comes in as a parameter, so
 * the same input gives the same answer.
 */
#include "app/shell/home_rules.h"

#include <QDateTime>

#include "app/kit/texts.h"

namespace geno::app {

QString initialOf(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return {};
  // One character, even outside the basic plane.
  const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
  // toUpper works on the whole string, so a surrogate pair is raised as one character.
  return trimmed.left(length).toUpper() + QLatin1Char('.');
}

QString displayName(const platform::DossierSummary& summary, bool initials) {
  const QString first = QString::fromStdString(summary.firstName);
  const QString last = QString::fromStdString(summary.lastName);
  // The outer trim removes the joining space when one name is missing: no first name and "Exemple"
  // give " E.", then "E.".
  const QString name = initials ? (initialOf(first) + QLatin1Char(' ') + initialOf(last)).trimmed()
                                : (first + QLatin1Char(' ') + last).trimmed();
  return name.isEmpty() ? text("notation.sansNom") : name;
}

QString badgeLetter(const platform::DossierSummary& summary) {
  QString source = QString::fromStdString(summary.firstName).trimmed();
  if (source.isEmpty()) source = QString::fromStdString(summary.lastName).trimmed();
  if (source.isEmpty()) return QStringLiteral("?");
  const int length = source.at(0).isHighSurrogate() && source.size() > 1 ? 2 : 1;
  return source.left(length).toUpper();
}

QString birthLine(const platform::DossierSummary& summary, doc::CalendarDate today) {
  // The age today, or at death for a patient who has died, as the record
  // gives it.
  if (const auto age = doc::displayedAge(summary.birthDate, summary.deathDate, "", today)) {
    return text("accueil.dossiers.age", {{"age", *age}});
  }
  if (!summary.birthDate.empty()) return QString::fromStdString(summary.birthDate);
  return text("accueil.dossiers.sansDate");
}

std::optional<TimePoint> parseIsoTime(const std::string& text) {
  // A text without an offset or "Z" is read as local time, as Qt does for ISO dates.
  const QDateTime time = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  return TimePoint(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

RecoveryCheckTiming recoveryCheckTiming(const std::optional<std::string>& storedIso, TimePoint now) {
  const std::optional<TimePoint> stored = storedIso ? parseIsoTime(*storedIso) : std::nullopt;
  // The default result stands for nothing stored and for an unreadable text alike: due, with no
  // number of days.
  if (!stored) return {};
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(now - *stored).count();
  // Whole days, cut off: 4,367 hours give 181 days and the check is not due, 4,368 give 182 and it
  // is. A stored time in the future counts as 0 days.
  const int days = std::max<int>(0, static_cast<int>(hours >= 0 ? hours / 24 : 0));
  return {days >= kRecoveryCheckDays, days};
}

}  // namespace geno::app
