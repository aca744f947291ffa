/*
 * Turns a document's nodes and edges into a scene addressed by index, then computes the strokes of
 * one edge of that scene at a time. makeLineScene resolves the ids at both ends of an edge to node
 * indices and copies what the routes depend on, such as shape, union flag and handles. lineStrokes
 * then works from the scene and the display values alone, so a caller can move scene positions
 * between calls without building the scene again. Edges that cannot be drawn stay in the scene and
 * give an empty list, which keeps edge indices aligned with the document.
 */
#include "core/notation/line_routes.h"

#include <string>
#include <unordered_map>

#include "core/document/graph.h"
#include "core/layout/kinship.h"
#include "core/notation/person_symbol.h"

namespace geno::notation {

LineKind lineKind(const doc::Edge& edge) {
  if (doc::isCoupleEdge(edge)) return LineKind::kCouple;
  const std::string_view type = doc::structuralTypeOf(edge.data);
  if (type == doc::structural::kFiliation) return LineKind::kFiliation;
  if (type == doc::structural::kGermain) return LineKind::kSibling;
  if (doc::isTwinType(type)) return LineKind::kTwin;
  return LineKind::kEmotional;
}

LineScene makeLineScene(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                        bool namesOnTwoLines) {
  LineScene scene;
  scene.nodes.reserve(nodes.size());
  std::unordered_map<std::string_view, int> index;
  index.reserve(nodes.size());
  for (const doc::Node& node : nodes) {
    // The index is the slot this node is about to take, so it must be read before the push_back
    // below. With duplicate ids try_emplace keeps the first node, and edges naming that id attach
    // to it; the later node still gets its own slot.
    index.try_emplace(node.id, static_cast<int>(scene.nodes.size()));
    SceneNode sceneNode;
    sceneNode.id = node.id;
    sceneNode.position = node.position;
    sceneNode.isUnion = doc::isUnion(node);
    // A union has no symbol or name, so it keeps the defaults for gender, life symbol and name
    // drop.
    if (!sceneNode.isUnion) {
      const PersonShape shape = personShape(node);
      sceneNode.gender = shape.gender;
      sceneNode.lifeSymbol = shape.lifeSymbol;
      if (namesOnTwoLines) sceneNode.nameDrop = nameDrop(doc::identityOf(node), true);
    }
    scene.nodes.push_back(sceneNode);
  }
  const auto find = [&](const std::string& id) {
    const auto it = index.find(id);
    return it == index.end() ? -1 : it->second;
  };
  scene.edges.reserve(edges.size());
  for (const doc::Edge& edge : edges) {
    SceneEdge sceneEdge;
    sceneEdge.id = edge.id;
    sceneEdge.source = find(edge.source);
    sceneEdge.target = find(edge.target);
    sceneEdge.kind = lineKind(edge);
    // The handles are stored as views, so textOf has to return a reference to lasting storage, not
    // a temporary.
    sceneEdge.sourceHandle = doc::textOf(edge.sourceHandle);
    sceneEdge.targetHandle = doc::textOf(edge.targetHandle);
    sceneEdge.identicalTwins = doc::structuralTypeOf(edge.data) == doc::structural::kJumeauxMono;
    sceneEdge.consanguineous = layout::hasMark(edge, "consanguineous");
    scene.edges.push_back(sceneEdge);
  }
  return scene;
}

std::vector<Polyline> lineStrokes(const LineScene& scene, std::size_t edgeIndex, const EdgeDisplay& display,
                                  FiliationStyle style) {
  const SceneEdge& edge = scene.edges[edgeIndex];
  // Must come before the casts: an index of -1 cast to std::size_t would read far outside the node
  // list.
  if (!edge.hasEnds()) return {};
  const SceneNode& source = scene.nodes[static_cast<std::size_t>(edge.source)];
  const SceneNode& target = scene.nodes[static_cast<std::size_t>(edge.target)];
  namespace h = doc::handle;
  switch (edge.kind) {
    case LineKind::kCouple:
      // Direction counts here: the partner is the source and the union the target. An edge stored
      // the other way round draws nothing.
      if (source.isUnion || !target.isUnion) return {};
      return coupleRoutes(source.shape(), unionPoint(target.position), edge.consanguineous);
    case LineKind::kFiliation: {
      if (target.isUnion) return {};
      // With a union as source the drop starts at the union point and takes the stagger; with a
      // single parent it starts under the symbol and the stagger is 0.
      const Point start = source.isUnion ? unionPoint(source.position) : bottomAttach(source.shape());
      return {filiationRoute(start, topAttach(target.shape()), source.isUnion ? display.filiationStagger : 0, style)};
    }
    case LineKind::kTwin: {
      if (source.isUnion || target.isUnion) return {};
      TwinBracket bracket = twinBracket(handleAttach(source.shape(), edge.sourceHandle, h::kTop, 0),
                                        handleAttach(target.shape(), edge.targetHandle, h::kTop, 0),
                                        edge.identicalTwins);
      std::vector<Polyline> strokes{std::move(bracket.path)};
      if (bracket.crossbar) strokes.push_back(std::move(*bracket.crossbar));
      return strokes;
    }
    case LineKind::kSibling:
    case LineKind::kEmotional: {
      if (source.isUnion || target.isUnion) return {};
      const double stagger = edge.kind == LineKind::kSibling ? display.siblingStagger : 0;
      // The detour wins over the stored handles and the parallel offset. The ends are tested again
      // on current positions because the scene may have moved since the detour was set.
      if (display.detour.depth > 0 && detourableEnds(source.position, target.position))
        return {rowDetourRoute(source.shape(), target.shape(), stagger, display.detour)};
      std::string_view sourceSide = edge.sourceHandle;
      std::string_view targetSide = edge.targetHandle;
      // The sides a link was drawn between may face away from each other once
      // the persons have moved (the layout may set them the other way round):
      // the line would then cross both symbols, which hide its ends and their
      // arrowheads. Each end takes the side facing the other person.
      const auto isSide = [](std::string_view side) { return side == h::kLeft || side == h::kRight; };
      // Sibling lines keep their stored sides, and so do persons at the same x, where neither side
      // faces the other. For a source at x 100 and a target at x 40, the source end becomes left
      // and the target end right.
      if (edge.kind == LineKind::kEmotional && isSide(sourceSide) && isSide(targetSide) &&
          source.position.x != target.position.x) {
        const bool targetOnTheLeft = target.position.x < source.position.x;
        sourceSide = targetOnTheLeft ? h::kLeft : h::kRight;
        targetSide = targetOnTheLeft ? h::kRight : h::kLeft;
      }
      const Point a = handleAttach(source.shape(), sourceSide, h::kRight, stagger);
      const Point b = handleAttach(target.shape(), targetSide, h::kLeft, stagger);
      return {straightLine(a, b, display.deportParallele)};
    }
  }
  return {};
}

}  // namespace geno::notation
