// What the dossier view does for a gesture on the canvas, the halo or a
// panel: a refusal said, a person picked while linking, undo and redo, a
// deletion asked first, the family laid out again; and the keyboard of the
// canvas and the view.

#include "app/editor/dossier_view.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/editor/canvas_view.h"
#include "app/editor/halo.h"
#include "app/kit/dialogs.h"
#include "app/output/events_page.h"
#include "app/output/print_preview.h"
#include "app/panels/search_field.h"
#include "app/panels/top_bar.h"
#include "core/document/graph.h"

namespace geno::app::editor {
namespace {

bool isTextInput(QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
      qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
    return true;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable();
  return false;
}

// Where a person picked in the search is shown.
constexpr double kGoToZoom = 1.1;
constexpr int kGoToMs = 400;

}  // namespace

void DossierView::showResult(const editing::EditResult& result) {
  if (result.alert) {
    qWarning("%s", result.alert->c_str());
    dialogs_.alert(this, QString::fromStdString(*result.alert));
  }
  scheduleRefresh();
}

void DossierView::quickAdd(std::string_view kind, const doc::RelativeFields& fields) {
  const editing::EditResult result = editor_->quickAdd(kind, fields);
  reveal_ = result.newPersonId;
  showResult(result);
}

void DossierView::personClicked(const std::string& id) {
  if (!editor_) return;
  if (editor_->linking()) {
    showResult(editor_->designate(id));
    return;
  }
  editor_->selectPerson(id);
  scheduleRefresh();
}

void DossierView::undo() {
  if (editor_) editor_->undo();
}

void DossierView::redo() {
  if (editor_) editor_->redo();
}

void DossierView::deletePerson() {
  const auto question = editor_->personDeletion();
  if (!question) return;
  if (!dialogs_.confirm(this, QString::fromStdString(question->text))) return;
  editor_->deleteSelectedPerson();
}

void DossierView::deleteEdge() {
  const auto question = editor_->edgeDeletion();
  if (!question) return;
  if (!dialogs_.confirm(this, QString::fromStdString(question->text))) return;
  editor_->deleteSelectedEdge();
}

void DossierView::deleteSelection() {
  if (!editor_) return;
  if (editor_->selectedPerson()) deletePerson();
  else if (editor_->selectedEdgeId()) deleteEdge();
}

void DossierView::reorganise() {
  if (editor_) editor_->reorganise();
}

// ---------------------------------------------------------------------------
// Keyboard

bool DossierView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == region_ && event->type() == QEvent::Resize) placeOverlays();
  if (watched == header_ && event->type() == QEvent::Resize) fitHeader();
  if (watched == titleLabel_ && event->type() == QEvent::Resize) elideTitle();
  if (event->type() == QEvent::MouseButtonPress && editor_ && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Once per press: only its delivery to the widget under the pointer
    // counts, not the copies passed on to the parents.
    const auto* press = static_cast<QMouseEvent*>(event);
    if (widget && widget->window() == window() && isAncestorOf(widget) && !ModalDialog::shown() &&
        !QApplication::activeModalWidget() && !OutputPage::holds(widget) &&
        window()->childAt(window()->mapFromGlobal(press->globalPosition().toPoint())) == widget)
      pressedOutside(widget);
  }
  if (event->type() == QEvent::KeyPress && editor_ && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window, and only once (the event travels up
    // the parents of the focused widget).
    // A dialog or a menu in front keeps its keys.
    if (widget && widget->window() == window() && widget == QApplication::focusWidget() &&
        !QApplication::activeModalWidget() && !ModalDialog::shown() && !QApplication::activePopupWidget() &&
        !OutputPage::holds(widget))
      return handleKey(static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

bool DossierView::handleKey(QKeyEvent* event) {
  QWidget* focus = QApplication::focusWidget();
  const bool inField = isTextInput(focus);
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Ctrl+F: to the search field, from anywhere in the view.
  if ((mods & Qt::ControlModifier) && event->key() == Qt::Key_F) {
    tools_->search()->setFocus(Qt::ShortcutFocusReason);
    tools_->search()->selectAll();
    return true;
  }
  // The search field's Escape closes its list first.
  if (event->key() == Qt::Key_Escape && focus == tools_->search() && tools_->search()->listShown()) return false;
  if ((mods & Qt::ControlModifier) && !inField) {
    if (event->key() == Qt::Key_Z) {
      if (mods & Qt::ShiftModifier) redo();
      else undo();
      return true;
    }
    if (event->key() == Qt::Key_Y) {
      redo();
      return true;
    }
  }
  if (event->key() == Qt::Key_Escape) {
    if (editor_->linking()) {
      editor_->endLink();
      scheduleRefresh();
      return true;
    }
    if (halo_->closeMenus()) return true;
    if (shown_.overlay == editing::OverlayPanel::Person) {
      overlayPanel(editing::OverlayPanel::Person)->commitPending();
      editor_->closeInspector();
      return true;
    }
    if (shown_.overlay == editing::OverlayPanel::Household) {
      editor_->closeHousehold();
      return true;
    }
    if (shown_.overlay == editing::OverlayPanel::Link) {
      // The line's panel goes with its selection, as on a press outside;
      // the keyboard goes back to the canvas.
      overlayPanel(editing::OverlayPanel::Link)->commitPending();
      editor_->clearSelection();
      refresh();
      canvas_->setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (shown_.column == editing::ColumnPanel::Layers) {
      editor_->setLayersOpen(false);
      return true;
    }
    if (shown_.column == editing::ColumnPanel::Analysis) {
      // First the isolated item, then the panel.
      if (!editor_->releaseIsolation()) editor_->setAnalysisOpen(false);
      return true;
    }
    if (editor_->selectedPersonId() && !inField) {
      const std::string id = *editor_->selectedPersonId();
      editor_->clearSelection();
      refresh();
      canvas_->focusPerson(id);
      return true;
    }
    return false;
  }
  const bool inCanvas = focus && (focus == canvas_ || canvas_->isAncestorOf(focus) || region_->isAncestorOf(focus));
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && inCanvas && !inField) {
    deleteSelection();
    return true;
  }
  return false;
}

void DossierView::goToPerson(const std::string& personId) {
  if (!editor_ || !doc::findNode(editor_->document().nodes, personId)) return;
  editor_->selectPerson(personId);
  refresh();
  if (const auto centre = canvas_->personCentre(personId)) canvas_->centreOn(*centre, kGoToZoom, kGoToMs);
}

}  // namespace geno::app::editor
