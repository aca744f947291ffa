// The dossier view's assembly: the header bar, the canvas region with the
// undo bar, the linking banner and what the canvas reports, the texts, and
// the reading of the dossier off the interface thread. Drawing and saving,
// the side panels, the gestures and keyboard and the exchange actions each
// have a file of their own beside this one.

#include "app/editor/dossier_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "app/editor/actions_menu.h"
#include "app/editor/canvas_view.h"
#include "app/editor/halo.h"
#include "app/editor/save_queue.h"
#include "app/editor/status_badge.h"
#include "app/kit/background.h"
#include "app/kit/dialogs.h"
#include "app/kit/dossier_panel.h"
#include "app/kit/floating_bar.h"
#include "app/kit/tour_zones.h"
#include "app/panels/search_field.h"
#include "app/panels/top_bar.h"
#include "app/session/session.h"
#include "core/clinical/anonymise.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "platform/journal/error_journal.h"

namespace geno::app::editor {
namespace {

constexpr int kBackupDelayMs = 2000;

// What the reading thread hands over: the editing state and whether laying
// the family out changed it.
struct Opening {
  std::unique_ptr<editing::DossierEditor> editor;
  bool laidOut = false;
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

void DossierView::journalError(const std::string& message) {
  platform::journalAppend({std::string(platform::kJournalError), message, std::nullopt, std::nullopt});
}

QWidget* makeDossierView(Session& session, const std::string& dossierId, std::function<void()> back, QWidget* parent) {
  return new DossierView(session, dossierId, std::move(back), parent);
}

}  // namespace geno::app::editor
