#pragma once

// Writes the open dossier to the store off the interface thread, in order,
// newest wins: while one write runs, only the latest record waits behind it,
// so a burst of edits costs at most two writes and typing never waits for
// the disk. A failed write is reported on the interface thread.

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "core/document/model.h"

namespace geno::platform {
class DossierStore;
}

namespace geno::app::editor {

class SaveQueue {
 public:
  using Failure = std::function<void(const std::string& message)>;
  // `onFailure` runs on the interface thread while `context` lives.
  SaveQueue(platform::DossierStore& store, QObject* context, Failure onFailure);
  // Finishes the writes already asked for: closing the view loses nothing.
  ~SaveQueue();

  // The record is turned into its stored form on the worker, too.
  void submit(doc::DossierRecord record);
  // Blocks until every submitted record is written (tests, closing).
  void flush();

 private:
  void run();

  platform::DossierStore& store_;
  QPointer<QObject> context_;
  Failure onFailure_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<doc::DossierRecord> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace geno::app::editor
