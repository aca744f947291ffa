#include "app/guidance/tour_overlay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/guidance/guidance_parts.h"
#include "app/guidance/guide_content.h"
#include "app/kit/dialogs.h"
#include "app/kit/theme.h"
#include "app/kit/tour_zones.h"

namespace geno::app {

namespace {

constexpr int kFrameOutset = 6;
constexpr int kFrameRadius = 12;
constexpr int kBubbleWidth = 340;
constexpr int kMargin = 12;
constexpr int kRoomBelow = 190;
constexpr int kBottomGap = 24;
constexpr int kTickMs = 60;  // often enough to follow a sliding panel

QString anchorOf(const QObject* object) { return object->property("visite").toString(); }

// The part of `widget` its ancestors leave visible: a sheet that scrolls
// is framed where it shows, not down to its hidden end.
QRect visiblePart(const QWidget* widget, QRect rect) {
  if (widget->isWindow()) return rect;
  for (const QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
    rect &= QRect(-widget->mapTo(at, QPoint(0, 0)), at->size());
    if (at->isWindow()) break;
  }
  return rect;
}

// A menu entry that carries a tour anchor: menus hold actions, not widgets.
QAction* anchoredAction(const QMenu* menu, const QString& anchor) {
  for (QAction* action : menu->actions()) {
    if (action->isVisible() && anchorOf(action) == anchor) return action;
  }
  return nullptr;
}

}  // namespace

TourOverlay::TourOverlay(QWidget* host, Callbacks callbacks)
    : QWidget(host), host_(host), callbacks_(std::move(callbacks)) {
  setObjectName("visite-voile");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();

  // The bubble is the veil's sibling: the veil lets every press through, and
  // so would its children.
  bubble_ = new QFrame(host);
  bubble_->setObjectName("visite-bulle");
  setRole(bubble_, Role::Card);
  bubble_->setAccessibleName(text("visite.bouton"));
  auto* layout = new QVBoxLayout(bubble_);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->setSpacing(8);
  position_ = guidance::namedLabel(bubble_, Role::Small, "visite-etape");
  text_ = guidance::namedLabel(bubble_, Role::Body, "visite-texte");
  hint_ = guidance::namedLabel(bubble_, Role::Muted, "visite-attente");
  auto* buttons = new QHBoxLayout;
  quit_ = guidance::namedButton(bubble_, Role::Link, "visite-quitter");
  next_ = guidance::namedButton(bubble_, Role::Primary, "visite-suivant");
  buttons->addWidget(quit_);
  buttons->addStretch(1);
  buttons->addWidget(next_);
  layout->addWidget(position_);
  layout->addWidget(text_);
  layout->addWidget(hint_);
  layout->addLayout(buttons);
  bubble_->hide();

  connect(quit_, &QPushButton::clicked, this, [this] { callbacks_.quit(); });
  connect(next_, &QPushButton::clicked, this, [this] {
    if (!section_) return;
    const int next = index_ + 1;
    callbacks_.step(next < static_cast<int>(section_->steps.size()) ? std::optional<int>(next) : std::nullopt);
  });

  ticker_ = new QTimer(this);
  ticker_->setInterval(kTickMs);
  connect(ticker_, &QTimer::timeout, this, &TourOverlay::track);
  host_->installEventFilter(this);
  texts_.bind([this] { refreshBubble(); });
}

TourOverlay::~TourOverlay() {
  qApp->removeEventFilter(this);
  delete bubble_;
}

QWidget* TourOverlay::bubble() const { return bubble_; }

void TourOverlay::showStep(const std::string& section, int index) {
  const GuideSection* found = section.empty() ? nullptr : guideSection(section);
  if (found && (index < 0 || index >= static_cast<int>(found->steps.size()))) found = nullptr;
  const bool wasActive = section_ != nullptr;
  section_ = found;
  index_ = index;
  advancing_ = false;
  scrolledIn_ = false;
  if (!section_) {
    ticker_->stop();
    qApp->removeEventFilter(this);
    highlight_.reset();
    hide();
    bubble_->hide();
    return;
  }
  // Presses are looked at before any handler of the screen: a control that
  // closes itself on the press must still count.
  if (!wasActive) qApp->installEventFilter(this);
  setGeometry(host_->rect());
  show();
  raise();
  bubble_->show();
  bubble_->raise();
  ticker_->start();
  highlight_.reset();
  track();
  refreshBubble();
  announce(text_, Announcement::Status);
}

TourOverlay::Search TourOverlay::findTarget() const {
  Search search;
  const QString target = QString::fromStdString(section_->steps[index_].target);
  std::optional<QRect>& found = search.rect;
  const QWidget* window = host_->window();
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const QString anchor = anchorOf(widget);
    auto* menu = qobject_cast<QMenu*>(widget);
    if (anchor.isEmpty() && !menu && !tourZonesOf(widget)) continue;
    if (!widget->isVisible() || widget->size().isEmpty()) continue;
    if (anchor == QStringLiteral("canevas")) search.canvasShown = true;
    if (found) continue;
    std::optional<QRect> local;
    if (anchor == target) {
      local = widget->rect();
    } else if (QAction* action = menu ? anchoredAction(menu, target) : nullptr) {
      local = menu->actionGeometry(action);
    } else if (const TourZones* zones = tourZonesOf(widget)) {
      local = (*zones)(target);
    }
    if (local) {
      const QRect shown = visiblePart(widget, *local);
      if (shown != *local && anchor == target) search.partlyHidden = widget;
      local = shown;
    }
    // Through global coordinates: a menu is a window of its own.
    if (local && !local->isEmpty()) {
      found = QRect(host_->mapFromGlobal(widget->mapToGlobal(local->topLeft())), local->size());
      // A menu hides whatever lies under it, the bubble included.
      if (widget->isWindow() && widget != window) {
        search.cover = QRect(host_->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size());
      }
    }
  }
  return search;
}

void TourOverlay::track() {
  if (!section_) return;
  if (geometry() != host_->rect()) setGeometry(host_->rect());
  Search search = findTarget();
  // A landmark scrolled out of its panel is brought into view, once a step:
  // after that the user scrolls as they like.
  if (search.partlyHidden && !scrolledIn_) {
    scrolledIn_ = true;
    for (QWidget* at = search.partlyHidden->parentWidget(); at; at = at->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(at)) {
        // A landmark taller than the area (the print preview's sheet) is
        // shown from its top: Qt would centre it, halfway down the sheet.
        const QWidget* target = search.partlyHidden;
        if (area->widget() && (target->height() > area->viewport()->height() ||
                               target->width() > area->viewport()->width())) {
          const QPoint topLeft = target->mapTo(area->widget(), QPoint(0, 0));
          area->ensureVisible(topLeft.x(), topLeft.y(), 0, 0);
        } else {
          area->ensureWidgetVisible(search.partlyHidden, 0, 0);
        }
        search = findTarget();
        break;
      }
    }
  }
  const bool hintChanged = search.canvasShown != canvasShown_ || search.rect.has_value() != highlight_.has_value();
  canvasShown_ = search.canvasShown;
  cover_ = search.cover;
  // A rectangle that moves by less than a pixel stays as it is.
  if (search.rect != highlight_) {
    highlight_ = search.rect;
    update();
  }
  if (hintChanged) refreshBubble();
  placeBubble();
  raise();
  bubble_->raise();
}

void TourOverlay::refreshBubble() {
  quit_->setText(text("visite.quitter"));
  if (!section_) return;
  const int total = static_cast<int>(section_->steps.size());
  const TourStep& step = section_->steps[index_];
  position_->setText(text("visite.etape", {{"n", index_ + 1}, {"total", total}}));
  text_->setText(text("visite." + section_->key() + "." + step.key));
  if (highlight_) {
    hint_->hide();
  } else {
    if (!section_->onHome && !canvasShown_) {
      hint_->setText(text("visite.attente.dossier"));
    } else if (section_->onHome && canvasShown_) {
      hint_->setText(text("visite.attente.accueil"));
    } else {
      hint_->setText(text("visite.attente"));
    }
    hint_->show();
  }
  next_->setVisible(!step.action);
  next_->setText(index_ == total - 1 ? text("visite.terminer") : text("visite.suivant"));
  placeBubble();
}

void TourOverlay::placeBubble() {
  const QRect area = host_->rect();
  const int width = std::min(kBubbleWidth, area.width() - 2 * kMargin);
  bubble_->setFixedWidth(std::max(width, 120));
  bubble_->adjustSize();
  const QSize size = bubble_->size();
  const auto inside = [&](QPoint at) {
    at.setX(std::clamp(at.x(), kMargin, std::max(kMargin, area.width() - kMargin - size.width())));
    at.setY(std::clamp(at.y(), kMargin, std::max(kMargin, area.height() - kMargin - size.height())));
    return QRect(at, size);
  };
  const QRect atBottom = inside({(area.width() - size.width()) / 2, area.height() - kBottomGap - size.height()});
  if (!highlight_) {
    bubble_->move(atBottom.topLeft());
    return;
  }
  // Under the target when there is room, else above it.
  const QRect target = *highlight_;
  const int below = target.bottom() + 1 + kMargin;
  const int y = area.height() - below > kRoomBelow ? below : target.top() - kRoomBelow;
  QRect place = inside({target.center().x() - size.width() / 2, y});
  // The bubble never hides what it points at: beside it when it would,
  // else at the bottom (a target as large as the screen).
  const QRect keepClear = cover_.isEmpty() ? target.adjusted(-kFrameOutset, -kFrameOutset, kFrameOutset, kFrameOutset)
                                           : cover_.united(target);
  if (place.intersects(keepClear)) {
    const int middle = target.center().y() - size.height() / 2;
    const QRect left = inside({keepClear.left() - kMargin - size.width(), middle});
    const QRect right = inside({keepClear.right() + 1 + kMargin, middle});
    if (!left.intersects(keepClear)) {
      place = left;
    } else if (!right.intersects(keepClear)) {
      place = right;
    } else {
      place = atBottom;
    }
  }
  bubble_->move(place.topLeft());
}

bool TourOverlay::carriesTarget(QObject* object, const QPoint& globalPos) const {
  const QString target = QString::fromStdString(section_->steps[index_].target);
  // A press on a control that cannot act yet (a button waiting for the
  // dossier) does nothing, so it does not count either.
  for (QObject* at = object; at; at = at->parent()) {
    if (anchorOf(at) == target) return !at->isWidgetType() || static_cast<QWidget*>(at)->isEnabled();
    if (auto* menu = qobject_cast<QMenu*>(at)) {
      const QAction* action = menu->actionAt(menu->mapFromGlobal(globalPos));
      if (action && anchorOf(action) == target) return action->isEnabled();
    }
    if (auto* widget = qobject_cast<QWidget*>(at)) {
      if (const TourZones* zones = tourZonesOf(widget)) {
        const std::optional<QRect> rect = (*zones)(target);
        if (rect && rect->contains(widget->mapFromGlobal(globalPos))) return true;
      }
    }
  }
  return false;
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize && section_) {
    setGeometry(host_->rect());
    placeBubble();
    return false;
  }
  if (!section_) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == host_->window() && !ModalDialog::shown()) {
    callbacks_.quit();
    return true;
  }
  const TourStep& step = section_->steps[index_];
  if (step.action && !advancing_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (carriesTarget(watched, mouse->globalPosition().toPoint())) {
      // Moves on once the click has been handled by the control itself.
      advancing_ = true;
      const int next = index_ + 1;
      const bool last = next >= static_cast<int>(section_->steps.size());
      QTimer::singleShot(0, this, [this, next, last, section = section_] {
        if (section_ != section || !advancing_) return;
        callbacks_.step(last ? std::nullopt : std::optional<int>(next));
      });
    }
  }
  return false;
}

void TourOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath veil;
  veil.addRect(QRectF(rect()));
  QColor accent(palette::kAccent);
  if (highlight_) {
    // Kept inside the window: a target at its edge keeps a whole frame.
    const QRectF frame = QRectF(highlight_->adjusted(-kFrameOutset, -kFrameOutset, kFrameOutset, kFrameOutset) &
                                rect().adjusted(2, 2, -2, -2));
    QPainterPath hole;
    hole.addRoundedRect(frame, kFrameRadius, kFrameRadius);
    painter.fillPath(veil.subtracted(hole), QColor(15, 23, 42, 115));
    // A soft glow, then the frame itself.
    for (int i = 3; i >= 1; --i) {
      QColor glow = accent;
      glow.setAlpha(28 * (4 - i));
      painter.setPen(QPen(glow, 2 + 3 * i));
      painter.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
    }
    painter.setPen(QPen(accent, 2));
    painter.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
  }
  // Without a target the screen stays clear: the user has to reach the
  // place the bubble's hint names.
}

}  // namespace geno::app
