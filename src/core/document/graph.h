#pragma once

// The shared reading of the genogram graph: constructors of new records,
// who a union's partners are, where a person comes from, what counts as
// deceased, the pruning of empty unions and the couple data that both couple
// edges of a union carry. Pure functions over the document's lists; queries
// go through the edges in list order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/model.h"

namespace geno::doc {

// ---------------------------------------------------------------------------
// Identifiers

inline constexpr std::string_view kPersonIdPrefix = "node";
inline constexpr std::string_view kUnionIdPrefix = "union";
inline constexpr std::string_view kEdgeIdPrefix = "edge";
inline constexpr std::string_view kFirstPatientId = "patient";

// The document's one id counter. An operation gets a copy, draws its ids in
// the order it creates records, and hands it back; the caller stores it as
// `nextId` only when it applies the result.
struct IdCounter {
  std::int64_t value = 2;
  // "node-7", then the counter is 8.
  std::string take(std::string_view prefix);
};

// Like IdCounter::take, but passes over numbers whose id a node or an edge
// already holds: a file may carry a counter lower than its own ids, and two
// records with one id would break the document.
std::string takeUnusedId(IdCounter& counter, std::string_view prefix, const std::vector<Node>& nodes,
                         const std::vector<Edge>& edges);

// ---------------------------------------------------------------------------
// New records

struct PersonFields {
  std::string firstName = {};
  std::string lastName = {};
  std::string gender = {};
  std::string birthDate = {};
  std::string lifeSymbol = {};
};

// A person at (0, 0) with complete metadata: the given identity, every other
// field empty or false.
Node makePersonNode(std::string id, const PersonFields& fields);
// A union at (0, 0), empty data, draggable.
Node makeUnionNode(std::string id);
// The structural type, quality "normale", empty direction, label, notes and
// timeline.
EdgeData defaultEdgeData(std::string_view structuralType);
// Person → union, "mariage".
Edge makeCoupleEdge(std::string id, std::string personId, std::string_view personHandle, std::string unionId,
                    std::string_view unionHandle);
// Union (or single parent) → child's "top", "filiation".
Edge makeFiliationEdge(std::string id, std::string sourceId, std::string_view sourceHandle, std::string childId);

// ---------------------------------------------------------------------------
// Queries

// Target attachment "union-left" or "union-right", whatever the structural type.
bool isCoupleEdge(const Edge& edge);
// Structural type "filiation".
bool isFiliationEdge(const Edge& edge);

const Node* findNode(const std::vector<Node>& nodes, std::string_view id);
const Edge* findEdge(const std::vector<Edge>& edges, std::string_view id);

// The first filiation edge whose target is the person, or none.
const Edge* originEdge(const std::vector<Edge>& edges, std::string_view personId);
// Sources of the couple edges that point to the union.
std::vector<std::string> unionPartners(const std::vector<Edge>& edges, std::string_view unionId);
// Targets of the couple edges that leave the person.
std::vector<std::string> personUnions(const std::vector<Edge>& edges, std::string_view personId);
// Whether the two persons are partners of one same union.
bool sharesUnion(const std::vector<Edge>& edges, std::string_view a, std::string_view b);
// The first union to which both persons have a couple edge.
std::optional<std::string> sharedUnion(const std::vector<Edge>& edges, std::string_view a, std::string_view b);
// The other couple edge of the same union: the first other edge with the same
// target whose target attachment is a couple attachment.
const Edge* partnerEdge(const std::vector<Edge>& edges, const Edge& coupleEdge);

// First and last name joined by a space and trimmed; empty when both are blank.
std::string fullName(std::string_view firstName, std::string_view lastName);
std::string fullName(const Identity& identity);
// The full name, or the text of notation.sansNom.
std::string personDisplayName(const Node& person);

bool hasLifeSymbol(const Identity& identity);
// Marked deceased and without a life symbol.
bool countsAsDeceased(const Identity& identity);
// "fausse-couche", "ivg", "mort-ne".
bool isPerinatalLoss(std::string_view lifeSymbol);

// The known conditions a list holds, in canonical order and each once; an
// empty list for anything that is not a list.
std::vector<std::string> canonicalClinical(const Json& value);
std::vector<std::string> canonicalClinical(const std::vector<std::string>& values);
// The value when it is one of the nine categories, else "autre".
std::string normaliseEventType(const Json& value);

// ---------------------------------------------------------------------------
// Orphan unions

struct PrunedLists {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<std::string> removedNodeIds;  // empty: the lists came back unchanged
  std::vector<std::string> removedEdgeIds;
  bool changed() const { return !removedNodeIds.empty(); }
};

// Removes the unions that have no child and fewer than two couple edges, with
// every edge that touches them. One pass: a union that becomes an orphan only
// once these are gone stays until the next run.
PrunedLists pruneOrphanUnions(const std::vector<Node>& nodes, const std::vector<Edge>& edges);

// ---------------------------------------------------------------------------
// Couple data

// The couple fields in their order, with the value a missing field reads as.
struct CoupleField {
  std::string_view name;
  std::string_view fallback;
};
inline constexpr std::array<CoupleField, 8> kCoupleFields = {{
    {"structuralType", "mariage"},
    {"emotionalType", "normale"},
    {"consanguinity", "auto"},
    {"eventLabel", ""},
    {"clinicalNotes", ""},
    {"dateUnion", ""},
    {"dateSeparation", ""},
    {"dateDivorce", ""},
}};

// The couple value of one field as an edge reads it.
std::string coupleValue(const EdgeData& data, std::string_view field);
// Writes one couple field onto edge data.
void setCoupleValue(EdgeData& data, std::string_view field, std::string value);

// One couple field on which the two couple edges of a union differ.
struct CoupleDifference {
  std::string unionId;
  std::string field;
  std::string left;      // on the "union-left" edge
  std::string right;     // on the "union-right" edge
  std::string retained;  // the right one, unless it is the default
  std::string leftPartnerId;
  std::string rightPartnerId;
  friend bool operator==(const CoupleDifference&, const CoupleDifference&) = default;
};

struct CoupleReconciliation {
  std::vector<Edge> edges;  // the retained values written onto both couple edges
  std::vector<CoupleDifference> differences;
  // The differences where neither value is the default: the analysis reports them.
  std::vector<CoupleDifference> disagreements;
};

// For each union with exactly two couple edges: the fields on which they
// differ and the value kept for each.
CoupleReconciliation reconcileCoupleData(const std::vector<Edge>& edges);
// Its disagreements alone, without copying the edges.
std::vector<CoupleDifference> coupleDisagreements(const std::vector<Edge>& edges);

}  // namespace geno::doc
