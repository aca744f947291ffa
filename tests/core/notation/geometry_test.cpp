#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/graph.h"
#include "core/notation/decoration.h"
#include "core/notation/geometry.h"
#include "core/notation/line_routes.h"

namespace geno::notation {
namespace {

PersonShape at(double x, double y, std::string_view gender = doc::gender::kHomme, bool lifeSymbol = false) {
  return {{x, y}, gender, lifeSymbol};
}

TEST(OutlineX, MeetsEachShapeAtTheGivenHeight) {
  struct Case {
    std::string_view gender;
    bool lifeSymbol;
    double dy;
    double left;
    double right;
  };
  const Case cases[] = {
      {doc::gender::kFemme, false, 16, 100 + 30 - 19.21, 100 + 30 + 19.21},
      {"", false, 16, 121, 139},  // diamond
      {doc::gender::kNonBinaire, false, 16, 105, 155},
      {doc::gender::kNonBinaire, false, -16, 110.79, 149.21},
      {doc::gender::kHomme, false, 10, 105, 155},
      {doc::gender::kFemme, false, 26, 100, 160},  // beyond the outline: the box edge
      {doc::gender::kFemme, true, 0, 100, 160},    // perinatal symbol: the box edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gender) + " dy " + std::to_string(c.dy));
    EXPECT_DOUBLE_EQ(outlineX(at(100, 0, c.gender, c.lifeSymbol), Side::kLeft, c.dy), c.left);
    EXPECT_DOUBLE_EQ(outlineX(at(100, 0, c.gender, c.lifeSymbol), Side::kRight, c.dy), c.right);
  }
}

TEST(AttachPoints, FollowTheLifeSymbolAndTheSiblingStagger) {
  EXPECT_EQ(topAttach(at(0, 0)), (Point{30, 5}));
  EXPECT_EQ(topAttach(at(0, 0, "", true)), (Point{30, 0}));
  EXPECT_EQ(bottomAttach(at(0, 0)), (Point{30, 55}));
  EXPECT_EQ(bottomAttach(at(0, 0, "", true)), (Point{30, 60}));
  EXPECT_EQ(sideAttach(at(0, 0), Side::kRight, 0), (Point{55, 46}));
  EXPECT_EQ(sideAttach(at(0, 0), Side::kRight, 41), (Point{55, 5}));  // the top corner of the square
  EXPECT_EQ(handleAttach(at(0, 0), "nowhere", doc::handle::kTop, 0), (Point{30, 5}));
}

TEST(CoupleRoute, RunsLevelAtTheStandardHeightAndElbowsWhenRaised) {
  // Partner at (0, 0), union point to the right at the standard level.
  EXPECT_EQ(coupleRoute(at(0, 0), {142, 46}, 0), (Polyline{{55, 46}, {142, 46}}));
  // The union point raised 16: the line leaves 16 higher and runs level.
  EXPECT_EQ(coupleRoute(at(0, 0), {142, 30}, 0), (Polyline{{55, 30}, {142, 30}}));
  // Far below (a pinned partner on another row): standard exit, then an elbow 12 before the point.
  EXPECT_EQ(coupleRoute(at(0, 0), {142, 300}, 0), (Polyline{{55, 46}, {130, 46}, {130, 300}, {142, 300}}));
  // From the right partner the route runs leftward.
  EXPECT_EQ(coupleRoute(at(200, 0), {142, 46}, 0), (Polyline{{205, 46}, {142, 46}}));
}

TEST(CoupleRoute, ConsanguineousCoupleIsTwoStrokesFiveApart) {
  const std::vector<Polyline> level = coupleRoutes(at(0, 0), {142, 46}, true);
  ASSERT_EQ(level.size(), 2u);
  EXPECT_EQ(level[0], (Polyline{{55, 43.5}, {142, 43.5}}));
  EXPECT_EQ(level[1], (Polyline{{55, 48.5}, {142, 48.5}}));
  // Round an elbow going right and down, the upper stroke's vertical run moves right.
  const std::vector<Polyline> elbow = coupleRoutes(at(0, 0), {142, 300}, true);
  EXPECT_DOUBLE_EQ(elbow[0][1].x, 132.5);
  EXPECT_DOUBLE_EQ(elbow[1][1].x, 127.5);
}

TEST(FiliationRoute, DropsOrRoutesRoundTheSide) {
  EXPECT_EQ(filiationRoute({42, 46}, {160, 235}, 0, FiliationStyle::kCanvas),
            (Polyline{{42, 46}, {42, 140.5}, {160, 140.5}, {160, 235}}));
  EXPECT_EQ(filiationRoute({42, 46}, {160, 235}, 16, FiliationStyle::kCanvas)[1], (Point{42, 156.5}));
  // A child standing above the union point: down 20, across, up, across, down 20.
  EXPECT_EQ(filiationRoute({42, 46}, {160, 5}, 0, FiliationStyle::kCanvas),
            (Polyline{{42, 46}, {42, 66}, {101, 66}, {101, -15}, {160, -15}, {160, 5}}));
  // The standalone drawing always drops.
  EXPECT_EQ(filiationRoute({42, 46}, {160, 5}, 0, FiliationStyle::kStandalone).size(), 4u);
}

TEST(StraightLineAndTwins, OffsetAlongTheNormalAndApexAboveTheHigherTwin) {
  EXPECT_EQ(straightLine({0, 0}, {10, 0}, 4.5), (Polyline{{0, 4.5}, {10, 4.5}}));
  EXPECT_EQ(straightLine({3, 3}, {3, 3}, 4.5), (Polyline{{3, 3}, {3, 3}}));
  const TwinBracket bracket = twinBracket({30, 235}, {160, 465}, true);
  EXPECT_EQ(bracket.path[1], (Point{95, 201}));
  ASSERT_TRUE(bracket.crossbar);
  EXPECT_DOUBLE_EQ((*bracket.crossbar)[0].x, 95 + 0.55 * (30 - 95));
  EXPECT_FALSE(twinBracket({0, 0}, {10, 0}, false).crossbar);
}

// A row of persons and the lines given between them.
struct Row {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
  Row& person(const std::string& id, double x, double y = 0) {
    nodes.push_back(doc::makePersonNode(id, {}));
    nodes.back().position = {x, y};
    return *this;
  }
  Row& unionAt(const std::string& id, double x, double y) {
    nodes.push_back(doc::makeUnionNode(id));
    nodes.back().position = {x, y};
    return *this;
  }
  Row& line(const std::string& a, const std::string& b, std::string_view type) {
    doc::Edge edge = doc::makeCoupleEdge("e" + std::to_string(edges.size()), a, doc::handle::kRight, b,
                                         doc::handle::kLeft);
    edge.data = doc::defaultEdgeData(type);
    edges.push_back(std::move(edge));
    return *this;
  }
  Row& child(const std::string& u, const std::string& c) {
    edges.push_back(doc::makeFiliationEdge("e" + std::to_string(edges.size()), u, doc::handle::kUnionChildren, c));
    return *this;
  }
};

TEST(Decoration, SiblingBarsOfOneRowTakeDistinctHeights) {
  Row row;
  for (int i = 0; i < 6; ++i) row.person("p" + std::to_string(i), 130.0 * i);
  // Four overlapping bars, longest first; the fourth is capped at 41.
  row.line("p0", "p5", doc::structural::kGermain)
      .line("p0", "p4", doc::structural::kGermain)
      .line("p1", "p4", doc::structural::kGermain)
      .line("p2", "p3", doc::structural::kGermain)
      .line("p4", "p5", doc::structural::kGermain);  // touches the first only at its end: level 1, beside p0–p4
  const EdgeDisplays displays = decorateLines(makeLineScene(row.nodes, row.edges));
  EXPECT_EQ(displays[0].siblingStagger, 0);
  EXPECT_EQ(displays[1].siblingStagger, 16);
  EXPECT_EQ(displays[2].siblingStagger, 32);
  EXPECT_EQ(displays[3].siblingStagger, 41);
  EXPECT_EQ(displays[4].siblingStagger, 16);
}

TEST(Decoration, ParallelLinesBetweenTheSamePairAreSpreadNineApart) {
  Row row;
  row.person("a", 0).person("b", 300).person("c", 600);
  row.line("a", "b", doc::structural::kNormal)
      .line("b", "a", doc::structural::kNormal)
      .line("a", "b", doc::structural::kGermain)
      .line("b", "c", doc::structural::kNormal);
  const EdgeDisplays displays = decorateLines(makeLineScene(row.nodes, row.edges));
  EXPECT_EQ(displays[0].deportParallele, -9);
  EXPECT_EQ(displays[1].deportParallele, 0);
  EXPECT_EQ(displays[2].deportParallele, 9);
  EXPECT_EQ(displays[3].deportParallele, 0);
}

// A link drawn from b's right side to a's left side while b stood on the
// left: now that b is on the right, it joins the facing sides instead of
// crossing both symbols (which would hide its ends and arrowheads).
TEST(StraightLine, AnEmotionalLinkJoinsTheSidesThatFaceEachOther) {
  Row row;
  row.person("a", 0).person("b", 300);
  row.line("b", "a", doc::structural::kNormal);
  const LineScene scene = makeLineScene(row.nodes, row.edges);
  const EdgeDisplays displays = decorateLines(scene);
  const std::vector<Polyline> strokes = lineStrokes(scene, 0, displays[0], FiliationStyle::kStandalone);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_LT(strokes[0].front().x, 300 + 30);  // b's left half
  EXPECT_GT(strokes[0].back().x, 0 + 30);     // a's right half
}

TEST(Decoration, OverlappingSibshipsOfOneBandTakeLevelsThatCrossLess) {
  // Two unions whose children's runs overlap: the wider run stays at level 0,
  // the narrower one is moved down unless swapping them crosses less.
  Row row;
  row.unionAt("u1", 88, 34).unionAt("u2", 348, 34);
  row.person("a", 0, 230).person("b", 260, 230).person("c", 390, 230).person("d", 520, 230);
  row.child("u1", "a").child("u1", "c").child("u2", "b").child("u2", "d");
  const EdgeDisplays displays = decorateLines(makeLineScene(row.nodes, row.edges));
  const double s1 = displays[0].filiationStagger;
  const double s2 = displays[2].filiationStagger;
  EXPECT_NE(s1, s2);
  EXPECT_EQ(std::min(s1, s2), 0);
  EXPECT_EQ(std::max(s1, s2), 16);
  EXPECT_EQ(displays[0].filiationStagger, displays[1].filiationStagger);
}

TEST(Decoration, CoupleMarkSitsInTheGapOrBesideAPersonInTheWay) {
  Row row;
  row.person("a", 0, 0).person("b", 260, 0).unionAt("u", 148, 34);
  row.edges.push_back(doc::makeCoupleEdge("ca", "a", doc::handle::kRight, "u", doc::handle::kUnionLeft));
  row.edges.push_back(doc::makeCoupleEdge("cb", "b", doc::handle::kLeft, "u", doc::handle::kUnionRight));
  EdgeDisplays displays = decorateLines(makeLineScene(row.nodes, row.edges));
  EXPECT_EQ(displays[0].marqueCouple, (Point{160, 46}));  // middle of the gap 60 … 260
  // A third person standing in the gap pushes the mark to the nearest free spot.
  row.person("x", 130, 0);
  displays = decorateLines(makeLineScene(row.nodes, row.edges));
  EXPECT_TRUE(displays[1].hasMarqueCouple);
  // Both sides are 34.5 away: the first candidate, on the left line, wins.
  EXPECT_DOUBLE_EQ(displays[1].marqueCouple.x, 130 + 5 - 9.5);
}

}  // namespace
}  // namespace geno::notation
