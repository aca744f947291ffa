#pragma once

// The save-status badge of the dossier view's top bar: a pill with a
// coloured dot and the label; a click opens a small panel under it with the
// detail and one full-width button that runs the badge's action (export a
// copy, or reauthorise the backup folder). A press outside the panel or
// Escape closes it.

#include <QToolButton>

#include <functional>

#include "platform/host/backup_badge.h"

class QFrame;
class QLabel;
class QPushButton;

namespace geno::app::editor {

class StatusBadge : public QToolButton {
  Q_OBJECT

 public:
  // `act` runs the action named by the badge ("export" or "reauthorise").
  StatusBadge(std::function<void(const std::string& action)> act, QWidget* parent);

  void setBadge(const platform::BackupBadge& badge);
  // Only the dot, when the top bar is short of room.
  void setCompact(bool compact);
  const platform::BackupBadge& badge() const { return badge_; }
  QFrame* panel() const { return panel_; }
  void openPanel();

 private:
  std::function<void(const std::string&)> act_;
  platform::BackupBadge badge_;
  QFrame* panel_ = nullptr;
  QLabel* panelTitle_ = nullptr;
  QLabel* panelDetail_ = nullptr;
  QPushButton* panelAction_ = nullptr;
};

}  // namespace geno::app::editor
