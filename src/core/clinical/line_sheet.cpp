/*
 * Works out, from one stored line and the node and edge lists around it, the values and control
 * flags an inspector shows, and writes nothing back. lineSheet fills its record from top to
 * bottom, and later fields rest on earlier ones: the kind flags and bothPersons decide what is
 * offered, and the resolved quality feeds the look-alikes, the affective pair and the direction
 * choice. shortcutPair needs only the edge and the lists, and lineSheet asks it for a pair once
 * look-alikes have been found.
 */
#include "core/clinical/line_sheet.h"

#include <array>
#include <string_view>

#include "core/document/graph.h"
#include "core/document/kinship_operations.h"
#include "core/notation/line_description.h"
#include "core/notation/line_style.h"

namespace geno::clinical {
namespace {

bool isPersonId(const std::vector<doc::Node>& nodes, std::string_view id) {
  const doc::Node* node = doc::findNode(nodes, id);
  return node && doc::isPerson(*node);
}

// An id that names no node and a node that is not a person both give an empty string, so a line's
// end at a union has no name.
std::string nameOf(const std::vector<doc::Node>& nodes, std::string_view id) {
  const doc::Node* node = doc::findNode(nodes, id);
  return node && doc::isPerson(*node) ? doc::personDisplayName(*node) : std::string();
}

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += separator;
    out += name;
  }
  return out;
}

// With two people the names are joined by a dash; one name stands alone, three or more are
// separated by commas, and none gives an empty title. A filiation whose child is known but whose
// parents are not starts at the arrow.
std::string titleLine(const notation::LineDescription& description) {
  if (description.kind == "filiation" && description.child) {
    if (description.people.empty()) return "→ " + *description.child;
    return joined(description.people, " & ") + " → " + *description.child;
  }
  return joined(description.people, description.people.size() == 2 ? " — " : ", ");
}

// A stored value the select offers, else the default it is shown as.
template <std::size_t N>
std::string offeredOr(const std::optional<std::string>& stored, const std::array<std::string_view, N>& offered,
                      std::string_view fallback) {
  // Both branches are views, and the chosen one is copied into the returned string, so the result
  // does not depend on the edge's lifetime.
  return std::string(stored && doc::isOneOf(*stored, offered) ? std::string_view(*stored) : fallback);
}

}  // namespace

std::optional<std::pair<std::string, std::string>> shortcutPair(const doc::Edge& edge,
                                                                const std::vector<doc::Node>& nodes,
                                                                const std::vector<doc::Edge>& edges) {
  if (doc::isCoupleEdge(edge)) {
    const std::vector<std::string> partners = doc::unionPartners(edges, edge.target);
    // The size test must come first: it guards the two index accesses after it.
    if (partners.size() != 2 || !isPersonId(nodes, partners[0]) || !isPersonId(nodes, partners[1]))
      return std::nullopt;
    return std::pair{partners[0], partners[1]};
  }
  if (doc::isFiliationEdge(edge)) {
    if (!isPersonId(nodes, edge.target)) return std::nullopt;
    const doc::Node* source = doc::findNode(nodes, edge.source);
    if (!source) return std::nullopt;
    // A person as source is the parent directly. A union as source is replaced below by its only
    // partner; with two partners there is no single parent to pair with the child, so no pair is
    // given.
    std::string parent = source->id;
    if (doc::isUnion(*source)) {
      const std::vector<std::string> partners = doc::unionPartners(edges, source->id);
      if (partners.size() != 1) return std::nullopt;
      parent = partners.front();
    }
    // Covers both routes: a source that is neither a union nor a person, and a partner id that
    // names no person.
    if (!isPersonId(nodes, parent)) return std::nullopt;
    return std::pair{parent, edge.target};
  }
  return std::nullopt;
}

LineSheet lineSheet(const doc::Edge& edge, const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  LineSheet sheet;
  const doc::EdgeData& data = edge.data;
  sheet.couple = doc::isCoupleEdge(edge);
  sheet.filiation = doc::isFiliationEdge(edge);
  sheet.twin = doc::isTwinType(doc::structuralTypeOf(data));
  sheet.bothPersons = isPersonId(nodes, edge.source) && isPersonId(nodes, edge.target);
  sheet.sourceName = nameOf(nodes, edge.source);
  sheet.targetName = nameOf(nodes, edge.target);
  sheet.title = titleLine(notation::describeLine(edge, nodes, edges));

  // A couple half without a type is a marriage; anything else unknown reads
  // as the plain line it is drawn as.
  sheet.structuralType = offeredOr(data.structuralType, doc::kStructuralTypes,
                                   sheet.couple && !data.structuralType ? doc::structural::kMariage
                                                                        : doc::structural::kNormal);
  if (sheet.couple) {
    // Stays unset when the union has no other half; the id is copied, so no pointer into the edge
    // list is kept.
    if (const doc::Edge* partner = doc::partnerEdge(edges, edge)) sheet.partnerEdgeId = partner->id;
    sheet.loneUnion = doc::unionPartners(edges, edge.target).size() < 2;
    sheet.breakupOffered = !sheet.loneUnion;
    const std::string_view stored = doc::structuralTypeOf(data);
    // Tests the stored type, not the list of offered ones, so a lone union already saved as
    // divorced is still reported although breakupOffered is false.
    sheet.breakupNotDrawn =
        sheet.loneUnion && (stored == doc::structural::kSeparation || stored == doc::structural::kDivorce);
  }

  sheet.showsFiliationKind = sheet.filiation;
  sheet.filiationKind = std::string(doc::filiationKindOf(data));

  sheet.showsConsanguinity = sheet.couple;
  sheet.consanguinity = std::string(doc::consanguinityOf(data));
  // The kinship is looked up by the union's id, which is the target of a couple edge. Other lines
  // keep the default value.
  if (sheet.couple) sheet.kinship = layout::coupleKinship(edge.target, nodes, edges);

  sheet.showsQuality = !sheet.twin;
  // An abuse quality stored on another line (an older record) stays visible,
  // so that it can be read and changed.
  const std::string_view storedQuality = doc::emotionalTypeOf(data);
  sheet.abuseOffered = sheet.bothPersons || doc::isAbuseQuality(storedQuality);
  sheet.quality = std::string(doc::isOneOf(storedQuality, doc::kQualities) || doc::isAbuseQuality(storedQuality)
                                  ? storedQuality
                                  : doc::quality::kNormale);
  if (sheet.showsQuality) {
    // Abuse qualities join the candidates only when they are offered, so a look-alike is sought
    // only among qualities that can be chosen on this line.
    std::vector<std::string_view> offered(doc::kQualities.begin(), doc::kQualities.end());
    if (sheet.abuseOffered) offered.insert(offered.end(), doc::kAbuseQualities.begin(), doc::kAbuseQualities.end());
    // The comparison runs on a copy carrying the resolved quality: an unknown stored quality is
    // compared as the normal one it is shown as, and the stored data stays unchanged.
    doc::EdgeData shown = data;
    shown.emotionalType = sheet.quality;
    sheet.lookAlikes = notation::lookAlikeQualities(shown, offered);
    if (!sheet.lookAlikes.empty()) {
      auto pair = shortcutPair(edge, nodes, edges);
      // The guard is asked about a link of normal structure with the quality shown; a pair it
      // objects to is left out.
      if (pair && !doc::transversalLinkGuard(pair->first, pair->second, edges, doc::structural::kNormal, sheet.quality))
        sheet.affectivePair = std::move(pair);
    }
  }
  // An abuse quality stored on a line without two persons keeps abuseOffered true but gets no
  // direction, since there are no two persons to point between.
  sheet.showsDirection = sheet.showsQuality && sheet.bothPersons && doc::isAbuseQuality(sheet.quality);
  sheet.direction = std::string(doc::directionOf(data));
  if (!sheet.couple) sheet.incest = layout::incestMark(edge, nodes, edges);

  const std::string_view type = doc::structuralTypeOf(data);
  sheet.showsPeriod = sheet.bothPersons && !sheet.couple && !doc::isSiblingOrTwinType(type);
  sheet.showsCoupleDates = sheet.couple;
  // Every type but these two takes the marriage key, including separation, divorce and a missing
  // type.
  sheet.unionDateKey = type == doc::structural::kUnionLibre    ? "fiche.lien.date.debut"
                       : type == doc::structural::kFiancailles ? "fiche.lien.date.fiancailles"
                                                               : "fiche.lien.date.mariage";
  sheet.lineLabel = notation::lineLabelText(data);
  sheet.showsLegacyLabel = sheet.couple && !doc::textOf(data.eventLabel).empty();
  sheet.showsLabel = !sheet.couple;
  return sheet;
}

}  // namespace geno::clinical
