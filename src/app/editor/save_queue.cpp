/*
 * Writes dossier records on a worker thread, so that submit() does not wait for the store. Only
 * the newest waiting record is kept, and the mutex guards the state shared by callers and worker.
 */
#include "app/editor/save_queue.h"

#include <QCoreApplication>

#include "core/document/model_json.h"
#include "platform/store/dossier_store.h"

namespace geno::app::editor {

SaveQueue::SaveQueue(platform::DossierStore& store, QObject* context, Failure onFailure)
    : store_(store), context_(context), onFailure_(std::move(onFailure)), worker_([this] { run(); }) {}

// A record still waiting is written before the thread ends, because run() tests pending_ before it
// stops.
SaveQueue::~SaveQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void SaveQueue::submit(doc::DossierRecord record) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(record);
  }
  wake_.notify_all();
}

void SaveQueue::flush() {
  std::unique_lock lock(mutex_);
  // Both are needed: run() empties pending_ before the write begins.
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

void SaveQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, nothing left to write
    doc::DossierRecord record = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    // Released during the write, so submit() can leave a newer record meanwhile.
    lock.unlock();
    std::optional<std::string> failure;
    try {
      store_.saveDossier(doc::toJson(record));
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "erreur inconnue";
    }
    if (failure && context_) {
      // Checked again inside the queued call, as the context may be gone by then.
      QPointer<QObject> context = context_;
      Failure report = onFailure_;
      QMetaObject::invokeMethod(
          qApp, [context, report, message = *failure] { if (context) report(message); }, Qt::QueuedConnection);
    }
    lock.lock();
    writing_ = false;
    idle_.notify_all();
  }
}

}  // namespace geno::app::editor
