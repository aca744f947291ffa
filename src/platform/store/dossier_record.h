#pragma once

// What a dossier record says of itself, without a database: the element of
// the dossier list it makes and the patient node a new dossier starts with.
// Pure rules, shared by the store on the desktop and by the browser module.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/document/dates.h"
#include "core/exchange/json_text.h"

namespace geno::platform {

using Json = nlohmann::ordered_json;

// An element of the dossier list: readable, or an unreadable entry that only
// tells its id and time so that the practitioner can remove it.
struct DossierSummary {
  std::string id;
  bool illisible = false;
  std::string firstName;
  std::string lastName;
  std::string birthDate;
  // The patient's date of death, when the patient counts as deceased: the
  // card's age stops there.
  std::string deathDate;
  std::string createdAt;
  std::string updatedAt;
  bool exemple = false;
  friend bool operator==(const DossierSummary&, const DossierSummary&) = default;
};

// The patient identity of a new or duplicated dossier; absent fields are
// the empty text.
struct DossierIdentity {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> birthDate;
};

// Compact JSON text; bytes that are not UTF-8 (which no parsed value holds)
// become U+FFFD rather than fail a save.
std::string jsonText(const Json& value);

// The patient node of a new dossier.
Json newPatientNode(const DossierIdentity& identity);

// A new dossier: the identity at the top and in its only node, both times
// `time`, `nextId` 2.
Json newDossierRecord(const DossierIdentity& identity, const std::string& id, const std::string& time);

// A member as the list shows it: texts as they are, numbers in the form a
// browser writes them, anything else empty.
std::string memberText(const std::optional<exchange::JsonValue>& value);

// The summary of a plain record; throws when the record cannot be summed up
// (its `nodes` present but not a list). Read from the parsed text, so that a
// record with megabytes of notes is summed up without being built whole.
DossierSummary summaryOf(exchange::JsonValue record);
DossierSummary summaryOf(const Json& record);

// The list as the home screen shows it: entries without an id dropped, the
// newest first by the text of their times (for ISO times, their order).
void arrangeForList(std::vector<DossierSummary>& list);

// How a dossier shows on its home-screen card. The name: "Jean Exemple",
// or "J. E." with initials; the catalogue's "Sans nom" when nothing is left.
std::string cardName(const DossierSummary& summary, bool initials);
// The first character of the first name, else of the last name, in upper
// case; "?" when both are empty.
std::string cardBadge(const DossierSummary& summary);
// "46 ans", "~46 ans" (at death for a patient who has died), the birth date
// as typed when no age can be given, or the catalogue's "not given" text.
std::string cardBirthLine(const DossierSummary& summary, doc::CalendarDate today);

}  // namespace geno::platform
