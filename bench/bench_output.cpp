// The output pages of a large dossier: the print preview of 2,000 nodes
// opening (its sheet composed and painted on screen) and printed to PDF, and
// the events page of 5,000 events opening and filtering as a year is typed.
//
//   bench_output --benchmark_filter=.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QWidget>

#include "app/output/events_page.h"
#include "app/output/print_preview.h"
#include "app/output/print_sheet.h"
#include "core/document/graph.h"
#include "core/layout/search.h"
#include "testdata/synthetic_family.h"

namespace {

using namespace geno;

const app::PrintInputs& laidOutFamily() {
  static const app::PrintInputs inputs = [] {
    const testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(2000));
    return app::PrintInputs{layout::layoutGenogram(family.nodes, family.edges, std::nullopt).places, family.edges,
                            "Famille mesurée", "", true, {}};
  }();
  return inputs;
}

void BM_PrintPreviewOpens(benchmark::State& state) {
  const app::PrintInputs& inputs = laidOutFamily();
  QWidget host;
  host.resize(1280, 800);
  host.show();
  for (auto _ : state) {
    auto* preview = app::openPrintPreview(&host, inputs, {});
    // The sheet as it first shows: laid out at the window's width and painted.
    QApplication::processEvents();
    benchmark::DoNotOptimize(preview->sheetView()->grab());
    state.PauseTiming();
    delete preview;
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(inputs.nodes.size());
}
BENCHMARK(BM_PrintPreviewOpens)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintToPdf(benchmark::State& state) {
  const app::SheetContent content = app::sheetContent(laidOutFamily());
  std::size_t bytes = 0;
  for (auto _ : state) bytes = static_cast<std::size_t>(app::sheetPdf(content).size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 persons with a birth and four chronology entries each.
app::EventsPageInputs manyEvents() {
  app::EventsPageInputs inputs;
  inputs.title = "Cinq mille";
  for (int i = 0; i < 1000; ++i) {
    doc::Node person = doc::makePersonNode("p" + std::to_string(i),
                                           {.firstName = "Prénom" + std::to_string(i % 97),
                                            .lastName = "Nom" + std::to_string(i % 13),
                                            .birthDate = std::to_string(1900 + i % 120) + "-0" +
                                                         std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10)});
    std::vector<doc::PersonEvent> timeline(4);
    for (int k = 0; k < 4; ++k) {
      timeline[static_cast<std::size_t>(k)].date = std::to_string(1920 + (i + k * 7) % 100);
      timeline[static_cast<std::size_t>(k)].description = "Événement " + std::to_string(k);
    }
    doc::metadataFor(person).timeline = timeline;
    inputs.nodes.push_back(std::move(person));
  }
  return inputs;
}

void BM_EventsPageOpens(benchmark::State& state) {
  const app::EventsPageInputs inputs = manyEvents();
  QWidget host;
  host.resize(1280, 800);
  host.show();
  std::size_t events = 0;
  for (auto _ : state) {
    auto* page = app::openEventsPage(&host, inputs, {});
    QApplication::processEvents();
    benchmark::DoNotOptimize(page->grab());
    events = page->list().all().size();
    state.PauseTiming();
    delete page;
    state.ResumeTiming();
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_EventsPageOpens)->Unit(benchmark::kMillisecond)->Iterations(10);

// Typing "1950" in "De", one keystroke at a time, the list painted after each.
void BM_EventsPageFiltersPerKeystroke(benchmark::State& state) {
  const app::EventsPageInputs inputs = manyEvents();
  QWidget host;
  host.resize(1280, 800);
  host.show();
  auto* page = app::openEventsPage(&host, inputs, {});
  const QString year = QStringLiteral("1950");
  int k = 0;
  for (auto _ : state) {
    page->setYears(year.left(1 + k % 4), QString());
    benchmark::DoNotOptimize(page->table()->grab());
    ++k;
  }
  delete page;
}
BENCHMARK(BM_EventsPageFiltersPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
