/*
 * Keeps two stacks of document snapshots: recording pushes onto the past, while undo and redo each
 * pop one stack and push the current document onto the other.
 */
#include "editing/history.h"

namespace geno::editing {

void UndoHistory::record(const doc::Document& current, const std::optional<std::string>& key, TimePoint now) {
  // Each merged change restarts the window: same-key changes at 0, 700 and 1400 ms make one step.
  if (key && lastKey_ == key && now - lastTime_ < kCoalescing) {
    lastTime_ = now;
    return;
  }
  lastKey_ = key;
  lastTime_ = now;
  past_.push_back(current);
  if (past_.size() > kLimit) past_.pop_front();
  future_.clear();
}

std::optional<doc::Document> UndoHistory::undo(const doc::Document& current) {
  if (past_.empty()) return std::nullopt;
  future_.push_back(current);
  doc::Document previous = std::move(past_.back());
  past_.pop_back();
  // Without this, typing on in the same field could merge into the undone step.
  lastKey_.reset();
  return previous;
}

std::optional<doc::Document> UndoHistory::redo(const doc::Document& current) {
  if (future_.empty()) return std::nullopt;
  past_.push_back(current);
  doc::Document next = std::move(future_.back());
  future_.pop_back();
  lastKey_.reset();
  return next;
}

}  // namespace geno::editing
