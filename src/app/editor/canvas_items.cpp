/*
 * Keeps the canvas's persons, frames and relation lines as scene items built from notation
 * elements. The person, frame and relation items compare what show() receives with what they hold,
 * and on a change build new elements, measure them and pass both to setElements, which discards
 * the earlier recordings. Painting then picks the near or the far form from the zoom and records
 * it on first use where that pays. Marks are drawn by a child item of the person and a line's
 * decor by a separate item, so either can change without redrawing its owner. Fields such as the
 * name drop and the badges must be set before the bounds, shapes and far forms that read them.
 */
#include "app/editor/canvas_items.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPicture>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <utility>

#include "app/output/laid_dashes.h"
#include "app/output/drawing_painter.h"
#include "app/kit/theme.h"
#include "core/document/dates.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/line_style.h"
#include "core/notation/person_symbol.h"

namespace geno::app::editor {
namespace {

using notation::Element;

// Starts inside out, so the first add() sets all four sides, and a box that received nothing can
// be told by left being greater than right.
struct Box {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  void add(double x, double y, double margin) {
    left = std::min(left, x - margin);
    top = std::min(top, y - margin);
    right = std::max(right, x + margin);
    bottom = std::max(bottom, y + margin);
  }
};

// Every element's extent under a translation and a scale, strokes and
// arrowheads included.
void addBounds(const std::vector<Element>& elements, QTransform transform, Box& box) {
  // Scaling the margin by m11 alone is enough because the transforms here only translate and scale
  // both axes alike: a margin of 4 in a group at scale 0.5 becomes 2. A rotation would break this.
  const auto add = [&](notation::Point p, double margin) {
    const QPointF q = transform.map(QPointF(p.x, p.y));
    box.add(q.x(), q.y(), margin * transform.m11());
  };
  for (const Element& e : elements) {
    if (const auto* path = std::get_if<notation::Path>(&e.shape)) {
      // A path without a stroke counts as width 0. For a stroke 2 wide the margin is 1 + 1 = 2
      // without arrowheads and 1 + 10 = 11 with one.
      const double width = path->stroke ? path->stroke->width : 0;
      // An arrowhead reaches 5 stroke widths past the end of its path.
      const double margin = width / 2 + (path->markerStart.empty() && path->markerEnd.empty() ? 1 : 5 * width);
      for (const notation::PathStep& step : path->steps) {
        if (step.kind == notation::PathStep::Kind::Arc) {
          // The full circle is counted whichever part of it the arc draws, which may enlarge the
          // box but needs no work on angles.
          add(step.centre, step.radius + margin);
        } else {
          add(step.to, margin);
          // A quadratic curve stays within the triangle of its two ends and its control point, so
          // adding the control point bounds it without solving for its extremes.
          if (step.kind == notation::PathStep::Kind::Quad) add(step.control, margin);
        }
      }
    } else if (const auto* circle = std::get_if<notation::Circle>(&e.shape)) {
      add(circle->centre, circle->radius + (circle->stroke ? circle->stroke->width : 0) + 1);
    } else if (const auto* rect = std::get_if<notation::Rect>(&e.shape)) {
      const double margin = (rect->stroke ? rect->stroke->width : 0) + 1;
      // Two opposite corners are enough, since nothing here rotates the rectangle.
      add({rect->x, rect->y}, margin);
      add({rect->x + rect->width, rect->y + rect->height}, margin);
    } else if (const auto* text = std::get_if<notation::Text>(&e.shape)) {
      // The estimate is for an average font: leave room for a wider one.
      const double width =
          text->compressTo > 0 ? text->compressTo : notation::estimatedTextWidth(text->text, text->size) * 1.4;
      // The anchor decides which part of the text sits at at.x: with a width of 40 and x at 100,
      // the text starts at 80 for Middle, at 60 for End and at 100 otherwise.
      const double start = text->anchor == notation::Anchor::Middle ? text->at.x - width / 2
                           : text->anchor == notation::Anchor::End  ? text->at.x - width
                                                                    : text->at.x;
      const double margin = text->haloWidth + 2;
      // The text reaches mostly above its y: at size 10 and y 50 the box runs from 39 to 54,
      // before the halo and its 2 spare units are added.
      add({start, text->at.y - text->size * 1.1}, margin);
      add({start + width, text->at.y + text->size * 0.4}, margin);
    } else if (const auto* group = std::get_if<notation::Group>(&e.shape)) {
      // Works on a copy, so the siblings after the group keep the outer transform. Translating
      // before scaling leaves the offset unscaled: a child at x 10 in a group moved by 5 and
      // scaled by 2 lands at 25.
      QTransform inner = transform;
      inner.translate(group->translate.x, group->translate.y);
      inner.scale(group->scale, group->scale);
      addBounds(group->children, inner, box);
    }
  }
}

QPainterPath skeletonPath(const std::vector<notation::Polyline>& strokes) {
  QPainterPath path;
  for (const notation::Polyline& stroke : strokes) {
    // front() needs at least one point. Each stroke then begins with its own moveTo, so separate
    // strokes are not joined by a line.
    if (stroke.empty()) continue;
    path.moveTo(stroke.front().x, stroke.front().y);
    for (std::size_t i = 1; i < stroke.size(); ++i) path.lineTo(stroke[i].x, stroke[i].y);
  }
  return path;
}

// The width is that of the whole band, half on each side of the path; the result is the band's
// outline, to be filled or tested for hits.
QPainterPath widened(const QPainterPath& path, double width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(path);
}

// The elements without their texts, at every depth.
std::vector<Element> withoutTexts(std::vector<Element> elements) {
  // Only this level is cleared here; the loop below does the same inside each group. A group left
  // with no children stays in the list.
  std::erase_if(elements, [](const Element& e) { return std::holds_alternative<notation::Text>(e.shape); });
  for (Element& e : elements) {
    if (auto* group = std::get_if<notation::Group>(&e.shape)) group->children = withoutTexts(std::move(group->children));
  }
  return elements;
}

template <typename Shape>
bool dashedStroke(const Shape& shape) {
  return shape.stroke && !shape.stroke->dash.empty();
}

bool hasDashes(const std::vector<Element>& elements) {
  return std::ranges::any_of(elements, [](const Element& e) {
    if (const auto* path = std::get_if<notation::Path>(&e.shape)) return dashedStroke(*path);
    if (const auto* circle = std::get_if<notation::Circle>(&e.shape)) return dashedStroke(*circle);
    if (const auto* rect = std::get_if<notation::Rect>(&e.shape)) return dashedStroke(*rect);
    if (const auto* group = std::get_if<notation::Group>(&e.shape)) return hasDashes(group->children);
    return false;
  });
}

template <typename Shape>
bool has(const std::vector<Element>& elements) {
  return std::ranges::any_of(elements, [](const Element& e) {
    // A group answers for its children and not for itself, so this finds the leaf shapes but would
    // not report a Group.
    if (const auto* group = std::get_if<notation::Group>(&e.shape)) return has<Shape>(group->children);
    return std::holds_alternative<Shape>(e.shape);
  });
}

// Leaves the position out, so a person who was only moved keeps the recorded drawing. A field
// added to the node that affects its look has to be compared here too, or its changes would not be
// drawn.
bool sameButPosition(const doc::Node& a, const doc::Node& b) {
  return a.id == b.id && a.type == b.type && a.data == b.data && a.draggable == b.draggable && a.extra == b.extra;
}

}  // namespace

QRectF approximateBounds(const std::vector<Element>& elements) {
  Box box;
  addBounds(elements, QTransform(), box);
  // An empty list, or one holding only empty groups, never touches the box. The null rectangle
  // returned then leaves the other operand unchanged when the callers unite it with their own
  // areas.
  if (box.left > box.right) return {};
  return QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
}

bool paintsDetail(const QPainter& painter) {
  // Counts real pixels rather than logical ones: zoom 0.5 on a screen of ratio 2 is judged as 1. A
  // painter without a device is taken at ratio 1.
  const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
  return QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter.worldTransform()) * ratio >= kDetailZoom;
}

void PaintedItem::setElements(std::vector<Element> elements, const QRectF& bounds, Far far) {
  // Has to come before bounds_ changes, because the scene still needs the old rectangle to repaint
  // the area the item leaves and to keep its index right.
  prepareGeometryChange();
  for (Recorded* form : {&near_, &far_}) {
    form->picture = QPicture();
    form->recorded = false;
    // The drawings outlive the calls, so the marker is added only while the list is empty;
    // otherwise each rebuild would append another copy.
    if (form->drawing.markers.empty()) form->drawing.markers.push_back(notation::abuseArrowMarker());
  }
  near_.drawing.elements = std::move(elements);
  // The far elements are not built here but at the first far paint, once farBuilt_ is seen to be
  // false. A subclass must therefore have its state up to date before it can be painted.
  far_.drawing.elements.clear();
  farBuilt_ = false;
  farForm_ = far;
  bounds_ = bounds;
  ++generation_;
  update();
}

void PaintedItem::Recorded::paint(QPainter& painter) {
  // Recorded once as painter commands (paths, not pixels): replaying them
  // skips laying the glyphs out again and stays sharp at any scale. A
  // drawing without texts (a line) or with dashes is painted afresh each
  // time instead: its long strokes and its dashes are laid out by the
  // painter, the same in every tile, and only what the tile shows is
  // stroked (a picture would keep, and replay, the whole of a long line).
  if (!recorded) {
    // Decided once per set of elements, at the first paint, and kept until setElements clears
    // recorded.
    direct = !has<notation::Text>(drawing.elements) || hasDashes(drawing.elements);
    if (!direct) {
      QPainter recorder(&picture);
      paintCanvasElements(recorder, drawing);
      recorder.end();
    }
    recorded = true;
  }
  if (direct) paintCanvasElements(painter, drawing);
  else painter.drawPicture(0, 0, picture);
}

void PaintedItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // From afar the far form is recorded and painted instead: the texts of a
  // far view are never laid out.
  if (farForm_ == Far::Same || paintsDetail(*painter)) {
    // An item with Far::Nothing matches neither branch when seen from afar and so draws nothing at
    // all.
    near_.paint(*painter);
  } else if (farForm_ == Far::Own) {
    // An item that is never seen from afar never pays for its second drawing.
    if (!farBuilt_) {
      far_.drawing.elements = farElements();
      farBuilt_ = true;
    }
    far_.paint(*painter);
  }
}

// A form that has not been painted yet, or that is painted afresh each time, adds nothing to the
// sum.
std::size_t PaintedItem::pictureBytes() const {
  return static_cast<std::size_t>(near_.picture.size()) + static_cast<std::size_t>(far_.picture.size());
}

// ---------------------------------------------------------------------------

PersonItem::PersonItem(std::string id) : id_(std::move(id)) {
  // Without this flag setFocus() on a person has no effect, and the arrow, Enter and Space keys,
  // which start from the scene's focus item, would find nobody.
  setFlag(ItemIsFocusable);
  setZValue(kPersonZ);
  setCursor(Qt::PointingHandCursor);
  setData(0, QString::fromStdString(id_));
}

// Returns true only when the drawing was rebuilt. A change of marks alone updates the dots and
// still returns false.
bool PersonItem::show(const doc::Node& node, const PersonLook& look) {
  const bool same = built_ && look.selected == look_.selected && look.evenements == look_.evenements &&
                    look.editing == look_.editing && sameButPosition(node, node_);
  // Stored even when nothing visible changed, since the node may differ in its position. The
  // comparison above has to run first, as it needs the old node.
  node_ = node;
  if (same) {
    if (look.marks != look_.marks) {
      look_.marks = look.marks;
      placeDots();
    }
    return false;
  }
  look_ = look;
  built_ = true;
  notation::PersonDrawingOptions options;
  options.evenements = look.evenements;
  if (look.selected) options.selectionGlow = palette::kAccent;
  options.pinBadge = true;
  options.withoutName = look.editing;
  options.nameOnTwoLines = true;
  const doc::Identity& identity = doc::identityOf(node);
  // While the name is being typed it is not drawn, so it pushes nothing down: badges, dots and
  // frame all take their places from a drop of 0.
  nameDrop_ = look.editing ? 0 : notation::nameDrop(identity, true);
  std::vector<Element> elements{element(notation::personPiece(node, options))};

  // Filled before anything below asks hasBadges(), which places the dots and sets the height of
  // the frame.
  badges_.clear();
  eventsLabel_.clear();
  if (look.evenements) {
    const std::vector<notation::PlacedBadge> row = notation::eventBadgeRow(doc::metadataOf(node), nameDrop_);
    for (const notation::PlacedBadge& badge : row) {
      badges_.emplace_back(QRectF(badge.at.x, badge.at.y, notation::kEventBadgeSize, notation::kEventBadgeSize),
                           QString::fromStdString(notation::eventTooltip(badge.entry)));
    }
    if (!row.empty()) eventsLabel_ = QString::fromStdString(notation::eventsRowLabel(row));
  }
  setAcceptHoverEvents(!badges_.empty());
  // With hover events off, hoverMoveEvent no longer runs to clear the tip of a badge that has
  // gone, so it is cleared here.
  if (badges_.empty()) setToolTip(QString());

  // The focus frame keeps clear of the labels: it goes round the dates above
  // the symbol and the name (and badges) under it rather than across them.
  const doc::StackedDateLabels dates = doc::stackedDateLabels(identity);
  // Stacked dates need the most room (-30), dates on a single line less (-19); with no date the
  // frame stays 7 above the symbol, as at its sides.
  const double top = dates.empile ? -30 : (!dates.naissance.empty() || !dates.deces.empty()) ? -19 : -7;
  const std::vector<std::string> lines =
      look.editing ? std::vector<std::string>{} : notation::nameLines(notation::nameText(identity), true);
  // As wide as the bold name is drawn (the estimate is for an average
  // font: the frame would cross the letters of a wide name).
  double nameWidth = 0;
  for (const std::string& line : lines) {
    const double drawn = notation::renderedTextWidth(line, notation::kNameSize) * notation::kBoldWidening;
    // The widest line counts. A line whose estimate exceeds kNameWidth is taken as exactly that
    // wide, any other at its rendered width in bold.
    nameWidth = std::max(nameWidth, notation::estimatedTextWidth(line, notation::kNameSize) > notation::kNameWidth
                                        ? notation::kNameWidth
                                        : drawn);
  }
  // The frame is centred on x 30 and never narrower than -7 to 67. A name 60 wide gives a half of
  // 34 and changes nothing; one 100 wide gives 54 and stretches the frame from -24 to 84.
  const double nameHalf = lines.empty() ? 0 : nameWidth / 2 + 4;
  // Badges lie under the name, so they decide the bottom whenever there are some; a name alone
  // comes next, and the bare symbol last.
  const double bottom = (!badges_.empty() ? 98 : !lines.empty() ? 79 : 67) + nameDrop_;
  frameWithoutDots_ =
      QRectF(QPointF(std::min(-7.0, 30 - nameHalf), top), QPointF(std::max(67.0, 30 + nameHalf), bottom));
  // Room for the longest row of dots, so that dots coming and going never
  // change the item's geometry.
  const notation::DotsRow widest =
      notation::analysisDotsRow(std::size(clinical::kCounterCategories), hasBadges(), nameDrop_);
  // The 4 units of space match the 4 that placeDots() leaves under the row, so the focus frame,
  // when it stretches round the dots, stays inside the bounds.
  const QRectF dotsRoom(widest.x - 4, widest.y - 4, widest.width + 8, widest.height + 8);
  const QRectF bounds =
      approximateBounds(elements).united(frameWithoutDots_.adjusted(-2, -2, 2, 2)).united(dotsRoom.adjusted(-2, -2, 2, 2));
  setElements(std::move(elements), bounds, Far::Own);
  // Comes last because it reads the marks, the badges, the name drop and frameWithoutDots_, all
  // set above.
  placeDots();
  return true;
}

void PersonItem::placeDots() {
  // Starts again from the frame without dots each time, so that it shrinks back once the marks are
  // gone.
  focusFrame_ = frameWithoutDots_;
  if (!look_.marks.empty()) {
    const notation::DotsRow row = notation::analysisDotsRow(look_.marks.size(), hasBadges(), nameDrop_);
    focusFrame_.setBottom(std::max(focusFrame_.bottom(), row.y + row.height + 4));
    // Made at the first mark and then kept: later calls with no marks only hide it. As a child
    // item it moves with the person and is deleted with it.
    if (!dots_) dots_ = new AnalysisDotsItem(this);
  }
  if (dots_) dots_->show(look_.marks, hasBadges(), nameDrop_);
  if (hasFocus()) update();
}

AnalysisDotsItem::AnalysisDotsItem(QGraphicsItem* person) : PaintedItem() {
  setParentItem(person);
  setAcceptedMouseButtons(Qt::NoButton);
}

void AnalysisDotsItem::show(const std::vector<clinical::Mark>& marks, bool underBadges, double nameDrop) {
  setVisible(!marks.empty());
  // The old drawing stays in the hidden item and is replaced when marks come back.
  if (marks.empty()) return;
  std::vector<std::string> colours;
  colours.reserve(marks.size());
  for (const clinical::Mark& mark : marks) colours.push_back(mark.couleur);
  std::vector<Element> elements = notation::analysisDots(colours, underBadges, nameDrop);
  const notation::DotsRow row = notation::analysisDotsRow(marks.size(), underBadges, nameDrop);
  const QRectF area(row.x - 2, row.y - 2, row.width + 4, row.height + 4);
  const QRectF bounds = approximateBounds(elements).united(area);
  setElements(std::move(elements), bounds, Far::Nothing);
  setToolTip(QString::fromStdString(clinical::joinMarkLabels(marks, " · ")));
}

void PersonItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  QString tip;
  // Each box is widened by 1, so neighbours may overlap and the later badge then wins. Away from
  // every badge the tip stays empty, which clears the tooltip.
  for (const auto& [box, text] : badges_) {
    if (box.adjusted(-1, -1, 1, 1).contains(event->pos())) tip = text;
  }
  if (tip != toolTip()) setToolTip(tip);
  QGraphicsItem::hoverMoveEvent(event);
}

bool PersonItem::hasBadges() const {
  return !badges_.empty();
}

QPainterPath PersonItem::shape() const {
  QPainterPath path;
  // The badges and the dots under the name belong to the person too (their tooltips).
  QRectF box(-4, -16, 68, (badges_.empty() ? 96 : 112) + nameDrop_);
  // The dots item is given no position of its own, so its rectangle is already in the person's
  // coordinates and needs no mapping.
  if (dots_ && dots_->isVisible()) box = box.united(dots_->boundingRect());
  path.addRect(box);
  return path;
}

std::vector<Element> PersonItem::farElements() const {
  // No badge, padlock or dot, and none of the texts (dates, age, name).
  notation::PersonDrawingOptions options;
  if (look_.selected) options.selectionGlow = palette::kAccent;
  options.withoutName = true;
  // Reads node_ and look_ when first painted from afar. They cannot be out of step with the near
  // form, because a visible change goes through setElements, which asks for a new far form.
  return withoutTexts({element(notation::personPiece(node_, options))});
}

QRectF PersonItem::wholeBox() const {
  // Spans x -24 to 84 and y -28 to 80, or to 96 with badges, before the name drop. Only the marks
  // present now can lengthen it, unlike the item's bounds, which allow for the longest row.
  QRectF box(-24, -28, 108, (hasBadges() ? 124 : 108) + nameDrop_);
  if (!look_.marks.empty()) {
    const notation::DotsRow row = notation::analysisDotsRow(look_.marks.size(), hasBadges(), nameDrop_);
    box.setBottom(std::max(box.bottom(), row.y + row.height + 1));
  }
  return box;
}

void PersonItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  // The focus frame is drawn over the picture and never recorded in it, so gaining or losing the
  // focus costs a repaint and no new recording.
  PaintedItem::paint(painter, option, widget);
  if (!hasFocus()) return;
  // Two pixels wide and dashed 8 on, 4 off on screen whatever the zoom; the
  // dashes laid out by us, so that a frame cut by a tile's edge keeps them.
  QPen ring{QColor(palette::kAccent), 2};
  ring.setCosmetic(true);
  painter->setBrush(Qt::NoBrush);
  QPainterPath frame;
  frame.addRoundedRect(focusFrame_, 6, 6);
  const double scale = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
  // The path is in item units, so the lengths are divided by the scale: at zoom 0.5 a dash is 16
  // units long, which is 8 pixels on screen.
  const std::optional<QPainterPath> dashes =
      scale > 0 ? laidDashes(frame, {8 / scale, 4 / scale}) : std::optional<QPainterPath>();
  // Without laid dashes, as when the scale is 0, the pen's own dash style takes over.
  if (!dashes) ring.setStyle(Qt::DashLine);
  painter->setPen(ring);
  painter->drawPath(dashes ? *dashes : frame);
}

void PersonItem::focusInEvent(QFocusEvent*) {
  update();
  if (onFocus) onFocus(*this);
}

void PersonItem::focusOutEvent(QFocusEvent*) { update(); }

// ---------------------------------------------------------------------------

UnionItem::UnionItem(std::string id) : id_(std::move(id)) {
  setZValue(kUnionZ);
  setCursor(Qt::PointingHandCursor);
  setData(0, QString::fromStdString(id_));
}

// ---------------------------------------------------------------------------

FrameItem::FrameItem() {
  setZValue(kFrameZ);
  setCursor(Qt::PointingHandCursor);
}

void FrameItem::show(const clinical::HouseholdFrame& frame, bool selected) {
  // built_ makes the first call draw even if the frame equals the default one already held.
  if (built_ && frame == frame_ && selected == selected_) return;
  frame_ = frame;
  selected_ = selected;
  built_ = true;
  std::vector<Element> elements{notation::frameElement(frame, selected)};
  const QRectF bounds = approximateBounds(elements);
  setElements(std::move(elements), bounds, Far::Own);
}

std::vector<Element> FrameItem::farElements() const { return withoutTexts(drawing().elements); }

// Only the tag can be hit, so the area the frame encloses stays free for what lies there.
QPainterPath FrameItem::shape() const {
  const notation::FrameTag tag = notation::frameTag(frame_);
  QPainterPath hit;
  hit.addRect(QRectF(tag.x, tag.y, tag.width, tag.height));
  return hit;
}

// ---------------------------------------------------------------------------

RelationDecorItem::RelationDecorItem() {
  setZValue(kDecorZ);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

void RelationDecorItem::show(const notation::Group& decor) {
  std::vector<Element> elements;
  // An empty decor gives no element and null bounds, which wipes whatever the item drew before.
  if (!decor.children.empty()) elements.push_back(element(notation::Group(decor)));
  const QRectF bounds = approximateBounds(elements);
  setElements(std::move(elements), bounds, Far::Nothing);
}

// The decor item is used without a null check in show() and setDimmed(), so it must exist and live
// as long as the line is used.
RelationItem::RelationItem(std::string id, RelationDecorItem* decor) : id_(std::move(id)), decor_(decor) {
  setCursor(Qt::PointingHandCursor);
  setData(0, QString::fromStdString(id_));
}

bool RelationItem::show(const notation::LinePiece& piece) {
  if (built_ && piece == piece_) return false;
  // Compared before piece_ is overwritten. A line that changes while its decor does not leaves the
  // decor's recording in place.
  const bool decorChanged = !built_ || !(piece.decor == piece_.decor);
  piece_ = piece;
  built_ = true;
  setZValue(lineZ());
  skeleton_ = skeletonPath(piece.skeleton);
  // A thin line is hard to hit, so the pointer may be up to 10 units away on either side.
  hitArea_ = widened(skeleton_, 20);
  std::vector<Element> elements{element(notation::Group(piece.line))};
  const QRectF bounds = approximateBounds(elements).united(hitArea_.boundingRect());
  // Parallel strokes, a zigzag, slashes and arrowheads stay close to the
  // route; should a drawing reach further, the line is never left out.
  nearRoute_ = !piece.skeleton.empty() &&
               skeleton_.boundingRect().adjusted(-kReach, -kReach, kReach, kReach).contains(bounds);
  setElements(std::move(elements), bounds);
  if (decorChanged) decor_->show(piece.decor);
  return true;
}

bool RelationItem::reaches(const QRectF& sceneArea) const {
  // A drawing that strays too far from its route cannot be judged by the route, so it is reported
  // as reaching everywhere.
  if (!nearRoute_) return true;
  const QRectF area = mapRectFromScene(sceneArea).adjusted(-kReach, -kReach, kReach, kReach);
  for (const notation::Polyline& stroke : piece_.skeleton) {
    for (std::size_t i = 0; i + 1 < stroke.size(); ++i) {
      const auto [left, right] = std::minmax(stroke[i].x, stroke[i + 1].x);
      const auto [top, bottom] = std::minmax(stroke[i].y, stroke[i + 1].y);
      // Compares the box round each segment, not the segment itself: a diagonal from (0, 0) to
      // (100, 100) counts as reaching a small area near (90, 10). The error only ever draws a line
      // too many.
      if (left <= area.right() && right >= area.left() && top <= area.bottom() && bottom >= area.top()) return true;
    }
    // A stroke of one point has no segment, so the loop above skips it and the point is tested by
    // itself.
    if (stroke.size() == 1 && area.contains(stroke[0].x, stroke[0].y)) return true;
  }
  return false;
}

void RelationItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  // Follows selected_, which lineZ() reads: a line of kind 2 goes from kLineZ + 0.02 to kLineZ +
  // 0.07 when selected.
  setZValue(lineZ());
  update();
}

// Lines stack by kind as in the drawing; the selected one over the others.
double RelationItem::lineZ() const { return kLineZ + 0.01 * static_cast<int>(piece_.kind) + (selected_ ? 0.05 : 0); }

void RelationItem::setDimmed(bool dimmed) {
  fade(*this, dimmed ? kDimmedOther : 1);
  // The decor is not drawn by the line, so it has to be faded along with it.
  fade(*decor_, dimmed ? kDimmedOther : 1);
}

void RelationItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  if (selected_) {
    // A soft band of the accent colour under the strokes.
    QColor halo(palette::kAccent);
    halo.setAlphaF(0.3f);
    painter->setRenderHint(QPainter::Antialiasing);
    // Reaches 4.5 units to each side, well within the 10 of the hit area that show() includes in
    // the bounds, so selecting a line needs no change of geometry.
    painter->setPen(QPen(halo, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(skeleton_);
  }
  PaintedItem::paint(painter, option, widget);
}

}  // namespace geno::app::editor
