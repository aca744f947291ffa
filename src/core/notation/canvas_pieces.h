#pragma once

// The drawing cut into the pieces an interactive view paints one by one: one
// piece per line (its strokes, and its labels and marks), one per household
// frame, one per person (person_symbol.h). The standalone drawing is put
// together from the same pieces, so a view that paints them shows exactly the
// exported picture.
//
// The decoration pass (staggers, couple marks, parallel offsets) runs once,
// when a LineDrawing is built. Moving a node afterwards keeps that decoration
// and recomputes only the geometry of the lines that touch the node: while a
// person is dragged, only its own lines change.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/clinical/households.h"
#include "core/document/model.h"
#include "core/notation/decoration.h"
#include "core/notation/drawing.h"
#include "core/notation/line_routes.h"

namespace geno::notation {

// The name of the arrowhead marker the abuse lines refer to.
inline constexpr std::string_view kAbuseArrow = "abuse-arrow";
// The marker itself, as the drawing (and any view painting its pieces) declares it.
Marker abuseArrowMarker();

struct LinePiece {
  std::string edgeId;
  LineKind kind = LineKind::kEmotional;
  Group line;   // the strokes, marked `data-edge`
  Group decor;  // labels and the incest word, marked `data-edge-decor`; may hold nothing
  // The skeleton the strokes follow, without quality rendering: what a
  // pointer may hit.
  std::vector<Polyline> skeleton;
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};

class LineDrawing {
 public:
  // `edges` carry their display marks (couple data harmonised, kinship
  // marks). The drawing keeps views into both lists: keep them alive and
  // unchanged while it is used.
  // `namesOnTwoLines`: as the canvas draws names (lines under a row keep
  // clear of a second name line).
  LineDrawing(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, bool namesOnTwoLines = false);

  // The indexes of the edges in painting order (emotional links, couples,
  // filiations, sibling bars, twins; list order within a kind), leaving out
  // the edges that draw nothing.
  std::vector<std::size_t> paintingOrder() const;
  // One edge's piece; nothing when it draws nothing (an end is missing).
  std::optional<LinePiece> piece(std::size_t edgeIndex) const;
  std::optional<std::size_t> edgeIndex(std::string_view edgeId) const;

  // A node's new position. Returns false when no node has that id.
  bool moveNode(std::string_view nodeId, doc::Position position);
  // The indexes of the edges with the node at one end, in edge order.
  const std::vector<std::size_t>& edgesTouching(std::string_view nodeId) const;

  // Every piece in painting order, as the two layers of the standalone
  // drawing. Returns how low the lines taken under their row reach with
  // their words (nothing when there are none): the only lines that may pass
  // below the persons' own extent.
  std::optional<double> draw(Group& lines, Group& decorations) const;

 private:
  void drawEdge(std::size_t i, const std::vector<Polyline>& strokes, Group& line, Group& decor) const;
  void coupleLabel(const doc::Edge& edge, Point mark, const std::string& label, Group& decor) const;
  const doc::Position* position(const std::string& nodeId) const;

  const std::vector<doc::Edge>& edges_;
  LineScene scene_;
  EdgeDisplays displays_;
  std::unordered_map<std::string_view, std::size_t> nodeIndex_;
  std::unordered_map<std::string_view, std::size_t> edgeIndex_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> touching_;
};

// A household frame: its dashed rounded outline and its label tab, in
// drawing coordinates. The frame of the household being managed wears a
// halo and its tab turns over (white on teal).
Element frameElement(const clinical::HouseholdFrame& frame, bool selected = false);

// The label tab, the one part of a frame that takes the pointer.
struct FrameTag {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
FrameTag frameTag(const clinical::HouseholdFrame& frame);

}  // namespace geno::notation
