// Cost of what the dossier view recomputes after every change while a panel
// is open: the family analysis and the layer tree, on a 2,000-node genogram.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "core/clinical/analysis.h"
#include "core/clinical/layers.h"
#include "core/document/graph.h"
#include "testdata/synthetic_family.h"

namespace {

using namespace geno;

// As the layout benchmark sizes it: 2,000 nodes with close to 6,000 edges,
// with clinical data.
testdata::Family clinicalFamily(int size) {
  testdata::Family family = testdata::syntheticFamily({.nodes = size,
                                                       .extraLinks = size,
                                                       .founders = std::max(2, size / 120),
                                                       .generations = 6,
                                                       .cousinMarriages = 2,
                                                       .seed = 2026});
  testdata::addClinicalData(family);
  return family;
}

void BM_Analysis(benchmark::State& state) {
  const testdata::Family family = clinicalFamily(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    clinical::AnalysisResult result = clinical::computeAnalysis(family.nodes, family.edges);
    auto marks = clinical::analysisMarks(result.compteurs, family.nodes);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(marks);
  }
  state.counters["nodes"] = static_cast<double>(family.nodes.size());
  state.counters["edges"] = static_cast<double>(family.edges.size());
}
BENCHMARK(BM_Analysis)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The analysis again after a first name was typed, as the dossier view does
// it: the family keeps its shape, the generations are reused.
void BM_AnalysisAfterRename(benchmark::State& state) {
  testdata::Family family = clinicalFamily(static_cast<int>(state.range(0)));
  clinical::AnalysisMemo memo;
  benchmark::DoNotOptimize(clinical::computeAnalysis(family.nodes, family.edges, memo));
  const auto person = std::find_if(family.nodes.begin(), family.nodes.end(), doc::isPerson);
  std::string name = "A";
  for (auto _ : state) {
    name += 'a';
    doc::identityFor(*person).firstName = name;
    clinical::AnalysisResult result = clinical::computeAnalysis(family.nodes, family.edges, memo);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AnalysisAfterRename)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LayerTree(benchmark::State& state) {
  const testdata::Family family = clinicalFamily(static_cast<int>(state.range(0)));
  const auto patient = clinical::patientIdOf(family.nodes);
  std::size_t layers = 0;
  for (auto _ : state) {
    clinical::LayerTree tree = clinical::layerTree(family.nodes, family.edges, patient);
    layers = clinical::layerRows(tree, {}).size();
    benchmark::DoNotOptimize(tree);
  }
  state.counters["nodes"] = static_cast<double>(family.nodes.size());
  state.counters["layers"] = static_cast<double>(layers);
}
BENCHMARK(BM_LayerTree)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
