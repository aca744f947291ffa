// The genogram file at the import limit: an 8 MiB file of 2,000 persons and
// 6,000 relationships, read and judged as an import does. The target is
// validation within 200 ms and within 10 times the file's size in memory;
// the memory counters give the peak of heap bytes in use during one run,
// above what was in use before it, and that peak over the file's size.
//
//   bench_genogram_file --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/exchange/export_check.h"
#include "core/exchange/file_flows.h"
#include "core/exchange/genogram_file.h"
#include "core/exchange/json_text.h"

// ---------------------------------------------------------------------------
// Heap bytes in use, counted at every allocation. The replaced operators pair
// malloc with free on purpose, which the compiler cannot see across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void* counted(void* p) {
  if (!p) throw std::bad_alloc();
  const std::size_t now = inUse += malloc_usable_size(p);
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}
void release(void* p) noexcept {
  if (!p) return;
  inUse -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted(std::malloc(n)); }
void* operator new[](std::size_t n) { return counted(std::malloc(n)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

using namespace geno::exchange;
using Json = nlohmann::ordered_json;

// A text of `n` characters with accents, as clinical notes are.
std::string note(std::size_t n, unsigned seed) {
  static const std::string words[] = {"suivi ", "séance ", "père ",    "mère ",    "conflit ",
                                      "deuil ", "école ",  "médecin ", "fratrie ", "placement "};
  std::string out;
  while (out.size() < n) out += words[(seed = seed * 1103515245u + 12345u) % 10];
  out.resize(n);
  while ((out.back() & 0xC0) == 0x80 || static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  return out;
}

// The largest file an import takes: 2,000 persons, 6,000 relationships, the
// notes grown until the indented text reaches 8 MiB.
std::string largestFile() {
  Json nodes = Json::array();
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "node-" + std::to_string(i);
    Json timeline = Json::array();
    for (int k = 0; k < 3; ++k) {
      timeline.push_back(
          {{"date", "vers 19" + std::to_string(50 + k)}, {"description", note(60, i + k)}, {"type", "deuil"}});
    }
    nodes.push_back({{"id", id},
                     {"type", "genogram"},
                     {"position", {{"x", i * 120.5}, {"y", (i % 7) * 230}}},
                     {"data",
                      {{"metadata",
                        {{"identity",
                          {{"firstName", "Prénom " + std::to_string(i)},
                           {"lastName", "Nom"},
                           {"birthDate", "12/05/1980"},
                           {"deathDate", ""},
                           {"manualAge", ""},
                           {"gender", "femme"},
                           {"genderHistory", ""},
                           {"isDeceased", false},
                           {"lifeSymbol", ""},
                           {"clinical", {"addiction", "recovery"}}}},
                         {"isPatient", i == 0},
                         {"pinned", false},
                         {"household", "Foyer " + std::to_string(i % 40)},
                         {"clinicalNotes", ""},
                         {"timeline", timeline}}}}},
                     {"width", 80},
                     {"height", 95}});
  }
  Json edges = Json::array();
  for (int i = 0; i < 6000; ++i) {
    edges.push_back({{"id", "edge-" + std::to_string(10000 + i)},
                     {"source", "node-" + std::to_string(i % 2000)},
                     {"sourceHandle", "right"},
                     {"target", "node-" + std::to_string((i * 7 + 1) % 2000)},
                     {"targetHandle", "left"},
                     {"type", "relation"},
                     {"data",
                      {{"structuralType", "normal"},
                       {"emotionalType", "proche"},
                       {"direction", ""},
                       {"eventLabel", "depuis 1990"},
                       {"clinicalNotes", ""},
                       {"timeline", Json::array()},
                       {"consanguinity", "auto"}}}});
  }
  Json record = {{"version", 6},   {"patientId", "patient-1"}, {"firstName", "Prénom 0"}, {"lastName", "Nom"},
                 {"nodes", nodes}, {"edges", edges},           {"nextId", 16000}};
  const std::size_t bare = prettyText(fromOrderedJson(record).root()).size();
  const std::size_t target = limits::kImportBytes - 4096;
  const std::size_t perNode = (target - bare) / 2000;
  for (int i = 0; i < 2000; ++i) {
    record["nodes"][i]["data"]["metadata"]["clinicalNotes"] = note(perNode, i);
  }
  return prettyText(fromOrderedJson(record).root());
}

const std::string& file() {
  static const std::string text = largestFile();
  return text;
}

void reportMemory(benchmark::State& state, std::size_t before) {
  state.counters["file_MiB"] = static_cast<double>(file().size()) / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = static_cast<double>(peak.load() - before) / (1024.0 * 1024.0);
  state.counters["peak_per_file"] = static_cast<double>(peak.load() - before) / static_cast<double>(file().size());
}

// What "validation of a file" costs an import: the text read into values,
// then every limit checked.
void BM_ParseAndValidate(benchmark::State& state) {
  const std::size_t before = inUse.load();
  peak = before;
  for (auto _ : state) {
    const auto document = parseJson(file());
    benchmark::DoNotOptimize(validateGenogram(document->root()));
  }
  reportMemory(state, before);
}
BENCHMARK(BM_ParseAndValidate)->Unit(benchmark::kMillisecond);

void BM_ValidateOnly(benchmark::State& state) {
  const auto document = parseJson(file());
  const std::size_t before = inUse.load();
  peak = before;
  for (auto _ : state) benchmark::DoNotOptimize(validateGenogram(document->root()));
  reportMemory(state, before);
}
BENCHMARK(BM_ValidateOnly)->Unit(benchmark::kMillisecond);

void BM_Checksum(benchmark::State& state) {
  const auto document = parseJson(file());
  const std::size_t before = inUse.load();
  peak = before;
  for (auto _ : state) benchmark::DoNotOptimize(checksumOf(document->root()));
  reportMemory(state, before);
}
BENCHMARK(BM_Checksum)->Unit(benchmark::kMillisecond);

// The whole reading of an import: parse, checksum, validate, normalise.
void BM_ImportReading(benchmark::State& state) {
  const std::size_t before = inUse.load();
  peak = before;
  for (auto _ : state) {
    const auto document = parseJson(file());
    benchmark::DoNotOptimize(checksumStatus(document->root()));
    benchmark::DoNotOptimize(validateGenogram(document->root()));
    benchmark::DoNotOptimize(genogramOfFile(document->root(), 1));
  }
  reportMemory(state, before);
}
BENCHMARK(BM_ImportReading)->Unit(benchmark::kMillisecond);

// The check an export or a backup file passes before it is written, on the
// same genogram: its fields named against their limits, then its text read
// back as an import reads it.
void BM_ExportCheck(benchmark::State& state) {
  const auto document = parseJson(file());
  const geno::doc::Document genogram = genogramOfFile(document->root(), 1);
  const std::string text = buildExportText("patient-1", {}, genogram, geno::TimePoint{});
  const std::size_t before = inUse.load();
  peak = before;
  for (auto _ : state) benchmark::DoNotOptimize(unreadableExport(genogram, text, text.size()));
  reportMemory(state, before);
}
BENCHMARK(BM_ExportCheck)->Unit(benchmark::kMillisecond);

}  // namespace
