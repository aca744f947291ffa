// The dossier view's drawing and saving: each change of the editing state
// handed to the canvas, the title, the badge, the halo, the banner and the
// panels, in one pass after the event; then the dossier written and the
// backup file timed; the header fitted to the window.

#include "app/editor/dossier_view.h"

#include <QApplication>
#include <QLabel>

#include <utility>

#include "app/editor/actions_menu.h"
#include "app/editor/canvas_view.h"
#include "app/editor/halo.h"
#include "app/editor/save_queue.h"
#include "app/editor/status_badge.h"
#include "app/panels/top_bar.h"
#include "app/session/session.h"
#include "core/clinical/anonymise.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/exchange/genogram_file.h"
#include "editing/display_lists.h"
#include "editing/record_to_save.h"
#include "platform/host/backup_badge.h"

namespace geno::app::editor {
namespace {

// What the dossier's title keeps before the save badge gives up its words.
constexpr int kTitleRoom = 160;

}  // namespace

void DossierView::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(this, [this] {
    if (refreshPending_) refresh();
  }, Qt::QueuedConnection);
}

void DossierView::redrawNow() {
  if (refreshPending_ && editor_) refresh();
}

void DossierView::commitTyping() {
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
  if (canvas_) canvas_->commitTyping();
}

void DossierView::flush() {
  redrawNow();
  if (saves_) saves_->flush();
}

void DossierView::flushBeforeClosing() {
  flush();
  // The view is still shown (a lock, a quit that may be cancelled): the badge
  // follows what the backup now says, as it does when the wait ends by itself.
  if (!editor_ || !backupTimer_->isActive()) return;
  backupTimer_->stop();
  writeBackup();
}

void DossierView::writePendingBackup() {
  if (!editor_ || !backupTimer_->isActive()) return;
  backupTimer_->stop();
  backUp();
}

const doc::Node* DossierView::shownPatient() const {
  const std::vector<doc::Node>& shown = canvas_->content().nodes;
  const auto patient = std::find_if(shown.begin(), shown.end(),
                                    [](const doc::Node& n) { return doc::isPerson(n) && doc::isPatient(n); });
  return patient == shown.end() ? nullptr : &*patient;
}

std::string DossierView::shownName() const {
  const doc::Node* patient = shownPatient();
  std::string name = patient ? doc::fullName(doc::identityOf(*patient)) : std::string();
  if (!name.empty() || clinical::isActiveAnonymity(editor_->anonymityMode())) return name;
  return doc::fullName(doc::textOf(editor_->record().firstName), doc::textOf(editor_->record().lastName));
}

std::string DossierView::titleName() const {
  std::string name = shownName();
  if (!name.empty()) return name;
  return i18n::translate(clinical::isActiveAnonymity(editor_->anonymityMode()) ? "canevas.dossier.anonyme"
                                                                                  : "canevas.dossier.sansNom");
}

QString DossierView::title() const {
  if (!editor_) return {};
  QString title = QString::fromStdString(titleName());
  if (const doc::Node* patient = shownPatient()) {
    const doc::Identity& identity = doc::identityOf(*patient);
    if (auto age = doc::displayedAge(doc::textOf(identity.birthDate), doc::textOf(identity.deathDate),
                                     doc::textOf(identity.manualAge)))
      title += QStringLiteral(" · ") + text("accueil.dossiers.age", {{"age", *age}});
  }
  return title;
}

void DossierView::refresh() {
  refreshPending_ = false;
  if (!editor_) return;
  editing::DisplayOptions options;
  options.anonymityMode = editor_->anonymityMode();
  options.measured = canvas_->measuredSizes();
  options.hidden = editor_->hiddenNodes();
  // Typing in a person's record redraws that person (and the lines named
  // after it), typing in a line's fields that line, not the genogram.
  options.analysis = editor_->analysis();
  options.isolatedKey = editor_->isolatedItem();
  const editing::ChangeScope changes = editor_->takeChanges();
  const editing::DisplayChange change =
      display_.update(editor_->document(), options, changes.whole, changes.persons, changes.lines);
  const editing::DisplayLists& lists = display_.lists();
  CanvasContent content;
  content.frames = lists.frames;
  content.marks = lists.marks;
  content.dimmed = lists.dimmed;
  if (const auto& household = editor_->selectedHousehold()) {
    for (const auto& [shown, stored] : lists.householdLabels)
      if (stored == *household) content.selectedFrameId = std::string(clinical::kFrameIdPrefix) + shown;
  }
  householdLabels_ = lists.householdLabels;
  content.eventsVisible = editor_->eventsVisible();
  content.selectedPersonId = editor_->selectedPersonId();
  content.selectedEdgeId = editor_->selectedEdgeId();
  content.editingPersonId = editor_->renamingPersonId();
  if (change.whole) {
    content.nodes = lists.nodes;
    content.edges = lists.edges;
    for (const auto& [id, label] : lists.labels) content.labels.emplace(id, QString::fromStdString(label));
    content.unfocusableEdges = lists.unfocusableEdges;
    canvas_->setContent(std::move(content));
  } else {
    std::unordered_map<std::string, QString> labels;
    for (const auto* ids : {&change.persons, &change.lineLabels}) {
      for (const std::string& id : *ids) {
        if (const auto label = lists.labels.find(id); label != lists.labels.end())
          labels.emplace(id, QString::fromStdString(label->second));
      }
    }
    canvas_->patchContent(lists.nodes, lists.edges, labels, {change.persons, change.lines, change.lineLabels, change.frames},
                          std::move(content));
  }

  titleLabel_->setProperty("fullText", title());
  tools_->refresh();
  const std::string name = shownName();
  canvas_->setAccessibleName(name.empty() ? text("app.canevasAriaSansNom") : text("app.canevasAria", {{"nom", name}}));
  undoButton_->setEnabled(editor_->history().canUndo());
  redoButton_->setEnabled(editor_->history().canRedo());

  // The save badge.
  const std::optional<TimePoint> lastExport =
      editor_->record().lastExportAt ? parseIsoUtc(*editor_->record().lastExportAt) : std::nullopt;
  const bool reminder = platform::exportReminderDue(editor_->document().nodes.size(), lastExport, session_.now());
  const platform::BackupBadge state =
      platform::badgeFor(saveFailed_, backupState_, reminder, lastExport.has_value(), platform::kExportReminderDays,
                         blocked_ ? std::optional<std::string>(blocked_->message) : std::nullopt,
                         blocked_ && (blocked_->nodeId || blocked_->edgeId));
  badge_->setBadge(state);
  actionsButton_->refresh();
  fitHeader();

  // The linking banner.
  if (const auto& link = editor_->linking()) {
    const bool refused = editor_->linkingMessage().has_value();
    bannerText_->setText(refused ? QString::fromStdString(*editor_->linkingMessage()).toHtmlEscaped()
                                 : richText(i18n::translate("app.relier", {{"nom", link->label}})));
    banner_->setStyleSheet(QStringLiteral("#linkBanner { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                          "QLabel { color: %3; }")
                               .arg(refused ? palette::kWarningSoft : palette::kSurface,
                                    refused ? palette::kWarningBorder : palette::kBorder,
                                    refused ? palette::kWarning : palette::kInk));
    banner_->show();
  } else {
    banner_->hide();
  }
  if (reveal_) {
    // The new person may have been placed outside the view: bring it in,
    // so that its first name can be typed where it stands.
    const std::string id = std::exchange(reveal_, std::nullopt).value();
    const QRect shown = canvas_->personRectInViewport(id);
    const doc::Node* node = doc::findNode(editor_->document().nodes, id);
    if (node && !canvas_->viewport()->rect().contains(shown))
      canvas_->centreOn(QPointF(node->position.x + 30, node->position.y + 30), canvas_->zoom(), 300);
  }
  // The keyboard's place on the canvas follows the selected person (one just
  // added, or found by the search), so that the arrows go on from there and
  // the focus frame is not left round someone else.
  if (const auto& selected = editor_->selectedPersonId()) canvas_->moveFocusToPerson(*selected);
  placeOverlays();
  placePanels();
  halo_->refresh();
  if (keyboardSelection_ && editor_->selectedPersonId()) {
    keyboardSelection_ = false;
    halo_->focusFirstButton();
  }
  if (editor_->revision() != savedRevision_) save();
}

doc::DossierRecord DossierView::recordToSave() const { return editing::recordToSave(*editor_); }

void DossierView::save() {
  savedRevision_ = editor_->revision();
  saves_->submit(recordToSave());
  // The backup file follows two seconds after the last change; any change
  // meanwhile starts the wait again, so the text is made when it fires.
  // Without a backup folder the wait still ends in a check that the
  // dossier can be exported, so that the badge tells when it cannot.
  backupTimer_->start();
}

bool DossierView::backUp(bool write) {
  if (!editor_) return false;
  bool written = false;
  try {
    const doc::DossierRecord record = recordToSave();
    const exchange::ExportIdentity identity{record.firstName, record.lastName, record.birthDate};
    const std::string text = exchange::buildExportText(dossierId_, identity, editor_->document(), session_.now());
    const std::string sealed = session_.vault().sealExport(text);
    // A file that restore would refuse is not written: the badge says why,
    // and the file of the last good state stays in the folder.
    blocked_ = exchange::unreadableExport(editor_->document(), text, sealed.size());
    if (!write || blocked_ || backupState_ != platform::backup_state::kReady) return false;
    written = session_.backup().write(dossierId_, sealed);
  } catch (const std::exception& e) {
    qWarning("Sauvegarde automatique impossible : %s", e.what());
  }
  return written;
}

void DossierView::writeBackup() {
  if (!editor_) return;
  const bool wasBlocked = blocked_.has_value();
  const bool written = backUp();
  if (!written && !blocked_ && backupState_ == platform::backup_state::kReady) {
    backupState_ = session_.backup().status().state;
    refresh();
  } else if (wasBlocked != blocked_.has_value()) {
    refresh();
  }
}

void DossierView::showBreach() {
  if (!editor_ || !blocked_) return;
  if (blocked_->nodeId) {
    editor_->selectPerson(*blocked_->nodeId);
    editor_->openInspector();
  } else if (blocked_->edgeId) {
    editor_->selectEdge(*blocked_->edgeId);
  } else {
    return alert(text("exports.illisible", {{"motif", blocked_->message}}));
  }
  redrawNow();
}

void DossierView::fitHeader() {
  // A narrow window: the badge's words give way (its dot stays, with the
  // words as its tooltip and accessible name) before the title is cut below
  // its room. Judged on the bar as laid out: the field and buttons take more
  // than their size hints say.
  badge_->setCompact(false);
  header_->layout()->activate();
  const QString title = titleLabel_->property("fullText").toString();
  const int needed = std::min(kTitleRoom, titleLabel_->fontMetrics().horizontalAdvance(title));
  if (titleLabel_->width() < needed) {
    badge_->setCompact(true);
    header_->layout()->activate();
  }
  elideTitle();
}

void DossierView::elideTitle() {
  const QString title = titleLabel_->property("fullText").toString();
  titleLabel_->setText(titleLabel_->fontMetrics().elidedText(title, Qt::ElideRight, titleLabel_->width()));
  titleLabel_->setToolTip(titleLabel_->text() == title ? QString() : title);
  titleLabel_->setAccessibleName(title);
}

void DossierView::placeOverlays() {
  historyBar_->adjustSize();
  historyBar_->move(12, 12);
  historyBar_->raise();
  if (banner_->isVisible()) {
    banner_->adjustSize();
    banner_->move((region_->width() - banner_->width()) / 2, region_->height() - banner_->height() - 24);
    banner_->raise();
  }
  // Also while it is being shown: showing it may lay the view out again
  // (a column closing in the same change widens the canvas).
  if (auto overlay = overlays_.find(shown_.overlay); overlay != overlays_.end())
    overlay->second->placeOver(region_->rect());
}

}  // namespace geno::app::editor
