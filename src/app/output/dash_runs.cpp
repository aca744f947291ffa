#include "app/output/dash_runs.h"

#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace geno::app {
namespace {

// A run holds whole patterns over at least this length: short enough that a
// tile meets few runs it does not show, long enough that a line is a handful.
constexpr double kRunLength = 256;
// More dashes than this in one outline (a pattern far finer than the
// outline is long) are left to the pen.
constexpr double kMostDashes = 100000;
// Curves are cut into straight steps at this many times the outline's size.
constexpr double kFine = 4;

double length(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

QList<QPolygonF> flattened(const QPainterPath& outline) {
  bool curved = false;
  for (int i = 0; i < outline.elementCount() && !curved; ++i)
    curved = outline.elementAt(i).type == QPainterPath::CurveToElement;
  if (!curved) return outline.toSubpathPolygons();
  QList<QPolygonF> polygons = outline.toSubpathPolygons(QTransform::fromScale(kFine, kFine));
  const QTransform back = QTransform::fromScale(1 / kFine, 1 / kFine);
  for (QPolygonF& polygon : polygons) polygon = back.map(polygon);
  return polygons;
}

}  // namespace

std::vector<QPainterPath> dashRuns(const QPainterPath& outline, const QList<qreal>& pattern) {
  QList<qreal> dashes;
  for (qreal v : pattern) dashes.append(std::max<qreal>(0, v));
  if (dashes.size() % 2 == 1) dashes.append(QList<qreal>(dashes));
  double period = 0;
  for (qreal v : dashes) period += v;
  if (!(period > 0) || !std::isfinite(period)) return {};

  const QList<QPolygonF> polygons = flattened(outline);
  double total = 0;
  for (const QPolygonF& polygon : polygons) {
    for (qsizetype i = 1; i < polygon.size(); ++i) total += length(polygon[i - 1], polygon[i]);
  }
  if (!std::isfinite(total) || total / period * static_cast<double>(dashes.size()) / 2 > kMostDashes) return {};
  const int patternsPerRun = std::max(1, static_cast<int>(std::ceil(kRunLength / period)));

  std::vector<QPainterPath> runs;
  for (const QPolygonF& polygon : polygons) {
    // The pattern starts afresh with each subpath, as the pen starts it.
    qsizetype index = 0;  // the dash or gap under way
    double into = 0;      // how far into it
    int patterns = 0;     // whole patterns in the run so far
    bool drawing = false;
    QPainterPath run;
    for (qsizetype i = 1; i < polygon.size(); ++i) {
      const QPointF a = polygon[i - 1];
      const QPointF b = polygon[i];
      const double segment = length(a, b);
      const auto at = [&](double t) { return t >= segment ? b : a + (b - a) * (t / segment); };
      double t = 0;
      while (t < segment) {
        const double left = dashes[index] - into;
        const bool ends = left <= segment - t;
        const double step = ends ? left : segment - t;
        if (index % 2 == 0) {
          if (!drawing) run.moveTo(at(t));
          drawing = true;
          run.lineTo(at(t + step));
        }
        t += step;
        into += step;
        if (!ends) break;
        into = 0;
        drawing = false;
        index = (index + 1) % dashes.size();
        if (index == 0 && ++patterns == patternsPerRun) {
          if (!run.isEmpty()) runs.push_back(run);
          run = QPainterPath();
          patterns = 0;
        }
      }
    }
    if (!run.isEmpty()) runs.push_back(run);
  }
  return runs;
}

}  // namespace geno::app
