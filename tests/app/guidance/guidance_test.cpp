// The example dossier, the guide, the help and the guided tour in a
// temporary profile.

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "app/editor/dossier_view.h"
#include "app/guidance/example_dossier.h"
#include "app/guidance/guide_content.h"
#include "app/guidance/guide_dialog.h"
#include "app/guidance/help_dialog.h"
#include "app/guidance/tour_overlay.h"
#include "app/shell/home_screen.h"
#include "app/shell/terms.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"
#include "../shell/shell_support.h"

namespace geno::app {

namespace {

struct Open {
  test::Profile profile;
  std::unique_ptr<Session> session = profile.session();
  Open() { session->vault().setupVault("correct horse", false); }
};

// Henri's notes as stored in the dossier.
std::string henriNote(platform::DossierStore& store, const std::string& id) {
  const auto record = doc::recordFromJson(*store.readDossier(id));
  for (const doc::Node& node : record->nodes) {
    if (doc::identityOf(node).firstName == "Henri") return doc::textOf(doc::metadataOf(node).clinicalNotes);
  }
  return {};
}

// A root over an open vault, shown at 1280 × 800, on the home screen.
struct Root {
  test::Profile profile;
  std::unique_ptr<Session> session;
  std::unique_ptr<AppRoot> root;
  Root() {
    profile.local.set(kTermsStorageKey, termsAcceptance(profile.time.now));
    session = profile.session();
    session->vault().setupVault("correct horse", false);
    root = std::make_unique<AppRoot>(*session);
    root->resize(1280, 800);
    root->show();
  }
  HomeScreen* home() const { return qobject_cast<HomeScreen*>(root->screen()); }
  QWidget* bubble() const { return root->tourOverlay()->bubble(); }
  QString bubbleText(const char* name) const { return bubble()->findChild<QLabel*>(name)->text(); }
};

QRect rectIn(QWidget* widget, QWidget* ancestor) { return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size()); }

// Waits for the overlay to find the step's target on screen, and for the
// target to come to rest (a panel slides in, the halo follows its person).
bool waitForHighlight(TourOverlay* overlay) {
  QDeadlineTimer deadline(15000);
  std::optional<QRect> before;
  while (!deadline.hasExpired() && (!overlay->highlight() || overlay->highlight() != before)) {
    before = overlay->highlight();
    QTest::qWait(150);
  }
  return overlay->highlight().has_value();
}

// A press and release in the middle of the frame, on whatever is there as a
// user would make it: an open menu (a window of its own) or the window's
// own widget under that point.
bool clickHighlight(Root& r) {
  const QPoint local = r.root->tourOverlay()->highlight()->center();
  const QPoint global = r.root->mapToGlobal(local);
  QWidget* under = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(top) && top->isVisible() && top->geometry().contains(global)) under = top;
  }
  if (!under) under = r.root->childAt(local);
  if (!under) return false;
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
  return true;
}

}  // namespace

class GuidanceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { i18n::setLanguage("fr"); }

  // Asked twice: one dossier; its family, flag and counter as saved; deleted:
  // the next request builds a fresh one; a duplicate is an ordinary dossier.
  void exampleCreatedOnceThenFoundByItsFlag() {
    Open open;
    platform::DossierStore& store = open.session->store();
    store.createDossier({"Jean", "Dupont", ""});
    const std::string id = openExampleDossier(store);
    QCOMPARE(openExampleDossier(store), id);
    QCOMPARE(store.listDossiers().size(), std::size_t(2));

    const auto record = doc::recordFromJson(*store.readDossier(id));
    QVERIFY(record && record->exemple.value_or(false));
    QCOMPARE(doc::textOf(record->firstName), std::string("Camille"));
    QVERIFY(record->nodes.size() > 40);
    QVERIFY(record->nextId.value_or(0) > std::int64_t(record->nodes.size()));

    const auto copy = store.duplicateDossier(*store.readDossier(id), {"Camille", "Exemple", ""});
    QVERIFY(!platform::summaryOf(copy).exemple);
    QCOMPARE(openExampleDossier(store), id);

    store.deleteDossier(id);
    const std::string fresh = openExampleDossier(store);
    QVERIFY(fresh != id);
    QVERIFY(fresh != copy.value("id", ""));
  }

  // The notes are written in the language of the moment and stay so.
  void exampleTextsInTheLanguageInForce() {
    Open open;
    platform::DossierStore& store = open.session->store();
    i18n::setLanguage("en");
    const std::string id = openExampleDossier(store);
    QCOMPARE(henriNote(store, id), std::string("Paternal grandfather. Long-standing heart disease."));
    i18n::setLanguage("fr");
    QCOMPARE(openExampleDossier(store), id);
    QCOMPARE(henriNote(store, id), std::string("Paternal grandfather. Long-standing heart disease."));
  }

  // « Précédent » from the first section goes back to the start page; the
  // last section offers « Commencer » instead of « Suivant ».
  void guideFooter() {
    GuideDialog guide({}, nullptr);
    auto* previous = guide.findChild<QPushButton*>("guide-precedent");
    auto* next = guide.findChild<QPushButton*>("guide-suivant");
    auto* start = guide.findChild<QPushButton*>("guide-commencer");
    QVERIFY(!guide.findChild<QPushButton*>("guide-exemple"));
    QVERIFY(!guide.findChild<QPushButton*>("guide-visite"));
    QVERIFY(start->isVisibleTo(&guide) && !next->isVisibleTo(&guide));
    guide.findChild<QPushButton*>("carte-avance")->click();
    QCOMPARE(guide.current(), 6);
    QCOMPARE(guide.findChild<QLabel*>("guide-position")->text(), QStringLiteral("Section 7 sur 12"));
    QCOMPARE(guide.findChild<QLabel*>("guide-section-titre")->text(), QStringLiteral("Anonymiser"));
    guide.showSection(0);
    previous->click();
    QCOMPARE(guide.current(), -1);
    guide.showSection(11);
    QVERIFY(start->isVisibleTo(&guide) && !next->isVisibleTo(&guide));
    guide.showSection(10);
    next->click();
    QCOMPARE(guide.current(), 11);
  }

  // The guide opens by itself on a first visit; « Voir un exemple » opens
  // the example and counts the guide as read; a dossier section's tour opens
  // the example without doing so.
  void guideOnTheHomeScreen() {
    Open open;
    open.profile.local.remove("genogramme-bienvenue-vue");
    {
      HomeScreen home(*open.session);
      auto* guide = home.findChild<GuideDialog*>("guide");
      QVERIFY(guide && guide->isVisible());
      QSignalSpy opened(&home, &HomeScreen::openDossier);
      QSignalSpy tour(&home, &HomeScreen::tourRequested);
      guide->showSection(9);
      guide->findChild<QPushButton*>("guide-visite")->click();
      QCOMPARE(tour.size(), 1);
      QCOMPARE(tour.front().front().toString(), QStringLiteral("avance.analyse"));
      QCOMPARE(opened.size(), 1);
      QCOMPARE(opened.front().front().toString().toStdString(), openExampleDossier(open.session->store()));
      QVERIFY(!open.profile.local.get("genogramme-bienvenue-vue"));
    }
    HomeScreen home(*open.session);
    QTRY_VERIFY(home.findChild<GuideDialog*>("guide"));
    QSignalSpy opened(&home, &HomeScreen::openDossier);
    home.findChild<QPushButton*>("guide-exemple")->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(open.profile.local.get("genogramme-bienvenue-vue"), std::optional<std::string>("1"));
    QCOMPARE(open.session->store().listDossiers().size(), std::size_t(1));
  }

  // A home tour: the frame on the settings button, the bubble under it; the
  // real click moves on; the landmark's last step offers « Terminer la
  // visite », which ends it.
  void homeTourPlayedToItsEnd() {
    Root r;
    QTRY_VERIFY(r.home() && r.home()->loaded());
    r.root->startTour({"avance.proteger", 0});
    auto* settings = r.home()->findChild<QWidget*>("reglages");
    QVERIFY(settings);
    QCOMPARE(r.root->tourOverlay()->highlight(), std::optional<QRect>(rectIn(settings, r.root.get())));
    QCOMPARE(r.bubbleText("visite-etape"), QStringLiteral("Étape 1 sur 2"));
    QVERIFY(r.bubble()->y() >= rectIn(settings, r.root.get()).bottom() + 12);
    QVERIFY(!r.bubble()->findChild<QPushButton*>("visite-suivant")->isVisibleTo(r.bubble()));
    QTest::mouseClick(settings, Qt::LeftButton);
    QTRY_COMPARE(r.root->tour()->index, 1);
    QVERIFY(r.home()->settingsOpen());
    QTRY_VERIFY(r.root->tourOverlay()->highlight());
    auto* next = r.bubble()->findChild<QPushButton*>("visite-suivant");
    QVERIFY(next->isVisibleTo(r.bubble()));
    QCOMPARE(next->text(), QStringLiteral("Terminer la visite"));
    next->click();
    QVERIFY(!r.root->tour());
    QVERIFY(!r.root->tourOverlay()->isVisible());
  }

  // A dossier tour asked for from the home screen opens the example dossier;
  // a target not on screen leaves the bubble at the bottom with a hint;
  // Escape ends the tour at once.
  void dossierTourOpensTheExample() {
    Root r;
    QTRY_VERIFY(r.home() && r.home()->loaded());
    r.root->playTour("avance.analyse");
    QVERIFY(r.root->tour());
    QCOMPARE(r.root->openDossierId(), std::optional<std::string>(openExampleDossier(r.session->store())));
    r.root->tourOverlay()->track();
    if (!r.root->tourOverlay()->highlight()) {
      QVERIFY(r.bubble()->findChild<QLabel*>("visite-attente")->isVisibleTo(r.bubble()));
      QCOMPARE(r.bubble()->geometry().bottom() + 1, r.root->height() - 24);
    }
    QTest::keyClick(r.root->screen(), Qt::Key_Escape);
    QVERIFY(!r.root->tour());
    QVERIFY(!r.root->tourOverlay()->isVisible());
  }

  void everyTourPlaysToItsEnd_data() {
    QTest::addColumn<QString>("section");
    for (const GuideSection* section : guideSections()) {
      QTest::newRow(section->key().c_str()) << QString::fromStdString(section->key());
    }
  }

  // Each tour asked for from the guide, on a fresh profile, played by doing
  // what the bubble asks: every step finds its element on the real screen
  // (the example dossier for a dossier tour), the bubble stays inside the
  // window, an action step moves on with a click on the frame, a landmark
  // with « Suivant » (« Terminer la visite » at the end).
  void everyTourPlaysToItsEnd() {
    QFETCH(QString, section);
    Root r;
    QTRY_VERIFY(r.home() && r.home()->loaded());
    r.root->playTour(section.toStdString());
    if (auto* view = qobject_cast<editor::DossierView*>(r.root->screen())) QTRY_VERIFY(view->loaded());
    const GuideSection& played = *guideSection(section.toStdString());
    TourOverlay* overlay = r.root->tourOverlay();
    const int total = static_cast<int>(played.steps.size());
    for (int index = 0; index < total; ++index) {
      const TourStep& step = played.steps[index];
      QVERIFY(r.root->tour());
      QCOMPARE(r.root->tour()->index, index);
      if (!waitForHighlight(overlay)) {
        QFAIL(qPrintable(QStringLiteral("step %1: nothing on screen carries « %2 »")
                             .arg(index + 1)
                             .arg(QString::fromStdString(step.target))));
      }
      QVERIFY(r.root->rect().contains(r.bubble()->geometry()));
      QVERIFY(!r.bubble()->findChild<QLabel*>("visite-attente")->isVisibleTo(r.bubble()));
      auto* next = r.bubble()->findChild<QPushButton*>("visite-suivant");
      QCOMPARE(next->isVisibleTo(r.bubble()), !step.action);
      if (step.action) {
        QVERIFY(clickHighlight(r));
      } else {
        QCOMPARE(next->text(), index == total - 1 ? QStringLiteral("Terminer la visite") : QStringLiteral("Suivant"));
        next->click();
      }
      if (index == total - 1) {
        QTRY_VERIFY(!r.root->tour());
      } else {
        QTRY_VERIFY(r.root->tour() && r.root->tour()->index == index + 1);
      }
    }
    QVERIFY(!overlay->isVisible());
  }

  // Over the smallest window nothing is squeezed: the guide's contents keep
  // their height (they scroll), the help's legend fits its width; both
  // dialogs stay inside the window.
  void dialogsFitTheSmallestWindow() {
    QWidget window;
    window.resize(900, 600);
    window.show();
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    GuideDialog* guide = openGuide(&window, {});
    QApplication::processEvents();
    QVERIFY(inside.contains(guide->geometry()));
    for (const QPushButton* entry : guide->findChildren<QPushButton*>(QRegularExpression("^section-"))) {
      QVERIFY2(entry->height() >= entry->sizeHint().height(), qPrintable(entry->objectName()));
    }
    guide->reject();
    ModalDialog* help = openHelp(&window);
    QApplication::processEvents();
    QVERIFY(inside.contains(help->geometry()));
    const QWidget* body = help->findChild<QWidget*>("aide-legende")->parentWidget();
    QVERIFY(body->width() <= body->parentWidget()->width());
    help->reject();
  }

  // The help lists its three parts and the 49 legend entries.
  void helpShowsTheWholeLegend() {
    QWidget parent;
    ModalDialog* help = openHelp(&parent);
    QCOMPARE(help->findChildren<QWidget*>("legende-entree").size(), 49);
    QVERIFY(!help->findChild<QPushButton*>("aide-guide"));
    QVERIFY(help->findChild<QWidget*>("aide.prise")->findChild<QLabel*>()->text().contains("<ol"));
    help->reject();
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::GuidanceTest)
#include "guidance_test.moc"
