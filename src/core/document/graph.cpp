/*
 * Creates the records of the genogram and answers questions about them by scanning the node and
 * edge lists, with no index kept between calls. Couple edges run from a person to a union and are
 * told by their target handle, while filiation edges run to a child and are told by their
 * structural type; most queries rest on these two tests. Where several edges match, list order
 * decides. Pruning and reconciliation return new lists and leave their input alone. Couple data
 * sits on both edges of a union, so the last part compares the two halves and settles on one value
 * per field.
 */
#include "core/document/graph.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/base/whitespace.h"
#include "core/i18n/messages.h"

namespace geno::doc {

// The number is shared by all prefixes: after "node-7" the next edge is "edge-8", not "edge-7".
std::string IdCounter::take(std::string_view prefix) {
  std::string id = std::string(prefix) + "-" + std::to_string(value);
  ++value;
  return id;
}

std::string takeUnusedId(IdCounter& counter, std::string_view prefix, const std::vector<Node>& nodes,
                         const std::vector<Edge>& edges) {
  for (;;) {
    std::string id = counter.take(prefix);
    // Both lists are checked whatever the prefix, since ids must be unique across nodes and edges
    // together. With the counter at 5 and "node-5" taken, asking for a node gives "node-6" and
    // leaves the counter at 7. Numbers passed over are not reused. The loop ends because the lists
    // are finite and the counter only rises.
    const bool used = findNode(nodes, id) || findEdge(edges, id);
    if (!used) return id;
  }
}

Node makePersonNode(std::string id, const PersonFields& fields) {
  Node node;
  node.id = std::move(id);
  node.type = kPersonType;
  Identity identity;
  identity.firstName = fields.firstName;
  identity.lastName = fields.lastName;
  identity.birthDate = fields.birthDate;
  // The remaining fields are given explicit empty values instead of being left unset, so a new
  // person has a complete record.
  identity.deathDate = "";
  identity.manualAge = "";
  identity.gender = fields.gender;
  identity.genderHistory = "";
  identity.isDeceased = false;
  identity.lifeSymbol = fields.lifeSymbol;
  identity.clinical = std::vector<std::string>{};
  PersonMetadata metadata;
  metadata.identity = std::move(identity);
  metadata.isPatient = false;
  metadata.pinned = false;
  metadata.household = "";
  metadata.clinicalNotes = "";
  metadata.timeline = std::vector<PersonEvent>{};
  node.data.metadata = std::move(metadata);
  return node;
}

Node makeUnionNode(std::string id) {
  Node node;
  node.id = std::move(id);
  node.type = kUnionType;
  node.draggable = true;
  return node;
}

EdgeData defaultEdgeData(std::string_view structuralType) {
  EdgeData data;
  data.structuralType = std::string(structuralType);
  // The same value that a missing emotional type reads as. Consanguinity and the three dates are
  // left unset here, and coupleValue() supplies their defaults.
  data.emotionalType = std::string(quality::kNormale);
  data.direction = "";
  data.eventLabel = "";
  data.clinicalNotes = "";
  data.timeline = std::vector<EdgeEvent>{};
  return data;
}

Edge makeCoupleEdge(std::string id, std::string personId, std::string_view personHandle, std::string unionId,
                    std::string_view unionHandle) {
  Edge edge;
  edge.id = std::move(id);
  edge.source = std::move(personId);
  edge.sourceHandle = std::string(personHandle);
  edge.target = std::move(unionId);
  edge.targetHandle = std::string(unionHandle);
  edge.type = kEdgeType;
  // A marriage is also the default for this field, so during reconciliation an edge left at this
  // value yields to a partner edge that says something more specific.
  edge.data = defaultEdgeData(structural::kMariage);
  return edge;
}

Edge makeFiliationEdge(std::string id, std::string sourceId, std::string_view sourceHandle, std::string childId) {
  Edge edge;
  edge.id = std::move(id);
  edge.source = std::move(sourceId);
  edge.sourceHandle = std::string(sourceHandle);
  edge.target = std::move(childId);
  // Arriving at the child's top handle, not at a union handle, keeps this edge from being counted
  // as a couple edge.
  edge.targetHandle = std::string(handle::kTop);
  edge.type = kEdgeType;
  edge.data = defaultEdgeData(structural::kFiliation);
  return edge;
}

// Decided by the place of attachment and not by the structural type, so a couple that divorces or
// separates keeps its couple edges.
bool isCoupleEdge(const Edge& edge) {
  return edge.targetHandle == handle::kUnionLeft || edge.targetHandle == handle::kUnionRight;
}

bool isFiliationEdge(const Edge& edge) { return edge.data.structuralType == structural::kFiliation; }

// A linear search whose result points into the caller's vector: it must not be used after that
// vector grows or is destroyed.
const Node* findNode(const std::vector<Node>& nodes, std::string_view id) {
  const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.id == id; });
  return it == nodes.end() ? nullptr : &*it;
}

const Edge* findEdge(const std::vector<Edge>& edges, std::string_view id) {
  const auto it = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) { return e.id == id; });
  return it == edges.end() ? nullptr : &*it;
}

// If several filiation edges lead to one person, the earliest in the list is taken as the origin
// and the others are ignored.
const Edge* originEdge(const std::vector<Edge>& edges, std::string_view personId) {
  for (const Edge& edge : edges) {
    if (edge.target == personId && isFiliationEdge(edge)) return &edge;
  }
  return nullptr;
}

std::vector<std::string> unionPartners(const std::vector<Edge>& edges, std::string_view unionId) {
  std::vector<std::string> partners;
  for (const Edge& edge : edges) {
    if (edge.target == unionId && isCoupleEdge(edge)) partners.push_back(edge.source);
  }
  return partners;
}

// Only the source end is compared, which relies on couple edges always running from person to
// union.
std::vector<std::string> personUnions(const std::vector<Edge>& edges, std::string_view personId) {
  std::vector<std::string> unions;
  for (const Edge& edge : edges) {
    if (edge.source == personId && isCoupleEdge(edge)) unions.push_back(edge.target);
  }
  return unions;
}

std::optional<std::string> sharedUnion(const std::vector<Edge>& edges, std::string_view a, std::string_view b) {
  const std::vector<std::string> ofB = personUnions(edges, b);
  // The order of A's edges decides between several common unions. With A in u1 and u2 and B in u2
  // and u3, the answer is u2. Passing one person twice gives that person's first union.
  for (const std::string& u : personUnions(edges, a)) {
    if (std::find(ofB.begin(), ofB.end(), u) != ofB.end()) return u;
  }
  return std::nullopt;
}

bool sharesUnion(const std::vector<Edge>& edges, std::string_view a, std::string_view b) {
  return sharedUnion(edges, a, b).has_value();
}

const Edge* partnerEdge(const std::vector<Edge>& edges, const Edge& coupleEdge) {
  for (const Edge& edge : edges) {
    // The edge itself is excluded by id and not by address, so the caller may pass a copy. Null
    // when the union has only one couple edge.
    if (edge.id != coupleEdge.id && edge.target == coupleEdge.target && isCoupleEdge(edge)) return &edge;
  }
  return nullptr;
}

std::string fullName(std::string_view firstName, std::string_view lastName) {
  std::string joined(firstName);
  joined += ' ';
  joined += lastName;
  // The trim removes the joining space when one name is missing: an empty first name with
  // "Exemple" gives "Exemple", and two blank names give an empty string.
  return std::string(trimWhiteSpace(joined));
}

std::string fullName(const Identity& identity) { return fullName(textOf(identity.firstName), textOf(identity.lastName)); }

std::string personDisplayName(const Node& person) {
  std::string name = fullName(identityOf(person));
  return name.empty() ? i18n::translate("notation.sansNom") : name;
}

bool hasLifeSymbol(const Identity& identity) { return !textOf(identity.lifeSymbol).empty(); }

bool countsAsDeceased(const Identity& identity) {
  // An unset flag counts as alive. A life symbol outweighs the flag, so a loss marked as deceased
  // is still not counted here.
  return identity.isDeceased.value_or(false) && !hasLifeSymbol(identity);
}

bool isPerinatalLoss(std::string_view lifeSymbol) {
  // A pregnancy is left out on purpose of the test: it has a life symbol, yet it is not a loss.
  return lifeSymbol == life_symbol::kFausseCouche || lifeSymbol == life_symbol::kIvg ||
         lifeSymbol == life_symbol::kMortNe;
}

std::vector<std::string> canonicalClinical(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  // Walking the known conditions instead of the input yields the canonical order, drops unknown
  // values and collapses duplicates in one go.
  for (std::string_view known : kConditions) {
    if (std::find(values.begin(), values.end(), known) != values.end()) out.emplace_back(known);
  }
  return out;
}

std::vector<std::string> canonicalClinical(const Json& value) {
  if (!value.is_array()) return {};
  std::vector<std::string> texts;
  for (const Json& element : value) {
    // Elements that are not text are skipped without rejecting the rest of the list.
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return canonicalClinical(texts);
}

std::string normaliseEventType(const Json& value) {
  // The type test must stand first, because taking a string reference from any other kind of value
  // would throw. Unknown text and non-text both fall back to "autre".
  if (value.is_string() && isOneOf(value.get_ref<const std::string&>(), kEventTypes)) return value.get<std::string>();
  return std::string(event_type::kAutre);
}

PrunedLists pruneOrphanUnions(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  // The keys are views into the caller's lists, which stay unchanged during the call, so no id is
  // copied.
  std::unordered_map<std::string_view, int> coupleEdges;
  std::unordered_set<std::string_view> withChildren;
  for (const Edge& edge : edges) {
    if (isCoupleEdge(edge)) ++coupleEdges[edge.target];
    // The source may also be a single parent's id. That does no harm, as only union nodes are
    // tested against this set.
    if (isFiliationEdge(edge)) withChildren.insert(edge.source);
  }
  std::unordered_set<std::string_view> orphans;
  PrunedLists out;
  for (const Node& node : nodes) {
    // A child keeps its union even with a single partner or none; without a child, two couple
    // edges are needed. A childless union with one partner is therefore removed along with that
    // partner's edge. The lookup counts a union with no couple edge as zero.
    if (isUnion(node) && !withChildren.contains(node.id) && coupleEdges[node.id] < 2) {
      orphans.insert(node.id);
      out.removedNodeIds.push_back(node.id);
    }
  }
  if (orphans.empty()) {
    out.nodes = nodes;
    out.edges = edges;
    return out;
  }
  for (const Node& node : nodes) {
    if (!orphans.contains(node.id)) out.nodes.push_back(node);
  }
  for (const Edge& edge : edges) {
    // Either end is enough, so no remaining edge refers to a removed union.
    if (orphans.contains(edge.source) || orphans.contains(edge.target)) {
      out.removedEdgeIds.push_back(edge.id);
    } else {
      out.edges.push_back(edge);
    }
  }
  return out;
}

namespace {

// The member behind a couple field name, for const and mutable data alike.
template <typename Data>
auto coupleSlot(Data& data, std::string_view field) -> decltype(&data.structuralType) {
  if (field == "structuralType") return &data.structuralType;
  if (field == "emotionalType") return &data.emotionalType;
  if (field == "consanguinity") return &data.consanguinity;
  if (field == "eventLabel") return &data.eventLabel;
  if (field == "clinicalNotes") return &data.clinicalNotes;
  if (field == "dateUnion") return &data.dateUnion;
  if (field == "dateSeparation") return &data.dateSeparation;
  if (field == "dateDivorce") return &data.dateDivorce;
  return nullptr;
}

}  // namespace

std::string coupleValue(const EdgeData& data, std::string_view field) {
  for (const CoupleField& f : kCoupleFields) {
    if (f.name != field) continue;
    const std::optional<std::string>* slot = coupleSlot(data, field);
    // The pointer is used without a test because each name in kCoupleFields has a branch in
    // coupleSlot(). A field added to the table needs its branch there too, or this would
    // dereference null.
    return *slot ? **slot : std::string(f.fallback);
  }
  return {};
}

void setCoupleValue(EdgeData& data, std::string_view field, std::string value) {
  // An unknown field name is ignored and the data stays as it was.
  if (std::optional<std::string>* slot = coupleSlot(data, field)) *slot = std::move(value);
}

namespace {

// Every couple field on which the two couple edges of a union differ, in
// union then field order: `visit(left, right, unionId, field, leftValue,
// rightValue)` with the edges' positions. Nothing is copied for the unions
// whose halves agree, which is nearly all of them.
template <typename Visit>
void visitCoupleDifferences(const std::vector<Edge>& edges, Visit&& visit) {
  // Couple edges by union, in edge order.
  std::unordered_map<std::string_view, std::vector<std::size_t>> byUnion;
  // The map has no order of its own, so the unions are noted as they first appear. This keeps the
  // reported differences in the same order from one run to the next.
  std::vector<std::string_view> unionOrder;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!isCoupleEdge(edges[i])) continue;
    auto& list = byUnion[edges[i].target];
    if (list.empty()) unionOrder.push_back(edges[i].target);
    list.push_back(i);
  }
  for (std::string_view unionId : unionOrder) {
    const std::vector<std::size_t>& pair = byUnion[unionId];
    // Only a complete pair can be compared; a union with one couple edge, or with three, is passed
    // over.
    if (pair.size() != 2) continue;
    // The edge on "union-right" is the right one; when both stand on one side
    // (a damaged record), edge order decides.
    const bool firstIsRight =
        edges[pair[0]].targetHandle == handle::kUnionRight && edges[pair[1]].targetHandle != handle::kUnionRight;
    const std::size_t left = firstIsRight ? pair[1] : pair[0];
    const std::size_t right = firstIsRight ? pair[0] : pair[1];
    for (const CoupleField& field : kCoupleFields) {
      const std::optional<std::string>* leftSlot = coupleSlot(edges[left].data, field.name);
      const std::optional<std::string>* rightSlot = coupleSlot(edges[right].data, field.name);
      // A missing field is compared as its default, so an unset structural type on one edge and an
      // explicit "mariage" on the other do not count as a difference. The views point into the
      // edges, so the visitor must not change the list it is walking.
      const std::string_view leftValue = *leftSlot ? std::string_view(**leftSlot) : field.fallback;
      const std::string_view rightValue = *rightSlot ? std::string_view(**rightSlot) : field.fallback;
      if (leftValue != rightValue) visit(left, right, unionId, field, leftValue, rightValue);
    }
  }
}

CoupleDifference coupleDifference(const std::vector<Edge>& edges, std::size_t left, std::size_t right,
                                  std::string_view unionId, const CoupleField& field, std::string_view leftValue,
                                  std::string_view rightValue) {
  // The right value wins unless it is the default, so that real data is not lost to an untouched
  // field. With "1980-11-20" on the left and nothing on the right, the left date is kept; with
  // "2008" against "2009", the right one is.
  const std::string_view retained = rightValue == field.fallback ? leftValue : rightValue;
  return {std::string(unionId),     std::string(field.name), std::string(leftValue),
          std::string(rightValue),  std::string(retained),   edges[left].source,
          edges[right].source};
}

bool isDisagreement(const CoupleDifference& difference, const CoupleField& field) {
  // A default on either side means that only one half was filled in, which the retained value
  // settles without losing anything. When both say something, the left value is given up, and that
  // is worth reporting.
  return difference.left != field.fallback && difference.right != field.fallback;
}

}  // namespace

CoupleReconciliation reconcileCoupleData(const std::vector<Edge>& edges) {
  CoupleReconciliation out;
  out.edges = edges;
  // Walks the original edges while writing into the copy, because the values handed to the visitor
  // are views into the list being read. The copy has the same order, so the positions are valid in
  // both.
  visitCoupleDifferences(edges, [&](std::size_t left, std::size_t right, std::string_view unionId,
                                    const CoupleField& field, std::string_view leftValue,
                                    std::string_view rightValue) {
    CoupleDifference difference = coupleDifference(edges, left, right, unionId, field, leftValue, rightValue);
    setCoupleValue(out.edges[left].data, field.name, difference.retained);
    setCoupleValue(out.edges[right].data, field.name, difference.retained);
    // Copied into the disagreements before the next line moves it away, so a disagreement appears
    // in both lists.
    if (isDisagreement(difference, field)) out.disagreements.push_back(difference);
    out.differences.push_back(std::move(difference));
  });
  return out;
}

std::vector<CoupleDifference> coupleDisagreements(const std::vector<Edge>& edges) {
  std::vector<CoupleDifference> out;
  // Uses the same walk and the same test as the reconciliation, so both report identical
  // disagreements in the same order.
  visitCoupleDifferences(edges, [&](std::size_t left, std::size_t right, std::string_view unionId,
                                    const CoupleField& field, std::string_view leftValue,
                                    std::string_view rightValue) {
    CoupleDifference difference = coupleDifference(edges, left, right, unionId, field, leftValue, rightValue);
    if (isDisagreement(difference, field)) out.push_back(std::move(difference));
  });
  return out;
}

}  // namespace geno::doc
