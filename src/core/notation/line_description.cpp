/*
 * Puts the lines and people of a genogram into translated phrases that serve as accessible names.
 * For a line, describe sorts the edge into couple, filiation or direct and collects names through
 * LinePeople, and accessibleName makes a phrase of the result and adds the line's label. Naming
 * one line and naming all of them go through these same two functions and differ in how people are
 * looked up. personAccessibleName stands apart and reads nothing but the person's identity.
 */
#include "core/notation/line_description.h"

#include <unordered_map>

#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/notation/line_style.h"

namespace geno::notation {
namespace {

// Finds the people of lines: by scanning the lists for one line, or through
// maps built once when every line of a genogram is named (scanning then
// would cost the square of the number of lines).
class LinePeople {
 public:
  LinePeople(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, bool indexed)
      : nodes_(nodes), edges_(edges), indexed_(indexed) {
    if (!indexed) return;
    // The keys are views of the ids inside the node list, so that list must stay unchanged while
    // the maps are in use. If an id occurs twice, the first node is kept.
    for (const doc::Node& node : nodes) byId_.try_emplace(node.id, &node);
    for (const doc::Edge& edge : edges) {
      // A couple edge runs from partner to union, so grouping sources by target lists each union's
      // partners in edge order.
      if (doc::isCoupleEdge(edge)) partners_[edge.target].push_back(edge.source);
    }
  }

  // Gives no name when the id is unknown or belongs to something other than a person, such as a
  // union.
  std::optional<std::string> nameOf(const std::string& id) const {
    const doc::Node* node = find(id);
    if (!node || !doc::isPerson(*node)) return std::nullopt;
    return doc::personDisplayName(*node);
  }

  const doc::Node* find(const std::string& id) const {
    if (!indexed_) return doc::findNode(nodes_, id);
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  std::vector<std::string> partners(const std::string& unionId) const {
    if (!indexed_) return doc::unionPartners(edges_, unionId);
    const auto it = partners_.find(unionId);
    return it == partners_.end() ? std::vector<std::string>{} : it->second;
  }

 private:
  // The lists are held by reference and must outlive this object.
  const std::vector<doc::Node>& nodes_;
  const std::vector<doc::Edge>& edges_;
  bool indexed_;
  std::unordered_map<std::string_view, const doc::Node*> byId_;
  std::unordered_map<std::string, std::vector<std::string>> partners_;
};

// An id without a name is skipped, so the list can be shorter than the number of ends or partners.
void addName(std::vector<std::string>& names, const LinePeople& people, const std::string& id) {
  if (auto name = people.nameOf(id)) names.push_back(*name);
}

LineDescription describe(const doc::Edge& edge, const LinePeople& people) {
  LineDescription out;
  if (doc::isCoupleEdge(edge)) {
    out.kind = "couple";
    // Names the union's partners, not just the one this edge starts from, so all edges of one
    // couple are described alike.
    for (const std::string& partner : people.partners(edge.target)) addName(out.people, people, partner);
  } else if (doc::isFiliationEdge(edge)) {
    out.kind = "filiation";
    const doc::Node* source = people.find(edge.source);
    // A child's line may start from a union, which stands for its partners, or straight from a
    // single parent.
    if (source && doc::isUnion(*source)) {
      for (const std::string& partner : people.partners(edge.source)) addName(out.people, people, partner);
    } else {
      addName(out.people, people, edge.source);
    }
    out.child = people.nameOf(edge.target);
  } else {
    out.kind = "direct";
    addName(out.people, people, edge.source);
    addName(out.people, people, edge.target);
  }
  return out;
}

// Declared ahead because the public functions below use it before its definition. Unnamed
// namespaces in one source file are the same namespace, so both refer to one function.
std::string accessibleName(const doc::Edge& edge, const LinePeople& people);

}  // namespace

LineDescription describeLine(const doc::Edge& edge, const std::vector<doc::Node>& nodes,
                             const std::vector<doc::Edge>& edges) {
  // The temporary lookup lives until the call returns, and the description is returned by value,
  // so nothing points back into it.
  return describe(edge, LinePeople(nodes, edges, false));
}

std::string enumerateNames(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  std::string start;
  // Joins all names but the last, which the message attaches in the language's own way: for A, B
  // and C, "debut" is "A, B" and "dernier" is "C".
  for (std::size_t i = 0; i + 1 < names.size(); ++i) start += (i == 0 ? "" : ", ") + names[i];
  return i18n::translate("aria.liste.enumeration", {{"debut", start}, {"dernier", names.back()}});
}

std::string lineAccessibleName(const doc::Edge& edge, const std::vector<doc::Node>& nodes,
                               const std::vector<doc::Edge>& edges) {
  return accessibleName(edge, LinePeople(nodes, edges, false));
}

// The result has one name per edge, in the order of the edges, so callers can match them by index.
std::vector<std::string> lineAccessibleNames(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  const LinePeople people(nodes, edges, true);
  std::vector<std::string> names;
  names.reserve(edges.size());
  for (const doc::Edge& edge : edges) names.push_back(accessibleName(edge, people));
  return names;
}

namespace {

std::string accessibleName(const doc::Edge& edge, const LinePeople& people) {
  const LineDescription line = describe(edge, people);
  std::string phrase;
  if (line.kind == "couple") {
    // Counts the names found, not the partners: a couple with one partner who cannot be named
    // takes the solo phrase.
    if (line.people.size() >= 2) {
      phrase = i18n::translate("aria.lien.couple", {{"gens", enumerateNames(line.people)}});
    } else {
      const std::string who =
          line.people.empty() ? i18n::translate("aria.lien.personneInconnue") : line.people.front();
      phrase = i18n::translate("aria.lien.coupleSolo", {{"gens", who}});
    }
  } else if (line.kind == "filiation") {
    const std::string child = line.child.value_or(i18n::translate("aria.lien.enfantSansNom"));
    // Without a named parent, a different message speaks of the child alone.
    phrase = line.people.empty()
                 ? i18n::translate("aria.lien.filiationVers", {{"enfant", child}})
                 : i18n::translate("aria.lien.filiation", {{"enfant", child}, {"parents", enumerateNames(line.people)}});
  } else {
    phrase = i18n::translate("aria.lien.autre", {{"gens", enumerateNames(line.people)}});
  }
  const std::string label = lineLabelText(edge.data);
  return label.empty() ? phrase : i18n::translate("aria.lien.avecLibelle", {{"phrase", phrase}, {"libelle", label}});
}

}  // namespace

namespace {

// The word that follows "aria.personne.ne." and the like.
std::string_view genderWord(std::string_view gender) {
  if (gender == doc::gender::kHomme) return "homme";
  if (gender == doc::gender::kFemme) return "femme";
  if (gender == doc::gender::kNonBinaire) return "nonBinaire";
  return "inconnu";
}

}  // namespace

std::string personAccessibleName(const doc::Node& person) {
  const doc::Identity& identity = doc::identityOf(person);
  const std::string name = doc::fullName(identity);
  // Without a name, the gender and dates are left out as well.
  if (name.empty()) return i18n::translate("aria.personne.sansNom");
  std::vector<std::string> parts{name};
  const std::string_view word = genderWord(doc::textOf(identity.gender));
  // An unknown gender is not spoken, but its word still selects the messages for birth and death
  // below.
  if (word != "inconnu") parts.push_back(i18n::translate("aria.personne.genre." + std::string(word)));
  if (auto born = doc::spokenDate(doc::textOf(identity.birthDate))) {
    parts.push_back(i18n::translate("aria.personne.ne." + std::string(word)) + " " + *born);
  }
  // A death date is read out only for someone who counts as deceased.
  if (doc::countsAsDeceased(identity)) {
    if (auto died = doc::spokenDate(doc::textOf(identity.deathDate))) {
      parts.push_back(i18n::translate("aria.personne.decede." + std::string(word)) + " " + *died);
    }
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

}  // namespace geno::notation
