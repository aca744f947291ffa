// Automatic layout: the example family and generated families of 200, 500 and
// 2,000 nodes; the crossing count, fast against all pairs, on the lines of a
// laid-out 2,000-node family.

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

void BM_LayoutExampleFamily(benchmark::State& state) {
  auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{});
  if (!example) throw std::runtime_error("example family refused");
  const doc::ExampleFamily& family = example.value();
  for (auto _ : state) {
    benchmark::DoNotOptimize(layout::layoutGenogram(family.nodes, family.edges, std::nullopt));
  }
  state.counters["nodes"] = static_cast<double>(family.nodes.size());
  state.counters["edges"] = static_cast<double>(family.edges.size());
}
BENCHMARK(BM_LayoutExampleFamily)->Unit(benchmark::kMillisecond);

void BM_LayoutGenerated(benchmark::State& state) {
  const testdata::Family family = generated(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(layout::layoutGenogram(family.nodes, family.edges, std::nullopt));
  }
  state.counters["nodes"] = static_cast<double>(family.nodes.size());
  state.counters["edges"] = static_cast<double>(family.edges.size());
}
BENCHMARK(BM_LayoutGenerated)->Arg(200)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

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
