// What assistive technology finds on the shell's screens: something to call
// every control by, names that follow the language, messages read out as
// they appear, and the anchors the guided tour points at.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <map>
#include <set>

#include "app/shell/application.h"
#include "app/kit/dialogs.h"
#include "app/shell/home_screen.h"
#include "app/shell/lock_screen.h"
#include "app/shell/recovery_sheet.h"
#include "app/shell/terms_screen.h"
#include "app/shell/vault_setup_screen.h"
#include "shell_support.h"

namespace geno::app {

using test::click;
using test::type;

namespace {

// Makes a failure easy to place: the class, then the object names from the widget up to its root,
// with nameless parents left out. A QLineEdit "mdp" in a nameless box on a screen "verrou" reads
// "QLineEdit mdp verrou".
QString describe(const QWidget* widget) {
  QString path = QString::fromLatin1(widget->metaObject()->className());
  for (const QObject* object = widget; object; object = object->parent()) {
    if (!object->objectName().isEmpty()) path += QLatin1Char(' ') + object->objectName();
  }
  return path;
}

// The controls a person can reach but assistive technology cannot name: a
// button needs its text or a name, a field or a list needs a name.
QStringList unnamedControls(const QWidget* root) {
  QStringList unnamed;
  for (const QWidget* widget : root->findChildren<QWidget*>()) {
    // A name made only of spaces counts as none. Visibility is not looked at, so controls that are
    // hidden for now must be named too.
    const bool named = !widget->accessibleName().trimmed().isEmpty();
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const bool field = qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget);
    // A button may pass on its text alone. A field may not: what it contains is the person's entry
    // and does not say what the field is for.
    if ((button && !named && button->text().trimmed().isEmpty()) || (field && !named)) unnamed << describe(widget);
  }
  return unnamed;
}

// What was announced: kind and the message's object name.
std::vector<std::pair<Announcement, QString>>& heard() {
  // One list for the whole run, never emptied. Tests either compare with a count taken just
  // before, or count from zero, and then no earlier test may have raised the same message.
  static std::vector<std::pair<Announcement, QString>> announcements;
  return announcements;
}

int timesHeard(Announcement kind, const QString& name) {
  return static_cast<int>(std::count(heard().begin(), heard().end(), std::pair{kind, name}));
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

  // A vault with a recovery code, a readable dossier and, on request, one
  // sealed under another key.
  struct Open {
    // The order counts: the session needs the profile, and the code comes from setting up the
    // session's vault. When the constructor's body runs, the vault is already set up and ready to
    // take a dossier.
    test::Profile profile;
    std::unique_ptr<Session> session = profile.session(QStringLiteral("macOS 14.5"));
    std::string code = *session->vault().setupVault("correct horse", true);

    explicit Open(bool unreadable = false) {
      session->store().createDossier({"Anne", "Martin", "12/05/1980"});
      if (!unreadable) return;
      // Two sets of options split the key from the place. The second vault keeps its key in a
      // database of its own, while the store built on it writes into the profile's database, so
      // the session finds a dossier there that its own vault cannot open.
      platform::StoreOptions elsewhere;
      elsewhere.databaseFile = profile.folder / "autre.sqlite3";
      platform::Vault other(elsewhere, {1000});
      other.setupVault("autre mot de passe", false);
      platform::StoreOptions here;
      here.databaseFile = profile.folder / "genogramme-db.sqlite3";
      platform::DossierStore(other, here).createDossier({"Secret", "", ""});
    }
  };

  // Gives null for the names it does not know, which is how the caller tells a dialog from a
  // screen. The screens refer to the session, so the widget must be destroyed before the Open it
  // was built on.
  static std::unique_ptr<QWidget> build(const QString& screen, Open& open) {
    if (screen == "conditions") return std::make_unique<TermsScreen>();
    if (screen == "verrou") {
      // Open leaves the vault unlocked, and the lock screen is meant for a locked one.
      open.session->vault().lockVault();
      return std::make_unique<LockScreen>(*open.session);
    }
    if (screen == "accueil") return std::make_unique<HomeScreen>(*open.session);
    return nullptr;
  }

 private Q_SLOTS:
  void initTestCase() {
    startSession();
    // Installed once for the run and removed in cleanupTestCase, so nothing is recorded once the
    // tests are over.
    setAnnouncementListener(
        [](const QWidget* message, Announcement kind) { heard().emplace_back(kind, message->objectName()); });
  }
  // Runs before each test and each data row, so a row that ended in English does not affect the
  // next.
  void init() { i18n::setLanguage("fr"); }
  void cleanupTestCase() { setAnnouncementListener(nullptr); }

  // Every screen and every dialog, in both languages for the screens (they
  // switch language in place).
  void everyControlHasAName_data() {
    QTest::addColumn<QString>("screen");
    for (const char* screen :
         {"conditions", "installation", "verrou", "accueil", "confirmation", "mot-de-passe", "code-de-recuperation"}) {
      QTest::newRow(screen) << screen;
    }
  }
  void everyControlHasAName() {
    QFETCH(QString, screen);
    // With the unreadable dossier, so that whatever the home screen shows for it is checked along
    // with the ordinary card.
    Open open(true);
    if (screen == "installation") {
      // The setup screen needs a profile without a vault, and Open has already set one up, so this
      // row makes its own. The wait at the end lets background work finish before the screen and
      // session are destroyed.
      test::Profile fresh;
      auto session = fresh.session();
      VaultSetupScreen setup(*session);
      QCOMPARE(unnamedControls(&setup), QStringList());
      QTRY_VERIFY(!session->background().busy());
      return;
    }
    if (auto widget = build(screen, open)) {
      // The controls are listed only once background work is done, so that what it brings to the
      // screen is included.
      QTRY_VERIFY(!open.session->background().busy());
      QCOMPARE(unnamedControls(widget.get()), QStringList());
      i18n::setLanguage("en");
      QCOMPARE(unnamedControls(widget.get()), QStringList());
      return;
    }
    QWidget window;
    window.show();
    // Starts as a failure: if no dialog opens, the handler never replaces this value and the
    // comparison fails, where an empty list would have passed.
    QStringList unnamed{"no dialog"};
    // The handler is set before the dialog is asked for, because the call that opens it does not
    // return until it is answered. Rejecting it is what lets the test go on to the comparison.
    test::onNextDialog([&unnamed](QDialog* dialog) {
      unnamed = unnamedControls(dialog);
      dialog->reject();
    });
    if (screen == "confirmation") askConfirmation(&window, "Supprimer ?");
    if (screen == "mot-de-passe") askPassword(&window, text("accueil.restaurer.motDePasse"));
    if (screen == "code-de-recuperation") showRecoverySheet(&window, QString::fromStdString(open.code));
    QCOMPARE(unnamed, QStringList());
  }

  // The names the controls carry, from the catalogue, in the language of the
  // moment.
  void namesFollowTheLanguage_data() {
    // Each row gives a screen, a control's object name and the catalogue key of its expected name.
    // The screen is needed because "code", "nouveau-mdp" and "confirmation" exist on both screens
    // with different keys.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::newRow("initials switch") << "accueil"
                                     << "initiales"
                                     << "accueil.initiales.bouton";
    QTest::newRow("dossier card") << "accueil"
                                  << "ouvrir"
                                  << "accueil.dossiers.ouvrir";
    QTest::newRow("delete button") << "accueil"
                                   << "supprimer"
                                   << "accueil.dossiers.supprimer";
    QTest::newRow("first name") << "accueil"
                                << "prenom"
                                << "accueil.form.prenom";
    QTest::newRow("birth date") << "accueil"
                                << "naissance"
                                << "accueil.form.naissance";
    QTest::newRow("recovery check field") << "accueil"
                                          << "code"
                                          << "secours.champ";
    QTest::newRow("language list") << "accueil"
                                   << "langue"
                                   << "reglages.langue.choixAria";
    QTest::newRow("new password") << "accueil"
                                  << "nouveau-mdp"
                                  << "reglages.coffre.nouveauMdpMin8Aria";
    QTest::newRow("settings confirmation") << "accueil"
                                           << "confirmation"
                                           << "reglages.coffre.confirmerAria";
    QTest::newRow("lock password") << "verrou"
                                   << "mdp"
                                   << "verrou.mdp";
    QTest::newRow("recovery code") << "verrou"
                                   << "code"
                                   << "verrou.recup.code";
    QTest::newRow("recovery password") << "verrou"
                                       << "nouveau-mdp"
                                       << "verrou.recup.nouveauMdpAria";
    QTest::newRow("recovery confirmation") << "verrou"
                                           << "confirmation"
                                           << "verrou.recup.confirmerAria";
  }
  void namesFollowTheLanguage() {
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, key);
    // Only the readable dossier is created here, so the card and the delete button found by name
    // can only be Anne Martin's.
    Open open;
    const auto widget = build(screen, open);
    QTRY_VERIFY(!open.session->background().busy());
    QStringList names;
    for (const char* language : {"fr", "en"}) {
      i18n::setLanguage(language);
      // Found anew: the dossier cards are made again in the new language.
      auto* found = widget->findChild<QWidget*>(control);
      QVERIFY(found);
      // The dossier's name is filled in for every row; it has to match the one Open creates.
      QCOMPARE(found->accessibleName(), text(key.toStdString(), {{"nom", "Anne Martin"}}));
      names << found->accessibleName();
    }
    // Catches a name that stays in one language even when it agrees with the catalogue. A control
    // added to the rows therefore needs a wording that differs between French and English.
    QVERIFY(names[0] != names[1]);
  }

  void tourAnchorsAreOnTheHomeScreen() {
    Open open;
    HomeScreen home(*open.session);
    // Sets are compared whole, so an anchor that is missing and one that is not expected both
    // fail; order and repeats do not matter. Widgets without the property give an invalid value
    // and are skipped.
    std::set<QString> anchors;
    for (const QWidget* widget : home.findChildren<QWidget*>()) {
      if (const QVariant anchor = widget->property("visite"); anchor.isValid()) anchors.insert(anchor.toString());
    }
    QCOMPARE(anchors, (std::set<QString>{"accueil-nouveau-dossier", "accueil-formulaire", "accueil-restaurer",
                                         "accueil-reglages", "reglages-verrouillage"}));
  }

  // Errors are alerts, each time they are shown; answers and the strength
  // are statuses; the confirmation dialog is an alert.
  void messagesAreReadOut() {
    Open open;
    open.session->vault().lockVault();
    LockScreen lock(*open.session);
    // The same wrong password twice gives the same message twice, and it must be read out both
    // times. The count is polled because the answer may come after the click returns.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      type(&lock, "mdp", "pas le bon");
      click(&lock, "deverrouiller");
      QTRY_COMPARE(timesHeard(Announcement::Alert, "erreur-mdp"), attempt);
    }
    click(&lock, "oublie");
    type(&lock, "code", "ABCDE");
    // The two entries agree, so the refusal can only be about length: "court" has five letters
    // where eight are needed. It is raised within the click, hence the plain comparison without a
    // wait.
    type(&lock, "nouveau-mdp", "court");
    type(&lock, "confirmation", "court");
    click(&lock, "reinitialiser");
    QCOMPARE(timesHeard(Announcement::Alert, "erreur-recup"), 1);
    QCOMPARE(lock.findChild<QLabel*>("erreur-recup")->text(), text("verrou.recup.err.min8"));

    // The strength is read out when its verdict changes, not at every key.
    const int strength = timesHeard(Announcement::Status, "robustesse-texte");
    type(&lock, "nouveau-mdp", "Un1-motdepasse-long");
    QCOMPARE(timesHeard(Announcement::Status, "robustesse-texte"), strength + 1);
    type(&lock, "nouveau-mdp", "Un1-motdepasse-long!");
    QCOMPARE(timesHeard(Announcement::Status, "robustesse-texte"), strength + 1);

    // The vault was locked for the first half, so it is opened again before the home screen is
    // built on it.
    QVERIFY(open.session->vault().unlockVault("correct horse"));
    HomeScreen home(*open.session);
    QTRY_VERIFY(!open.session->background().busy());
    for (int attempt = 1; attempt <= 2; ++attempt) {
      // Two different wrong codes, each of which must have its answer read out, as a status and
      // not as an alert.
      type(&home, "code", attempt == 1 ? "faux" : "encore faux");
      click(&home, "verifier");
      QTRY_COMPARE(timesHeard(Announcement::Status, "reponse"), attempt);
    }

    // Measured from the present count, since the confirmation row of an earlier test has already
    // opened such a question.
    const int questions = timesHeard(Announcement::Alert, "question");
    test::onNextDialog([](QDialog* dialog) { dialog->reject(); });
    askConfirmation(&home, "Supprimer ?");
    QCOMPARE(timesHeard(Announcement::Alert, "question"), questions + 1);
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::AccessibilityTest)
#include "accessibility_test.moc"
