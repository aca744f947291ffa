#pragma once

// The canvas painted once into square tiles at the current zoom, so that a
// frame of panning copies pixels instead of painting a large family again.
//
// Tiles sit on a grid of "canvas pixels" (scene coordinates times the zoom):
// the view's scroll offset is a whole number of those pixels, so a tile is
// copied to the screen at a whole-pixel offset and shows exactly what
// painting the scene straight onto the screen would. What an edit changes is
// reported as scene areas; only those parts of the tiles are painted again.
// A new zoom paints new tiles; until they are ready, the tiles of the
// previous zoom stand in for them, scaled.

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class QPainter;

namespace geno::app::editor {

class CanvasTiles {
 public:
  // A tile's side, in canvas pixels.
  static constexpr int kTile = 256;

  // Paints the scene under `sceneArea` onto a painter whose transform
  // already maps the scene onto the tile.
  using ScenePainter = std::function<void(QPainter& painter, const QRectF& sceneArea)>;

  CanvasTiles(ScenePainter paintScene, std::size_t budgetBytes);

  // The zoom and device pixel ratio the tiles are for. A change drops the
  // tiles; with `keepPreview`, what they showed of `visible` (canvas pixels
  // at the old zoom) is kept as one picture that stands in, scaled, where
  // the new tiles are not painted yet.
  void setScale(double zoom, double pixelRatio, const QRect& visible, bool keepPreview);
  double zoom() const { return zoom_; }
  double pixelRatio() const { return ratio_; }

  // A scene area whose drawing changed.
  void invalidate(const QRectF& sceneArea);
  void invalidateAll();

  // Paints `region` of the viewport, whose top-left corner is at `origin`
  // in canvas pixels. What the tiles miss there is painted into them first,
  // unless the previous zoom's picture covers it.
  void paint(QPainter& painter, const QRegion& region, QPoint origin);
  // Paints missing tiles of `wanted` (canvas pixels), nearest the centre
  // first, until `milliseconds` have passed; returns the areas, in canvas
  // pixels, that now show new pixels, and whether any tile is still missing.
  std::pair<QRegion, bool> prepare(const QRect& wanted, const QRect& visible, int milliseconds);

  // Whether the previous zoom's picture still stands in anywhere.
  bool previewing() const { return !previewImage_.isNull(); }
  std::size_t bytes() const;

 private:
  struct Tile {
    QImage image;
    // Parts to paint again, in canvas pixels.
    QRegion dirty;
    std::uint64_t used = 0;
  };
  using Key = std::pair<int, int>;  // column, row

  static QRect rectOf(Key key) { return {key.first * kTile, key.second * kTile, kTile, kTile}; }
  QRect canvasRect(const QRectF& sceneArea) const;
  Tile& fresh(Key key);
  void render(Tile& tile, Key key, const QRegion& area);
  void evict(const QRect& keep);
  void dropPreview();

  ScenePainter paintScene_;
  std::size_t budget_;
  double zoom_ = 0;
  double ratio_ = 0;
  std::map<Key, Tile> tiles_;
  std::uint64_t clock_ = 0;
  // The view as it was at the previous zoom: its picture, where it stood and
  // the part of it that still shows the scene as it is, in canvas pixels of
  // that zoom.
  QImage previewImage_;
  QRect previewRect_;
  QRegion previewCovered_;
  double previewZoom_ = 0;
};

}  // namespace geno::app::editor
