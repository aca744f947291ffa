// The link inspector in the dossier view, on the example family: it shows
// while a line is selected and goes with the selection; each control shows
// the stored value and writes through the editor (a couple's values on both
// halves); the look-alike warning and its button; the direction of an
// abuse; a lone union's breakup rules; twins without quality or period.
// With GENOGRAMME_SCREENSHOTS set, the screens are saved there.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

#include "app/editor/canvas_view.h"
#include "app/kit/dossier_panel.h"
#include "app/editor/dossier_view.h"
#include "app/inspectors/chronology_editor.h"
#include "app/inspectors/date_field.h"
#include "app/kit/side_panel.h"
#include "app/kit/theme.h"
#include "app/shell/shell_support.h"
#include "core/document/example_family.h"
#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"

namespace geno::app::inspectors {

using editor::DossierView;
using editing::OverlayPanel;

namespace {

// Empty when the variable is unset, which turns `shoot` into a no-op and skips `screens`.
QString shots() { return qEnvironmentVariable("GENOGRAMME_SCREENSHOTS"); }

}  // namespace

// Each test opens its own dossier, selects a line by emitting the canvas signal a click would,
// then works the panel's controls and reads the result from the editor's document. Views are
// flushed after each action, since panel and document are compared right away. A couple is stored
// as two edges, one from each partner to a shared union, so tests often write through one half and
// read the other.
class LinkInspectorTest : public QObject {
  Q_OBJECT

  struct Open {
    // Declared first so that it is destroyed last, after the session and the window that depend on
    // it.
    test::Profile profile;
    std::unique_ptr<Session> session;
    // Each question is noted and answered yes, so a deletion that asks first goes through.
    QStringList questions;
    std::unique_ptr<QWidget> window;
    // Owned by `window`, its Qt parent.
    DossierView* view = nullptr;

    explicit Open(QSize size = {1280, 800}) {
      session = profile.session();
      nlohmann::ordered_json record = session->store().createDossier({"Camille", "Exemple", "1985-06-15"});
      auto family = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{2});
      record["nodes"] = doc::toJson(std::span<const doc::Node>(family->nodes));
      record["edges"] = doc::toJson(std::span<const doc::Edge>(family->edges));
      // The counter as the family left it, so that relatives added by a test get ids not yet used.
      record["nextId"] = family->counter.value;
      session->store().saveDossier(record);
      window = std::make_unique<QWidget>();
      window->resize(size);
      auto* layout = new QVBoxLayout(window.get());
      layout->setContentsMargins(0, 0, 0, 0);
      editor::ViewDialogs dialogs{[this](QWidget*, const QString& q) {
                                    questions << q;
                                    return true;
                                  },
                                  [](QWidget*, const QString&) {}};
      view = new DossierView(*session, record["id"].get<std::string>(), [] {}, window.get(), dialogs);
      layout->addWidget(view);
      window->show();
      // Listening starts before the check, so a view that has already loaded is not waited for.
      QSignalSpy ready(view, &DossierView::ready);
      if (!view->loaded()) ready.wait(20000);
    }

    editing::DossierEditor& editor() { return *view->editor(); }
    // The document in memory, ahead of the store until a save; the tests here compare against it.
    const doc::Document& document() { return editor().document(); }
    DossierPanel* panel() { return view->overlayPanel(editing::OverlayPanel::Link); }
    template <typename T>
    T* get(const char* name) {
      // Looks the widget up by its object name and its type. A missing one aborts the whole test
      // program through `qFatal`, because QVERIFY returns without a value and cannot be used in a
      // function that returns one.
      T* widget = panel()->findChild<T*>(QLatin1String(name));
      if (!widget) qFatal("no %s", name);
      return widget;
    }
    // Gives the first match in node order, so it suits first names that occur once in the family.
    // Nodes that are not persons are passed over before their identity is read.
    std::string personNamed(const std::string& firstName) {
      for (const doc::Node& node : document().nodes) {
        if (doc::isPerson(node) && doc::textOf(doc::identityOf(node).firstName) == firstName) return node.id;
      }
      qFatal("no person %s", firstName.c_str());
    }
    // The union-right half of the couple of two persons.
    std::string coupleOf(const std::string& a, const std::string& b) {
      // The couple has no edge from one partner to the other: the union they share is found first,
      // then the edge that enters it by its right handle.
      const auto unionId = doc::sharedUnion(document().edges, personNamed(a), personNamed(b));
      if (!unionId) qFatal("no couple %s %s", a.c_str(), b.c_str());
      for (const doc::Edge& edge : document().edges) {
        if (doc::isCoupleEdge(edge) && edge.target == *unionId && doc::textOf(edge.targetHandle) == "union-right")
          return edge.id;
      }
      qFatal("no right half");
    }
    // Finds a direct line whichever way it was drawn. Partners joined only through a union are not
    // found here; use `coupleOf` for them.
    std::string linkBetween(const std::string& a, const std::string& b) {
      const std::string ia = personNamed(a), ib = personNamed(b);
      for (const doc::Edge& edge : document().edges) {
        if ((edge.source == ia && edge.target == ib) || (edge.source == ib && edge.target == ia)) return edge.id;
      }
      qFatal("no link %s %s", a.c_str(), b.c_str());
    }
    // A reference into the current document: read it again after an edit instead of keeping it.
    // The id must exist, as the result of the search is not checked.
    const doc::EdgeData& data(const std::string& id) { return doc::findEdge(document().edges, id)->data; }
    void select(const std::string& edgeId) {
      Q_EMIT view->canvas()->edgeClicked(edgeId);
      view->flush();
    }
    void choose(const char* select, std::string_view value) {
      auto* combo = get<QComboBox>(select);
      const int index = combo->findData(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
      QVERIFY2(index >= 0, select);
      // `setCurrentIndex` would change the display without emitting `activated`, the signal that
      // stands for a user's choice.
      Q_EMIT combo->activated(index);
      view->flush();
    }
    void typeInto(QLineEdit* field, const QString& text) {
      field->setFocus();
      // The keys then replace the stored value instead of being added to it.
      field->selectAll();
      QTest::keyClicks(field, text);
      view->flush();
    }
    // The canvas brought close on the selected line, left of the panel, so
    // that its notation can be read on the screen.
    void frameLine() {
      // With nothing selected the search is made for an empty id and the canvas is left as it is.
      const doc::Edge* edge = doc::findEdge(document().edges, editor().selectedEdgeId().value_or(""));
      if (!edge) return;
      std::vector<std::string> ends = {edge->source, edge->target};
      // For a couple the edge joins one partner to the union; the other partner is the source of
      // the second half.
      if (const doc::Edge* partner = doc::partnerEdge(document().edges, *edge)) ends.push_back(partner->source);
      QRectF around;
      for (const std::string& end : ends) {
        // The rectangle needs a size: uniting QRectF values ignores one whose width and height are
        // both zero, and the person would be lost.
        if (const auto centre = view->canvas()->personCentre(end)) around |= QRectF(*centre, QSizeF(1, 1));
      }
      if (around.isEmpty()) return;
      // 1.6 in the 1280-pixel window, 1.3 in the 900-pixel one, where there is less room beside
      // the panel.
      const double zoom = window->width() > 1000 ? 1.6 : 1.3;
      const double covered = (panel()->isVisible() ? panel()->width() : 0) / 2.0 / zoom;
      view->canvas()->centreOn(around.center() + QPointF(covered, 0), zoom, 0);
    }
    void shoot(const char* name) {
      if (shots().isEmpty()) return;
      frameLine();
      // Lets the panel finish sliding in, with 60 ms to spare, so that the picture does not catch
      // it halfway.
      QTest::qWait(SidePanel::kSlideMs + 60);
      const QString language = QString::fromStdString(i18n::currentLanguage());
      // Gives names such as "lien-divorce-fr-1280x800.png". The same name in the same language and
      // size overwrites the earlier picture.
      window->grab().save(shots() + QStringLiteral("/lien-%1-%2-%3x%4.png")
                                        .arg(QLatin1String(name), language)
                                        .arg(window->width())
                                        .arg(window->height()));
    }
  };

 private Q_SLOTS:
  // Qt Test calls this once before the first test, so each window is built with the application's
  // theme.
  void initTestCase() { applyTheme(*qApp); }
  // Called before each test: `screens` ends in English, and the tests after it expect French
  // texts.
  void init() { i18n::setLanguage("fr"); }

  void divorcedCoupleShowsItsDatesAndWritesBothHalves() {
    Open o;
    const std::string right = o.coupleOf("Jean", "Sylvie");
    const std::string left = doc::partnerEdge(o.document().edges, *doc::findEdge(o.document().edges, right))->id;
    QVERIFY(!o.panel()->isVisible());
    // The left half is selected while most values are read from the right one, which shows that
    // the panel writes to both.
    o.select(left);
    QVERIFY(o.panel()->isVisible());
    QVERIFY(o.get<QLabel>("linkTitleLine")->text().contains(QStringLiteral(" — ")));
    QCOMPARE(o.get<QComboBox>("linkStructural")->currentData().toString(), QStringLiteral("divorce"));
    QCOMPARE(o.get<QLineEdit>("linkDateUnion")->text(), QStringLiteral("1976-04-03"));
    // Quoted whole: it wraps between its parts only.
    QCOMPARE(o.get<QLabel>("linkDatesHelp")->text(),
             app::glued(QStringLiteral("Sur le trait : « m\u00A01976-04-03\u00A0— s\u00A01979-06-01\u00A0— "
                                       "d\u00A01980-11-20 »")));
    QVERIFY(!o.get<QWidget>("linkLookAlike")->isVisible());
    o.shoot("divorce");

    // Typing a date: both halves, one undo step, the label follows.
    const std::size_t steps = o.editor().history().pastSize();
    o.typeInto(o.get<QLineEdit>("linkDateSeparation"), QStringLiteral("1979"));
    QCOMPARE(o.data(right).dateSeparation, std::optional<std::string>("1979"));
    QCOMPARE(o.data(left).dateSeparation, std::optional<std::string>("1979"));
    // Four keys were pressed, yet the history grew by one: the typing in a field is undone as a
    // whole.
    QCOMPARE(o.editor().history().pastSize(), steps + 1);
    QVERIFY(o.get<QLabel>("linkDatesHelp")->text().contains(QStringLiteral("s\u00A01979\u00A0— d")));

    // Notes and the chronology, from this half, are the couple's.
    auto* notes = o.get<QPlainTextEdit>("linkNotes");
    notes->setFocus();
    QTest::keyClicks(notes, "Garde");
    o.view->flush();
    QCOMPARE(o.data(right).clinicalNotes, std::optional<std::string>("Garde"));
    QTest::mouseClick(o.get<QPushButton>("chronologyAdd"), Qt::LeftButton);
    o.view->flush();
    QCOMPARE(o.data(right).timeline->size(), std::size_t{1});
    // Selecting the other half fills the panel again from that edge, so its card and its notes
    // prove that the values were stored there too.
    o.select(right);
    QCOMPARE(o.panel()->findChild<ChronologyEditor*>()->cardCount(), 1);
    QCOMPARE(o.get<QPlainTextEdit>("linkNotes")->toPlainText(), QStringLiteral("Garde"));

    // Undo from the keyboard comes back into the fields.
    o.editor().undo();
    o.view->flush();
    QCOMPARE(o.panel()->findChild<ChronologyEditor*>()->cardCount(), 0);

    // Deselecting the line takes the panel away: a click on the canvas, or
    // Escape from the panel's fields.
    Q_EMIT o.view->canvas()->backgroundClicked();
    o.view->flush();
    QVERIFY(!o.panel()->isVisible());
    o.select(left);
    // Key events and focus need an active window, so the Escape check waits for it.
    o.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o.window.get()));
    o.get<QComboBox>("linkQuality")->setFocus();
    QTest::keyClick(o.get<QComboBox>("linkQuality"), Qt::Key_Escape);
    o.view->flush();
    QVERIFY(!o.panel()->isVisible());
    // Escape has to clear the selection itself. A hidden panel over a line still selected would
    // pass the check above and fail here.
    QVERIFY(!o.editor().selectedEdgeId());
  }

  void lookAlikeQualityOffersTheEmotionalLinkThenPointsToTheHalo() {
    Open o;
    const std::string couple = o.coupleOf("Robert", "Chantal");
    o.select(couple);
    // No abuse on a couple line.
    QCOMPARE(o.get<QComboBox>("linkQuality")->findData(QStringLiteral("violence-physique")), -1);
    o.choose("linkQuality", "proche");
    QCOMPARE(o.data(couple).emotionalType, std::optional<std::string>("proche"));
    // The choice was made on the right half; the partner must carry the same quality.
    const auto* partner = doc::partnerEdge(o.document().edges, *doc::findEdge(o.document().edges, couple));
    QCOMPARE(partner->data.emotionalType, std::optional<std::string>("proche"));
    QVERIFY(o.get<QWidget>("linkLookAlike")->isVisible());
    const QString warning = o.panel()->findChild<QWidget*>("linkLookAlike")->findChild<QLabel*>()->text();
    QVERIFY(warning.contains(QStringLiteral("Fusionnelle et Rompue puis renouée")));
    auto* create = o.get<QPushButton>("linkCreateAffective");
    QVERIFY(create->isVisible());
    QCOMPARE(create->text(), app::glued(QStringLiteral("Créer ce lien affectif « Proche »")));
    o.shoot("proche");

    create->click();
    o.view->flush();
    // Creating the link also selects it, which is how its id is obtained.
    const std::string link = *o.editor().selectedEdgeId();
    QVERIFY(link != couple);
    // An ordinary link of its own, not a third half of the couple, so the look-alike warning has
    // no reason to show on it.
    QCOMPARE(doc::structuralTypeOf(o.data(link)), std::string_view("normal"));
    QCOMPARE(o.get<QComboBox>("linkQuality")->currentData().toString(), QStringLiteral("proche"));
    QVERIFY(!o.get<QWidget>("linkLookAlike")->isVisible());

    o.select(couple);
    QVERIFY(o.get<QWidget>("linkLookAlike")->isVisible());
    // The emotional link now exists: the warning stays because the couple's line still looks the
    // same, but offering to create the link again would make a duplicate. The text sends the user
    // to the halo instead.
    QVERIFY(!o.get<QPushButton>("linkCreateAffective")->isVisible());
    QVERIFY(o.panel()->findChild<QWidget*>("linkLookAlike")->findChild<QLabel*>()->text().contains(
        QStringLiteral("Relier à une personne du génogramme")));
  }

  void abuseTakesADirectionBetweenNamedPersons() {
    Open o;
    // The stored direction is relative to the edge's source and target; the entries checked below
    // put it into names, Paul first.
    const std::string link = o.linkBetween("Paul", "Marie");
    o.select(link);
    auto* direction = o.get<QComboBox>("linkDirection");
    QVERIFY(direction->isVisible());
    QCOMPARE(direction->count(), 4);
    QVERIFY(direction->itemText(1).startsWith(QStringLiteral("Paul")));
    QVERIFY(direction->itemText(1).contains(QStringLiteral(" → Marie")));
    // Compared before anything is chosen: the control must open on the stored value.
    QCOMPARE(direction->currentData().toString(), QString::fromStdString(doc::textOf(o.data(link).direction)));
    o.choose("linkDirection", "mutuelle");
    QCOMPARE(o.data(link).direction, std::optional<std::string>("mutuelle"));
    o.shoot("violence");

    // Back to a plain quality: the direction goes out of sight.
    o.choose("linkQuality", "distante");
    QVERIFY(!o.get<QWidget>("linkDirection")->isVisible());
    // The period stays: only the direction depends on the quality being an abuse.
    QVERIFY(o.get<QWidget>("linkDateDebut")->isVisible());
  }

  void loneUnionCannotBeDivorcedAndTwinsHaveNoQuality() {
    Open o;
    // A child of a person without a partner hangs from a union of one.
    std::string single;
    for (const doc::Node& node : o.document().nodes) {
      // The loop does not stop at the first match, so `single` ends as the last person who has no
      // union.
      if (doc::isPerson(node) && doc::personUnions(o.document().edges, node.id).empty()) single = node.id;
    }
    QVERIFY(!single.empty());
    // `addRelative` works on the selected person, so the selection comes first.
    o.editor().selectPerson(single);
    QVERIFY(o.editor().addRelative("enfant", {}).changed);
    // The person had no union before, so the first one listed is the one just made for the child.
    const std::string unionId = doc::personUnions(o.document().edges, single).front();
    std::string half;
    // With a single partner only one couple edge enters this union, so there is no second half to
    // choose from.
    for (const doc::Edge& edge : o.document().edges) {
      if (doc::isCoupleEdge(edge) && edge.target == unionId) half = edge.id;
    }
    o.select(half);
    auto* structural = o.get<QComboBox>("linkStructural");
    auto* model = qobject_cast<QStandardItemModel*>(structural->model());
    // The entry is still in the list but disabled: a breakup needs two partners. An open union
    // remains possible.
    QVERIFY(!model->item(structural->findData(QStringLiteral("divorce")))->isEnabled());
    QVERIFY(model->item(structural->findData(QStringLiteral("union-libre")))->isEnabled());
    o.shoot("union-seule");

    // An older record divorced anyway: the warning says it is not drawn.
    o.editor().setEdgeField("structuralType", "divorce");
    o.view->flush();
    QCOMPARE(structural->currentData().toString(), QStringLiteral("divorce"));
    // Once it is the stored value, the entry must be enabled so that the control can show it.
    QVERIFY(model->item(structural->findData(QStringLiteral("divorce")))->isEnabled());

    // The twins are joined by a direct line, which keeps its label but has neither quality nor
    // period.
    o.select(o.linkBetween("Théo", "Hugo"));
    QVERIFY(!o.get<QWidget>("linkQuality")->isVisible());
    QVERIFY(!o.get<QWidget>("linkDateDebut")->isVisible());
    QVERIFY(o.get<QWidget>("linkLabel")->isVisible());
    o.shoot("jumeaux");
  }

  // The screens to look at, in both languages and both window sizes.
  void screens() {
    if (shots().isEmpty()) QSKIP("GENOGRAMME_SCREENSHOTS not set");
    for (const char* language : {"fr", "en"}) {
      for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        // Set before the dossier is opened, because the example family's texts are written in the
        // language in force when it is built.
        i18n::setLanguage(language);
        // A new profile for each of the four combinations, so the changes made for one set of
        // pictures do not show in the next.
        Open o(size);
        const auto filiationTo = [&](const std::string& child) {
          for (const doc::Edge& edge : o.document().edges) {
            // A filiation is looked up by its child, the target; nothing is asked about its
            // source.
            if (doc::isFiliationEdge(edge) && edge.target == o.personNamed(child)) return edge.id;
          }
          qFatal("no filiation");
        };
        o.select(o.coupleOf("Jean", "Sylvie"));
        o.shoot("divorce");
        o.select(filiationTo("Iris"));
        o.shoot("adoption");
        o.select(o.coupleOf("Théo", "Zoé"));
        o.shoot("consanguine");
        o.select(o.coupleOf("Robert", "Chantal"));
        // Changes the couple's quality so that the look-alike warning is in the picture.
        o.choose("linkQuality", "proche");
        o.shoot("proche");
        o.select(o.linkBetween("Paul", "Marie"));
        o.shoot("violence");
        o.select(o.linkBetween("Yann", "Zoé"));
        o.shoot("inceste");
        o.select(o.linkBetween("Théo", "Hugo"));
        o.shoot("jumeaux");
        o.editor().selectPerson(o.personNamed("Noa"));
        // Noa gets a child without a partner, which creates the union of one photographed below.
        QVERIFY(o.editor().addRelative("enfant", {}).changed);
        const std::string unionId = doc::personUnions(o.document().edges, o.personNamed("Noa")).front();
        for (const doc::Edge& edge : o.document().edges) {
          if (doc::isCoupleEdge(edge) && edge.target == unionId) o.select(edge.id);
        }
        // Applies to the selected edge, the half picked in the loop above, and produces the
        // breakup that is not drawn.
        o.editor().setEdgeField("structuralType", "divorce");
        o.view->flush();
        o.shoot("union-seule");
      }
    }
  }

  // The confirmation comes through the recorded dialog. The fixture answers yes, so the test sees
  // one question, one edge less and a panel that leaves with its line.
  void deletingAskedWithItsCascade() {
    Open o;
    o.select(o.linkBetween("Camille", "Sophie"));
    // Counted before the click, as the document changes under the later comparison.
    const std::size_t edges = o.document().edges.size();
    o.get<QPushButton>("linkDelete")->click();
    o.view->flush();
    QCOMPARE(o.questions.size(), 1);
    QCOMPARE(o.document().edges.size(), edges - 1);
    QVERIFY(!o.panel()->isVisible());
  }
};

}  // namespace geno::app::inspectors

QTEST_MAIN(geno::app::inspectors::LinkInspectorTest)
#include "link_inspector_test.moc"
