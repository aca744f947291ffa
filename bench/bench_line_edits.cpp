// Qualifying a line in a large open dossier, with the link inspector
// showing: changing a couple's structural type (write both halves, lay the
// family out again, redraw, refresh the inspector) and one character typed
// into a couple date or into the line's notes (undo step, display pipeline,
// canvas update, inspector refresh; the save handed to its worker).

#include <benchmark/benchmark.h>

#include <QEventLoop>

#include <filesystem>

#include "app/editor/dossier_view.h"
#include "app/shell/session.h"
#include "core/document/graph.h"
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

  explicit Profile(int nodes) : folder(makeFolder()), local(folder / "local-storage.json") {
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

  // The dossier open with a couple line selected (its inspector showing).
  std::unique_ptr<DossierView> openOnCouple() {
    auto view = std::make_unique<DossierView>(*session, dossierId, [] {});
    view->resize(1280, 760);
    view->show();
    QEventLoop loop;
    QObject::connect(view.get(), &DossierView::ready, &loop, &QEventLoop::quit);
    if (!view->loaded()) loop.exec();
    DossierEditor& editor = *view->editor();
    // A couple in the middle of the family, with both partners.
    std::vector<std::string> couples;
    for (const doc::Edge& edge : editor.document().edges) {
      if (doc::isCoupleEdge(edge) && doc::partnerEdge(editor.document().edges, edge)) couples.push_back(edge.id);
    }
    editor.selectEdge(couples.at(couples.size() / 2));
    view->flush();
    return view;
  }
};

void BM_ChangeCoupleType(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.openOnCouple();
  DossierEditor& editor = *view->editor();
  bool divorced = false;
  for (auto _ : state) {
    divorced = !divorced;
    editor.setEdgeField("structuralType", divorced ? "divorce" : "mariage");
    view->redrawNow();
    state.PauseTiming();
    view->flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChangeCoupleType)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 1: the field (0 the marriage date, 1 the notes).
void BM_TypeInLineField(benchmark::State& state) {
  Profile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.openOnCouple();
  DossierEditor& editor = *view->editor();
  const char* field = state.range(1) == 0 ? "dateUnion" : "clinicalNotes";
  std::string text = state.range(1) == 0 ? "vers " : "Se sont rencontrés ";
  for (auto _ : state) {
    text += '1';
    editor.setEdgeField(field, text);
    view->redrawNow();
    state.PauseTiming();
    view->flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeInLineField)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace geno::app::editor
