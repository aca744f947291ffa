#pragma once

// The user guide: a contents column (two chapters that fold, their
// sections), a start page with a card per chapter, and a reading pane with
// the section's position, title, text, its « À savoir » box and the button
// that plays the section on screen. Escape, the close button, a press beside
// it and « Commencer » close it; it forgets the section once closed.

#include <functional>
#include <string>
#include <vector>

#include "app/kit/dialogs.h"
#include "app/kit/texts.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace geno::app {

class CollapsibleSection;

struct GuideActions {
  // « Voir un exemple » (home screen only: absent, no button).
  std::function<void()> seeExample;
  // « Un exemple, pas à pas » for a section key (absent, no button).
  std::function<void(const std::string& section)> startTour;
};

class GuideDialog : public ModalDialog {
  Q_OBJECT

 public:
  GuideDialog(GuideActions actions, QWidget* parent);

  // -1: the start page; else the index among the twelve sections.
  int current() const { return current_; }
  void showSection(int index);
  void showStart();

 private:
  QWidget* buildContents();
  QWidget* buildStart();
  QWidget* buildReading();
  void refresh();

  GuideActions actions_;
  int current_ = -1;
  std::vector<CollapsibleSection*> chapters_;
  std::vector<QPushButton*> sectionButtons_;
  QStackedWidget* pages_ = nullptr;
  QLabel* position_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* body_ = nullptr;
  QLabel* tip_ = nullptr;
  QPushButton* tour_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* example_ = nullptr;
  TextBindings texts_;
};

// Opens the guide over `parent` (deleted once closed); `closed` runs when it
// closes, whichever way.
GuideDialog* openGuide(QWidget* parent, GuideActions actions, std::function<void()> closed = {});

}  // namespace geno::app
