// The person record in a real dossier view: opening and closing it, typing
// in its fields (one undo step per burst, stored as typed, nothing lost when
// the view goes), the fields a life symbol hides, and its two menus adding a
// relative, attaching an existing person as a child and drawing twins.

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app/inspectors/chronology_editor.h"
#include "app/inspectors/date_field.h"
#include "app/inspectors/person_inspector.h"
#include "app/inspectors/relation_menu.h"
#include "app/inspectors/transversal_menu.h"
#include "app/kit/input_rules.h"
#include "app/kit/side_panel.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"
#include "core/clinical/households.h"
#include "core/document/kinship_operations.h"
#include "open_dossier.h"

namespace geno::app::editor {

namespace {

const doc::Node* byName(const std::vector<doc::Node>& nodes, const std::string& firstName) {
  for (const doc::Node& node : nodes)
    if (doc::isPerson(node) && doc::textOf(doc::identityOf(node).firstName) == firstName) return &node;
  return nullptr;
}

QString shots() { return qEnvironmentVariable("GENOGRAMME_SCREENSHOTS"); }

void shoot(QWidget* window, const QString& name) {
  if (shots().isEmpty()) return;
  // A panel whose rows changed settles over two turns of the loop; the
  // canvas may be panning the person out from under the panel.
  QTest::qWait(SidePanel::kSlideMs + 60);
  window->grab().save(shots() + QStringLiteral("/inspector-%1.png").arg(name));
}

// The same, named after the language and the window's size.
void shootScreen(QWidget* window, const char* name) {
  shoot(window, QStringLiteral("%1-%2-%3x%4")
                    .arg(QLatin1String(name), QString::fromStdString(i18n::currentLanguage()))
                    .arg(window->width())
                    .arg(window->height()));
}

// Chooses the entry of a combo box holding `value`, as a click would.
void choose(QComboBox* combo, const QString& value) {
  const int index = combo->findData(value);
  QVERIFY2(index >= 0, qPrintable(value));
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

}  // namespace

class PersonInspectorTest : public QObject {
  Q_OBJECT

  using Open = test::OpenDossier;

  static PersonInspector* inspector(Open& open) {
    return static_cast<PersonInspector*>(open.view->overlayPanel(editing::OverlayPanel::Person));
  }
  static void openRecord(Open& open, const std::string& id) {
    Q_EMIT open.view->canvas()->personDoubleClicked(id);
    open.view->flush();
    QApplication::processEvents();
  }
  static std::string idOf(Open& open, const std::string& firstName) {
    const doc::Node* node = byName(open.editor().document().nodes, firstName);
    return node ? node->id : std::string();
  }

 private Q_SLOTS:
  void initTestCase() {
    qputenv("GENOGRAMME_PROFILE", journal_.path().toUtf8());
    applyTheme(*qApp);
    installInputRules(*qApp);
  }

  // The screens to look at, in both languages and both window sizes.
  void screens() {
    if (shots().isEmpty()) QSKIP("GENOGRAMME_SCREENSHOTS not set");
    for (const char* language : {"fr", "en"}) {
      for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        Open open(true);
        i18n::setLanguage(language);
        open.window->resize(size);
        QWidget* window = open.window.get();
        openRecord(open, idOf(open, "Jean"));
        PersonInspector* panel = inspector(open);
        shootScreen(window, "jean");
        panel->chronologySection()->setOpen(true);
        QApplication::processEvents();
        panel->scrollArea()->verticalScrollBar()->setValue(panel->scrollArea()->verticalScrollBar()->maximum());
        shootScreen(window, "jean-bas");
        open.select(idOf(open, "Sasha"));
        shootScreen(window, "sasha");
        open.select(idOf(open, "Henri"));
        choose(panel->symbolChoice(), QStringLiteral("fausse-couche"));
        open.view->flush();
        shootScreen(window, "fausse-couche");

        open.select("patient");
        panel->addSection()->setOpen(true);
        panel->relationMenu()->kindButton("frere")->click();
        QTest::keyClicks(panel->relationMenu()->firstNameField(), QStringLiteral("Lou"));
        shootScreen(window, "menu-relation");
        panel->relationMenu()->reset();

        open.select(idOf(open, "Éric"));
        panel->addSection()->setOpen(true);
        TransversalMenu* menu = panel->transversalMenu();
        menu->open();
        choose(menu->personChoice(), QString::fromStdString(idOf(open, "Marc")));
        choose(menu->natureChoice(), QStringLiteral("enfant-de"));
        panel->scrollArea()->ensureWidgetVisible(menu->submitButton());
        shootScreen(window, "menu-transversal");
      }
    }
    i18n::setLanguage("fr");
  }

  void opensOnTheSelectedPersonAndClosesAsAPanelDoes() {
    Open open(true);
    openRecord(open, "patient");
    PersonInspector* panel = inspector(open);
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->accessibleName(), QStringLiteral("Fiche du membre"));
    QCOMPARE(panel->firstNameField()->text(), QStringLiteral("Camille"));
    QVERIFY(panel->patientBox()->isChecked());
    // The halo's own actions give way to the record.
    QVERIFY(!open.view->halo()->button("rename")->isVisible());
    QVERIFY(panel->width() <= SidePanel::kOverlayMaxWidth);
    shoot(open.window.get(), QStringLiteral("camille"));

    // Another person selected while it is open: the record follows.
    open.select(idOf(open, "Jean"));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->firstNameField()->text(), QStringLiteral("Jean"));
    QVERIFY(panel->deceasedBox()->isChecked());
    QVERIFY(panel->deathField()->isVisible());
    QVERIFY(panel->conditionBox(0)->isChecked());  // addiction
    QCOMPARE(panel->householdField()->text(), QStringLiteral("Foyer parental"));
    QCOMPARE(panel->chronology()->cardCount(), 3);

    open.window->activateWindow();
    panel->firstNameField()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(panel->firstNameField(), Qt::Key_Escape);
    open.view->flush();
    QVERIFY(!panel->isVisible());
    QVERIFY(open.editor().selectedPersonId());  // the selection stays
  }

  // From the keyboard: Enter on « Fiche » opens the record, and what is typed
  // next goes into its first field.
  void enterOnTheRecordButtonCarriesTheKeyboardIntoTheRecord() {
    Open open(true);
    open.select("patient");
    open.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(open.window.get()));
    QToolButton* record = open.halo("record");
    record->setFocus(Qt::TabFocusReason);
    QTest::keyClick(record, Qt::Key_Return);
    PersonInspector* panel = inspector(open);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(!record->isVisible());
    QCOMPARE(QApplication::focusWidget(), panel->firstNameField());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("e"));
    open.view->flush();
    QCOMPARE(doc::textOf(doc::identityOf(*open.editor().selectedPerson()).firstName), std::string("Camillee"));
  }

  // The record does not hide its person: one standing where the panel opens
  // is brought into the part of the canvas left free; one already clear
  // stays put.
  void theRecordKeepsItsPersonInSight() {
    Open open(true);
    open.window->resize(900, 600);
    QApplication::processEvents();
    CanvasView* canvas = open.view->canvas();
    const std::string sasha = idOf(open, "Sasha");
    const QRect patient = canvas->personRectInViewport("patient");
    openRecord(open, "patient");
    QTest::qWait(SidePanel::kSlideMs + 100);
    const int panelLeft = canvas->viewport()->mapFromGlobal(inspector(open)->mapToGlobal(QPoint(0, 0))).x();
    QVERIFY(patient.right() < panelLeft);
    QCOMPARE(canvas->personRectInViewport("patient"), patient);

    QVERIFY(canvas->personRectInViewport(sasha).right() >= panelLeft);
    open.select(sasha);
    const auto clear = [&] {
      const QRect shown = canvas->personRectInViewport(sasha);
      return shown.left() >= 0 && shown.right() < panelLeft;
    };
    QTRY_VERIFY(clear());

    // Panned away by hand, the same person is not brought back at each refresh.
    canvas->centreOn(canvas->mapToScene(canvas->viewport()->rect().center()) + QPointF(400, 0), canvas->zoom(), 0);
    const QRect moved = canvas->personRectInViewport(sasha);
    QTest::keyClicks(inspector(open)->notesField(), QStringLiteral("x"));
    open.view->flush();
    QTest::qWait(SidePanel::kSlideMs + 100);
    QCOMPARE(canvas->personRectInViewport(sasha), moved);
  }

  void typingIsStoredAsTypedAndOneBurstIsOneUndoStep() {
    Open open(true);
    const std::string jean = idOf(open, "Jean");
    openRecord(open, jean);
    PersonInspector* panel = inspector(open);
    const std::size_t steps = open.editor().history().pastSize();
    panel->lastNameField()->selectAll();
    QTest::keyClicks(panel->lastNameField(), QStringLiteral("<b>Dupont</b> & fils"));
    QTest::keyClicks(panel->birthField()->field(), QStringLiteral("s"));  // "1958-03-02s"
    open.view->flush();
    QVERIFY(panel->birthField()->warning()->isVisible());
    const doc::DossierRecord storedRecord = open.stored();
    const doc::Node* stored = doc::findNode(storedRecord.nodes, jean);
    QVERIFY(stored);
    QCOMPARE(doc::textOf(doc::identityOf(*stored).lastName), std::string("<b>Dupont</b> & fils"));
    QCOMPARE(doc::textOf(doc::identityOf(*stored).birthDate), std::string("1958-03-02s"));
    QCOMPARE(open.editor().history().pastSize(), steps + 2);

    open.view->undo();
    open.view->flush();
    QCOMPARE(panel->birthField()->value(), QStringLiteral("1958-03-02"));
    QVERIFY(!panel->birthField()->warning()->isVisible());
    open.view->undo();
    open.view->flush();
    QCOMPARE(panel->lastNameField()->text(), QStringLiteral("Exemple"));
  }

  void aKeystrokeIsNotLostWhenTheViewCloses() {
    Open open(false);
    openRecord(open, "patient");
    PersonInspector* panel = inspector(open);
    panel->notesField()->setFocus();
    QTest::keyClicks(panel->notesField(), QStringLiteral("Suivi depuis 2021"));
    // The redraw that would save is still waiting when the view goes.
    open.window.reset();
    const auto record = doc::recordFromJson(*open.session->store().readDossier(open.id));
    QVERIFY(record);
    QCOMPARE(doc::textOf(doc::metadataOf(*doc::findNode(record->nodes, "patient")).clinicalNotes),
             std::string("Suivi depuis 2021"));
  }

  // A field stops at the longest text a genogram file takes there, a paste
  // is cut at it, and the line under the field says so; a longer text kept
  // from before shows whole and can only be shortened.
  void fieldsStopAtTheirLimitsAndKeepALongerStoredText() {
    Open open(false);
    openRecord(open, "patient");
    PersonInspector* panel = inspector(open);
    const auto storedPatient = [&] { return doc::identityOf(*doc::findNode(open.stored().nodes, "patient")); };
    const auto notesNow = [&] {
      const doc::DossierRecord stored = open.stored();
      return doc::textOf(doc::findNode(stored.nodes, "patient")->data.metadata->clinicalNotes);
    };

    QLineEdit* first = panel->firstNameField();
    first->selectAll();
    QTest::keyClicks(first, QString(205, QLatin1Char('a')));
    open.view->flush();
    QCOMPARE(doc::textOf(storedPatient().firstName), std::string(200, 'a'));
    auto* firstNote = panel->findChild<QLabel*>(QStringLiteral("limite-firstNameField"));
    QVERIFY(firstNote && firstNote->isVisible());
    QCOMPARE(firstNote->text(), app::glued(QStringLiteral("Limite atteinte : 200 caractères au plus.")));
    QTest::keyClick(first, Qt::Key_Backspace);
    QTest::keyClick(first, Qt::Key_Backspace);
    QCOMPARE(firstNote->text(), QStringLiteral("198 / 200 caractères"));

    QPlainTextEdit* notes = panel->notesField();
    notes->setFocus();
    notes->selectAll();
    notes->insertPlainText(QString(20'005, QLatin1Char('n')));  // as a paste over the whole note does
    open.view->flush();
    QCOMPARE(notesNow(), std::string(20'000, 'n'));

    // A note from before the limits were held: whole, over, and only shorter.
    open.editor().updatePersonField("clinicalNotes", "", std::string(20'010, 'm'));
    open.view->flush();
    QCOMPARE(notes->toPlainText().size(), 20'010);
    auto* notesNote = panel->findChild<QLabel*>(QStringLiteral("limite-notesField"));
    QVERIFY(notesNote && notesNote->isVisible());
    QVERIFY2(notesNote->text().startsWith(app::glued(QStringLiteral("20010 caractères pour 20000 au plus"))),
             qPrintable(notesNote->text()));
    notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes, QStringLiteral("x"));
    QTest::keyClick(notes, Qt::Key_Backspace);
    open.view->flush();
    QCOMPARE(notesNow(), std::string(20'009, 'm'));
    QTest::keyClicks(notes, QStringLiteral("x"));
    open.view->flush();
    QCOMPARE(notesNow(), std::string(20'009, 'm'));
    shoot(open.window.get(), QStringLiteral("limites"));
  }

  // A household is named whole: nothing is made while the name is typed, it
  // is made when Enter is pressed.
  void theHouseholdIsMadeWhenItsNameIsDone() {
    Open open(true);
    openRecord(open, "patient");
    PersonInspector* panel = inspector(open);
    QLineEdit* field = panel->householdField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Foyer neuf"));
    open.view->flush();
    const auto has = [&](const std::string& label) {
      const std::vector<std::string> labels = clinical::householdLabelsInUse(open.editor().document().nodes);
      return std::find(labels.begin(), labels.end(), label) != labels.end();
    };
    QVERIFY(!has("Foy"));
    QVERIFY(!has("Foyer neuf"));
    QCOMPARE(field->text(), QStringLiteral("Foyer neuf"));
    QTest::keyClick(field, Qt::Key_Return);
    open.view->flush();
    QCOMPARE(doc::textOf(doc::metadataOf(*open.editor().selectedPerson()).household), std::string("Foyer neuf"));
    QVERIFY(has("Foyer neuf"));
    for (const std::string& label : clinical::householdLabelsInUse(open.editor().document().nodes))
      QVERIFY2(!label.starts_with("Foyer n") || label == "Foyer neuf", label.c_str());
  }

  void aLifeSymbolHidesDeathAgeAndConditions() {
    Open open(true);
    openRecord(open, idOf(open, "Henri"));
    PersonInspector* panel = inspector(open);
    QVERIFY(panel->deceasedBox()->isVisible());
    choose(panel->symbolChoice(), QStringLiteral("fausse-couche"));
    open.view->flush();
    QVERIFY(!panel->deceasedBox()->isVisible());
    QVERIFY(!panel->deathField()->isVisible());
    QVERIFY(!panel->manualAgeField()->isVisible());
    QVERIFY(!panel->computedAgeField()->isVisible());
    QVERIFY(!panel->conditionsSection()->isVisible());
    // The stored death flag stays; the person simply no longer counts as deceased.
    QCOMPARE(doc::identityOf(*open.editor().selectedPerson()).isDeceased, std::optional<bool>(true));
    shoot(open.window.get(), QStringLiteral("fausse-couche"));

    choose(panel->symbolChoice(), QStringLiteral("grossesse"));
    open.view->flush();
    QVERIFY(panel->manualAgeField()->isVisible());

    // Sasha: non-binary, assigned female at birth, and its help line.
    open.select(idOf(open, "Sasha"));
    QCOMPARE(panel->genderChoice()->currentData().toString(), QStringLiteral("non-binaire"));
    QCOMPARE(panel->genderHistoryChoice()->currentData().toString(), QStringLiteral("assignee-femme"));
    shoot(open.window.get(), QStringLiteral("sasha"));
  }

  void theRelationMenuAddsWithTheFormAndKeepsTheSelection() {
    Open open(true);
    openRecord(open, "patient");
    PersonInspector* panel = inspector(open);
    panel->addSection()->setOpen(true);
    RelationMenu* menu = panel->relationMenu();
    // Camille's two parents are there.
    QVERIFY(!menu->kindButton("pere")->isEnabled());
    QCOMPARE(menu->kindButton("pere")->toolTip(), QString::fromStdString(i18n::translate("lien.garde.deuxParents")));

    const std::size_t persons = open.editor().document().nodes.size();
    menu->kindButton("enfant")->click();  // Camille has one union: with whom?
    const QList<QPushButton*> buttons = menu->findChildren<QPushButton*>();
    QPushButton* withAlex = nullptr;
    for (QPushButton* button : buttons)
      if (button->isVisible() && button->accessibleName().contains(QStringLiteral("Alex"))) withAlex = button;
    QVERIFY(withAlex);
    // The record never slides sideways, and the long choice wraps: no more
    // than the body's right margin lies past the panel's edge.
    withAlex->setFocus();
    QApplication::processEvents();
    QCOMPARE(panel->scrollArea()->horizontalScrollBar()->value(), 0);
    QVERIFY(panel->scrollArea()->widget()->width() - panel->scrollArea()->viewport()->width() < 16);
    withAlex->click();
    QVERIFY(!menu->createButton()->isEnabled());  // a first name is needed
    QTest::keyClicks(menu->firstNameField(), QStringLiteral("Lou"));
    QVERIFY(menu->createButton()->isEnabled());
    shoot(open.window.get(), QStringLiteral("menu-relation"));
    menu->createButton()->click();
    open.view->flush();
    QVERIFY(open.editor().document().nodes.size() > persons);
    const doc::Node* lou = byName(open.editor().document().nodes, "Lou");
    QVERIFY(lou);
    QCOMPARE(doc::textOf(doc::identityOf(*lou).lastName), std::string("Exemple"));
    QCOMPARE(open.editor().selectedPersonId(), std::optional<std::string>("patient"));
    QCOMPARE(doc::personParents(open.editor().document().nodes, open.editor().document().edges, lou->id).size(), 2u);
  }

  void theTransversalMenuAttachesAChildAndDrawsTwins() {
    Open open(true);
    const std::string eric = idOf(open, "Éric");
    openRecord(open, eric);
    PersonInspector* panel = inspector(open);
    panel->addSection()->setOpen(true);
    TransversalMenu* menu = panel->transversalMenu();
    menu->open();
    const QString marc = QString::fromStdString(idOf(open, "Marc"));
    choose(menu->personChoice(), marc);
    choose(menu->natureChoice(), QStringLiteral("enfant-de"));
    // Éric leaves Jean and Sylvie; Marc has a union with Léa.
    QVERIFY(menu->detachWarning()->isVisible());
    QVERIFY(menu->detachWarning()->text().contains(QStringLiteral("Jean Exemple et Sylvie Exemple")));
    QVERIFY(menu->unionChoice()->isVisible());
    QCOMPARE(menu->unionChoice()->currentIndex(), 0);
    QVERIFY(menu->submitButton()->isEnabled());
    shoot(open.window.get(), QStringLiteral("menu-transversal"));
    menu->submitButton()->click();
    open.view->flush();
    const doc::Document& document = open.editor().document();
    const std::vector<std::string> parents = doc::personParents(document.nodes, document.edges, eric);
    QVERIFY(std::find(parents.begin(), parents.end(), marc.toStdString()) != parents.end());
    QVERIFY(!menu->isOpen());

    // A refusal shows at once and holds the submit button.
    menu->open();
    choose(menu->personChoice(), QString::fromStdString(idOf(open, "Léa")));
    choose(menu->natureChoice(), QStringLiteral("enfant-de"));
    QVERIFY(menu->refusalBox()->isVisible());
    QVERIFY(!menu->submitButton()->isEnabled());

    // Twins between Noa and Iris.
    open.select(idOf(open, "Noa"));
    menu->open();
    choose(menu->personChoice(), QString::fromStdString(idOf(open, "Iris")));
    choose(menu->natureChoice(), QStringLiteral("jumeaux"));
    QVERIFY(menu->submitButton()->isEnabled());
    const std::size_t edges = open.editor().document().edges.size();
    menu->submitButton()->click();
    open.view->flush();
    QCOMPARE(open.editor().document().edges.size(), edges + 1);
    QCOMPARE(doc::structuralTypeOf(open.editor().document().edges.back().data), std::string_view("jumeaux"));
  }

  void theChronologyAddsEditsAndDeletesEntries() {
    Open open(false);
    openRecord(open, "patient");
    PersonInspector* panel = inspector(open);
    panel->chronologySection()->setOpen(true);
    inspectors::ChronologyEditor* chronology = panel->chronology();
    chronology->addButton()->click();
    open.view->flush();
    chronology->addButton()->click();
    open.view->flush();
    QCOMPARE(chronology->cardCount(), 2);
    QCOMPARE(chronology->descriptionField(1)->text(), QStringLiteral("Nouvel événement"));
    QTest::keyClicks(chronology->dateField(1)->field(), QStringLiteral("x"));
    open.view->flush();
    QApplication::processEvents();  // new cards show at the next turn of the loop
    QVERIFY(chronology->dateField(1)->warning()->isVisible());
    chronology->descriptionField(1)->selectAll();
    QTest::keyClicks(chronology->descriptionField(1), QStringLiteral("Hospitalisation"));
    choose(chronology->typeField(1), QStringLiteral("sante"));
    chronology->deleteButton(0)->click();
    open.view->flush();
    QCOMPARE(chronology->cardCount(), 1);
    QCOMPARE(chronology->descriptionField(0)->text(), QStringLiteral("Hospitalisation"));
    QCOMPARE(chronology->descriptionField(0)->accessibleName(), QStringLiteral("Description de l’événement 1"));
    const doc::DossierRecord stored = open.stored();
    const auto& timeline = *doc::metadataOf(*doc::findNode(stored.nodes, "patient")).timeline;
    QCOMPARE(timeline.size(), 1u);
    QCOMPARE(doc::textOf(timeline[0].type), std::string("sante"));
  }

 private:
  QTemporaryDir journal_;
};

}  // namespace geno::app::editor

QTEST_MAIN(geno::app::editor::PersonInspectorTest)
#include "person_inspector_test.moc"
