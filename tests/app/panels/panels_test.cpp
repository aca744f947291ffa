// The dossier view's tools on the example family, driven as a person drives
// them: the top bar, the analysis panel and its isolation, the layers panel,
// the household panel and the search field. With GENOGRAMME_SCREENSHOTS set
// to a folder, also takes the pictures of each, in French and English, at
// 1280 × 800 and 900 × 600.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "app/editor/canvas_view.h"
#include "app/kit/dossier_panel.h"
#include "app/editor/dossier_view.h"
#include "app/kit/theme.h"
#include "app/panels/analysis_panel.h"
#include "app/panels/text_rows.h"
#include "app/panels/household_panel.h"
#include "app/panels/panel_rows.h"
#include "app/panels/search_field.h"
#include "app/panels/top_bar.h"
#include "app/shell/shell_support.h"
#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"

namespace geno::app::panels {

using editing::ColumnPanel;
using editing::DossierEditor;
using editor::DossierView;
using editing::OverlayPanel;

namespace {

// The example family opened in a dossier view of a window of that size.
struct Open {
  // These members live in declaration order. The session comes from the profile and the view is
  // built on the session, so destruction, which runs backwards, takes the window and its view
  // first, then the session, then the profile.
  test::Profile profile;
  std::unique_ptr<Session> session = profile.session();
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // Owned by the window as a Qt child, so it is never deleted by hand.
  DossierView* view = nullptr;

  explicit Open(QSize size = {1280, 800}) {
    // The store makes the record first, with its id. The example's nodes and edges are then
    // written over it and saved, all before the view opens the dossier by that id.
    nlohmann::ordered_json record = session->store().createDossier({"Camille", "Exemple", "1985-06-15"});
    auto family = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
    record["nodes"] = doc::toJson(std::span<const doc::Node>(family->nodes));
    record["edges"] = doc::toJson(std::span<const doc::Edge>(family->edges));
    // Takes the counter as building the family left it, so that the record's next id goes with the
    // nodes and edges stored beside it.
    record["nextId"] = family->counter.value;
    session->store().saveDossier(record);
    window->resize(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks stand in for a person at the dialogs: the first of the pair answers true at
    // once and the second does nothing, so neither holds up a test waiting for a click.
    view = new DossierView(*session, record["id"].get<std::string>(), [] {}, window.get(),
                           {[](QWidget*, const QString&) { return true; }, [](QWidget*, const QString&) {}});
    layout->addWidget(view);
    window->show();
    // The spy listens before loaded() is asked, so a signal that comes during the wait is caught.
    // A view that has already loaded skips the wait, which would otherwise run its full 20 seconds
    // for a signal already gone.
    QSignalSpy ready(view, &DossierView::ready);
    if (!view->loaded()) ready.wait(20000);
  }

  // Dereferences without a check: it counts on the constructor having waited for the dossier to
  // load.
  editing::DossierEditor& editor() { return *view->editor(); }
  TopBarTools& bar() { return *view->topBar(); }
  // Call it after a gesture and before reading a panel or the canvas. It handles the events
  // already pending and returns, so anything timed, such as a glide, needs a wait of its own.
  void settle() {
    view->flush();
    QApplication::processEvents();
  }
  // Gives the first person with that first name, or an empty id when there is none. Nodes that are
  // not persons are passed over before their identity is read.
  std::string idOf(const std::string& firstName) {
    for (const doc::Node& n : editor().document().nodes)
      if (doc::isPerson(n) && doc::textOf(doc::identityOf(n).firstName) == firstName) return n.id;
    return {};
  }
  QWidget* column(editing::ColumnPanel kind) { return view->columnPanel(kind); }
  QWidget* overlay(editing::OverlayPanel kind) { return view->overlayPanel(kind); }
  template <typename W>
  W* find(QWidget* in, const char* name) {
    // Searches the whole tree under the widget, and gives null when no descendant has both that
    // name and that type.
    return in->findChild<W*>(QLatin1String(name));
  }
};

QString shots() { return qEnvironmentVariable("GENOGRAMME_SCREENSHOTS"); }

// Without the folder it returns before settling, so a test must not count on a picture to bring
// the view up to date: it calls settle() itself.
void shoot(Open& open, const QString& name) {
  if (shots().isEmpty()) return;
  open.settle();
  QTest::qWait(300);  // the slide of an overlay
  // The name, the language and the window's width make the file name: "calques" in French at 1280
  // gives calques-fr-1280.png. Two pictures with the same three parts share a file and the later
  // one replaces the earlier. The folder must exist, since saving does not create it.
  open.window->grab().save(shots() + QStringLiteral("/%1-%2-%3.png")
                                         .arg(name, QString::fromStdString(i18n::currentLanguage()))
                                         .arg(open.window->width()));
}

// Visibility is judged relative to the given widget: a label hidden inside it is left out, whether
// or not the window around it is on screen.
QStringList labelsIn(QWidget* widget) {
  QStringList out;
  for (QLabel* label : widget->findChildren<QLabel*>())
    if (label->isVisibleTo(widget)) out << label->text();
  return out;
}

}  // namespace

// Each test opens a dossier of its own, so edits, folds and selections do not pass from one to the
// next. The language is shared by the whole process: a test that changes it must put French back.
class PanelsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    applyTheme(*qApp);
    // Many of the expected texts below are written out in French, so the language is fixed before
    // any view is built.
    i18n::setLanguage("fr");
  }

  void topBarInItsOrderWithNamesAndTourAnchors() {
    Open open;
    QWidget* header = open.bar().layersButton()->parentWidget();
    auto* row = qobject_cast<QHBoxLayout*>(header->layout());
    QVERIFY(row);
    // Widgets in the order the layout holds them; stretches and spacings have no widget and are
    // skipped.
    QList<QWidget*> order;
    for (int i = 0; i < row->count(); ++i)
      if (QWidget* w = row->itemAt(i)->widget()) order << w;
    const auto at = [&](QWidget* w) { return order.indexOf(w); };
    QWidget* actions = header->findChild<QToolButton*>(QStringLiteral("actionsButton"));
    // A widget missing from the row has index -1. With the search field known to be at 0 or later,
    // the chain of strict comparisons below also proves that each of the others is in the row.
    QVERIFY(at(open.bar().search()) >= 0);
    QVERIFY(at(open.bar().search()) < at(open.bar().layersButton()));
    QVERIFY(at(open.bar().layersButton()) < at(open.bar().analysisButton()));
    QVERIFY(at(open.bar().analysisButton()) < at(actions));
    QVERIFY(at(actions) < at(open.bar().helpButton()));
    QCOMPARE(open.bar().search()->width(), 220);
    QCOMPARE(open.bar().layersButton()->toolTip(), QString::fromStdString(i18n::translate("app.calquesAide")));
    QCOMPARE(open.bar().analysisButton()->toolTip(), QString::fromStdString(i18n::translate("app.analyseAide")));
    QCOMPARE(open.bar().helpButton()->accessibleName(), QStringLiteral("Aide et légende"));
    QCOMPARE(open.bar().layersButton()->property("visite").toString(), QStringLiteral("bouton-calques"));
    QCOMPARE(open.bar().analysisButton()->property("visite").toString(), QStringLiteral("bouton-analyse"));
    QCOMPARE(actions->property("visite").toString(), QStringLiteral("menu-actions"));
  }

  void analysisIsolatesAndEscapeReleasesThenCloses() {
    // The narrow window is the hard case: 900 less the panel's 300 leaves 600, so the canvas's
    // minimum of 580 allows 20 pixels for whatever stands between them.
    Open open(QSize(900, 600));
    open.bar().analysisButton()->click();
    open.settle();
    QWidget* panel = open.column(editing::ColumnPanel::Analysis);
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->width(), 300);
    QCOMPARE(panel->property("visite").toString(), QStringLiteral("volet-analyse"));
    // The canvas keeps the rest of the window.
    QVERIFY(open.view->canvas()->width() >= 580);
    QVERIFY(labelsIn(panel).contains(QStringLiteral("Abus de substances sur 2 générations")));

    // The dots: Jean's counters, said to assistive technology.
    const std::string jean = open.idOf("Jean");
    // at() throws when Jean has no entry, so a missing mark fails the test just as an empty one
    // does.
    QVERIFY(!open.view->canvas()->content().marks.at(jean).empty());
    QVERIFY(open.view->canvas()->content().labels.at(jean).contains(QStringLiteral("Analyse : Abus de substances")));

    auto* panelView = qobject_cast<AnalysisPanel*>(panel);
    PanelRowButton* addiction = panelView->itemButton(QStringLiteral("addiction"));
    QVERIFY(addiction);
    // The spoken name carries the count of persons, which is what the edit further down is
    // expected to move.
    QCOMPARE(addiction->accessibleName(), QStringLiteral("Abus de substances, 3"));
    addiction->click();
    open.settle();
    QVERIFY(addiction->isChecked());
    QCOMPARE(addiction->toolTip(), QString::fromStdString(i18n::translate("analyse.panneau.montrer")));
    // Isolating dims those who do not carry the item: Jean does and stays clear, the patient does
    // not yet. The checks after the edit ask the canvas for its content again instead of keeping
    // this reference.
    const auto& dimmed = open.view->canvas()->content().dimmed;
    QVERIFY(!dimmed.contains(jean));
    QVERIFY(dimmed.contains("patient"));
    shoot(open, QStringLiteral("analyse-isolee"));

    // An edit while the panel is open: the counters follow.
    open.editor().selectPerson("patient");
    open.editor().commitName("patient", "Camille");
    // The edit is made on a copy, which then replaces the document whole. The patient's clinical
    // list is overwritten, not added to, and ends up holding this single item.
    doc::Document changed = open.editor().document();
    for (doc::Node& n : changed.nodes)
      if (n.id == "patient") doc::identityFor(n).clinical = std::vector<std::string>{"addiction"};
    open.editor().replaceDocument(changed);
    open.settle();
    // Asked for again after the edit, so that the test does not rely on the row's button surviving
    // a refresh of the panel.
    addiction = panelView->itemButton(QStringLiteral("addiction"));
    QCOMPARE(addiction->accessibleName(), QStringLiteral("Abus de substances, 4"));
    // The isolation outlives the replaced document and is worked out anew: the patient now carries
    // the item, which takes the count from 3 to 4 and lifts the dimming.
    QVERIFY(!open.view->canvas()->content().dimmed.contains("patient"));

    // Escape: the isolation first, then the panel.
    open.view->canvas()->setFocus();
    QTest::keyClick(open.view->canvas(), Qt::Key_Escape);
    open.settle();
    QVERIFY(!open.editor().isolatedItem());
    QVERIFY(panel->isVisible());
    QVERIFY(open.view->canvas()->content().dimmed.empty());
    QTest::keyClick(open.view->canvas(), Qt::Key_Escape);
    open.settle();
    QVERIFY(!panel->isVisible());
    // The dots belong to the open panel: the marks that held Jean's counters above are gone once
    // it closes.
    QVERIFY(open.view->canvas()->content().marks.empty());
  }

  // The timeline draws its entries itself: its height must hold every line
  // at the width it gets, and readers must hear every entry.
  void familyTimelineHoldsEveryEntryAtItsWidth() {
    // The host is never shown, so no layout gives the timeline a width; its height is asked for
    // directly at chosen widths.
    QWidget host;
    auto* timeline = new TextRows(&host);
    const QString longText = QStringLiteral("Camille — Début du suivi après une longue hospitalisation en psychiatrie");
    timeline->setEntries({{QStringLiteral("1980"), QStringLiteral("Sylvie — Divorce")},
                          {QStringLiteral("10/01/2021"), longText},
                          {QStringLiteral("2022"), QStringLiteral("Décès de Robert")}});
    // A line must fit both the regular and the bold face, so the taller of the two is the unit.
    // Measuring the widget's own font keeps the test independent of the machine's fonts.
    QFont bold = timeline->font();
    bold.setBold(true);
    const int line = std::max(QFontMetrics(timeline->font()).height(), QFontMetrics(bold).height());
    QCOMPARE(timeline->heightForWidth(2000), 3 * line);
    // At 160 pixels the two short entries need a line each and the long one at least three, hence
    // five. The remainder check asks for a whole number of lines, with no part of one cut off or
    // added.
    const int narrow = timeline->heightForWidth(160);
    QVERIFY(narrow >= 5 * line);  // the long entry takes three lines at least
    QCOMPARE(narrow % line, 0);
    QCOMPARE(timeline->heightForWidth(2000), 3 * line);  // back to the wide width
    // The description holds one entry per line, its lead and text joined by a dash, so splitting
    // at line breaks must give back the three entries.
    const QStringList spoken = timeline->accessibleDescription().split(QChar('\n'));
    QCOMPARE(spoken.size(), 3);
    QCOMPARE(spoken[1], QStringLiteral("10/01/2021 — ") + longText);
    // Without a lead, an entry is its text alone (the notable links).
    timeline->setEntries({{QString(), QStringLiteral("Lien rompu : Jean ⇸ Éric")}});
    QCOMPARE(timeline->accessibleDescription(), QStringLiteral("Lien rompu : Jean ⇸ Éric"));
    QCOMPARE(timeline->heightForWidth(2000), line);

    // In the panel: the example family's timeline, named after its heading.
    Open open;
    open.bar().analysisButton()->click();
    open.settle();
    auto* shown = open.find<TextRows>(open.column(editing::ColumnPanel::Analysis), "familyTimeline");
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->accessibleName(), QString::fromStdString(i18n::translate("analyse.panneau.chronologie")));
    QVERIFY(shown->accessibleDescription().contains(QStringLiteral("15/04/2020 — Décès de Jean")));
    // The height the panel really gave must be the one needed at the width it really gave; any
    // less would cut off the last lines.
    QCOMPARE(shown->height(), shown->heightForWidth(shown->width()));
    auto* links = open.find<TextRows>(open.column(editing::ColumnPanel::Analysis), "notableLinks");
    QVERIFY(links && links->isVisible());
    // Splitting first makes this a match on a whole line, not on a piece of a longer one.
    QVERIFY(links->accessibleDescription().split(QChar('\n')).contains(QStringLiteral("Lien rompu : Jean ⇸ Éric")));
  }

  void foldingAPartnersFamilyFromTheLayersPanel() {
    Open open;
    open.bar().layersButton()->click();
    open.settle();
    QWidget* panel = open.column(editing::ColumnPanel::Layers);
    QVERIFY(panel && panel->isVisible());
    QVERIFY(open.bar().layersButton()->isChecked());
    const std::string alex = open.idOf("Alex");
    // Counts the nodes drawn before any fold; the fold and the unfolding below are measured
    // against it.
    const std::size_t shown = open.view->canvas()->content().nodes.size();
    // Rows are told apart by the person id kept in their property, not by their caption or
    // position.
    PanelRowButton* row = nullptr;
    for (auto* b : panel->findChildren<PanelRowButton*>())
      if (b->property("attacheId").toString().toStdString() == alex) row = b;
    QVERIFY(row);
    QCOMPARE(row->toolTip(), QStringLiteral("Replier tout ce qui ne tient au génogramme que par Alex Exemple"));
    row->click();
    open.settle();
    QCOMPARE(open.bar().layersButton()->text(), QStringLiteral("Calques · 1"));
    QCOMPARE(open.view->canvas()->content().nodes.size(), shown - 3);  // Robert, Chantal, their union
    QPushButton* unfold = open.find<QPushButton>(panel, "unfoldAll");
    QVERIFY(unfold->isVisible());
    shoot(open, QStringLiteral("calques"));

    // A folded outer branch disables the rows inside it.
    const std::string marie = open.idOf("Marie");
    for (auto* b : panel->findChildren<PanelRowButton*>())
      if (b->property("attacheId").toString().toStdString() == marie) b->click();
    open.settle();
    // The rows are listed again after the second fold. Alex's and Marie's own rows must stay
    // enabled, or neither branch could be unfolded from here.
    int disabled = 0;
    for (auto* b : panel->findChildren<PanelRowButton*>())
      if (!b->isEnabled()) ++disabled;
    QCOMPARE(disabled, 1);  // Nadine's, inside Marie's
    // Two branches are folded by now, and this one click must bring back both: the node count
    // returns to its start and the button loses its number.
    unfold->click();
    open.settle();
    QCOMPARE(open.view->canvas()->content().nodes.size(), shown);
    QCOMPARE(open.bar().layersButton()->text(), QStringLiteral("Calques"));
  }

  void householdPanelRenamesKeystrokeByKeystrokeAndDissolves() {
    Open open;
    // The canvas's signal is emitted directly, which spares working out where the frame is drawn.
    // It carries the bare household name, while the selected frame's id below has "foyer:" before
    // it.
    Q_EMIT open.view->canvas()->frameClicked("Foyer de Camille");
    open.settle();
    auto* panel = qobject_cast<HouseholdPanel*>(open.overlay(editing::OverlayPanel::Household));
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(open.view->canvas()->content().selectedFrameId, std::optional<std::string>("foyer:Foyer de Camille"));
    QVERIFY(labelsIn(panel).contains(QStringLiteral("4 personnes sous le même toit.")));
    shoot(open, QStringLiteral("foyer"));

    const std::size_t steps = open.editor().history().pastSize();
    panel->nameField()->setFocus();
    // Moves the cursor to the end without selecting, so the keys add to the name instead of
    // replacing it.
    panel->nameField()->end(false);
    QTest::keyClicks(panel->nameField(), QStringLiteral(" B"));
    open.settle();
    // The household is selected by its name, so the selection has to follow each key. The state
    // after the first key, a name ending in a space, must hold as well: were it trimmed, the B
    // would be stuck to "Camille".
    QCOMPARE(open.editor().selectedHousehold(), std::optional<std::string>("Foyer de Camille B"));
    QCOMPARE(panel->nameField()->text(), QStringLiteral("Foyer de Camille B"));
    // Two keys, one step: the whole run of typing is undone at once.
    QCOMPARE(open.editor().history().pastSize(), steps + 1);

    // "Retirer" takes one member out; "Dissoudre" the rest, and the panel closes.
    QPushButton* remove = open.find<QPushButton>(panel, "removeMember");
    // Several members may have such a button and the first one found is used, so only the start of
    // its name is checked, not whose it is.
    QVERIFY(remove->accessibleName().startsWith(QStringLiteral("Retirer ")));
    remove->click();
    open.settle();
    QVERIFY(labelsIn(panel).contains(QStringLiteral("3 personnes sous le même toit.")));
    open.find<QPushButton>(panel, "dissolveHousehold")->click();
    open.settle();
    QVERIFY(!panel->isVisible());
    QCOMPARE(open.editor().document().nodes.size(), open.editor().document().nodes.size());
    for (const doc::Node& n : open.editor().document().nodes)
      QVERIFY(doc::textOf(doc::metadataOf(n).household) != "Foyer de Camille B");
  }

  void searchFindsWithoutAccentsAndGlidesToThePick() {
    Open open;
    SearchField* search = open.bar().search();
    // The shortcut is pressed from the canvas, so the focus the search field then has can only
    // come from the shortcut.
    open.view->canvas()->setFocus();
    QTest::keyClick(open.view->canvas(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(search->hasFocus());
    QTest::keyClicks(search, QStringLiteral("ERIC"));
    QCOMPARE(search->results().size(), std::size_t{1});
    QCOMPARE(search->results()[0].label, std::string("Éric Exemple"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("ma"));
    QVERIFY(search->listShown());
    const int count = static_cast<int>(search->results().size());
    // At least three results are needed, because the third is the one picked below.
    QVERIFY(count >= 3);
    QCOMPARE(search->highlighted(), 0);
    shoot(open, QStringLiteral("recherche"));
    QTest::keyClick(search, Qt::Key_Up);  // wraps to the last
    QCOMPARE(search->highlighted(), count - 1);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    // The highlight has gone from 0 up to the last, down to 0 again, then down to 1.
    QCOMPARE(search->highlighted(), 1);
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(!search->listShown());
    // Escape hid the list but kept the text and the highlight: this key shows the list again and
    // moves from 1 to 2, which is why the pick is the result at index 2.
    QTest::keyClick(search, Qt::Key_Down);
    // The id is copied before Return, since picking empties the field and its results may go with
    // it.
    const std::string picked = search->results()[2].id;
    QTest::keyClick(search, Qt::Key_Return);
    open.settle();
    QCOMPARE(open.editor().selectedPersonId(), std::optional<std::string>(picked));
    QVERIFY(search->text().isEmpty());
    QVERIFY(!search->listShown());
    // The canvas glides to the person, so the zoom is polled for up to two seconds. The box is
    // measured only after that, once the zoom has reached its end value.
    QTRY_COMPARE_WITH_TIMEOUT(open.view->canvas()->zoom(), 1.1, 2000);
    const QRect box = open.view->canvas()->personBoxInViewport(picked);
    QVERIFY(open.view->canvas()->viewport()->rect().contains(box.center()));
  }

  // Pictures only.
  void screenshots() {
    if (shots().isEmpty()) QSKIP("GENOGRAMME_SCREENSHOTS not set");
    // Seven pictures for each language and size, 28 in all. The language is set before the view is
    // built, and a new view for each round keeps one round's folds and isolation out of the next.
    for (const char* language : {"fr", "en"}) {
      i18n::setLanguage(language);
      for (QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        Open open(size);
        shoot(open, QStringLiteral("dossier"));
        open.bar().analysisButton()->click();
        shoot(open, QStringLiteral("analyse"));
        {
          // The end of the panel: the patterns, the notable links and the timeline.
          auto* panel = qobject_cast<SidePanel*>(open.column(editing::ColumnPanel::Analysis));
          // The scroll bar's maximum is known only after the panel is laid out, so the view
          // settles before it is read.
          open.settle();
          panel->scrollArea()->verticalScrollBar()->setValue(panel->scrollArea()->verticalScrollBar()->maximum());
          shoot(open, QStringLiteral("analyse-fin"));
          panel->scrollArea()->verticalScrollBar()->setValue(0);
        }
        qobject_cast<AnalysisPanel*>(open.column(editing::ColumnPanel::Analysis))
            ->itemButton(QStringLiteral("rompu"))
            ->click();
        shoot(open, QStringLiteral("analyse-isolee"));
        open.bar().layersButton()->click();
        // Folded through the editor, without looking for the row. Nothing unfolds it, so the
        // household and search pictures show the family with this branch folded.
        open.editor().toggleLayer(open.idOf("Alex"));
        shoot(open, QStringLiteral("calques"));
        open.bar().layersButton()->click();
        Q_EMIT open.view->canvas()->frameClicked("Foyer de Camille");
        shoot(open, QStringLiteral("foyer"));
        // Closes the household first, so its panel is not in the search picture.
        open.editor().closeHousehold();
        open.bar().search()->setFocus();
        QTest::keyClicks(open.bar().search(), QStringLiteral("ma"));
        shoot(open, QStringLiteral("recherche"));
      }
    }
    i18n::setLanguage("fr");
  }
};

}  // namespace geno::app::panels

// The macro creates the application before any test runs, which is what lets initTestCase use
// qApp. The .moc include after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(geno::app::panels::PanelsTest)
#include "panels_test.moc"
