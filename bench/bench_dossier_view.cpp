// The dossier view on large genograms, in a temporary profile with an open
// vault: opening a dossier (read, decrypt, parse, normalise, lay out, build
// the scene), and one character typed into a first name (undo step, display
// pipeline, canvas update, the save handed to its worker).

#include <benchmark/benchmark.h>

#include <QEventLoop>

#include <filesystem>

#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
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

  explicit Profile(int nodes)
      : folder(makeFolder()), local(folder / "local-storage.json") {
    SessionOptions options;
    options.store.databaseFile = folder / "genogramme-db.sqlite3";
    options.store.localStore = &local;
    options.vault.iterations = 1000;  // the derivation is not what is measured
    options.local = &local;
    session = std::make_unique<Session>(std::move(options));
    session->vault().setupVault("un mot de passe solide", false);
    nlohmann::ordered_json record = session->store().createDossier({"Ada", "Test", "1980-01-01"});
    const testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(nodes));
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

void BM_TypeOneCharacter(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.open();
  DossierEditor& editor = *view->editor();
  std::string person;
  for (const doc::Node& node : editor.document().nodes)
    if (doc::isPerson(node)) person = node.id;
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

}  // namespace
}  // namespace geno::app::editor
