#pragma once

// The interactive genogram canvas: a QGraphicsView over our own items
// (persons, union points, household frames, relation lines), each painted
// from the drawing description by the QPainter back end, so that the canvas
// shows exactly what the image export and the printer show.
//
// The canvas keeps no document of its own: the dossier view hands it the
// display lists on every change (setContent) and it reports what the person
// did (clicks, drags, keys on a focused person, the inline first name) as
// signals naming nodes and edges by id. While a person is dragged the canvas
// moves the item itself and redraws only the lines attached to it; the
// dossier view receives the positions and hands back the new lists when the
// drag ends.

#include <QGraphicsView>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/clinical/analysis.h"
#include "core/clinical/households.h"
#include "core/document/model.h"

namespace geno::app::editor {

// What the display pipeline hands the canvas.
struct CanvasContent {
  // Persons and union points at their positions, as displayed (names already
  // anonymised). Nodes of other types are ignored.
  std::vector<doc::Node> nodes;
  // Edges with their display marks (couple data harmonised, kinship marks).
  std::vector<doc::Edge> edges;
  std::vector<clinical::HouseholdFrame> frames;
  // The household whose panel is open: its frame wears a halo.
  std::optional<std::string> selectedFrameId;
  // Accessible labels of persons and edges, by id.
  std::unordered_map<std::string, QString> labels;
  // Nodes and edges drawn faded (the analysis highlight); nodes other than
  // persons in this set are drawn at 0.15 and take no pointer events.
  std::unordered_set<std::string> dimmed;
  // The analysis dots of the persons who have any.
  std::unordered_map<std::string, std::vector<clinical::Mark>> marks;
  // Edges that take no keyboard focus (the left half of a couple line).
  std::unordered_set<std::string> unfocusableEdges;
  bool eventsVisible = true;
  std::optional<std::string> selectedPersonId;
  std::optional<std::string> selectedEdgeId;
  // The person whose first name is typed in place; its name text gives way to
  // a one-line field.
  std::optional<std::string> editingPersonId;
};

class CanvasView : public QGraphicsView {
  Q_OBJECT

 public:
  static constexpr double kMinZoom = 0.5;
  static constexpr double kMaxZoom = 2.0;

  explicit CanvasView(QWidget* parent = nullptr);
  ~CanvasView() override;

  // Updates the items by id: an item whose node or edge did not change is
  // kept as it is. The first content with a person fits the view.
  void setContent(CanvasContent content);
  const CanvasContent& content() const;
  // The same content as before but for the records of a few persons (their
  // nodes in `nodes`, at the same positions), the data of a few lines (their
  // display copies in `edges`, with the same ends) and the labels of a few
  // lines: only those items are redrawn, the other lines only when an
  // outline or a line's place among the others changed. The selection,
  // naming and household frames are taken from `state`.
  struct Patch {
    std::unordered_set<std::string> persons;
    std::unordered_set<std::string> lines;
    std::unordered_set<std::string> lineLabels;
    bool frames = false;
  };
  void patchContent(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                    const std::unordered_map<std::string, QString>& labels, const Patch& patch, CanvasContent state);

  double zoom() const;
  void zoomIn();
  void zoomOut();
  // The whole content in view with a margin of 10 % of the view, the zoom
  // kept between kMinZoom and kMaxZoom.
  void fitView();
  // Centres the view on a scene point at a zoom, animated over `milliseconds`.
  void centreOn(QPointF scenePoint, double zoom, int milliseconds);
  // The lock of the control group: no dragging, selecting or panning.
  void setLocked(bool locked);
  bool locked() const;

  // The person's symbol box (60 × 60 at the node position) in viewport
  // coordinates; empty when the person is not on the canvas.
  QRect personBoxInViewport(const std::string& personId) const;
  // The whole person (symbol, dates, name) in viewport coordinates.
  QRect personRectInViewport(const std::string& personId) const;
  // Whether the symbol of a person other than `except` lies under a viewport
  // rectangle (the halo keeps its buttons off the neighbours).
  bool coversOtherSymbol(const QRect& viewportRect, const std::string& except) const;
  // The middle of the whole person (symbol, dates, name) in scene
  // coordinates, as drawn; none when the person is not on the canvas.
  std::optional<QPointF> personCentre(const std::string& personId) const;
  // Gives the keyboard focus to the person's item.
  void focusPerson(const std::string& personId);
  // The person whose item has the keyboard focus, if any.
  std::optional<std::string> focusedPersonId() const;
  // Moves the canvas's keyboard focus to this person's item, without taking
  // the keyboard from a field or button outside the canvas.
  void moveFocusToPerson(const std::string& personId);
  // The sizes of the persons as drawn, for the household frames.
  clinical::MeasuredSizes measuredSizes() const;
  // Commits a first name being typed in place, as leaving the field would
  // (the view is about to go away).
  void commitTyping();

  // The view is painted from tiles kept at the current zoom (on by
  // default); off, every frame paints the scene itself, as a reference.
  void setPaintCache(bool on);
  // Paints now every tile the view will want next: what idle time does a
  // little at a time.
  void paintAhead();
  // The bytes held to paint faster: the tiles and the items' recorded pictures.
  std::size_t paintCacheBytes() const;

 Q_SIGNALS:
  void personClicked(const std::string& id);
  void personDoubleClicked(const std::string& id);
  void unionClicked(const std::string& id);
  void edgeClicked(const std::string& id);
  void frameClicked(const std::string& label);
  void backgroundClicked();
  // A press on a person turned into a drag.
  void dragStarted(const std::string& id);
  // The new position of a dragged node; `dragging` is false for the last one.
  void nodeMoved(const std::string& id, QPointF position, bool dragging);
  // Enter or Space on a focused person.
  void personActivated(const std::string& id);
  // The keyboard focus moved to another person with an arrow key.
  void personFocused(const std::string& id);
  // The inline first-name field: Enter or leaving the field commits, Escape
  // cancels.
  void nameCommitted(const std::string& id, const QString& text);
  void nameCancelled(const std::string& id);
  // Pan or zoom changed (the halo follows the person).
  void viewportChanged();

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace geno::app::editor
