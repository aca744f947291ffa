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

// The synthetic family, with the clinical data the analysis reads: conditions,
// dates (some unreadable), deaths, timelines and couple events, spread
// deterministically over the persons.
testdata::Family clinicalFamily(int size) {
  // As the layout benchmark sizes it: 2,000 nodes with close to 6,000 edges.
  testdata::Family family = testdata::syntheticFamily({.nodes = size,
                                                       .extraLinks = size,
                                                       .founders = std::max(2, size / 120),
                                                       .generations = 6,
                                                       .cousinMarriages = 2,
                                                       .seed = 2026});
  int i = 0;
  for (doc::Node& node : family.nodes) {
    if (!doc::isPerson(node)) continue;
    doc::Identity& identity = doc::identityFor(node);
    identity.clinical = std::vector<std::string>{std::string(doc::kConditions[static_cast<std::size_t>(i % 4)])};
    identity.birthDate = i % 5 == 0 ? "" : i % 5 == 1 ? "vers 1950" : "1962-04-0" + std::to_string(1 + i % 9);
    if (i % 7 == 0) {
      identity.isDeceased = true;
      identity.deathDate = i % 2 ? "2001" : "?";
    }
    if (i % 3 == 0) {
      doc::metadataFor(node).timeline = std::vector<doc::PersonEvent>{{"1980", "Déménagement", "migration", {}},
                                                                      {"avant 1990", "Rupture", "autre", {}}};
    }
    ++i;
  }
  for (doc::Edge& edge : family.edges) {
    if (doc::isCoupleEdge(edge)) edge.data.timeline = std::vector<doc::EdgeEvent>{{"1975", "Rencontre", {}}};
  }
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
