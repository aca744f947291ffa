#include "app/output/drawing_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

#include <cmath>

namespace geno::app {
namespace {

using namespace geno::notation;

// Fonts are set in whole pixels; glyphs are laid out this many times larger
// and scaled down, so that sizes such as 10.5 stay exact.
constexpr double kFontScale = 16;

QColor colourOf(const std::string& text, double opacity = 1) {
  QColor c(QString::fromStdString(text));
  if (!c.isValid()) c = Qt::black;
  c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return c;
}

QPen penOf(const std::optional<Stroke>& s, bool closed) {
  if (!s) return Qt::NoPen;
  QPen pen(colourOf(s->colour));
  pen.setWidthF(s->width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(closed ? Qt::MiterJoin : Qt::RoundJoin);
  if (!s->dash.empty() && s->width > 0) {
    QList<qreal> pattern;
    for (double v : s->dash) pattern.append(v / s->width);  // Qt counts dashes in pen widths
    if (pattern.size() % 2 == 1) pattern.append(pattern);
    pen.setDashPattern(pattern);
  }
  return pen;
}

QPointF qt(Point p) { return {p.x, p.y}; }

QPainterPath pathOf(const Path& path) {
  QPainterPath out;
  for (const PathStep& step : path.steps) {
    switch (step.kind) {
      case PathStep::Kind::Move: out.moveTo(qt(step.to)); break;
      case PathStep::Kind::Line: out.lineTo(qt(step.to)); break;
      case PathStep::Kind::Quad: out.quadTo(qt(step.control), qt(step.to)); break;
      case PathStep::Kind::Arc:
        out.arcTo(QRectF(step.centre.x - step.radius, step.centre.y - step.radius, 2 * step.radius, 2 * step.radius),
                  step.startAngle, step.sweepAngle);
        break;
    }
  }
  if (path.closed) out.closeSubpath();
  return out;
}

// The points a path passes through, for the direction of its arrowheads.
std::vector<Point> pathPoints(const Path& path) {
  std::vector<Point> points;
  for (const PathStep& step : path.steps) {
    if (step.kind == PathStep::Kind::Quad) points.push_back(step.control);
    if (step.kind != PathStep::Kind::Arc) points.push_back(step.to);
  }
  return points;
}

class Painter {
 public:
  Painter(QPainter& painter, const Drawing& drawing) : p_(painter), drawing_(drawing) {}

  void paint(const std::vector<Element>& elements) {
    for (const Element& e : elements) paint(e);
  }

 private:
  void paint(const Element& e) {
    std::visit([this](const auto& shape) { draw(shape); }, e.shape);
  }

  void draw(const Path& path) {
    p_.setPen(penOf(path.stroke, path.closed));
    p_.setBrush(path.fill ? QBrush(colourOf(*path.fill, path.fillOpacity)) : QBrush(Qt::NoBrush));
    p_.drawPath(pathOf(path));
    if (!path.stroke) return;
    const std::vector<Point> points = pathPoints(path);
    if (!path.markerEnd.empty()) arrow(path.markerEnd, points.rbegin(), points.rend(), path.stroke->width);
    if (!path.markerStart.empty()) arrow(path.markerStart, points.begin(), points.end(), path.stroke->width);
  }

  // An arrowhead on the first point of the range, pointing away from the
  // next distinct point (so the start's arrow points backwards).
  template <typename It>
  void arrow(const std::string& id, It first, It last, double strokeWidth) {
    const Marker* marker = nullptr;
    for (const Marker& m : drawing_.markers) {
      if (m.id == id) marker = &m;
    }
    if (!marker || first == last) return;
    const Point tip = *first;
    It other = std::next(first);
    while (other != last && *other == tip) ++other;
    if (other == last) return;
    const double angle = std::atan2(tip.y - other->y, tip.x - other->x);
    p_.save();
    p_.translate(tip.x, tip.y);
    p_.rotate(qRadiansToDegrees(angle));
    const double scale = marker->size * strokeWidth / 10;
    p_.scale(scale, scale);
    p_.translate(-kArrowReference.x, -kArrowReference.y);
    p_.setPen(Qt::NoPen);
    p_.setBrush(colourOf(marker->fill));
    p_.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(10, 5), QPointF(0, 10)}));
    p_.restore();
  }

  void draw(const Circle& c) {
    p_.setPen(penOf(c.stroke, true));
    p_.setBrush(c.fill ? QBrush(colourOf(*c.fill)) : QBrush(Qt::NoBrush));
    p_.drawEllipse(qt(c.centre), c.radius, c.radius);
  }

  void draw(const Rect& r) {
    p_.setPen(penOf(r.stroke, true));
    p_.setBrush(r.fill ? QBrush(colourOf(*r.fill, r.fillOpacity)) : QBrush(Qt::NoBrush));
    const QRectF rect(r.x, r.y, r.width, r.height);
    if (r.cornerRadius > 0) {
      p_.drawRoundedRect(rect, r.cornerRadius, r.cornerRadius);
    } else {
      p_.drawRect(rect);
    }
  }

  void draw(const Text& t) {
    if (t.text.empty()) return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(t.size * kFontScale))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(t.weight, 100, 900)));
    font.setItalic(t.italic);
    if (t.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, t.letterSpacing * kFontScale);
    const QString text = QString::fromStdString(t.text);
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, text);
    const double natural = QFontMetricsF(font).horizontalAdvance(text) / kFontScale;
    const double squeeze = t.compressTo > 0 && natural > 0 ? t.compressTo / natural : 1;
    const double width = natural * squeeze;
    const double dx = t.anchor == Anchor::Middle ? -width / 2 : t.anchor == Anchor::End ? -width : 0;
    p_.save();
    p_.translate(t.at.x + dx, t.at.y);
    p_.scale(squeeze / kFontScale, 1 / kFontScale);
    if (t.haloWidth > 0) {
      QPen halo(Qt::white);
      halo.setWidthF(t.haloWidth * kFontScale);
      halo.setJoinStyle(Qt::RoundJoin);
      p_.strokePath(glyphs, halo);
    }
    p_.fillPath(glyphs, colourOf(t.fill));
    p_.restore();
  }

  void draw(const Group& g) {
    p_.save();
    p_.translate(g.translate.x, g.translate.y);
    if (g.scale != 1) p_.scale(g.scale, g.scale);
    if (g.opacity != 1) p_.setOpacity(p_.opacity() * g.opacity);
    if (!g.clipId.empty() && g.clipShape) p_.setClipPath(pathOf(*g.clipShape), Qt::IntersectClip);
    paint(g.children);
    p_.restore();
  }

  QPainter& p_;
  const Drawing& drawing_;
};

}  // namespace

void paintElements(QPainter& painter, const Drawing& drawing) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Painter(painter, drawing).paint(drawing.elements);
}

QImage renderDrawing(const Drawing& drawing, double scale) {
  const int width = static_cast<int>(std::lround(drawing.width * scale));
  const int height = static_cast<int>(std::lround(drawing.height * scale));
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(width / drawing.width, height / drawing.height);
  painter.translate(-drawing.left, -drawing.top);
  paintElements(painter, drawing);
  painter.end();
  return image;
}

}  // namespace geno::app
