#include "core/clinical/layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <unordered_map>

#include "core/clinical/clinical_json.h"
#include "core/document/graph.h"
#include "genogram_lists.h"

namespace geno::clinical {
namespace {

using testing::Lists;

// The layer tree read word for word from its definition: one reachability
// walk per person, then nesting by containment. Quadratic, so only the
// oracle of the linear walk.
LayerTree layerTreeByReachability(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                  std::string_view patientId, int minimumPersons) {
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i].id, i);
  if (!index.contains(patientId)) return {};
  std::vector<std::vector<std::size_t>> adjacent(nodes.size());
  for (const doc::Edge& edge : edges) {
    if (!index.contains(edge.source) || !index.contains(edge.target)) continue;
    const std::size_t a = index[edge.source];
    const std::size_t b = index[edge.target];
    if (!doc::isUnion(nodes[a]) && !doc::isUnion(nodes[b])) continue;
    adjacent[a].push_back(b);
    adjacent[b].push_back(a);
  }
  const auto reach = [&](std::size_t from, std::size_t avoided) {
    std::vector<bool> seen(nodes.size());
    std::deque<std::size_t> queue{from};
    seen[from] = true;
    while (!queue.empty()) {
      const std::size_t at = queue.front();
      queue.pop_front();
      for (std::size_t next : adjacent[at]) {
        if (next == avoided || seen[next]) continue;
        seen[next] = true;
        queue.push_back(next);
      }
    }
    return seen;
  };
  const std::size_t patient = index[patientId];
  const std::vector<bool> reached = reach(patient, nodes.size());

  std::vector<Layer> flat;
  for (std::size_t p = 0; p < nodes.size(); ++p) {
    if (!reached[p] || p == patient || !doc::isPerson(nodes[p])) continue;
    const std::vector<bool> without = reach(patient, p);
    Layer layer;
    layer.attacheId = nodes[p].id;
    layer.nom = doc::personDisplayName(nodes[p]);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      if (!reached[n] || n == p || without[n]) continue;
      layer.membres.push_back(nodes[n].id);
      if (doc::isPerson(nodes[n])) ++layer.nbPersonnes;
    }
    if (layer.nbPersonnes >= minimumPersons) flat.push_back(std::move(layer));
  }

  std::stable_sort(flat.begin(), flat.end(),
                   [](const Layer& a, const Layer& b) { return a.membres.size() < b.membres.size(); });
  std::vector<std::size_t> parent(flat.size(), flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) {
    for (std::size_t j = 0; j < flat.size(); ++j) {
      const auto& members = flat[j].membres;
      if (j != i && members.size() > flat[i].membres.size() &&
          std::find(members.begin(), members.end(), flat[i].attacheId) != members.end()) {
        parent[i] = j;
        break;
      }
    }
  }
  const auto build = [&](auto& self, std::size_t of) -> std::vector<Layer> {
    std::vector<Layer> level;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      if (parent[i] != of) continue;
      Layer layer = flat[i];
      layer.enfants = self(self, i);
      level.push_back(std::move(layer));
    }
    std::sort(level.begin(), level.end(), [](const Layer& a, const Layer& b) {
      return a.nbPersonnes != b.nbPersonnes ? a.nbPersonnes > b.nbPersonnes : a.attacheId < b.attacheId;
    });
    return level;
  };
  return build(build, flat.size());
}

// Tom (the patient) with his partner Zoé and their child; Zoé's parents and
// her sister Claire, who has a partner and a daughter; Tom's former partner
// Eve, of whose family only her mother is known. Tom and Claire are close
// (an emotional link connects nothing), and Jean has a son drawn from him
// alone (a single-parent line connects nothing either).
Lists branchesFamily() { return testing::fixtureLists("clinical/layers-family.json"); }

std::vector<std::string> attachIds(const std::vector<LayerRow>& rows) {
  std::vector<std::string> ids;
  for (const LayerRow& row : rows) ids.push_back(row.layer->attacheId);
  return ids;
}

TEST(Layers, PartnersFamilyOfOriginIsALayerWithItsOwnNestedBranch) {
  const Lists family = branchesFamily();
  const LayerTree tree = layerTree(family.nodes, family.edges, "tom");
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].attacheId, "zoe");
  EXPECT_EQ(tree[0].nom, "Zoé Roux");
  EXPECT_EQ(tree[0].membres,
            (std::vector<std::string>{"henri", "rose", "claire", "jean", "lea", "u-roux", "u-claire"}));
  EXPECT_EQ(tree[0].nbPersonnes, 5);
  ASSERT_EQ(tree[0].enfants.size(), 1u);
  EXPECT_EQ(tree[0].enfants[0].attacheId, "claire");
  EXPECT_EQ(tree[0].enfants[0].membres, (std::vector<std::string>{"jean", "lea", "u-claire"}));
  EXPECT_EQ(tree[0].enfants[0].nbPersonnes, 2);
  // Eve's branch holds her mother alone: one person is not a layer, unless
  // the minimum says so.
  EXPECT_EQ(findLayer(tree, "eve"), nullptr);
  ASSERT_NE(findLayer(layerTree(family.nodes, family.edges, "tom", 1), "eve"), nullptr);

  EXPECT_TRUE(layerTree(family.nodes, family.edges, std::nullopt).empty());
  EXPECT_TRUE(layerTree(family.nodes, family.edges, "nobody").empty());
  EXPECT_EQ(patientIdOf(family.nodes), "tom");
}

TEST(Layers, FoldingHidesTheBranchAndDisablesNestedRows) {
  const Lists family = branchesFamily();
  const LayerTree tree = layerTree(family.nodes, family.edges, "tom");

  FoldedSet folded = toggleLayer(tree, {}, "claire", std::nullopt).folded;
  EXPECT_EQ(hiddenSet(tree, folded), (std::unordered_set<std::string>{"jean", "lea", "u-claire"}));
  folded = toggleLayer(tree, folded, "zoe", std::nullopt).folded;
  EXPECT_EQ(hiddenSet(tree, folded).size(), 7u);
  std::vector<LayerRow> rows = layerRows(tree, folded);
  EXPECT_EQ(attachIds(rows), (std::vector<std::string>{"zoe", "claire"}));
  EXPECT_EQ(rows[1].depth, 1);
  EXPECT_TRUE(rows[1].insideFolded);
  EXPECT_TRUE(rows[1].folded);

  // Unfolding the outer layer gives the inner one its own state back.
  folded = toggleLayer(tree, folded, "zoe", std::nullopt).folded;
  rows = layerRows(tree, folded);
  EXPECT_FALSE(rows[1].insideFolded);
  EXPECT_EQ(hiddenSet(tree, folded).size(), 3u);

  // A folded id whose layer is gone hides nothing.
  EXPECT_TRUE(hiddenSet(tree, {"henri"}).empty());
}

TEST(Layers, FilterDropsHiddenNodesAndTheirLines) {
  const Lists family = branchesFamily();
  const LayerTree tree = layerTree(family.nodes, family.edges, "tom");
  const auto hidden = hiddenSet(tree, {"zoe"});
  const FilteredLists shown = filterHidden(family.nodes, family.edges, hidden);
  EXPECT_EQ(shown.nodes.size(), family.nodes.size() - 7);
  for (const doc::Edge& edge : shown.edges) {
    EXPECT_FALSE(hidden.contains(edge.source) || hidden.contains(edge.target)) << edge.id;
  }
  EXPECT_TRUE(doc::findNode(shown.nodes, "zoe"));       // the partner stays
  EXPECT_TRUE(doc::findEdge(shown.edges, "zoe-tom"));   // and so does the couple
  EXPECT_FALSE(doc::findEdge(shown.edges, "proches"));  // Tom's link to Claire goes with her

  const FilteredLists all = filterHidden(family.nodes, family.edges, {});
  EXPECT_EQ(all.nodes, family.nodes);
  EXPECT_EQ(all.edges, family.edges);
}

TEST(Layers, ToggleClearsTheSelectionOnlyWhenTheLayerHoldsIt) {
  const Lists family = branchesFamily();
  const LayerTree tree = layerTree(family.nodes, family.edges, "tom");
  EXPECT_TRUE(toggleLayer(tree, {}, "zoe", "lea").clearSelection);
  EXPECT_FALSE(toggleLayer(tree, {}, "zoe", "zoe").clearSelection);  // the attach person stays shown
  EXPECT_FALSE(toggleLayer(tree, {}, "zoe", "tom").clearSelection);
  EXPECT_FALSE(toggleLayer(tree, {}, "claire", std::nullopt).clearSelection);
}

// Random graphs of every kind of line, some ends missing, some unions
// without partners: the linear walk must give exactly the tree that the
// definition gives.
TEST(Layers, LinearWalkAgreesWithOneReachabilityPerPerson) {
  std::mt19937 random(20261215);
  const char* kinds[] = {"mariage", "filiation", "normal", "germain", "divorce"};
  for (int round = 0; round < 300; ++round) {
    const int size = 3 + static_cast<int>(random() % 40);
    std::vector<doc::Node> nodes;
    for (int i = 0; i < size; ++i) {
      const std::string id = "n" + std::to_string(i);
      nodes.push_back(random() % 3 == 0 ? doc::makeUnionNode(id) : doc::makePersonNode(id, {.firstName = id}));
    }
    std::vector<doc::Edge> edges;
    const int edgeCount = static_cast<int>(random() % (2 * size));
    for (int e = 0; e < edgeCount; ++e) {
      doc::Edge edge;
      edge.id = "e" + std::to_string(e);
      edge.source = "n" + std::to_string(random() % (size + 1));  // n<size> does not exist
      edge.target = "n" + std::to_string(random() % (size + 1));
      edge.type = doc::kEdgeType;
      edge.data = doc::defaultEdgeData(kinds[random() % 5]);
      if (random() % 2) edge.targetHandle = std::string(doc::handle::kUnionLeft);
      edges.push_back(std::move(edge));
    }
    const std::string patient = "n" + std::to_string(random() % size);
    const int minimum = 1 + static_cast<int>(random() % 3);
    SCOPED_TRACE("round " + std::to_string(round));
    const LayerTree fast = layerTree(nodes, edges, patient, minimum);
    const LayerTree oracle = layerTreeByReachability(nodes, edges, patient, minimum);
    ASSERT_EQ(layerTreeText(fast), layerTreeText(oracle));
  }
}

// Far deeper than any file the import accepts, deep enough that a recursive
// copy, comparison or destruction overflows the default call stack.
TEST(Layers, ADeepChainOfNestedLayersIsCopiedComparedAndDestroyedWithoutRecursion) {
  constexpr int kDepth = 300'000;
  LayerTree tree(1);
  Layer* last = &tree.front();
  for (int i = 0; i < kDepth; ++i) {
    last->attacheId = "p" + std::to_string(i);
    last->nbPersonnes = kDepth - i;
    last = &last->enfants.emplace_back();
  }
  LayerTree copy = tree;
  EXPECT_EQ(copy, tree);
  last->nom = "changed";
  EXPECT_NE(copy, tree);
  copy = tree;
  EXPECT_EQ(copy, tree);
  EXPECT_EQ(findLayer(copy, "p" + std::to_string(kDepth - 1))->enfants.size(), 1u);
  EXPECT_EQ(layerRows(tree, {"p10"}).size(), static_cast<std::size_t>(kDepth + 1));
}

}  // namespace
}  // namespace geno::clinical
