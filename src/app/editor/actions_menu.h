#pragma once

// The « ⋯ » button that ends the dossier view's top bar, and the menu of
// everything that changes the page's presentation or takes the dossier out
// of the editor. The button stays highlighted while the presentation is
// changed (a mode other than "Noms affichés", or the event letters hidden),
// so that it shows even with the menu closed.
//
// Choosing an entry closes the menu, gives the focus back to the button,
// then runs the entry: an entry that opens a dialog returns the focus to
// the button when the dialog closes.

#include <QToolButton>

#include <functional>
#include <string>

class QMenu;

namespace geno::app::editor {

struct ActionsMenuOperations {
  std::function<void()> reorganise;
  std::function<void()> linkHalfSiblings;
  std::function<void()> toggleEvents;
  std::function<void(const std::string& mode)> setAnonymity;
  std::function<void()> exportBackup;
  std::function<void()> duplicate;
  std::function<void()> importFile;
  std::function<void()> exportImage;
  std::function<void()> exportSvg;  // the standalone SVG, for reports
  std::function<void()> openEvents;
  std::function<void()> openPrint;
  // What the menu shows of the current presentation.
  std::function<bool()> eventsVisible;
  std::function<std::string()> anonymityMode;
};

class ActionsButton : public QToolButton {
  Q_OBJECT

 public:
  ActionsButton(ActionsMenuOperations operations, QWidget* parent);

  QMenu* menu() const { return menu_; }
  // Opens the menu under the button's right edge, kept inside the window,
  // its first entry active.
  void openMenu();
  // Recomputes the highlight and the texts.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillMenu();
  void run(const std::function<void()>& operation);

  ActionsMenuOperations operations_;
  QMenu* menu_ = nullptr;
};

}  // namespace geno::app::editor
