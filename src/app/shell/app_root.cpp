/*
 * Decides which screen fills the window: the terms, a loading notice, the vault's setup or lock
 * screen, the home list, a dossier, or an error page. Actions change the state (terms, vault
 * state, open dossier) and then call showScreen, which retires the old screen and has buildScreen
 * make the next from that state. start reads the vault's state on the worker, and lock brings an
 * open vault back to the lock screen. The guided tour lies over the screens and survives their
 * replacement.
 */
#include "app/shell/app_root.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "app/kit/file_dialogs.h"
#include "app/kit/modal_loops.h"
#include "app/editor/dossier_view.h"
#include "app/guidance/example_dossier.h"
#include "app/guidance/guide_content.h"
#include "app/guidance/help_dialog.h"
#include "app/guidance/tour_overlay.h"
#include "app/shell/application.h"
#include "app/shell/home_screen.h"
#include "app/shell/lock_screen.h"
#include "app/session/session.h"
#include "app/shell/terms.h"
#include "app/shell/terms_screen.h"
#include "app/kit/texts.h"
#include "app/shell/vault_setup_screen.h"
#include "core/version.h"
#include "platform/host/atomic_file.h"
#include "platform/journal/error_journal.h"
#include "platform/vault/vault_config.h"

namespace geno::app {
namespace {

// Filled on the worker and handed back by value. When readable is false the other fields were not
// read and mean nothing; no autoLockMinutes leaves the current delay as it is.
struct VaultStatus {
  bool readable = true;
  bool configured = false;
  bool unlocked = false;
  std::optional<double> autoLockMinutes;
};

// Where the error happened, for the journal: the chain of screens.
std::string componentChain(const QWidget* screen) {
  std::string chain;
  for (const QObject* object = screen; object; object = object->parent()) {
    // The walk goes from the screen up through its parents, and each name is put in front, so the
    // outermost object comes first: "Outer > Inner".
    chain = std::string(object->metaObject()->className()) + (chain.empty() ? "" : " > ") + chain;
  }
  return chain;
}

}  // namespace

void downloadJournal(QWidget* parent) {
  const auto entries = platform::journalRead();
  const QString name = QString::fromStdString(platform::journalFileName(systemNow()));
  const QString path = chooseFileToSave(parent, name, text("natif.filtreJournal") + QStringLiteral(" (*.txt)"),
                                        QStringLiteral("txt"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  const std::string content =
      platform::journalText(entries, kAppVersion, hostDescription().toStdString());
  if (const auto failure = platform::writeFileAtomically(path.toStdString(), content)) {
    qWarning("Journal d'erreurs non écrit : %s", failure->c_str());
  }
}

AppRoot::AppRoot(Session& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      dossierView_([&session](const std::string& id, std::function<void()> back, QWidget* host) {
        return editor::makeDossierView(session, id, std::move(back), host);
      }),
      autoLock_(session.clock()) {
  setObjectName("racine");
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  tourOverlay_ = new TourOverlay(this, {[this](std::optional<int> index) {
                                          // No index means the tour is over; otherwise the same
                                          // section moves to the given step. A late call with no
                                          // tour running also ends here, before the section is
                                          // read.
                                          if (!tour_ || !index) return endTour();
                                          startTour({tour_->section, *index});
                                        },
                                        [this] { endTour(); }});
  connect(&tourRequests(), &TourRequests::requested, this,
          [this](const QString& section) { playTour(section.toStdString()); });
  // Comes last because it shows a screen at once, which needs the layout.
  start();
}

AppRoot::~AppRoot() = default;

// Takes effect the next time a dossier screen is built; the one on show stays.
void AppRoot::setDossierViewFactory(DossierViewFactory factory) { dossierView_ = std::move(factory); }

void AppRoot::start() {
  // Each start has its own number, and the answer carries the number it was asked under. If the
  // check is started again before the first answer is in, that first answer no longer matches and
  // is dropped.
  ++generation_;
  termsPending_ = app::termsPending(session_.local().get(kTermsStorageKey));
  vaultState_ = VaultState::Checking;
  showScreen();
  session_.background().run(
      this,
      [&session = session_] {
        VaultStatus status;
        try {
          // The value is not used: what counts is whether reading throws, which separates a vault
          // that cannot be read from one that was never set up.
          session.settings().getSetting(platform::kVaultConfigKey);
        } catch (const std::exception&) {
          status.readable = false;
          return status;
        }
        status.configured = session.vault().isVaultConfigured();
        status.unlocked = session.vault().isUnlocked();
        if (const auto minutes = session.setting("auto-lock-minutes"); minutes && minutes->is_number()) {
          status.autoLockMinutes = minutes->get<double>();
        }
        return status;
      },
      [this, generation = generation_](Outcome<VaultStatus> outcome) {
        if (generation != generation_) return;
        VaultStatus unreadable;
        unreadable.readable = false;
        // A job that ended without a value counts as unreadable and leads to the error screen, not
        // to the setup screen.
        const VaultStatus status = outcome.value.value_or(unreadable);
        if (status.autoLockMinutes) autoLockMinutes_ = *status.autoLockMinutes;
        if (!status.readable) {
          // Never offer a new vault over one that merely could not be read.
          platform::journalAppend({std::string(platform::kJournalError), "lecture-coffre: " + outcome.error,
                                   std::nullopt, std::nullopt});
          retireScreen();
          // Placed by hand, without showScreen: the state is still Checking, and showScreen would
          // put up the loading notice again. The button runs the whole check once more.
          screen_ = buildErrorScreen(QString::fromStdString(outcome.error), [this] { start(); });
          layout_->addWidget(screen_);
          Q_EMIT screenChanged();
          return;
        }
        // Setup is decided first, as being unlocked means nothing without a configured vault. The
        // vault can already be open here, for example when start runs again from the error screen.
        setVaultState(!status.configured ? VaultState::Setup
                                         : (status.unlocked ? VaultState::Open : VaultState::Locked));
      });
}

void AppRoot::setVaultState(VaultState state) {
  vaultState_ = state;
  showScreen();
}

void AppRoot::acceptTerms() {
  // A failed write keeps the gate open for this run only.
  session_.local().set(kTermsStorageKey, termsAcceptance(session_.now()));
  termsPending_ = false;
  showScreen();
}

void AppRoot::openDossier(const std::string& id) {
  // Without this guard, an id set while the vault is locked would stay behind and open that
  // dossier at the next unlocking.
  if (vaultState_ != VaultState::Open) return;
  openDossierId_ = id;
  showScreen();
}

void AppRoot::closeDossier() {
  // The id is cleared before showScreen, so that buildScreen makes the home list, and a copy is
  // kept for the focus. The cast below fails if an error page came up in its place.
  const std::optional<std::string> closed = std::exchange(openDossierId_, std::nullopt);
  showScreen();
  // Back in the list, the keyboard is on the dossier just left.
  if (auto* home = qobject_cast<HomeScreen*>(screen_.data()); home && closed) home->focusDossier(*closed);
}

// May pass through here several times for one lock. Each pass writes the open dossier again, so
// changes made while waiting for a dialog to close are saved too.
void AppRoot::lock() {
  if (vaultState_ != VaultState::Open) return;
  // The open dossier's last changes, what is being typed included, and its
  // pending backup file are written while the key is still held.
  if (auto* view = qobject_cast<editor::DossierView*>(screen_.data())) {
    // Typing goes into the document first; flushing before that would leave out the text still in
    // the field.
    view->commitTyping();
    view->flushBeforeClosing();
  }
  // The screen is not torn down under an open dialog or menu: each is
  // cancelled, and the lock comes once the code that opened it has returned
  // (that code lives in the screen, and would return into freed objects).
  const bool dismissed = dismissOpenDialogs();
  if (dismissed || ModalLoop::running() > 0) {
    // One timer at a time, however many requests arrive while waiting.
    if (!lockPending_) {
      lockPending_ = true;
      // Dialogs just dismissed need only a return to the event loop, hence 0. If none was
      // dismissed but a modal loop is still running, lock tries again every 50 ms until it has
      // ended.
      QTimer::singleShot(dismissed ? 0 : 50, this, [this] {
        lockPending_ = false;
        lock();
      });
    }
    return;
  }
  if (tour_) endTour();
  session_.vault().lockVault();
  // Forgotten so that unlocking leads to the home list and not straight back into the dossier.
  openDossierId_.reset();
  vaultState_ = VaultState::Locked;
  showScreen();
}

void AppRoot::startTour(TourState tour) {
  tour_ = std::move(tour);
  // The overlay is the judge of whether the step exists: if it is not visible after this call, the
  // tour is dropped.
  tourOverlay_->showStep(tour_->section, tour_->index);
  if (!tourOverlay_->isVisible()) tour_.reset();  // an unknown section or step
}

void AppRoot::endTour() {
  tour_.reset();
  tourOverlay_->stop();
}

void AppRoot::playTour(const std::string& section) {
  const GuideSection* found = guideSection(section);
  // Unknown sections are ignored, and so are requests made while the vault is not open, since the
  // tour needs the home list or a dossier.
  if (!found || vaultState_ != VaultState::Open) return;
  if (found->onHome) {
    // The tour is set before the screen changes, because showScreen puts the overlay back over the
    // new screen only when a tour is running.
    startTour({section, 0});
    if (openDossierId_) closeDossier();
    return;
  }
  try {
    const std::string id = openExampleDossier(session_.store());
    startTour({section, 0});
    // If the example is already on show its view is kept, and the tour simply starts over it.
    if (openDossierId_ != id) {
      // The open dossier's last changes are written before it is replaced.
      if (auto* view = qobject_cast<editor::DossierView*>(screen_.data())) view->flushBeforeClosing();
      openDossier(id);
    }
  } catch (const std::exception& e) {
    platform::journalAppend({std::string(platform::kJournalError), std::string("dossier-exemple: ") + e.what(),
                             std::nullopt, std::nullopt});
  }
}

// Called after each showScreen and whenever the delay is changed, so the timer follows both.
// Outside the Open state the condition is false, whatever the vault says.
void AppRoot::driveAutoLock() {
  autoLock_.drive(vaultState_ == VaultState::Open && session_.vault().isUnlocked(), autoLockMinutes_,
                  [this] { lock(); });
}

void AppRoot::retireScreen() {
  // The old screen may be the one whose signal brought us here: it goes
  // away at once from the window and is deleted once its signal is done.
  if (!screen_) return;
  QWidget* old = screen_;
  screen_ = nullptr;
  old->hide();
  // Without a parent the old screen also leaves the layout, so it takes no room beside the next
  // one.
  old->setParent(nullptr);
  old->deleteLater();
}

void AppRoot::showScreen() {
  retireScreen();
  QWidget* next = nullptr;
  try {
    next = buildScreen();
  } catch (const std::exception& e) {
    // Noted at the time of the failure and captured by value, so the button's action fits the
    // screen that failed: a dossier goes back to the list, anything else starts over with the
    // vault check.
    const bool inDossier = openDossierId_.has_value();
    platform::journalAppend({std::string(platform::kJournalRender), std::string(e.what()),
                             std::string("\n") + componentChain(this) + (inDossier ? " > DossierView" : ""),
                             std::nullopt});
    next = buildErrorScreen(QString::fromUtf8(e.what()), [this, inDossier] {
      if (inDossier) return closeDossier();
      start();
    });
  }
  screen_ = next;
  layout_->addWidget(next);
  next->show();
  if (tour_) tourOverlay_->track();  // back over the new screen
  driveAutoLock();
  Q_EMIT screenChanged();
}

QWidget* AppRoot::buildScreen() {
  // The terms come before any vault state. The check started by start goes on behind them, and
  // acceptTerms then shows whatever state it has reached.
  if (termsPending_) {
    auto* terms = new TermsScreen(this);
    connect(terms, &TermsScreen::accepted, this, &AppRoot::acceptTerms);
    return terms;
  }
  switch (vaultState_) {
    case VaultState::Checking: {
      auto* notice = new QLabel(this);
      notice->setObjectName("chargement");
      notice->setAlignment(Qt::AlignCenter);
      setRole(notice, Role::Muted);
      notice->setText(text("commun.chargement"));
      return notice;
    }
    case VaultState::Setup: {
      auto* setup = new VaultSetupScreen(session_, this);
      connect(setup, &VaultSetupScreen::ready, this, [this] { setVaultState(VaultState::Open); });
      return setup;
    }
    case VaultState::Locked: {
      auto* lockScreen = new LockScreen(session_, this);
      connect(lockScreen, &LockScreen::unlocked, this, [this] { setVaultState(VaultState::Open); });
      return lockScreen;
    }
    case VaultState::Open:
      break;
  }
  if (openDossierId_) {
    QWidget* view = dossierView_(*openDossierId_, [this] { closeDossier(); }, this);
    // The factory may return another kind of widget, such as the placeholder below, which has none
    // of these signals.
    if (auto* dossier = qobject_cast<editor::DossierView*>(view)) {
      // Queued, because opening another dossier retires the very view that sends the signal; the
      // change waits until its handler has returned.
      connect(dossier, &editor::DossierView::openDossierRequested, this,
              [this](const QString& id) { openDossier(id.toStdString()); }, Qt::QueuedConnection);
      // The view is its own context here, so the connection ends with it.
      connect(dossier, &editor::DossierView::helpRequested, dossier, [dossier] { openDossierHelp(dossier); });
    }
    return view;
  }
  auto* home = new HomeScreen(session_, this);
  connect(home, &HomeScreen::openDossier, this, [this](const QString& id) { openDossier(id.toStdString()); });
  connect(home, &HomeScreen::lockRequested, this, &AppRoot::lock);
  connect(home, &HomeScreen::autoLockDelayChosen, this, [this](double minutes) {
    autoLockMinutes_ = minutes;
    // Applied at once: the home screen stays up, so no showScreen would pass the new delay on.
    driveAutoLock();
  });
  connect(home, &HomeScreen::tourRequested, this, [this](const QString& section) {
    startTour({section.toStdString(), 0});
  });
  return home;
}

// The page is returned without being placed; both callers put it in the layout themselves. The
// message is shown as it came, while the title and body are translated.
QWidget* AppRoot::buildErrorScreen(const QString& message, std::function<void()> reset) {
  auto* page = new QWidget(this);
  page->setObjectName("erreur-affichage");
  auto* outer = new QVBoxLayout(page);
  outer->addStretch();
  auto* column = new QWidget(page);
  column->setMaximumWidth(560);
  outer->addWidget(column, 0, Qt::AlignHCenter);
  outer->addStretch();
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(12);
  auto* title = makeLabel(column, Role::Title);
  title->setText(text("erreur.titre"));
  auto* body = makeLabel(column, Role::Muted);
  body->setText(text("erreur.corps"));
  auto* detail = makeLabel(column, Role::Small);
  detail->setObjectName("erreur-message");
  detail->setStyleSheet(QStringLiteral("font-family: 'DejaVu Sans Mono', monospace;"));
  detail->setText(message);
  auto* back = new QPushButton(text("erreur.retour"), column);
  back->setObjectName("erreur-retour");
  setRole(back, Role::Primary);
  auto* journal = new QPushButton(text("erreur.journal"), column);
  journal->setObjectName("erreur-journal");
  layout->addWidget(title);
  layout->addWidget(body);
  layout->addWidget(detail);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(journal);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Queued, since the reset replaces the page that holds this button.
  connect(back, &QPushButton::clicked, this, [reset = std::move(reset)] { reset(); }, Qt::QueuedConnection);
  connect(journal, &QPushButton::clicked, this, [this] { downloadJournal(this); });
  return page;
}

QWidget* placeholderDossierView(const std::string& dossierId, std::function<void()> back, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName("vue-dossier");
  page->setProperty("dossierId", QString::fromStdString(dossierId));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 18, 24, 18);
  auto* backButton = new QPushButton(QStringLiteral("← ") + text("accueil.dossiers.titre"), page);
  backButton->setObjectName("retour-liste");
  setRole(backButton, Role::Quiet);
  layout->addWidget(backButton, 0, Qt::AlignLeft);
  layout->addStretch();
  // Queued for the same reason as on the error page: going back retires this page while its button
  // is still handling the click.
  QObject::connect(backButton, &QPushButton::clicked, page, [back = std::move(back)] { back(); }, Qt::QueuedConnection);
  return page;
}

}  // namespace geno::app
