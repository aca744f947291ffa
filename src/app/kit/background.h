#pragma once

// Slow work off the interface thread. Key derivation takes a large fraction
// of a second; a screen hands it to `Background::run` with what to do with
// the outcome, shows its busy state meanwhile, and gets the outcome back on
// the interface thread, unless the screen has gone by then.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace geno::app {

// The result of some work, or the message of what it threw.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;
  bool failed() const { return !value.has_value(); }
};

class Background {
 public:
  Background() = default;
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  // Waits for the work still running: it may use objects that die after us.
  ~Background() { joinAll(); }

  template <typename Work, typename Done>
  void run(QObject* context, Work work, Done done) {
    using T = std::invoke_result_t<Work>;
    QPointer<QObject> guard(context);
    std::shared_ptr<Pending> pending = pending_;
    ++*pending;
    std::lock_guard lock(mutex_);
    threads_.emplace_back([pending, guard, work = std::move(work), done = std::move(done)]() mutable {
      Outcome<T> outcome = capture<T>(work);
      QMetaObject::invokeMethod(
          qApp,
          [pending, guard, done = std::move(done), outcome = std::move(outcome)]() mutable {
            --*pending;
            if (guard) done(std::move(outcome));
          },
          Qt::QueuedConnection);
    });
  }

  // Runs the work off the interface thread and waits for it while the
  // interface keeps processing events; rethrows what the work threw. For
  // flows written as straight-line code (the restore of a backup).
  template <typename Work>
  static std::invoke_result_t<Work> wait(Work work);

  // Whether some work has not delivered its outcome yet (tests wait on it).
  bool busy() const { return *pending_ > 0; }

  void joinAll() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
  }

 private:
  template <typename T, typename Work>
  static Outcome<T> capture(Work& work) {
    Outcome<T> outcome;
    try {
      outcome.value.emplace(work());
    } catch (const std::exception& e) {
      outcome.error = e.what();
    } catch (...) {
      outcome.error = "?";
    }
    return outcome;
  }

  // Shared with the deliveries still queued, which may run after we are gone.
  using Pending = std::atomic<int>;
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>(0);
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

void waitWhileProcessingEvents(const std::function<bool()>& done);

template <typename Work>
std::invoke_result_t<Work> Background::wait(Work work) {
  using T = std::invoke_result_t<Work>;
  std::optional<T> value;
  std::exception_ptr error;
  std::atomic<bool> finished = false;
  std::thread thread([&] {
    try {
      value.emplace(work());
    } catch (...) {
      error = std::current_exception();
    }
    finished = true;
  });
  waitWhileProcessingEvents([&] { return finished.load(); });
  thread.join();
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

}  // namespace geno::app
