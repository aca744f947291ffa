/*
 * Turns a document's edges and household frames into drawable elements. LineDrawing builds a scene
 * and its decorations once; piece() then asks for an edge's strokes from the scene's current
 * positions, and drawEdge() dresses them with style, arrows, slashes and words. draw() chains the
 * pieces in painting order into two layers, strokes and words, so that the words can be kept apart
 * from the lines. moveNode() changes the scene that later calls read, which is why a piece fetched
 * before a move must be fetched again.
 */
#include "core/notation/canvas_pieces.h"

#include <algorithm>
#include <cmath>

#include "core/document/graph.h"
#include "core/layout/kinship.h"
#include "core/i18n/messages.h"
#include "core/notation/line_style.h"

namespace geno::notation {
namespace {

// A centred word with a white halo, as the lines' labels are written.
Text haloText(Point at, std::string text, double size, int weight, std::string_view fill) {
  Text t;
  t.at = at;
  t.text = std::move(text);
  t.size = size;
  t.weight = weight;
  t.anchor = Anchor::Middle;
  t.fill = std::string(fill);
  t.haloWidth = 3;
  return t;
}

Text labelText(Point at, std::string text) { return haloText(at, std::move(text), 11, 600, colour::kInk); }

Text incestWord(Point at) { return haloText(at, i18n::translate("notation.inceste"), 10.5, 700, colour::kAbuse); }

Point middle(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

constexpr LineKind kPaintingOrder[] = {LineKind::kEmotional, LineKind::kCouple, LineKind::kFiliation,
                                       LineKind::kSibling, LineKind::kTwin};

const std::vector<std::size_t> kNoEdges;

constexpr double kDetourLabelDrop = 14;  // baseline of a detoured line's label under its run
constexpr double kLabelLine = 13;
constexpr double kDetourReach = 9;  // a zigzag's swing of 7 and half its width

}  // namespace

Marker abuseArrowMarker() { return {std::string(kAbuseArrow), 5, std::string(colour::kAbuse)}; }

LineDrawing::LineDrawing(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, bool namesOnTwoLines)
    : edges_(edges), scene_(makeLineScene(nodes, edges, namesOnTwoLines)) {
  // Needs scene_ complete, and is the one place the decorations are computed. In the maps below,
  // try_emplace keeps the first node or edge of a duplicated id, and the keys are views into the
  // ids of the caller's lists.
  displays_ = decorateLines(scene_);
  nodeIndex_.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) nodeIndex_.try_emplace(nodes[i].id, i);
  edgeIndex_.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    edgeIndex_.try_emplace(edges[i].id, i);
    touching_[edges[i].source].push_back(i);
    // An edge from a node to itself is listed once, or its piece would be redrawn twice for one
    // move.
    if (edges[i].target != edges[i].source) touching_[edges[i].target].push_back(i);
  }
}

std::vector<std::size_t> LineDrawing::paintingOrder() const {
  std::vector<std::size_t> order;
  order.reserve(edges_.size());
  for (LineKind kind : kPaintingOrder) {
    for (std::size_t i = 0; i < edges_.size(); ++i) {
      if (scene_.edges[i].kind == kind && scene_.edges[i].hasEnds()) order.push_back(i);
    }
  }
  return order;
}

std::optional<LinePiece> LineDrawing::piece(std::size_t i) const {
  // The geometry is worked out afresh from the live scene, while displays_[i] still holds the
  // decoration chosen at construction. The strokes are moved into the skeleton last, since
  // drawEdge() reads them.
  std::vector<Polyline> strokes = lineStrokes(scene_, i, displays_[i], FiliationStyle::kStandalone);
  if (strokes.empty() || strokes.front().empty()) return std::nullopt;
  LinePiece piece;
  piece.edgeId = edges_[i].id;
  piece.kind = scene_.edges[i].kind;
  piece.line.attributes = {{"data-edge", edges_[i].id}};
  piece.decor.attributes = {{"data-edge-decor", edges_[i].id}};
  drawEdge(i, strokes, piece.line, piece.decor);
  piece.skeleton = std::move(strokes);
  return piece;
}

std::optional<std::size_t> LineDrawing::edgeIndex(std::string_view edgeId) const {
  const auto it = edgeIndex_.find(edgeId);
  if (it == edgeIndex_.end()) return std::nullopt;
  return it->second;
}

bool LineDrawing::moveNode(std::string_view nodeId, doc::Position position) {
  const auto it = nodeIndex_.find(nodeId);
  if (it == nodeIndex_.end()) return false;
  // Changes the scene's position and nothing else: the decorations stay, and pieces already handed
  // out keep their old geometry until the caller asks piece() again for the edges in
  // edgesTouching().
  scene_.nodes[it->second].position = position;
  return true;
}

const std::vector<std::size_t>& LineDrawing::edgesTouching(std::string_view nodeId) const {
  const auto it = touching_.find(nodeId);
  return it == touching_.end() ? kNoEdges : it->second;
}

std::optional<double> LineDrawing::draw(Group& lines, Group& decorations) const {
  std::optional<double> lowest;
  for (std::size_t i : paintingOrder()) {
    std::optional<LinePiece> p = piece(i);
    if (!p) continue;
    // More than two points means the line was taken under its row. With its run at y 100 it
    // reaches 100 + 9 = 109 without words, and 109 + 14 + 2 × 13 = 149 with them: room for two
    // lines of words is counted even when there is one. The decoration must be looked at here,
    // before it is moved out below.
    if ((p->kind == LineKind::kEmotional || p->kind == LineKind::kSibling) && p->skeleton.front().size() > 2) {
      const Polyline& route = p->skeleton.front();
      const std::size_t run = longestSegment(route);
      const double words = p->decor.children.empty() ? 0 : kDetourLabelDrop + 2 * kLabelLine;
      lowest = std::max(lowest.value_or(route[run].y), route[run].y + kDetourReach + words);
    }
    lines.children.push_back(element(std::move(p->line)));
    if (!p->decor.children.empty()) decorations.children.push_back(element(std::move(p->decor)));
  }
  return lowest;
}

void LineDrawing::drawEdge(std::size_t i, const std::vector<Polyline>& strokes, Group& line, Group& decor) const {
  const doc::Edge& edge = edges_[i];
  const QualityStyle style = lineStyle(edge.data);
  const ArrowEnds arrows = arrowEnds(style, doc::directionOf(edge.data));
  const std::string colour(teinteColour(style.teinte));
  const std::string label = lineLabelText(edge.data);
  const auto styled = [&](const Polyline& points, bool withArrows) {
    Path path = polyline(points, stroke(colour, style.width, style.dash));
    if (withArrows && arrows.start) path.markerStart = std::string(kAbuseArrow);
    if (withArrows && arrows.end) path.markerEnd = std::string(kAbuseArrow);
    return element(std::move(path));
  };
  switch (scene_.edges[i].kind) {
    case LineKind::kEmotional:
    case LineKind::kSibling: {
      const Polyline& route = strokes.front();
      for (Element& e : qualityOnRoute(route, style, arrows, std::string(kAbuseArrow)))
        line.children.push_back(std::move(e));
      // On a two-point route the longest segment is the whole line, so the same middle serves
      // direct and detoured lines.
      const std::size_t run = longestSegment(route);
      const Point mid = middle(route[run], route[run + 1]);
      // A direct line given a couple status still shows its slashes, at its middle.
      for (Element& e : coupleSlashes(mid, doc::structuralTypeOf(edge.data))) line.children.push_back(std::move(e));
      const bool incest = layout::hasMark(edge, "incest");
      if (route.size() == 2) {
        if (!label.empty()) decor.children.push_back(element(labelText({mid.x, mid.y - 8}, label)));
        if (incest) decor.children.push_back(element(incestWord({mid.x, mid.y + 15})));
        break;
      }
      // Taken under its row: above the run stand the names of the persons it
      // went round, so its words go under it.
      const double below = mid.y + kDetourLabelDrop;
      if (!label.empty()) decor.children.push_back(element(labelText({mid.x, below}, label)));
      if (incest) decor.children.push_back(element(incestWord({mid.x, label.empty() ? below : below + kLabelLine})));
      break;
    }
    case LineKind::kCouple: {
      for (const Polyline& s : strokes) line.children.push_back(styled(s, true));
      // The slashes and the label belong to the couple, not to each partner's line, so the line
      // that ends on the right side of the union point carries them and the others stop here.
      if (doc::textOf(edge.targetHandle) != doc::handle::kUnionRight) break;
      const EdgeDisplay& display = displays_[i];
      // Without a computed mark, the slashes and label fall back to the last point of the first
      // stroke.
      const Point mark = display.hasMarqueCouple ? display.marqueCouple : strokes.front().back();
      for (Element& e : coupleSlashes(mark, doc::structuralTypeOf(edge.data))) line.children.push_back(std::move(e));
      if (!label.empty()) coupleLabel(edge, mark, label, decor);
      break;
    }
    case LineKind::kFiliation: {
      line.children.push_back(styled(strokes.front(), true));
      const Polyline& route = strokes.front();
      // The label is centred over the segment between the second and third points, 8 above the
      // second; a shorter route has no such segment and its label is not drawn.
      if (!label.empty() && route.size() >= 3) {
        const double m = route[1].y;
        decor.children.push_back(element(labelText({(route[1].x + route[2].x) / 2, m - 8}, label)));
      }
      if (layout::hasMark(edge, "incest")) {
        const Point mid = middle(route.front(), route.back());
        decor.children.push_back(element(incestWord({mid.x, mid.y + 15})));
      }
      break;
    }
    case LineKind::kTwin: {
      for (const Polyline& s : strokes)
        line.children.push_back(element(polyline(s, stroke(std::string(colour::kInk), 2))));
      const Polyline& bracket = strokes.front();
      if (!label.empty() && bracket.size() == 3) {
        // Halfway between the bracket's middle point and the lower of its two ends (y grows
        // downwards). With the middle point at 100 and ends at 140 and 150 this gives 125, and the
        // label stands at 117.
        const double midHeight = (bracket[1].y + std::max(bracket[0].y, bracket[2].y)) / 2;
        decor.children.push_back(element(labelText({bracket[1].x, midHeight - 8}, label)));
      }
      break;
    }
  }
}

void LineDrawing::coupleLabel(const doc::Edge& edge, Point mark, const std::string& label, Group& decor) const {
  std::vector<std::string> lines{label};
  const std::vector<std::string> partners = doc::unionPartners(edges_, edge.target);
  const doc::Position* union_ = position(edge.target);
  const doc::Position* self = position(edge.source);
  if (partners.size() >= 2 && union_ && self) {
    const doc::Position* a = position(partners[0]);
    const doc::Position* b = position(partners[1]);
    // The label is wrapped when the union point lies at the drawing partner's own line height,
    // that is when the union's y is the partner's y + 34. The room is then the distance between
    // the first two partners less 60: partners at x 0 and 200 leave 140. In other layouts, or with
    // a partner missing, it stays on one line. The comparison is exact, so a slight shift in
    // height is enough to turn wrapping off.
    const bool standard = union_->y + 12 == self->y + 46;
    if (a && b && standard) lines = wrapCoupleLabel(label, std::abs(b->x - a->x) - 60);
  }
  // The last line stands 10 above the mark, the earlier ones 12 higher each.
  double y = mark.y - 10 - 12 * static_cast<double>(lines.size() - 1);
  for (const std::string& text : lines) {
    decor.children.push_back(element(labelText({mark.x, y}, text)));
    y += 12;
  }
}

// The live position: a moved node's, not the list's.
const doc::Position* LineDrawing::position(const std::string& nodeId) const {
  const auto it = nodeIndex_.find(nodeId);
  return it == nodeIndex_.end() ? nullptr : &scene_.nodes[it->second].position;
}

// The parts are added from back to front: halo, dashed outline, tab, then the text, which would
// otherwise be covered by the filled tab. Tab and text swap their colours together, so that the
// label stays readable when selected.
Element frameElement(const clinical::HouseholdFrame& frame, bool selected) {
  Group group;
  const double x = frame.position.x;
  const double y = frame.position.y;
  if (selected) {
    // A band of the frame's colour just outside the dashed border.
    Group halo;
    halo.opacity = 1.0 / 3;
    halo.children.push_back(element(Rect{x - 2, y - 2, frame.size.width + 4, frame.size.height + 4, 20,
                                         stroke(std::string(colour::kTeal), 2), {}, 1}));
    group.children.push_back(element(std::move(halo)));
  }
  group.children.push_back(element(
      Rect{x, y, frame.size.width, frame.size.height, 18, stroke(std::string(colour::kTeal), 2, {6, 5}), {}, 1}));
  const FrameTag tag = frameTag(frame);
  group.children.push_back(element(Rect{tag.x, tag.y, tag.width, tag.height, 0, {},
                                        std::string(selected ? colour::kTeal : colour::kWhite), 1}));
  Text text;
  text.at = {x + 14, y + 4};
  text.text = frame.label;
  text.size = 12;
  text.weight = 700;
  text.fill = std::string(selected ? colour::kWhite : colour::kTeal);
  group.children.push_back(element(std::move(text)));
  return element(std::move(group));
}

// The tab straddles the frame's top edge, from 8 above it to 9 below. Its width is the estimated
// text width with 15% to spare plus 8; the text starts 4 inside the tab's left side.
// frameElement() draws this same rectangle, so the area that takes the pointer matches what is
// seen.
FrameTag frameTag(const clinical::HouseholdFrame& frame) {
  return {frame.position.x + 10, frame.position.y - 8, estimatedTextWidth(frame.label, 12) * 1.15 + 8, 17};
}

}  // namespace geno::notation
