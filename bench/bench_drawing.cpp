// The standalone drawing of a large genogram: SVG text, and the PNG image
// painted by the QPainter back end (twice the drawing's size, as exported):
// whole and saved by Qt, or in bands as the export writes it (on every core,
// so its wall time is the figure that counts).
//
//   bench_drawing --benchmark_filter=.

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <string>

#include "app/output/drawing_painter.h"
#include "app/output/png_export.h"
#include "core/document/graph.h"
#include "core/notation/standalone.h"
#include "core/notation/svg_writer.h"

namespace {

using namespace geno;

// Couples in rows of `perRow`, each with two children on the next row; a
// third of the nodes are unions. Every few persons carry clinical marks, a
// death, events and an emotional link, so that all kinds of primitives occur.
struct Genogram {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

Genogram makeGenogram(int nodeCount, int perRow) {
  Genogram g;
  int id = 0;
  const auto addPerson = [&](double x, double y, int k) {
    doc::Node p = doc::makePersonNode("p" + std::to_string(id++), {.firstName = "Prénom" + std::to_string(k),
                                                                    .lastName = "Nom",
                                                                    .gender = k % 2 ? "femme" : "homme",
                                                                    .birthDate = "19" + std::to_string(50 + k % 40)});
    p.position = {x, y};
    if (k % 7 == 0) doc::identityFor(p).clinical = std::vector<std::string>{"addiction", "illnessMental"};
    if (k % 11 == 0) doc::identityFor(p).isDeceased = true;
    if (k % 5 == 0) doc::metadataFor(p).timeline = std::vector<doc::PersonEvent>(2);
    g.nodes.push_back(std::move(p));
    return g.nodes.back().id;
  };
  int k = 0;
  std::vector<std::string> parents;  // the unions of the row above, by column
  for (int row = 0; static_cast<int>(g.nodes.size()) < nodeCount; ++row) {
    std::vector<std::string> unions;
    for (int c = 0; c < perRow && static_cast<int>(g.nodes.size()) < nodeCount; ++c, ++k) {
      const double x = c * 260;
      const double y = row * 230;
      const std::string a = addPerson(x, y, k);
      const std::string b = addPerson(x + 120, y, k + 1);
      doc::Node u = doc::makeUnionNode("u" + std::to_string(id++));
      u.position = {x + 78, y + 34};
      g.nodes.push_back(u);
      g.edges.push_back(doc::makeCoupleEdge("c" + std::to_string(id++), a, "right", u.id, "union-left"));
      g.edges.push_back(doc::makeCoupleEdge("c" + std::to_string(id++), b, "left", u.id, "union-right"));
      if (k % 3 == 0) {
        doc::Edge e = doc::makeCoupleEdge("e" + std::to_string(id++), a, "right", b, "left");
        e.data = doc::defaultEdgeData("normal");
        e.data.emotionalType = k % 2 ? "conflictuelle" : "violence-physique";
        e.data.direction = "aToB";
        g.edges.push_back(e);
      }
      if (c < static_cast<int>(parents.size())) {
        g.edges.push_back(doc::makeFiliationEdge("f" + std::to_string(id++), parents[c], "union-children", a));
        g.edges.push_back(doc::makeFiliationEdge("f" + std::to_string(id++), parents[c], "union-children", b));
      }
      unions.push_back(u.id);
    }
    parents = std::move(unions);
  }
  return g;
}

const Genogram& big() {
  static const Genogram g = makeGenogram(2000, 40);
  return g;
}

void BM_StandaloneSvg2000(benchmark::State& state) {
  for (auto _ : state) {
    auto result = notation::standaloneSvg(big().nodes, big().edges, {.legende = true, .evenements = true});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_StandaloneSvg2000)->Unit(benchmark::kMillisecond);

void BM_PngImage2000(benchmark::State& state) {
  const auto drawing = notation::standaloneDrawing(big().nodes, big().edges, {.legende = true, .evenements = true});
  for (auto _ : state) {
    const QImage image = geno::app::renderDrawing(*drawing, 2);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    benchmark::DoNotOptimize(png.size());
  }
  state.counters["width"] = drawing->width;
  state.counters["height"] = drawing->height;
}
BENCHMARK(BM_PngImage2000)->Unit(benchmark::kMillisecond);

// The image export as it is written: painted and compressed in bands.
void BM_PngBands2000(benchmark::State& state) {
  const auto drawing = notation::standaloneDrawing(big().nodes, big().edges, {.legende = true, .evenements = true});
  for (auto _ : state) {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!geno::app::writePng(*drawing, 2, png)) state.SkipWithError("PNG refused");
    benchmark::DoNotOptimize(png.size());
    state.counters["bytes"] = static_cast<double>(png.size());
  }
}
BENCHMARK(BM_PngBands2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The painting alone, without the PNG encoding.
void BM_PaintImage2000(benchmark::State& state) {
  const auto drawing = notation::standaloneDrawing(big().nodes, big().edges, {.legende = true, .evenements = true});
  for (auto _ : state) {
    const QImage image = geno::app::renderDrawing(*drawing, 2);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintImage2000)->Unit(benchmark::kMillisecond);

}  // namespace
