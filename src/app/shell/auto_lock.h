#pragma once

// Locks the vault after a spell without activity. Activity is any mouse,
// key, wheel or touch event anywhere in the program; every 15 seconds the
// time since the last one is compared with the delay, so the lock comes
// between the delay and 15 seconds after it.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "core/base/iso_time.h"

namespace geno::app {

inline constexpr int kAutoLockCheckMs = 15'000;
inline constexpr double kDefaultAutoLockMinutes = 15;

// Minutes × 60,000 for a finite number above 0; otherwise 0, which means
// never.
std::int64_t autoLockDelayMs(double minutes);

class AutoLockWatcher : public QObject {
  Q_OBJECT

 public:
  explicit AutoLockWatcher(Clock clock = systemNow, QObject* parent = nullptr);
  ~AutoLockWatcher() override;

  // Arms the watcher afresh from now, or disarms it when not enabled or the
  // delay means never. Calling it with the same values changes nothing.
  void drive(bool enabled, double minutes, std::function<void()> action);
  bool armed() const { return delayMs_ > 0; }
  // One periodic comparison (the timer calls it; tests too).
  void check();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void disarm();

  Clock clock_;
  QTimer timer_;
  std::function<void()> action_;
  std::int64_t delayMs_ = 0;
  bool enabled_ = false;
  double minutes_ = -1;
  TimePoint lastActivity_;
};

}  // namespace geno::app
