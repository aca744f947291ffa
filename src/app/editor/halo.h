#pragma once

// The halo: the buttons round the selected person on the canvas — parents
// and siblings above, a partner on the left, a link on the right, a child
// below, and the person's own actions (rename, gender, pin, record, delete)
// higher up. The toolbars stand at fixed screen distances from the symbol,
// whatever the zoom, and are siblings of the canvas, so that presses on
// them never pan, drag or deselect.
//
// Every entry that adds a relative asks the kinship guard first: a blocked
// entry is disabled with its reason; a question opens a menu of its options.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/texts.h"
#include "editing/dossier_editor.h"

class QMenu;
class QToolButton;
class QWidget;

namespace geno::app::editor {

class CanvasView;

// What the halo's buttons ask of the dossier view.
struct HaloActions {
  std::function<void(std::string_view kind, const doc::RelativeFields& fields)> quickAdd;
  std::function<void(editing::PendingLink link)> startLink;
  std::function<void()> rename;
  std::function<void()> cycleGender;
  std::function<void()> togglePin;
  std::function<void()> toggleLayer;
  std::function<void()> openRecord;
  std::function<void()> deletePerson;
  // The first name as the canvas shows it (anonymised when names are hidden).
  std::function<std::string(const std::string& personId)> shownFirstName;
};

class Halo : public QObject {
  Q_OBJECT

 public:
  // The toolbars are children of `host`, which must lie over the canvas.
  Halo(editing::DossierEditor& editor, CanvasView& canvas, QWidget* host, HaloActions actions);
  ~Halo() override;

  // Follows the selection, the document and the viewport.
  void refresh();
  // Gives the focus to the first button (a person selected with the keyboard).
  void focusFirstButton();
  // Closes an open menu or question; false when none was open.
  bool closeMenus();
  bool visible() const;

  // The entries of the parents menu, link menu and child/partner buttons, for
  // tests: the button or action with that text.
  QToolButton* button(const char* name) const;
  QMenu* openMenu() const { return menu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* makeButton(QWidget* bar, const char* name);
  void build();
  void retranslate();
  void place();
  void labelPartnerButton();
  void keepClear();
  void showParentsMenu();
  void showLinkMenu();
  void askRole(const std::string& quality);
  void addRelative(std::string_view kind, QToolButton* anchor, bool above);
  void popUp(QMenu* menu, QToolButton* anchor, bool above);
  doc::RelativeFields quickFields(std::string_view kind) const;

  editing::DossierEditor& editor_;
  CanvasView& canvas_;
  QPointer<QWidget> host_;
  HaloActions actions_;
  TextBindings texts_;

  QWidget* top_ = nullptr;      // "Parents / fratrie"
  QWidget* actionsBar_ = nullptr;
  QWidget* left_ = nullptr;     // partner
  QWidget* right_ = nullptr;    // link
  QWidget* bottom_ = nullptr;   // child
  QToolButton* parentsButton_ = nullptr;
  QToolButton* partnerButton_ = nullptr;
  QToolButton* linkButton_ = nullptr;
  QToolButton* childButton_ = nullptr;
  QToolButton* renameButton_ = nullptr;
  QToolButton* genderButton_ = nullptr;
  QToolButton* pinButton_ = nullptr;
  QToolButton* layerButton_ = nullptr;
  QToolButton* recordButton_ = nullptr;
  QToolButton* deleteButton_ = nullptr;
  QPointer<QMenu> menu_;
  // Whether the partner button, where it last stood, covered a neighbour.
  QRect compactCheckedAt_;
  double compactCheckedZoom_ = 0;
  std::string compactCheckedFor_;
  bool compactOverNeighbour_ = false;
};

}  // namespace geno::app::editor
