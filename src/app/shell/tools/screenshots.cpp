// Screenshots of every shell screen and state, in French and English, at
// the window's initial size and at its minimum size:
//   QT_QPA_PLATFORM=offscreen genogramme-screenshots OUTDIR
// The run uses a throwaway profile under OUTDIR and a fast vault.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
#include "app/shell/app_root.h"
#include "app/shell/application.h"
#include "app/kit/dialogs.h"
#include "app/shell/home_screen.h"
#include "app/shell/lock_screen.h"
#include "app/shell/main_window.h"
#include "app/shell/recovery_sheet.h"
#include "app/session/session.h"
#include "app/shell/settings_panel.h"
#include "app/shell/terms.h"
#include "app/shell/tools/shot_support.h"
#include "app/kit/texts.h"
#include "app/shell/vault_settings.h"
#include "platform/journal/error_journal.h"

using namespace geno;
using namespace geno::app;
using namespace geno::app::shots;

namespace {

void shoot(QWidget& window, const QString& name) {
  settle();
  save(window.grab(), name);
}

// Arms a watcher for a dialog that the caller opens next. It must be called before that step,
// because a modal dialog holds the caller until it closes; the timer then fires inside the
// dialog's own event loop. The window is held by reference and must outlive the watch. If no
// dialog comes, the timer goes on polling and would catch a later one.
void onDialog(QWidget& window, const QString& name, std::function<void(QDialog*)> close) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [&window, timer, name, close = std::move(close)] {
    QDialog* dialog = ModalDialog::shown();
    if (!dialog) dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before settling and saving, so that another tick cannot start a second capture of
    // the same dialog.
    timer->stop();
    timer->deleteLater();
    settle(80);
    save(dialog->grab(), name);
    // Two images are made: the dialog alone, and the window under the same name with "-fenetre".
    // Closing comes last, since it releases the caller.
    save(window.grab(), name + "-fenetre");
    close(dialog);
  });
  timer->start();
}

template <typename T>
T* child(QWidget* parent, const char* name) {
  // findChild gives null for an unknown name and the calls below use the result directly, so a
  // widget renamed in a screen must be renamed here too.
  return parent->findChild<T*>(name);
}

// Walks one window through all the states for one language and size. The steps build on each
// other: passwords, dossiers and the vault state carry over from shot to shot, so moving a step
// changes those after it.
void run(const QString& language, QSize size, const QString& suffix) {
  i18n::setLanguage(language.toStdString());
  const std::filesystem::path profile = std::filesystem::path(outdir().toStdString()) / ("profil-" + language.toStdString() + suffix.toStdString());
  // An earlier run's profile would hold an accepted set of terms and a vault, and the first shots
  // would then not appear. Names differ by language and size, such as "profil-fr-900x600".
  std::filesystem::remove_all(profile);
  std::filesystem::create_directories(profile);
  // Declared before the window, so it is destroyed after it; the session options keep pointers to
  // this object.
  platform::LocalStore local(profile / "local-storage.json");
  local.set("genogramme-bienvenue-vue", "1");
  SessionOptions options;
  options.store.databaseFile = profile / "genogramme-db.sqlite3";
  options.store.localStore = &local;
  // A low count makes deriving the key quick, which suits a vault that holds nothing but samples.
  options.vault.iterations = 1000;
  options.local = &local;
  MainWindow window(std::make_unique<Session>(std::move(options)));
  window.resize(size);
  window.show();
  AppRoot& root = window.root();
  Session& session = window.session();
  // Builds a condition for waitFor: the state is copied and the root is read afresh at each test.
  const auto is = [&](AppRoot::VaultState state) { return [&root, state] { return root.vaultState() == state; }; };

  // Terms, both states.
  shoot(window, "01-cgv-resume" + suffix);
  child<QPushButton>(root.screen(), "cgv-lire")->click();
  // Ticking the box is what enables the button clicked two steps below; without it that click
  // would do nothing.
  child<QCheckBox>(root.screen(), "cgv-case")->setChecked(true);
  shoot(window, "02-cgv-texte-complet" + suffix);
  child<QPushButton>(root.screen(), "cgv-bouton")->click();
  waitFor(is(AppRoot::VaultState::Setup));

  // Setup, with a password being typed.
  session.store().createDossier({"Jean", "Exemple", "12/05/1980"});
  root.closeDossier();  // re-shows the setup screen, which counts the dossier
  settle(200);
  // Both fields need the same text. This password is used again near the end to unlock the vault.
  child<QLineEdit>(root.screen(), "mdp")->setText("correct horse");
  child<QLineEdit>(root.screen(), "confirmation")->setText("correct horse");
  shoot(window, "03-coffre-installation" + suffix);
  shootScrolled(root.screen(), "03-coffre-installation-complet" + suffix);
  // Armed before the click on "chiffrer", which leads to the recovery code dialog.
  onDialog(window, "04-code-recuperation" + suffix, [](QDialog* dialog) { dialog->accept(); });
  child<QPushButton>(root.screen(), "chiffrer")->click();
  waitFor(is(AppRoot::VaultState::Open));
  settle(200);

  // Home with cards, then initials, the form and the recovery check.
  const std::string marie =
      session.store().createDossier({"Marie-Hélène", "Dupré", "vers 1980"})["id"].get<std::string>();
  // A dossier with all fields empty, to show how the list copes with a missing name.
  session.store().createDossier({"", "", ""});
  {
    // A second vault, with its own file and password, writes a dossier into the main database. The
    // list then holds one entry that the open vault did not protect.
    platform::StoreOptions elsewhere;
    elsewhere.databaseFile = profile / "autre.sqlite3";
    platform::Vault other(elsewhere, {1000});
    other.setupVault("autre mot de passe", false);
    platform::StoreOptions here;
    here.databaseFile = profile / "genogramme-db.sqlite3";
    platform::DossierStore(other, here).createDossier({"Secret", "", ""});
  }
  root.closeDossier();
  // The list is filled by background work, so the shot waits until nothing is running.
  waitFor([&] { return !session.background().busy(); });
  shoot(window, "05-accueil-dossiers" + suffix);
  // A dossier opened from the list, with its patient selected.
  root.openDossier(marie);
  // openDossier replaces the screen, so it is fetched again rather than kept from before.
  auto* view = qobject_cast<editor::DossierView*>(root.screen());
  waitFor([&] { return view && view->loaded(); });
  // Emitting the canvas's signal stands for a click on the patient, with no need to find its
  // position.
  Q_EMIT view->canvas()->personClicked("patient");
  settle(200);
  shoot(window, "05b-dossier-ouvert" + suffix);
  root.closeDossier();
  waitFor([&] { return !session.background().busy(); });
  auto* home = qobject_cast<HomeScreen*>(root.screen());
  home->setInitials(true);
  shoot(window, "06-accueil-initiales" + suffix);
  home->setInitials(false);
  home->setFormOpen(true);
  child<QLineEdit>(home, "prenom")->setText("Anne");
  child<QLineEdit>(home, "naissance")->setText("hier");
  shoot(window, "07-accueil-formulaire" + suffix);
  shootScrolled(home, "07-accueil-complet" + suffix);
  home->setFormOpen(false);

  // Rejected, so nothing is deleted and the list stays as it was for the following shots.
  onDialog(window, "08-confirmation" + suffix, [](QDialog* dialog) { dialog->reject(); });
  home->deleteDossier(home->summaries().front());
  onDialog(window, "09-demande-mdp" + suffix, [](QDialog* dialog) { dialog->reject(); });
  askPassword(home, text("accueil.restaurer.motDePasse"));

  // Settings, each section.
  platform::journalAppend({"erreur", "exemple", std::nullopt, std::nullopt});
  root.closeDossier();
  home = qobject_cast<HomeScreen*>(root.screen());
  home->setSettingsOpen(true);
  shoot(window, "10-reglages" + suffix);
  shootScrolled(home->findChild<SettingsPanel*>(), "10-reglages-complet" + suffix);
  onDialog(window, "10-licences" + suffix, [](QDialog* dialog) { dialog->reject(); });
  child<QPushButton>(home, "licences")->click();
  auto* vault = home->findChild<VaultSettings*>();
  for (auto [mode, name] : {std::pair{VaultSettings::Mode::Change, "11-reglages-coffre-changer"},
                            std::pair{VaultSettings::Mode::RecoveryAdd, "12-reglages-coffre-code"},
                            std::pair{VaultSettings::Mode::RecoveryRemove, "13-reglages-coffre-supprimer"},
                            std::pair{VaultSettings::Mode::Enable, "14-reglages-coffre-activer"}}) {
    vault->openForm(mode);
    // Text is typed in these two forms so that the strength meter shows, since it hides for an
    // empty field.
    if (mode == VaultSettings::Mode::Enable || mode == VaultSettings::Mode::Change) {
      child<QLineEdit>(vault, "nouveau-mdp")->setText("Un1-motdepasse");
    }
    settle();
    save(vault->grab(), QString::fromLatin1(name) + suffix);
  }
  vault->openForm(VaultSettings::Mode::None);
  platform::journalClear();

  // Empty home: a fresh list after deleting everything.
  for (const auto& summary : session.store().listDossiers()) session.store().deleteDossier(summary.id);
  root.closeDossier();
  waitFor([&] { return !session.background().busy(); });
  shoot(window, "15-accueil-vide" + suffix);

  // The lock screen: a wrong password, then the recovery mode.
  root.lock();
  waitFor([&] { return !session.background().busy(); });
  child<QLineEdit>(root.screen(), "mdp")->setText("faux");
  child<QPushButton>(root.screen(), "deverrouiller")->click();
  // The password check finishes later than the click, so the error label is what tells that the
  // answer is in.
  waitFor([&] { return child<QLabel>(root.screen(), "erreur-mdp")->isVisible(); });
  shoot(window, "16-verrou-erreur" + suffix);
  child<QPushButton>(root.screen(), "oublie")->click();
  child<QLineEdit>(root.screen(), "code")->setText("7K2QF-XXXXX");
  child<QLineEdit>(root.screen(), "nouveau-mdp")->setText("nouveau");
  child<QLineEdit>(root.screen(), "confirmation")->setText("nouveau");
  child<QPushButton>(root.screen(), "reinitialiser")->click();
  shoot(window, "17-verrou-recuperation" + suffix);

  // The display error screen.
  child<QLineEdit>(root.screen(), "code")->clear();
  // Opens the vault directly, behind the lock screen. The root's own state does not come from this
  // call, hence the lock and the unlocking through the screen that follow.
  session.vault().unlockVault("correct horse");
  // The factory throws whatever it is given, so the id "x" passed below need not belong to a
  // dossier.
  root.setDossierViewFactory([](const std::string&, std::function<void()>, QWidget*) -> QWidget* {
    throw std::runtime_error("exemple d'erreur d'affichage");
  });
  root.closeDossier();
  // Vault state follows the root: unlock through the screen.
  root.lock();
  waitFor([&] { return !session.background().busy(); });
  child<QLineEdit>(root.screen(), "mdp")->setText("correct horse");
  child<QPushButton>(root.screen(), "deverrouiller")->click();
  // The dossier is opened once the root reports an open vault, so that shot 18 shows the display
  // error and not the lock screen.
  waitFor(is(AppRoot::VaultState::Open));
  root.openDossier("x");
  shoot(window, "18-erreur-affichage" + suffix);
  // The journal functions take no profile, so the journal is shared by the runs; clearing it lets
  // the next run count just its own sample error.
  platform::journalClear();
}

}  // namespace

int main(int argc, char** argv) {
  Application application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: genogramme-screenshots OUTDIR\n");
    return 2;
  }
  outdir() = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outdir());
  // Set before the session starts and before a run touches the journal, so that both can see it.
  qputenv("GENOGRAMME_PROFILE", (outdir() + "/profil-journal").toUtf8());
  startSession();
  // Two languages at two sizes make four runs. Shots at the initial size have no suffix.
  for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
    run(language, MainWindow::kInitialSize, "");
    run(language, MainWindow::kMinimumSize, "-900x600");
  }

  // The emergency sheet as printed: A4 at 120 dpi, 15 mm margins.
  for (const char* language : {"fr", "en"}) {
    i18n::setLanguage(language);
    constexpr double kDpi = 120;
    // Millimetres to pixels, with 25.4 mm to the inch: 210 mm gives 992 px and 297 mm gives 1403
    // px once cut to whole numbers.
    const auto px = [](double mm) { return mm * kDpi / 25.4; };
    QImage page(QSize(int(px(210)), int(px(297))), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper is painted white first.
    page.fill(Qt::white);
    QPainter painter(&page);
    // The area is the page less 15 mm on each side: 210 - 30 = 180 mm wide and 297 - 30 = 267 mm
    // high. The code is a fixed sample, so the sheet looks the same from run to run.
    paintEmergencySheet(painter, QRectF(px(15), px(15), px(180), px(267)), kDpi,
                        QStringLiteral("7K2QF-M9XRT-4HBCD-W8NPQ-3JVSE-6YGAZ"));
    // Ends the painting before the image is read for the pixmap.
    painter.end();
    save(QPixmap::fromImage(page), "19-fiche-de-secours");
  }
  return 0;
}
