// What the person does on the canvas: clicks, drags and pans with the
// pointer, the wheel, the keys on a focused person, and the first name typed
// in place.

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "app/editor/canvas_view_impl.h"
#include "app/kit/text_limit.h"
#include "app/kit/texts.h"
#include "core/exchange/genogram_file.h"

namespace geno::app::editor {
namespace {

// The first-name field's least size on screen, in pixels.
constexpr int kNameFieldLeastWidth = 120;
constexpr int kNameFieldLeastText = 13;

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

void CanvasView::Impl::endGesture() {
  gesture = Gesture::None;
  pressed = nullptr;
}

void CanvasView::Impl::click(QGraphicsItem* item) {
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

bool CanvasView::Impl::draggable(QGraphicsItem* item) const {
  const PersonItem* person = itemOf<PersonItem>(item);
  return person && !locked && person->node().draggable.value_or(true);
}

void CanvasView::Impl::dragTo(QPoint point) {
  auto* person = itemOf<PersonItem>(pressed);
  const QPointF delta = view.mapToScene(point) - view.mapToScene(pressPoint);
  const QPointF position = pressedStart + delta;
  person->setPos(position);
  followNode(person->id(), position);
  if (namingId == person->id()) placeNameField();
  Q_EMIT view.nodeMoved(person->id(), position, true);
}

void CanvasView::Impl::personFocused(PersonItem& item) {
  view.setAccessibleDescription(item.eventsLabel().isEmpty() ? item.accessibleLabel
                                                             : item.accessibleLabel + QStringLiteral(". ") +
                                                                   item.eventsLabel());
  QAccessibleEvent event(&view, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

std::optional<std::string> CanvasView::Impl::neighbour(const PersonItem& from, Direction direction) const {
  std::vector<PlacedPerson> placed;
  placed.reserve(persons.size());
  // In the order of the lists, so that ties are settled the same way each time.
  for (const doc::Node& node : content.nodes) {
    const PersonItem* item = personItem(node.id);
    if (item) placed.push_back({node.id, item->x(), item->y()});
  }
  return neighbourPerson(placed, from.id(), direction);
}

// Whether the person's name gives way to the field. A naming that ended
// (committed or cancelled) does not open again before the lists have
// let it go.
bool CanvasView::Impl::naming(const std::string& personId) const {
  return content.editingPersonId == personId && finishedNaming != personId;
}

void CanvasView::Impl::updateNameField() {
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
void CanvasView::Impl::takeFieldFocus() {
  if (namingId.empty() || !nameField->isVisible()) return;
  nameField->setFocus(Qt::OtherFocusReason);
  nameField->selectAll();
  if (!nameField->hasFocus() && ++focusRetries < 20) {
    QTimer::singleShot(16, nameField, [this] { takeFieldFocus(); });
  }
}

void CanvasView::Impl::hideNameField() {
  namingId.clear();
  if (nameField->isVisible()) nameField->hide();
}

// Over the name, 4 below the symbol, scaled with the view.
void CanvasView::Impl::placeNameField() {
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

void CanvasView::Impl::commitName() {
  if (namingId.empty() || escaping) return;
  const std::string id = namingId;
  const QString text = nameField->text();
  endNaming(id);
  Q_EMIT view.nameCommitted(id, text);
}

void CanvasView::Impl::cancelName() {
  if (namingId.empty()) return;
  const std::string id = namingId;
  escaping = true;
  endNaming(id);
  escaping = false;
  Q_EMIT view.nameCancelled(id);
}

void CanvasView::Impl::endNaming(const std::string& id) {
  finishedNaming = id;
  hideNameField();
  if (PersonItem* item = personItem(id)) item->show(item->node(), lookOf(item->node()));
}


void CanvasView::Impl::setUpNameField() {
  nameField = new QLineEdit(&view);
  nameField->hide();
  nameField->setAlignment(Qt::AlignCenter);
  nameField->setObjectName(QStringLiteral("inlineFirstName"));
  limitLength(nameField, exchange::limits::kIdentityField);
  setTourAnchor(nameField, "saisie-prenom");
  nameField->installEventFilter(new NameFieldKeys(
      nameField, [this] { cancelName(); }, [this] { commitName(); }));
}

void CanvasView::commitTyping() { impl_->commitName(); }

void CanvasView::setLocked(bool locked) {
  Impl& d = *impl_;
  d.locked = locked;
  d.lockButton->setChecked(locked);
  d.texts->refresh();
  if (locked && d.gesture != Impl::Gesture::None) d.endGesture();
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

}  // namespace geno::app::editor
