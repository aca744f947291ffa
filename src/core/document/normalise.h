#pragma once

// Repair of nodes and edges as they are read: records stored by earlier
// versions, files imported into a dossier or restored as a new one. Every
// person gets the complete metadata shape with fields of the right kind;
// edges of the single-kind era get their structural type and quality; the two
// closed value sets of edges are repaired, and the fields that only the
// display computes are removed.
//
// Both normalisers are pure functions of one node or one edge. They say
// whether they changed anything, so that a caller can keep a record's stored
// form when nothing needed repair.
//
// Values of the wrong type: a text field that holds a number reads as the
// number's decimal text, `true` as "true"; a list or an object in a text field
// reads as empty text, since it carries no text to show.

#include <vector>

#include "core/document/model.h"

namespace geno::doc {

template <typename T>
struct Normalised {
  T value;
  bool changed = false;
};

// Nodes of any type other than "genogram" come back unchanged.
Normalised<Node> normaliseNode(const Node& node);
// An edge that needs no repair comes back unchanged.
Normalised<Edge> normaliseEdge(const Edge& edge);

// Element by element, in list order.
Normalised<std::vector<Node>> normaliseNodes(const std::vector<Node>& nodes);
Normalised<std::vector<Edge>> normaliseEdges(const std::vector<Edge>& edges);

// The edge fields the display derives from the whole document; never stored.
inline constexpr std::array<std::string_view, 8> kDerivedEdgeFields = {
    "consanguineous", "consanguinityDegree", "incest",       "incestDegree",
    "siblingStagger", "filiationStagger",    "marqueCouple", "deportParallele"};

// The structural type and quality that a single relationship kind of an older
// record stands for; "normal" / "normale" for any other value.
struct LegacyKind {
  std::string_view structuralType;
  std::string_view emotionalType;
};
LegacyKind legacyRelationKind(const Json& relationType);

// Opening a dossier: edges, then nodes, through the normalisers, then the
// orphan unions pruned; the counter as stored, or 2 when it is missing or not
// positive; the remembered order as stored.
Document documentForEditing(const DossierRecord& record);

}  // namespace geno::doc
