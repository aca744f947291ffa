#pragma once

// The items of the canvas scene. Each keeps the drawing it paints, built once
// from the notation's pieces and rebuilt only when what it shows changed, and
// paints it through the QPainter back end at whatever scale the view has, so
// that it stays crisp at any zoom and device pixel ratio.

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPicture>
#include <QString>
#include <functional>
#include <string>

#include "core/clinical/analysis.h"
#include "core/clinical/households.h"
#include "core/document/model.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/drawing.h"

namespace geno::app::editor {

// Stacking: frames under lines, union points, persons, then the lines'
// labels over everything.
inline constexpr double kFrameZ = 0;
inline constexpr double kLineZ = 1;
inline constexpr double kUnionZ = 2;
inline constexpr double kPersonZ = 3;
inline constexpr double kDecorZ = 4;

// The opacity of a person and of the other items the analysis dims.
inline constexpr double kDimmedPerson = 0.18;
inline constexpr double kDimmedOther = 0.15;

// The least zoom (times the screen's pixel ratio) at which the texts, badges
// and dots are drawn: below it a name 11 high would be under 6 pixels, too
// small to read, and the persons and lines are drawn without them.
inline constexpr double kDetailZoom = 6.0 / 11;
// Whether a painter paints at a scale that shows the details.
bool paintsDetail(const QPainter& painter);

// Sets an item's opacity, skipping the notification when it is unchanged
// (thousands of items are visited on every new content).
inline void fade(QGraphicsItem& item, double opacity) {
  if (item.opacity() != opacity) item.setOpacity(opacity);
}

// A rough box round drawn elements (texts measured by the estimate of the
// notation, generously), for the items' bounding rectangles.
QRectF approximateBounds(const std::vector<notation::Element>& elements);

// Holds one drawing and paints it: the whole drawing where texts can be
// read, its far form (without the details) below kDetailZoom.
class PaintedItem : public QGraphicsItem {
 public:
  QRectF boundingRect() const override { return bounds_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  const notation::Drawing& drawing() const { return near_.drawing; }
  // How many times the picture was built: an item kept as it was keeps its count.
  int generation() const { return generation_; }
  // The bytes of the recorded pictures.
  std::size_t pictureBytes() const;

 protected:
  // What the item draws from afar: the same drawing, a drawing of its own
  // (farElements, asked for the first time the item is painted from afar),
  // or nothing at all.
  enum class Far { Same, Own, Nothing };
  void setElements(std::vector<notation::Element> elements, const QRectF& bounds, Far far = Far::Same);
  virtual std::vector<notation::Element> farElements() const { return {}; }

 private:
  // A drawing with its picture, recorded the first time it is painted
  // when it has texts and no dashes.
  struct Recorded {
    notation::Drawing drawing;
    QPicture picture;
    bool recorded = false;
    bool direct = false;
    void paint(QPainter& painter);
  };
  Recorded near_;
  Recorded far_;
  Far farForm_ = Far::Same;
  bool farBuilt_ = false;
  QRectF bounds_;
  int generation_ = 0;
};

// What a person's picture depends on besides its node, and its analysis
// dots, which are drawn apart.
struct PersonLook {
  bool selected = false;
  bool evenements = false;
  bool editing = false;
  std::vector<clinical::Mark> marks;  // the analysis dots
  friend bool operator==(const PersonLook&, const PersonLook&) = default;
};

// The row of analysis dots under a person, with their labels as its tooltip.
// A child of the person's item: opening the analysis panel, or an edit that
// changes the counters, draws the dots again and leaves the symbol as it is.
// Clicks go through to the person.
class AnalysisDotsItem : public PaintedItem {
 public:
  enum { Type = UserType + 6 };
  explicit AnalysisDotsItem(QGraphicsItem* person);
  int type() const override { return Type; }
  void show(const std::vector<clinical::Mark>& marks, bool underBadges, double nameDrop);
};

class PersonItem : public PaintedItem {
 public:
  enum { Type = UserType + 1 };
  explicit PersonItem(std::string id);
  int type() const override { return Type; }

  // Rebuilds the picture when the node or the look changed (the dots alone
  // when only they changed); returns whether it rebuilt the picture.
  bool show(const doc::Node& node, const PersonLook& look);
  // The dots' item; none until the person first had dots.
  const AnalysisDotsItem* dots() const { return dots_; }
  // The next show rebuilds the picture (its texts follow a new language).
  void invalidate() { built_ = false; }
  const std::string& id() const { return id_; }
  const doc::Node& node() const { return node_; }
  QString accessibleLabel;
  // The event badges read as one image: "Événements : …"; empty without badges.
  const QString& eventsLabel() const { return eventsLabel_; }
  // Called when the item takes the keyboard focus.
  std::function<void(PersonItem&)> onFocus;

  // The symbol, dates and name: what a click on the person hits.
  QPainterPath shape() const override;
  // The symbol alone, with its glow when selected.
  std::vector<notation::Element> farElements() const override;
  static QRectF symbolBox() { return {0, 0, 60, 60}; }
  // The symbol with its dates above and its name (and badges) below.
  QRectF wholeBox() const;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Over a badge, the tooltip names its events.
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

 private:
  bool hasBadges() const;
  // The dots for look_.marks, and the focus frame round them.
  void placeDots();

  std::string id_;
  doc::Node node_;
  PersonLook look_;
  bool built_ = false;
  std::vector<std::pair<QRectF, QString>> badges_;
  QString eventsLabel_;
  // The keyboard focus frame: round the symbol, its dates and its name
  // (and its dots, when it has some).
  QRectF focusFrame_;
  QRectF frameWithoutDots_;
  // How far a name on two lines pushes the badges and dots down.
  double nameDrop_ = 0;
  AnalysisDotsItem* dots_ = nullptr;
};

// The invisible 24 × 24 union point: only a place to click.
class UnionItem : public QGraphicsItem {
 public:
  enum { Type = UserType + 2 };
  explicit UnionItem(std::string id);
  int type() const override { return Type; }
  const std::string& id() const { return id_; }
  QRectF boundingRect() const override { return {0, 0, 24, 24}; }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  std::string id_;
};

class FrameItem : public PaintedItem {
 public:
  enum { Type = UserType + 3 };
  int type() const override { return Type; }
  FrameItem();
  // Rebuilds the picture when the frame or its selection changed.
  void show(const clinical::HouseholdFrame& frame, bool selected);
  const clinical::HouseholdFrame& frame() const { return frame_; }
  // Only the label tab takes the pointer: the rest is the canvas's.
  QPainterPath shape() const override;
  // The frame and its tab without the label.
  std::vector<notation::Element> farElements() const override;

 private:
  clinical::HouseholdFrame frame_;
  bool selected_ = false;
  bool built_ = false;
};

// The labels and marks of a line, over the persons; never hit.
class RelationDecorItem : public PaintedItem {
 public:
  enum { Type = UserType + 5 };
  RelationDecorItem();
  int type() const override { return Type; }
  void show(const notation::Group& decor);
};

// One relation line, with the item of its labels, which stands higher (both
// owned by the scene; the canvas deletes them together).
class RelationItem : public PaintedItem {
 public:
  enum { Type = UserType + 4 };
  RelationItem(std::string id, RelationDecorItem* decor);
  int type() const override { return Type; }
  const std::string& id() const { return id_; }

  // Rebuilds the picture when the piece changed; returns whether it did.
  bool show(const notation::LinePiece& piece);
  void setSelected(bool selected);
  void setDimmed(bool dimmed);
  const notation::LinePiece& piece() const { return piece_; }
  RelationDecorItem& decor() { return *decor_; }
  QString accessibleLabel;

  // The skeleton widened to 20: easy to hit, never far from the line.
  QPainterPath shape() const override { return hitArea_; }
  // Whether the line may leave ink in a scene area: a long line's bounding
  // rectangle meets far more of the canvas than its route does.
  bool reaches(const QRectF& sceneArea) const;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  double lineZ() const;

  std::string id_;
  notation::LinePiece piece_;
  QPainterPath skeleton_;
  QPainterPath hitArea_;
  // How far a line's strokes may lie from its route (the selection band,
  // parallel strokes, a zigzag, slashes, arrowheads), generously.
  static constexpr double kReach = 40;
  // Every stroke of the line keeps within kReach of its route.
  bool nearRoute_ = false;
  bool selected_ = false;
  bool built_ = false;
  RelationDecorItem* decor_;
};

}  // namespace geno::app::editor
