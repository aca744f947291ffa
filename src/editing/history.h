#pragma once

// The undo history of the open dossier: whole snapshots of the document as
// it stood before each change. A burst of changes under one key (typing in
// one field) makes one step; any new step empties the redo side.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/base/iso_time.h"
#include "core/document/model.h"

namespace geno::editing {

class UndoHistory {
 public:
  static constexpr std::size_t kLimit = 100;
  static constexpr std::chrono::milliseconds kCoalescing{800};

  // Called before a change: keeps `current` as the step to go back to, unless
  // the change joins the previous one (same key, less than 800 ms later).
  void record(const doc::Document& current, const std::optional<std::string>& key, TimePoint now);
  // The document to show instead of `current`, or nothing when there is no
  // step to undo (redo).
  std::optional<doc::Document> undo(const doc::Document& current);
  std::optional<doc::Document> redo(const doc::Document& current);

  bool canUndo() const { return !past_.empty(); }
  bool canRedo() const { return !future_.empty(); }
  std::size_t pastSize() const { return past_.size(); }
  // The key of the last step recorded, until an undo or redo.
  const std::optional<std::string>& lastKey() const { return lastKey_; }

 private:
  std::deque<doc::Document> past_;
  std::vector<doc::Document> future_;
  std::optional<std::string> lastKey_;
  TimePoint lastTime_{};
};

}  // namespace geno::editing
