#pragma once

// The household panel, opened by a click on a frame's tag: how many persons
// live under that roof, the household's name (every keystroke relabels all
// the members; a burst of typing is one undo step; the name of another
// household merges the two; an empty name dissolves the frame), the members
// with a button to take each one out, and the button that dissolves the
// whole household. It closes by itself once nobody is left in it.

#include <QString>

#include "app/kit/dossier_panel.h"
#include "app/kit/texts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace geno::app::panels {

class HouseholdPanel : public DossierPanel {
  Q_OBJECT

 public:
  HouseholdPanel(PanelHost& view, QWidget* parent);
  void refresh() override;

  QLineEdit* nameField() const { return name_; }

 private:
  TextBindings texts_;
  QLabel* count_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* renameHelp_ = nullptr;
  QLabel* membersHeading_ = nullptr;
  QWidget* members_ = nullptr;
  QVBoxLayout* membersLayout_ = nullptr;
  QPushButton* dissolve_ = nullptr;
  QLabel* dissolveHelp_ = nullptr;
  QString shownMembers_;
};

}  // namespace geno::app::panels
