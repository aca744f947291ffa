#include "app/kit/input_rules.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace geno::app {
namespace {

// A control whose value the wheel would change: the widget itself, or the
// box whose text field it is.
QWidget* valueBox(QWidget* widget) {
  const auto isValueBox = [](QWidget* candidate) {
    return qobject_cast<QComboBox*>(candidate) || qobject_cast<QAbstractSpinBox*>(candidate) ||
           (qobject_cast<QAbstractSlider*>(candidate) && !qobject_cast<QScrollBar*>(candidate));
  };
  if (!widget) return nullptr;
  if (isValueBox(widget)) return widget;
  QWidget* parent = widget->parentWidget();
  if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))) return parent;
  return nullptr;
}

bool usable(const QWidget* widget, const QWidget* window) {
  return widget && widget->window() == window && widget->isVisible() && widget->isEnabled() &&
         widget->focusPolicy() != Qt::NoFocus;
}

class InputRules : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::Polish:
        // A value box would otherwise take the focus from the wheel, and the
        // wheel with it.
        if (valueBox(widget) == widget && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
          widget->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
      case QEvent::Wheel:
        return passWheelOn(widget, static_cast<QWheelEvent*>(event));
      case QEvent::KeyPress:
        return pressOnEnter(widget, static_cast<QKeyEvent*>(event));
      case QEvent::FocusOut:
        noteFocusOut(widget, static_cast<QFocusEvent*>(event));
        return false;
      case QEvent::FocusIn:
        return focusIn(widget, static_cast<QFocusEvent*>(event));
      case QEvent::WindowActivate:
        noteActivation(widget);
        return false;
      default:
        return false;
    }
  }

 private:
  // The wheel over an unfocused value box scrolls the page that holds it.
  bool passWheelOn(QWidget* widget, QWheelEvent* wheel) {
    QWidget* box = valueBox(widget);
    if (!box || box->hasFocus()) return false;
    for (QWidget* ancestor = box->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(ancestor);
      if (!area) continue;
      QWidget* viewport = area->viewport();
      const QPointF position = widget->mapTo(viewport, wheel->position());
      QWheelEvent passed(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                         wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         wheel->pointingDevice());
      QCoreApplication::sendEvent(viewport, &passed);
      break;
    }
    wheel->accept();
    return true;
  }

  // Enter on a focused button presses it, as Space does. Buttons in a dialog
  // already take it through their default role; on the screens (vault
  // setup, home, dossier view, panels) Enter would otherwise do nothing.
  static bool pressOnEnter(QWidget* widget, const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    if (!widget->hasFocus() || !widget->isEnabled() || qobject_cast<QDialog*>(widget->window())) return false;
    auto* push = qobject_cast<QPushButton*>(widget);
    if (!push && !qobject_cast<QToolButton*>(widget)) return false;
    if (push && (push->autoDefault() || push->isDefault())) return false;
    static_cast<QAbstractButton*>(widget)->animateClick();
    return true;
  }

  // Qt hands the focus on, as if by Tab, when the focused control is hidden
  // or disabled: that is the only Tab move whose source cannot be used.
  void noteFocusOut(QWidget* widget, QFocusEvent* event) {
    handingOn_ = isTabMove(event) && (!widget->isVisible() || !widget->isEnabled());
    // The hand-over follows at once, if at all.
    if (handingOn_) QMetaObject::invokeMethod(this, [this] { handingOn_ = false; }, Qt::QueuedConnection);
  }

  static bool isTabMove(const QFocusEvent* event) {
    return event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  }

  // A window that comes forward with no control to give the focus back to
  // gives it to its first control (the header's « Verrouiller »): it gets
  // none instead, until the user clicks or presses Tab.
  void noteActivation(QWidget* window) {
    if (!window->isWindow()) return;
    const QWidget* focus = window->focusWidget();
    pickingFirst_ = !(focus && focus->isVisible()) ? window : nullptr;
    if (pickingFirst_) QMetaObject::invokeMethod(this, [this] { pickingFirst_ = nullptr; }, Qt::QueuedConnection);
  }

  bool focusIn(QWidget* widget, QFocusEvent* event) {
    if (event->reason() == Qt::ActiveWindowFocusReason && pickingFirst_ && pickingFirst_ == widget->window()) {
      pickingFirst_ = nullptr;
      widget->clearFocus();
      return true;
    }
    if (std::exchange(handingOn_, false) && isTabMove(event)) {
      const QWidget* window = widget->window();
      const auto earlier = std::find_if(history_.rbegin(), history_.rend(), [&](const QPointer<QWidget>& candidate) {
        return candidate != widget && usable(candidate, window);
      });
      if (earlier != history_.rend()) {
        (*earlier)->setFocus(Qt::OtherFocusReason);
      } else {
        widget->clearFocus();
      }
      return true;  // the control it was handed to never takes it
    }
    remember(widget);
    return false;
  }

  void remember(QWidget* widget) {
    auto last = std::find(history_.begin(), history_.end(), widget);
    if (last == history_.end()) last = history_.begin();
    std::rotate(last, last + 1, history_.end());
    history_.back() = widget;
  }

  bool handingOn_ = false;
  QPointer<QWidget> pickingFirst_;
  std::array<QPointer<QWidget>, 8> history_;  // focused controls, the latest last
};

}  // namespace

void installInputRules(QApplication& application) {
  static QPointer<InputRules> installed;
  if (installed && installed->parent() == &application) return;
  installed = new InputRules(&application);
  application.installEventFilter(installed);
}

}  // namespace geno::app
