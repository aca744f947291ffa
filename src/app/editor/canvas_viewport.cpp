// Where the canvas looks and how it paints: zoom, pan and fit, and the
// frames painted from tiles kept at the current zoom (see canvas_tiles.h),
// with the scene painted straight where the tiles cannot stand in.

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/editor/canvas_view_impl.h"
#include "app/kit/theme.h"

namespace geno::app::editor {
namespace {

// The view's margin round the content when it fits it, per side.
constexpr double kFitMargin = 0.1;
// Room to pan past the content, in view widths.
constexpr double kPanRoom = 4;
constexpr double kDotGap = 20;
// After a change of zoom, the previous picture stands in, scaled, for this
// long before the new zoom is painted: a burst of wheel steps is painted once.
constexpr int kSettleMilliseconds = 150;

}  // namespace

QRectF CanvasView::Impl::contentBounds() const {
  QRectF bounds;
  for (const auto& [id, item] : persons) bounds = bounds.united(item->mapRectToScene(item->wholeBox()));
  for (const auto& [id, item] : frames) bounds = bounds.united(item->mapRectToScene(item->boundingRect()));
  return bounds;
}

// Room to pan well past the content in every direction.
void CanvasView::Impl::updateSceneRect() {
  const QRectF bounds = contentBounds();
  const double room = kPanRoom * std::max(view.viewport()->width(), view.viewport()->height()) / CanvasView::kMinZoom;
  const QRectF core = bounds.isNull() ? QRectF(0, 0, 1, 1) : bounds;
  view.setSceneRect(core.adjusted(-room, -room, room, room));
}

// The zoom changed about a viewport point, which keeps the scene point under it.
void CanvasView::Impl::zoomAbout(double zoom, QPointF anchor) {
  zoom = clampZoom(zoom);
  const QPointF scenePoint = view.viewportTransform().inverted().map(anchor);
  view.setTransform(QTransform::fromScale(zoom, zoom));
  const QPointF moved = view.viewportTransform().map(scenePoint) - anchor;
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() +
                                       static_cast<int>(std::lround(moved.x())));
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + static_cast<int>(std::lround(moved.y())));
  viewChanged();
}

void CanvasView::Impl::place(QPointF sceneCentre, double zoom) {
  zoom = clampZoom(zoom);
  view.setTransform(QTransform::fromScale(zoom, zoom));
  view.centerOn(sceneCentre);
  viewChanged();
}

void CanvasView::Impl::viewChanged() {
  placeNameField();
  if (!fitting) autoFit = false;
  Q_EMIT view.viewportChanged();
}

// The view is painted from tiles when its pixels fall on the tiles' grid:
// a plain scale, a whole scroll offset and a whole pixel ratio.
bool CanvasView::Impl::tiled() const {
  if (!paintCache) return false;
  const QTransform t = view.viewportTransform();
  const double ratio = view.viewport()->devicePixelRatio();
  return t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0 &&
         std::abs(t.dx() - std::round(t.dx())) < 1e-6 && std::abs(t.dy() - std::round(t.dy())) < 1e-6 &&
         ratio == std::round(ratio);
}

// The viewport's top-left corner in canvas pixels (the scene times the zoom).
QPoint CanvasView::Impl::origin() const {
  const QTransform t = view.viewportTransform();
  return {-static_cast<int>(std::lround(t.dx())), -static_cast<int>(std::lround(t.dy()))};
}

// The tiles follow the view's zoom; returns whether it changed.
bool CanvasView::Impl::followZoom() {
  const double zoom = view.viewportTransform().m11();
  const double ratio = view.viewport()->devicePixelRatio();
  if (zoom == tiles.zoom() && ratio == tiles.pixelRatio()) return false;
  tiles.setScale(zoom, ratio, shown, true);
  return true;
}

// What the viewport shows, painted as the view would paint it: the
// background, then the items from the bottom up.
void CanvasView::Impl::paintScene(QPainter& painter, const QRectF& area) {
  const QTransform base = painter.worldTransform();
  painter.setRenderHints(view.renderHints());
  view.drawBackground(&painter, area);
  QStyleOptionGraphicsItem option;
  for (QGraphicsItem* item : scene.items(area, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
    const double opacity = item->effectiveOpacity();
    if (opacity < 0.001) continue;
    if (const auto* line = itemOf<RelationItem>(item); line && !line->reaches(area)) continue;
    painter.save();
    painter.setWorldTransform(item->sceneTransform() * base);
    painter.setOpacity(opacity);
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    painter.restore();
  }
}

void CanvasView::Impl::paintAhead(int milliseconds) {
  if (!tiled() || !view.isVisible()) return;
  if (followZoom() && milliseconds < INT_MAX) {
    ahead.start(kSettleMilliseconds);
    return;
  }
  const QRect visible = visibleCanvas();
  const int ring = CanvasTiles::kTile;
  const bool previewing = tiles.previewing();
  const auto [painted, more] = tiles.prepare(visible.adjusted(-ring, -ring, ring, ring), visible, milliseconds);
  // Where the previous zoom's picture stood in, the new one takes over.
  if (previewing) view.viewport()->update((painted & visible).translated(-origin()));
  if (more) ahead.start(0);
}

void CanvasView::Impl::paintLater() {
  if (paintCache && !ahead.isActive()) ahead.start(0);
}

double CanvasView::zoom() const { return transform().m11(); }

void CanvasView::zoomIn() { impl_->zoomAbout(zoom() * kZoomStep, viewport()->rect().center()); }

void CanvasView::zoomOut() { impl_->zoomAbout(zoom() / kZoomStep, viewport()->rect().center()); }

void CanvasView::fitView() {
  Impl& d = *impl_;
  const QRectF bounds = d.contentBounds();
  if (bounds.isNull()) return;
  const double width = viewport()->width() * (1 - 2 * kFitMargin);
  const double height = viewport()->height() * (1 - 2 * kFitMargin);
  const double zoom = std::min(width / std::max(1.0, bounds.width()), height / std::max(1.0, bounds.height()));
  d.fitting = true;
  d.place(bounds.center(), zoom);
  d.fitting = false;
  d.autoFit = true;
}

void CanvasView::centreOn(QPointF scenePoint, double zoom, int milliseconds) {
  Impl& d = *impl_;
  d.animation.stop();
  if (milliseconds <= 0) {
    d.place(scenePoint, zoom);
    return;
  }
  d.animationFromCentre = d.centre();
  d.animationToCentre = scenePoint;
  d.animationFromZoom = this->zoom();
  d.animationToZoom = Impl::clampZoom(zoom);
  d.animation.setDuration(milliseconds);
  d.animation.setStartValue(0.0);
  d.animation.setEndValue(1.0);
  d.animation.start();
}

void CanvasView::drawBackground(QPainter* painter, const QRectF& rect) {
  painter->fillRect(rect, QColor(palette::kSurface));
  // Dots every 20 units, one device pixel and a half wide whatever the zoom.
  const double zoom = this->zoom();
  const double gap = zoom < 0.75 ? kDotGap * 2 : kDotGap;
  // Dots just outside the area reach into it by their half width: painted
  // area by area (tiles, exposed strips), the edges would otherwise differ.
  const QRectF reach = rect.adjusted(-2 / zoom, -2 / zoom, 2 / zoom, 2 / zoom);
  QPolygonF dots;
  for (double x = std::floor(reach.left() / gap) * gap; x <= reach.right(); x += gap) {
    for (double y = std::floor(reach.top() / gap) * gap; y <= reach.bottom(); y += gap) dots << QPointF(x, y);
  }
  QPen pen(QColor(0xcb, 0xd5, 0xe1), 1.6, Qt::SolidLine, Qt::RoundCap);
  pen.setCosmetic(true);
  painter->setPen(pen);
  painter->drawPoints(dots);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  Impl& d = *impl_;
  d.updateSceneRect();
  d.placeControls();
  d.placeNameField();
  if (d.fitted && d.autoFit) fitView();
}

void CanvasView::scrollContentsBy(int dx, int dy) {
  QGraphicsView::scrollContentsBy(dx, dy);
  impl_->viewChanged();
  impl_->paintLater();
}

void CanvasView::paintEvent(QPaintEvent* event) {
  Impl& d = *impl_;
  if (d.tiled()) {
    QPainter painter(viewport());
    // Tiles are copied pixel for pixel: not onto a device of another pixel
    // ratio or under a painter that scales (a picture of the widget taken at
    // twice the pixels, a printout), which the scene itself paints.
    const QTransform device = painter.deviceTransform();
    const double ratio = viewport()->devicePixelRatio();
    if (device.type() <= QTransform::TxScale && device.m11() == ratio && device.m22() == ratio &&
        device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy())) {
      // A new zoom: its tiles are painted once the zoom has settled; the
      // previous picture stands in, scaled, where they are not ready.
      if (d.followZoom()) d.ahead.start(kSettleMilliseconds);
      d.tiles.paint(painter, event->region(), d.origin());
      d.shown = d.visibleCanvas();
      d.paintLater();
      return;
    }
  }
  QGraphicsView::paintEvent(event);
}

void CanvasView::setPaintCache(bool on) {
  Impl& d = *impl_;
  d.paintCache = on;
  d.tiles.invalidateAll();
  d.ahead.stop();
  viewport()->update();
}

void CanvasView::paintAhead() {
  Impl& d = *impl_;
  d.ahead.stop();
  d.paintAhead(INT_MAX);
  d.ahead.stop();
}

std::size_t CanvasView::paintCacheBytes() const {
  std::size_t bytes = impl_->tiles.bytes();
  for (QGraphicsItem* item : impl_->scene.items()) {
    if (const auto* painted = dynamic_cast<const PaintedItem*>(item)) bytes += painted->pictureBytes();
  }
  return bytes;
}

}  // namespace geno::app::editor
