#include "core/layout/balanced_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/document/graph.h"
#include "core/layout/generations.h"
#include "core/layout/invariants.h"
#include "core/layout/placement.h"
#include "core/layout/search.h"
#include "family_builder.h"
#include "testdata/synthetic_family.h"

namespace geno::layout {
namespace {

using testing::Family;

struct Placed {
  std::vector<doc::Position> written;
  std::vector<doc::Position> balanced;
  Structure structure;
};

Placed placeBothWays(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  const int patient = findPatient(nodes);
  const Generations generations = computeGenerations(
      nodes, edges, patient >= 0 ? std::optional<std::string_view>(nodes[patient].id) : std::nullopt);
  Placed p;
  p.structure = computeStructure(nodes, edges, generations, patient);
  p.written = placeOrder(nodes, p.structure, p.structure.order, false);
  p.balanced = balancePlacement(nodes, p.structure, p.written);
  return p;
}

double x(const Family& f, const std::vector<doc::Position>& at, const std::string& id) {
  for (std::size_t i = 0; i < f.nodes.size(); ++i) {
    if (f.nodes[i].id == id) return at[i].x;
  }
  ADD_FAILURE() << id;
  return 0;
}

// Parents come over their children as well as children under their parents:
// the rows keep their order and spacings, the patient stays at 0.
TEST(BalancedPlacement, ParentsOverTheMiddleOfTheirChildren) {
  struct Case {
    const char* name;
    Family family;
    std::vector<std::string> unions;  // each centred over its children
  };
  std::vector<Case> cases;
  {
    Family f;  // three children under their parents: the union point over the middle one
    f.patient("pat").couple("u", "dad", "mum").children("u", {"pat", "bro", "sis"});
    cases.push_back({"three children", f, {"u"}});
  }
  {
    Family f;  // two sisters' families side by side under their parents
    f.patient("pat").couple("u0", "gp", "gm").children("u0", {"mum", "aunt"});
    f.couple("u1", "dad", "mum").children("u1", {"pat", "bro"});
    f.couple("u2", "aunt", "uncle").children("u2", {"c1", "c2", "c3"});
    cases.push_back({"two families of cousins", f, {"u0", "u1", "u2"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placed p = placeBothWays(c.family.nodes, c.family.edges);
    EXPECT_EQ(x(c.family, p.balanced, "pat"), 0);
    for (const std::string& u : c.unions) {
      std::vector<double> children;
      for (const doc::Edge& e : c.family.edges) {
        if (e.source == u && doc::isFiliationEdge(e)) children.push_back(x(c.family, p.balanced, e.target) + 30);
      }
      const auto [lo, hi] = std::minmax_element(children.begin(), children.end());
      EXPECT_NEAR(x(c.family, p.balanced, u) + 12, (*lo + *hi) / 2, 0.5) << u;
    }
    std::vector<doc::Node> placed = c.family.nodes;
    for (std::size_t i = 0; i < placed.size(); ++i) placed[i].position = p.balanced[i];
    const InvariantFaults faults = checkInvariants(placed, c.family.edges);
    EXPECT_EQ(faults.total(), 0) << ::testing::PrintToString(faults.details);
  }
}

// On generated families, pinned persons among them: every row keeps the
// written placement's left-to-right order, nobody comes closer to a
// neighbour than the spacing allows (or than the written placement put them
// beside a pinned person), couples stay side by side, pinned persons and the
// patient keep their places.
TEST(BalancedPlacement, KeepsOrderSpacingCouplesAndFixedPlaces) {
  for (int size : {200, 500}) {
    const testdata::Family f = testdata::syntheticFamily(testdata::measuredFamilyOptions(size));
    const Placed p = placeBothWays(f.nodes, f.edges);
    const Structure& s = p.structure;
    std::map<int, std::vector<int>> rows;
    for (std::size_t i = 0; i < f.nodes.size(); ++i) {
      if (s.isUnion[i]) continue;
      if (s.pinned[i] || static_cast<int>(i) == s.patient) {
        EXPECT_EQ(p.balanced[i].x, p.written[i].x) << f.nodes[i].id;
      }
      if (!s.pinned[i]) rows[s.generation[i]].push_back(static_cast<int>(i));
    }
    for (auto& [g, row] : rows) {
      std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return p.written[a].x < p.written[b].x; });
      for (std::size_t k = 1; k < row.size(); ++k) {
        const int a = row[k - 1];
        const int b = row[k];
        EXPECT_GE(p.balanced[b].x - p.balanced[a].x + 1e-6,
                  std::min(s.spacing(a, b), p.written[b].x - p.written[a].x) - 2 * kUnionSpacing)
            << size << ": " << f.nodes[a].id << " " << f.nodes[b].id;
        EXPECT_LT(p.balanced[a].x, p.balanced[b].x) << size << ": " << f.nodes[a].id << " " << f.nodes[b].id;
      }
    }
    for (std::size_t u = 0; u < f.nodes.size(); ++u) {
      if (!s.isUnion[u] || s.parentsByUnion[u].size() != 2) continue;
      const int a = s.parentsByUnion[u][0];
      const int b = s.parentsByUnion[u][1];
      const bool sideBySide = std::abs(std::abs(p.written[a].x - p.written[b].x) - 2 * kUnionSpacing) < 1e-9;
      if (sideBySide && !s.pinned[a] && !s.pinned[b] && s.generation[a] == s.generation[b]) {
        EXPECT_NEAR(std::abs(p.balanced[a].x - p.balanced[b].x), 2 * kUnionSpacing, 1e-6) << size << ": " << f.nodes[u].id;
      }
    }
  }
}

}  // namespace
}  // namespace geno::layout
