// Lines between two persons of one row are taken under the row when someone
// stands between their ends, in the drawing every back end paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document/graph.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/decoration.h"
#include "core/notation/geometry.h"
#include "core/notation/person_symbol.h"

namespace geno::notation {
namespace {

struct Box {
  double left, top, right, bottom;
};

// Whether the segment a → b enters the inside of the box, sampled finely
// enough for boxes of 60 (an independent check, not the code's own test).
bool entersBox(Point a, Point b, Box box) {
  constexpr int kSamples = 400;
  for (int i = 0; i <= kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    const double x = a.x + (b.x - a.x) * t;
    const double y = a.y + (b.y - a.y) * t;
    if (box.left < x && x < box.right && box.top < y && y < box.bottom) return true;
  }
  return false;
}

// Every straight piece of the line's drawing: polylines' segments, and the
// chords of curves (the bridge).
std::vector<std::pair<Point, Point>> drawnSegments(const Group& group) {
  std::vector<std::pair<Point, Point>> out;
  for (const Element& e : group.children) {
    const Path* path = std::get_if<Path>(&e.shape);
    if (!path) continue;
    for (std::size_t i = 1; i < path->steps.size(); ++i) out.emplace_back(path->steps[i - 1].to, path->steps[i].to);
  }
  return out;
}

std::vector<const Path*> paths(const Group& group) {
  std::vector<const Path*> out;
  for (const Element& e : group.children) {
    if (const Path* path = std::get_if<Path>(&e.shape)) out.push_back(path);
  }
  return out;
}

struct Family {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  void person(const std::string& id, double x, std::string_view gender = doc::gender::kHomme) {
    doc::PersonFields fields;
    fields.gender = std::string(gender);
    nodes.push_back(doc::makePersonNode(id, fields));
    nodes.back().position = {x, 0};
  }
  void link(const std::string& a, const std::string& b, std::string_view type, std::string_view quality,
            std::string_view direction = "") {
    doc::Edge edge = doc::makeCoupleEdge("e" + std::to_string(edges.size()), a, doc::handle::kRight, b,
                                         doc::handle::kLeft);
    edge.data = doc::defaultEdgeData(type);
    edge.data.emotionalType = std::string(quality);
    if (!direction.empty()) edge.data.direction = std::string(direction);
    edges.push_back(std::move(edge));
  }
};

TEST(RowDetour, GoesUnderThePersonsBetweenItsEndsKeepingItsNotation) {
  struct Case {
    std::string_view type;
    std::string_view quality;
    std::string_view direction;
    int arrowsAtStart;
    int arrowsAtEnd;
  };
  const Case cases[] = {
      {doc::structural::kNormal, "distante", "", 0, 0},
      {doc::structural::kGermain, "normale", "", 0, 0},
      {doc::structural::kNormal, "violence-physique", "aToB", 0, 1},       // zigzag alone
      {doc::structural::kNormal, "violence-psychologique", "mutuelle", 1, 1},  // dashed
      {doc::structural::kNormal, "negligence", "bToA", 1, 0},
      {doc::structural::kNormal, "fusionnelle", "", 0, 0},                 // three strokes
      {doc::structural::kNormal, "rompue-reparee", "", 0, 0},              // cut and bridge
      {doc::structural::kNormal, "distante-conflictuelle", "", 0, 0},      // dashed under a zigzag
  };
  for (const Case& c : cases) {
    for (const bool between : {true, false}) {
      SCOPED_TRACE(std::string(c.type) + " " + std::string(c.quality) + (between ? " with B" : " without B"));
      Family family;
      family.person("a", 0);
      if (between) family.person("b", 130, doc::gender::kFemme);
      family.person("c", 260, doc::gender::kFemme);
      family.link("a", "c", c.type, c.quality, c.direction);
      const LineDrawing drawing(family.nodes, family.edges);
      const std::optional<LinePiece> piece = drawing.piece(0);
      ASSERT_TRUE(piece);
      ASSERT_EQ(piece->skeleton.size(), 1u);
      const Polyline& route = piece->skeleton.front();
      // Out of A's right side and into C's left side, as the straight line.
      EXPECT_EQ(route.front(), (Point{55, 46}));
      EXPECT_EQ(route.back(), (Point{260 + 30 - 19.21, 46}));
      if (!between) {
        EXPECT_EQ(route.size(), 2u);
        continue;
      }
      EXPECT_GT(route.size(), 2u);
      for (const auto& [a, b] : drawnSegments(piece->line)) {
        EXPECT_FALSE(entersBox(a, b, {130, 0, 190, 60})) << a.x << "," << a.y << " → " << b.x << "," << b.y;
      }
      int starts = 0;
      int ends = 0;
      for (const Path* path : paths(piece->line)) {
        if (!path->markerStart.empty()) {
          ++starts;
          EXPECT_EQ(path->steps.front().to, route.front());
        }
        if (!path->markerEnd.empty()) {
          ++ends;
          EXPECT_EQ(path->steps.back().to, route.back());
        }
      }
      EXPECT_EQ(starts, c.arrowsAtStart);
      EXPECT_EQ(ends, c.arrowsAtEnd);
    }
  }
}

// The canvas writes a long name on two lines: the run under the row goes
// below the second line there, and stays where it was in the exported drawing.
TEST(RowDetour, RunsBelowANameOnTwoLines) {
  Family family;
  family.person("a", 0);
  family.person("b", 130, doc::gender::kFemme);
  doc::identityFor(family.nodes.back()).firstName = "Marie-Charlotte";
  doc::identityFor(family.nodes.back()).lastName = "Dupont-Aignan";
  family.person("c", 260, doc::gender::kFemme);
  family.link("a", "c", doc::structural::kNormal, "distante");
  const auto lowest = [&](bool namesOnTwoLines) {
    const LineDrawing drawing(family.nodes, family.edges, namesOnTwoLines);
    const std::optional<LinePiece> piece = drawing.piece(0);
    return std::ranges::max(piece->skeleton.front(), {}, &Point::y).y;
  };
  // The second name line's baseline stands at 74 + 13.2, its letters reach 3 below.
  EXPECT_GT(lowest(true), 74 + kNameLineHeight + 3);
  EXPECT_DOUBLE_EQ(lowest(true) - lowest(false), kNameLineHeight);
}

TEST(RowDetour, LinesBetweenOneRowsPersonsNestWithoutMeeting) {
  // A quality link and the half-sibling connector between the same two
  // persons, and a longer link from one of them: three detours under B.
  Family family;
  family.person("a", 0);
  family.person("b", 130);
  family.person("c", 260);
  family.person("d", 390);
  family.link("a", "c", doc::structural::kNormal, "distante");
  family.link("a", "c", doc::structural::kGermain, "normale");
  family.link("a", "d", doc::structural::kNormal, "conflictuelle");
  family.link("c", "d", doc::structural::kNormal, "proche");  // neighbours: stays straight
  const LineDrawing drawing(family.nodes, family.edges);
  std::vector<Polyline> routes;
  for (std::size_t i = 0; i < 3; ++i) routes.push_back(drawing.piece(i)->skeleton.front());
  EXPECT_EQ(drawing.piece(3)->skeleton.front().size(), 2u);
  // Distinct run heights, and at A distinct exits and legs: no two lie on
  // each other anywhere.
  for (std::size_t i = 0; i < routes.size(); ++i) {
    ASSERT_EQ(routes[i].size(), 6u);
    for (std::size_t j = i + 1; j < routes.size(); ++j) {
      EXPECT_NE(routes[i][2].y, routes[j][2].y);
      EXPECT_NE(routes[i][1].x, routes[j][1].x);
      EXPECT_NE(routes[i][0].y, routes[j][0].y);
    }
  }
  // The longest (A–D) runs lowest with its legs nearest its ends, so that the
  // shorter ones stay inside it.
  EXPECT_GT(routes[2][2].y, std::max(routes[0][2].y, routes[1][2].y));
  EXPECT_LT(routes[2][1].x, std::min(routes[0][1].x, routes[1][1].x));
}

TEST(RowDetour, OnlyForPersonsOfOneRow) {
  Family family;
  family.person("a", 0);
  family.person("b", 130);
  family.person("c", 260);
  family.nodes[2].position.y = 230;  // C a generation lower: the line is not routed
  family.link("a", "c", doc::structural::kNormal, "distante");
  EXPECT_EQ(LineDrawing(family.nodes, family.edges).piece(0)->skeleton.front().size(), 2u);
  // Decorated in its row but dragged to another one: the straight line again.
  family.nodes[2].position.y = 0;
  LineDrawing drawing(family.nodes, family.edges);
  EXPECT_EQ(drawing.piece(0)->skeleton.front().size(), 6u);
  drawing.moveNode("c", {260, 230});
  EXPECT_EQ(drawing.piece(0)->skeleton.front().size(), 2u);
}

}  // namespace
}  // namespace geno::notation
