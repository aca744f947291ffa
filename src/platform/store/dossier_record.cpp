/*
 * Builds the record of a new dossier and boils a stored one down to what the home screen shows.
 * newDossierRecord wraps an identity and its single patient node into one JSON object. In the
 * other direction, summaryOf finds the patient node in a parsed record and fills a DossierSummary,
 * arrangeForList filters and sorts those summaries, and the card functions turn one into display
 * text. Nothing is kept between calls.
 */
#include "platform/store/dossier_record.h"

#include <algorithm>

#include "core/base/number_text.h"
#include "core/base/utf16.h"
#include "core/base/whitespace.h"
#include "core/clinical/anonymise.h"
#include "core/document/graph.h"
#include "core/exchange/json_text.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"
#include "platform/failure.h"

namespace geno::platform {

using exchange::JsonValue;

namespace {

// Present and not null: the members a node's identity "has".
std::optional<JsonValue> valueOf(const std::optional<JsonValue>& object, std::string_view name) {
  auto found = object ? object->find(name) : std::nullopt;
  // A JSON null is folded into absence, so callers have one case to test and identityField can
  // fall back on the record's copy.
  if (found && found->isNull()) found.reset();
  return found;
}

// Only the boolean true marks the patient: 1 or the text "true" does not, and a missing level on
// the way down gives false.
bool isPatientNode(JsonValue node) {
  const auto data = node.find("data");
  const auto metadata = data ? data->find("metadata") : std::nullopt;
  const auto isPatient = metadata ? metadata->find("isPatient") : std::nullopt;
  return isPatient && isPatient->isBoolean() && isPatient->boolean();
}

}  // namespace

std::string memberText(const std::optional<JsonValue>& value) {
  if (!value) return "";
  if (value->isText()) return exchange::wellFormedUtf8(value->text());
  if (value->isNumber()) return jsNumberText(value->number());
  if (value->isBoolean()) return value->boolean() ? "true" : "false";
  return "";
}

// Absent identity fields are stored as "", which valueOf counts as present, so summaryOf takes
// them from this node and not from the top of the record.
Json newPatientNode(const DossierIdentity& identity) {
  return Json{
      {"id", "patient"},
      {"type", "genogram"},
      {"position", {{"x", 0}, {"y", 0}}},
      {"data",
       {{"metadata",
         {{"identity",
           {{"firstName", identity.firstName.value_or("")},
            {"lastName", identity.lastName.value_or("")},
            {"birthDate", identity.birthDate.value_or("")},
            {"deathDate", ""},
            {"manualAge", ""},
            {"gender", ""},
            {"lifeSymbol", ""},
            {"isDeceased", false},
            {"clinical", Json::array()}}},
          {"isPatient", true},
          {"household", ""},
          {"clinicalNotes", ""},
          {"timeline", Json::array()}}}}},
  };
}

// The -1 keeps the text on one line and `false` leaves accented letters as UTF-8 instead of
// escapes; the library's default handler would throw on a bad byte.
std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json newDossierRecord(const DossierIdentity& identity, const std::string& id, const std::string& time) {
  return Json{
      {"id", id},
      {"firstName", identity.firstName.value_or("")},
      {"lastName", identity.lastName.value_or("")},
      {"birthDate", identity.birthDate.value_or("")},
      {"createdAt", time},
      {"updatedAt", time},
      {"nodes", Json::array({newPatientNode(identity)})},
      {"edges", Json::array()},
      {"nextId", 2},
  };
}

DossierSummary summaryOf(JsonValue record) {
  std::optional<JsonValue> patient;
  if (const auto nodes = valueOf(record, "nodes")) {
    // Absent or null nodes are accepted and leave the summary to the record's own fields; any
    // other non-list value is refused.
    if (!nodes->isArray()) throw Failure("the record's nodes are not a list");
    // The search stops at the first patient node; a second one would be ignored.
    for (std::size_t i = 0; i < nodes->size() && !patient; ++i) {
      if (isPatientNode(nodes->element(i))) patient = nodes->element(i);
    }
  }
  // The first two lookups are dereferenced unchecked because isPatientNode has already found both
  // levels; only `identity` may still be missing.
  const auto identity = patient ? patient->find("data")->find("metadata")->find("identity") : std::nullopt;

  // A value in the patient node wins, even the empty text; the record's own
  // copy only stands in when the node has none at all.
  const auto identityField = [&](std::string_view name) {
    // With "" in the node and "Jean" in the record the result is ""; with null or no member in the
    // node it is "Jean".
    const auto value = valueOf(identity, name);
    return memberText(value ? value : record.find(name));
  };

  DossierSummary summary;
  // An id that is not text leaves summary.id empty, and arrangeForList drops such an entry.
  if (const auto id = record.find("id"); id && id->isText()) summary.id = exchange::wellFormedUtf8(id->text());
  summary.firstName = identityField("firstName");
  summary.lastName = identityField("lastName");
  summary.birthDate = identityField("birthDate");
  // The home card's age stops at the death of a patient who died.
  if (identity) {
    doc::Identity patientIdentity;
    const auto deceased = identity->find("isDeceased");
    patientIdentity.isDeceased = deceased && deceased->isBoolean() && deceased->boolean();
    patientIdentity.lifeSymbol = memberText(identity->find("lifeSymbol"));
    // A death date typed for a patient who does not count as deceased is left out, so it cannot
    // stop the card's age.
    if (doc::countsAsDeceased(patientIdentity)) summary.deathDate = memberText(identity->find("deathDate"));
  }
  summary.createdAt = memberText(record.find("createdAt"));
  summary.updatedAt = memberText(record.find("updatedAt"));
  const auto exemple = record.find("exemple");
  summary.exemple = exemple && exemple->isBoolean() && exemple->boolean();
  return summary;
}

DossierSummary summaryOf(const Json& record) {
  // Going through text lets both overloads share one set of reading rules.
  const auto parsed = exchange::parseJson(jsonText(record));
  if (!parsed) throw Failure("the record cannot be written out");
  return summaryOf(parsed->root());
}

void arrangeForList(std::vector<DossierSummary>& list) {
  std::erase_if(list, [](const DossierSummary& summary) { return summary.id.empty(); });
  // Iterator form: the browser module's standard library has no ranges algorithms.
  std::stable_sort(list.begin(), list.end(), [](const DossierSummary& a, const DossierSummary& b) {
    // A positive comparison puts the later text first; equal times keep the order they came in.
    return i18n::compareText(a.updatedAt, b.updatedAt) > 0;
  });
}

std::string cardName(const DossierSummary& summary, bool initials) {
  const std::string name =
      initials ? clinical::initialOf(summary.firstName) + " " + clinical::initialOf(summary.lastName)
               : summary.firstName + " " + summary.lastName;
  // Trimming after the join covers a missing half: "" and "Exemple" give " Exemple", then
  // "Exemple", and two empty names leave nothing.
  const std::string_view trimmed = trimWhiteSpace(name);
  return trimmed.empty() ? i18n::translate("notation.sansNom") : std::string(trimmed);
}

std::string cardBadge(const DossierSummary& summary) {
  std::string_view source = trimWhiteSpace(summary.firstName);
  if (source.empty()) source = trimWhiteSpace(summary.lastName);
  if (source.empty()) return "?";
  // decodeUtf8 moves `end` past the first character, so "Élise" is cut after the two bytes of "É"
  // and not in the middle of it.
  std::size_t end = 0;
  decodeUtf8(source, end);
  return i18n::upperCase(source.substr(0, end));
}

std::string cardBirthLine(const DossierSummary& summary, doc::CalendarDate today) {
  if (const auto age = doc::displayedAge(summary.birthDate, summary.deathDate, "", today)) {
    return i18n::translate("accueil.dossiers.age", {{"age", *age}});
  }
  if (!summary.birthDate.empty()) return summary.birthDate;
  return i18n::translate("accueil.dossiers.sansDate");
}

}  // namespace geno::platform
