// The dossier view on large genograms, in a temporary profile with an open
// vault: opening a dossier (read, decrypt, parse, normalise, lay out, build
// the scene), and one character typed into a first name (undo step, display
// pipeline, canvas update, the save handed to its worker). With the family's
// clinical data: opening the analysis panel, one edit while it is open, and
// one keystroke in the search field.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <filesystem>

#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
#include "app/panels/search_field.h"
#include "app/panels/top_bar.h"
#include "app/shell/session.h"
#include "core/document/model_json.h"
#include "platform/store/local_store.h"
#include "testdata/synthetic_family.h"

namespace geno::app::editor {
namespace {

struct Profile {
  std::filesystem::path folder;
  platform::LocalStore local;
  std::unique_ptr<Session> session;
  std::string dossierId;

  explicit Profile(int nodes, bool clinical = false)
      : folder(makeFolder()), local(folder / "local-storage.json") {
    SessionOptions options;
    options.store.databaseFile = folder / "genogramme-db.sqlite3";
    options.store.localStore = &local;
    options.vault.iterations = 1000;  // the derivation is not what is measured
    options.local = &local;
    session = std::make_unique<Session>(std::move(options));
    session->vault().setupVault("un mot de passe solide", false);
    nlohmann::ordered_json record = session->store().createDossier({"Ada", "Test", "1980-01-01"});
    testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(nodes));
    if (clinical) testdata::addClinicalData(family);
    record["nodes"] = doc::toJson(std::span<const doc::Node>(family.nodes));
    record["edges"] = doc::toJson(std::span<const doc::Edge>(family.edges));
    record["nextId"] = 100000;
    session->store().saveDossier(record);
    dossierId = record["id"].get<std::string>();
  }
  ~Profile() {
    session.reset();
    std::filesystem::remove_all(folder);
  }

  static std::filesystem::path makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "genogramme-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  std::unique_ptr<DossierView> open() {
    auto view = std::make_unique<DossierView>(*session, dossierId, [] {});
    view->resize(1280, 760);
    view->show();
    QEventLoop loop;
    QObject::connect(view.get(), &DossierView::ready, &loop, &QEventLoop::quit);
    if (!view->loaded()) loop.exec();
    return view;
  }
};

void BM_OpenDossier(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<DossierView> view = profile.open();
    benchmark::DoNotOptimize(view->loaded());
    state.PauseTiming();
    view->flush();
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDossier)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string lastPerson(const DossierEditor& editor) {
  std::string person;
  for (const doc::Node& node : editor.document().nodes)
    if (doc::isPerson(node)) person = node.id;
  return person;
}

void BM_TypeOneCharacter(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.open();
  DossierEditor& editor = *view->editor();
  const std::string person = lastPerson(editor);
  editor.selectPerson(person);
  std::string name = "A";
  for (auto _ : state) {
    name += 'a';
    editor.commitName(person, name);
    view->redrawNow();  // the pipeline and the canvas now, not at the next event loop turn
    state.PauseTiming();
    view->flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeOneCharacter)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click on « Analyse » to the panel and the dots drawn.
void BM_OpenAnalysisPanel(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)), true);
  std::unique_ptr<DossierView> view = profile.open();
  DossierEditor& editor = *view->editor();
  for (auto _ : state) {
    editor.setAnalysisOpen(true);
    view->redrawNow();
    state.PauseTiming();
    editor.setAnalysisOpen(false);
    view->redrawNow();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAnalysisPanel)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One character typed into a first name with the analysis panel open: the
// undo step, the analysis, the marks, the display pipeline, the canvas and
// the panel.
void BM_EditWithAnalysisOpen(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)), true);
  std::unique_ptr<DossierView> view = profile.open();
  DossierEditor& editor = *view->editor();
  editor.setAnalysisOpen(true);
  view->redrawNow();
  const std::string person = lastPerson(editor);
  editor.selectPerson(person);
  std::string name = "A";
  for (auto _ : state) {
    name += 'a';
    editor.commitName(person, name);
    view->redrawNow();
    state.PauseTiming();
    view->flush();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditWithAnalysisOpen)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke in the search field: the query folded, the persons scanned
// (a query that matches nobody reads them all), the list rebuilt.
void BM_SearchKeystroke(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.open();
  panels::SearchField* search = view->topBar()->search();
  search->setFocus();
  const QString queries[] = {QStringLiteral("zq"), QStringLiteral("e")};
  int i = 0;
  for (auto _ : state) {
    search->setText(queries[i++ % 2]);
    benchmark::DoNotOptimize(search->results().size());
  }
}
BENCHMARK(BM_SearchKeystroke)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace geno::app::editor
