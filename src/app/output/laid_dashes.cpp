#include "app/output/laid_dashes.h"

#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace geno::app {
namespace {

// More dashes than this in one outline (a pattern far finer than the
// outline is long) are left to the pen.
constexpr int kMostDashes = 100000;
// Curves are cut into straight steps at this many times the outline's size.
constexpr double kFine = 4;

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

// The part of the segment from `a` to `b` inside `area`, as fractions of
// its length (Liang and Barsky); none when it stays outside.
std::optional<std::pair<double, double>> inside(QPointF a, QPointF b, const QRectF& area) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  double from = 0;
  double to = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(), area.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) from = std::max(from, r);
    else to = std::min(to, r);
    if (from > to) return std::nullopt;
  }
  return std::pair{from, to};
}

}  // namespace

std::optional<QPainterPath> laidDashes(const QPainterPath& outline, const QList<qreal>& pattern,
                                       const QRectF& visible, double reach) {
  QList<qreal> dashes;
  for (qreal v : pattern) dashes.append(std::isfinite(v) ? std::max<qreal>(0, v) : 0);
  if (dashes.size() % 2 == 1) dashes.append(QList<qreal>(dashes));
  // Where each dash and gap starts within one pattern, and the pattern's length.
  std::vector<double> starts{0};
  for (qreal v : dashes) starts.push_back(starts.back() + v);
  const double period = starts.back();
  if (!(period > 0)) return std::nullopt;

  const bool culled = !visible.isNull();
  const QRectF area = visible.adjusted(-reach, -reach, reach, reach);
  QPainterPath out;
  int made = 0;
  for (const QPolygonF& polygon : flattened(outline)) {
    const qsizetype count = polygon.size();
    if (count < 2) continue;
    // How far along the subpath each point lies: every dash is placed from
    // these alone, so that it is the same whatever area is painted.
    std::vector<double> along(count, 0);
    for (qsizetype i = 1; i < count; ++i) {
      const QPointF d = polygon[i] - polygon[i - 1];
      const double step = std::hypot(d.x(), d.y());
      along[i] = along[i - 1] + (std::isfinite(step) ? step : 0);
    }
    const double total = along.back();
    if (!(total > 0) || !std::isfinite(total)) continue;
    const auto pointAt = [&](double s) {
      const auto next = std::upper_bound(along.begin(), along.end(), s);
      const qsizetype i = std::clamp<qsizetype>(next - along.begin() - 1, 0, count - 2);
      const double length = along[i + 1] - along[i];
      if (!(length > 0)) return polygon[i];
      return polygon[i] + (polygon[i + 1] - polygon[i]) * ((s - along[i]) / length);
    };
    double lastStart = -1;
    for (qsizetype i = 0; i + 1 < count; ++i) {
      const double length = along[i + 1] - along[i];
      if (!(length > 0)) continue;
      double from = along[i];
      double to = along[i + 1];
      if (culled) {
        const auto part = inside(polygon[i], polygon[i + 1], area);
        if (!part) continue;
        from = along[i] + part->first * length;
        to = along[i] + part->second * length;
      }
      // The dashes that meet [from, to], each made whole once.
      for (double k = std::floor(from / period); k * period <= to; ++k) {
        for (std::size_t d = 0; d + 1 < starts.size(); d += 2) {
          const double start = k * period + starts[d];
          const double end = std::min(k * period + starts[d + 1], total);
          if (start >= total || start > to) break;
          if (end < from || start <= lastStart) continue;
          if (++made > kMostDashes) return std::nullopt;
          lastStart = start;
          out.moveTo(pointAt(start));
          // The corners the dash goes round, wherever it started.
          for (auto corner = std::upper_bound(along.begin(), along.end(), start) - along.begin();
               corner < count - 1 && along[corner] < end; ++corner)
            out.lineTo(polygon[corner]);
          out.lineTo(pointAt(end));
        }
      }
    }
  }
  return out;
}

}  // namespace geno::app
