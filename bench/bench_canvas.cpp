// The canvas on a generated 2,000-node family, laid out and marked as the
// dossier view hands it over: the first content on an empty canvas, a new
// content that only changes one first name, one step of a drag (the dragged
// person's lines redrawn), and painting the fitted view. Then the frames a
// person sees on a shown window of 500 and 2,000 nodes: a step of panning at
// zoom 1 and at the fitted zoom, a step of zooming, the first whole frame at
// a new zoom (cold), and the first frame after an edit. Each frame is what the window paints when the event loop next
// runs; between two frames the loop is given the idle time a 60 Hz pointer
// leaves (12 ms), untimed.
//
//   bench_canvas --benchmark_filter=.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <map>

#include "app/editor/canvas_view.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/layout/kinship.h"
#include "core/layout/search.h"
#include "core/notation/canvas_pieces.h"
#include "testdata/synthetic_family.h"

namespace geno::app::editor {
namespace {

const CanvasContent& familyOf(int nodes) {
  static std::map<int, CanvasContent> contents;
  auto it = contents.find(nodes);
  if (it == contents.end()) {
    // As the layout benchmark sizes it: 2,000 nodes, close to 6,000 edges.
    const testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(nodes));
    CanvasContent c;
    c.nodes = layout::layoutGenogram(family.nodes, family.edges, std::nullopt).places;
    c.edges = layout::withDisplayMarks(c.nodes, family.edges);
    c.frames = clinical::householdFrames(c.nodes);
    it = contents.emplace(nodes, std::move(c)).first;
  }
  return it->second;
}

const CanvasContent& family2000() { return familyOf(2000); }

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

// Counts the frames the viewport paints and the pixels they cover.
class FrameCounter : public QObject {
 public:
  explicit FrameCounter(QWidget* viewport) : viewport_(viewport) { viewport->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::Paint) {
      ++frames;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += double(r.width()) * r.height();
    }
    return false;
  }
  int frames = 0;
  double pixels = 0;

 private:
  QWidget* viewport_;
};

// What the window paints when the event loop next runs.
void paintFrame() { QCoreApplication::sendPostedEvents(); }

// The idle time between two frames of a pointer moving at 60 Hz.
void idle() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 12) QCoreApplication::processEvents(QEventLoop::AllEvents, 12 - int(timer.elapsed()));
}

// A shown window on the family, settled: at zoom 1 over the middle of the
// family, or fitted (zoom 0).
std::unique_ptr<CanvasView> settledView(int nodes, double zoom) {
  std::unique_ptr<CanvasView> view = makeView();
  const CanvasContent& content = familyOf(nodes);
  view->setContent(content);
  if (zoom > 0) {
    double x = 0, y = 0;
    for (const doc::Node& node : content.nodes) {
      x += node.position.x;
      y += node.position.y;
    }
    view->centreOn(QPointF(x / content.nodes.size(), y / content.nodes.size()), zoom, 0);
  } else {
    view->fitView();
  }
  paintFrame();
  for (int i = 0; i < 40; ++i) idle();
  return view;
}

void reportFrames(benchmark::State& state, const FrameCounter& counter, const CanvasView& view) {
  state.counters["zoom"] = view.zoom();
  state.counters["paintedPx"] = counter.frames ? counter.pixels / counter.frames : 0;
  state.counters["framesPerStep"] = double(counter.frames) / double(state.iterations());
  state.counters["cacheMB"] = double(view.paintCacheBytes()) / 1e6;
}

// A hand panning: 24 pixels a step, sweeping 60 steps right and back.
void panStep(benchmark::State& state, double zoom) {
  std::unique_ptr<CanvasView> view = settledView(int(state.range(0)), zoom);
  FrameCounter counter(view->viewport());
  QScrollBar* bar = view->horizontalScrollBar();
  int step = 0;
  for (auto _ : state) {
    bar->setValue(bar->value() + ((step++ / 60) % 2 ? -24 : 24));
    paintFrame();
    state.PauseTiming();
    idle();
    state.ResumeTiming();
  }
  reportFrames(state, counter, *view);
}
void BM_PanStepZoom1(benchmark::State& state) { panStep(state, 1); }
void BM_PanStepFitted(benchmark::State& state) { panStep(state, 0); }
BENCHMARK(BM_PanStepZoom1)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanStepFitted)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of the zoom buttons, in and out in turn about zoom 1: the frame
// right after the step; settled, also everything the canvas does until the
// new zoom is drawn sharp (the whole cost of a zoom that has come to rest).
void zoomStep(benchmark::State& state, bool settled) {
  std::unique_ptr<CanvasView> view = settledView(int(state.range(0)), 1);
  FrameCounter counter(view->viewport());
  int step = 0;
  for (auto _ : state) {
    if (step++ % 2) view->zoomOut(); else view->zoomIn();
    paintFrame();
    if (settled) {
      view->paintAhead();
      paintFrame();
    } else {
      state.PauseTiming();
      idle();
      state.ResumeTiming();
    }
  }
  reportFrames(state, counter, *view);
}
void BM_ZoomStep(benchmark::State& state) { zoomStep(state, false); }
void BM_ZoomStepSettled(benchmark::State& state) { zoomStep(state, true); }
BENCHMARK(BM_ZoomStep)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomStepSettled)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cold zoom: the first whole frame at a zoom no tile is kept for, with no
// previous picture to stand in (zoom 1 and the fitted zoom, then a step of
// the zoom buttons in and out in turn): what the canvas paints before a new
// zoom is sharp.
void coldZoom(benchmark::State& state, double zoom) {
  std::unique_ptr<CanvasView> view = settledView(int(state.range(0)), zoom);
  FrameCounter counter(view->viewport());
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (step++ % 2) view->zoomOut(); else view->zoomIn();
    // Every tile dropped, and the previous picture with them.
    view->setPaintCache(true);
    state.ResumeTiming();
    view->viewport()->repaint();
    state.PauseTiming();
    idle();
    state.ResumeTiming();
  }
  reportFrames(state, counter, *view);
}
void BM_ColdZoom1(benchmark::State& state) { coldZoom(state, 1); }
void BM_ColdZoomFitted(benchmark::State& state) { coldZoom(state, 0); }
BENCHMARK(BM_ColdZoom1)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColdZoomFitted)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame after an edit: the first name of the person in the middle
// of the view at zoom 1, changed back and forth; the edit itself untimed.
void BM_FrameAfterEdit(benchmark::State& state) {
  std::unique_ptr<CanvasView> view = settledView(int(state.range(0)), 1);
  const QPointF middle = view->mapToScene(view->viewport()->rect().center());
  CanvasContent contents[2] = {familyOf(int(state.range(0))), familyOf(int(state.range(0)))};
  doc::Node* nearest = nullptr;
  double best = 1e300;
  for (doc::Node& node : contents[1].nodes) {
    const double d = std::hypot(node.position.x - middle.x(), node.position.y - middle.y());
    if (doc::isPerson(node) && d < best) {
      best = d;
      nearest = &node;
    }
  }
  doc::identityFor(*nearest).firstName = "Renommée";
  FrameCounter counter(view->viewport());
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CanvasContent copy = contents[++turn % 2];
    view->setContent(std::move(copy));
    state.ResumeTiming();
    paintFrame();
    state.PauseTiming();
    idle();
    state.ResumeTiming();
  }
  reportFrames(state, counter, *view);
}
BENCHMARK(BM_FrameAfterEdit)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace geno::app::editor
