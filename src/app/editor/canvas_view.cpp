#include "app/editor/canvas_view.h"

#include <QAccessible>
#include <utility>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "app/editor/canvas_items.h"
#include "app/editor/canvas_tiles.h"
#include "app/kit/floating_bar.h"
#include "app/editor/neighbour.h"
#include "app/kit/icons.h"
#include "app/kit/text_limit.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"
#include "core/exchange/genogram_file.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/notation/line_routes.h"
#include "core/notation/geometry.h"

namespace geno::app::editor {
namespace {

// The view's margin round the content when it fits it, per side.
constexpr double kFitMargin = 0.1;
// One step of the zoom buttons and of a double-click.
constexpr double kZoomStep = 1.2;
// Room to pan past the content, in view widths.
constexpr double kPanRoom = 4;
constexpr double kDotGap = 20;
// The first-name field's least size on screen, in pixels.
constexpr int kNameFieldLeastWidth = 120;
constexpr int kNameFieldLeastText = 13;
// The tiles kept (beyond those the view wants now, which always stay): a
// view and a ring of tiles round it on a large screen at twice the pixels.
constexpr std::size_t kTileBudget = 96u << 20;
// Idle painting ahead, at most this long at a time so that the pointer is
// never kept waiting.
constexpr int kAheadMilliseconds = 4;
// After a change of zoom, the previous picture stands in, scaled, for this
// long before the new zoom is painted: a burst of wheel steps is painted once.
constexpr int kSettleMilliseconds = 150;

QPointF positionOf(const doc::Node& node) { return {node.position.x, node.position.y}; }

// What the lines depend on in a node: where it is and how its outline runs.
bool sameForLines(const doc::Node& a, const doc::Node& b) {
  if (a.id != b.id || a.type != b.type || !(a.position == b.position)) return false;
  const notation::PersonShape sa = notation::personShape(a);
  const notation::PersonShape sb = notation::personShape(b);
  return sa.gender == sb.gender && sa.lifeSymbol == sb.lifeSymbol;
}

bool sameForLines(const std::vector<doc::Node>& a, const std::vector<doc::Node>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameForLines(a[i], b[i])) return false;
  }
  return true;
}

bool isShown(const doc::Node& node) { return doc::isPerson(node) || doc::isUnion(node); }

// A small square icon drawn with the painter: the signs of the control group.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    QPen pen{QColor(palette::kInk), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    painter.setPen(pen);
    draw(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

struct CanvasView::Impl {
  explicit Impl(CanvasView& v)
      : view(v), tiles([this](QPainter& painter, const QRectF& area) { paintScene(painter, area); }, kTileBudget) {}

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
  QGraphicsItem* itemAt(QPoint point) const {
    for (QGraphicsItem* item : view.items(point)) {
      if (item->type() == RelationDecorItem::Type) continue;
      if (!item->acceptedMouseButtons()) continue;
      return item;
    }
    return nullptr;
  }

  PersonItem* personItem(const std::string& id) const {
    const auto it = persons.find(id);
    return it == persons.end() ? nullptr : it->second;
  }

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

  void bury(QGraphicsItem* item) {
    tiles.invalidate(item->sceneBoundingRect() | item->mapRectToScene(item->childrenBoundingRect()));
    item->hide();
    buried.push_back(item);
  }

  void updateNodes() {
    std::unordered_set<std::string> personIds, unionIds;
    for (const doc::Node& node : content.nodes) {
      const bool dimmed = content.dimmed.contains(node.id);
      if (doc::isPerson(node)) {
        if (!personIds.insert(node.id).second) continue;
        PersonItem*& item = persons[node.id];
        if (!item) {
          item = new PersonItem(node.id);
          item->onFocus = [this](PersonItem& focused) { personFocused(focused); };
          scene.addItem(item);
        }
        item->show(node, lookOf(node));
        if (!(gesture == Gesture::Dragging && pressed == item)) item->setPos(positionOf(node));
        fade(*item, dimmed ? kDimmedPerson : 1);
        const auto label = content.labels.find(node.id);
        item->accessibleLabel = label == content.labels.end() ? QString() : label->second;
      } else if (doc::isUnion(node)) {
        if (!unionIds.insert(node.id).second) continue;
        UnionItem*& item = unions[node.id];
        if (!item) {
          item = new UnionItem(node.id);
          scene.addItem(item);
        }
        item->setPos(positionOf(node));
        // A dimmed union point is out of reach of the pointer.
        item->setAcceptedMouseButtons(dimmed ? Qt::NoButton : Qt::LeftButton);
      }
    }
    removeMissing(persons, personIds);
    removeMissing(unions, unionIds);
  }

  void updateFrames() {
    std::unordered_set<std::string> ids;
    for (const clinical::HouseholdFrame& frame : content.frames) {
      if (!ids.insert(frame.id).second) continue;
      FrameItem*& item = frames[frame.id];
      if (!item) {
        item = new FrameItem;
        scene.addItem(item);
      }
      item->show(frame, content.selectedFrameId == frame.id);
      item->setToolTip(text("foyer.gererAria"));
      fade(*item, content.dimmed.contains(frame.id) ? kDimmedOther : 1);
      item->setAcceptedMouseButtons(content.dimmed.contains(frame.id) ? Qt::NoButton : Qt::LeftButton);
    }
    removeMissing(frames, ids);
  }

  void updateLines(bool force) {
    std::vector<doc::Node> nodes;
    nodes.reserve(content.nodes.size());
    for (const doc::Node& node : content.nodes) {
      if (isShown(node)) nodes.push_back(node);
    }
    if (force || !lines || content.edges != lineEdges || !sameForLines(nodes, lineNodes)) {
      lines.reset();
      lineNodes = std::move(nodes);
      lineEdges = content.edges;
      lines = std::make_unique<notation::LineDrawing>(lineNodes, lineEdges, /*namesOnTwoLines=*/true);
      std::unordered_set<std::string> ids;
      for (std::size_t i : lines->paintingOrder()) {
        if (std::optional<notation::LinePiece> piece = lines->piece(i); piece && ids.insert(piece->edgeId).second)
          showPiece(*piece);
      }
      removeMissing(relations, ids);
    }
    for (auto& [id, item] : relations) {
      item->setSelected(content.selectedEdgeId == id);
      item->setDimmed(content.dimmed.contains(id));
      item->setFlag(QGraphicsItem::ItemIsFocusable, !content.unfocusableEdges.contains(id));
      const auto label = content.labels.find(id);
      item->accessibleLabel = label == content.labels.end() ? QString() : label->second;
    }
  }

  void showPiece(const notation::LinePiece& piece) {
    RelationItem*& item = relations[piece.edgeId];
    if (!item) {
      auto* decor = new RelationDecorItem;
      item = new RelationItem(piece.edgeId, decor);
      scene.addItem(decor);
      scene.addItem(item);
    }
    item->show(piece);
  }

  // The lines touching a node follow it; nothing else is redrawn.
  void followNode(const std::string& id, QPointF position) {
    if (!lines || !lines->moveNode(id, {position.x(), position.y()})) return;
    for (std::size_t i : lines->edgesTouching(id)) {
      if (std::optional<notation::LinePiece> piece = lines->piece(i)) {
        if (const auto it = relations.find(piece->edgeId); it != relations.end()) it->second->show(*piece);
      }
    }
  }

  // Lines whose own data changed (a label, a quality, a type that keeps
  // them where they were) are drawn again alone. The decoration pass read
  // the lines' kinds, ends and marks only: when one of those changed, every
  // line is laid out again.
  void patchLines(const std::vector<std::size_t>& changed) {
    std::vector<std::size_t> indexes;
    for (std::size_t i : changed) {
      const doc::Edge& edge = content.edges[i];
      const std::optional<std::size_t> index = lines ? lines->edgeIndex(edge.id) : std::nullopt;
      if (!index || !samePlace(lineEdges[*index], edge)) {
        updateLines(false);
        return;
      }
      indexes.push_back(*index);
    }
    for (std::size_t k = 0; k < changed.size(); ++k) {
      lineEdges[indexes[k]].data = content.edges[changed[k]].data;
      const auto item = relations.find(lineEdges[indexes[k]].id);
      std::optional<notation::LinePiece> piece = lines->piece(indexes[k]);
      if (!piece || item == relations.end()) {
        // It starts or stops drawing anything.
        updateLines(true);
        return;
      }
      item->second->show(*piece);
    }
  }

  // What the decoration of the lines reads in one of them.
  static bool samePlace(const doc::Edge& a, const doc::Edge& b) {
    return a.id == b.id && a.source == b.source && a.target == b.target && a.sourceHandle == b.sourceHandle &&
           a.targetHandle == b.targetHandle && notation::lineKind(a) == notation::lineKind(b) &&
           (doc::structuralTypeOf(a.data) == doc::structural::kJumeauxMono) ==
               (doc::structuralTypeOf(b.data) == doc::structural::kJumeauxMono) &&
           layout::hasMark(a, "consanguineous") == layout::hasMark(b, "consanguineous");
  }

  // --- viewport --------------------------------------------------------

  QRectF contentBounds() const {
    QRectF bounds;
    for (const auto& [id, item] : persons) bounds = bounds.united(item->mapRectToScene(item->wholeBox()));
    for (const auto& [id, item] : frames) bounds = bounds.united(item->mapRectToScene(item->boundingRect()));
    return bounds;
  }

  // Room to pan well past the content in every direction.
  void updateSceneRect() {
    const QRectF bounds = contentBounds();
    const double room = kPanRoom * std::max(view.viewport()->width(), view.viewport()->height()) / CanvasView::kMinZoom;
    const QRectF core = bounds.isNull() ? QRectF(0, 0, 1, 1) : bounds;
    view.setSceneRect(core.adjusted(-room, -room, room, room));
  }

  QPointF centre() const { return view.mapToScene(view.viewport()->rect().center()); }

  static double clampZoom(double zoom) { return std::clamp(zoom, CanvasView::kMinZoom, CanvasView::kMaxZoom); }

  // The zoom changed about a viewport point, which keeps the scene point under it.
  void zoomAbout(double zoom, QPointF anchor) {
    zoom = clampZoom(zoom);
    const QPointF scenePoint = view.viewportTransform().inverted().map(anchor);
    view.setTransform(QTransform::fromScale(zoom, zoom));
    const QPointF moved = view.viewportTransform().map(scenePoint) - anchor;
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() +
                                         static_cast<int>(std::lround(moved.x())));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + static_cast<int>(std::lround(moved.y())));
    viewChanged();
  }

  bool fitting = false;

  void place(QPointF sceneCentre, double zoom) {
    zoom = clampZoom(zoom);
    view.setTransform(QTransform::fromScale(zoom, zoom));
    view.centerOn(sceneCentre);
    viewChanged();
  }

  void viewChanged() {
    placeNameField();
    if (!fitting) autoFit = false;
    Q_EMIT view.viewportChanged();
  }

  // --- painting ------------------------------------------------------

  // The view is painted from tiles when its pixels fall on the tiles' grid:
  // a plain scale, a whole scroll offset and a whole pixel ratio.
  bool tiled() const {
    if (!paintCache) return false;
    const QTransform t = view.viewportTransform();
    const double ratio = view.viewport()->devicePixelRatio();
    return t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0 &&
           std::abs(t.dx() - std::round(t.dx())) < 1e-6 && std::abs(t.dy() - std::round(t.dy())) < 1e-6 &&
           ratio == std::round(ratio);
  }

  // The viewport's top-left corner in canvas pixels (the scene times the zoom).
  QPoint origin() const {
    const QTransform t = view.viewportTransform();
    return {-static_cast<int>(std::lround(t.dx())), -static_cast<int>(std::lround(t.dy()))};
  }

  QRect visibleCanvas() const { return view.viewport()->rect().translated(origin()); }

  // The tiles follow the view's zoom; returns whether it changed.
  bool followZoom() {
    const double zoom = view.viewportTransform().m11();
    const double ratio = view.viewport()->devicePixelRatio();
    if (zoom == tiles.zoom() && ratio == tiles.pixelRatio()) return false;
    tiles.setScale(zoom, ratio, shown, true);
    return true;
  }

  // What the viewport shows, painted as the view would paint it: the
  // background, then the items from the bottom up.
  void paintScene(QPainter& painter, const QRectF& area) {
    const QTransform base = painter.worldTransform();
    painter.setRenderHints(view.renderHints());
    view.drawBackground(&painter, area);
    QStyleOptionGraphicsItem option;
    for (QGraphicsItem* item : scene.items(area, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
      const double opacity = item->effectiveOpacity();
      if (opacity < 0.001) continue;
      painter.save();
      painter.setWorldTransform(item->sceneTransform() * base);
      painter.setOpacity(opacity);
      option.exposedRect = item->boundingRect();
      item->paint(&painter, &option, nullptr);
      painter.restore();
    }
  }

  void paintAhead(int milliseconds) {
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

  void paintLater() {
    if (paintCache && !ahead.isActive()) ahead.start(0);
  }

  // --- pointer ---------------------------------------------------------

  void endGesture() {
    gesture = Gesture::None;
    pressed = nullptr;
  }

  void click(QGraphicsItem* item) {
    if (!item) {
      Q_EMIT view.backgroundClicked();
      return;
    }
    if (locked) return;
    if (auto* person = itemOf<PersonItem>(item)) {
      Q_EMIT view.personClicked(person->id());
    } else if (auto* union_ = itemOf<UnionItem>(item)) {
      Q_EMIT view.unionClicked(union_->id());
    } else if (auto* relation = itemOf<RelationItem>(item)) {
      Q_EMIT view.edgeClicked(relation->id());
    } else if (auto* frame = itemOf<FrameItem>(item)) {
      Q_EMIT view.frameClicked(frame->frame().label);
    }
  }

  bool draggable(QGraphicsItem* item) const {
    const PersonItem* person = itemOf<PersonItem>(item);
    return person && !locked && person->node().draggable.value_or(true);
  }

  void dragTo(QPoint point) {
    auto* person = itemOf<PersonItem>(pressed);
    const QPointF delta = view.mapToScene(point) - view.mapToScene(pressPoint);
    const QPointF position = pressedStart + delta;
    person->setPos(position);
    followNode(person->id(), position);
    if (namingId == person->id()) placeNameField();
    Q_EMIT view.nodeMoved(person->id(), position, true);
  }

  // --- keyboard --------------------------------------------------------

  void personFocused(PersonItem& item) {
    view.setAccessibleDescription(item.eventsLabel().isEmpty() ? item.accessibleLabel
                                                               : item.accessibleLabel + QStringLiteral(". ") +
                                                                     item.eventsLabel());
    QAccessibleEvent event(&view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }

  std::optional<std::string> neighbour(const PersonItem& from, Direction direction) const {
    std::vector<PlacedPerson> placed;
    placed.reserve(persons.size());
    // In the order of the lists, so that ties are settled the same way each time.
    for (const doc::Node& node : content.nodes) {
      const PersonItem* item = personItem(node.id);
      if (item) placed.push_back({node.id, item->x(), item->y()});
    }
    return neighbourPerson(placed, from.id(), direction);
  }

  // --- inline first name ------------------------------------------------

  // Whether the person's name gives way to the field. A naming that ended
  // (committed or cancelled) does not open again before the lists have
  // let it go.
  bool naming(const std::string& personId) const {
    return content.editingPersonId == personId && finishedNaming != personId;
  }

  void updateNameField() {
    const std::string wanted = content.editingPersonId.value_or("");
    PersonItem* item = naming(wanted) ? personItem(wanted) : nullptr;
    if (!item) {
      hideNameField();
      return;
    }
    if (namingId == wanted && nameField->isVisible()) {
      placeNameField();
      return;
    }
    namingId = wanted;
    escaping = false;
    showLimited(nameField, QString::fromStdString(doc::textOf(doc::identityOf(item->node()).firstName)));
    placeNameField();
    nameField->show();
    nameField->raise();
    focusRetries = 0;
    takeFieldFocus();
  }

  // The field takes the focus and selects its text, trying again on the next
  // frames while something else still holds the focus.
  void takeFieldFocus() {
    if (namingId.empty() || !nameField->isVisible()) return;
    nameField->setFocus(Qt::OtherFocusReason);
    nameField->selectAll();
    if (!nameField->hasFocus() && ++focusRetries < 20) {
      QTimer::singleShot(16, nameField, [this] { takeFieldFocus(); });
    }
  }

  void hideNameField() {
    namingId.clear();
    if (nameField->isVisible()) nameField->hide();
  }

  // Over the name, 4 below the symbol, scaled with the view.
  void placeNameField() {
    if (namingId.empty()) return;
    PersonItem* item = personItem(namingId);
    if (!item) return;
    const double zoom = view.transform().m11();
    // Scaled with the view, but never smaller than a field one can read and
    // type in: a large family fitted to the window has the zoom at 0.5.
    QFont font = nameField->font();
    font.setPixelSize(std::max(kNameFieldLeastText, static_cast<int>(std::lround(11 * zoom))));
    font.setWeight(QFont::DemiBold);
    nameField->setFont(font);
    const QSize size(std::max(kNameFieldLeastWidth, static_cast<int>(std::lround(76 * zoom))),
                     std::max(nameField->fontMetrics().height() + 4, static_cast<int>(std::lround(18 * zoom))));
    nameField->resize(size);
    const QPoint centre = view.mapFromScene(item->mapToScene(QPointF(30, 64)));
    const QPoint topLeft = view.viewport()->mapTo(&view, centre) - QPoint(size.width() / 2, 0);
    nameField->move(topLeft);
  }

  void commitName() {
    if (namingId.empty() || escaping) return;
    const std::string id = namingId;
    const QString text = nameField->text();
    endNaming(id);
    Q_EMIT view.nameCommitted(id, text);
  }

  void cancelName() {
    if (namingId.empty()) return;
    const std::string id = namingId;
    escaping = true;
    endNaming(id);
    escaping = false;
    Q_EMIT view.nameCancelled(id);
  }

  void endNaming(const std::string& id) {
    finishedNaming = id;
    hideNameField();
    if (PersonItem* item = personItem(id)) item->show(item->node(), lookOf(item->node()));
  }

  PersonLook lookOf(const doc::Node& node) const {
    const auto marks = content.marks.find(node.id);
    return {content.selectedPersonId == node.id, content.eventsVisible, naming(node.id),
            marks == content.marks.end() ? std::vector<clinical::Mark>{} : marks->second};
  }

  // --- controls --------------------------------------------------------

  void buildControls() {
    controls = floatingBar(&view, "canvasControls", Qt::Vertical);
    controls->show();
    QLayout* layout = controls->layout();
    const auto button = [&](const QIcon& icon, const char* object, std::function<void()> action) {
      auto* b = new QToolButton(controls);
      b->setObjectName(QString::fromLatin1(object));
      b->setIcon(icon);
      b->setIconSize(QSize(16, 16));
      b->setFocusPolicy(Qt::TabFocus);
      QObject::connect(b, &QToolButton::clicked, &view, std::move(action));
      layout->addWidget(b);
      return b;
    };
    QToolButton* in = button(drawnIcon([](QPainter& p) {
                               p.drawLine(QPointF(3, 8), QPointF(13, 8));
                               p.drawLine(QPointF(8, 3), QPointF(8, 13));
                             }),
                             "zoomIn", [this] { view.zoomIn(); });
    QToolButton* out = button(drawnIcon([](QPainter& p) { p.drawLine(QPointF(3, 8), QPointF(13, 8)); }), "zoomOut",
                              [this] { view.zoomOut(); });
    QToolButton* fit =
        button(drawnIcon([](QPainter& p) {
                 // Four corners of a frame.
                 for (const auto& [x, y, dx, dy] : {std::tuple{2.5, 2.5, 1, 1}, std::tuple{13.5, 2.5, -1, 1},
                                                    std::tuple{2.5, 13.5, 1, -1}, std::tuple{13.5, 13.5, -1, -1}}) {
                   p.drawPolyline(QPolygonF({QPointF(x, y + 4 * dy), QPointF(x, y), QPointF(x + 4 * dx, y)}));
                 }
               }),
               "fitView", [this] { view.fitView(); });
    lockButton = button(pictogramIcon(Pictogram::Lock, QColor(palette::kInk)), "lock",
                        [this] { view.setLocked(lockButton->isChecked()); });
    lockButton->setCheckable(true);
    texts = std::make_unique<TextBindings>();
    texts->bind([this, in, out, fit] {
      controls->setAccessibleName(text("canevas.controles.aria"));
      const auto name = [](QToolButton* b, const char* key) {
        b->setToolTip(text(key));
        b->setAccessibleName(text(key));
      };
      name(in, "canevas.controles.zoomAvant");
      name(out, "canevas.controles.zoomArriere");
      name(fit, "canevas.controles.ajuster");
      name(lockButton, locked ? "canevas.controles.deverrouiller" : "canevas.controles.verrouiller");
      // The drawn texts follow the language too.
      if (language != i18n::currentLanguage()) rebuild();
    });
  }

  void placeControls() {
    controls->adjustSize();
    const QRect area = view.viewport()->geometry();
    controls->move(area.left() + 12, area.bottom() - controls->height() - 12);
    controls->raise();
  }

  void rebuild() {
    CanvasContent again = content;
    view.setContent(std::move(again));
  }
};

namespace {

// Escape cancels the inline first name; leaving the field commits it, unless
// the field is going away itself.
class NameFieldKeys : public QObject {
 public:
  NameFieldKeys(QWidget* field, std::function<void()> cancel, std::function<void()> commit)
      : QObject(field), field_(field), cancel_(std::move(cancel)), commit_(std::move(commit)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape) {
        cancel_();
        return true;
      }
      // Taken here: a line edit lets Enter go on to its parent, and the
      // canvas would then select the person that has the keyboard focus.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        commit_();
        return true;
      }
    }
    if (event->type() == QEvent::FocusOut && field_->isVisible()) commit_();
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* field_;
  std::function<void()> cancel_;
  std::function<void()> commit_;
};

}  // namespace

void CanvasView::commitTyping() { impl_->commitName(); }

CanvasView::CanvasView(QWidget* parent) : QGraphicsView(parent), impl_(std::make_unique<Impl>(*this)) {
  Impl& d = *impl_;
  d.language = i18n::currentLanguage();
  setScene(&d.scene);
  d.scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::AnchorViewCenter);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setDragMode(QGraphicsView::NoDrag);
  setCacheMode(QGraphicsView::CacheNone);

  d.ahead.setSingleShot(true);
  connect(&d.ahead, &QTimer::timeout, this, [&d] { d.paintAhead(kAheadMilliseconds); });
  // What changed on the canvas, as scene areas: only those parts of the
  // tiles are painted again.
  connect(&d.scene, &QGraphicsScene::changed, this, [&d](const QList<QRectF>& areas) {
    for (const QRectF& area : areas) d.tiles.invalidate(area);
    for (QGraphicsItem* item : d.buried) delete item;
    d.buried.clear();
    d.paintLater();
  });

  d.animation.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&d.animation, &QVariantAnimation::valueChanged, this, [&d](const QVariant& value) {
    const double t = value.toDouble();
    const double zoom = d.animationFromZoom + (d.animationToZoom - d.animationFromZoom) * t;
    d.place(d.animationFromCentre + (d.animationToCentre - d.animationFromCentre) * t, zoom);
  });

  d.nameField = new QLineEdit(this);
  d.nameField->hide();
  d.nameField->setAlignment(Qt::AlignCenter);
  d.nameField->setObjectName(QStringLiteral("inlineFirstName"));
  limitLength(d.nameField, exchange::limits::kIdentityField);
  setTourAnchor(d.nameField, "saisie-prenom");
  d.nameField->installEventFilter(new NameFieldKeys(
      d.nameField, [&d] { d.cancelName(); }, [&d] { d.commitName(); }));

  d.buildControls();
  d.texts->bind([&d] {
    d.nameField->setPlaceholderText(text("noeud.prenom"));
    d.nameField->setAccessibleName(text("noeud.prenomAria"));
  });
}

CanvasView::~CanvasView() {
  // A first name being typed is dropped: the field loses its focus as the
  // window goes, and no signal may leave a view being destroyed.
  impl_->namingId.clear();
  impl_->animation.stop();
  impl_->buried.clear();
  impl_->scene.clear();
}

void CanvasView::setContent(CanvasContent content) {
  Impl& d = *impl_;
  const bool languageChanged = d.language != i18n::currentLanguage();
  if (languageChanged) {
    d.language = i18n::currentLanguage();
    // Every text drawn in the items follows the language.
    for (auto& [id, item] : d.persons) item->invalidate();
  }
  d.content = std::move(content);
  if (d.content.editingPersonId != d.finishedNaming) d.finishedNaming.clear();
  d.updateFrames();
  d.updateNodes();
  d.updateLines(languageChanged);
  d.updateSceneRect();
  d.updateNameField();
  if (!d.fitted && !d.persons.empty()) {
    d.fitted = true;
    fitView();
  }
}

const CanvasContent& CanvasView::content() const { return impl_->content; }

void CanvasView::patchContent(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                              const std::unordered_map<std::string, QString>& labels, const Patch& patch,
                              CanvasContent state) {
  Impl& d = *impl_;
  // The patched lines' copies, in the canvas's own list.
  std::vector<std::size_t> patchedLines;
  if (!patch.lines.empty()) {
    std::unordered_map<std::string_view, const doc::Edge*> shown;
    for (const doc::Edge& edge : edges) {
      if (patch.lines.contains(edge.id)) shown.emplace(edge.id, &edge);
    }
    for (std::size_t i = 0; i < d.content.edges.size(); ++i) {
      const auto it = shown.find(d.content.edges[i].id);
      if (it == shown.end()) continue;
      d.content.edges[i] = *it->second;
      patchedLines.push_back(i);
    }
  }
  if (d.language != i18n::currentLanguage() || state.eventsVisible != d.content.eventsVisible ||
      state.dimmed != d.content.dimmed) {
    // Not a patch after all: every item follows.
    state.nodes = nodes;
    state.edges = d.content.edges;
    state.labels = d.content.labels;
    for (const auto& [id, label] : labels) state.labels[id] = label;
    setContent(std::move(state));
    return;
  }
  // The persons whose picture may change: the patched ones, and those that
  // gain or lose the selection or the naming field.
  std::unordered_set<std::string> touched = patch.persons;
  for (const auto* id : {&d.content.selectedPersonId, &state.selectedPersonId, &d.content.editingPersonId,
                         &state.editingPersonId}) {
    if (*id) touched.insert(**id);
  }
  const std::optional<std::string> oldEdge = d.content.selectedEdgeId;
  d.content.selectedPersonId = std::move(state.selectedPersonId);
  d.content.selectedEdgeId = std::move(state.selectedEdgeId);
  d.content.editingPersonId = std::move(state.editingPersonId);
  if (d.content.editingPersonId != d.finishedNaming) d.finishedNaming.clear();
  if (patch.frames || state.selectedFrameId != d.content.selectedFrameId) {
    d.content.frames = std::move(state.frames);
    d.content.selectedFrameId = std::move(state.selectedFrameId);
    d.updateFrames();
  }

  // The analysis dots follow the patched persons.
  d.content.marks = std::move(state.marks);

  std::unordered_map<std::string_view, const doc::Node*> shownNodes;
  if (!patch.persons.empty()) {
    shownNodes.reserve(nodes.size());
    for (const doc::Node& node : nodes) shownNodes.emplace(node.id, &node);
  }
  bool outlines = false;
  bool boxes = false;
  for (doc::Node& node : d.content.nodes) {
    if (!touched.contains(node.id)) continue;
    if (patch.persons.contains(node.id)) {
      const auto found = shownNodes.find(node.id);
      if (found == shownNodes.end()) continue;
      const doc::Node& shown = *found->second;
      if (!sameForLines(node, shown)) outlines = true;
      node = shown;
      if (const auto label = labels.find(node.id); label != labels.end()) d.content.labels[node.id] = label->second;
    }
    PersonItem* item = d.personItem(node.id);
    if (!item) continue;
    const QRectF before = item->wholeBox();
    item->show(node, d.lookOf(node));
    boxes = boxes || item->wholeBox() != before;
    const auto label = d.content.labels.find(node.id);
    item->accessibleLabel = label == d.content.labels.end() ? QString() : label->second;
  }
  if (outlines) d.updateLines(false);
  else if (!patchedLines.empty()) d.patchLines(patchedLines);
  for (const std::string& id : patch.lineLabels) {
    const auto label = labels.find(id);
    if (label == labels.end()) continue;
    d.content.labels[id] = label->second;
    if (const auto it = d.relations.find(id); it != d.relations.end()) it->second->accessibleLabel = label->second;
  }
  if (oldEdge != d.content.selectedEdgeId) {
    for (const std::optional<std::string>* id : {&oldEdge, &std::as_const(d.content.selectedEdgeId)}) {
      if (!*id) continue;
      if (const auto it = d.relations.find(**id); it != d.relations.end())
        it->second->setSelected(d.content.selectedEdgeId == **id);
    }
  }
  if (boxes) d.updateSceneRect();
  d.updateNameField();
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

void CanvasView::setLocked(bool locked) {
  Impl& d = *impl_;
  d.locked = locked;
  d.lockButton->setChecked(locked);
  d.texts->refresh();
  if (locked && d.gesture != Impl::Gesture::None) d.endGesture();
}

bool CanvasView::locked() const { return impl_->locked; }

QRect CanvasView::personBoxInViewport(const std::string& personId) const {
  const PersonItem* item = impl_->personItem(personId);
  if (!item) return {};
  return mapFromScene(item->mapRectToScene(PersonItem::symbolBox())).boundingRect();
}

QRect CanvasView::personRectInViewport(const std::string& personId) const {
  const PersonItem* item = impl_->personItem(personId);
  if (!item) return {};
  return mapFromScene(item->mapRectToScene(item->wholeBox())).boundingRect();
}

bool CanvasView::coversOtherSymbol(const QRect& viewportRect, const std::string& except) const {
  for (QGraphicsItem* item : items(viewportRect, Qt::IntersectsItemBoundingRect)) {
    const auto* person = Impl::itemOf<PersonItem>(item);
    if (!person || person->id() == except) continue;
    if (mapFromScene(person->mapRectToScene(PersonItem::symbolBox())).boundingRect().intersects(viewportRect))
      return true;
  }
  return false;
}

std::optional<QPointF> CanvasView::personCentre(const std::string& personId) const {
  const PersonItem* item = impl_->personItem(personId);
  if (!item) return std::nullopt;
  return item->mapRectToScene(item->wholeBox()).center();
}

void CanvasView::focusPerson(const std::string& personId) {
  PersonItem* item = impl_->personItem(personId);
  if (!item) return;
  setFocus(Qt::OtherFocusReason);
  item->setFocus(Qt::OtherFocusReason);
}

void CanvasView::moveFocusToPerson(const std::string& personId) {
  // While a halo button or a menu has the keyboard, the scene keeps the item
  // to give it back to: setFocus replaces that one without taking anything.
  PersonItem* item = impl_->personItem(personId);
  if (item && impl_->scene.focusItem() != item) item->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> CanvasView::focusedPersonId() const {
  const auto* item = Impl::itemOf<PersonItem>(impl_->scene.focusItem());
  if (!item) return std::nullopt;
  return item->id();
}

clinical::MeasuredSizes CanvasView::measuredSizes() const {
  clinical::MeasuredSizes sizes;
  for (const auto& [id, item] : impl_->persons) {
    const QRectF box = item->wholeBox();
    sizes[id] = {box.width(), box.height()};
  }
  return sizes;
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

void CanvasView::wheelEvent(QWheelEvent* event) {
  Impl& d = *impl_;
  event->accept();
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    const double steps = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0;
    d.zoomAbout(zoom() * std::pow(kZoomStep, steps), event->position());
    return;
  }
  if (d.locked) return;
  const QPoint delta = pixels.isNull() ? angle / 2 : pixels;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
  Impl& d = *impl_;
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  d.animation.stop();
  d.gesture = Impl::Gesture::Pressed;
  d.pressPoint = d.lastPoint = event->position().toPoint();
  d.pressed = d.itemAt(d.pressPoint);
  if (d.pressed) d.pressedStart = d.pressed->pos();
  setFocus(Qt::MouseFocusReason);
  // The keyboard goes to the person pressed; a press anywhere else takes it
  // from the person who had it, whose focus frame would stay drawn round a
  // person no longer selected.
  if (auto* person = Impl::itemOf<PersonItem>(d.pressed)) {
    person->setFocus(Qt::MouseFocusReason);
  } else if (scene()->focusItem()) {
    scene()->setFocusItem(nullptr);
  }
  event->accept();
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
  Impl& d = *impl_;
  const QPoint point = event->position().toPoint();
  const QPoint step = point - d.lastPoint;
  d.lastPoint = point;
  event->accept();
  if (d.gesture == Impl::Gesture::Pressed) {
    if ((point - d.pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
    if (d.locked) {
      d.gesture = Impl::Gesture::Consumed;
    } else if (d.draggable(d.pressed)) {
      d.gesture = Impl::Gesture::Dragging;
      Q_EMIT dragStarted(Impl::itemOf<PersonItem>(d.pressed)->id());
    } else if (!d.pressed) {
      d.gesture = Impl::Gesture::Panning;
    } else {
      d.gesture = Impl::Gesture::Consumed;
    }
  }
  if (d.gesture == Impl::Gesture::Dragging) {
    d.dragTo(point);
  } else if (d.gesture == Impl::Gesture::Panning) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - step.y());
  }
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
  Impl& d = *impl_;
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const Impl::Gesture gesture = d.gesture;
  QGraphicsItem* pressed = d.pressed;
  d.endGesture();
  if (gesture == Impl::Gesture::Dragging) {
    auto* person = Impl::itemOf<PersonItem>(pressed);
    Q_EMIT nodeMoved(person->id(), person->pos(), false);
  } else if (gesture == Impl::Gesture::Pressed) {
    d.click(pressed);
  }
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  Impl& d = *impl_;
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  QGraphicsItem* item = d.itemAt(event->position().toPoint());
  // The release that follows is not another click.
  d.gesture = Impl::Gesture::Consumed;
  d.pressed = nullptr;
  if (!item) {
    d.zoomAbout(zoom() * kZoomStep, event->position());
  } else if (auto* person = Impl::itemOf<PersonItem>(item); person && !d.locked) {
    Q_EMIT personDoubleClicked(person->id());
  }
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
  Impl& d = *impl_;
  QGraphicsItem* focus = d.scene.focusItem();
  auto* person = Impl::itemOf<PersonItem>(focus);
  const auto direction = [&]() -> std::optional<Direction> {
    switch (event->key()) {
      case Qt::Key_Left:
        return Direction::kLeft;
      case Qt::Key_Right:
        return Direction::kRight;
      case Qt::Key_Up:
        return Direction::kUp;
      case Qt::Key_Down:
        return Direction::kDown;
      default:
        return std::nullopt;
    }
  }();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (person && direction && plain) {
    event->accept();
    if (std::optional<std::string> next = d.neighbour(*person, *direction)) {
      focusPerson(*next);
      if (PersonItem* item = d.personItem(*next)) ensureVisible(item, 40, 40);
      Q_EMIT personFocused(*next);
    }
    return;
  }
  const bool activate =
      event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (activate && plain && person) {
    event->accept();
    Q_EMIT personActivated(person->id());
    return;
  }
  if (activate && plain && Impl::itemOf<RelationItem>(focus)) {
    event->accept();
    Q_EMIT edgeClicked(Impl::itemOf<RelationItem>(focus)->id());
    return;
  }
  // The canvas's own keys (scrolling, deleting) are off: the dossier view
  // handles the rest.
  event->ignore();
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
