#include "app/editor/dossier_view.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <utility>

#include "app/kit/file_dialogs.h"
#include "app/editor/actions_menu.h"
#include "app/editor/canvas_view.h"
#include "app/editor/duplicate_dialog.h"
#include "app/kit/dossier_panel.h"
#include "app/editor/halo.h"
#include "app/editor/save_queue.h"
#include "app/editor/status_badge.h"
#include "app/panels/search_field.h"
#include "app/panels/top_bar.h"
#include "app/kit/background.h"
#include "app/kit/dialogs.h"
#include "app/kit/floating_bar.h"
#include "app/kit/tour_zones.h"
#include "app/output/events_page.h"
#include "app/output/print_preview.h"
#include "app/session/responsive_file_vault.h"
#include "app/session/session.h"
#include "core/clinical/anonymise.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/exchange/file_flows.h"
#include "core/exchange/genogram_file.h"
#include "editing/display_lists.h"
#include "platform/host/backup_badge.h"
#include "platform/host/host_files.h"
#include "platform/journal/error_journal.h"

namespace geno::app::editor {
namespace {

constexpr int kBackupDelayMs = 2000;
// Where a person picked in the search is shown.
constexpr double kGoToZoom = 1.1;
constexpr int kGoToMs = 400;
// What the dossier's title keeps before the save badge gives up its words.
constexpr int kTitleRoom = 160;

// What the reading thread hands over: the editing state and whether laying
// the family out changed it.
struct Opening {
  std::unique_ptr<editing::DossierEditor> editor;
  bool laidOut = false;
};

bool isTextInput(QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
      qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
    return true;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable();
  return false;
}

void journalError(const std::string& message) {
  platform::journalAppend({std::string(platform::kJournalError), message, std::nullopt, std::nullopt});
}

// Questions, the password prompt and messages of the exchange flows, in the
// view's own dialogs.
class ViewFlowDialogs : public exchange::FlowDialogs {
 public:
  ViewFlowDialogs(QWidget* parent, const ViewDialogs& dialogs) : parent_(parent), dialogs_(dialogs) {}
  bool confirm(const std::string& question) override {
    return dialogs_.confirm(parent_, QString::fromStdString(question));
  }
  std::optional<std::string> askPassword(const std::string& message) override {
    return app::askPassword(parent_, QString::fromStdString(message));
  }
  void showMessage(const std::string& message) override { dialogs_.alert(parent_, QString::fromStdString(message)); }
  void console(const std::string& line) override { qWarning("%s", line.c_str()); }

 private:
  QWidget* parent_;
  const ViewDialogs& dialogs_;
};

// The save dialog of the desktop program, then an atomic write.
class SaveDialogDestination : public exchange::ExportDestination {
 public:
  explicit SaveDialogDestination(QWidget* parent) : parent_(parent) {}
  Result deliver(const std::string& fileName, const std::string& text) override {
    const QString path = chooseFileToSave(parent_, QString::fromStdString(fileName),
                                          app::text("natif.filtre") + QStringLiteral(" (*.json)"), QStringLiteral("json"));
    if (path.isEmpty()) return {Delivery::kCancelled, {}, {}};
    if (auto error = platform::writeTextFile(path.toStdString(), text))
      return {Delivery::kFailed, *error, writeFailureMessage(*error).toStdString()};
    return {Delivery::kWritten, {}, {}};
  }

 private:
  QWidget* parent_;
};

// The export's own save goes the way of every save of the view.
class ViewSaving : public exchange::DossierSaving {
 public:
  explicit ViewSaving(SaveQueue& saves) : saves_(saves) {}
  doc::DossierRecord createDossier(const exchange::ExportIdentity&) override {
    throw std::logic_error("the dossier view creates no dossier");
  }
  void saveDossier(const doc::DossierRecord& record) override { saves_.submit(record); }

 private:
  SaveQueue& saves_;
};

}  // namespace

DossierView::DossierView(Session& session, std::string dossierId, std::function<void()> back, QWidget* parent,
                         ViewDialogs dialogs)
    : QWidget(parent), session_(session), dossierId_(std::move(dossierId)), back_(std::move(back)),
      dialogs_(std::move(dialogs)) {
  setObjectName("dossierView");
  if (!dialogs_.confirm) dialogs_.confirm = [](QWidget* p, const QString& q) { return askConfirmation(p, q); };
  if (!dialogs_.alert) dialogs_.alert = [](QWidget* p, const QString& message) { showAlert(p, message); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buildHeader();
  layout->addWidget(header_);
  loading_ = makeLabel(this, Role::Muted);
  loading_->setObjectName(QStringLiteral("dossierLoading"));
  loading_->setAlignment(Qt::AlignCenter);
  // A failure to open is read as a paragraph, not as a line across the window.
  loading_->setMaximumWidth(720);
  loading_->setContentsMargins(24, 0, 24, 0);
  layout->addWidget(loading_, 1, Qt::AlignHCenter);
  body_ = new QWidget(this);
  auto* bodyRow = new QHBoxLayout(body_);
  bodyRow->setContentsMargins(0, 0, 0, 0);
  bodyRow->setSpacing(0);
  buildCanvasRegion();
  bodyRow->addWidget(region_, 1);
  layout->addWidget(body_, 1);
  body_->hide();

  backupTimer_ = new QTimer(this);
  backupTimer_->setSingleShot(true);
  backupTimer_->setInterval(kBackupDelayMs);
  connect(backupTimer_, &QTimer::timeout, this, &DossierView::writeBackup);

  texts_.bind([this] { retranslate(); });
  qApp->installEventFilter(this);
  QMetaObject::invokeMethod(this, &DossierView::load, Qt::QueuedConnection);
}

DossierView::~DossierView() {
  qApp->removeEventFilter(this);
  // A change not yet handed to the writer (its redraw still waiting) is
  // written too: closing the view loses no keystroke. So is the pending
  // backup file: the last edits before closing (or quitting) reach the
  // backup folder now rather than with the next change of this dossier.
  if (editor_ && saves_ && editor_->revision() != savedRevision_) {
    saves_->submit(recordToSave());
    backupTimer_->start();
  }
  writePendingBackup();
  saves_.reset();
}

// ---------------------------------------------------------------------------
// Building

void DossierView::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName("dossierHeader");
  header_->setAttribute(Qt::WA_StyledBackground);
  header_->setStyleSheet(QStringLiteral("#dossierHeader { background: %1; border-bottom: 1px solid %2; }")
                             .arg(palette::kSurface, palette::kBorder));
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);
  backButton_ = new QPushButton(header_);
  setRole(backButton_, Role::Quiet);
  connect(backButton_, &QPushButton::clicked, this, [this] { back_(); });
  row->addWidget(backButton_);
  titleLabel_ = new QLabel(header_);
  titleLabel_->setObjectName(QStringLiteral("dossierTitle"));
  setRole(titleLabel_, Role::Heading);
  titleLabel_->setTextFormat(Qt::PlainText);
  // The title gives way first (cut with an ellipsis) when the bar is short.
  titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleLabel_->setMinimumWidth(60);
  row->addWidget(titleLabel_, 1);
  tools_ = new panels::TopBarTools(*this, header_, this);
  connect(tools_, &panels::TopBarTools::helpRequested, this, &DossierView::helpRequested);
  row->addWidget(tools_->search());
  badge_ = new StatusBadge(
      [this](const std::string& action) {
        if (action == "reauthorise") {
          backupState_ = session_.backup().status().state;
          refresh();
        } else if (action == "show") {
          showBreach();
        } else {
          exportBackup();
        }
      },
      header_);
  // The badge's words give way on a narrow window (fitHeader): they never
  // make the window wider.
  row->addWidget(badge_);
  badge_->hide();  // until the dossier is open and has a state to tell
  row->addWidget(tools_->layersButton());
  row->addWidget(tools_->analysisButton());
  ActionsMenuOperations operations;
  operations.reorganise = [this] { reorganise(); };
  operations.linkHalfSiblings = [this] { linkHalfSiblings(); };
  operations.toggleEvents = [this] {
    if (editor_) editor_->setEventsVisible(!editor_->eventsVisible());
  };
  operations.setAnonymity = [this](const std::string& mode) {
    if (editor_) editor_->setAnonymityMode(mode);
  };
  operations.exportBackup = [this] { exportBackup(); };
  operations.duplicate = [this] { duplicate(); };
  operations.importFile = [this] { importDossier(); };
  operations.exportImage = [this] { exportImage(ImageFormat::Png); };
  operations.exportSvg = [this] { exportImage(ImageFormat::Svg); };
  operations.openEvents = [this] { openEventsPage(); };
  operations.openPrint = [this] { openPrintPreview(); };
  operations.eventsVisible = [this] { return !editor_ || editor_->eventsVisible(); };
  operations.anonymityMode = [this] { return editor_ ? editor_->anonymityMode() : std::string("aucun"); };
  actionsButton_ = new ActionsButton(std::move(operations), header_);
  actionsButton_->setEnabled(false);  // until the dossier is read
  row->addWidget(actionsButton_);
  row->addWidget(tools_->helpButton());
}

void DossierView::buildCanvasRegion() {
  region_ = new QWidget(body_);
  region_->setObjectName("canvasRegion");
  auto* stack = new QVBoxLayout(region_);
  stack->setContentsMargins(0, 0, 0, 0);
  canvas_ = new CanvasView(region_);
  stack->addWidget(canvas_);
  // The guided tour points at the canvas and at the index person on it.
  setTourAnchor(canvas_, "canevas");
  setTourZones(canvas_->viewport(), [this](const QString& anchor) -> std::optional<QRect> {
    const doc::Node* patient = anchor == QLatin1String("canevas-patient") ? shownPatient() : nullptr;
    if (!patient) return std::nullopt;
    return canvas_->personBoxInViewport(patient->id);
  });
  region_->installEventFilter(this);

  historyBar_ = floatingBar(region_, "historyBar");
  historyBar_->show();
  auto* bar = historyBar_->layout();
  undoButton_ = new QToolButton(historyBar_);
  undoButton_->setObjectName("undo");
  undoButton_->setText(QStringLiteral("↶"));
  redoButton_ = new QToolButton(historyBar_);
  redoButton_->setObjectName("redo");
  redoButton_->setText(QStringLiteral("↷"));
  for (QToolButton* button : {undoButton_, redoButton_}) {
    button->setStyleSheet(QStringLiteral("QToolButton { font-size: 16px; } QToolButton:disabled { color: %1; }")
                              .arg(palette::kInkFaint));
    bar->addWidget(button);
  }
  connect(undoButton_, &QToolButton::clicked, this, &DossierView::undo);
  connect(redoButton_, &QToolButton::clicked, this, &DossierView::redo);

  banner_ = new QWidget(region_);
  banner_->setObjectName("linkBanner");
  banner_->setAttribute(Qt::WA_StyledBackground);
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(14, 8, 8, 8);
  bannerRow->setSpacing(12);
  bannerText_ = new QLabel(banner_);
  bannerText_->setTextFormat(Qt::RichText);
  bannerRow->addWidget(bannerText_);
  bannerCancel_ = new QPushButton(banner_);
  setRole(bannerCancel_, Role::Secondary);
  bannerRow->addWidget(bannerCancel_);
  connect(bannerCancel_, &QPushButton::clicked, this, [this] {
    if (editor_) editor_->endLink();
  });
  banner_->hide();

  connect(canvas_, &CanvasView::personClicked, this, [this](const std::string& id) {
    keyboardSelection_ = false;
    personClicked(id);
  });
  connect(canvas_, &CanvasView::personActivated, this, [this](const std::string& id) {
    keyboardSelection_ = true;
    personClicked(id);
  });
  connect(canvas_, &CanvasView::personDoubleClicked, this, [this](const std::string& id) {
    if (!editor_) return;
    editor_->selectPerson(id);
    editor_->openInspector();
    scheduleRefresh();
  });
  connect(canvas_, &CanvasView::unionClicked, this, [this](const std::string& id) {
    if (editor_) editor_->selectUnion(id);
    scheduleRefresh();
  });
  connect(canvas_, &CanvasView::edgeClicked, this, [this](const std::string& id) {
    if (editor_) editor_->selectEdge(id);
    scheduleRefresh();
  });
  connect(canvas_, &CanvasView::frameClicked, this, [this](const std::string& label) {
    if (!editor_) return;
    // Under anonymisation the tag shows "Foyer A": the panel manages the
    // household as entered.
    const auto stored = householdLabels_.find(label);
    editor_->selectHousehold(stored == householdLabels_.end() ? label : stored->second);
    scheduleRefresh();
  });
  connect(canvas_, &CanvasView::backgroundClicked, this, [this] {
    if (!editor_) return;
    editor_->endLink();
    editor_->clearSelection();
    scheduleRefresh();
  });
  connect(canvas_, &CanvasView::dragStarted, this, [this](const std::string&) {
    if (editor_) editor_->beginDrag();
  });
  connect(canvas_, &CanvasView::nodeMoved, this, [this](const std::string& id, QPointF at, bool dragging) {
    // The canvas moves the item itself while the pointer is down; the
    // document takes the place where it is let go.
    if (editor_ && !dragging) editor_->moveNode(id, {at.x(), at.y()});
  });
  connect(canvas_, &CanvasView::personFocused, this, [this](const std::string& id) {
    if (editor_ && editor_->selectedPersonId() && !editor_->linking()) {
      editor_->selectPerson(id);
      scheduleRefresh();
    }
  });
  connect(canvas_, &CanvasView::nameCommitted, this, [this](const std::string& id, const QString& typed) {
    if (editor_) editor_->commitName(id, typed.toStdString());
  });
  connect(canvas_, &CanvasView::nameCancelled, this, [this](const std::string&) {
    if (editor_) editor_->cancelName();
  });
  connect(canvas_, &CanvasView::viewportChanged, this, [this] {
    if (halo_) halo_->refresh();
  });
}

void DossierView::retranslate() {
  backButton_->setText(QStringLiteral("← ") + text("app.retourDossiers"));
  loading_->setText(openingFailure_.isEmpty() ? text("app.chargement") : openingFailure_);
  actionsButton_->refresh();
  undoButton_->setToolTip(text("historique.annuler"));
  undoButton_->setAccessibleName(text("historique.annuler"));
  redoButton_->setToolTip(text("historique.retablir"));
  redoButton_->setAccessibleName(text("historique.retablir"));
  historyBar_->setAccessibleName(text("historique.aria"));
  bannerCancel_->setText(text("app.relierAnnuler"));
  if (editor_) refresh();
}

// ---------------------------------------------------------------------------
// Loading

void DossierView::load() {
  backupState_ = session_.backup().status().state;
  const std::string id = dossierId_;
  platform::DossierStore& store = session_.store();
  const Clock clock = session_.clock();
  session_.background().run(
      this,
      [&store, id, clock]() -> std::shared_ptr<Opening> {
        const std::optional<nlohmann::ordered_json> stored = store.readDossier(id);
        if (!stored) return nullptr;
        std::optional<doc::DossierRecord> record = doc::recordFromJson(*stored);
        if (!record) throw std::runtime_error("enregistrement illisible");
        auto opening =
            std::make_shared<Opening>(Opening{std::make_unique<editing::DossierEditor>(std::move(*record), clock)});
        opening->laidOut = opening->editor->reconcileLayout();
        return opening;
      },
      [this](Outcome<std::shared_ptr<Opening>> outcome) {
        if (outcome.failed()) {
          qWarning("Ouverture du dossier impossible : %s", outcome.error.c_str());
          journalError("ouverture-dossier: " + outcome.error);
          showOpeningFailure();
          return;
        }
        if (!*outcome.value) {
          back_();
          return;
        }
        opened(std::move((*outcome.value)->editor), (*outcome.value)->laidOut);
      });
}

void DossierView::showOpeningFailure() {
  // Which dossier: its name as the list knows it, when the list can read it.
  std::string name;
  try {
    for (const platform::DossierSummary& summary : session_.store().listDossiers()) {
      if (summary.id != dossierId_ || summary.illisible) continue;
      name = QString::fromStdString(summary.firstName + " " + summary.lastName).trimmed().toStdString();
    }
  } catch (const std::exception&) {
  }
  if (name.empty()) name = i18n::translate("canevas.dossier.sansNom");
  openingFailure_ = text("canevas.err.ouverture", {{"nom", name}});
  loading_->setText(openingFailure_);
  loading_->setWordWrap(true);
  setRole(loading_, Role::Error);
  loading_->setAccessibleName(openingFailure_);
  backButton_->setFocus(Qt::OtherFocusReason);
}

void DossierView::opened(std::unique_ptr<editing::DossierEditor> editor, bool laidOut) {
  editor_ = std::move(editor);
  saves_ = std::make_unique<SaveQueue>(session_.store(), this, [this](const std::string& message) {
    saveFailed_ = true;
    journalError("enregistrement-dossier: " + message);
    refresh();
  });
  editor_->onChange = [this] { scheduleRefresh(); };
  HaloActions actions;
  actions.quickAdd = [this](std::string_view kind, const doc::RelativeFields& fields) { quickAdd(kind, fields); };
  actions.startLink = [this](editing::PendingLink link) {
    editor_->startLink(std::move(link));
    scheduleRefresh();
  };
  actions.rename = [this] { editor_->startRenaming(); };
  actions.cycleGender = [this] {
    if (const doc::Node* person = editor_->selectedPerson())
      editor_->setGender(editing::nextGender(doc::textOf(doc::identityOf(*person).gender)));
  };
  actions.togglePin = [this] { editor_->togglePin(); };
  actions.toggleLayer = [this] { editor_->toggleSelectedLayer(); };
  actions.openRecord = [this] {
    // The button goes with the actions bar: the keyboard carries on in the record.
    editor_->openInspector();
    redrawNow();
    if (DossierPanel* record = overlayPanel(editing::OverlayPanel::Person); record && record->isVisible())
      record->setFocus(Qt::TabFocusReason);
  };
  actions.deletePerson = [this] { deletePerson(); };
  actions.shownFirstName = [this](const std::string& personId) {
    for (const doc::Node& node : canvas_->content().nodes)
      if (node.id == personId) return doc::textOf(doc::identityOf(node).firstName);
    return std::string();
  };
  halo_ = new Halo(*editor_, *canvas_, region_, std::move(actions));
  installPanels();
  actionsButton_->setEnabled(true);
  badge_->show();
  loading_->hide();
  body_->show();
  savedRevision_ = editor_->revision();
  refresh();
  // A layout at opening that moved persons or changed the order is a change
  // to save; a dossier merely opened keeps its date.
  if (laidOut) save();
  // A dossier saved before its fields were held may carry a text too long
  // for a genogram file: said at once, with the field, rather than at the
  // first export that fails.
  backUp(false);
  if (blocked_) {
    refresh();
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (blocked_) alert(text("canevas.horsLimites", {{"motif", blocked_->message}}));
        },
        Qt::QueuedConnection);
  }
  Q_EMIT ready();
}

// ---------------------------------------------------------------------------
// Drawing and saving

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

doc::DossierRecord DossierView::recordToSave() const {
  doc::DossierRecord record = editor_->record();
  const doc::Document& document = editor_->document();
  const exchange::ExportIdentity identity = exchange::exportIdentity(document.nodes, record);
  record.firstName = identity.firstName;
  record.lastName = identity.lastName;
  record.birthDate = identity.birthDate;
  record.nodes = document.nodes;
  record.edges = document.edges;
  record.nextId = document.nextId;
  record.ordreDisposition = document.ordreDisposition;
  return record;
}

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

// ---------------------------------------------------------------------------
// Side panels

void DossierView::installOverlay(editing::OverlayPanel kind, DossierPanel* panel) {
  panel->hide();
  overlays_[kind] = panel;
}

void DossierView::installColumn(editing::ColumnPanel kind, DossierPanel* panel) {
  panel->hide();
  static_cast<QHBoxLayout*>(body_->layout())->addWidget(panel);
  columns_[kind] = panel;
}

DossierPanel* DossierView::overlayPanel(editing::OverlayPanel kind) const {
  const auto found = overlays_.find(kind);
  return found == overlays_.end() ? nullptr : found->second;
}

DossierPanel* DossierView::columnPanel(editing::ColumnPanel kind) const {
  const auto found = columns_.find(kind);
  return found == columns_.end() ? nullptr : found->second;
}

void DossierView::placePanels() {
  const editing::ShownPanels next = editor_->shownPanels();
  for (auto& [kind, panel] : overlays_) {
    if (kind == next.overlay) continue;
    if (panel->isVisible()) {
      panel->commitPending();
      panel->hide();
    }
  }
  for (auto& [kind, panel] : columns_) {
    if (kind == next.column) continue;
    if (panel->isVisible()) {
      panel->commitPending();
      panel->hide();
    }
  }
  shown_ = next;
  if (DossierPanel* column = columnPanel(next.column)) {
    column->refresh();
    column->show();
  }
  if (DossierPanel* overlay = overlayPanel(next.overlay)) {
    overlay->refresh();
    overlay->reveal(region_->rect());
    keepSelectionInSight();
  } else {
    inSightFor_.clear();
  }
}

void DossierView::keepSelectionInSight() {
  const std::vector<doc::Edge>& edges = editor_->document().edges;
  std::string key;
  std::vector<std::string> ends;
  if (const auto person = editor_->selectedPersonId()) {
    key = "p:" + *person;
    ends.push_back(*person);
  } else if (const auto edgeId = editor_->selectedEdgeId()) {
    key = "e:" + *edgeId;
    if (const doc::Edge* edge = doc::findEdge(edges, *edgeId)) {
      ends = {edge->source, edge->target};
      if (const doc::Edge* partner = doc::partnerEdge(edges, *edge)) ends.push_back(partner->source);
    }
  }
  // Once per selection: afterwards the clinician pans as they like.
  if (key == inSightFor_) return;
  inSightFor_ = key;
  QRect shown;
  for (const std::string& end : ends) shown |= canvas_->personRectInViewport(end);  // empty for a union point
  if (shown.isEmpty()) return;
  // Where the panel will stand once it has slid in, in viewport coordinates.
  const int viewportLeft = canvas_->viewport()->mapTo(region_, QPoint(0, 0)).x();
  const int free = region_->width() - SidePanel::overlayWidth(region_->width()) - viewportLeft;
  constexpr int kMargin = 24;
  // Under the panel, or out of sight to the left (selected from the search
  // or the keyboard).
  const bool hidden = shown.right() + kMargin > free || shown.right() < 0;
  if (!hidden || free < 2 * kMargin) return;
  // Centred in the part left free, or from its left edge when wider than it.
  const int left = shown.width() + 2 * kMargin <= free ? (free - shown.width()) / 2 : kMargin;
  const double zoom = canvas_->zoom();
  const QPointF centre = canvas_->mapToScene(canvas_->viewport()->rect().center());
  canvas_->centreOn(centre + QPointF((shown.left() - left) / zoom, 0), zoom, SidePanel::kSlideMs);
}

void DossierView::pressedOutside(QWidget* target) {
  for (QWidget* w = target; w; w = w->parentWidget()) {
    // Panels, the canvas with what floats over it, dialogs and menus keep the press.
    if (w == region_ || qobject_cast<SidePanel*>(w) || qobject_cast<QMenu*>(w) || (w->isWindow() && w != window()))
      return;
  }
  const bool selectedLine = editor_->selectedEdgeId().has_value();
  if (!editor_->inspectorOpen() && !selectedLine && !editor_->selectedHousehold()) return;
  editor_->closeInspector();
  editor_->closeHousehold();
  if (selectedLine) editor_->clearSelection();
  scheduleRefresh();
}

// ---------------------------------------------------------------------------
// Flows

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

void DossierView::exportBackup() {
  if (!editor_) return;
  ViewFlowDialogs flowDialogs(this, dialogs_);
  SaveDialogDestination destination(this);
  ResponsiveFileVault files(session_.vault());
  ViewSaving saving(*saves_);
  if (auto saved = exchange::exportDossier(editor_->record(), editor_->document(), files, destination, saving,
                                           flowDialogs, session_.now())) {
    editor_->setRecord(std::move(*saved));
    refresh();
  } else if (!blocked_) {
    // Refused because the file could not be read back: the badge says so too.
    backUp(false);
    if (blocked_) refresh();
  }
}

PrintInputs DossierView::printInputs() const {
  PrintInputs inputs;
  if (!editor_) return inputs;
  editing::DisplayOptions options;
  options.anonymityMode = editor_->anonymityMode();
  options.measured = canvas_->measuredSizes();
  options.hidden = editor_->hiddenNodes();
  editing::DisplayLists lists = editing::displayLists(editor_->document(), options);
  inputs.nodes = std::move(lists.nodes);
  inputs.edges = std::move(lists.edges);
  inputs.title = titleName();
  if (clinical::isActiveAnonymity(editor_->anonymityMode())) inputs.mention = i18n::translate("notation.mentionAnonyme");
  inputs.events = editor_->eventsVisible();
  return inputs;
}

void DossierView::openPrintPreview() {
  if (!editor_ || OutputPage::openOver(this)) return;
  app::openPrintPreview(this, printInputs(),
                        {.anonymityMode = editor_->anonymityMode(),
                         .ask = {},
                         .alert = [this](const QString& message) { dialogs_.alert(this, message); },
                         .print = {}});
}

void DossierView::exportImage(ImageFormat format) {
  if (!editor_) return;
  exportOutput(
      printInputs(), editor_->anonymityMode(), format,
      [this](const QString& name, ImageFormat f) { return askSavePath(this, name, f); },
      [this](const QString& message) { dialogs_.alert(this, message); });
}

void DossierView::openEventsPage() {
  if (!editor_ || OutputPage::openOver(this)) return;
  // Every event, the folded branches' included, with the names as shown.
  editing::DisplayOptions options;
  options.anonymityMode = editor_->anonymityMode();
  options.measured = canvas_->measuredSizes();
  editing::DisplayLists lists = editing::displayLists(editor_->document(), options);
  const bool anonymised = clinical::isActiveAnonymity(editor_->anonymityMode());
  std::string name = titleName();
  app::openEventsPage(this, {std::move(lists.nodes), std::move(lists.edges), name, anonymised},
                      eventsFileExport(this, name, anonymised, {},
                                       [this](const QString& message) { dialogs_.alert(this, message); }));
}

void DossierView::duplicate() {
  if (!editor_) return;
  const doc::DossierRecord current = recordToSave();
  const DuplicateFields initial{doc::textOf(current.firstName), doc::textOf(current.lastName),
                                doc::textOf(current.birthDate)};
  std::string copyId;
  const bool created = runDuplicateDialog(this, initial, [&](const DuplicateFields& fields) {
    try {
      const platform::Json copy = session_.store().duplicateDossier(
          doc::toJson(current), {fields.firstName, fields.lastName, fields.birthDate});
      copyId = copy.at("id").get<std::string>();
      return true;
    } catch (const std::exception& e) {
      journalError(std::string("duplication-dossier: ") + e.what());
      return false;
    }
  });
  if (!created) return;
  // This dossier's last changes are written before the copy takes its place.
  flushBeforeClosing();
  Q_EMIT openDossierRequested(QString::fromStdString(copyId));
}

void DossierView::importDossier() {
  if (!editor_) return;
  const QString path =
      chooseFileToOpen(this, text("actions.importer"), text("natif.filtre") + QStringLiteral(" (*.json)"));
  if (path.isEmpty()) return;
  ViewFlowDialogs flowDialogs(this, dialogs_);
  ResponsiveFileVault files(session_.vault());
  // No second import while this one runs (the file is read off the
  // interface thread, and the window keeps taking clicks meanwhile).
  actionsButton_->setEnabled(false);
  std::optional<doc::Document> imported = exchange::importIntoDossier(
      readOffInterface(platform::chosenFile(path.toStdString())), editor_->document(), files, flowDialogs);
  actionsButton_->setEnabled(true);
  if (imported) editor_->replaceDocument(std::move(*imported));
}

void DossierView::linkHalfSiblings() {
  if (!editor_) return;
  const doc::HalfSiblingConnectors plan = editor_->planHalfSiblings();
  if (plan.newEdges.empty()) {
    dialogs_.alert(this, text("canevas.info.aucuneDemiFratrie"));
    return;
  }
  // Only the counts matter to the limits.
  doc::Document after;
  after.nodes.resize(editor_->document().nodes.size());
  after.edges.resize(editor_->document().edges.size() - plan.retirees.size() + plan.newEdges.size());
  if (const auto motif = editing::countLimitRefusal(editor_->document(), after)) {
    dialogs_.alert(this, text("canevas.err.creerLien", {{"motif", *motif}}));
    return;
  }
  if (!plan.retirees.empty()) {
    // A copy of the dossier as it stands, before old lines are replaced.
    ViewFlowDialogs flowDialogs(this, dialogs_);
    SaveDialogDestination destination(this);
    ResponsiveFileVault files(session_.vault());
    if (!exchange::exportSafetyCopy("avant-migration-fratrie", editor_->record(), editor_->document(), files,
                                    destination, flowDialogs, session_.now()))
      return;
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const doc::KeptLine& line : plan.conservees) kept.push_back({{"id", line.id}, {"motif", line.motif}});
    try {
      session_.settings().putSetting("journal-migration-fratrie",
                                     {{"date", isoUtc(session_.now())},
                                      {"patientId", dossierId_},
                                      {"retires", plan.retirees.size()},
                                      {"conserves", plan.conservees.size()},
                                      {"conservees", kept}});
    } catch (const std::exception& e) {
      qWarning("journal-migration-fratrie : %s", e.what());
    }
  }
  editor_->applyHalfSiblings(plan);
  if (!plan.retirees.empty()) {
    QString message = text("app.migration.remplaces", {{"retires", static_cast<double>(plan.retirees.size())},
                                                       {"nouveaux", static_cast<double>(plan.newEdges.size())}}) +
                      QStringLiteral("\n\n") + text("app.migration.sauvegarde");
    if (!plan.conservees.empty())
      message += QStringLiteral("\n\n") + text("app.migration.conserves", {{"n", static_cast<double>(plan.conservees.size())}});
    dialogs_.alert(this, message);
  }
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

QWidget* makeDossierView(Session& session, const std::string& dossierId, std::function<void()> back, QWidget* parent) {
  return new DossierView(session, dossierId, std::move(back), parent);
}

}  // namespace geno::app::editor
