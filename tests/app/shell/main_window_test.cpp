/*
 * Runs the real Application and MainWindow over a temporary profile folder and checks the
 * language, the window's size and first screen, and what reaches the error journal. main builds
 * the Application first, then initTestCase names the folder and stores a language before starting
 * the session. The slots run in declaration order in one process and share the profile, the
 * current language and the journal, so the journal tests clear it before counting entries.
 */
#include <QScreen>
#include <QtTest>

#include <QLabel>
#include <QTemporaryDir>

#include "app/shell/app_root.h"
#include "app/shell/application.h"
#include "app/shell/journal_handlers.h"
#include "app/shell/main_window.h"
#include "app/shell/terms_screen.h"
#include "core/i18n/messages.h"
#include "platform/journal/error_journal.h"
#include "platform/store/local_store.h"

namespace geno::app {

class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // Before anything opens the profile, point it at a folder of our own.
    QVERIFY(profile_.isValid());
    qputenv("GENOGRAMME_PROFILE", profile_.path().toUtf8());
    platform::LocalStore::profile().set(i18n::kLanguageStorageKey, "en");
    startSession();
  }

  void startsInTheStoredLanguageAndRemembersChanges() {
    QCOMPARE(QString::fromStdString(i18n::currentLanguage()), QStringLiteral("en"));
    i18n::setLanguage("fr");
    QCOMPARE(platform::LocalStore::profile().get(i18n::kLanguageStorageKey), std::optional<std::string>("fr"));
  }

  void windowHasItsTitleAndSizes() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Génogramme"));
    // 1280 × 800, or what the screen leaves of it (never under the minimum).
    const QSize screen = window.screen()->availableGeometry().size();
    // boundedTo takes the smaller of each dimension and expandedTo the larger: 1024 × 768
    // available gives 1024 × 768, while 800 × 560 gives 900 × 600.
    QCOMPARE(window.size(), QSize(1280, 800).boundedTo(screen).expandedTo(QSize(900, 600)));
    QCOMPARE(window.minimumSize(), QSize(900, 600));
    // A fresh profile opens on the terms, in the language of the moment.
    QVERIFY(window.findChild<AppRoot*>("racine"));
    auto* title = window.findChild<TermsScreen*>()->findChild<QLabel*>("cgv-titre");
    // The label is looked up once, so these checks pass only if a language change rewrites the
    // text of the existing widget.
    i18n::setLanguage("fr");
    QCOMPARE(title->text(), QStringLiteral("Avant de commencer"));
    i18n::setLanguage("en");
    QCOMPARE(title->text(), QString::fromStdString(i18n::translate("cgv.titre")));
    i18n::setLanguage("fr");
    if (const QByteArray shots = qgetenv("GENOGRAMME_SCREENSHOTS"); !shots.isEmpty()) {
      window.grab().save(QString::fromUtf8(shots) + "/main-window.png");
    }
  }

  void canvasWarningsReachTheJournal() {
    platform::journalClear();
    QVERIFY(isCanvasWarning("default", "QGraphicsScene::addItem: item has already been added to this scene"));
    QVERIFY(!isCanvasWarning("qt.qpa.xcb", "could not connect to display"));
    qWarning("QGraphicsScene::addItem: item has already been added to this scene");
    // The control message: one entry in total shows that the handler filters.
    qWarning("Something else entirely");
    const auto entries = platform::journalRead();
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(entries[0].type), QStringLiteral("rendu"));
  }

  void exceptionsInEventHandlersAreJournaled() {
    platform::journalClear();
    struct Throwing : QObject {
      // The throw leaves event() inside sendEvent, so the lines below run only if the application
      // catches it during delivery.
      bool event(QEvent*) override { throw std::runtime_error("panne dans un gestionnaire"); }
    } receiver;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
    const auto entries = platform::journalRead();
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(entries[0].message), QStringLiteral("panne dans un gestionnaire"));
  }

 private:
  QTemporaryDir profile_;
};

}  // namespace geno::app

int main(int argc, char** argv) {
  // Written out because QTEST_MAIN would build a plain QApplication.
  geno::app::Application application(argc, argv);
  geno::app::MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
