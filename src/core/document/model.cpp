/*
 * Interprets the raw texts and optional fields of a genogram: it groups type values, builds the
 * catalogue keys they are shown under, and decides what a missing or unknown field reads as.
 * Fallbacks affect the returned value alone; the stored text stays as it was. By contrast,
 * metadataFor and identityFor do change a node, creating the empty record they hand out for
 * editing. Returned views and references point into the caller's data or into static values.
 */
#include "core/document/model.h"

namespace geno::doc {

// Filiation counts here beside the five couple types, so a caller that needs couples alone must
// exclude it.
bool isFamilyLineType(std::string_view structuralType) {
  return structuralType == structural::kMariage || structuralType == structural::kUnionLibre ||
         structuralType == structural::kFiancailles || structuralType == structural::kSeparation ||
         structuralType == structural::kDivorce || structuralType == structural::kFiliation;
}

bool isTwinType(std::string_view structuralType) {
  return structuralType == structural::kJumeaux || structuralType == structural::kJumeauxMono;
}

bool isStructuralNotation(std::string_view structuralType) {
  return isFamilyLineType(structuralType) || isTwinType(structuralType);
}

bool isSiblingOrTwinType(std::string_view structuralType) {
  return structuralType == structural::kGermain || isTwinType(structuralType);
}

bool isAbuseQuality(std::string_view emotionalType) { return isOneOf(emotionalType, kAbuseQualities); }

std::string genderKey(std::string_view value) {
  if (value == gender::kHomme) return "fiche.membre.genre.homme";
  if (value == gender::kFemme) return "fiche.membre.genre.femme";
  if (value == gender::kNonBinaire) return "fiche.membre.genre.nonBinaire";
  return "fiche.membre.genre.inconnu";
}

std::string genderHistoryKey(std::string_view value) {
  if (value == gender_history::kAssigneeFemme) return "fiche.membre.genreHistorique.femme";
  if (value == gender_history::kAssigneHomme) return "fiche.membre.genreHistorique.homme";
  return "fiche.membre.genreHistorique.aucun";
}

std::string lifeSymbolKey(std::string_view value) {
  // An empty value goes to the "aucun" entry through its own test, so the key cannot end at the
  // dot.
  const bool known = !value.empty() && isOneOf(value, kLifeSymbols);
  return "notation.symboleVie." + std::string(known ? value : "aucun");
}

// The value is not checked against kConditions, so an unknown one yields a key of its own instead
// of a fallback.
std::string conditionKey(std::string_view value) { return "notation.clinique." + std::string(value); }

std::string eventTypeKey(std::string_view value) {
  return "notation.evt." + std::string(isOneOf(value, kEventTypes) ? value : event_type::kAutre);
}

std::string structuralTypeKey(std::string_view value) { return "lien.structurel." + std::string(value); }

std::string qualityKey(std::string_view value) {
  // "negligence" gives lien.maltraitance.negligence and "proche" gives lien.qualite.proche; an
  // unknown quality also lands under lien.qualite.
  return (isAbuseQuality(value) ? "lien.maltraitance." : "lien.qualite.") + std::string(value);
}

std::string filiationKindKey(std::string_view value) {
  return "lien.filiation." + std::string(isOneOf(value, kFiliationKinds) ? value : filiation::kBiologique);
}

std::string consanguinityKey(std::string_view value) {
  return "lien.consanguinite." + std::string(isOneOf(value, kConsanguinitySettings) ? value : consanguinity::kAuto);
}

const std::string& textOf(const std::optional<std::string>& field) {
  // One shared empty text allows returning a reference even when the field is absent.
  static const std::string empty;
  return field ? *field : empty;
}

bool isPerson(const Node& node) { return node.type == kPersonType; }
bool isUnion(const Node& node) { return node.type == kUnionType; }

const PersonMetadata& metadataOf(const Node& node) {
  static const PersonMetadata empty;
  return node.data.metadata ? *node.data.metadata : empty;
}

const Identity& identityOf(const Node& node) {
  static const Identity empty;
  const PersonMetadata& metadata = metadataOf(node);
  return metadata.identity ? *metadata.identity : empty;
}

PersonMetadata& metadataFor(Node& node) {
  // Creating the record shows in the data: toJson then writes a "metadata" member, even an empty
  // one. Use metadataOf for reading.
  if (!node.data.metadata) node.data.metadata.emplace();
  return *node.data.metadata;
}

Identity& identityFor(Node& node) {
  PersonMetadata& metadata = metadataFor(node);
  if (!metadata.identity) metadata.identity.emplace();
  return *metadata.identity;
}

bool isPatient(const Node& node) { return isPerson(node) && metadataOf(node).isPatient.value_or(false); }
bool isPinned(const Node& node) { return isPerson(node) && metadataOf(node).pinned.value_or(false); }

std::string_view structuralTypeOf(const EdgeData& data) {
  // An unknown stored text is returned as it is; only absence gives the default. The view must not
  // outlive `data`.
  return data.structuralType ? std::string_view(*data.structuralType) : structural::kNormal;
}

std::string_view emotionalTypeOf(const EdgeData& data) {
  return data.emotionalType ? std::string_view(*data.emotionalType) : quality::kNormale;
}

std::string_view directionOf(const EdgeData& data) {
  // Unlike the two functions above, this one also hides an unknown text. The presence test comes
  // first because the dereference needs a value.
  return data.direction && isOneOf(*data.direction, kDirections) ? std::string_view(*data.direction)
                                                                 : std::string_view();
}

std::string_view consanguinityOf(const EdgeData& data) {
  return data.consanguinity && isOneOf(*data.consanguinity, kConsanguinitySettings)
             ? std::string_view(*data.consanguinity)
             : consanguinity::kAuto;
}

std::string_view filiationKindOf(const EdgeData& data) {
  return data.filiationKind && isOneOf(*data.filiationKind, kFiliationKinds) ? std::string_view(*data.filiationKind)
                                                                             : filiation::kBiologique;
}

std::string_view eventTypeOf(const PersonEvent& event) {
  return event.type && isOneOf(*event.type, kEventTypes) ? std::string_view(*event.type) : event_type::kAutre;
}

}  // namespace geno::doc
