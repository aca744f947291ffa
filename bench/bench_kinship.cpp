// Cost of what every redraw and every layout recomputes on the whole
// document: generations, the kinship marks, and reading typed dates.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/layout/generations.h"
#include "core/layout/kinship.h"

namespace {

using namespace geno;

struct Genogram {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

// A large family down the generations: every couple has three children, who
// marry someone from outside, until about `size` nodes. Every tenth family
// marries a child into the family placed before it (relatives), and each
// family has a sexual-abuse link between two siblings, so that both marks are
// computed in full.
Genogram largeFamily(std::size_t size) {
  Genogram g;
  int next = 0;
  auto id = [&next](const char* prefix) { return std::string(prefix) + std::to_string(next++); };
  auto person = [&](const std::string& personId) {
    g.nodes.push_back(doc::makePersonNode(personId, {.birthDate = "vers 1950"}));
  };
  std::vector<std::string> couples;
  auto couple = [&](const std::string& a, const std::string& b) {
    const std::string u = id("union-");
    g.nodes.push_back(doc::makeUnionNode(u));
    g.edges.push_back(doc::makeCoupleEdge(id("edge-"), a, "right", u, "union-left"));
    g.edges.push_back(doc::makeCoupleEdge(id("edge-"), b, "left", u, "union-right"));
    couples.push_back(u);
  };
  person("patient");
  person("partner");
  couple("patient", "partner");
  std::string fromPreviousFamily;
  for (std::size_t c = 0; c < couples.size() && g.nodes.size() < size; ++c) {
    std::vector<std::string> children;
    for (int k = 0; k < 3; ++k) {
      const std::string child = id("node-");
      person(child);
      g.edges.push_back(doc::makeFiliationEdge(id("edge-"), couples[c], "union-children", child));
      children.push_back(child);
    }
    doc::Edge abuse;
    abuse.id = id("edge-");
    abuse.source = children[0];
    abuse.sourceHandle = "right";
    abuse.target = children[1];
    abuse.targetHandle = "left";
    abuse.type = doc::kEdgeType;
    abuse.data = doc::defaultEdgeData(doc::structural::kNormal);
    abuse.data.emotionalType = std::string(doc::quality::kViolenceSexuelle);
    g.edges.push_back(std::move(abuse));
    // Now and then a child marries a relative from the family placed before.
    const bool related = c % 10 == 9 && !fromPreviousFamily.empty();
    const std::string firstSpouse = related ? fromPreviousFamily : id("node-");
    if (!related) person(firstSpouse);
    couple(children[0], firstSpouse);
    for (std::size_t k = 1; k < children.size(); ++k) {
      const std::string spouse = id("node-");
      person(spouse);
      couple(children[k], spouse);
    }
    fromPreviousFamily = children[2];
  }
  return g;
}

void BM_Generations(benchmark::State& state) {
  const Genogram g = largeFamily(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(layout::computeGenerations(g.nodes, g.edges, "patient"));
  state.counters["nodes"] = static_cast<double>(g.nodes.size());
  state.counters["edges"] = static_cast<double>(g.edges.size());
}
BENCHMARK(BM_Generations)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_KinshipMarks(benchmark::State& state) {
  const Genogram g = largeFamily(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(layout::withKinshipMarks(g.nodes, g.edges));
  state.counters["nodes"] = static_cast<double>(g.nodes.size());
  state.counters["edges"] = static_cast<double>(g.edges.size());
}
BENCHMARK(BM_KinshipMarks)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DateSortKey(benchmark::State& state) {
  const char* texts[] = {"1980", "vers 1950", "12/05/1980", "APRÈS 1990", "n'importe quoi"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(doc::dateSortKey(texts[i++ % 5]));
}
BENCHMARK(BM_DateSortKey);

}  // namespace
