/*
 * Checks the read-only queries on node and edge lists, the drawing of ids, and the two clean-up
 * passes that drop orphan unions and align the two edges of a couple. Most tests build a small
 * Family and compare ids in list order, so the order of the builder calls is part of the
 * expectation. The clean-up passes return new lists, which are compared with the family they came
 * from.
 */
#include "core/document/graph.h"

#include <gtest/gtest.h>

#include "core/i18n/messages.h"
#include "family_builder.h"

namespace geno::doc {
namespace {

using test::Family;
using test::idsOf;

TEST(IdCounter, DrawsInOrderAndPassesOverIdsInUse) {
  IdCounter counter{7};
  EXPECT_EQ(counter.take(kPersonIdPrefix), "node-7");
  EXPECT_EQ(counter.take(kUnionIdPrefix), "union-8");
  EXPECT_EQ(counter.value, 9);

  // A file whose counter lags behind its own ids.
  Family f;
  f.person("node-3").person("node-4");
  f.edges.push_back(makeFiliationEdge("edge-5", "node-3", "bottom", "node-4"));
  // node-3 and node-4 are taken, so the draw moves on to 5. edge-5 does not block node-5, because
  // the whole id is compared and not just the number. The counter then stands at 6, which gives
  // edge-6 and leaves 7.
  IdCounter lagging{3};
  EXPECT_EQ(takeUnusedId(lagging, kPersonIdPrefix, f.nodes, f.edges), "node-5");
  EXPECT_EQ(takeUnusedId(lagging, kEdgeIdPrefix, f.nodes, f.edges), "edge-6");
  EXPECT_EQ(lagging.value, 7);
}

TEST(Graph, PartnersUnionsAndOrigin) {
  Family f;
  f.person("a").person("b").person("c").person("d").couple("u1", {"a", "b"}).couple("u2", {"a", "c"});
  // d gets two filiation edges, from u1 and then directly from c, so the origin query has to
  // choose between them by list position.
  f.child("u1", "d").child("c", "d");
  EXPECT_EQ(unionPartners(f.edges, "u1"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(personUnions(f.edges, "a"), (std::vector<std::string>{"u1", "u2"}));
  EXPECT_TRUE(sharesUnion(f.edges, "b", "a"));
  EXPECT_FALSE(sharesUnion(f.edges, "b", "c"));
  // The pair is given in the opposite order to couple("u2", {"a", "c"}); the shared union is found
  // either way.
  EXPECT_EQ(sharedUnion(f.edges, "c", "a"), "u2");
  ASSERT_TRUE(originEdge(f.edges, "d"));
  EXPECT_EQ(originEdge(f.edges, "d")->source, "u1");  // the first filiation edge
  EXPECT_FALSE(originEdge(f.edges, "a"));
  EXPECT_EQ(partnerEdge(f.edges, f.edges[0])->id, "c-u1-b");

  // A couple edge is told by its target attachment alone.
  Edge odd = f.edges[0];
  odd.data.structuralType = "divorce";
  EXPECT_TRUE(isCoupleEdge(odd));
  odd.targetHandle = "top";
  EXPECT_FALSE(isCoupleEdge(odd));
}

TEST(Graph, PersonReadings) {
  // The fallback name comes from the message catalogue, so the language is fixed before "Sans nom"
  // is compared.
  i18n::setLanguage(i18n::kFrench);
  Node person = makePersonNode("p", {.firstName = " Anne ", .lastName = ""});
  EXPECT_EQ(personDisplayName(person), "Anne");
  // A lone no-break space counts as blank, just as ordinary spaces around a name are trimmed.
  identityFor(person).firstName = "\u00a0";
  EXPECT_EQ(personDisplayName(person), "Sans nom");

  Identity identity;
  identity.isDeceased = true;
  EXPECT_TRUE(countsAsDeceased(identity));
  // isDeceased is still true here; the perinatal symbol takes the person out of the deceased
  // count.
  identity.lifeSymbol = "mort-ne";
  EXPECT_FALSE(countsAsDeceased(identity));
  EXPECT_TRUE(isPerinatalLoss("mort-ne"));
  EXPECT_FALSE(isPerinatalLoss("grossesse"));

  // Unknown values and repeats are dropped, and the result has a fixed order: "recovery" comes
  // first in the input but last in the output.
  EXPECT_EQ(canonicalClinical(Json::parse(R"(["recovery", "addiction", "unknown", "addiction"])")),
            (std::vector<std::string>{"addiction", "recovery"}));
  EXPECT_TRUE(canonicalClinical(Json::parse(R"({"0": "addiction"})")).empty());
  EXPECT_EQ(normaliseEventType("sante"), "sante");
  for (const char* odd : {R"("constructor")", R"("Sante")", "null", "3"}) {
    EXPECT_EQ(normaliseEventType(Json::parse(odd)), "autre") << odd;
  }
}

TEST(PruneOrphanUnions, RemovesEmptyUnionsOnce) {
  const struct {
    const char* name;
    Family family;
    std::vector<std::string> nodes;
    std::vector<std::string> edges;
  } cases[] = {
      {"one partner, no child", Family().person("a").couple("u", {"a"}), {"a"}, {}},
      {"no partner, no child", Family().person("a").couple("u", {}), {"a"}, {}},
      {"one partner, a child",
       Family().person("a").person("c").couple("u", {"a"}).child("u", "c"),
       {"a", "c", "u"},
       {"c-u-a", "f-u-c"}},
      {"two partners, no child",
       Family().person("a").person("b").couple("u", {"a", "b"}),
       {"a", "b", "u"},
       {"c-u-a", "c-u-b"}},
      // u2 only has a child through the orphan u1; it waits for the next run.
      {"one pass only",
       Family().person("a").person("b").couple("u2", {"a"}).couple("u1", {"b"}).child("u2", "u1"),
       {"a", "b", "u2"},
       {"c-u2-a"}},
  };
  for (const auto& c : cases) {
    // A union goes when it has fewer than two partners and no child, and its edges go with it. In
    // the last case u1 takes c-u1-b and f-u2-u1 along; u2 is then childless but stays.
    const PrunedLists pruned = pruneOrphanUnions(c.family.nodes, c.family.edges);
    EXPECT_EQ(idsOf(pruned.nodes), c.nodes) << c.name;
    EXPECT_EQ(idsOf(pruned.edges), c.edges) << c.name;
    EXPECT_EQ(pruned.changed(), c.nodes.size() != c.family.nodes.size()) << c.name;
  }
}

TEST(ReconcileCoupleData, KeepsTheRightValueUnlessItIsTheDefault) {
  Family f;
  f.person("a").person("b").couple("u", {"a", "b"}).person("c").person("d").couple("v", {"c", "d"});
  // These references are taken once the family is complete, since another push_back could move the
  // edges.
  Edge& left = f.edges[0];               // a, union-left
  Edge& right = f.edges[1];              // b, union-right
  left.data.structuralType = "divorce";  // right: "mariage", the default
  left.data.dateUnion = "1980";
  right.data.dateUnion = "1981";
  left.data.consanguinity = "force";  // right: missing, reads as "auto"
  right.data.eventLabel = "m 80";     // left: empty

  // Four fields differ, but only dateUnion is a disagreement: both sides hold a real value, and
  // the right one, 1981, is kept. In the other three the right side is at its default or the left
  // is empty, so nothing is lost.
  const CoupleReconciliation r = reconcileCoupleData(f.edges);
  ASSERT_EQ(r.differences.size(), 4u);
  const struct {
    const char* field;
    const char* retained;
  } expected[] = {
      {"structuralType", "divorce"}, {"consanguinity", "force"}, {"eventLabel", "m 80"}, {"dateUnion", "1981"}};
  // The differences come in a fixed field order, not the order of the assignments above, and both
  // edges must end up with the retained value.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.differences[i].field, expected[i].field);
    EXPECT_EQ(r.differences[i].retained, expected[i].retained);
    EXPECT_EQ(coupleValue(r.edges[0].data, expected[i].field), expected[i].retained);
    EXPECT_EQ(coupleValue(r.edges[1].data, expected[i].field), expected[i].retained);
  }
  ASSERT_EQ(r.disagreements.size(), 1u);
  const CoupleDifference& d = r.disagreements[0];
  EXPECT_EQ(d.unionId, "u");
  EXPECT_EQ(d.field, "dateUnion");
  EXPECT_EQ(d.left, "1980");
  EXPECT_EQ(d.right, "1981");
  EXPECT_EQ(d.leftPartnerId, "a");
  EXPECT_EQ(d.rightPartnerId, "b");
  EXPECT_EQ(coupleDisagreements(f.edges), r.disagreements);
  // The other couple agreed: its edges are as they were.
  EXPECT_EQ(r.edges[2], f.edges[2]);
  EXPECT_EQ(r.edges[3], f.edges[3]);
}

}  // namespace
}  // namespace geno::doc
