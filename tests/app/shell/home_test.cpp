// The home screen over an open vault in a temporary profile: the list, its
// cards, creation, deletion, initials, restore, the recovery check, the
// settings panel and the language switch.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/home_rules.h"
#include "app/shell/home_screen.h"
#include "app/shell/licences.h"
#include "app/shell/recovery_check.h"
#include "app/shell/recovery_sheet.h"
#include "app/shell/settings_panel.h"
#include "app/shell/vault_settings.h"
#include "platform/journal/error_journal.h"
#include "platform/vault/vault_config.h"
#include "shell_support.h"

namespace geno::app {

using test::click;
using test::type;

namespace {

// A backup folder whose permission was withdrawn; asking again gives the
// state it is told to.
class PausedBackup : public BackupFolder {
 public:
  // `afterAsking` is the state reauthorise() will report: "ready", "needs-permission" or "off" in
  // the rows of pausedBackupBanner.
  explicit PausedBackup(std::string afterAsking) : afterAsking_(std::move(afterAsking)) {}
  // Stays at "needs-permission" even after a successful reauthorise(), so a banner that goes away
  // must have followed the value reauthorise() returned, not a second reading of the status.
  BackupStatus status() override { return {"needs-permission", std::nullopt, "Sauvegardes"}; }
  BackupStatus choose(QWidget*) override { return status(); }
  BackupStatus reauthorise() override {
    ++asked;
    // A folder that is turned off has no name to report, so "off" comes with an empty one; the
    // other states keep "Sauvegardes".
    return {afterAsking_, std::nullopt, afterAsking_ == "off" ? "" : "Sauvegardes"};
  }
  BackupStatus turnOff() override { return {}; }
  // Counts the calls to reauthorise(), so the test can tell that one click asks exactly once.
  int asked = 0;

 private:
  std::string afterAsking_;
};

// An update channel that offers what it is told and fails where it is told.
class FakeUpdater : public Updater {
 public:
  // Left unset, check() reports that there is nothing newer. The two failure texts below work as
  // switches: empty means success, anything else is thrown as the exception's message.
  std::optional<std::string> offer;
  std::string checkFailure;
  std::string installFailure;
  std::vector<std::string> installed;

  // A failure wins over an offer: with both set, the caller gets the exception and never sees the
  // version.
  std::optional<std::string> check() override {
    if (!checkFailure.empty()) throw std::runtime_error(checkFailure);
    return offer;
  }
  // The version is recorded only once the failure has been ruled out, so `installed` stays empty
  // when an installation fails.
  void install(const std::string& version) override {
    if (!installFailure.empty()) throw std::runtime_error(installFailure);
    installed.push_back(version);
  }
};

// Flattens each journal entry to "type message", for instance "mise-a-jour serveur injoignable",
// so that a test can compare the whole journal, order included, in one go.
std::vector<std::string> journalMessages() {
  std::vector<std::string> messages;
  for (const auto& entry : platform::journalRead()) messages.push_back(entry.type + " " + entry.message);
  return messages;
}

}  // namespace

// Each test builds its own profile and session, but the journal and the interface language are
// reached through free functions and outlive a test. Hence init() resets the language, and the
// tests that check the journal clear it first.
class HomeTest : public QObject {
  Q_OBJECT

  struct Open {
    // The order of these members matters: the session is made from the profile, so the profile
    // must be built before it and destroyed after it.
    test::Profile profile;
    std::unique_ptr<Session> session = profile.session();
    // Filled by the constructor from what setupVault() returns. Only tests that open with
    // `withCode` set to true may dereference it.
    std::optional<std::string> code;
    explicit Open(bool withCode = false) { code = session->vault().setupVault("correct horse", withCode); }
  };

  // Reads the list as the user would see it, in the order of the child widgets. A card without a
  // "nom" label is one whose record could not be opened, and is listed as "illisible".
  static QStringList cardNames(HomeScreen& home) {
    QStringList names;
    for (auto* card : home.findChildren<QFrame*>()) {
      // QLabel is itself a QFrame, so the search also returns ordinary labels; the dossierId
      // property is what singles out the cards.
      if (!card->property("dossierId").isValid() || !card->parent()) continue;
      auto* name = card->findChild<QLabel*>("nom");
      names << (name ? name->text() : QStringLiteral("illisible"));
    }
    return names;
  }

 private Q_SLOTS:
  void initTestCase() { startSession(); }
  // Qt Test runs this before every test and every data row, so the switch to English in the
  // settings test cannot leak into the French texts expected elsewhere.
  void init() { i18n::setLanguage("fr"); }

  void cardTexts_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<bool>("initials");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("birthLine");
    // On 15/12/2026 the birthday of 12 May has already passed, so the age is the plain difference:
    // 2026 - 1980 = 46.
    QTest::newRow("full name, exact date") << "Jean" << "Exemple" << "12/05/1980" << false << "Jean Exemple" << "J"
                                           << "46 ans";
    // A hyphenated first name gives one initial, not two, and an approximate year carries its
    // doubt over to the age as "~46 ans".
    QTest::newRow("initials") << "Marie-Hélène" << "Dupré" << "vers 1980" << true << "M. D." << "M" << "~46 ans";
    // The accented letter must be put in upper case as a character, not as a byte, both in the
    // initial and in the badge. The missing last name leaves no stray second initial.
    QTest::newRow("first name only, initials") << QString::fromUtf8("élodie") << "" << "" << true
                                               << QString::fromUtf8("É.") << QString::fromUtf8("É")
                                               << "Date de naissance non renseignée";
    // An upper bound on the birth year gives no age, so the text is shown as typed. With no first
    // name, the badge falls back on the last name.
    QTest::newRow("before a year") << "" << "Martin" << "avant 1980" << false << "Martin" << "M" << "avant 1980";
    // A name made only of spaces counts as no name, and asking for initials does not change the
    // placeholder.
    QTest::newRow("no name") << "  " << "" << "" << true << "Sans nom" << "?" << "Date de naissance non renseignée";
  }
  void cardTexts() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, birth);
    QFETCH(bool, initials);
    platform::DossierSummary summary;
    summary.firstName = first.toStdString();
    summary.lastName = last.toStdString();
    summary.birthDate = birth.toStdString();
    // A fixed day keeps the expected ages true whatever the date on which the tests run.
    const doc::CalendarDate today{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(15)};
    // QTEST compares with the named column of the current row, which is why the expected columns
    // are not fetched above.
    QTEST(displayName(summary, initials), "name");
    QTEST(badgeLetter(summary), "badge");
    QTEST(birthLine(summary, today), "birthLine");
  }

  // The card of a patient who has died gives the age at death, as the
  // person's record does; a life symbol (a pregnancy, a perinatal loss) is
  // no death.
  void deceasedPatientsAgeStopsAtDeath() {
    const doc::CalendarDate today{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(15)};
    // Goes through summaryOf() rather than filling a summary by hand, so the test also covers how
    // the death date and the life symbol are read from the patient's node.
    const auto card = [&](bool deceased, const char* symbol) {
      nlohmann::ordered_json identity = {{"firstName", "Jean"},
                                         {"birthDate", "12/05/1980"},
                                         {"deathDate", "01/08/2021"},
                                         {"isDeceased", deceased},
                                         {"lifeSymbol", symbol}};
      const nlohmann::ordered_json patient = {
          {"id", "patient"}, {"data", {{"metadata", {{"isPatient", true}, {"identity", identity}}}}}};
      return birthLine(platform::summaryOf({{"id", "p"}, {"nodes", {patient}}}), today);
    };
    // From 12/05/1980 to 01/08/2021 the birthday of the last year has passed, so 2021 - 1980 = 41.
    QCOMPARE(card(true, ""), QStringLiteral("41 ans"));
    // The death date is still in the record here; without the deceased flag it must not stop the
    // age.
    QCOMPARE(card(false, ""), QStringLiteral("46 ans"));
    // The symbol overrides the flag: the record says deceased, yet the age runs on to today.
    QCOMPARE(card(true, "grossesse"), QStringLiteral("46 ans"));
  }

  void recoveryCheckTiming_data() {
    QTest::addColumn<int>("daysAgo");  // -1: nothing stored
    QTest::addColumn<bool>("due");
    QTest::newRow("never checked") << -1 << true;
    // This row and the next pin the limit from both sides: 181 days is still recent enough, 182 is
    // already due.
    QTest::newRow("181 days") << 181 << false;
    QTest::newRow("182 days") << 182 << true;
    // A negative count puts the stored date 30 days after `now`, as a clock set back would; that
    // must not trigger the check.
    QTest::newRow("in the future") << -30 << false;
  }
  void recoveryCheckTiming() {
    QFETCH(int, daysAgo);
    // A fixed instant, with offsets in whole multiples of 24 hours, keeps the rows at the limit
    // exact.
    const TimePoint now = TimePoint(std::chrono::milliseconds(1'780'000'000'000));
    std::optional<std::string> stored;
    if (daysAgo != -1) stored = isoUtc(now - std::chrono::hours(24 * daysAgo));
    // The qualification is needed: inside the class, the bare name would find this test slot
    // instead of the function under test.
    const auto timing = app::recoveryCheckTiming(stored, now);
    QTEST(timing.due, "due");
    // The fallback of -1 can never equal a count from zero up, so a missing value fails the
    // comparison instead of passing unnoticed.
    if (daysAgo >= 0) QCOMPARE(timing.daysSince.value_or(-1), daysAgo);
    // A stored text that is not a date gives no day count at all, rather than an arbitrary one.
    QVERIFY(!app::recoveryCheckTiming(std::string("pas une date"), now).daysSince);
  }

  // Creation with an unrecognised date warns, stores the text and opens the
  // dossier; the list is newest first; deletion asks first.
  void createListAndDelete() {
    Open open;
    HomeScreen home(*open.session);
    QVERIFY(home.loaded());
    // The test never shows the screen itself, so isVisible() would be of no use; isVisibleTo()
    // asks whether the label would appear if the screen did.
    QVERIFY(home.findChild<QLabel*>("liste-vide")->isVisibleTo(&home));
    QSignalSpy opened(&home, &HomeScreen::openDossier);
    click(&home, "nouveau-dossier");
    QVERIFY(home.formOpen());
    type(&home, "prenom", "Anne");
    type(&home, "naissance", "hier");
    QVERIFY(home.findChild<QLabel*>("format-date")->isVisibleTo(&home));
    click(&home, "creer");
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY(!home.formOpen());
    // The profile's clock stands still unless moved. Without this minute both dossiers would carry
    // the same time, and "newest first" would not settle their order.
    open.profile.time.now += std::chrono::minutes(1);
    // Created directly in the store, behind the screen's back, hence the explicit reload() before
    // the list is compared.
    open.session->store().createDossier({"Paul", "Martin", "1950"});
    home.reload();
    QCOMPARE(cardNames(home), (QStringList{"Paul Martin", "Anne"}));
    QCOMPARE(home.findChild<QLabel*>("titre-liste")->text(), QString::fromUtf8("Dossiers patients · 2"));
    // The signal's first argument is the identifier of the new dossier, used below to read the
    // record back and see that the unrecognised date was kept word for word.
    const std::string anne = opened.first().first().toString().toStdString();
    QCOMPARE(open.session->store().readDossier(anne)->value("birthDate", ""), std::string("hier"));

    // "Annuler" keeps it, "Confirmer" deletes it.
    const auto deleteAnne = [&](bool confirm) {
      // The answer has to be arranged before deleteDossier() is called, because that call returns
      // only once the dialog has been dealt with.
      test::onNextDialog([confirm](QDialog* dialog) {
        QVERIFY(dialog->findChild<QLabel*>()->text().contains("Anne"));
        dialog->findChild<QPushButton*>(confirm ? "confirmer" : "annuler")->click();
      });
      // Paul is newer and sits at index 0, so Anne is at 1. The index holds for both calls because
      // cancelling leaves the list unchanged.
      home.deleteDossier(home.summaries()[1]);
    };
    deleteAnne(false);
    QCOMPARE(home.summaries().size(), std::size_t(2));
    deleteAnne(true);
    QCOMPARE(cardNames(home), QStringList{"Paul Martin"});
  }

  void initialsPersistAndUnreadableRecordsHaveTheirCard() {
    Open open;
    open.session->store().createDossier({"Marie-Hélène", "Dupré", "vers 1980"});
    // A record sealed under another vault's key cannot be opened here.
    platform::StoreOptions elsewhere;
    elsewhere.databaseFile = open.profile.folder / "autre.sqlite3";
    // A second vault with its own database file, and so its own key; the open session has no means
    // of unsealing what it writes.
    platform::Vault other(elsewhere, {1000});
    other.setupVault("autre mot de passe", false);
    platform::StoreOptions here;
    here.databaseFile = open.profile.folder / "genogramme-db.sqlite3";
    // Seals with the other vault but writes into the session's own database, which puts a foreign
    // record among the readable ones.
    platform::DossierStore(other, here).createDossier({"Secret", "", ""});
    {
      // The block destroys the first screen before the second is built, so the initials found
      // again below can only come from the stored setting.
      HomeScreen home(*open.session);
      click(&home, "initiales");
      QVERIFY(home.initials());
      QCOMPARE(cardNames(home).size(), 2);
      QVERIFY(cardNames(home).contains("M. D."));
      QVERIFY(cardNames(home).contains("illisible"));
    }
    HomeScreen again(*open.session);
    QVERIFY(again.initials());
    QCOMPARE(open.session->setting("accueil-initiales"), std::optional<nlohmann::ordered_json>(true));
  }

  // A backup restored twice gives two new dossiers; an encrypted one asks
  // for its password on the interface thread; a wrong password shows the
  // "unreadable" line.
  void restoreBackups() {
    Open open;
    HomeScreen home(*open.session);
    const QString plain = QStringLiteral(GENOGRAMME_FIXTURES "/exchange/famille-export.json");
    home.restoreFrom(plain);
    // The same file again must add a second dossier, not replace or skip the first.
    home.restoreFrom(plain);
    QCOMPARE(cardNames(home), (QStringList{"Camille Martin", "Camille Martin"}));

    std::ifstream in(plain.toStdString());
    const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QString sealed = QString::fromStdString((open.profile.folder / "chiffre.json").string());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before restoreFrom() reads it.
    std::ofstream(sealed.toStdString()) << platform::sealWithNewKey(exported, "mot de passe du fichier", 1000);

    test::onNextDialog([](QDialog* prompt) {
      QCOMPARE(prompt->objectName(), QStringLiteral("demande-mdp"));
      prompt->findChild<QLineEdit*>("mdp")->setText("erreur");
      prompt->findChild<QPushButton*>("valider")->click();
    });
    home.restoreFrom(sealed);
    auto* line = home.findChild<QLabel*>("erreur-restauration");
    QCOMPARE(line->text(), text("accueil.restaurer.illisible"));
    // A refused file adds nothing: the two plain restores are still the only dossiers.
    QCOMPARE(home.summaries().size(), std::size_t(2));

    test::onNextDialog([](QDialog* prompt) {
      prompt->findChild<QLineEdit*>("mdp")->setText("mot de passe du fichier");
      prompt->findChild<QPushButton*>("valider")->click();
    });
    home.restoreFrom(sealed);
    // A successful restore must also clear the error left by the previous attempt.
    QVERIFY(line->isHidden());
    QCOMPARE(home.summaries().size(), std::size_t(3));
  }

  void recoveryCheckRecordsARightAnswer() {
    Open open(true);
    HomeScreen home(*open.session);
    auto* check = home.findChild<RecoveryCheck*>();
    // The check appears only after some work off the interface thread, so the test polls for it
    // instead of looking once.
    QTRY_VERIFY(check->shown());
    type(check, "code", "pas le code");
    click(check, "verifier");
    QTRY_COMPARE(check->answer(), RecoveryCheck::Answer::Wrong);
    // Typing again withdraws the verdict on the earlier code, so "Wrong" is never shown beside a
    // text that has not been tried.
    type(check, "code", QString::fromStdString(*open.code));
    QCOMPARE(check->answer(), RecoveryCheck::Answer::None);
    click(check, "verifier");
    QTRY_COMPARE(check->answer(), RecoveryCheck::Answer::Right);
    // A right answer stays on screen until the user dismisses it; the date of the check is stored
    // without waiting for that.
    QVERIFY(check->shown());
    QVERIFY(open.session->setting("epreuve-recuperation-le").has_value());
    click(check, "plus-tard");
    QVERIFY(!check->shown());
    HomeScreen later(*open.session);  // checked today: nothing to do
    // Without this wait the next line could pass merely because the new screen had not yet decided
    // whether to show the check.
    QTRY_VERIFY(!open.session->background().busy());
    QVERIFY(!later.findChild<RecoveryCheck*>()->shown());
  }

  void settingsSwitchLanguageAndShowTheJournal() {
    Open open;
    platform::journalClear();
    // Three identical entries must count as three, even if the journal folds repeats together.
    for (int i = 0; i < 3; ++i) platform::journalAppend({"erreur", "panne répétée", std::nullopt, std::nullopt});
    HomeScreen home(*open.session);
    click(&home, "reglages");
    QVERIFY(home.settingsOpen());
    auto* panel = home.findChild<SettingsPanel*>();
    QCOMPARE(panel->journalCount(), 3);
    QVERIFY(home.findChild<QWidget*>("reglages-journal")->isVisibleTo(panel));
    QVERIFY(home.findChild<QLabel*>("maj-courriel")->isVisibleTo(panel));  // not macOS
    QVERIFY(!home.findChild<QPushButton*>("maj-verifier")->isVisibleTo(panel));

    auto* language = home.findChild<QComboBox*>("langue");
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand to stand for the click.
    language->setCurrentIndex(language->findData("en"));
    Q_EMIT language->activated(language->currentIndex());
    QCOMPARE(QString::fromStdString(i18n::currentLanguage()), QStringLiteral("en"));
    // Comparing with text() shows that the existing button was retranslated in place; the literal
    // on the next line guards against both sides being still in French.
    QCOMPARE(home.findChild<QPushButton*>("reglages")->text(), text("accueil.reglages"));
    QCOMPARE(home.findChild<QPushButton*>("reglages")->text(), QStringLiteral("Settings"));
    QCOMPARE(platform::LocalStore::profile().get(i18n::kLanguageStorageKey), std::optional<std::string>("en"));

    click(&home, "journal-effacer");
    QVERIFY(!home.findChild<QWidget*>("reglages-journal")->isVisibleTo(panel));
    QCOMPARE(platform::journalCount(platform::journalRead()), 0);

    // The delay chosen is stored at once; the root reads it at its next start.
    auto* delay = home.findChild<QComboBox*>("delai");
    // With nothing stored yet, the box must show the default of 15 minutes.
    QCOMPARE(delay->currentData().toInt(), 15);
    delay->setCurrentIndex(delay->findData(0));
    Q_EMIT delay->activated(delay->currentIndex());
    // Zero is stored as a number like any other choice, and must not be confused with an absent
    // setting.
    QCOMPARE(open.session->setting("auto-lock-minutes"), std::optional<nlohmann::ordered_json>(0));
  }

  // The banner of a paused backup names the folder; "Réactiver" asks again
  // and the banner goes once the folder is ready or turned off.
  void pausedBackupBanner_data() {
    QTest::addColumn<QString>("afterAsking");
    QTest::addColumn<bool>("bannerAfter");
    QTest::newRow("permission given") << "ready" << false;
    QTest::newRow("permission still withheld") << "needs-permission" << true;
    QTest::newRow("folder gone") << "off" << false;
  }
  void pausedBackupBanner() {
    QFETCH(QString, afterAsking);
    QFETCH(bool, bannerAfter);
    test::Profile profile;
    auto options = profile.options();
    auto backup = std::make_unique<PausedBackup>(afterAsking.toStdString());
    // The reference is taken before the pointer is moved into the options. Moving changes the
    // owner, not the object, so it stays valid for as long as the session lives.
    PausedBackup& folder = *backup;
    options.backup = std::move(backup);
    Session session(std::move(options));
    HomeScreen home(session);
    auto* banner = home.findChild<QWidget*>("sauvegarde-en-pause");
    QVERIFY(banner->isVisibleTo(&home));
    QCOMPARE(home.findChild<QLabel*>("pause-texte")->text(),
             text("accueil.sauvegardeEnPause", {{"dossier", "Sauvegardes"}}));
    QVERIFY(home.findChild<QLabel*>("pause-texte")->text().contains("Sauvegardes"));
    QCOMPARE(home.findChild<QPushButton*>("pause-reactiver")->text(), QStringLiteral("Réactiver"));
    click(&home, "pause-reactiver");
    QCOMPARE(folder.asked, 1);
    // No wait is needed: the banner follows the answer within the click itself.
    QCOMPARE(banner->isVisibleTo(&home), bannerAfter);
    QTRY_VERIFY(!session.background().busy());
  }

  // The updates section on macOS: check, offer, install, and the failures
  // shown with their text and kept in the journal.
  void updateFlow_data() {
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("checkFailure");
    QTest::addColumn<QString>("installFailure");
    QTest::addColumn<QString>("etape");
    QTest::addColumn<QString>("status");
    // An empty `offer` column leaves the updater's optional unset, which is how "nothing newer" is
    // expressed.
    QTest::newRow("up to date") << "" << "" << "" << "aucune" << "Vous avez la dernière version.";
    QTest::newRow("installed") << "0.15.0" << "" << "" << "installee"
                               << "Mise à jour 0.15.0 installée — fermez et rouvrez l’application pour l’utiliser.";
    QTest::newRow("check fails") << "" << "serveur injoignable" << "" << "erreur"
                                 << "La vérification a échoué : serveur injoignable";
    QTest::newRow("install fails") << "0.15.0" << "" << "signature invalide" << "erreur"
                                   << "La vérification a échoué : signature invalide";
  }
  void updateFlow() {
    QFETCH(QString, offer);
    QFETCH(QString, checkFailure);
    QFETCH(QString, installFailure);
    QFETCH(QString, etape);
    test::Profile profile;
    // The system name passed here decides which form the section takes: the check button on macOS,
    // the e-mail line elsewhere, as the settings test sees.
    auto options = profile.options(QStringLiteral("macOS 14.5"));
    auto channel = std::make_unique<FakeUpdater>();
    FakeUpdater& updater = *channel;
    if (!offer.isEmpty()) updater.offer = offer.toStdString();
    updater.checkFailure = checkFailure.toStdString();
    updater.installFailure = installFailure.toStdString();
    options.updater = std::move(channel);
    Session session(std::move(options));
    platform::journalClear();
    HomeScreen home(session);
    home.setSettingsOpen(true);
    auto* panel = home.findChild<SettingsPanel*>();
    QVERIFY(!home.findChild<QLabel*>("maj-courriel")->isVisibleTo(panel));
    auto* install = home.findChild<QPushButton*>("maj-installer");
    QVERIFY(!install->isVisibleTo(panel));

    click(&home, "maj-verifier");
    // The check runs in the background. Leaving the "verification" step, whatever the outcome, is
    // the sign that it has ended.
    QTRY_VERIFY(panel->updateProgress().etape != "verification");
    if (!offer.isEmpty()) {
      QCOMPARE(panel->updateProgress().etape, std::string("disponible"));
      QCOMPARE(home.findChild<QLabel*>("maj-etat")->text(), QStringLiteral("Version 0.15.0 disponible."));
      QVERIFY(install->isVisibleTo(panel));
      click(&home, "maj-installer");
      QTRY_VERIFY(panel->updateProgress().etape != "telechargement");
      // A failed installation must leave the list empty; a successful one records the version
      // exactly once.
      QCOMPARE(updater.installed.size(), std::size_t(installFailure.isEmpty() ? 1 : 0));
    }
    QCOMPARE(QString::fromStdString(panel->updateProgress().etape), etape);
    QFETCH(QString, status);
    QCOMPARE(home.findChild<QLabel*>("maj-etat")->text(), glued(status));  // shown with its French marks glued
    // Every outcome, a failed installation included, withdraws the install button and leaves the
    // check button usable, so the user starts again from a new check.
    QVERIFY(!install->isVisibleTo(panel));
    QVERIFY(home.findChild<QPushButton*>("maj-verifier")->isEnabled());
    // At most one of the two texts is set in a row, so joining them gives the one failure expected
    // in the journal, or an empty text when all went well.
    const std::string failure = (checkFailure + installFailure).toStdString();
    QCOMPARE(journalMessages(),
             failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{"mise-a-jour " + failure});
  }

  // A database that cannot be opened, or cannot be written: the home screen
  // says so in its own lines, journals what it must, and goes on.
  void failingStore_data() {
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("cannot be opened") << true;
    QTest::newRow("cannot be written") << false;
  }
  void failingStore() {
    QFETCH(bool, unreadable);
    test::Profile profile;
    auto options = profile.options();
    if (unreadable) {
      // A folder where the database file should be.
      options.store.databaseFile = profile.folder / "base-illisible";
      // SQLite cannot open a directory as a database, which makes the failure certain without
      // touching file permissions.
      std::filesystem::create_directories(options.store.databaseFile);
    } else {
      // Only writes fail here: the database still opens and reads as empty, so the list shows its
      // empty line and not its error line.
      options.store.beforeWrite = [](std::string_view) { throw std::runtime_error("disque plein"); };
    }
    Session session(std::move(options));
    platform::journalClear();
    HomeScreen home(session);
    QTRY_VERIFY(!session.background().busy());
    QVERIFY(home.loaded());
    QCOMPARE(home.findChild<QLabel*>("erreur-liste")->isVisibleTo(&home), unreadable);
    QCOMPARE(home.findChild<QLabel*>("liste-vide")->isVisibleTo(&home), !unreadable);

    QSignalSpy opened(&home, &HomeScreen::openDossier);
    click(&home, "nouveau-dossier");
    type(&home, "prenom", "Anne");
    click(&home, "creer");
    // The form stays open with its button enabled, so the user loses nothing typed and can try
    // again.
    QVERIFY(home.formOpen());
    QVERIFY(home.findChild<QLabel*>("erreur-creation")->isVisibleTo(&home));
    QCOMPARE(home.findChild<QLabel*>("erreur-creation")->text(), text("accueil.form.echec"));
    QVERIFY(home.findChild<QPushButton*>("creer")->isEnabled());
    click(&home, "initiales");
    // The switch takes effect on screen even though its setting could not be saved.
    QVERIFY(home.initials());
    QCOMPARE(opened.size(), 0);

    const auto messages = journalMessages();
    // Exactly two entries, in the order of the two clicks. The failure to read the list is shown
    // on the screen but adds no third one.
    QCOMPARE(messages.size(), std::size_t(2));
    // Only the start is compared, because the detail after the colon differs between a database
    // that does not open and a write that is refused.
    QVERIFY(messages[0].starts_with("erreur creation-dossier: "));
    QVERIFY(messages[1].starts_with("erreur reglage-initiales: "));
  }

  // The about section's one-line list and the licence texts compiled in
  // name the same components under the same licences.
  void licencesNameTheLinkedComponents_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("licence");
    QTest::newRow("Qt") << "Qt" << "LGPL-3.0-only";
    QTest::newRow("JSON") << "nlohmann/json" << "MIT";
    QTest::newRow("OpenSSL") << "OpenSSL" << "Apache-2.0";
    QTest::newRow("ICU") << "ICU" << "Unicode-DFS-2016";
    QTest::newRow("SQLite") << "SQLite" << "blessing";
    QTest::newRow("libsodium") << "libsodium" << "ISC";
    QTest::newRow("zlib") << "zlib" << "Zlib";
  }
  void licencesNameTheLinkedComponents() {
    QFETCH(QString, component);
    QFETCH(QString, licence);
    // One for each row above: a component added to the notices needs a row here and a new count.
    QCOMPARE(noticeCount(), 7);
    // Looks for the name, a space, a version starting with a digit, then the licence in brackets.
    // The escaping makes the dots of the licence names match only dots.
    QVERIFY(QRegularExpression(QRegularExpression::escape(component) + " [0-9][^ ]* \\(" +
                               QRegularExpression::escape(licence) + "\\)")
                .match(noticesLine())
                .hasMatch());
    const QStringList lines = licenceTexts().split('\n');
    // In the full texts a component's entry is indented by two spaces and must name its licence on
    // the same line; a mention elsewhere does not count.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
      return line.startsWith("  " + component) && line.contains(licence);
    }));
  }

  void licencesShowFromTheAboutSection() {
    Open open;
    HomeScreen home(*open.session);
    home.setSettingsOpen(true);
    QString shown;
    // The text is copied out while the dialog is still open, since its widgets cannot be relied on
    // once it has closed.
    test::onNextDialog([&shown](QDialog* dialog) {
      shown = dialog->findChild<QPlainTextEdit*>("textes")->toPlainText();
      dialog->findChild<QPushButton*>("fermer")->click();
    });
    click(&home, "licences");
    QVERIFY(shown.contains("GNU LESSER GENERAL PUBLIC LICENSE"));
    QVERIFY(shown.contains("Apache License"));
    // The text box gives no-break spaces back as ordinary ones.
    QCOMPARE(shown, shownLicenceTexts().replace(QChar(0x00A0), QLatin1Char(' ')));
    // The introduction in the interface's language, the texts as they stand.
    QVERIFY(shown.startsWith(text("apropos.textes.titre")));
    QVERIFY(!shown.contains("The program is linked with"));
  }

  void vaultSettingsChangeThePasswordAndTheCode() {
    Open open(true);
    HomeScreen home(*open.session);
    auto* vault = home.findChild<VaultSettings*>();
    QTRY_VERIFY(!open.session->background().busy());
    vault->openForm(VaultSettings::Mode::Change);
    type(vault, "mdp-actuel", "pas le bon");
    type(vault, "nouveau-mdp", "nouveau mdp");
    type(vault, "confirmation", "nouveau mdp");
    click(vault, "valider");
    QTRY_COMPARE(vault->findChild<QLabel*>("erreur")->text(), text("reglages.coffre.err.mdpActuel"));
    // Only the wrong field is typed again. The change then succeeds, which shows that the refused
    // attempt kept the new password and its confirmation.
    type(vault, "mdp-actuel", "correct horse");
    click(vault, "valider");
    QTRY_COMPARE(vault->mode(), VaultSettings::Mode::None);

    vault->openForm(VaultSettings::Mode::RecoveryRemove);
    // Removing the code requires no password, so the form is confirmed with nothing typed.
    click(vault, "valider");
    QTRY_COMPARE(vault->mode(), VaultSettings::Mode::None);
    QVERIFY(!open.session->vault().hasRecoveryCode());

    QString code;
    QImage fromSettings;
    vault->openForm(VaultSettings::Mode::RecoveryAdd);
    // The password set in the first part of the test; the old one would be refused here.
    type(vault, "mdp-actuel", "nouveau mdp");
    test::onNextDialog([&](QDialog* sheet) {
      code = sheet->findChild<QLabel*>("code")->text();
      fromSettings = sheet->findChild<QLabel*>("code")->grab().toImage();
      QTest::keyClick(sheet, Qt::Key_Escape);  // Escape acknowledges like the button
    });
    click(vault, "valider");
    QTRY_VERIFY(!code.isEmpty());
    QTRY_COMPARE(vault->mode(), VaultSettings::Mode::None);
    // The code read off the sheet must open the vault as displayed, separators included.
    QVERIFY(open.session->vault().testRecoveryCode(code.toStdString()));

    // The sheet from the settings looks like the one of the vault setup
    // (shown over the bare window): the same dashed code box.
    QImage fromSetup;
    // The handler must be in place before showRecoverySheet() runs, as that call returns only once
    // the sheet is closed.
    test::onNextDialog([&](QDialog* sheet) {
      fromSetup = sheet->findChild<QLabel*>("code")->grab().toImage();
      sheet->accept();
    });
    QWidget bare;
    bare.resize(900, 600);
    bare.show();
    // The same code is shown both times, so any difference between the two images comes from the
    // styling and not from the text.
    showRecoverySheet(&bare, code);
    QCOMPARE(fromSettings, fromSetup);
  }
};

}  // namespace geno::app

// Provides main(): it creates the QApplication that widgets require, then runs the private slots
// in the order they are declared.
QTEST_MAIN(geno::app::HomeTest)
#include "home_test.moc"
