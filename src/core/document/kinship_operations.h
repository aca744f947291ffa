#pragma once

// The operations that change the family structure: adding a relative,
// linking two persons, making a couple, attaching a child, drawing the
// half-sibling connectors. Each takes the current lists and a copy of the id
// counter and returns what to add and what to remove, with the counter as it
// stands after the ids it drew, or a refusal; it changes nothing itself. A
// refused operation draws no id.
//
// The guards are the same rules, asked before the user commits, so that a
// menu can disable a choice and say why.
//
// New nodes stand at (0, 0); the automatic layout places them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/graph.h"
#include "core/document/model.h"
#include "core/document/refusal.h"

namespace geno::doc {

// Relative kinds of the relation menus.
namespace relative {
inline constexpr std::string_view kPere = "pere";
inline constexpr std::string_view kMere = "mere";
inline constexpr std::string_view kFrere = "frere";
inline constexpr std::string_view kSoeur = "soeur";
inline constexpr std::string_view kDemiFrere = "demi-frere";
inline constexpr std::string_view kDemiSoeur = "demi-soeur";
inline constexpr std::string_view kConjoint = "conjoint";
inline constexpr std::string_view kEnfant = "enfant";
}  // namespace relative
inline constexpr std::array<std::string_view, 8> kRelativeKinds = {
    relative::kPere,      relative::kMere,      relative::kFrere,    relative::kSoeur,
    relative::kDemiFrere, relative::kDemiSoeur, relative::kConjoint, relative::kEnfant};

// "lien.type.pere" …
std::string relativeKindKey(std::string_view kind);
// "homme" or "femme" for the kinds that say it; empty for conjoint and enfant.
std::string_view imposedGender(std::string_view kind);

// The union choice that stands for a partner who is not in the genogram: a new
// union with the person as its only partner.
inline constexpr std::string_view kNewUnionChoice = "nouvelle-union";

// A person's parents: the partners of the union they come from, or the single
// parent; none without an origin.
std::vector<std::string> personParents(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                       std::string_view personId);
// Everyone who descends from the person through filiation.
std::vector<std::string> personDescendants(const std::vector<Edge>& edges, std::string_view personId);

// ---------------------------------------------------------------------------
// Add a relative

struct ChoiceOption {
  std::string id;
  std::string label;
};

// A question asked before adding: which parent is shared ("sharedParentId")
// or with whom the child is ("unionId").
struct RelativeQuestion {
  std::string field;
  std::string prompt;
  std::vector<ChoiceOption> options;
};

struct RelativeGuard {
  std::optional<Refusal> blocked;
  std::optional<RelativeQuestion> question;
};

RelativeGuard relativeGuard(std::string_view kind, std::string_view personId, const std::vector<Node>& nodes,
                            const std::vector<Edge>& edges);

struct RelativeFields {
  std::string firstName = {};
  std::string lastName = {};
  std::string gender = {};
  std::string birthDate = {};
  std::string lifeSymbol = {};
  std::optional<std::string> sharedParentId = {};
  std::optional<std::string> unionId = {};
};

// What an operation adds and removes. The caller appends the nodes and edges
// at the end of the document's lists, removes the edges, and stores the
// counter as the document's nextId.
struct StructureChange {
  std::vector<Node> newNodes;
  std::vector<Edge> newEdges;
  std::vector<std::string> removedEdgeIds;
  std::optional<std::string> newPersonId;
  IdCounter counter;
};

Outcome<StructureChange> addRelative(std::string_view kind, std::string_view personId, const RelativeFields& fields,
                                     const std::vector<Node>& nodes, const std::vector<Edge>& edges, IdCounter counter);

// ---------------------------------------------------------------------------
// Links between two persons

// Nothing when a link of that structural type (and, for "normal", that
// quality) may join the two persons.
std::optional<Refusal> transversalLinkGuard(std::string_view a, std::string_view b, const std::vector<Edge>& edges,
                                            std::string_view structuralType = structural::kNormal,
                                            std::optional<std::string_view> quality = std::nullopt);

// An emotional link ("normal", with the quality) or a twin edge ("jumeaux",
// "jumeaux-mono", always "normale"). `direction` is a's role for an abuse
// quality ("aToB": a acts on b); it is stored relative to the new edge's own
// source and target.
Outcome<StructureChange> linkPersons(std::string_view a, std::string_view b, std::string_view quality,
                                     const std::vector<Node>& nodes, const std::vector<Edge>& edges, IdCounter counter,
                                     std::string_view structuralType = structural::kNormal,
                                     std::string_view direction = {});

std::optional<Refusal> coupleGuard(std::string_view a, std::string_view b, const std::vector<Edge>& edges);
// A new union with a on its left and b on its right, "mariage".
Outcome<StructureChange> makeCouple(std::string_view a, std::string_view b, const std::vector<Node>& nodes,
                                    const std::vector<Edge>& edges, IdCounter counter);

std::optional<Refusal> attachGuard(std::string_view parentId, std::string_view childId, const std::vector<Node>& nodes,
                                   const std::vector<Edge>& edges);
// Detaches the child from its former parents and hangs it under the parent's
// union (the given one, the parent's only one, or a new one). The caller then
// prunes orphan unions.
Outcome<StructureChange> attachChild(std::string_view parentId, std::string_view childId,
                                     std::optional<std::string> unionId, const std::vector<Node>& nodes,
                                     const std::vector<Edge>& edges, IdCounter counter);

// ---------------------------------------------------------------------------
// Half-sibling connectors

struct KeptLine {
  std::string id;
  std::string motif;  // the fields that a connector could not carry, joined by ", "
};

struct HalfSiblingConnectors {
  std::vector<Edge> newEdges;
  std::vector<std::string> retirees;  // old sibling lines the connectors replace
  std::vector<KeptLine> conservees;   // old sibling lines kept because they carry data
  IdCounter counter;
};

// One "germain" connector per parent whose children come from different
// unions, from the leftmost to the rightmost of them.
HalfSiblingConnectors halfSiblingConnectors(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                            IdCounter counter);

// The data fields of an edge that hold something other than their default,
// as the connectors' motif writes them; an unknown field always counts.
std::vector<std::string> nonDefaultFields(const EdgeData& data);

}  // namespace geno::doc
