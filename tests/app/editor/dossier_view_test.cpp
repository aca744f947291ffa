// The dossier view against a real store in a temporary profile: opening,
// the halo's quick adds, refusals, link mode, deletion questions, undo from
// the keyboard, and the save after each change (read back from the store).

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest>

#include "app/editor/actions_menu.h"
#include "app/editor/canvas_view.h"
#include "app/editor/dossier_view.h"
#include "app/editor/halo.h"
#include "app/editor/status_badge.h"
#include "app/kit/texts.h"
#include "app/output/print_preview.h"
#include "open_dossier.h"
#include "app/shell/shell_support.h"
#include "app/kit/dialogs.h"
#include "app/kit/theme.h"
#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"
#include "platform/journal/error_journal.h"

namespace geno::app::editor {

using test::Profile;

namespace {

QString shots() { return qEnvironmentVariable("GENOGRAMME_SCREENSHOTS"); }

void shoot(QWidget* window, const char* name) {
  if (shots().isEmpty()) return;
  QApplication::processEvents();
  window->grab().save(shots() + QStringLiteral("/dossier-%1.png").arg(QLatin1String(name)));
}

}  // namespace

class DossierViewTest : public QObject {
  Q_OBJECT

  using Open = test::OpenDossier;

 private Q_SLOTS:
  void initTestCase() {
    // The error journal lives in the profile: a temporary one.
    qputenv("GENOGRAMME_PROFILE", journalFolder_.path().toUtf8());
    // The program's look, so that screenshots show what a user sees.
    applyTheme(*qApp);
  }

  void opensTheExampleFamilyWithTitleAndAge() {
    Open open(true);
    QVERIFY(open.view->loaded());
    QVERIFY(open.view->title().startsWith(QStringLiteral("Camille Exemple · ")));
    QCOMPARE(open.view->canvas()->accessibleName(), QStringLiteral("Génogramme de Camille Exemple — schéma interactif"));
    QVERIFY(!open.view->canvas()->personBoxInViewport("patient").isEmpty());
    shoot(open.window.get(), "exemple");
    open.select("patient");
    QVERIFY(open.view->halo()->visible());
    shoot(open.window.get(), "halo");
    open.halo("parents")->click();
    QApplication::processEvents();
    shoot(open.window.get(), "menu-parents");
    // Camille's parents are both there: the entries say why they are off.
    QMenu* menu = open.view->halo()->openMenu();
    QVERIFY(menu);
    // Its two groups are headed by their names, not by bare lines.
    QStringList headings;
    for (const QLabel* heading : menu->findChildren<QLabel*>("menuHeading")) headings << heading->text();
    QCOMPARE(headings, QStringList({QString::fromStdString(i18n::translate("halo.parents")),
                                    QString::fromStdString(i18n::translate("halo.fratrie"))}));
    const QList<QAction*> entries = menu->actions();
    const auto father = std::find_if(entries.begin(), entries.end(), [](QAction* a) {
      return a->text() == QString::fromStdString(i18n::translate("lien.type.pere"));
    });
    QVERIFY(father != entries.end());
    QVERIFY(!(*father)->isEnabled());
    QCOMPARE((*father)->toolTip(), QString::fromStdString(i18n::translate("lien.garde.deuxParents")));
  }

  void actionsMenuKeyboardModesAndDuplicate() {
    Open open(true);
    ActionsButton* button = open.view->actionsButton();
    QCOMPARE(button->accessibleName(), QStringLiteral("Plus d’actions"));
    button->openMenu();
    QMenu* menu = button->menu();
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Réorganiser le schéma"));
    // Up from the first entry wraps to the last; Down wraps back.
    QTest::keyClick(menu, Qt::Key_Up);
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Imprimer / PDF"));
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Réorganiser le schéma"));
    QTest::keyClick(menu, Qt::Key_End);
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Imprimer / PDF"));
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    QVERIFY(button->hasFocus());

    // "Codes": the names go, the button stays highlighted with the menu closed.
    button->openMenu();
    shoot(open.window.get(), "menu-actions");
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("Codes")) {
        menu->hide();
        action->trigger();
      }
    QApplication::processEvents();
    open.view->flush();
    QCOMPARE(open.editor().anonymityMode(), std::string("codes"));
    QVERIFY(button->property("highlighted").toBool());
    QVERIFY(!open.view->title().contains(QStringLiteral("Camille")));
    shoot(open.window.get(), "codes");

    // The copy takes the new first name; this dossier keeps its own.
    QSignalSpy opened(open.view, &DossierView::openDossierRequested);
    QTimer::singleShot(0, [] {
      ModalDialog* dialog = ModalDialog::shown();
      QVERIFY(dialog);
      auto* first = dialog->findChild<QLineEdit*>("prenom");
      QCOMPARE(first->text(), QStringLiteral("Camille"));
      first->setText(QStringLiteral("Camille-copie"));
      dialog->findChild<QLineEdit*>("naissance")->setText(QStringLiteral("hier"));
      QVERIFY(dialog->findChild<QLabel*>("formatDate")->isVisible());
      dialog->findChild<QPushButton*>("creer")->click();
    });
    open.view->duplicate();
    QCOMPARE(opened.count(), 1);
    const std::string copyId = opened.first().first().toString().toStdString();
    const auto copy = doc::recordFromJson(*open.session->store().readDossier(copyId));
    QVERIFY(copy);
    QCOMPARE(doc::textOf(copy->firstName), std::string("Camille-copie"));
    QCOMPARE(doc::textOf(copy->birthDate), std::string("hier"));
    QVERIFY(!copy->exemple.value_or(false));
    QCOMPARE(copy->nodes.size(), open.editor().document().nodes.size());
    QCOMPARE(doc::textOf(open.stored().firstName), std::string("Camille"));
  }

  void quickAddNamesInPlaceAndEveryChangeIsSaved() {
    Open open(false);
    open.view->canvas()->focusPerson("patient");
    open.select("patient");
    open.halo("child")->click();  // no union yet: added at once
    open.view->flush();
    const auto child = open.editor().selectedPersonId();
    QVERIFY(child && *child != "patient");
    QCOMPARE(open.editor().renamingPersonId(), child);
    // The keyboard's place on the canvas went with the selection.
    QCOMPARE(open.view->canvas()->focusedPersonId(), child);
    QTest::qWait(450);  // the view glides to the new person
    shoot(open.window.get(), "prenom");
    Q_EMIT open.view->canvas()->nameCommitted(*child, QStringLiteral("  Léa "));
    const doc::DossierRecord saved = open.stored();
    const doc::Node* lea = doc::findNode(saved.nodes, *child);
    QVERIFY(lea);
    QCOMPARE(doc::textOf(doc::identityOf(*lea).firstName), std::string("Léa"));
    QCOMPARE(doc::textOf(doc::identityOf(*lea).lastName), std::string("Exemple"));
    QVERIFY(saved.ordreDisposition.has_value());
    QCOMPARE(saved.nextId, open.editor().document().nextId);

    // Ctrl+Z on the canvas takes the name back, and the store follows.
    open.view->canvas()->setFocus();
    QTest::keyClick(open.view->canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc::textOf(doc::identityOf(*doc::findNode(open.stored().nodes, *child)).firstName), std::string());
  }

  void mouseAndKeyboardAsAPersonUsesThem() {
    Open open(false);
    QWidget* viewport = open.view->canvas()->viewport();
    const QPoint centre = open.view->canvas()->personBoxInViewport("patient").center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
    open.view->flush();
    QCOMPARE(open.editor().selectedPersonId(), std::optional<std::string>("patient"));
    QVERIFY(open.view->halo()->visible());

    // A drag moves the person and is one undo step, saved where it is let go.
    const doc::Position before = open.editor().document().nodes.front().position;
    const std::size_t steps = open.editor().history().pastSize();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre);
    for (int dx = 10; dx <= 80; dx += 10) QTest::mouseMove(viewport, centre + QPoint(dx, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre + QPoint(80, 0));
    open.view->flush();
    const doc::Position after = doc::findNode(open.stored().nodes, "patient")->position;
    QVERIFY(after.x > before.x + 10);
    QCOMPARE(after.y, before.y);
    QCOMPARE(open.editor().history().pastSize(), steps + 1);

    // Escape lets go of the person and leaves the keyboard on it; Enter takes
    // it again and puts the keyboard on the halo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    open.view->flush();
    QVERIFY(!open.editor().selectedPersonId());
    QCOMPARE(open.view->canvas()->focusedPersonId(), std::optional<std::string>("patient"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    open.view->flush();
    QCOMPARE(open.editor().selectedPersonId(), std::optional<std::string>("patient"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(open.halo("rename")));

    // Ctrl+Z from the halo's button takes the drag back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    open.view->flush();
    QCOMPARE(doc::findNode(open.stored().nodes, "patient")->position, before);
  }

  // In a short bar the badge's words give way before the title is cut below
  // its room, whatever the badge has to say after an edit.
  void aShortBarKeepsTheTitlesRoom() {
    Open open(true);
    open.window->resize(900, 600);
    QApplication::processEvents();
    const auto* title = open.view->findChild<QLabel*>(QStringLiteral("dossierTitle"));
    QVERIFY(title);
    const auto roomy = [&] {
      const int wanted = std::min(160, title->fontMetrics().horizontalAdvance(open.view->title()));
      return title->width() >= wanted;
    };
    QVERIFY(roomy());
    open.select("patient");
    open.halo("child")->click();
    open.view->flush();
    QApplication::processEvents();
    QVERIFY(roomy());
  }

  void openingADossierAgainLeavesItsDate() {
    Open open(false);
    const std::optional<std::string> updated = open.stored().updatedAt;  // laid out and saved at the first opening
    open.profile.time.now += std::chrono::hours(1);
    open.window.reset();
    DossierView again(*open.session, open.id, [] {});
    QSignalSpy ready(&again, &DossierView::ready);
    QVERIFY(again.loaded() || ready.wait(20000));
    again.flush();
    QCOMPARE(doc::recordFromJson(*open.session->store().readDossier(open.id))->updatedAt, updated);
  }

  void aMissingDossierGoesBackToTheList() {
    Open open(false);
    bool back = false;
    DossierView missing(*open.session, "dossier-absent", [&back] { back = true; });
    QTRY_VERIFY(back);
    QVERIFY(!missing.loaded());
  }

  void everyKindCanBeQuickAddedFromTheHalo() {
    struct Case {
      const char* kind;
      const char* button;  // the halo button; the parents menu entries go through "parents"
      const char* gender;
      bool familyName;
    };
    const Case cases[] = {
        {"pere", "parents", "homme", true},        {"mere", "parents", "femme", true},
        {"frere", "parents", "homme", true},       {"soeur", "parents", "femme", true},
        {"demi-frere", "parents", "homme", true},  {"demi-soeur", "parents", "femme", true},
        {"conjoint", "partner", "", false},        {"enfant", "child", "", true},
    };
    Open open(false);
    for (const Case& c : cases) {
      open.select("patient");
      const std::size_t before = open.editor().document().nodes.size();
      open.halo(c.button)->click();
      QApplication::processEvents();
      if (std::string_view(c.button) == "parents")
        open.choose(QString::fromStdString(i18n::translate(doc::relativeKindKey(c.kind))));
      // A question (which union, which side) takes its first answer.
      if (open.editor().selectedPersonId() == std::optional<std::string>("patient") && open.view->halo()->openMenu()) {
        const QList<QAction*> entries = open.view->halo()->openMenu()->actions();
        const auto first = std::find_if(entries.begin(), entries.end(),
                                        [](QAction* a) { return !a->isSeparator() && a->isEnabled() && !a->text().isEmpty(); });
        QVERIFY2(first != entries.end(), c.kind);
        open.view->halo()->openMenu()->hide();
        (*first)->trigger();
        QApplication::processEvents();
      }
      open.view->flush();
      QVERIFY2(open.editor().document().nodes.size() > before, c.kind);
      const auto added = open.editor().selectedPersonId();
      QVERIFY2(added && *added != "patient", c.kind);
      QCOMPARE(open.editor().renamingPersonId(), added);
      const doc::Identity& identity = doc::identityOf(*doc::findNode(open.editor().document().nodes, *added));
      QCOMPARE(doc::textOf(identity.gender), std::string(c.gender));
      QCOMPARE(doc::textOf(identity.lastName), std::string(c.familyName ? "Exemple" : ""));
      Q_EMIT open.view->canvas()->nameCancelled(*added);
    }
  }

  void refusalsAreAlertsAndLinkModeMakesTheLink() {
    Open open(true);
    open.select("patient");
    // A third parent is refused by the rules before anything changes.
    const doc::Document before = open.editor().document();
    open.view->editor()->selectPerson("patient");
    const editing::EditResult refused = open.editor().addRelative("pere", {});
    QVERIFY(refused.alert);
    QCOMPARE(open.editor().document(), before);

    open.select("patient");
    open.halo("link")->click();
    open.choose(QString::fromStdString(i18n::translate("lien.maltraitance.violence-physique")));
    open.choose(QString::fromStdString(i18n::translate("lien.sens.auteur")));
    QVERIFY(open.editor().linking());
    shoot(open.window.get(), "liaison");
    Q_EMIT open.view->canvas()->personClicked("patient");
    open.view->flush();
    QCOMPARE(open.editor().linkingMessage(), std::optional<std::string>(i18n::translate("lien.garde.autreQueDepart")));
    std::string target;
    for (const doc::Node& n : open.editor().document().nodes)
      if (doc::isPerson(n) && n.id != "patient" && !doc::transversalLinkGuard("patient", n.id, open.editor().document().edges,
                                                                              "normal", "violence-physique"))
        target = n.id;
    QVERIFY(!target.empty());
    Q_EMIT open.view->canvas()->personClicked(target);
    open.view->flush();
    QVERIFY(!open.editor().linking());
    const std::vector<doc::Edge> edges = open.stored().edges;
    const auto found = std::find_if(edges.begin(), edges.end(), [&](const doc::Edge& e) {
      return (e.source == "patient" && e.target == target) || (e.source == target && e.target == "patient");
    });
    QVERIFY(found != edges.end());
    const doc::Edge& made = *found;
    QCOMPARE(std::string(doc::emotionalTypeOf(made.data)), std::string("violence-physique"));
    QCOMPARE(std::string(doc::directionOf(made.data)), std::string(made.source == "patient" ? "aToB" : "bToA"));
  }

  void deletionAsksFirstAndCountsTheLines() {
    Open open(false);
    open.select("patient");
    open.halo("partner")->click();
    open.view->flush();
    const std::string partner = *open.editor().selectedPersonId();
    Q_EMIT open.view->canvas()->nameCommitted(partner, QStringLiteral("Bob"));
    open.view->flush();
    open.select(partner);
    open.answer = false;
    open.halo("delete")->click();
    QCOMPARE(open.questions.size(), 1);
    QCOMPARE(open.questions.back(),
             QString::fromStdString(i18n::translate("canevas.supprimer.confirmeAvecLiens", {{"nom", "Bob"}, {"n", 1}})));
    QVERIFY(doc::findNode(open.editor().document().nodes, partner));
    open.answer = true;
    open.view->canvas()->setFocus();
    QTest::keyClick(open.view->canvas(), Qt::Key_Delete);
    QVERIFY(!doc::findNode(open.stored().nodes, partner));
    QCOMPARE(open.stored().nodes.size(), std::size_t{1});  // the union went with him

    // Nothing to link among half-siblings: only the information, no undo step.
    const std::size_t steps = open.editor().history().pastSize();
    open.view->linkHalfSiblings();
    QCOMPARE(open.alerts.back(), text("canevas.info.aucuneDemiFratrie"));
    QCOMPARE(open.editor().history().pastSize(), steps);
  }

  // The output pages over the view keep their keys: Escape closes the page
  // (the person stays selected), Ctrl+Z undoes nothing behind it. The print
  // preview counts the persons the canvas shows.
  void outputPagesKeepTheirKeys() {
    Open open(true);
    Q_EMIT open.view->canvas()->nameCommitted("patient", QStringLiteral("Dominique"));
    open.view->flush();
    open.select("patient");
    for (const bool events : {true, false}) {
      if (events) open.view->openEventsPage();
      else open.view->openPrintPreview();
      OutputPage* page = OutputPage::openOver(open.view);
      QVERIFY(page);
      auto* close = page->findChild<QPushButton*>("fermer");
      close->setFocus();
      QTest::keyClick(close, Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(doc::identityOf(*doc::findNode(open.editor().document().nodes, "patient")).firstName,
               std::optional<std::string>("Dominique"));
      if (auto* preview = qobject_cast<PrintPreview*>(page)) {
        const auto& shown = open.view->canvas()->content().nodes;
        QCOMPARE(preview->content().persons, int(std::count_if(shown.begin(), shown.end(), doc::isPerson)));
        QCOMPARE(QString::fromStdString(preview->content().heading), QStringLiteral("Génogramme — Dominique Exemple"));
      }
      QTest::keyClick(close, Qt::Key_Escape);
      QVERIFY(!OutputPage::openOver(open.view));
      QCOMPARE(open.editor().selectedPersonId(), std::optional<std::string>("patient"));
    }
  }

  // A backup named without its extension is written as a .json file (the
  // host writes no other kind of text file), and the dossier remembers it.
  void aBackupNamedWithoutExtensionGetsIt() {
    Open open(false);
    QTemporaryDir folder;
    app::test::onNextDialog([&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      QVERIFY(files);
      QVERIFY(!files->windowTitle().isEmpty());
      files->selectFile(folder.filePath(QStringLiteral("dupont")));
      dialog->accept();  // QFileDialog's own accept() is protected; it runs through the base
    });
    open.view->exportBackup();
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("dupont.json"))));
    QVERIFY(open.alerts.isEmpty());
    QVERIFY(open.stored().lastExportAt.has_value());
  }

  void aFailedSaveShowsOnTheBadgeAndInTheJournal() {
    Open open(false);
    open.failWrites = true;
    open.select("patient");
    open.editor().togglePin();
    open.view->flush();
    QTRY_VERIFY(open.view->saveFailed());
    const auto entries = platform::journalRead();
    QVERIFY(std::any_of(entries.begin(), entries.end(), [](const platform::JournalEntry& e) {
      return e.message.starts_with("enregistrement-dossier: ") && e.message.find("disque plein") != std::string::npos;
    }));
    // Editing goes on; the next write that succeeds holds everything.
    open.failWrites = false;
    open.editor().togglePin();
    QVERIFY(!doc::isPinned(*doc::findNode(open.stored().nodes, "patient")));
    open.editor().togglePin();
    QVERIFY(doc::isPinned(*doc::findNode(open.stored().nodes, "patient")));
  }

  void aBurstOfEditsMakesOneBackupWrite() {
    Open open(false, true);
    open.select("patient");
    const int before = open.backup->writes;
    for (const char* name : {"A", "An", "Ann"}) {
      open.editor().commitName("patient", name);
      open.view->flush();
    }
    QTRY_COMPARE_WITH_TIMEOUT(open.backup->writes, before + 1, 6000);
    QTest::qWait(2500);
    QCOMPARE(open.backup->writes, before + 1);
  }

  // Closing the view, locking and quitting do not wait for the two seconds:
  // the last edits are in the backup folder at once.
  void theLastEditsReachTheBackupWhenTheViewCloses() {
    Open open(false, true);
    open.select("patient");
    const int before = open.backup->writes;
    open.editor().commitName("patient", "Anne");
    open.view->flush();
    QCOMPARE(open.backup->writes, before);  // the timer waits
    open.view->flushBeforeClosing();         // locking, another dossier opened
    QCOMPARE(open.backup->writes, before + 1);
    QTest::qWait(2300);
    QCOMPARE(open.backup->writes, before + 1);  // nothing left pending

    open.editor().commitName("patient", "Annie");  // not even redrawn yet
    open.window.reset();                           // back to the list, or quitting
    QCOMPARE(open.backup->writes, before + 2);
  }

  // A dossier saved before its fields were held opens, says which field is
  // too long, and writes no backup that could not be restored until the
  // field is shortened; the badge leads to the field.
  void aDossierOverALimitOpensAndNamesTheField() {
    Open open(false, true);
    open.window.reset();  // its last save written first, not over the record below
    nlohmann::ordered_json record = *open.session->store().readDossier(open.id);
    for (auto& node : record["nodes"])
      if (node["id"] == "patient") node["data"]["metadata"]["clinicalNotes"] = std::string(20'001, 'n');
    open.session->store().saveDossier(record);

    QStringList alerts;
    ViewDialogs dialogs{[](QWidget*, const QString&) { return true; },
                        [&alerts](QWidget*, const QString& m) { alerts << m; }};
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new DossierView(*open.session, open.id, [] {}, &window, dialogs);
    layout->addWidget(view);
    window.show();
    QSignalSpy ready(view, &DossierView::ready);
    QVERIFY(view->loaded() || ready.wait(20000));
    // The catalogue's words; the screen glues French punctuation to them.
    const std::string why = "Camille Exemple — Notes cliniques : 20001 caractères pour 20000 au plus.";
    QTRY_COMPARE(alerts.size(), 1);
    QVERIFY2(alerts[0].startsWith(app::glued("Ce dossier dépasse une limite des fichiers de sauvegarde : " + QString::fromStdString(why))),
             qPrintable(alerts[0]));
    QCOMPARE(view->statusBadge()->badge().label, std::string("Sauvegarde bloquée"));
    QVERIFY(view->statusBadge()->badge().detail.starts_with(why));

    const int before = open.backup->writes;
    view->editor()->selectPerson("patient");
    view->editor()->togglePin();
    view->flushBeforeClosing();
    QCOMPARE(open.backup->writes, before);  // refused: it could not be restored

    view->statusBadge()->openPanel();
    shoot(&window, "sauvegarde-bloquee");
    view->statusBadge()->panel()->findChild<QPushButton*>()->click();
    QTest::qWait(400);  // the record slides in
    shoot(&window, "sauvegarde-bloquee-champ");
    QVERIFY(view->editor()->inspectorOpen());
    QCOMPARE(view->editor()->selectedPersonId(), std::optional<std::string>("patient"));

    view->editor()->updatePersonField("clinicalNotes", "", std::string(20'000, 'n'));
    view->flushBeforeClosing();
    QCOMPARE(open.backup->writes, before + 1);
    QCOMPARE(view->statusBadge()->badge().label, std::string("Sauvegarde active"));
  }

  // A record that cannot be read says so where the genogram would be: which
  // dossier, and what to do.
  void aDossierThatCannotBeReadSaysSo() {
    Open open(false);
    open.window.reset();
    nlohmann::ordered_json record = *open.session->store().readDossier(open.id);
    record["nodes"] = nlohmann::ordered_json::array({5});  // no node the editor can read
    open.session->store().saveDossier(record);
    bool back = false;
    QStringList alerts;
    ViewDialogs dialogs{[](QWidget*, const QString&) { return true; },
                        [&alerts](QWidget*, const QString& m) { alerts << m; }};
    DossierView broken(*open.session, open.id, [&back] { back = true; }, nullptr, dialogs);
    auto* notice = broken.findChild<QLabel*>(QStringLiteral("dossierLoading"));
    QTRY_VERIFY(notice && notice->text().startsWith(app::glued(QStringLiteral("Le dossier « Camille Exemple » n’a pas pu être ouvert"))));
    QVERIFY(!back);
    QVERIFY(!broken.loaded());
    QVERIFY(alerts.isEmpty());  // said where the genogram would be, not in a box
    broken.resize(1280, 800);
    broken.show();
    shoot(&broken, "ouverture-impossible");
  }

 private:
  QTemporaryDir journalFolder_;
};

}  // namespace geno::app::editor

QTEST_MAIN(geno::app::editor::DossierViewTest)
#include "dossier_view_test.moc"
