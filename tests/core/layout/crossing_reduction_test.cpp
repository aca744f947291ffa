#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/layout/measures.h"
#include "core/layout/search.h"
#include "core/notation/line_style.h"
#include "family_builder.h"
#include "testdata/synthetic_family.h"

namespace geno::layout {
namespace {

struct Lists {
  std::string name;
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

std::vector<Lists> families() {
  std::vector<Lists> result;
  auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
  result.push_back({"example", example.value().nodes, example.value().edges});
  const testdata::Family generated = testdata::syntheticFamily(testdata::measuredFamilyOptions(200));
  result.push_back({"generated 200", generated.nodes, generated.edges});
  const testdata::Family intermarried = testdata::syntheticFamily(testdata::intermarriedFamilyOptions(300));
  result.push_back({"intermarried 300", intermarried.nodes, intermarried.edges});
  return result;
}

const LayoutOptions kWrittenSearch{.reduceCrossings = false};
const LayoutOptions kAsBefore{.reduceCrossings = false, .roomForCoupleLabels = false};

TEST(CrossingReduction, NeverWorseByTheScoreSameInputSameOutput) {
  for (const Lists& f : families()) {
    const LayoutResult written = layoutGenogram(f.nodes, f.edges, std::nullopt, kWrittenSearch);
    const LayoutResult reduced = layoutGenogram(f.nodes, f.edges, std::nullopt);
    EXPECT_LE(reduced.score.value(), written.score.value()) << f.name;
    const LayoutResult again = layoutGenogram(f.nodes, f.edges, std::nullopt);
    EXPECT_EQ(again.places, reduced.places) << f.name;
    EXPECT_EQ(again.ordre, reduced.ordre) << f.name;
  }
}

// The stage is there for the drawing a reader sees: no more crossings of its
// lines as drawn, no person between partners and no couple parted by another person where the
// written search had none (a candidate's local search may move a remarried
// person away from a partner; its order with whole family units is judged
// then). Crossings of straight centre-to-centre segments are a drawing we do
// not make: the balanced placement moves union points and children toward
// each other, and a few more of those may cross where the drawn lines do not.
TEST(CrossingReduction, NoMoreCrossingsNorCouplesApartThanTheWrittenSearch) {
  for (const Lists& f : families()) {
    const LayoutResult written = layoutGenogram(f.nodes, f.edges, std::nullopt, kWrittenSearch);
    const LayoutResult reduced = layoutGenogram(f.nodes, f.edges, std::nullopt);
    const LayoutMeasures before = measureLayout(written.places, f.edges);
    const LayoutMeasures now = measureLayout(reduced.places, f.edges);
    // The chosen order's placement is judged by false ties before crossings,
    // so a crossing more may come with a tie fewer.
    EXPECT_LE(reduced.score.fil + reduced.score.conj, written.score.fil + written.score.conj + 1) << f.name;
    EXPECT_LE(now.faults.personsBetweenPartners, before.faults.personsBetweenPartners) << f.name;
    EXPECT_LE(now.couplesApart, before.couplesApart) << f.name;
    if (f.name == "generated 200") {
      EXPECT_LT(reduced.score.fil, written.score.fil);
    }
  }
}

// A dossier whose order was remembered before the crossing-reduction stage
// opens in the same arrangement: the new candidates only replace an order
// the written search itself would have left. Only the room made for a long
// couple label can move persons (the example family's divorced couple).
TEST(CrossingReduction, ADossierSavedBeforeOpensAsItWas) {
  for (const Lists& f : families()) {
    const LayoutResult saved = layoutGenogram(f.nodes, f.edges, std::nullopt, kAsBefore);
    const LayoutResult opened = layoutGenogram(saved.places, f.edges, saved.ordre);
    EXPECT_EQ(opened.ordre, saved.ordre) << f.name;
    const LayoutResult withoutRoom =
        layoutGenogram(saved.places, f.edges, saved.ordre, {.roomForCoupleLabels = false});
    for (std::size_t i = 0; i < saved.places.size(); ++i) {
      EXPECT_EQ(withoutRoom.places[i].position, saved.places[i].position) << f.name << " " << saved.places[i].id;
    }
    // A dossier saved by the whole search opens as it was too.
    const LayoutResult whole = layoutGenogram(f.nodes, f.edges, std::nullopt);
    const LayoutResult reopened = layoutGenogram(whole.places, f.edges, whole.ordre);
    EXPECT_EQ(reopened.places, whole.places) << f.name;
  }
}

// The example family as a clinician reads it: Éric, Jean's son from his
// first union, on the side of that union's point rather than among his
// half-sisters' line; the twins Théo and Hugo side by side (the fausse-couche
// of Marc and Léa stood between them).
TEST(CrossingReduction, TheExampleFamilysChildrenStandUnderTheirOwnUnion) {
  const Lists example = families().front();
  const LayoutResult result = layoutGenogram(example.nodes, example.edges, std::nullopt);
  const auto node = [&](const std::string& firstName) {
    const auto it = std::find_if(result.places.begin(), result.places.end(), [&](const doc::Node& n) {
      return !doc::isUnion(n) && doc::textOf(doc::identityOf(n).firstName) == firstName;
    });
    EXPECT_NE(it, result.places.end()) << firstName;
    return *it;
  };
  const auto x = [&](const std::string& firstName) { return node(firstName).position.x; };
  const double left = std::min(x("Camille"), x("Sophie"));
  const double right = std::max(x("Camille"), x("Sophie"));
  EXPECT_TRUE(x("Éric") < left || x("Éric") > right);
  EXPECT_EQ(x("Éric") < left, x("Sylvie") < x("Marie"));
  const double y = node("Théo").position.y;
  const double lo = std::min(x("Théo"), x("Hugo"));
  const double hi = std::max(x("Théo"), x("Hugo"));
  for (const doc::Node& n : result.places) {
    if (doc::isUnion(n) || n.position.y != y) continue;
    EXPECT_FALSE(n.position.x > lo && n.position.x < hi) << n.id << " between the twins";
  }
  EXPECT_EQ(measureLayout(result.places, example.edges).couplesApart, 0);
}

// The divorced couple's label (« m 1976-04-03 — s 1979-06-01 — d 1980-11-20 »)
// was wrapped into three lines over the partners' symbols and the frame.
TEST(CoupleLabels, TheExampleFamilyHasNoTextOverASymbolOrAnotherText) {
  const Lists example = families().front();
  const LayoutResult before = layoutGenogram(example.nodes, example.edges, std::nullopt, kAsBefore);
  EXPECT_GT(measureLayout(before.places, example.edges).textOverlaps, 0);
  const LayoutResult now = layoutGenogram(example.nodes, example.edges, std::nullopt);
  const LayoutMeasures measures = measureLayout(now.places, example.edges);
  EXPECT_EQ(measures.textOverlaps, 0);
  EXPECT_EQ(measures.couplesApart, 0);
  EXPECT_LE(now.score.fil, before.score.fil);
}

// A person with two unions stands between its partners, the earlier union on
// the left, each union's children under it.
TEST(Remarriage, BetweenThePartnersInTheOrderOfTheUnionsChildrenUnderTheirUnion) {
  testing::Family f;
  f.patient("pat").couple("u2", "dad", "second").couple("u1", "dad", "first");
  f.children("u1", {"pat", "sister"}).children("u2", {"half", "halfsister"});
  for (doc::Edge& edge : f.edges) {
    if (edge.target == "u1") edge.data.dateUnion = "1980";
    if (edge.target == "u2") edge.data.dateUnion = "1990";
  }
  const LayoutResult result = layoutGenogram(f.nodes, f.edges, std::nullopt);
  const auto x = [&](const std::string& id) { return doc::findNode(result.places, id)->position.x; };
  EXPECT_LT(x("first"), x("dad"));
  EXPECT_LT(x("dad"), x("second"));
  EXPECT_LT(std::max(x("pat"), x("sister")), std::min(x("half"), x("halfsister")));
}

}  // namespace
}  // namespace geno::layout
