#pragma once

// The lines of a genogram as geometry: which kind each edge is drawn as, and
// the strokes (polylines) of its skeleton for given node positions. The
// drawing adds styles, qualities, marks and labels on top; the layout's
// crossing count reads the same strokes.
//
// A LineScene indexes the document once; the layout moves its positions and
// asks again for every candidate placement.

#include <string_view>
#include <vector>

#include "core/document/model.h"
#include "core/notation/geometry.h"

namespace geno::notation {

enum class LineKind { kCouple, kFiliation, kSibling, kTwin, kEmotional };

// Couple edges are recognised by their union attachment whatever their type;
// then "filiation", "germain", the twin types; everything else is an
// emotional link (drawn as "normal").
LineKind lineKind(const doc::Edge& edge);

struct SceneNode {
  std::string_view id;
  doc::Position position;
  bool isUnion = false;
  std::string_view gender;
  bool lifeSymbol = false;
  // How far a name on two lines (the interactive canvas) reaches below the
  // one-line name: lines routed under the row keep clear of it.
  double nameDrop = 0;
  PersonShape shape() const { return {position, gender, lifeSymbol}; }
};

struct SceneEdge {
  std::string_view id;
  int source = -1;  // node index, -1 when the id names no node
  int target = -1;
  LineKind kind = LineKind::kEmotional;
  std::string_view sourceHandle;
  std::string_view targetHandle;
  bool identicalTwins = false;  // "jumeaux-mono"
  bool consanguineous = false;  // from the edge's kinship mark (layout::withKinshipMarks)
  bool hasEnds() const { return source >= 0 && target >= 0; }
};

// Views into the given lists: keep them alive while the scene is used.
struct LineScene {
  std::vector<SceneNode> nodes;  // in node order
  std::vector<SceneEdge> edges;  // in edge order
};

// `namesOnTwoLines`: the persons' names are drawn as the canvas draws them.
LineScene makeLineScene(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                        bool namesOnTwoLines = false);

// Display-only values of one edge, computed by the decoration pass
// (decoration.h). Zero / absent: not set.
struct EdgeDisplay {
  double siblingStagger = 0;
  double filiationStagger = 0;
  double deportParallele = 0;
  bool hasMarqueCouple = false;
  Point marqueCouple;
  RowDetour detour;  // a line of one row routed under the symbols between its ends
};

// The strokes of one edge's skeleton: its route without quality rendering,
// marks or labels. Couple: one stroke (two when consanguineous) from the
// partner to the union point. Filiation: the drop to the child. Sibling and
// emotional: the straight segment between the handles' attach points, with
// its parallel offset, or, when the decoration gave it a detour and its ends
// still stand in one row, the route under the row. Twins: the bracket, then its crossbar. Nothing when an
// end is missing, or when a couple edge does not join a person to a union.
std::vector<Polyline> lineStrokes(const LineScene& scene, std::size_t edgeIndex, const EdgeDisplay& display,
                                  FiliationStyle style);

}  // namespace geno::notation
