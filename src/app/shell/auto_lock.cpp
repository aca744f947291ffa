/*
 * Measures idle time with an event filter on the whole application and a periodic timer. The
 * filter notes when the last input came, and check compares that moment with the delay and runs
 * the action once it is reached. A delayMs_ above 0 is the mark that the filter is installed and
 * the timer runs.
 */
#include "app/shell/auto_lock.h"

#include <QCoreApplication>
#include <QEvent>

#include <cmath>

namespace geno::app {

std::int64_t autoLockDelayMs(double minutes) {
  if (!std::isfinite(minutes) || minutes <= 0) return 0;
  // 0.5 minutes gives 30,000 ms. The fraction of a millisecond is cut off, so a tiny positive
  // value can also end as 0, never.
  return static_cast<std::int64_t>(minutes * 60'000);
}

AutoLockWatcher::AutoLockWatcher(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
  timer_.setInterval(kAutoLockCheckMs);
  connect(&timer_, &QTimer::timeout, this, &AutoLockWatcher::check);
}

AutoLockWatcher::~AutoLockWatcher() { disarm(); }

void AutoLockWatcher::drive(bool enabled, double minutes, std::function<void()> action) {
  // The action is replaced even when the values are unchanged, so the newest one runs without the
  // idle time starting again.
  action_ = std::move(action);
  if (enabled == enabled_ && minutes == minutes_) return;
  enabled_ = enabled;
  minutes_ = minutes;
  disarm();
  const std::int64_t delay = autoLockDelayMs(minutes);
  if (!enabled || delay == 0) return;
  delayMs_ = delay;
  lastActivity_ = clock_();
  QCoreApplication::instance()->installEventFilter(this);
  timer_.start();
}

void AutoLockWatcher::disarm() {
  // At program end the application object may be gone before the watcher, hence the test of
  // instance().
  if (delayMs_ > 0 && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  timer_.stop();
  delayMs_ = 0;
}

void AutoLockWatcher::check() {
  if (delayMs_ <= 0) return;
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - lastActivity_).count();
  if (idle < delayMs_) return;
  // The action drives the watcher again (locked: disarmed); forget the
  // current arming first so that a re-arm with the same values counts.
  enabled_ = false;
  disarm();
  if (action_) action_();
}

bool AutoLockWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      lastActivity_ = clock_();
      break;
    default:
      break;
  }
  // The base filter returns false, so the input noted here still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

}  // namespace geno::app
