// The dossier view on large genograms, in a temporary profile with an open
// vault: opening a dossier (read, decrypt, parse, normalise, lay out, build
// the scene), one character typed into a first name on the canvas and one
// typed into a text field of the person's record with its inspector showing
// (undo step, display pipeline, canvas update, inspector refresh, the save
// handed to its worker). With the family's
// clinical data: opening the analysis panel, one edit while it is open, and
// one keystroke in the search field.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/kit/dossier_panel.h"
#include "app/panels/search_field.h"
#include "app/panels/top_bar.h"
#include "core/document/graph.h"
#include "dossier_profile.h"

namespace geno::app::editor {
namespace {

using bench::DossierProfile;

void BM_OpenDossier(benchmark::State& state) {
  DossierProfile profile(static_cast<int>(state.range(0)));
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

std::string lastPerson(const editing::DossierEditor& editor) {
  std::string person;
  for (const doc::Node& node : editor.document().nodes)
    if (doc::isPerson(node)) person = node.id;
  return person;
}

void BM_TypeOneCharacter(benchmark::State& state) {
  DossierProfile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.open();
  editing::DossierEditor& editor = *view->editor();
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

// Argument 1: the field of the record (0 the last name, 1 the notes).
void BM_TypeInRecord(benchmark::State& state) {
  DossierProfile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = profile.open();
  editing::DossierEditor& editor = *view->editor();
  editor.selectPerson(lastPerson(editor));
  editor.openInspector();
  view->flush();
  DossierPanel* inspector = view->overlayPanel(editing::OverlayPanel::Person);
  auto* lastName = inspector ? inspector->findChild<QLineEdit*>("lastNameField") : nullptr;
  auto* notes = inspector ? inspector->findChild<QPlainTextEdit*>("notesField") : nullptr;
  if (!lastName || !notes) {
    state.SkipWithError("the person inspector is not showing");
    return;
  }
  const bool inNotes = state.range(1) == 1;
  for (auto _ : state) {
    // As a key press types it: the field's own signal writes the record.
    if (inNotes) notes->insertPlainText(QStringLiteral("a"));
    else lastName->insert(QStringLiteral("a"));
    view->redrawNow();
    state.PauseTiming();
    view->flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeInRecord)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the click on « Analyse » to the panel and the dots drawn.
void BM_OpenAnalysisPanel(benchmark::State& state) {
  DossierProfile profile(static_cast<int>(state.range(0)), true);
  std::unique_ptr<DossierView> view = profile.open();
  editing::DossierEditor& editor = *view->editor();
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
  DossierProfile profile(static_cast<int>(state.range(0)), true);
  std::unique_ptr<DossierView> view = profile.open();
  editing::DossierEditor& editor = *view->editor();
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
  DossierProfile profile(static_cast<int>(state.range(0)));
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
