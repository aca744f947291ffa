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

// A subpath with how far along it each point lies: every dash or piece is
// placed from these alone, so that it is the same whatever area is painted.
struct Along {
  const QPolygonF& points;
  std::vector<double> at;

  explicit Along(const QPolygonF& polygon) : points(polygon), at(polygon.size(), 0) {
    for (qsizetype i = 1; i < polygon.size(); ++i) {
      const QPointF d = polygon[i] - polygon[i - 1];
      const double step = std::hypot(d.x(), d.y());
      at[i] = at[i - 1] + (std::isfinite(step) ? step : 0);
    }
  }
  double total() const { return at.empty() ? 0 : at.back(); }
  qsizetype count() const { return points.size(); }

  QPointF pointAt(double s) const {
    const auto next = std::upper_bound(at.begin(), at.end(), s);
    const qsizetype i = std::clamp<qsizetype>(next - at.begin() - 1, 0, count() - 2);
    const double length = at[i + 1] - at[i];
    if (!(length > 0)) return points[i];
    return points[i] + (points[i + 1] - points[i]) * ((s - at[i]) / length);
  }

  // The stretch from `start` to `end` as an open subpath, round the corners
  // on its way.
  void add(QPainterPath& out, double start, double end) const {
    out.moveTo(pointAt(start));
    for (auto corner = std::upper_bound(at.begin(), at.end(), start) - at.begin();
         corner < count() - 1 && at[corner] < end; ++corner)
      out.lineTo(points[corner]);
    out.lineTo(pointAt(end));
  }

  // The part of segment i (from point i to the next) in `area`, or all of
  // it without an area, as distances along the subpath.
  std::optional<std::pair<double, double>> reach(qsizetype i, bool culled, const QRectF& area) const {
    const double length = at[i + 1] - at[i];
    if (!(length > 0)) return std::nullopt;
    if (!culled) return std::pair{at[i], at[i + 1]};
    const auto part = inside(points[i], points[i + 1], area);
    if (!part) return std::nullopt;
    return std::pair{at[i] + part->first * length, at[i] + part->second * length};
  }
};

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
    if (polygon.size() < 2) continue;
    const Along along(polygon);
    const double total = along.total();
    if (!(total > 0) || !std::isfinite(total)) continue;
    double lastStart = -1;
    for (qsizetype i = 0; i + 1 < along.count(); ++i) {
      const auto part = along.reach(i, culled, area);
      if (!part) continue;
      const auto [from, to] = *part;
      // The dashes that meet [from, to], each made whole once.
      for (double k = std::floor(from / period); k * period <= to; ++k) {
        for (std::size_t d = 0; d + 1 < starts.size(); d += 2) {
          const double start = k * period + starts[d];
          const double end = std::min(k * period + starts[d + 1], total);
          if (start >= total || start > to) break;
          if (end < from || start <= lastStart) continue;
          if (++made > kMostDashes) return std::nullopt;
          lastStart = start;
          along.add(out, start, end);
        }
      }
    }
  }
  return out;
}

std::optional<QPainterPath> laidPieces(const QPainterPath& outline, double pieceLength, double guard,
                                       const QRectF& visible, double reach) {
  if (!(pieceLength > 0) || visible.isNull()) return std::nullopt;
  for (int i = 0; i < outline.elementCount(); ++i) {
    if (outline.elementAt(i).type == QPainterPath::CurveToElement) return std::nullopt;
  }
  const QList<QPolygonF> polygons = outline.toSubpathPolygons();
  const QRectF area = visible.adjusted(-reach, -reach, reach, reach);
  QPainterPath out;
  bool cut = false;
  for (const QPolygonF& polygon : polygons) {
    if (polygon.size() < 2) continue;
    const Along along(polygon);
    const double total = along.total();
    if (!std::isfinite(total)) return std::nullopt;
    if (total <= pieceLength) {
      // Short enough to go whole, when it shows at all.
      if (polygon.boundingRect().adjusted(-1, -1, 1, 1).intersects(area)) out.addPolygon(polygon);
      continue;
    }
    if (total / pieceLength > kMostDashes) return std::nullopt;
    cut = true;
    // The pieces end at whole multiples of their length along the subpath,
    // but never close to a corner, whose join a piece must keep.
    const auto boundary = [&](double k) {
      const double b = k * pieceLength;
      const auto next = std::lower_bound(along.at.begin(), along.at.end(), b) - along.at.begin();
      for (const qsizetype corner : {next - 1, next}) {
        if (corner > 0 && corner < along.count() - 1 && std::abs(along.at[corner] - b) < guard) return false;
      }
      return true;
    };
    double lastStart = -1;
    for (qsizetype i = 0; i + 1 < along.count(); ++i) {
      const auto part = along.reach(i, true, area);
      if (!part) continue;
      const auto [from, to] = *part;
      double k = std::floor(from / pieceLength);
      while (k > 0 && !boundary(k)) --k;
      double start = k * pieceLength;
      while (start < total && start <= to) {
        double next = start / pieceLength + 1;
        while (next * pieceLength < total && !boundary(next)) ++next;
        const double end = std::min(next * pieceLength, total);
        if (start > lastStart) {
          lastStart = start;
          along.add(out, start, end);
        }
        start = end;
      }
    }
  }
  if (!cut) return std::nullopt;
  return out;
}

}  // namespace geno::app
