#include "core/notation/line_description.h"

#include "core/base/whitespace.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/notation/line_style.h"

namespace geno::notation {
namespace {

std::optional<std::string> nameOf(const std::vector<doc::Node>& nodes, const std::string& id) {
  const doc::Node* node = doc::findNode(nodes, id);
  if (!node || !doc::isPerson(*node)) return std::nullopt;
  return doc::personDisplayName(*node);
}

void addName(std::vector<std::string>& names, const std::vector<doc::Node>& nodes, const std::string& id) {
  if (auto name = nameOf(nodes, id)) names.push_back(*name);
}

}  // namespace

LineDescription describeLine(const doc::Edge& edge, const std::vector<doc::Node>& nodes,
                             const std::vector<doc::Edge>& edges) {
  LineDescription out;
  if (doc::isCoupleEdge(edge)) {
    out.kind = "couple";
    for (const std::string& partner : doc::unionPartners(edges, edge.target)) addName(out.people, nodes, partner);
  } else if (doc::isFiliationEdge(edge)) {
    out.kind = "filiation";
    const doc::Node* source = doc::findNode(nodes, edge.source);
    if (source && doc::isUnion(*source)) {
      for (const std::string& partner : doc::unionPartners(edges, edge.source)) addName(out.people, nodes, partner);
    } else {
      addName(out.people, nodes, edge.source);
    }
    out.child = nameOf(nodes, edge.target);
  } else {
    out.kind = "direct";
    addName(out.people, nodes, edge.source);
    addName(out.people, nodes, edge.target);
  }
  return out;
}

std::string enumerateNames(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  std::string start;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) start += (i == 0 ? "" : ", ") + names[i];
  return i18n::translate("aria.liste.enumeration", {{"debut", start}, {"dernier", names.back()}});
}

std::string lineAccessibleName(const doc::Edge& edge, const std::vector<doc::Node>& nodes,
                               const std::vector<doc::Edge>& edges) {
  const LineDescription line = describeLine(edge, nodes, edges);
  std::string phrase;
  if (line.kind == "couple") {
    if (line.people.size() >= 2) {
      phrase = i18n::translate("aria.lien.couple", {{"gens", enumerateNames(line.people)}});
    } else {
      const std::string who =
          line.people.empty() ? i18n::translate("aria.lien.personneInconnue") : line.people.front();
      phrase = i18n::translate("aria.lien.coupleSolo", {{"gens", who}});
    }
  } else if (line.kind == "filiation") {
    const std::string child = line.child.value_or(i18n::translate("aria.lien.enfantSansNom"));
    phrase = line.people.empty()
                 ? i18n::translate("aria.lien.filiationVers", {{"enfant", child}})
                 : i18n::translate("aria.lien.filiation", {{"enfant", child}, {"parents", enumerateNames(line.people)}});
  } else {
    phrase = i18n::translate("aria.lien.autre", {{"gens", enumerateNames(line.people)}});
  }
  const std::string label = lineLabelText(edge.data);
  return label.empty() ? phrase : i18n::translate("aria.lien.avecLibelle", {{"phrase", phrase}, {"libelle", label}});
}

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
  const std::string joined = doc::textOf(identity.firstName) + " " + doc::textOf(identity.lastName);
  const std::string name(trimWhiteSpace(joined));
  if (name.empty()) return i18n::translate("aria.personne.sansNom");
  std::vector<std::string> parts{name};
  const std::string_view word = genderWord(doc::textOf(identity.gender));
  if (word != "inconnu") parts.push_back(i18n::translate("aria.personne.genre." + std::string(word)));
  if (auto born = doc::spokenDate(doc::textOf(identity.birthDate))) {
    parts.push_back(i18n::translate("aria.personne.ne." + std::string(word)) + " " + *born);
  }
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
