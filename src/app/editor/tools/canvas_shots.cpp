// Pictures of the canvas, to look at: the example family laid out as the
// dossier view lays it out, at 1280 × 800, at device pixel ratios 1 and 2,
// fitted, then zoomed in with a person and a line selected, then with a
// first name being typed. Also writes the laid-out lists, so that
// `genogramme-cli render lists.json --png …` gives the exported picture of
// the very same family to compare with. With --window, shows instead a
// canvas on a generated family of N nodes in a window, to pan and zoom by hand.
//
//   genogramme-canvas-shots OUTDIR
//   genogramme-canvas-shots --window N

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <fstream>
#include <iostream>

#include "app/editor/canvas_view.h"
#include "core/clinical/households.h"
#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/layout/search.h"
#include "testdata/synthetic_family.h"

using namespace geno;

namespace {

app::editor::CanvasContent exampleContent() {
  const doc::Node index = doc::exampleIndexPerson();
  doc::Outcome<doc::ExampleFamily> example = doc::buildExampleFamily(index, doc::IdCounter{});
  if (!example.ok()) {
    std::cerr << "example family refused\n";
    std::exit(1);
  }
  app::editor::CanvasContent content;
  content.nodes = layout::layoutGenogram(example.value().nodes, example.value().edges, std::nullopt).places;
  content.edges = layout::withDisplayMarks(content.nodes, example.value().edges);
  content.frames = clinical::householdFrames(content.nodes);
  return content;
}

app::editor::CanvasContent generatedContent(int nodes) {
  const testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(nodes));
  app::editor::CanvasContent content;
  content.nodes = layout::layoutGenogram(family.nodes, family.edges, std::nullopt).places;
  content.edges = layout::withDisplayMarks(content.nodes, family.edges);
  content.frames = clinical::householdFrames(content.nodes);
  return content;
}

void save(const QImage& image, const QString& path) {
  if (!image.save(path)) {
    std::cerr << "cannot write " << path.toStdString() << "\n";
    std::exit(1);
  }
  std::cout << path.toStdString() << "\n";
}

// The whole widget, controls included, painted at a device pixel ratio.
QImage shot(app::editor::CanvasView& view, double ratio) {
  QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter painter(&image);
  static_cast<QWidget&>(view).render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2 || (std::string(argv[1]) == "--window" && argc < 3)) {
    std::cerr << "usage: genogramme-canvas-shots OUTDIR | --window N\n";
    return 2;
  }
  i18n::setLanguage("fr");
  if (std::string(argv[1]) == "--window") {
    app::editor::CanvasView view;
    view.setWindowTitle(QStringLiteral("Canevas"));
    view.resize(1280, 800);
    view.show();
    view.setContent(generatedContent(std::atoi(argv[2])));
    return QApplication::exec();
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());

  app::editor::CanvasContent content = exampleContent();
  {
    doc::Json lists = {{"nodes", doc::Json::array()}, {"edges", doc::Json::array()}};
    for (const doc::Node& node : content.nodes) lists["nodes"].push_back(doc::toJson(node));
    for (const doc::Edge& edge : content.edges) lists["edges"].push_back(doc::toJson(edge));
    std::ofstream(out.filePath("lists.json").toStdString()) << lists.dump(2);
  }

  app::editor::CanvasView view;
  view.resize(1280, 800);
  view.show();
  view.setContent(content);
  QApplication::processEvents();
  save(shot(view, 1), out.filePath("canvas-fit-1x.png"));
  save(shot(view, 2), out.filePath("canvas-fit-2x.png"));

  // A selected person and a selected line, zoomed in on the index person.
  const doc::Node* patient = doc::findNode(content.nodes, "patient");
  std::string edgeId;
  for (const doc::Edge& edge : content.edges) {
    if (edge.source == "patient" || edge.target == "patient") edgeId = edge.id;
  }
  content.selectedPersonId = "patient";
  if (!edgeId.empty()) content.selectedEdgeId = edgeId;
  view.setContent(content);
  view.centreOn(QPointF(patient->position.x + 30, patient->position.y + 40), 1.6, 0);
  QApplication::processEvents();
  save(shot(view, 1), out.filePath("canvas-selected-1x.png"));
  save(shot(view, 2), out.filePath("canvas-selected-2x.png"));

  content.editingPersonId = "patient";
  view.setContent(content);
  QApplication::processEvents();
  save(shot(view, 2), out.filePath("canvas-naming-2x.png"));
  return 0;
}
