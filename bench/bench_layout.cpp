// Automatic layout: the example family, generated families of 200, 500 and
// 2,000 nodes and intermarried families of 600 and 2,000 nodes, each with the
// crossing-reduction stage and room for couple labels (second argument 1)
// and with the written search alone (0), the score's fil and conj as counters; the crossing count, fast
// against all pairs, on the lines of a laid-out 2,000-node family.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "core/document/example_family.h"
#include "core/layout/crossings.h"
#include "core/layout/search.h"
#include "testdata/synthetic_family.h"

namespace {

using namespace geno;

testdata::Family generated(int nodes) { return testdata::syntheticFamily(testdata::measuredFamilyOptions(nodes)); }

// Lays the family out at every iteration; the second argument turns the
// crossing-reduction stage and the room for couple labels on (1) or off (0).
void layOut(benchmark::State& state, const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  const bool added = state.range(1) != 0;
  const layout::LayoutOptions options{.reduceCrossings = added, .roomForCoupleLabels = added};
  layout::LayoutResult result;
  for (auto _ : state) {
    result = layout::layoutGenogram(nodes, edges, std::nullopt, options);
    benchmark::DoNotOptimize(result);
  }
  state.counters["nodes"] = static_cast<double>(nodes.size());
  state.counters["edges"] = static_cast<double>(edges.size());
  state.counters["fil"] = static_cast<double>(result.score.fil);
  state.counters["conj"] = static_cast<double>(result.score.conj);
}

void BM_LayoutExampleFamily(benchmark::State& state) {
  auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{});
  if (!example) throw std::runtime_error("example family refused");
  layOut(state, example.value().nodes, example.value().edges);
}
BENCHMARK(BM_LayoutExampleFamily)->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);

void BM_LayoutGenerated(benchmark::State& state) {
  const testdata::Family family = generated(static_cast<int>(state.range(0)));
  layOut(state, family.nodes, family.edges);
}
BENCHMARK(BM_LayoutGenerated)->ArgsProduct({{200, 500, 2000}, {1, 0}})->Unit(benchmark::kMillisecond);

void BM_LayoutIntermarried(benchmark::State& state) {
  const testdata::Family family =
      testdata::syntheticFamily(testdata::intermarriedFamilyOptions(static_cast<int>(state.range(0))));
  layOut(state, family.nodes, family.edges);
}
BENCHMARK(BM_LayoutIntermarried)->ArgsProduct({{600, 2000}, {1, 0}})->Unit(benchmark::kMillisecond);

// The lines of the laid-out 2,000-node family, as the score counts them.
std::vector<layout::CountedLine> laidOutLines() {
  const testdata::Family family = generated(2000);
  const layout::LayoutResult result = layout::layoutGenogram(family.nodes, family.edges, std::nullopt);
  return layout::scoredLines(result.places, family.edges);
}

void BM_CrossingsFast(benchmark::State& state) {
  const std::vector<layout::CountedLine> lines = laidOutLines();
  for (auto _ : state) benchmark::DoNotOptimize(layout::countCrossings(lines));
  const layout::CrossingCount count = layout::countCrossings(lines);
  state.counters["fil"] = static_cast<double>(count.fil);
  state.counters["conj"] = static_cast<double>(count.conj);
}
BENCHMARK(BM_CrossingsFast)->Unit(benchmark::kMillisecond);

void BM_CrossingsAllPairs(benchmark::State& state) {
  const std::vector<layout::CountedLine> lines = laidOutLines();
  for (auto _ : state) benchmark::DoNotOptimize(layout::countCrossingsAllPairs(lines));
  const layout::CrossingCount count = layout::countCrossingsAllPairs(lines);
  state.counters["fil"] = static_cast<double>(count.fil);
  state.counters["conj"] = static_cast<double>(count.conj);
}
BENCHMARK(BM_CrossingsAllPairs)->Unit(benchmark::kMillisecond);

}  // namespace
