#pragma once

// The canvas view's inner state, shared by the files that make it up:
// canvas_view.cpp (putting it together, the controls), canvas_content.cpp
// (the items), canvas_viewport.cpp (zoom, pan, painting) and
// canvas_input.cpp (pointer, keys, the first name typed in place).

#include <QGraphicsScene>
#include <QPoint>
#include <QPointF>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/editor/canvas_items.h"
#include "app/editor/canvas_tiles.h"
#include "app/editor/canvas_view.h"
#include "app/editor/neighbour.h"
#include "app/kit/texts.h"
#include "core/notation/line_routes.h"

class QLineEdit;
class QToolButton;

namespace geno::app::editor {

// One step of the zoom buttons and of a double-click.
inline constexpr double kZoomStep = 1.2;

struct CanvasView::Impl {
  explicit Impl(CanvasView& v);

  CanvasView& view;
  QGraphicsScene scene;
  CanvasContent content;
  std::string language;

  // The lines are drawn from copies of the lists they were built from, so
  // that a new content that leaves them alone keeps them.
  std::vector<doc::Node> lineNodes;
  std::vector<doc::Edge> lineEdges;
  std::unique_ptr<notation::LineDrawing> lines;

  std::unordered_map<std::string, PersonItem*> persons;
  std::unordered_map<std::string, UnionItem*> unions;
  std::unordered_map<std::string, FrameItem*> frames;  // by frame id
  std::unordered_map<std::string, RelationItem*> relations;

  bool fitted = false;
  // Until the person pans or zooms, the view keeps the content fitted as it
  // is resized (the first content often comes before the final size).
  bool autoFit = true;
  bool locked = false;

  // The pointer: what was pressed, and whether it became a drag or a pan.
  enum class Gesture { None, Pressed, Dragging, Panning, Consumed };
  Gesture gesture = Gesture::None;
  QPoint pressPoint;
  QPoint lastPoint;
  QGraphicsItem* pressed = nullptr;
  QPointF pressedStart;

  QVariantAnimation animation;
  QPointF animationFromCentre, animationToCentre;
  double animationFromZoom = 1, animationToZoom = 1;

  QLineEdit* nameField = nullptr;
  std::string namingId;
  std::string finishedNaming;
  bool escaping = false;
  int focusRetries = 0;

  QWidget* controls = nullptr;
  QToolButton* lockButton = nullptr;
  std::unique_ptr<TextBindings> texts;

  CanvasTiles tiles;
  bool paintCache = true;
  // What the viewport showed at its last frame, in canvas pixels of the
  // tiles' zoom: the picture that stands in while a new zoom is painted.
  QRect shown;
  QTimer ahead;
  // Items taken off the canvas, hidden until the scene has repainted where
  // they stood: deleting a visible item repaints the whole scene.
  std::vector<QGraphicsItem*> buried;

  // --- items -----------------------------------------------------------

  template <typename Item>
  static Item* itemOf(QGraphicsItem* item) {
    return item && item->type() == Item::Type ? static_cast<Item*>(item) : nullptr;
  }

  // The topmost item of ours under a viewport point; the labels of lines never count.
  QGraphicsItem* itemAt(QPoint point) const;

  PersonItem* personItem(const std::string& id) const;

  template <typename Map>
  void removeMissing(Map& items, const std::unordered_set<std::string>& kept) {
    for (auto it = items.begin(); it != items.end();) {
      if (kept.contains(it->first)) {
        ++it;
        continue;
      }
      if (it->second == pressed) endGesture();
      if constexpr (std::is_same_v<Map, std::unordered_map<std::string, RelationItem*>>) bury(&it->second->decor());
      bury(it->second);
      it = items.erase(it);
    }
  }

  void bury(QGraphicsItem* item);

  void updateNodes();

  void updateFrames();

  void updateLines(bool force);

  void showPiece(const notation::LinePiece& piece);

  PersonLook lookOf(const doc::Node& node) const;

  // The lines touching a node follow it; nothing else is redrawn.
  void followNode(const std::string& id, QPointF position);

  // Lines whose own data changed (a label, a quality, a type that keeps
  // them where they were) are drawn again alone. The decoration pass read
  // the lines' kinds, ends and marks only: when one of those changed, every
  // line is laid out again.
  void patchLines(const std::vector<std::size_t>& changed);

  // What the decoration of the lines reads in one of them.
  static bool samePlace(const doc::Edge& a, const doc::Edge& b);

  // --- viewport --------------------------------------------------------

  QRectF contentBounds() const;

  // Room to pan well past the content in every direction.
  void updateSceneRect();

  QPointF centre() const { return view.mapToScene(view.viewport()->rect().center()); }

  static double clampZoom(double zoom) { return std::clamp(zoom, CanvasView::kMinZoom, CanvasView::kMaxZoom); }

  // The zoom changed about a viewport point, which keeps the scene point under it.
  void zoomAbout(double zoom, QPointF anchor);

  bool fitting = false;

  void place(QPointF sceneCentre, double zoom);

  void viewChanged();

  // --- painting ------------------------------------------------------

  // The view is painted from tiles when its pixels fall on the tiles' grid:
  // a plain scale, a whole scroll offset and a whole pixel ratio.
  bool tiled() const;

  // The viewport's top-left corner in canvas pixels (the scene times the zoom).
  QPoint origin() const;

  QRect visibleCanvas() const { return view.viewport()->rect().translated(origin()); }

  // The tiles follow the view's zoom; returns whether it changed.
  bool followZoom();

  // What the viewport shows, painted as the view would paint it: the
  // background, then the items from the bottom up.
  void paintScene(QPainter& painter, const QRectF& area);

  void paintAhead(int milliseconds);

  void paintLater();

  // --- pointer ---------------------------------------------------------

  void endGesture();

  void click(QGraphicsItem* item);

  bool draggable(QGraphicsItem* item) const;

  void dragTo(QPoint point);

  // --- keyboard --------------------------------------------------------

  void personFocused(PersonItem& item);

  std::optional<std::string> neighbour(const PersonItem& from, Direction direction) const;

  // --- inline first name ------------------------------------------------

  // The field, hidden, with its keys.
  void setUpNameField();

  // Whether the person's name gives way to the field. A naming that ended
  // (committed or cancelled) does not open again before the lists have
  // let it go.
  bool naming(const std::string& personId) const;

  void updateNameField();

  // The field takes the focus and selects its text, trying again on the next
  // frames while something else still holds the focus.
  void takeFieldFocus();

  void hideNameField();

  // Over the name, 4 below the symbol, scaled with the view.
  void placeNameField();

  void commitName();

  void cancelName();

  void endNaming(const std::string& id);

  // --- controls --------------------------------------------------------

  void buildControls();

  void placeControls();

  void rebuild();
};

}  // namespace geno::app::editor
