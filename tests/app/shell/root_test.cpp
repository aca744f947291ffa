// The application root's screens and transitions, over a real store and
// vault in a temporary profile.

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include "app/editor/actions_menu.h"
#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
#include "app/output/print_preview.h"
#include "app/shell/application.h"
#include "app/shell/auto_lock.h"
#include "app/shell/home_screen.h"
#include "app/shell/lock_screen.h"
#include "app/shell/terms.h"
#include "app/shell/terms_screen.h"
#include "app/shell/vault_setup_screen.h"
#include "platform/journal/error_journal.h"
#include "platform/vault/recovery_code.h"
#include "shell_support.h"

namespace geno::app {

using test::click;
using test::type;
using State = AppRoot::VaultState;

// Tests that need the shell build a Profile, then a Session, then an AppRoot, and destruction runs
// the other way. The order matters: the session's options point at the profile's local store, and
// its clock reads the profile's time. Widgets are found by object name, and steps that finish
// later are awaited with QTRY macros, which keep the event loop running.
class RootTest : public QObject {
  Q_OBJECT

  template <typename Screen>
  static Screen* current(AppRoot& root) {
    // Null when another kind of screen is showing, so a call serves both as a check and as access.
    // Fetch the screen again after a transition instead of keeping the old pointer.
    return qobject_cast<Screen*>(root.screen());
  }

  // Sets the vault up through the setup screen; gives the code shown, if any.
  static QString setUp(AppRoot& root, bool withCode) {
    auto* setup = current<VaultSetupScreen>(root);
    // QVERIFY cannot be used in a function that returns a value, so failures come back as text.
    // Neither text passes for a result: callers expect an empty string or 35 characters, and these
    // have 15 and 20.
    if (!setup) return "no setup screen";
    type(setup, "mdp", "correct horse");
    type(setup, "confirmation", "correct horse");
    setup->findChild<QCheckBox*>("code-case")->setChecked(withCode);
    QString code;
    if (withCode) {
      // Armed before the click, because the sheet appears only afterwards. The helper's timer
      // looks for a visible dialog every 10 ms, copies the code while the sheet still exists, then
      // closes the step with its button.
      test::onNextDialog([&code](QDialog* sheet) {
        code = sheet->findChild<QLabel*>("code")->text();
        sheet->findChild<QPushButton*>("note")->click();
      });
    }
    click(setup, "chiffrer");
    if (!QTest::qWaitFor([&] { return root.vaultState() == State::Open; })) return "setup did not finish";
    return code;
  }

 private Q_SLOTS:
  void initTestCase() {
    startSession();
    i18n::setLanguage("fr");
  }

  void termsRecordsDecideTheGate_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("pending");
    // A null string stands for a missing record. The test function turns it into nullopt, whereas
    // the other rows reach termsPending as real text.
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("not JSON") << "oui" << true;
    QTest::newRow("not an object") << "[2]" << true;
    QTest::newRow("version 1") << R"({"version":1,"le":"x"})" << true;
    QTest::newRow("version 0") << R"({"version":0})" << true;
    // Being above the old version is not enough: 2.5 is still pending, while the text "3" in the
    // last row is accepted as a number.
    QTest::newRow("version 2.5") << R"({"version":2.5})" << true;
    QTest::newRow("no version") << R"({"le":"2026-01-01"})" << true;
    QTest::newRow("version 2") << R"({"version":2,"le":"2026-01-01T00:00:00.000Z"})" << false;
    QTest::newRow("version as text 3") << R"({"version":"3"})" << false;
  }
  void termsRecordsDecideTheGate() {
    QFETCH(QString, stored);
    QFETCH(bool, pending);
    const auto value = stored.isNull() ? std::nullopt : std::optional<std::string>(stored.toStdString());
    QCOMPARE(termsPending(value), pending);
  }

  // A new user: terms, then the compulsory setup, then the home screen.
  void firstStartGoesThroughTermsAndSetup() {
    test::Profile profile;
    auto session = profile.session();
    AppRoot root(*session);
    auto* terms = current<TermsScreen>(root);
    QVERIFY(terms);
    auto* accept = terms->findChild<QPushButton*>("cgv-bouton");
    // The button follows the box both ways: disabled at first, enabled when ticked, disabled again
    // when unticked. Reading the full text does not tick the box.
    QVERIFY(!accept->isEnabled());
    terms->findChild<QPushButton*>("cgv-lire")->click();
    QVERIFY(terms->showsFullText());
    auto* box = terms->findChild<QCheckBox*>("cgv-case");
    box->setChecked(true);
    QVERIFY(accept->isEnabled());
    box->setChecked(false);
    QVERIFY(!accept->isEnabled());
    box->setChecked(true);
    accept->click();
    // Checked with no wait, so the acceptance must be in the local store by the time the click
    // returns.
    QVERIFY(!termsPending(profile.local.get(kTermsStorageKey)));
    QTRY_COMPARE(root.vaultState(), State::Setup);

    auto* setup = current<VaultSetupScreen>(root);
    QVERIFY(setup);
    // Both fields agree, so it is the five-character password itself that keeps the button
    // disabled.
    type(setup, "mdp", "court");
    type(setup, "confirmation", "court");
    QVERIFY(!setup->findChild<QPushButton*>("chiffrer")->isEnabled());
    // Reuses the setup screen already showing and overwrites the short passwords. An empty result
    // means success without a recovery code; a failure text would make the comparison fail.
    QCOMPARE(setUp(root, false), QString());
    QVERIFY(current<HomeScreen>(root));
    QVERIFY(session->vault().isUnlocked());
    QVERIFY(!session->vault().hasRecoveryCode());
  }

  // Later starts: locked until the password; a wrong one empties the field.
  void lockedStartOpensWithThePassword() {
    test::Profile profile;
    // An acceptance already on record lets the root pass the terms and go straight to the vault.
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    {
      auto session = profile.session();
      AppRoot root(*session);
      QTRY_COMPARE(root.vaultState(), State::Setup);
      setUp(root, false);
    }
    auto session = profile.session();
    AppRoot root(*session);
    QTRY_COMPARE(root.vaultState(), State::Locked);
    auto* lock = current<LockScreen>(root);
    QVERIFY(lock);
    // A check that something is absent means little if made too early. The recovery button can
    // appear after the lock screen does, as the recovery test shows by waiting for it, so
    // background work is left to finish first.
    QTRY_VERIFY(!session->background().busy());
    QVERIFY(!lock->findChild<QPushButton*>("oublie")->isVisibleTo(lock));  // no recovery code
    QVERIFY(!lock->findChild<QPushButton*>("deverrouiller")->isEnabled());
    type(lock, "mdp", "wrong horse");
    click(lock, "deverrouiller");
    QTRY_VERIFY(lock->findChild<QLabel*>("erreur-mdp")->isVisibleTo(lock));
    QCOMPARE(lock->findChild<QLineEdit*>("mdp")->text(), QString());
    QCOMPARE(root.vaultState(), State::Locked);
    type(lock, "mdp", "correct horse");
    click(lock, "deverrouiller");
    QTRY_COMPARE(root.vaultState(), State::Open);
    QVERIFY(current<HomeScreen>(root));
  }

  void lockingClosesTheOpenDossier() {
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    AppRoot root(*session);
    QTRY_COMPARE(root.vaultState(), State::Setup);
    setUp(root, false);
    const auto record = session->store().createDossier({"Anne", "Exemple", "1980"});
    root.openDossier(record["id"].get<std::string>());
    QCOMPARE(root.openDossierId(), std::optional<std::string>(record["id"].get<std::string>()));
    QVERIFY(root.screen() && !current<HomeScreen>(root));
    // Nothing is awaited after lock(): the dossier id, the screen and the vault must all have
    // changed by the time it returns.
    root.lock();
    QVERIFY(!root.openDossierId());
    QVERIFY(current<LockScreen>(root));
    QVERIFY(!session->vault().isUnlocked());
    auto* lock = current<LockScreen>(root);
    type(lock, "mdp", "correct horse");
    click(lock, "deverrouiller");
    QTRY_VERIFY(current<HomeScreen>(root));
    // Unlocking leads to the home screen and does not reopen the dossier that was showing before
    // the lock.
    QVERIFY(!root.openDossierId());
  }

  // The code shown once opens the vault with a new password, typed in lower
  // case without dashes; the old password stops working.
  void recoveryCodeResetsThePassword() {
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    AppRoot root(*session);
    QTRY_COMPARE(root.vaultState(), State::Setup);
    const QString code = setUp(root, true);
    QCOMPARE(code.size(), 35);
    root.lock();
    auto* lock = current<LockScreen>(root);
    QTRY_VERIFY(lock->findChild<QPushButton*>("oublie")->isVisibleTo(lock));
    click(lock, "oublie");
    QVERIFY(lock->inRecoveryMode());
    type(lock, "code", "AAAAA");
    type(lock, "nouveau-mdp", "nouveau mdp");
    // Both the code and the confirmation are wrong here, and the confirmation error is the one
    // reported, at once. With the confirmation corrected, the same code gives its own error, which
    // has to be awaited.
    type(lock, "confirmation", "autre mdp!");
    click(lock, "reinitialiser");
    QCOMPARE(lock->findChild<QLabel*>("erreur-recup")->text(), text("verrou.recup.err.confirmation"));
    type(lock, "confirmation", "nouveau mdp");
    click(lock, "reinitialiser");
    QTRY_COMPARE(lock->findChild<QLabel*>("erreur-recup")->text(), text("verrou.recup.err.codeIncorrect"));
    type(lock, "code", code.toLower().remove('-'));
    click(lock, "reinitialiser");
    QTRY_COMPARE(root.vaultState(), State::Open);
    // Locks the vault beneath the screens to try both passwords on it directly. The old one must
    // fail and the new one succeed.
    session->vault().lockVault();
    QVERIFY(!session->vault().unlockVault("correct horse"));
    QVERIFY(session->vault().unlockVault("nouveau mdp"));
  }

  void autoLockDelay_data() {
    QTest::addColumn<double>("minutes");
    QTest::addColumn<qint64>("delay");
    // 5 minutes × 60 seconds × 1000 gives 300,000 ms. A delay of 0 means that idleness does not
    // lock.
    QTest::newRow("5 minutes") << 5.0 << qint64(300'000);
    QTest::newRow("never") << 0.0 << qint64(0);
    QTest::newRow("negative") << -3.0 << qint64(0);
    // NaN compares false with any number, so a test such as "minutes <= 0" would not catch it; it
    // must still give 0.
    QTest::newRow("not a number") << std::nan("") << qint64(0);
  }
  void autoLockDelay() {
    QFETCH(double, minutes);
    QFETCH(qint64, delay);
    QCOMPARE(autoLockDelayMs(minutes), delay);
  }

  // Activity postpones the lock; idleness past the delay locks at the next
  // check and shows the lock screen.
  void autoLockFollowsTheInjectedClock() {
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    // Stored before the root exists, so the root finds the 5 minutes when it starts watching.
    session->settings().putSetting("auto-lock-minutes", 5);
    AppRoot root(*session);
    QTRY_COMPARE(root.vaultState(), State::Setup);
    setUp(root, false);
    QCOMPARE(root.autoLockMinutes(), 5.0);
    QVERIFY(root.autoLock().armed());
    using std::chrono::minutes;
    using std::chrono::seconds;
    // The key comes at minute 4 and the first check at minute 8: only 4 minutes idle, so the vault
    // stays open. Another 1 min 1 s makes 5 min 1 s since the key, just past the delay, and the
    // check locks. Without the key, the first check would already have locked.
    profile.time.now += minutes(4);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // Sent to the screen and not to the root, so activity has to be noticed on a widget inside the
    // root.
    QApplication::sendEvent(root.screen(), &key);
    profile.time.now += minutes(4);
    // Called by hand because the manual clock jumps while hardly any real time passes.
    root.autoLock().check();
    QCOMPARE(root.vaultState(), State::Open);
    profile.time.now += minutes(1) + seconds(1);
    root.autoLock().check();
    QCOMPARE(root.vaultState(), State::Locked);
    QVERIFY(!session->vault().isUnlocked());
    QVERIFY(!root.autoLock().armed());
  }

  // A delay chosen in the settings holds from that moment, not from the
  // next start.
  void aDelayChosenInTheSettingsHoldsAtOnce() {
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    AppRoot root(*session);
    QTRY_COMPARE(root.vaultState(), State::Setup);
    setUp(root, false);
    QTRY_VERIFY(current<HomeScreen>(root));
    auto* delay = current<HomeScreen>(root)->findChild<QComboBox*>("delai");
    QVERIFY(delay);
    const auto choose = [delay](int minutes) {
      const int index = delay->findData(minutes);
      delay->setCurrentIndex(index);
      // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
      // is sent by hand to imitate one.
      Q_EMIT delay->activated(index);
    };
    // Choosing 0 first disarms the lock, so the choice of 5 that follows has to arm it again and
    // not merely change a running delay.
    choose(0);  // never
    QVERIFY(!root.autoLock().armed());
    choose(5);
    QCOMPARE(root.autoLockMinutes(), 5.0);
    QVERIFY(root.autoLock().armed());
    profile.time.now += std::chrono::minutes(5) + std::chrono::seconds(1);
    root.autoLock().check();
    QCOMPARE(root.vaultState(), State::Locked);
  }

  // The lock fires while a dialog or a menu is open: each is cancelled, the
  // program lives on, the lock screen shows, and nothing is lost — neither
  // the edit made just before nor the dossier the dialog was about to
  // delete.
  void autoLockCancelsWhatIsOpen_data() {
    QTest::addColumn<QString>("opened");
    QTest::newRow("print dialog") << "print";
    QTest::newRow("import file dialog") << "import";
    QTest::newRow("duplicate dialog") << "duplicate";
    QTest::newRow("home delete confirmation") << "delete";
    QTest::newRow("actions menu") << "menu";
    QTest::newRow("first name typed in place") << "typing";
  }
  void autoLockCancelsWhatIsOpen() {
    QFETCH(QString, opened);
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    AppRoot root(*session);
    root.resize(1280, 800);
    // Shown for real, because the inline field's isVisible() is true only when its ancestors are
    // visible too.
    root.show();
    QTRY_COMPARE(root.vaultState(), State::Setup);
    setUp(root, false);
    const std::string id = session->store().createDossier({"Anne", "Exemple", "1980"})["id"].get<std::string>();
    // No delay is stored in this test, so the default applies and 16 minutes must exceed it.
    // Raising the default to 16 or more would leave the vault open and break these rows.
    const auto idle = [&] {
      profile.time.now += std::chrono::minutes(16);
      root.autoLock().check();
    };

    if (opened == "delete") {
      root.openDossier(id);
      root.closeDossier();  // the list read again, with the dossier in it
      auto* home = current<HomeScreen>(root);
      QVERIFY(home);
      QTRY_VERIFY(home->findChild<QPushButton*>("supprimer"));
      // The dialog's only answer is the lock itself. The deletion is not confirmed, so the dossier
      // must still be there at the end.
      test::onNextDialog([&](QDialog*) { idle(); });
      click(home, "supprimer");
    } else {
      root.openDossier(id);
      auto* view = current<editor::DossierView>(root);
      QVERIFY(view);
      QTRY_VERIFY(view->loaded());
      const auto& nodes = view->editor()->document().nodes;
      const auto patient = std::find_if(nodes.begin(), nodes.end(), [](const doc::Node& n) { return doc::isPatient(n); });
      QVERIFY(patient != nodes.end());
      view->editor()->selectPerson(patient->id);
      if (opened == "typing") {
        view->editor()->startRenaming();
        // Draws at once so that the inline field can be looked up on the next line.
        view->redrawNow();
        auto* field = view->canvas()->findChild<QLineEdit*>("inlineFirstName");
        QVERIFY(field && field->isVisible());
        // The text is set but not committed with Enter or a change of focus, so the lock has to
        // save a name still being typed.
        field->setText("Annette");
        idle();
      } else {
        // An edit made just before the dialog opens, with no explicit save; the lock must write it
        // to the store before the vault closes.
        view->editor()->updatePersonField("identity", "firstName", std::string("Annette"));
        // Armed before the calls below, since the dialog they open has to be on screen when the
        // timer fires.
        test::onNextDialog([&](QDialog*) { idle(); });
        if (opened == "print") {
          view->openPrintPreview();
          auto* preview = view->findChild<PrintPreview*>();
          QVERIFY(preview);
          preview->print();
        } else if (opened == "import") {
          view->importDossier();
        } else if (opened == "duplicate") {
          view->duplicate();
        } else {
          view->actionsButton()->openMenu();
          QTRY_VERIFY(QApplication::activePopupWidget());
          // A menu is a popup and not a QDialog, so the helper's timer does not react to it and
          // the lock is triggered directly.
          idle();
        }
      }
    }
    QTRY_VERIFY(current<LockScreen>(root));
    QVERIFY(!session->vault().isUnlocked());
    // Three separate places to look: Qt's popups, Qt's modal widgets and the program's own
    // ModalDialog. An entry left in one of them would stay over the lock screen.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!ModalDialog::shown());

    // Opened directly on the vault, without the lock screen, so that the store can be read below.
    QVERIFY(session->vault().unlockVault("correct horse"));
    const auto dossiers = session->store().listDossiers();
    QCOMPARE(dossiers.size(), std::size_t(1));  // neither deleted nor duplicated
    const auto record = session->store().readDossier(id);
    QVERIFY(record);
    // The delete row makes no edit, so only the others look for the new name. Searching the dumped
    // record avoids depending on where the name is kept.
    if (opened != "delete") QVERIFY(record->dump().find("Annette") != std::string::npos);
  }

  void neverMeansNoWatching() {
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    session->settings().putSetting("auto-lock-minutes", 0);
    AppRoot root(*session);
    QTRY_COMPARE(root.vaultState(), State::Setup);
    setUp(root, false);
    QVERIFY(!root.autoLock().armed());
    // Thirty days idle, followed by an explicit check, shows that 0 turns the lock off and is not
    // taken as a delay that has already run out.
    profile.time.now += std::chrono::hours(24 * 30);
    root.autoLock().check();
    QCOMPARE(root.vaultState(), State::Open);
  }

  // A dossier view that throws while being built: the error screen, a
  // "rendu" entry, and the way back to the home screen with the vault open.
  void displayErrorsAreCaughtAndJournaled() {
    test::Profile profile;
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    auto session = profile.session();
    AppRoot root(*session);
    // Stands in for the real view and throws while the root is building it, which makes the
    // failure certain and its message known.
    root.setDossierViewFactory([](const std::string&, std::function<void()>, QWidget*) -> QWidget* {
      throw std::runtime_error("vue cassée");
    });
    QTRY_COMPARE(root.vaultState(), State::Setup);
    setUp(root, false);
    // Cleared after setup, so the single entry counted below comes from opening the dossier.
    platform::journalClear();
    root.openDossier("patient-1");
    // Reached only if openDossier keeps the exception to itself, and the error screen must already
    // be in place when it returns.
    QCOMPARE(root.screen()->objectName(), QStringLiteral("erreur-affichage"));
    QCOMPARE(root.screen()->findChild<QLabel*>("erreur-message")->text(), QStringLiteral("vue cassée"));
    const auto entries = platform::journalRead();
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(entries[0].type), QStringLiteral("rendu"));
    click(root.screen(), "erreur-retour");
    QTRY_VERIFY(current<HomeScreen>(root));
    // The failed dossier no longer counts as open once the user is back home, and the vault was
    // not locked on the way.
    QVERIFY(!root.openDossierId());
    QCOMPARE(root.vaultState(), State::Open);
  }
};

}  // namespace geno::app

// Builds a plain QApplication, so the display error above has to be caught by the root itself and
// not by the program's own application class.
QTEST_MAIN(geno::app::RootTest)
#include "root_test.moc"
