// The home screen over an open vault in a temporary profile: the list, its
// cards, creation, deletion, initials, restore, the recovery check, the
// settings panel and the language switch.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include <fstream>

#include "app/shell/application.h"
#include "app/shell/home_rules.h"
#include "app/shell/home_screen.h"
#include "app/shell/recovery_check.h"
#include "app/shell/settings_panel.h"
#include "app/shell/vault_settings.h"
#include "platform/journal/error_journal.h"
#include "platform/vault/vault_config.h"
#include "shell_support.h"

namespace geno::app {

using test::click;
using test::type;

class HomeTest : public QObject {
  Q_OBJECT

  struct Open {
    test::Profile profile;
    std::unique_ptr<Session> session = profile.session();
    std::optional<std::string> code;
    explicit Open(bool withCode = false) { code = session->vault().setupVault("correct horse", withCode); }
  };

  static QStringList cardNames(HomeScreen& home) {
    QStringList names;
    for (auto* card : home.findChildren<QFrame*>()) {
      if (!card->property("dossierId").isValid() || !card->parent()) continue;
      auto* name = card->findChild<QLabel*>("nom");
      names << (name ? name->text() : QStringLiteral("illisible"));
    }
    return names;
  }

 private Q_SLOTS:
  void initTestCase() { startSession(); }
  void init() { i18n::setLanguage("fr"); }

  void cardTexts_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<bool>("initials");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("birthLine");
    QTest::newRow("full name, exact date") << "Jean" << "Exemple" << "12/05/1980" << false << "Jean Exemple" << "J"
                                           << "46 ans";
    QTest::newRow("initials") << "Marie-Hélène" << "Dupré" << "vers 1980" << true << "M. D." << "M" << "~46 ans";
    QTest::newRow("first name only, initials") << QString::fromUtf8("élodie") << "" << "" << true
                                               << QString::fromUtf8("É.") << QString::fromUtf8("É")
                                               << "Date de naissance non renseignée";
    QTest::newRow("before a year") << "" << "Martin" << "avant 1980" << false << "Martin" << "M" << "avant 1980";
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
    const doc::CalendarDate today{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(15)};
    QTEST(displayName(summary, initials), "name");
    QTEST(badgeLetter(summary), "badge");
    QTEST(birthLine(summary, today), "birthLine");
  }

  void recoveryCheckTiming_data() {
    QTest::addColumn<int>("daysAgo");  // -1: nothing stored
    QTest::addColumn<bool>("due");
    QTest::newRow("never checked") << -1 << true;
    QTest::newRow("181 days") << 181 << false;
    QTest::newRow("182 days") << 182 << true;
    QTest::newRow("in the future") << -30 << false;
  }
  void recoveryCheckTiming() {
    QFETCH(int, daysAgo);
    const TimePoint now = TimePoint(std::chrono::milliseconds(1'780'000'000'000));
    std::optional<std::string> stored;
    if (daysAgo != -1) stored = isoUtc(now - std::chrono::hours(24 * daysAgo));
    const auto timing = app::recoveryCheckTiming(stored, now);
    QTEST(timing.due, "due");
    if (daysAgo >= 0) QCOMPARE(timing.daysSince.value_or(-1), daysAgo);
    QVERIFY(!app::recoveryCheckTiming(std::string("pas une date"), now).daysSince);
  }

  // Creation with an unrecognised date warns, stores the text and opens the
  // dossier; the list is newest first; deletion asks first.
  void createListAndDelete() {
    Open open;
    HomeScreen home(*open.session);
    QVERIFY(home.loaded());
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
    open.profile.time.now += std::chrono::minutes(1);
    open.session->store().createDossier({"Paul", "Martin", "1950"});
    home.reload();
    QCOMPARE(cardNames(home), (QStringList{"Paul Martin", "Anne"}));
    QCOMPARE(home.findChild<QLabel*>("titre-liste")->text(), QString::fromUtf8("Dossiers patients · 2"));
    const std::string anne = opened.first().first().toString().toStdString();
    QCOMPARE(open.session->store().readDossier(anne)->value("birthDate", ""), std::string("hier"));

    // "Annuler" keeps it, "Confirmer" deletes it.
    const auto deleteAnne = [&](bool confirm) {
      test::onNextDialog([confirm](QDialog* dialog) {
        QVERIFY(dialog->findChild<QLabel*>()->text().contains("Anne"));
        dialog->findChild<QPushButton*>(confirm ? "confirmer" : "annuler")->click();
      });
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
    platform::Vault other(elsewhere, {1000});
    other.setupVault("autre mot de passe", false);
    platform::StoreOptions here;
    here.databaseFile = open.profile.folder / "genogramme-db.sqlite3";
    platform::DossierStore(other, here).createDossier({"Secret", "", ""});
    {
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
    home.restoreFrom(plain);
    QCOMPARE(cardNames(home), (QStringList{"Camille Martin", "Camille Martin"}));

    std::ifstream in(plain.toStdString());
    const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QString sealed = QString::fromStdString((open.profile.folder / "chiffre.json").string());
    std::ofstream(sealed.toStdString()) << platform::sealWithNewKey(exported, "mot de passe du fichier", 1000);

    test::onNextDialog([](QDialog* prompt) {
      QCOMPARE(prompt->objectName(), QStringLiteral("demande-mdp"));
      prompt->findChild<QLineEdit*>("mdp")->setText("erreur");
      prompt->findChild<QPushButton*>("valider")->click();
    });
    home.restoreFrom(sealed);
    auto* line = home.findChild<QLabel*>("erreur-restauration");
    QCOMPARE(line->text(), text("accueil.restaurer.illisible"));
    QCOMPARE(home.summaries().size(), std::size_t(2));

    test::onNextDialog([](QDialog* prompt) {
      prompt->findChild<QLineEdit*>("mdp")->setText("mot de passe du fichier");
      prompt->findChild<QPushButton*>("valider")->click();
    });
    home.restoreFrom(sealed);
    QVERIFY(line->isHidden());
    QCOMPARE(home.summaries().size(), std::size_t(3));
  }

  void recoveryCheckRecordsARightAnswer() {
    Open open(true);
    HomeScreen home(*open.session);
    auto* check = home.findChild<RecoveryCheck*>();
    QTRY_VERIFY(check->shown());
    type(check, "code", "pas le code");
    click(check, "verifier");
    QTRY_COMPARE(check->answer(), RecoveryCheck::Answer::Wrong);
    type(check, "code", QString::fromStdString(*open.code));
    QCOMPARE(check->answer(), RecoveryCheck::Answer::None);
    click(check, "verifier");
    QTRY_COMPARE(check->answer(), RecoveryCheck::Answer::Right);
    QVERIFY(check->shown());
    QVERIFY(open.session->setting("epreuve-recuperation-le").has_value());
    click(check, "plus-tard");
    QVERIFY(!check->shown());
    HomeScreen later(*open.session);  // checked today: nothing to do
    QTRY_VERIFY(!open.session->background().busy());
    QVERIFY(!later.findChild<RecoveryCheck*>()->shown());
  }

  void settingsSwitchLanguageAndShowTheJournal() {
    Open open;
    platform::journalClear();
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
    language->setCurrentIndex(language->findData("en"));
    Q_EMIT language->activated(language->currentIndex());
    QCOMPARE(QString::fromStdString(i18n::currentLanguage()), QStringLiteral("en"));
    QCOMPARE(home.findChild<QPushButton*>("reglages")->text(), text("accueil.reglages"));
    QCOMPARE(home.findChild<QPushButton*>("reglages")->text(), QStringLiteral("Settings"));
    QCOMPARE(platform::LocalStore::profile().get(i18n::kLanguageStorageKey), std::optional<std::string>("en"));

    click(&home, "journal-effacer");
    QVERIFY(!home.findChild<QWidget*>("reglages-journal")->isVisibleTo(panel));
    QCOMPARE(platform::journalCount(platform::journalRead()), 0);

    // The delay chosen is stored at once; the root reads it at its next start.
    auto* delay = home.findChild<QComboBox*>("delai");
    QCOMPARE(delay->currentData().toInt(), 15);
    delay->setCurrentIndex(delay->findData(0));
    Q_EMIT delay->activated(delay->currentIndex());
    QCOMPARE(open.session->setting("auto-lock-minutes"), std::optional<nlohmann::ordered_json>(0));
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
    type(vault, "mdp-actuel", "correct horse");
    click(vault, "valider");
    QTRY_COMPARE(vault->mode(), VaultSettings::Mode::None);

    vault->openForm(VaultSettings::Mode::RecoveryRemove);
    click(vault, "valider");
    QTRY_COMPARE(vault->mode(), VaultSettings::Mode::None);
    QVERIFY(!open.session->vault().hasRecoveryCode());

    QString code;
    vault->openForm(VaultSettings::Mode::RecoveryAdd);
    type(vault, "mdp-actuel", "nouveau mdp");
    test::onNextDialog([&code](QDialog* sheet) {
      code = sheet->findChild<QLabel*>("code")->text();
      QTest::keyClick(sheet, Qt::Key_Escape);  // Escape acknowledges like the button
    });
    click(vault, "valider");
    QTRY_VERIFY(!code.isEmpty());
    QTRY_COMPARE(vault->mode(), VaultSettings::Mode::None);
    QVERIFY(open.session->vault().testRecoveryCode(code.toStdString()));
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::HomeTest)
#include "home_test.moc"
