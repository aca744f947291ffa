#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/document/graph.h"
#include "core/layout/crossings.h"
#include "core/layout/search.h"
#include "family_builder.h"
#include "testdata/synthetic_family.h"

namespace geno::layout {
namespace {

using testing::Family;

doc::Position at(const LayoutResult& result, const std::string& id) {
  return doc::findNode(result.places, id)->position;
}

LayoutResult layout(const Family& family, const std::optional<doc::OrdreDisposition>& remembered = std::nullopt) {
  return layoutGenogram(family.nodes, family.edges, remembered);
}

// The written placement's own rules, without the balanced placement beside
// it (balanced_placement_test.cpp checks that one).
const LayoutOptions kWrittenPlacement{.balancedPlacement = false};
LayoutResult writtenLayout(const Family& family) {
  return layoutGenogram(family.nodes, family.edges, std::nullopt, kWrittenPlacement);
}

void pin(Family& family, const std::string& id, doc::Position position) {
  for (doc::Node& node : family.nodes) {
    if (node.id == id) {
      doc::metadataFor(node).pinned = true;
      node.position = position;
    }
  }
}

TEST(Layout, RowsSpacingAndCentringUnderTheUnionPoint) {
  Family family;
  family.couple("u", "dad", "mum").children("u", {"pat", "bro", "sis"});  // no patient: nothing mirrored
  const LayoutResult result = writtenLayout(family);
  EXPECT_EQ(at(result, "dad").y, 0);
  EXPECT_EQ(at(result, "mum").y, 0);
  EXPECT_EQ(at(result, "pat").y, 230);
  // The union stands centred between the partners, 34 below their row.
  const doc::Position u = at(result, "u");
  EXPECT_DOUBLE_EQ(u.x, (at(result, "dad").x + at(result, "mum").x) / 2 + 18);
  EXPECT_DOUBLE_EQ(u.y, 34);
  // Three unmarried siblings 130 apart, centred under the union point.
  std::vector<double> xs = {at(result, "pat").x, at(result, "bro").x, at(result, "sis").x};
  std::sort(xs.begin(), xs.end());
  EXPECT_DOUBLE_EQ(xs[1] - xs[0], 130);
  EXPECT_DOUBLE_EQ(xs[2] - xs[1], 130);
  // The children are centred under the union point as their parents' row
  // left it; the second partner, then pushed to stand 60 from the union
  // point, recentres that point 9 further at the end.
  EXPECT_DOUBLE_EQ((xs[0] + xs[2]) / 2 + 30, u.x + 12 - 9);
  EXPECT_DOUBLE_EQ(at(result, "mum").x - at(result, "dad").x, 138);
}

TEST(Layout, PartnerAndChildrenMirroredAwayFromTheSiblings) {
  Family family;
  family.patient("pat").couple("u0", "dad", "mum").children("u0", {"bro", "pat"});
  family.couple("u1", "pat", "wife").children("u1", {"kid"});
  const LayoutResult result = layout(family);
  const double pat = at(result, "pat").x;
  EXPECT_EQ(pat, 0);
  const double bro = at(result, "bro").x;
  const double wife = at(result, "wife").x;
  EXPECT_LT((bro - pat) * (wife - pat), 0) << "bro " << bro << " wife " << wife;
  // The only child is centred under its parents' union point.
  EXPECT_DOUBLE_EQ(at(result, "kid").x, at(result, "u1").x - 18);
  EXPECT_EQ(at(result, "kid").y, 230);
}

TEST(Layout, SecondUnionPointIsRaisedWhenTheCoupleLinesWouldOverlap) {
  Family family;
  family.patient("pat").couple("u1", "pat", "first").couple("u2", "pat", "second");
  // Date the unions so that u1 is the earlier one.
  for (doc::Edge& edge : family.edges) {
    if (edge.target == "u1") edge.data.dateUnion = "1980";
    if (edge.target == "u2") edge.data.dateUnion = "1990";
  }
  const LayoutResult result = layout(family);
  const double y1 = at(result, "u1").y;
  const double y2 = at(result, "u2").y;
  EXPECT_EQ(std::max(y1, y2), 34);
  EXPECT_EQ(std::min(y1, y2), 18);
}

TEST(Layout, UnrelatedFamiliesStandApart) {
  Family family;
  family.patient("pat").person("alone");
  family.couple("u", "x", "y");
  const LayoutResult result = layout(family);
  std::vector<std::pair<double, std::string>> row;
  for (const doc::Node& node : result.places) {
    if (doc::isPerson(node) && node.position.y == 0) row.emplace_back(node.position.x, node.id);
  }
  std::sort(row.begin(), row.end());
  for (std::size_t i = 1; i < row.size(); ++i) {
    const bool couple = (row[i].second == "x" || row[i].second == "y") &&
                        (row[i - 1].second == "x" || row[i - 1].second == "y");
    EXPECT_GE(row[i].first - row[i - 1].first, couple ? 120 : 240) << row[i - 1].second << " " << row[i].second;
  }
}

TEST(Layout, PinnedPersonsKeepTheirPlaceAndOthersKeepClear) {
  Family family;
  family.patient("pat").couple("u", "dad", "mum").children("u", {"pat", "bro"});
  pin(family, "bro", {10, 0});
  const LayoutResult result = layout(family);
  EXPECT_EQ(at(result, "bro"), (doc::Position{10, 0}));
  for (const doc::Node& node : result.places) {
    if (node.id == "bro" || !doc::isPerson(node) || node.position.y != 0) continue;
    EXPECT_TRUE(node.position.x <= 10 - 60 - 20 || node.position.x >= 10 + 60 + 20) << node.id << " " << node.position.x;
  }
}

TEST(Layout, NewChildFollowsItsPinnedParent) {
  Family base;
  base.patient("pat").couple("u", "pat", "partner").children("u", {"kid"});
  const LayoutResult first = writtenLayout(base);
  Family moved = base;
  for (doc::Node& node : moved.nodes) {
    const doc::Node* placed = doc::findNode(first.places, node.id);
    if (node.id != "kid") node.position = placed->position;
  }
  const doc::Position partner = doc::findNode(first.places, "partner")->position;
  pin(moved, "partner", {partner.x + 300, partner.y});
  pin(moved, "pat", {0, 0});
  const LayoutResult second = writtenLayout(moved);
  EXPECT_EQ(at(second, "partner").x, partner.x + 300);
  // Moved with its parent; the union point, now wider, may snap it by at most 24.
  EXPECT_NEAR(at(second, "kid").x, at(first, "kid").x + 300, 24);
}

TEST(Layout, SameInputSameOutputAndTheRememberedOrderHolds) {
  testdata::FamilyOptions options;
  options.nodes = 150;
  options.founders = 3;
  options.extraLinks = 20;
  options.seed = 7;
  const testdata::Family generated = testdata::syntheticFamily(options);
  const LayoutResult a = layoutGenogram(generated.nodes, generated.edges, std::nullopt);
  const LayoutResult b = layoutGenogram(generated.nodes, generated.edges, std::nullopt);
  EXPECT_EQ(a.places, b.places);
  EXPECT_EQ(a.ordre, b.ordre);
  // Reopened with its positions and remembered order, nothing moves.
  const LayoutResult again = layoutGenogram(a.places, generated.edges, a.ordre);
  for (std::size_t i = 0; i < a.places.size(); ++i) {
    EXPECT_EQ(again.places[i].position, a.places[i].position) << a.places[i].id;
  }
  EXPECT_EQ(again.ordre, a.ordre);
}

TEST(Layout, RememberedOrderAndItsSerialisedForm) {
  Family family;
  family.patient("pat").couple("u", "dad", "mum").children("u", {"pat", "bro"});
  const doc::OrdreDisposition remembered = {{"-1", {"mum", "u", "dad"}}, {"7", {"nobody"}}};
  const LayoutResult result = layout(family, remembered);
  ASSERT_EQ(result.ordre.size(), 2u);
  EXPECT_EQ(result.ordre[0].generation, "0");  // non-negative keys first, as the stored object orders them
  EXPECT_EQ(result.ordre[1].generation, "-1");
  EXPECT_EQ(result.ordre[1].ids, (std::vector<std::string>{"mum", "u", "dad"}));
  EXPECT_EQ(result.ordre[0].ids, (std::vector<std::string>{"pat", "bro"}));
  EXPECT_LT(at(result, "mum").x, at(result, "dad").x);
}

TEST(Layout, BadInputTerminatesWithFinitePositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e300;
  struct Case {
    const char* name;
    Family family;
  };
  std::vector<Case> cases;
  {
    Family f;  // no patient
    f.couple("u", "a", "b").children("u", {"c", "d"});
    cases.push_back({"no patient", f});
  }
  {
    Family f;  // edges naming nodes that do not exist
    f.patient("pat").couple("u", "pat", "x");
    f.edges.push_back(doc::makeFiliationEdge("ghost1", "nowhere", doc::handle::kUnionChildren, "pat"));
    f.edges.push_back(doc::makeCoupleEdge("ghost2", "nobody", doc::handle::kRight, "u", doc::handle::kUnionLeft));
    cases.push_back({"dangling edges", f});
  }
  {
    Family f;  // a filiation cycle from an old file
    f.patient("a").couple("u1", "a", "b").children("u1", {"c"});
    f.couple("u2", "c", "d").children("u2", {"a"});
    cases.push_back({"filiation cycle", f});
  }
  {
    Family f;  // unions of 0 and 3 partners
    f.patient("pat");
    f.nodes.push_back(doc::makeUnionNode("empty"));
    f.couple("u3", "x", "y").children("u3", {"pat"});
    f.edges.push_back(doc::makeCoupleEdge("third", "z", doc::handle::kRight, "u3", doc::handle::kUnionLeft));
    f.person("z");
    f.children("empty", {"w"});
    cases.push_back({"unions of 0 and 3 partners", f});
  }
  {
    Family f;  // everybody pinned, some at odd positions
    f.patient("pat").couple("u", "dad", "mum").children("u", {"pat", "bro"});
    pin(f, "pat", {nan, 0});
    pin(f, "dad", {huge, -huge});
    pin(f, "mum", {0, 0});
    pin(f, "bro", {-huge, nan});
    cases.push_back({"pinned everywhere", f});
  }
  {
    Family f;  // NaN and huge previous positions
    f.patient("pat").couple("u", "dad", "mum").children("u", {"pat", "bro"});
    f.nodes[0].position = {nan, nan};
    f.nodes[1].position = {huge, huge};
    cases.push_back({"NaN and huge positions", f});
  }
  {
    Family f;  // two nodes with one id, a person that is its own parent
    f.patient("pat").couple("u", "pat", "pat").children("u", {"pat"});
    f.nodes.push_back(f.nodes.front());
    cases.push_back({"duplicates and self loops", f});
  }
  cases.push_back({"empty", Family{}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutResult result = layoutGenogram(c.family.nodes, c.family.edges, std::nullopt);
    ASSERT_EQ(result.places.size(), c.family.nodes.size());
    for (std::size_t i = 0; i < result.places.size(); ++i) {
      const doc::Position& p = result.places[i].position;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << result.places[i].id;
    }
  }
}

// Small families a clinician meets, with the coordinates worked out by hand
// from the written placement's rules.
TEST(Layout, HandMadeFamiliesStandWhereTheRulesPutThem) {
  struct Case {
    const char* name;
    Family family;
    std::vector<std::pair<std::string, doc::Position>> expected;
  };
  std::vector<Case> cases;
  {
    Family f;  // each later union raised 16 above the earlier ones its couple line runs along
    f.patient("pat").couple("u1", "pat", "a").couple("u2", "pat", "b").couple("u3", "pat", "c").children("u2", {"kb"});
    for (doc::Edge& edge : f.edges) {
      if (edge.target == "u1") edge.data.dateUnion = "1970";
      if (edge.target == "u2") edge.data.dateUnion = "1980";
      if (edge.target == "u3") edge.data.dateUnion = "1990";
    }
    cases.push_back({"three unions", f,
                     {{"pat", {0, 0}},
                      {"a", {-138, 0}},
                      {"b", {-258, 0}},
                      {"c", {-378, 0}},
                      {"u1", {-51, 34}},
                      {"u2", {-111, 18}},
                      {"u3", {-171, 2}},
                      {"kb", {-180, 230}}}});
  }
  {
    Family f;  // the unmarried sister cut off by the married brother's wife joins the sibship's far end
    f.patient("pat").couple("u0", "dad", "mum").children("u0", {"pat", "sib", "msib", "sib2"});
    f.couple("um", "msib", "inlaw").children("um", {"nephew"});
    cases.push_back({"stray sibling", f,
                     {{"sib2", {-130, 0}},
                      {"pat", {0, 0}},
                      {"sib", {130, 0}},
                      {"msib", {260, 0}},
                      {"inlaw", {398, 0}},
                      {"um", {347, 34}},
                      {"nephew", {329, 230}}}});
  }
  {
    Family f;  // the patient, an only child, stands under its parents' union point
    f.patient("pat").couple("u0", "dad", "mum").children("u0", {"pat"});
    cases.push_back({"only child", f, {{"pat", {0, 0}}, {"dad", {-69, -230}}, {"mum", {69, -230}}, {"u0", {18, -196}}}});
  }
  {
    Family f;  // with a family of its own, the patient stays by its partner and its parents come over it
    f.patient("pat").couple("u0", "dad", "mum").children("u0", {"pat"});
    f.couple("u1", "husband", "pat").children("u1", {"k1", "k2"});
    cases.push_back({"only child with a family",
                     f,
                     {{"pat", {0, 0}}, {"husband", {-138, 0}}, {"dad", {-69, -230}}, {"mum", {69, -230}}, {"u0", {18, -196}}}});
  }
  {
    Family f;  // a pinned patient keeps its partner, children and parents beside it
    f.patient("pat").couple("u0", "dad", "mum").children("u0", {"pat", "bro"});
    f.couple("u1", "pat", "wife").children("u1", {"k1", "k2"});
    pin(f, "pat", {300, 0});
    cases.push_back({"pinned patient", f,
                     {{"pat", {300, 0}},
                      {"wife", {162, 0}},
                      {"u1", {249, 34}},
                      {"k1", {305, 230}},
                      {"k2", {175, 230}},
                      {"dad", {300, -230}},
                      {"mum", {438, -230}},
                      {"bro", {568, 0}}}});
  }
  {
    // The father's union point with his earlier partner, pushed past the
    // mother pinned in the patient's row, must push that partner along too.
    Family f;
    f.nodes.push_back(doc::makeUnionNode("u0"));  // the earlier partner's parents are not recorded
    f.children("u0", {"exsis", "ex"});
    f.couple("u1", "ex", "dad").couple("u2", "dad", "mum").children("u2", {"pat"}).patient("pat");
    f.couple("u3", "dad");
    pin(f, "mum", {200, 0});
    cases.push_back({"pinned person overtaken in the spacing", f,
                     {{"exsis", {8, -230}},
                      {"dad", {308, -230}},
                      {"ex", {558, -230}},
                      {"u1", {451, -196}},
                      {"u2", {272, -196}},
                      {"mum", {200, 0}},
                      {"pat", {0, 0}}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutResult result = writtenLayout(c.family);
    for (const auto& [id, position] : c.expected) {
      EXPECT_EQ(at(result, id).x, position.x) << id;
      EXPECT_EQ(at(result, id).y, position.y) << id;
    }
    // Whatever the rules move, two symbols of one row never overlap.
    for (const doc::Node& a : result.places) {
      for (const doc::Node& b : result.places) {
        if (&a == &b || !doc::isPerson(a) || !doc::isPerson(b) || a.position.y != b.position.y) continue;
        EXPECT_GE(std::abs(a.position.x - b.position.x), 60) << a.id << " " << b.id;
      }
    }
  }
}

// --- crossing count -------------------------------------------------------

// An unmarried sibling gathered back to its sibship stands beside it, not
// between the partners of the couple standing there: on that couple's line
// and under its label. (The generated families had such strays; persons
// whose own couple spans two rows are left out, the rows set them apart.)
TEST(Layout, AStraySiblingNeverStandsBetweenAnotherCouplesPartners) {
  for (const auto& [name, options] : {std::pair{"intermarried 600", testdata::intermarriedFamilyOptions(600)},
                                      std::pair{"generated 2000", testdata::measuredFamilyOptions(2000)}}) {
    const testdata::Family family = testdata::syntheticFamily(options);
    const LayoutResult result = layoutGenogram(family.nodes, family.edges, std::nullopt);
    const auto y = [&](const std::string& id) { return doc::findNode(result.places, id)->position.y; };
    const auto x = [&](const std::string& id) { return doc::findNode(result.places, id)->position.x; };
    std::map<std::string, std::vector<std::string>> partners;  // union → partners
    for (const doc::Edge& edge : family.edges) {
      if (doc::isCoupleEdge(edge) && edge.target.starts_with("u")) partners[edge.target].push_back(edge.source);
    }
    std::set<std::string> acrossRows;  // persons whose couple spans two rows
    for (const auto& [u, people] : partners) {
      if (people.size() == 2 && y(people[0]) != y(people[1])) acrossRows.insert(people.begin(), people.end());
    }
    std::vector<std::string> inside;
    for (const auto& [u, people] : partners) {
      if (people.size() != 2 || y(people[0]) != y(people[1])) continue;
      const double lo = std::min(x(people[0]), x(people[1]));
      const double hi = std::max(x(people[0]), x(people[1]));
      for (const doc::Node& node : result.places) {
        if (doc::isUnion(node) || acrossRows.contains(node.id) || node.position.y != y(people[0])) continue;
        if (lo < node.position.x && node.position.x < hi) inside.push_back(node.id + " inside " + u);
      }
    }
    EXPECT_TRUE(inside.empty()) << name << ": " << ::testing::PrintToString(inside);
  }
}

class Lines {
 public:
  explicit Lines(std::uint64_t seed) : state_(seed) {}
  double coordinate(int range) { return static_cast<double>(next() % static_cast<std::uint64_t>(range)); }
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }

 private:
  std::uint64_t state_;
};

TEST(Crossings, FastCountEqualsTheAllPairsCount) {
  struct Case {
    const char* name;
    std::vector<CountedLine> lines;
  };
  std::vector<Case> cases;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    // Random polylines, many axis-aligned pieces on a coarse lattice so that
    // touching, collinear and shared end points occur often.
    Lines random(seed);
    std::vector<CountedLine> lines;
    for (int l = 0; l < 150; ++l) {
      CountedLine line;
      line.couple = random.next() % 3 == 0;
      line.filiation = !line.couple && random.next() % 2 == 0;
      line.unionNode = static_cast<int>(random.next() % 20);
      notation::Polyline stroke;
      for (int k = 0; k < 4; ++k) stroke.push_back({random.coordinate(40) * 10, random.coordinate(20) * 10});
      line.strokes.push_back(stroke);
      lines.push_back(std::move(line));
    }
    cases.push_back({"random lattice", std::move(lines)});
  }
  {
    // Adversarial: everything through one point, long diagonals across the
    // whole drawing, a far-away outlier stretching the grid, degenerate pieces.
    std::vector<CountedLine> lines;
    for (int k = 0; k < 60; ++k) {
      const double angle = k * 0.05;
      CountedLine line;
      line.strokes.push_back({{-std::cos(angle) * 1000, -std::sin(angle) * 1000}, {std::cos(angle) * 1000, std::sin(angle) * 1000}});
      lines.push_back(line);
    }
    for (int k = 0; k < 60; ++k) {
      CountedLine line;
      line.couple = k % 2 == 0;
      line.strokes.push_back({{k * 10.0, 0}, {k * 10.0 + 1e6, 1e6}, {k * 10.0 + 1e6, 1e6}});
      lines.push_back(line);
    }
    CountedLine outlier;
    outlier.strokes.push_back({{1e9, 1e9}, {1e9 + 1, 1e9 - 1}, {1e9, 1e9}});
    lines.push_back(outlier);
    CountedLine infinite;
    infinite.strokes.push_back({{0, 0}, {std::numeric_limits<double>::infinity(), 5}});
    lines.push_back(infinite);
    cases.push_back({"adversarial", std::move(lines)});
  }
  for (std::uint64_t seed = 5; seed <= 6; ++seed) {
    // Axis-aligned routes on a coarse lattice, as genogram lines are drawn:
    // pieces that overlap on one line, meet end to end, end exactly on
    // another piece, or share the heights and abscissas where the fast count
    // cuts the drawing; a few slants among them.
    Lines random(seed);
    std::vector<CountedLine> lines;
    for (int l = 0; l < 300; ++l) {
      CountedLine line;
      line.couple = random.next() % 4 == 0;
      line.filiation = !line.couple && random.next() % 2 == 0;
      line.unionNode = static_cast<int>(random.next() % 20);
      notation::Polyline stroke{{random.coordinate(30) * 20, random.coordinate(12) * 20}};
      for (int k = 0; k < 3; ++k) {
        notation::Point next = stroke.back();
        const std::uint64_t step = random.next() % 9;
        if (step < 4) {
          next.x = random.coordinate(30) * 20;
        } else if (step < 8) {
          next.y = random.coordinate(12) * 20;
        } else {
          next = {random.coordinate(30) * 20, random.coordinate(12) * 20};
        }
        stroke.push_back(next);
      }
      line.strokes.push_back(stroke);
      lines.push_back(std::move(line));
    }
    cases.push_back({"straight lattice", std::move(lines)});
  }
  {
    // Extreme magnitudes: differences that overflow to infinity (and
    // orientations that come out as not a number), products that underflow
    // to zero, next to ordinary crossings.
    const double big = 1e308;
    const double tiny = 1e-200;
    std::vector<CountedLine> lines;
    const auto add = [&](notation::Polyline stroke) { lines.push_back(CountedLine{{std::move(stroke)}, false, false, -1}); };
    add({{-big, 0}, {big, 0}});
    add({{0, -big}, {0, big}});
    add({{-big, 1}, {big, 1}});
    add({{tiny, -tiny}, {tiny, tiny}});
    add({{0, tiny / 2}, {2 * tiny, tiny / 2}});
    add({{-1, 5}, {1, 5}});
    add({{0.5, 4}, {0.5, 6}});
    add({{-big, -big}, {big, big}});
    cases.push_back({"extreme magnitudes", std::move(lines)});
  }
  {
    // One extreme alone, next to an ordinary crossing: a pair strictly inside
    // each other's extent that does not cross because a difference overflows
    // (an orientation that is not a number), and one because a product
    // underflows to zero.
    const auto drawing = [](notation::Polyline horizontal, notation::Polyline vertical) {
      return std::vector<CountedLine>{{{{{-1, 5}, {1, 5}}}, false, false, -1},
                                      {{{{0.5, 4}, {0.5, 6}}}, false, false, -1},
                                      {{std::move(horizontal)}, false, false, -1},
                                      {{std::move(vertical)}, false, false, -1}};
    };
    cases.push_back({"overflow alone", drawing({{-1e308, 0}, {1.7e308, 0}}, {{1.5e308, -1}, {1.5e308, 1}})});
    cases.push_back(
        {"underflow alone", drawing({{0, 5e-201}, {2e-200, 5e-201}}, {{1e-200, -1e-200}, {1e-200, 1e-200}})});
  }
  {
    // Real lines of a generated genogram laid out.
    testdata::FamilyOptions options;
    options.nodes = 400;
    options.founders = 4;
    options.extraLinks = 100;
    options.seed = 3;
    const testdata::Family family = testdata::syntheticFamily(options);
    const LayoutResult result = layoutGenogram(family.nodes, family.edges, std::nullopt);
    const LayoutScore score = scorePlacement(family.nodes, family.edges, [&] {
      std::vector<doc::Position> positions;
      for (const doc::Node& node : result.places) positions.push_back(node.position);
      return positions;
    }());
    EXPECT_EQ(score.fil, result.score.fil);
    EXPECT_EQ(score.conj, result.score.conj);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CrossingCount fast = countCrossings(c.lines);
    const CrossingCount oracle = countCrossingsAllPairs(c.lines);
    EXPECT_EQ(fast, oracle);
    EXPECT_GT(oracle.fil + oracle.conj, 0);
  }
}

TEST(Crossings, ProperCrossingsOnlyAndTheOwnUnionExemption) {
  const auto line = [](notation::Polyline stroke, bool couple, bool filiation, int unionNode) {
    return CountedLine{{std::move(stroke)}, couple, filiation, unionNode};
  };
  struct Case {
    const char* name;
    std::vector<CountedLine> lines;
    CrossingCount expected;
  };
  const Case cases[] = {
      {"plain cross", {line({{0, 0}, {10, 10}}, false, false, -1), line({{0, 10}, {10, 0}}, false, false, -1)}, {1, 0}},
      {"touching end", {line({{0, 0}, {10, 0}}, false, false, -1), line({{5, 0}, {5, 10}}, false, false, -1)}, {0, 0}},
      {"collinear", {line({{0, 0}, {10, 0}}, false, false, -1), line({{5, 0}, {15, 0}}, false, false, -1)}, {0, 0}},
      {"couple involved", {line({{0, 5}, {10, 5}}, true, false, 1), line({{5, 0}, {5, 10}}, false, true, 2)}, {0, 1}},
      {"own union", {line({{0, 5}, {10, 5}}, true, false, 1), line({{5, 0}, {5, 10}}, false, true, 1)}, {0, 0}},
      {"same line", {CountedLine{{{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}}, false, false, -1}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countCrossings(c.lines), c.expected);
    EXPECT_EQ(countCrossingsAllPairs(c.lines), c.expected);
  }
}

}  // namespace
}  // namespace geno::layout
