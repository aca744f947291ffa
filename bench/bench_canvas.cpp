// The canvas on a generated 2,000-node family, laid out and marked as the
// dossier view hands it over: the first content on an empty canvas, a new
// content that only changes one first name, one step of a drag (the dragged
// person's lines redrawn), and painting the fitted view.
//
//   bench_canvas --benchmark_filter=.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "app/editor/canvas_view.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/layout/kinship.h"
#include "core/layout/search.h"
#include "core/notation/canvas_pieces.h"
#include "testdata/synthetic_family.h"

namespace geno::app::editor {
namespace {

const CanvasContent& family2000() {
  static const CanvasContent content = [] {
    // As the layout benchmark sizes it: 2,000 nodes, close to 6,000 edges.
    const testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(2000));
    CanvasContent c;
    c.nodes = layout::layoutGenogram(family.nodes, family.edges, std::nullopt).places;
    c.edges = layout::withDisplayMarks(c.nodes, family.edges);
    c.frames = clinical::householdFrames(c.nodes);
    return c;
  }();
  return content;
}

std::unique_ptr<CanvasView> makeView() {
  auto view = std::make_unique<CanvasView>();
  view->resize(1280, 800);
  view->show();
  return view;
}

void BM_FirstContent(benchmark::State& state) {
  const CanvasContent& content = family2000();
  state.counters["nodes"] = static_cast<double>(content.nodes.size());
  state.counters["edges"] = static_cast<double>(content.edges.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CanvasView> view = makeView();
    CanvasContent copy = content;
    state.ResumeTiming();
    view->setContent(std::move(copy));
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstContent)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a change of positions or edges costs the lines: the decoration pass
// and every line's piece, without the scene.
void BM_LineDrawingRebuilt(benchmark::State& state) {
  const CanvasContent& content = family2000();
  for (auto _ : state) {
    notation::LineDrawing lines(content.nodes, content.edges);
    std::size_t drawn = 0;
    for (std::size_t i : lines.paintingOrder()) drawn += lines.piece(i).has_value();
    benchmark::DoNotOptimize(drawn);
  }
}
BENCHMARK(BM_LineDrawingRebuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two contents that differ by one person's first name, handed over in turn.
void BM_OneFirstNameChanged(benchmark::State& state) {
  std::unique_ptr<CanvasView> view = makeView();
  CanvasContent contents[2] = {family2000(), family2000()};
  for (doc::Node& node : contents[1].nodes) {
    if (doc::isPerson(node)) {
      doc::identityFor(node).firstName = "Renommée";
      break;
    }
  }
  view->setContent(contents[0]);
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CanvasContent copy = contents[++turn % 2];
    state.ResumeTiming();
    view->setContent(std::move(copy));
  }
}
BENCHMARK(BM_OneFirstNameChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// A person with several lines, dragged back and forth one pointer move at a time.
void BM_DragStep(benchmark::State& state) {
  std::unique_ptr<CanvasView> view = makeView();
  const CanvasContent& content = family2000();
  view->setContent(content);
  std::string busiest;
  std::size_t most = 0;
  for (const doc::Node& node : content.nodes) {
    if (!doc::isPerson(node)) continue;
    std::size_t count = 0;
    for (const doc::Edge& edge : content.edges) count += edge.source == node.id || edge.target == node.id;
    if (count > most) {
      most = count;
      busiest = node.id;
    }
  }
  state.counters["lines"] = static_cast<double>(most);
  const doc::Node* person = doc::findNode(content.nodes, busiest);
  view->centreOn(QPointF(person->position.x + 30, person->position.y + 30), 1, 0);
  QWidget* viewport = view->viewport();
  const QPoint start = view->mapFromScene(QPointF(person->position.x + 30, person->position.y + 30));
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    send(QEvent::MouseMove, start + QPoint(20 + (++step % 2) * 6, 0), Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole fitted view painted once (at the minimum zoom most items show).
void BM_PaintFittedView(benchmark::State& state) {
  std::unique_ptr<CanvasView> view = makeView();
  view->setContent(family2000());
  view->fitView();
  QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    view->render(&painter);
  }
}
BENCHMARK(BM_PaintFittedView)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace geno::app::editor
