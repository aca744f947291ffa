#pragma once

// The screen of one open dossier: a header bar (back to the list, the
// dossier's title and age, the save badge, the actions) over the canvas, with
// the undo and redo buttons, the linking banner and the halo standing over
// it. It loads the dossier off the interface thread, hands every change of
// the editing state to the canvas, writes the dossier after every change and,
// with the backup folder ready, the backup file two seconds after the last
// one. Questions go through the shared confirmation dialog, refusals through
// an alert; tests replace both.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/kit/dossier_panel.h"
#include "app/kit/texts.h"
#include "app/output/image_export.h"
#include "core/exchange/export_check.h"
#include "editing/display_lists.h"
#include "editing/dossier_editor.h"

class QLabel;
class QTimer;
class QToolButton;
class QPushButton;

namespace geno::app {
class Session;
}

namespace geno::app::panels {
class TopBarTools;
}

namespace geno::app::editor {

class ActionsButton;
class CanvasView;
class StatusBadge;
class Halo;
class SaveQueue;

struct ViewDialogs {
  std::function<bool(QWidget* parent, const QString& question)> confirm;
  std::function<void(QWidget* parent, const QString& message)> alert;
};

class DossierView : public QWidget, public PanelHost {
  Q_OBJECT

 public:
  DossierView(Session& session, std::string dossierId, std::function<void()> back, QWidget* parent = nullptr,
              ViewDialogs dialogs = {});
  ~DossierView() override;

  bool loaded() const { return editor_ != nullptr; }
  editing::DossierEditor* editor() const override { return editor_.get(); }
  CanvasView* canvas() const { return canvas_; }
  Halo* halo() const { return halo_; }
  bool saveFailed() const { return saveFailed_; }
  const std::string& backupState() const { return backupState_; }
  QString title() const;

  // Applies the pending redraw, and with it the save, at once (they
  // otherwise wait for the event loop).
  void redrawNow();
  // The same, then waits for the store.
  void flush();
  // The same, and the pending backup file written now rather than two
  // seconds after the last change: before the vault drops its key (locking
  // by hand or automatically) or another dossier takes this one's place.
  // Closing the view (back to the list, quitting) does it too.
  void flushBeforeClosing();
  // Writes what is being typed (a field of a panel, the first name on the
  // canvas) as leaving it would: the view is about to go.
  void commitTyping();

  // The search, the layers and analysis buttons and the help button.
  panels::TopBarTools* topBar() const { return tools_; }
  // Selects the person and glides the view to it (the search's pick).
  void goToPerson(const std::string& personId) override;

  // The flows of the keyboard, the halo and the menus.
  void undo();
  void redo();
  void deleteSelection() override;
  void reorganise();
  void linkHalfSiblings();
  // "Exporter une sauvegarde": the genogram file through the save dialog;
  // once written, the dossier remembers the date.
  void exportBackup();
  // The print preview, the image and SVG exports and the events page, each
  // given the genogram as the canvas shows it.
  PrintInputs printInputs() const;
  void openPrintPreview();
  void exportImage(ImageFormat format);
  void openEventsPage();
  // "Dupliquer vers un nouveau dossier…": the dialog, the copy written, then
  // the copy opened in place of this dossier.
  void duplicate();
  // "Importer un dossier": a genogram file replaces the open genogram after
  // confirmation, as one undo step.
  void importDossier();
  ActionsButton* actionsButton() const { return actionsButton_; }
  StatusBadge* statusBadge() const { return badge_; }

  // The questions and alerts of the view (tests replace them).
  bool confirm(const QString& question) { return dialogs_.confirm(this, question); }
  void alert(const QString& message) { dialogs_.alert(this, message); }
  // Shows a refusal, if any, and redraws.
  void showResult(const editing::EditResult& result) override;

  // ---- side panels
  // The panel of that kind, once the dossier is loaded and if one is made.
  DossierPanel* overlayPanel(editing::OverlayPanel kind) const;
  DossierPanel* columnPanel(editing::ColumnPanel kind) const;
  // The canvas area: where overlays stand (the canvas narrows for columns).
  QWidget* canvasArea() const { return region_; }

 Q_SIGNALS:
  // The dossier has been read and drawn.
  void ready();
  // Another dossier (a copy just made) is to be opened in place of this one.
  void openDossierRequested(const QString& id);
  // The help button: the root opens the dossier's help over the view.
  void helpRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The patient as the canvas shows it (names anonymised or not), if any.
  const doc::Node* shownPatient() const;
  // The patient's name as shown, else the record's (never when names are
  // anonymised: the record's are not); empty when there is none.
  std::string shownName() const;
  // The title's name: the shown name, else the fallback text.
  std::string titleName() const;
  void buildHeader();
  void buildCanvasRegion();
  void load();
  void opened(std::unique_ptr<editing::DossierEditor> editor, bool laidOut);
  // A dossier that cannot be read: said in place of the genogram (which
  // dossier, what to do), the way back to the list at hand.
  void showOpeningFailure();
  void scheduleRefresh();
  void refresh();
  void save();
  // Checks that the current state makes a genogram file that can be read
  // back (blocked_ says why not), then, when `write` and the folder is
  // ready, writes the backup file. True when written. No widget is touched:
  // the destructor calls it.
  bool backUp(bool write = true);
  // The backup timer's end: backUp, then the badge follows.
  void writeBackup();
  // The backup the timer waits to write, written now (no widget touched).
  void writePendingBackup();
  // The badge's "show" action: the person or line whose field is too long.
  void showBreach();
  void placeOverlays();
  // Fits the top bar into the window's width.
  void fitHeader();
  void elideTitle();
  // Made in their own file, one line per panel module.
  void installPanels();
  void installOverlay(editing::OverlayPanel kind, DossierPanel* panel);
  void installColumn(editing::ColumnPanel kind, DossierPanel* panel);
  // Shows the panels the editor names, hides the others.
  void placePanels();
  // Pans the canvas, once per selection shown, so that the person or line
  // the overlay panel shows does not stand under it.
  void keepSelectionInSight();
  // A press outside the panels and the canvas closes the inspector, the
  // line selection and the household panel.
  void pressedOutside(QWidget* target);
  void retranslate();
  void quickAdd(std::string_view kind, const doc::RelativeFields& fields);
  void deletePerson();
  void deleteEdge();
  void personClicked(const std::string& id);
  bool handleKey(QKeyEvent* event);
  doc::DossierRecord recordToSave() const;
  // A failure the person is told of, kept in the error journal too.
  static void journalError(const std::string& message);

  Session& session_;
  std::string dossierId_;
  std::function<void()> back_;
  ViewDialogs dialogs_;
  TextBindings texts_;
  std::unique_ptr<editing::DossierEditor> editor_;
  std::unique_ptr<SaveQueue> saves_;
  editing::DisplayCache display_;

  QWidget* header_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  StatusBadge* badge_ = nullptr;
  ActionsButton* actionsButton_ = nullptr;
  panels::TopBarTools* tools_ = nullptr;
  // Household label as shown → as stored (the frames show the former).
  std::map<std::string, std::string> householdLabels_;
  QLabel* loading_ = nullptr;
  QString openingFailure_;  // shown in place of the genogram when it cannot be read
  QWidget* body_ = nullptr;  // the canvas area and the column beside it
  QWidget* region_ = nullptr;
  CanvasView* canvas_ = nullptr;
  Halo* halo_ = nullptr;
  QWidget* historyBar_ = nullptr;
  QToolButton* undoButton_ = nullptr;
  QToolButton* redoButton_ = nullptr;
  QWidget* banner_ = nullptr;
  QLabel* bannerText_ = nullptr;
  QPushButton* bannerCancel_ = nullptr;
  QTimer* backupTimer_ = nullptr;
  std::map<editing::OverlayPanel, DossierPanel*> overlays_;
  std::map<editing::ColumnPanel, DossierPanel*> columns_;
  editing::ShownPanels shown_;

  bool refreshPending_ = false;
  bool saveFailed_ = false;
  bool keyboardSelection_ = false;
  std::optional<std::string> reveal_;  // a new person to bring into view
  std::string inSightFor_;             // the selection last kept clear of the overlay
  std::uint64_t savedRevision_ = 0;
  std::string backupState_ = "off";
  // Why the dossier cannot make a file that reads back, when it cannot.
  std::optional<exchange::LimitBreach> blocked_;
};

// The factory the application root uses for an open dossier.
QWidget* makeDossierView(Session& session, const std::string& dossierId, std::function<void()> back, QWidget* parent);

}  // namespace geno::app::editor
