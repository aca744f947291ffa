#include "app/output/drawing_painter.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <optional>

#include "app/output/laid_dashes.h"

namespace geno::app {
namespace {

using namespace geno::notation;

// The length of the pieces a long line is stroked in on the canvas: a tile
// meets few pieces it does not show, and a line is a handful of them.
constexpr double kPieceLength = 256;

// Fonts are set in whole pixels; glyphs are laid out this many times larger
// and scaled down, so that sizes such as 10.5 stay exact.
constexpr double kFontScale = 16;

// A text as the painter fills it: the glyphs' outlines with their baseline's
// start at the origin, the white halo around them (empty without one), and
// the advance.
struct TextOutline {
  QPainterPath glyphs;
  QPainterPath halo;
  double advance = 0;
};

// The text on one line, with the font's design metrics (no rounding to
// the pixels of the enlarged size).
QTextLine layOutOneLine(QTextLayout& layout) {
  QTextOption option = layout.textOption();
  option.setUseDesignMetrics(true);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  return line;
}

// Glyph outlines and halos, made once per font, halo width and glyph and kept
// for every later text: FreeType runs the font's hinting program each time it
// hands over an outline, even for text drawn unhinted, stroking a halo round
// every curve of a glyph is most of the cost of a name, and a drawing repeats
// a few dozen glyphs thousands of times (the image, painted in bands, repeats
// every text that straddles two). Shared by the threads that paint an image's
// bands.
class GlyphOutlines {
 public:
  // `haloWidth` in the font's pixels. A text is laid out once per font and
  // halo: a drawing repeats its labels (the same first names, the same
  // dates), and an image painted in bands paints again each text that
  // straddles two.
  TextOutline of(const QFont& font, const QString& text, double haloWidth) {
    const QString textKey = font.key() + u'\n' + QString::number(haloWidth) + u'\n' + text;
    {
      std::lock_guard lock(mutex_);
      if (const auto known = texts_.find(textKey); known != texts_.end()) return *known;
    }
    TextOutline outline = laidOut(font, text, haloWidth);
    const qsizetype size = outline.glyphs.elementCount() + outline.halo.elementCount() + 1;
    std::lock_guard lock(mutex_);
    textsSize_ += size;
    if (textsSize_ > kMostTextElements) {
      texts_.clear();
      textsSize_ = size;
    }
    texts_.insert(textKey, outline);
    return outline;
  }

 private:
  TextOutline laidOut(const QFont& font, const QString& text, double haloWidth) {
    QTextLayout layout(text, font);
    const QTextLine line = layOutOneLine(layout);
    // The glyphs are looked up under the lock, and put together outside it.
    struct Placed {
      Glyph glyph;
      QPointF at;
    };
    std::vector<Placed> placed;
    const QString fontKey = font.key() + u'\n' + QString::number(haloWidth);
    {
      std::lock_guard lock(mutex_);
      if (size_ > kMostGlyphs) {
        glyphs_.clear();
        size_ = 0;
      }
      for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        QHash<quint32, Glyph>& known = glyphs_[fontKey + u'\n' + raw.familyName() + u'\n' + raw.styleName()];
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
          auto glyph = known.find(indexes[i]);
          if (glyph == known.end()) {
            glyph = known.insert(indexes[i], made(raw, indexes[i], haloWidth));
            ++size_;
          }
          placed.push_back({*glyph, positions[i] - QPointF(0, line.ascent())});
        }
      }
    }
    TextOutline result;
    result.glyphs.setFillRule(Qt::WindingFill);
    result.halo.setFillRule(Qt::WindingFill);
    for (const Placed& p : placed) {
      result.glyphs.addPath(p.glyph.outline.translated(p.at));
      if (haloWidth > 0) result.halo.addPath(p.glyph.halo.translated(p.at));
    }
    result.advance = line.horizontalAdvance();
    return result;
  }

  struct Glyph {
    QPainterPath outline;
    QPainterPath halo;
  };

  static Glyph made(const QRawFont& font, quint32 index, double haloWidth) {
    Glyph glyph{font.pathForGlyph(index), {}};
    if (haloWidth > 0) {
      QPainterPathStroker stroker;
      stroker.setWidth(haloWidth);
      stroker.setJoinStyle(Qt::RoundJoin);
      glyph.halo = stroker.createStroke(glyph.outline);
    }
    return glyph;
  }

  // Far more than the glyphs of a few sizes of a few fonts: a bound, should
  // some text bring glyphs without end.
  static constexpr int kMostGlyphs = 20000;
  // Outline points of the texts kept (24 bytes each): every label of a large
  // genogram, not the longest labels of the largest one.
  static constexpr qsizetype kMostTextElements = 2'000'000;

  std::mutex mutex_;
  QHash<QString, QHash<quint32, Glyph>> glyphs_;
  int size_ = 0;
  QHash<QString, TextOutline> texts_;
  qsizetype textsSize_ = 0;
};

GlyphOutlines& glyphOutlines() {
  static GlyphOutlines outlines;
  return outlines;
}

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

const Marker* markerOf(const Drawing& drawing, const std::string& id) {
  const Marker* marker = nullptr;
  for (const Marker& m : drawing.markers) {
    if (m.id == id) marker = &m;
  }
  return marker;
}

// Generous boxes: a wide join, an arrowhead or a glyph wider than its em
// never leaves ink outside.
class Bounds {
 public:
  explicit Bounds(const Drawing& drawing) : drawing_(drawing) {}

  std::vector<ElementBounds> of(const std::vector<Element>& elements) const {
    std::vector<ElementBounds> result;
    result.reserve(elements.size());
    for (const Element& e : elements)
      result.push_back(std::visit([this](const auto& shape) { return of(shape); }, e.shape));
    return result;
  }

 private:
  static QRectF around(QRectF box, double pad) { return box.adjusted(-pad, -pad, pad, pad); }

  static double strokePad(const std::optional<Stroke>& s) { return (s ? 2 * s->width : 0) + 2; }

  ElementBounds of(const Path& path) const {
    QRectF box = pathOf(path).controlPointRect();
    double pad = strokePad(path.stroke);
    for (const std::string* id : {&path.markerStart, &path.markerEnd}) {
      const Marker* marker = id->empty() ? nullptr : markerOf(drawing_, *id);
      if (marker && path.stroke) pad += marker->size * path.stroke->width;
    }
    return {around(box, pad), {}};
  }

  static ElementBounds of(const Circle& c) {
    return {
        around(QRectF(c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius), strokePad(c.stroke)),
        {}};
  }

  static ElementBounds of(const Rect& r) {
    return {around(QRectF(r.x, r.y, r.width, r.height), strokePad(r.stroke)), {}};
  }

  static ElementBounds of(const Text& t) {
    // Never wider than one size and a half per byte of its UTF-8 text.
    const double bytes = static_cast<double>(t.text.size());
    const double width = t.compressTo > 0 ? t.compressTo : bytes * (1.5 * t.size + std::abs(t.letterSpacing));
    const double pad = t.haloWidth + 2;
    return {around(QRectF(t.at.x - width, t.at.y - 1.5 * t.size, 2 * width, 2.25 * t.size), pad), {}};
  }

  ElementBounds of(const Group& g) const {
    ElementBounds result{QRectF(), of(g.children)};
    for (const ElementBounds& child : result.children) {
      const QRectF& b = child.box;
      result.box |= QRectF(g.translate.x + b.x() * g.scale, g.translate.y + b.y() * g.scale, b.width() * g.scale,
                           b.height() * g.scale);
    }
    return result;
  }

  const Drawing& drawing_;
};

class Painter {
 public:
  // How dashes are laid out: by the pen; along the whole outline then filled
  // (an image painted in bands); or by us, only those on the device (a
  // canvas painted in tiles).
  enum class Dashes { Pen, Outlined, Laid };
  // `deviceArea`: what the device shows, in its own pixels; the dashes laid
  // by us are made there only (null: everywhere).
  Painter(QPainter& painter, const Drawing& drawing, Dashes dashes = Dashes::Pen, bool asText = false,
          QRectF deviceArea = QRectF())
      : p_(painter), drawing_(drawing), dashes_(dashes), asText_(asText), deviceArea_(deviceArea) {}

  void paint(const std::vector<Element>& elements) {
    for (const Element& e : elements) paint(e);
  }

  // Only the elements whose box meets `visible` (in the current units).
  void paint(const std::vector<Element>& elements, const std::vector<ElementBounds>& bounds, const QRectF& visible) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!bounds[i].box.intersects(visible)) continue;
      if (const Group* g = std::get_if<Group>(&elements[i].shape)) {
        const QRectF inner((visible.x() - g->translate.x) / g->scale, (visible.y() - g->translate.y) / g->scale,
                           visible.width() / g->scale, visible.height() / g->scale);
        draw(*g, [&] { paint(g->children, bounds[i].children, inner); });
      } else {
        paint(elements[i]);
      }
    }
  }

 private:
  void paint(const Element& e) {
    std::visit([this](const auto& shape) { draw(shape); }, e.shape);
  }

  // Painted part by part, dashes are laid along the whole outline first: the
  // painter would otherwise start the dash pattern afresh at the edge of each
  // part. On the canvas they are laid out by us, and only those a tile
  // shows are made; elsewhere (the printer) the pen dashes by itself, which
  // is many times faster.
  void shape(const QPainterPath& outline, const QPen& pen, const QBrush& brush) {
    if (dashes_ == Dashes::Laid && pen.style() == Qt::CustomDashLine && !pen.isCosmetic()) {
      QList<qreal> pattern = pen.dashPattern();
      for (qreal& v : pattern) v *= pen.widthF();
      if (const std::optional<QPainterPath> laid = laidDashes(outline, pattern, visibleHere(), 2 * pen.widthF() + 1)) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(brush);
        if (brush.style() != Qt::NoBrush) p_.drawPath(outline);
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);
        p_.setPen(solid);
        p_.setBrush(Qt::NoBrush);
        if (!laid->isEmpty()) p_.drawPath(*laid);
        return;
      }
    }
    if (dashes_ != Dashes::Outlined || pen.style() != Qt::CustomDashLine) {
      p_.setPen(pen);
      p_.setBrush(brush);
      p_.drawPath(outline);
      return;
    }
    p_.setPen(Qt::NoPen);
    p_.setBrush(brush);
    p_.drawPath(outline);
    p_.fillPath(QPainterPathStroker(pen).createStroke(outline), pen.brush());
  }

  // What the device shows, in the units the painter is in here; null when
  // not known.
  QRectF visibleHere() const {
    return deviceArea_.isNull() ? QRectF() : p_.deviceTransform().inverted().mapRect(deviceArea_);
  }

  // A long solid line on the canvas is stroked in pieces, only those that
  // show: stroked whole, it would cost each tile its whole length.
  bool strokedInPieces(const Path& path, const QPainterPath& outline) {
    if (dashes_ != Dashes::Laid || path.closed || path.fill || !path.stroke || !path.stroke->dash.empty()) return false;
    const double reach = 2 * path.stroke->width + 1;
    const std::optional<QPainterPath> pieces = laidPieces(outline, kPieceLength, reach, visibleHere(), reach);
    if (!pieces) return false;
    p_.setPen(penOf(path.stroke, false));
    p_.setBrush(Qt::NoBrush);
    if (!pieces->isEmpty()) p_.drawPath(*pieces);
    return true;
  }

  void draw(const Path& path) {
    const QPainterPath outline = pathOf(path);
    if (!strokedInPieces(path, outline))
      shape(outline, penOf(path.stroke, path.closed),
            path.fill ? QBrush(colourOf(*path.fill, path.fillOpacity)) : QBrush(Qt::NoBrush));
    if (!path.stroke) return;
    const std::vector<Point> points = pathPoints(path);
    if (!path.markerEnd.empty()) arrow(path.markerEnd, points.rbegin(), points.rend(), path.stroke->width);
    if (!path.markerStart.empty()) arrow(path.markerStart, points.begin(), points.end(), path.stroke->width);
  }

  // An arrowhead on the first point of the range, pointing away from the
  // next distinct point (so the start's arrow points backwards).
  template <typename It>
  void arrow(const std::string& id, It first, It last, double strokeWidth) {
    const Marker* marker = markerOf(drawing_, id);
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
    QPainterPath outline;
    outline.addEllipse(qt(c.centre), c.radius, c.radius);
    shape(outline, penOf(c.stroke, true), c.fill ? QBrush(colourOf(*c.fill)) : QBrush(Qt::NoBrush));
  }

  void draw(const Rect& r) {
    QPainterPath outline;
    const QRectF rect(r.x, r.y, r.width, r.height);
    if (r.cornerRadius > 0) {
      outline.addRoundedRect(rect, r.cornerRadius, r.cornerRadius);
    } else {
      outline.addRect(rect);
    }
    shape(outline, penOf(r.stroke, true), r.fill ? QBrush(colourOf(*r.fill, r.fillOpacity)) : QBrush(Qt::NoBrush));
  }

  void draw(const Text& t) {
    if (t.text.empty()) return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Outlines as designed: hinting would fit them to a pixel grid of the
    // enlarged size, which the painter then scales away, at great cost.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(t.size * kFontScale))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(t.weight, 100, 900)));
    font.setItalic(t.italic);
    if (t.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, t.letterSpacing * kFontScale);
    const TextOutline outline =
        glyphOutlines().of(font, QString::fromStdString(t.text), std::max(0.0, t.haloWidth) * kFontScale);
    const double natural = outline.advance / kFontScale;
    const double squeeze = t.compressTo > 0 && natural > 0 ? t.compressTo / natural : 1;
    const double width = natural * squeeze;
    const double dx = t.anchor == Anchor::Middle ? -width / 2 : t.anchor == Anchor::End ? -width : 0;
    p_.save();
    p_.translate(t.at.x + dx, t.at.y);
    p_.scale(squeeze / kFontScale, 1 / kFontScale);
    if (!outline.halo.isEmpty()) p_.fillPath(outline.halo, Qt::white);
    if (asText_) {
      // The same glyphs at the same places, written as text.
      QTextLayout layout(QString::fromStdString(t.text), font);
      const QTextLine line = layOutOneLine(layout);
      p_.setPen(colourOf(t.fill));
      for (const QGlyphRun& run : layout.glyphRuns()) p_.drawGlyphRun(QPointF(0, -line.ascent()), run);
    } else {
      p_.fillPath(outline.glyphs, colourOf(t.fill));
    }
    p_.restore();
  }

  void draw(const Group& g) {
    draw(g, [&] { paint(g.children); });
  }

  template <typename Children>
  void draw(const Group& g, Children children) {
    p_.save();
    p_.translate(g.translate.x, g.translate.y);
    if (g.scale != 1) p_.scale(g.scale, g.scale);
    if (g.opacity != 1) p_.setOpacity(p_.opacity() * g.opacity);
    if (!g.clipId.empty() && g.clipShape) p_.setClipPath(pathOf(*g.clipShape), Qt::IntersectClip);
    children();
    p_.restore();
  }

  QPainter& p_;
  const Drawing& drawing_;
  Dashes dashes_ = Dashes::Pen;
  bool asText_ = false;
  QRectF deviceArea_;
};

}  // namespace

void paintElements(QPainter& painter, const Drawing& drawing) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Painter(painter, drawing).paint(drawing.elements);
}

void paintCanvasElements(QPainter& painter, const Drawing& drawing) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QRectF area;
  if (const QPaintDevice* device = painter.device(); device && device->devType() != QInternal::Picture) {
    // A widget counts in points and an image in pixels: the larger of the
    // two is taken, which keeps every dash that may show.
    const double ratio = std::max(1.0, device->devicePixelRatio());
    area = QRectF(0, 0, device->width() * ratio, device->height() * ratio);
    if (painter.hasClipping()) area &= painter.deviceTransform().mapRect(painter.clipBoundingRect());
    if (area.isNull()) area = QRectF(0, 0, 1, 1);
  }
  Painter(painter, drawing, Painter::Dashes::Laid, false, area).paint(drawing.elements);
}

void paintDocument(QPainter& painter, const Drawing& drawing) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Painter(painter, drawing, Painter::Dashes::Pen, true).paint(drawing.elements);
}

QSize paintedSize(const Drawing& drawing, double scale) {
  if (!(drawing.width > 0 && drawing.height > 0 && scale > 0)) return {};
  // A side never rounds to nothing: a drawing far wider than high still has
  // a row of pixels.
  const double width = std::max(1.0, std::round(drawing.width * scale));
  const double height = std::max(1.0, std::round(drawing.height * scale));
  if (!(width < INT_MAX && height < INT_MAX)) return {};
  return {static_cast<int>(width), static_cast<int>(height)};
}

QImage renderDrawing(const Drawing& drawing, double scale) {
  const QSize size = paintedSize(drawing, scale);
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(size.width() / drawing.width, size.height() / drawing.height);
  painter.translate(-drawing.left, -drawing.top);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Dashed as the image's bands are, so that both give the same pixels.
  Painter(painter, drawing, Painter::Dashes::Outlined).paint(drawing.elements);
  painter.end();
  return image;
}

std::vector<ElementBounds> elementBounds(const Drawing& drawing) { return Bounds(drawing).of(drawing.elements); }

namespace {

// The image rows from `firstRow` on, `rows` of them, in drawing units and a
// pixel wider on every side; nothing when the size is empty.
std::optional<QRectF> rowsInDrawing(const Drawing& drawing, double scale, int firstRow, int width, int rows) {
  const QSize size = paintedSize(drawing, scale);
  if (size.isEmpty()) return std::nullopt;
  const double sx = size.width() / drawing.width;
  const double sy = size.height() / drawing.height;
  return QRectF(drawing.left - 1 / sx, drawing.top + (firstRow - 1) / sy, (width + 2) / sx, (rows + 2) / sy);
}

}  // namespace

bool rowsHaveInk(const Drawing& drawing, const std::vector<ElementBounds>& bounds, double scale, int firstRow,
                 int rows) {
  const QSize size = paintedSize(drawing, scale);
  const auto visible = rowsInDrawing(drawing, scale, firstRow, size.width(), rows);
  return visible && std::ranges::any_of(bounds, [&](const ElementBounds& b) { return b.box.intersects(*visible); });
}

void paintRows(QImage& band, const Drawing& drawing, const std::vector<ElementBounds>& bounds, double scale,
               int firstRow) {
  band.fill(Qt::white);
  const auto visible = rowsInDrawing(drawing, scale, firstRow, band.width(), band.height());
  if (!visible) return;
  const QSize size = paintedSize(drawing, scale);
  QPainter painter(&band);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(0, -firstRow);
  painter.scale(size.width() / drawing.width, size.height() / drawing.height);
  painter.translate(-drawing.left, -drawing.top);
  Painter(painter, drawing, Painter::Dashes::Outlined).paint(drawing.elements, bounds, *visible);
  painter.end();
}

}  // namespace geno::app
