/*
 * Brings stored nodes and edges into the form used for editing. Each record is turned back into
 * JSON first, so the same few lenient readers can look at a field whatever type its value has, and
 * a fresh typed value is then built from what they return. Persons and edges are repaired one at a
 * time, the list versions apply that in order and gather the changed flags, and opening a dossier
 * runs both lists before orphan unions are pruned. Nothing here modifies its input or keeps state
 * between calls.
 */
#include "core/document/normalise.h"

#include <span>

#include "core/base/number_text.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"

namespace geno::doc {
namespace {

// Gives a shared null for an absent name or a value that is not an object, so lookups can be
// chained without checks. Otherwise the reference points into the object passed in, which must
// outlive it; do not pass a temporary.
const Json& member(const Json& object, std::string_view name) {
  static const Json missing;
  if (!object.is_object()) return missing;
  const auto it = object.find(name);
  return it == object.end() ? missing : *it;
}

// JavaScript truthiness: false for missing, null, false, 0 and the empty text.
bool truthy(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  // Lists and objects count as true even when empty, as in JavaScript.
  return true;
}

// A text field "or the empty text": see the header for other types.
std::string textField(const Json& object, std::string_view name) {
  const Json& value = member(object, name);
  // Falsy values stop here, so the number 0 reads as empty text and not as "0", while 42 goes on
  // to become its decimal text. It also means that a boolean reaching the last test can only be
  // true.
  if (!truthy(value)) return {};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return jsNumberText(value.get<double>());
  if (value.is_boolean()) return "true";
  return {};
}

// Starts from an empty Identity, so only the members read here are carried over. Missing ones
// become empty text or false.
Identity normalisedIdentity(const Json& identity) {
  Identity out;
  out.firstName = textField(identity, "firstName");
  out.lastName = textField(identity, "lastName");
  out.birthDate = textField(identity, "birthDate");
  out.deathDate = textField(identity, "deathDate");
  out.manualAge = textField(identity, "manualAge");
  out.gender = textField(identity, "gender");
  out.genderHistory = textField(identity, "genderHistory");
  out.isDeceased = truthy(member(identity, "isDeceased"));
  out.lifeSymbol = textField(identity, "lifeSymbol");
  out.clinical = canonicalClinical(member(identity, "clinical"));
  return out;
}

PersonMetadata normalisedMetadata(const Json& metadata) {
  const Json& identity = member(metadata, "identity");
  PersonMetadata out;
  out.identity = normalisedIdentity(identity.is_object() ? identity : Json::object());
  out.isPatient = truthy(member(metadata, "isPatient"));
  out.pinned = truthy(member(metadata, "pinned"));
  out.household = textField(metadata, "household");
  out.clinicalNotes = textField(metadata, "clinicalNotes");
  // The list is created before the stored one is looked at, so a person has a timeline afterwards
  // even when the stored one is missing or is not an array.
  out.timeline.emplace();
  const Json& timeline = member(metadata, "timeline");
  if (timeline.is_array()) {
    // An element that is not an object still yields an event, with empty date and description, so
    // the number and order of events are kept.
    for (const Json& element : timeline) {
      PersonEvent event;
      event.date = textField(element, "date");
      event.description = textField(element, "description");
      event.type = normaliseEventType(member(element, "type"));
      out.timeline->push_back(std::move(event));
    }
  }
  return out;
}

bool inSet(const Json& value, std::span<const std::string_view> set) {
  // The type test must come first: get_ref throws when the value is not a string.
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  for (std::string_view v : set) {
    if (v == text) return true;
  }
  return false;
}

}  // namespace

LegacyKind legacyRelationKind(const Json& relationType) {
  static constexpr struct {
    std::string_view key;
    LegacyKind kind;
  } kLegacy[] = {
      {"normal", {structural::kNormal, quality::kNormale}},
      {"mariage", {structural::kMariage, quality::kNormale}},
      {"union-libre", {structural::kUnionLibre, quality::kNormale}},
      {"filiation", {structural::kFiliation, quality::kNormale}},
      {"divorce", {structural::kDivorce, quality::kNormale}},
      {"proche", {structural::kNormal, quality::kProche}},
      {"fusionnelle", {structural::kNormal, quality::kFusionnelle}},
      {"distante", {structural::kNormal, quality::kDistante}},
      {"rompue", {structural::kNormal, quality::kRompue}},
      {"conflictuelle", {structural::kNormal, quality::kConflictuelle}},
      {"fusionnelle-conflictuelle", {structural::kNormal, quality::kFusionnelleConflictuelle}},
  };
  // The match is exact and case-sensitive. For example "mariage" gives a marriage of normal
  // quality, while "proche" gives a normal structure with the close quality.
  if (relationType.is_string()) {
    for (const auto& entry : kLegacy) {
      if (entry.key == relationType.get_ref<const std::string&>()) return entry.kind;
    }
  }
  return {structural::kNormal, quality::kNormale};
}

Normalised<Node> normaliseNode(const Node& node) {
  if (node.type != kPersonType) return {node, false};
  // Read what the record really holds, the values of the wrong type included.
  const Json metadata = node.data.metadata ? toJson(*node.data.metadata) : Json::object();
  Normalised<Node> out{node, false};
  out.value.data.metadata = normalisedMetadata(metadata);
  out.value.data.extra.erase("metadata");  // a metadata that was not an object
  // Only data was edited above, so comparing it alone tells whether the node changed.
  out.changed = out.value.data != node.data;
  return out;
}

// A truthy structuralType marks the current form, which is repaired in place; any other edge is
// converted from its single relationType. The references taken below point into this local JSON
// copy, so they stay valid while the result is edited.
Normalised<Edge> normaliseEdge(const Edge& edge) {
  const Json data = toJson(edge.data);
  if (truthy(member(data, "structuralType"))) {
    const Json& direction = member(data, "direction");
    const Json& setting = member(data, "consanguinity");
    // A missing member is no fault in itself; only one that is present with a value outside the
    // set calls for repair.
    const bool badDirection = data.contains("direction") && !inSet(direction, kDirections);
    const bool badSetting = data.contains("consanguinity") && !inSet(setting, kConsanguinitySettings);
    bool derived = false;
    for (std::string_view field : kDerivedEdgeFields) derived = derived || data.contains(field);
    if (!badDirection && !badSetting && !derived) return {edge, false};

    // Once any repair is needed, both closed fields are written. An edge whose sole defect is a
    // stored "incest" member and that has no consanguinity loses the former and gains the
    // automatic setting.
    Normalised<Edge> out{edge, true};
    EdgeData& repaired = out.value.data;
    for (std::string_view field : kDerivedEdgeFields) repaired.extra.erase(std::string(field));
    // A value of the wrong type sits among the extra members, so it must be removed there, or the
    // edge would hold the same name twice once the typed field is set.
    repaired.extra.erase("direction");
    repaired.extra.erase("consanguinity");
    repaired.direction = inSet(direction, kDirections) ? direction.get<std::string>() : "";
    repaired.consanguinity =
        inSet(setting, kConsanguinitySettings) ? setting.get<std::string>() : std::string(consanguinity::kAuto);
    return out;
  }

  // The single relationship kind of older records.
  const LegacyKind kind = legacyRelationKind(member(data, "relationType"));
  // Built from nothing, unlike the branch above: apart from the members read below, the old data,
  // relationType included, is left behind.
  EdgeData converted;
  converted.structuralType = std::string(kind.structuralType);
  converted.emotionalType = std::string(kind.emotionalType);
  converted.direction = "";
  converted.consanguinity = std::string(consanguinity::kAuto);
  converted.eventLabel = textField(data, "eventLabel");
  converted.clinicalNotes = textField(data, "clinicalNotes");
  const Json& timeline = member(data, "timeline");
  // Missing, null or otherwise falsy becomes an empty list. An empty array is truthy and takes the
  // next branch if it was read as a list of events.
  if (!truthy(timeline)) {
    converted.timeline = std::vector<EdgeEvent>{};
  } else if (edge.data.timeline) {
    converted.timeline = edge.data.timeline;
  } else {
    converted.extra["timeline"] = timeline;  // kept as it was, though it is no list of events
  }
  Normalised<Edge> out{edge, true};
  out.value.data = std::move(converted);
  return out;
}

Normalised<std::vector<Node>> normaliseNodes(const std::vector<Node>& nodes) {
  Normalised<std::vector<Node>> out;
  out.value.reserve(nodes.size());
  for (const Node& node : nodes) {
    auto one = normaliseNode(node);
    // One changed element marks the whole list, and the flag is never cleared again.
    out.changed = out.changed || one.changed;
    out.value.push_back(std::move(one.value));
  }
  return out;
}

Normalised<std::vector<Edge>> normaliseEdges(const std::vector<Edge>& edges) {
  Normalised<std::vector<Edge>> out;
  out.value.reserve(edges.size());
  for (const Edge& edge : edges) {
    auto one = normaliseEdge(edge);
    out.changed = out.changed || one.changed;
    out.value.push_back(std::move(one.value));
  }
  return out;
}

// The changed flags are dropped here; a caller that needs them has to call the normalisers itself.
// Pruning works on the repaired lists, not on the stored ones.
Document documentForEditing(const DossierRecord& record) {
  auto edges = normaliseEdges(record.edges);
  auto nodes = normaliseNodes(record.nodes);
  PrunedLists pruned = pruneOrphanUnions(nodes.value, edges.value);
  Document document;
  document.nodes = std::move(pruned.nodes);
  document.edges = std::move(pruned.edges);
  document.nextId = record.nextId && *record.nextId > 0 ? *record.nextId : 2;
  document.ordreDisposition = record.ordreDisposition;
  return document;
}

}  // namespace geno::doc
