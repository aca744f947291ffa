// The document model at the size limit: 2,000 nodes and 6,000 edges of an
// older record (single relationship kinds, display fields to remove, odd
// metadata), read into the model, normalised, written back, and opened as the
// dossier view opens it; and the example family built from its script.
//
//   bench_document

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/document/example_family.h"
#include "core/document/kinship_operations.h"
#include "core/document/model_json.h"
#include "core/document/normalise.h"

namespace {

using geno::doc::Json;

// Builds the record in memory as JSON: persons first, then unions with their couple and child
// links, then random links up to the edge total. The generator's fixed seed makes repeated runs of
// one build measure the same record.
Json largeRecord() {
  std::mt19937 random(1);
  Json nodes = Json::array();
  Json edges = Json::array();
  int edgeNumber = 0;
  // Captures by reference, so each call appends to edges and advances edgeNumber, which both
  // numbers the ids from edge-1 and ends the filling loop below.
  auto edge = [&](const std::string& source, const char* sourceHandle, const std::string& target,
                  const char* targetHandle, Json data) {
    edges.push_back({{"id", "edge-" + std::to_string(++edgeNumber)},
                     {"source", source},
                     {"sourceHandle", sourceHandle},
                     {"target", target},
                     {"targetHandle", targetHandle},
                     {"type", "relation"},
                     {"data", std::move(data)}});
  };
  // Together these make the 2,000 nodes. Two partners per union use up node-0 to node-1199, which
  // leaves the last 200 persons as children.
  constexpr int kPersons = 1400;
  constexpr int kUnions = 600;
  for (int i = 0; i < kPersons; ++i) {
    // Every person starts from the same text; only the id, the x position and the first name are
    // then overwritten.
    nodes.push_back(Json::parse(R"({"type": "genogram", "position": {"x": 0, "y": 0}, "data": {"metadata": {
        "identity": {"lastName": "Exemple", "clinical": ["recovery", "addiction", "x"], "isDeceased": 0},
        "timeline": [{"date": "1990", "type": "constructor"}, {"date": "2001", "description": "a"}]}},
        "width": 80, "height": 95, "selected": false})"));
    nodes.back()["id"] = "node-" + std::to_string(i);
    nodes.back()["position"]["x"] = i * 130;
    nodes.back()["data"]["metadata"]["identity"]["firstName"] = "P" + std::to_string(i);
  }
  for (int u = 0; u < kUnions; ++u) {
    const std::string id = "union-" + std::to_string(u);
    // An explicit empty object, since empty braces here would give a JSON null.
    nodes.push_back({{"id", id}, {"type", "union"}, {"position", {{"x", 0}, {"y", 0}}}, {"data", Json::object()}});
    edge("node-" + std::to_string(2 * u), "right", id, "union-left", {{"relationType", "mariage"}});
    // The second partner's link uses structuralType where the first uses relationType, so both
    // forms occur in each couple.
    edge("node-" + std::to_string(2 * u + 1), "left", id, "union-right",
         {{"structuralType", "mariage"}, {"consanguineous", true}, {"direction", "x"}});
    for (int c = 0; c < 2; ++c) {
      // The modulo wraps after 100 unions: union-0 gets node-1200 and node-1201, union-99 gets
      // node-1398 and node-1399, and union-100 starts again at node-1200. Each child thus hangs
      // from six unions.
      edge(id, "union-children", "node-" + std::to_string(1200 + (2 * u + c) % 200), "top",
           {{"relationType", "filiation"}});
    }
  }
  std::uniform_int_distribution<int> person(0, kPersons - 1);
  const char* kinds[] = {"proche", "rompue", "distante", "toString"};
  // The unions have added 600 x 4 = 2,400 edges, so 3,600 random ones follow.
  while (edgeNumber < 6000) {
    // The kind is picked before the call advances the counter: edge-2401 takes kinds[2400 % 4],
    // "proche". Both ends are drawn independently, so a link may join a person to itself or repeat
    // a pair.
    edge("node-" + std::to_string(person(random)), "right", "node-" + std::to_string(person(random)), "left",
         {{"relationType", kinds[edgeNumber % 4]}, {"eventLabel", "m 87"}, {"incest", false}});
  }
  // nextId lies above every number used in the ids, the highest being edge-6000.
  return {{"id", "patient-1"}, {"nodes", nodes}, {"edges", edges}, {"nextId", 9000}};
}

// Built on the first call and then shared by the benchmarks, hence const.
const Json& record() {
  static const Json value = largeRecord();
  return value;
}

void BM_ReadRecord(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(geno::doc::recordFromJson(record()));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);

// The reading stays outside the loop, and the const result gives every iteration the same input.
void BM_NormaliseLists(benchmark::State& state) {
  const auto read = geno::doc::recordFromJson(record());
  for (auto _ : state) {
    benchmark::DoNotOptimize(geno::doc::normaliseNodes(read->nodes));
    benchmark::DoNotOptimize(geno::doc::normaliseEdges(read->edges));
  }
}
BENCHMARK(BM_NormaliseLists)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
  const auto read = geno::doc::recordFromJson(record());
  for (auto _ : state) benchmark::DoNotOptimize(geno::doc::documentForEditing(*read));
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

void BM_WriteRecord(benchmark::State& state) {
  const auto read = geno::doc::recordFromJson(record());
  for (auto _ : state) benchmark::DoNotOptimize(geno::doc::toJson(*read));
}
BENCHMARK(BM_WriteRecord)->Unit(benchmark::kMillisecond);

void BM_HalfSiblingConnectors(benchmark::State& state) {
  const geno::doc::Document document = geno::doc::documentForEditing(*geno::doc::recordFromJson(record()));
  // The id counter is passed as a fresh temporary, so each iteration numbers from the same start.
  for (auto _ : state) {
    benchmark::DoNotOptimize(geno::doc::halfSiblingConnectors(document.nodes, document.edges, {document.nextId}));
  }
}
BENCHMARK(BM_HalfSiblingConnectors)->Unit(benchmark::kMillisecond);

void BM_ExampleFamily(benchmark::State& state) {
  const geno::doc::Node index = geno::doc::exampleIndexPerson();
  for (auto _ : state) benchmark::DoNotOptimize(geno::doc::buildExampleFamily(index, {2}));
}
BENCHMARK(BM_ExampleFamily)->Unit(benchmark::kMillisecond);

}  // namespace
