// Qualifying a line in a large open dossier, with the link inspector
// showing: changing a couple's structural type (write both halves, lay the
// family out again, redraw, refresh the inspector) and one character typed
// into a couple date or into the line's notes (undo step, display pipeline,
// canvas update, inspector refresh; the save handed to its worker).

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/kit/dossier_panel.h"
#include "core/document/graph.h"
#include "dossier_profile.h"

namespace geno::app::editor {
namespace {

using bench::DossierProfile;

// The dossier open with a couple line in the middle of the family selected
// (both partners present), its inspector showing.
std::unique_ptr<DossierView> openOnCouple(DossierProfile& profile) {
  std::unique_ptr<DossierView> view = profile.open();
  editing::DossierEditor& editor = *view->editor();
  std::vector<std::string> couples;
  for (const doc::Edge& edge : editor.document().edges) {
    if (doc::isCoupleEdge(edge) && doc::partnerEdge(editor.document().edges, edge)) couples.push_back(edge.id);
  }
  editor.selectEdge(couples.at(couples.size() / 2));
  view->flush();
  return view;
}

void BM_ChangeCoupleType(benchmark::State& state) {
  DossierProfile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = openOnCouple(profile);
  editing::DossierEditor& editor = *view->editor();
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
  DossierProfile profile(static_cast<int>(state.range(0)));
  std::unique_ptr<DossierView> view = openOnCouple(profile);
  DossierPanel* inspector = view->overlayPanel(editing::OverlayPanel::Link);
  auto* date = inspector->findChild<QLineEdit*>("linkDateUnion");
  auto* notes = inspector->findChild<QPlainTextEdit*>("linkNotes");
  if (!date || !notes) {
    state.SkipWithError("the link inspector is not showing");
    return;
  }
  const bool inNotes = state.range(1) == 1;
  if (!inNotes) date->setText(QStringLiteral("vers "));
  for (auto _ : state) {
    // As a key press types it: the widget's own signals write the line.
    if (inNotes) notes->insertPlainText(QStringLiteral("1"));
    else date->insert(QStringLiteral("1"));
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
