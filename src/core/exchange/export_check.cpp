#include "core/exchange/export_check.h"

#include <cmath>
#include <vector>

#include "core/base/utf16.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/exchange/genogram_file.h"
#include "core/i18n/messages.h"

namespace geno::exchange {
namespace {

constexpr double kMebibyte = 1024.0 * 1024.0;

// The member names leading to a value; array elements add nothing.
using Path = std::vector<std::string_view>;

bool pathIs(const Path& path, std::initializer_list<std::string_view> expected) {
  return path.size() == expected.size() && std::equal(path.begin(), path.end(), expected.begin());
}

// The longest a text may be at `path` of a node or an edge, as the import
// validation holds it (identity fields, dates, clinical keys, household and
// line label have their own limits; every other text the general one).
std::size_t limitAt(const Path& path, bool isEdge, bool isPerson, bool inClinicalList) {
  if (pathIs(path, {"id"})) return limits::kIdLength;
  if (isEdge) {
    if (pathIs(path, {"source"}) || pathIs(path, {"target"})) return limits::kIdLength;
    if (pathIs(path, {"data", "eventLabel"})) return limits::kEventLabel;
    return limits::kTextLength;
  }
  if (!isPerson) return limits::kTextLength;
  if (path.size() == 4 && pathIs(Path(path.begin(), path.begin() + 3), {"data", "metadata", "identity"})) {
    const std::string_view field = path[3];
    if (field == "firstName" || field == "lastName" || field == "gender" || field == "lifeSymbol" ||
        field == "manualAge")
      return limits::kIdentityField;
    if (field == "birthDate" || field == "deathDate") return limits::kDateField;
    if (field == "clinical" && inClinicalList) return limits::kClinicalKey;
  }
  if (pathIs(path, {"data", "metadata", "household"})) return limits::kHousehold;
  return limits::kTextLength;
}

struct LongText {
  std::string field;  // the last member name on its way
  std::size_t length = 0;
  std::size_t limit = 0;
};

// The first text of `value` longer than its limit. Stored records are never
// deeper than a file may be, so the recursion stays shallow.
std::optional<LongText> longText(const doc::Json& value, Path& path, bool isEdge, bool isPerson, bool inArray) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const std::size_t limit = limitAt(path, isEdge, isPerson, inArray);
    if (text.size() <= limit) return std::nullopt;  // never fewer bytes than code units
    const std::size_t length = utf16Length(text);
    if (length <= limit) return std::nullopt;
    return LongText{path.empty() ? std::string() : std::string(path.back()), length, limit};
  }
  if (value.is_array()) {
    for (const doc::Json& element : value) {
      if (auto found = longText(element, path, isEdge, isPerson, true)) return found;
    }
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      path.push_back(it.key());
      auto found = longText(it.value(), path, isEdge, isPerson, false);
      path.pop_back();
      if (found) return found;
    }
  }
  return std::nullopt;
}

// The field as the inspectors label it; a member no form shows keeps its
// stored name.
std::string fieldLabel(std::string_view field) {
  static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
      {"firstName", "fiche.membre.prenom"},   {"lastName", "fiche.membre.nom"},
      {"gender", "fiche.membre.genre"},       {"lifeSymbol", "fiche.membre.symbole"},
      {"manualAge", "fiche.membre.ageManuel"}, {"birthDate", "fiche.membre.naissance"},
      {"deathDate", "fiche.membre.deces"},    {"clinical", "fiche.membre.conditions"},
      {"household", "fiche.membre.foyer"},    {"clinicalNotes", "fiche.notes"},
      {"eventLabel", "limites.libelle"}, {"description", "fiche.chrono.descriptionChamp"},
  };
  for (const auto& [name, key] : kLabels) {
    if (name == field) return i18n::translate(key);
  }
  return "« " + std::string(field) + " »";
}

std::string personName(const doc::Node& node) {
  std::string name = doc::fullName(doc::identityOf(node));
  // A name past its own limit would fill the message: its beginning names it.
  if (utf16Length(name) > 60) name = std::string(utf16Prefix(name, 60)) + "…";
  return name;
}

std::string nodePlace(const doc::Node& node, std::size_t position) {
  const std::string name = doc::isPerson(node) ? personName(node) : std::string();
  return name.empty() ? i18n::translate("imports.ou.membre", {{"n", position + 1}}) : name;
}

// The name of a line's end: a person's own, or for a union the name of a
// partner other than `besides` (a couple line runs from a partner to the
// union, a filiation line from the union to the child).
std::string endName(const doc::Document& document, const std::string& id, const std::string& besides) {
  const doc::Node* node = doc::findNode(document.nodes, id);
  if (!node) return {};
  if (doc::isPerson(*node)) return personName(*node);
  for (const doc::Edge& edge : document.edges) {
    if (edge.target != id || !doc::isCoupleEdge(edge) || edge.source == besides) continue;
    const doc::Node* partner = doc::findNode(document.nodes, edge.source);
    if (partner && doc::isPerson(*partner)) return personName(*partner);
  }
  return {};
}

std::string edgePlace(const doc::Document& document, const doc::Edge& edge, std::size_t position) {
  const std::string a = endName(document, edge.source, edge.target);
  const std::string b = endName(document, edge.target, edge.source);
  if (a.empty() || b.empty()) return i18n::translate("imports.ou.relation", {{"n", position + 1}});
  return i18n::translate("limites.lien", {{"a", a}, {"b", b}});
}

std::string fieldMessage(const std::string& place, const LongText& found) {
  return i18n::translate("limites.champ", {{"qui", place},
                                           {"champ", fieldLabel(found.field)},
                                           {"n", found.length},
                                           {"max", found.limit}});
}

}  // namespace

std::optional<LimitBreach> firstLimitBreach(const doc::Document& document) {
  if (document.nodes.size() > limits::kNodes) {
    return LimitBreach{i18n::translate("limites.membres", {{"n", document.nodes.size()}, {"max", limits::kNodes}}),
                       std::nullopt, std::nullopt};
  }
  if (document.edges.size() > limits::kEdges) {
    return LimitBreach{i18n::translate("limites.relations", {{"n", document.edges.size()}, {"max", limits::kEdges}}),
                       std::nullopt, std::nullopt};
  }
  Path path;
  for (std::size_t i = 0; i < document.nodes.size(); ++i) {
    const doc::Node& node = document.nodes[i];
    if (auto found = longText(doc::toJson(node), path, false, doc::isPerson(node), false)) {
      return LimitBreach{fieldMessage(nodePlace(node, i), *found), node.id, std::nullopt};
    }
  }
  for (std::size_t i = 0; i < document.edges.size(); ++i) {
    const doc::Edge& edge = document.edges[i];
    if (auto found = longText(doc::toJson(edge), path, true, false, false)) {
      return LimitBreach{fieldMessage(edgePlace(document, edge, i), *found), std::nullopt, edge.id};
    }
  }
  return std::nullopt;
}

std::optional<LimitBreach> unreadableExport(const doc::Document& document, std::string_view exportText,
                                            std::uint64_t fileBytes) {
  if (auto breach = firstLimitBreach(document)) return breach;
  // The verdict import itself would give, on the very text: whatever the
  // named checks above do not cover is caught here.
  if (IncomingRecord incoming = readIncomingRecord(exportText); !incoming.record) {
    return LimitBreach{std::move(incoming.problem), std::nullopt, std::nullopt};
  }
  if (fileBytes > limits::kImportBytes) {
    const double mebibytes = std::ceil(static_cast<double>(fileBytes) / kMebibyte);
    return LimitBreach{i18n::translate("limites.taille", {{"taille", mebibytes},
                                                          {"max", static_cast<double>(limits::kImportBytes) / kMebibyte}}),
                       std::nullopt, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace geno::exchange
