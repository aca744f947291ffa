/*
 * Caches the scene as images on a grid and repaints only what is marked dirty. Three coordinate
 * spaces meet here: scene, canvas pixels at the current zoom, and image pixels, which are canvas
 * pixels times the device ratio. Invalidation adds to a tile's dirty region; painting a frame and
 * preparing ahead both go through the same two steps, which create a tile wholly dirty and then
 * render part of it. They also share a clock that stamps tiles for eviction. A positive zoom must
 * be set before painting or preparing, since rendering divides by it.
 */
#include "app/editor/canvas_tiles.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace geno::app::editor {
namespace {

// How far a drawing's antialiased edge may reach past the area reported
// for it, in canvas pixels.
constexpr int kEdge = 2;

// The tiles, as column and row ranges, that meet a rectangle of canvas pixels.
template <typename Visit>
void forTilesIn(const QRect& rect, Visit visit) {
  if (rect.isEmpty()) return;
  // Floor, not integer division, which rounds towards zero: pixel -1 belongs to tile -1, not tile
  // 0. QRect's bottom and right are inclusive, hence the <= in the loops.
  const auto first = [](int v) { return static_cast<int>(std::floor(v / double(CanvasTiles::kTile))); };
  for (int row = first(rect.top()); row <= first(rect.bottom()); ++row) {
    for (int column = first(rect.left()); column <= first(rect.right()); ++column) visit(std::pair{column, row});
  }
}

}  // namespace

CanvasTiles::CanvasTiles(ScenePainter paintScene, std::size_t budgetBytes)
    : paintScene_(std::move(paintScene)), budget_(budgetBytes) {}

// Tile keys are only meaningful at one zoom, so no tile survives a change. The picture has to be
// taken before the tiles are cleared and while zoom_ still holds the old value.
void CanvasTiles::setScale(double zoom, double pixelRatio, const QRect& visible, bool keepPreview) {
  if (zoom == zoom_ && pixelRatio == ratio_) return;
  if (!keepPreview || pixelRatio != ratio_) {
    dropPreview();
  } else if (!previewing() && !visible.isEmpty()) {
    // The tiles ready on screen, copied into one picture of the view. While
    // a picture already stands in (the zoom keeps changing), it goes on.
    QImage shot(visible.size() * ratio_, QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio_);
    QRegion ready;
    {
      QPainter painter(&shot);
      for (const auto& [key, tile] : tiles_) {
        const QRect area = rectOf(key) & visible;
        // A tile with any dirty part is left out whole, so the picture holds nothing outdated. The
        // gaps in the new image are uninitialised, and previewCovered_ keeps them from being
        // shown.
        if (area.isEmpty() || !tile.dirty.isEmpty()) continue;
        painter.drawImage(rectOf(key).topLeft() - visible.topLeft(), tile.image);
        ready += area;
      }
    }
    if (!ready.isEmpty()) {
      previewImage_ = std::move(shot);
      previewRect_ = visible;
      previewCovered_ = ready;
      previewZoom_ = zoom_;
    }
  }
  tiles_.clear();
  zoom_ = zoom;
  ratio_ = pixelRatio;
}

void CanvasTiles::dropPreview() {
  previewImage_ = QImage();
  previewCovered_ = QRegion();
  previewZoom_ = 0;
}

QRect CanvasTiles::canvasRect(const QRectF& sceneArea) const {
  const QRectF scaled(sceneArea.x() * zoom_, sceneArea.y() * zoom_, sceneArea.width() * zoom_,
                      sceneArea.height() * zoom_);
  // Rounds outwards, then widens, so that a fractional area never leaves a changed edge pixel
  // behind.
  return scaled.toAlignedRect().adjusted(-kEdge, -kEdge, kEdge, kEdge);
}

void CanvasTiles::invalidate(const QRectF& sceneArea) {
  if (zoom_ <= 0) return;
  const QRect area = canvasRect(sceneArea);
  forTilesIn(area, [&](Key key) {
    const auto it = tiles_.find(key);
    // Tiles not yet created need no mark, because they start out wholly dirty.
    if (it != tiles_.end()) it->second.dirty += area & rectOf(key);
  });
  if (previewing()) {
    // The picture cannot be repainted, so the changed area is cut out of it instead, in its own
    // pixels: with a picture taken at zoom 1 and a current zoom of 2, canvas pixel 512 is pixel
    // 256 there.
    const double back = previewZoom_ / zoom_;
    const QRectF old(area.x() * back, area.y() * back, area.width() * back, area.height() * back);
    previewCovered_ -= old.toAlignedRect().adjusted(-kEdge, -kEdge, kEdge, kEdge);
    if (previewCovered_.isEmpty()) dropPreview();
  }
}

void CanvasTiles::invalidateAll() {
  tiles_.clear();
  dropPreview();
}

CanvasTiles::Tile& CanvasTiles::fresh(Key key) {
  Tile& tile = tiles_[key];
  if (tile.image.isNull()) {
    tile.image = QImage(QSize(kTile, kTile) * ratio_, QImage::Format_RGB32);
    tile.image.setDevicePixelRatio(ratio_);
    // A new QImage has undefined pixels and this format has no alpha, so the whole tile counts as
    // dirty and the scene painter must fill the background too.
    tile.dirty = rectOf(key);
  }
  return tile;
}

void CanvasTiles::render(Tile& tile, Key key, const QRegion& area) {
  const QRegion part = area & tile.dirty;
  if (part.isEmpty()) return;
  const QRect box = part.boundingRect();
  const QPoint corner = rectOf(key).topLeft();
  QPainter painter(&tile.image);
  // Set before the transform, because a clip region is read in the coordinates in force at the
  // time: here, the tile's own pixels.
  painter.setClipRegion(part.translated(-corner));
  // Scene to tile: the same scale as the view's, shifted by whole pixels.
  painter.setWorldTransform(QTransform(zoom_, 0, 0, zoom_, -corner.x(), -corner.y()));
  // Asks for slightly more than is repainted, so that drawings just outside whose edges reach in
  // are painted too; the clip discards the surplus.
  const QRectF sceneArea((box.x() - kEdge) / zoom_, (box.y() - kEdge) / zoom_, (box.width() + 2 * kEdge) / zoom_,
                         (box.height() + 2 * kEdge) / zoom_);
  paintScene_(painter, sceneArea);
  tile.dirty -= part;
}

void CanvasTiles::paint(QPainter& painter, const QRegion& region, QPoint origin) {
  const QRegion wanted = region.translated(origin);
  ++clock_;
  // The part the previous zoom's picture stands in for, in canvas pixels.
  QRegion stand;
  QTransform previewToCanvas;
  if (previewing()) {
    const double forth = zoom_ / previewZoom_;
    previewToCanvas = QTransform::fromScale(forth, forth);
    for (const QRect& r : previewCovered_) {
      // Whole canvas pixels inside the scaled picture only.
      const QRectF scaled = previewToCanvas.mapRect(QRectF(r));
      // Rounds inwards: pixels 1 to 3 scaled by 1.5 span 1.5 to 6, giving whole pixels 2 to 5. A
      // piece too small to hold a whole pixel gives an empty rectangle, which adds nothing.
      stand += QRect(QPoint(static_cast<int>(std::ceil(scaled.left())), static_cast<int>(std::ceil(scaled.top()))),
                     QPoint(static_cast<int>(std::floor(scaled.right())) - 1,
                            static_cast<int>(std::floor(scaled.bottom())) - 1));
    }
  }
  QRegion previewed;
  forTilesIn(wanted.boundingRect(), [&](Key key) {
    const QRect whole = rectOf(key);
    const QRegion need = wanted & whole;
    if (need.isEmpty()) return;
    auto it = tiles_.find(key);
    Tile* tile = it == tiles_.end() ? nullptr : &it->second;
    QRegion crisp = need;
    // A tile's finished pixels win over the picture, which replaces only the dirty ones. What
    // neither has is painted now, within this frame.
    if (!stand.isEmpty() && (!tile || !tile->dirty.isEmpty())) {
      // Where this tile is not ready, the previous zoom's picture stands in.
      const QRegion standing = (tile ? tile->dirty & need : need) & stand;
      previewed += standing;
      crisp -= standing;
    }
    if (crisp.isEmpty()) return;
    if (!tile) tile = &fresh(key);
    tile->used = clock_;
    // Only the part needed now is rendered; the rest of the tile stays dirty for a later call.
    render(*tile, key, crisp);
    for (const QRect& r : crisp) {
      const QRect source = r.translated(-whole.topLeft());
      // The source rectangle is in image pixels: at a ratio of 2, pixel 10 of the tile starts at
      // image pixel 20.
      painter.drawImage(QRectF(r.translated(-origin)), tile->image,
                        QRectF(source.x() * ratio_, source.y() * ratio_, source.width() * ratio_,
                               source.height() * ratio_));
    }
  });
  if (!previewed.isEmpty()) {
    painter.save();
    painter.setClipRegion(previewed.translated(-origin));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform toView = previewToCanvas;
    // Scales first, then shifts by the scroll offset, which is in pixels of the new zoom.
    toView *= QTransform::fromTranslate(-origin.x(), -origin.y());
    painter.setWorldTransform(toView);
    painter.drawImage(QRectF(previewRect_), previewImage_);
    painter.restore();
  }
}

std::pair<QRegion, bool> CanvasTiles::prepare(const QRect& wanted, const QRect& visible, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  std::vector<Key> keys;
  forTilesIn(wanted, [&](Key key) {
    const auto it = tiles_.find(key);
    if (it == tiles_.end() || !it->second.dirty.isEmpty()) keys.push_back(key);
  });
  // What is on screen first, then nearest the middle of the view.
  const QPoint middle = visible.center();
  const auto distance = [&](Key key) {
    const QRect r = rectOf(key);
    // The 2^40 penalty exceeds any distance between tiles, so every tile on screen sorts before
    // every tile off it.
    return (r.intersects(visible) ? 0 : 1LL << 40) + (r.center() - middle).manhattanLength();
  };
  std::sort(keys.begin(), keys.end(), [&](Key a, Key b) { return distance(a) < distance(b); });
  QRegion painted;
  std::size_t done = 0;
  for (Key key : keys) {
    // At least one tile is painted per call, even with no time allowed, so repeated calls always
    // progress.
    if (done > 0 && timer.elapsed() >= milliseconds) break;
    Tile& tile = fresh(key);
    tile.used = ++clock_;
    // Read before rendering, which empties the dirty region.
    painted += tile.dirty;
    render(tile, key, tile.dirty);
    ++done;
  }
  const bool more = done < keys.size();
  // Every tile wanted is ready: the stand-in has done its work.
  if (!more) dropPreview();
  evict(wanted);
  return {painted, more};
}

// Drops the least recently used tiles first. Those meeting the kept area are never candidates, so
// the total may stay over the budget.
void CanvasTiles::evict(const QRect& keep) {
  if (bytes() <= budget_) return;
  std::vector<std::pair<std::uint64_t, Key>> far;
  for (const auto& [key, tile] : tiles_) {
    if (!rectOf(key).intersects(keep)) far.emplace_back(tile.used, key);
  }
  std::sort(far.begin(), far.end());
  for (const auto& [used, key] : far) {
    if (bytes() <= budget_) break;
    tiles_.erase(key);
  }
}

std::size_t CanvasTiles::bytes() const {
  std::size_t total = static_cast<std::size_t>(previewImage_.sizeInBytes());
  for (const auto& [key, tile] : tiles_) total += static_cast<std::size_t>(tile.image.sizeInBytes());
  return total;
}

}  // namespace geno::app::editor
