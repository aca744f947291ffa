/*
 * Runs a DossierEditor through whole user actions without a window: adding relatives, typing
 * names, dragging, linking, deleting, folding, opening panels. Each test builds its own Fixture,
 * which holds the editor and the clock it reads, so no state passes from one test to the next. An
 * action mostly works on the current selection, so a test selects a person or line first, then
 * reads the outcome from the returned EditResult, the document, the undo history or the shown
 * panels. Time moves only when a test adds to the fixture's clock, which makes the merging of undo
 * steps repeatable.
 */
#include "app/editor/dossier_editor.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/editor/display_lists.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"

namespace geno::app::editor {
namespace {

using namespace std::chrono_literals;

doc::Node person(const std::string& id, const std::string& first, const std::string& last,
                 const std::string& gender) {
  doc::Node n = doc::makePersonNode(id, {first, last, gender});
  // The id decides who is the patient: a person made under another id, such as "p2", does not get
  // the flag here.
  if (id == "patient") doc::metadataFor(n).isPatient = true;
  return n;
}

// A dossier holding Anne alone, on a clock the test moves by hand.
struct Fixture {
  // Declared before the editor, and so initialised before it, because the editor's clock reads
  // this field through the captured pointer. For the same reason a Fixture has to stay where it
  // was built: a copy's clock would still read the first one's time.
  TimePoint now = TimePoint{} + 1000h;
  DossierEditor editor;
  explicit Fixture(std::vector<doc::Node> nodes = {person("patient", "Anne", "Martin", "femme")},
                   std::vector<doc::Edge> edges = {})
      : editor(record(std::move(nodes), std::move(edges)), [this] { return now; }) {
    // One test compares an alert with its literal French text, so the language is fixed before any
    // test body runs.
    i18n::setLanguage("fr");
    // This first layout must leave no undo step behind: the typing test counts exactly two steps
    // from here and then expects nothing more to undo.
    editor.reconcileLayout();
  }
  // Static because it runs while the editor member is still being initialised, and it needs
  // nothing from the fixture.
  static doc::DossierRecord record(std::vector<doc::Node> nodes, std::vector<doc::Edge> edges) {
    doc::DossierRecord r;
    r.id = "d1";
    r.nodes = std::move(nodes);
    r.edges = std::move(edges);
    return r;
  }
  // The id must exist, as the result of the search is dereferenced unchecked. The reference points
  // into the document's own list, so look the node up again after an edit rather than keeping it.
  const doc::Node& node(const std::string& id) const { return *doc::findNode(editor.document().nodes, id); }
  std::string firstName(const std::string& id) const { return doc::textOf(doc::identityOf(node(id)).firstName); }
};

TEST(DossierEditor, QuickAddedSisterTakesTheNameAndOpensHerFirstNameForTyping) {
  Fixture f;
  f.editor.selectPerson("patient");
  const EditResult added = f.editor.quickAdd("soeur", {.lastName = "Martin", .gender = "femme"});
  ASSERT_TRUE(added.changed);
  ASSERT_TRUE(added.newPersonId);
  const doc::Node& sister = f.node(*added.newPersonId);
  EXPECT_EQ(doc::textOf(doc::identityOf(sister).lastName), "Martin");
  EXPECT_EQ(doc::textOf(doc::identityOf(sister).gender), "femme");
  // A quick addition moves both the selection and the name field to the new person.
  EXPECT_EQ(f.editor.selectedPersonId(), added.newPersonId);
  EXPECT_EQ(f.editor.renamingPersonId(), added.newPersonId);
  // The layout placed her beside Anne, not on top of her at (0, 0).
  EXPECT_NE(sister.position, f.node("patient").position);
  EXPECT_TRUE(f.editor.document().ordreDisposition.has_value());

  f.editor.cancelName();
  // Cancelling only ends the typing: she stays in the document, with an empty first name.
  EXPECT_FALSE(f.editor.renamingPersonId());
  EXPECT_EQ(f.firstName(*added.newPersonId), "");
}

TEST(DossierEditor, ARefusedAdditionIsAnAlertAndChangesNothing) {
  Fixture f;
  f.editor.selectPerson("patient");
  ASSERT_TRUE(f.editor.addRelative("pere", {.gender = "homme"}).changed);
  // Anne is selected once for all three additions, so the test counts on addRelative leaving the
  // selection on her. Otherwise the last request would concern someone who does not yet have two
  // parents.
  ASSERT_TRUE(f.editor.addRelative("mere", {.gender = "femme"}).changed);
  // A copy, not a reference, so that the comparison after the refusal is with the earlier state.
  const doc::Document before = f.editor.document();
  const std::size_t steps = f.editor.history().pastSize();
  const std::uint64_t revision = f.editor.revision();

  const EditResult refused = f.editor.addRelative("pere", {.gender = "homme"});
  EXPECT_FALSE(refused.changed);
  ASSERT_TRUE(refused.alert);
  EXPECT_EQ(*refused.alert,
            "Impossible d’ajouter cette relation : Cette personne a déjà deux parents renseignés.");
  EXPECT_EQ(f.editor.document(), before);
  EXPECT_EQ(f.editor.history().pastSize(), steps);
  EXPECT_EQ(f.editor.revision(), revision);
}

TEST(DossierEditor, TypingBurstsUnderOneKeyMakeOneUndoStep) {
  Fixture f;
  f.editor.selectPerson("patient");
  f.editor.commitName("patient", "A");
  f.now += 500ms;
  f.editor.commitName("patient", "An");
  f.now += 500ms;
  f.editor.commitName("patient", "Ann");  // each within 800 ms of the last
  f.now += 2s;
  f.editor.commitName("patient", " Anna ");
  EXPECT_EQ(f.firstName("patient"), "Anna");
  // The first three commits fall at 0, 500 and 1000 ms. The third is more than 800 ms after the
  // first but still joins it, because the gap is measured from the previous commit. The fourth
  // comes 2 s later and opens the second step.
  EXPECT_EQ(f.editor.history().pastSize(), 2u);

  f.editor.undo();
  EXPECT_EQ(f.firstName("patient"), "Ann");
  f.editor.undo();
  EXPECT_EQ(f.firstName("patient"), "Anne");
  EXPECT_FALSE(f.editor.history().canUndo());
  f.editor.redo();
  EXPECT_EQ(f.firstName("patient"), "Ann");
  // A new change after an undo empties the redo side.
  f.editor.setGender("homme");
  EXPECT_FALSE(f.editor.history().canRedo());
}

TEST(DossierEditor, HistoryKeepsTheLastHundredSteps) {
  Fixture f;
  f.editor.selectPerson("patient");
  for (int i = 0; i < 101; ++i) {
    // One second is longer than the 800 ms merging window, so time cannot join two toggles into
    // one step.
    f.now += 1s;
    f.editor.togglePin();
  }
  // With 101 toggles and room for 100 steps, the oldest is dropped. Undoing all the rest leads
  // back to the state after the first toggle, where Anne is pinned.
  EXPECT_EQ(f.editor.history().pastSize(), UndoHistory::kLimit);
  while (f.editor.history().canUndo()) f.editor.undo();
  // The very first state is gone: one toggle remains.
  EXPECT_TRUE(doc::isPinned(f.node("patient")));
}

TEST(DossierEditor, AWholeDragIsOneStepAndUndoRestoresCounterAndOrder) {
  Fixture f;
  f.editor.selectPerson("patient");
  ASSERT_TRUE(f.editor.addRelative("frere", {.gender = "homme"}).changed);
  const doc::Document afterAdd = f.editor.document();

  f.editor.beginDrag();
  // Ten moves end at (100, 3). The clock stands still throughout, so it is not elapsed time that
  // keeps the drag apart from the addition before it.
  for (int step = 1; step <= 10; ++step) f.editor.moveNode("patient", {step * 10.0, 3.0});
  EXPECT_EQ(f.node("patient").position, (doc::Position{100, 3}));
  f.editor.undo();
  EXPECT_EQ(f.editor.document(), afterAdd);
  f.editor.undo();
  EXPECT_EQ(f.editor.document().nodes.size(), 1u);
  // Undoing the addition also takes back the id counter, not just the brother's node.
  EXPECT_EQ(f.editor.document().nextId, 2);
}

TEST(DossierEditor, LinkModeRefusesTheStartPersonThenMakesTheLink) {
  Fixture f;
  f.editor.selectPerson("patient");
  const std::string bob = *f.editor.addRelative("conjoint", {.gender = "homme"}).newPersonId;
  const std::string carl = *f.editor.addRelative("frere", {.gender = "homme"}).newPersonId;

  f.editor.selectPerson("patient");
  f.editor.startLink({"", "violence-physique", "aToB", "Violence physique"});
  EXPECT_FALSE(f.editor.designate("patient").changed);
  EXPECT_EQ(f.editor.linkingMessage(), i18n::translate("lien.garde.autreQueDepart"));
  EXPECT_TRUE(f.editor.linking());

  ASSERT_TRUE(f.editor.designate(carl).changed);
  EXPECT_FALSE(f.editor.linking());
  // Relies on a new link being appended at the end of the edge list.
  const doc::Edge& abuse = f.editor.document().edges.back();
  EXPECT_EQ(doc::emotionalTypeOf(abuse.data), "violence-physique");
  // The arrow goes from Anne to Carl whichever end the edge stores them at.
  const bool anneIsSource = abuse.source == "patient";
  // If Carl is stored as the source, an arrow from Anne to Carl has to read "bToA".
  EXPECT_EQ(doc::directionOf(abuse.data), anneIsSource ? "aToB" : "bToA");

  // A couple that already exists is refused in the banner, the mode stays on.
  f.editor.startLink({"union", "", "", "Mise en couple"});
  EXPECT_FALSE(f.editor.designate(bob).changed);
  EXPECT_TRUE(f.editor.linkingMessage());
  EXPECT_TRUE(f.editor.linking());
}

TEST(DossierEditor, DeletionAsksWithTheLinesThatGoAndPrunesOrphanUnions) {
  Fixture f;
  f.editor.selectPerson("patient");
  const std::string bob = *f.editor.addRelative("conjoint", {.firstName = "Bob", .gender = "homme"}).newPersonId;
  const std::size_t withCouple = f.editor.document().nodes.size();  // Anne, Bob, their union

  // Bob's own line only; the union that held through him goes too.
  f.editor.selectPerson(bob);
  const auto personQuestion = f.editor.personDeletion();
  ASSERT_TRUE(personQuestion);
  // The cascade counts Bob's line to the union but not Anne's, although the deletion below leaves
  // no edge at all.
  EXPECT_EQ(personQuestion->cascade, 1u);
  EXPECT_EQ(personQuestion->text, i18n::translate("canevas.supprimer.confirmeAvecLiens", {{"nom", "Bob"}, {"n", 1}}));
  f.editor.deleteSelectedPerson();
  // Of three nodes, Bob and the union go and Anne remains.
  EXPECT_EQ(f.editor.document().nodes.size(), withCouple - 2);
  EXPECT_TRUE(f.editor.document().edges.empty());
  EXPECT_FALSE(f.editor.selectedPersonId());

  // One couple edge of a childless couple: the other one goes with it.
  f.editor.undo();
  const doc::Edge* coupleEdge = nullptr;
  for (const doc::Edge& e : f.editor.document().edges)
    if (doc::isCoupleEdge(e) && e.source == "patient") coupleEdge = &e;
  ASSERT_NE(coupleEdge, nullptr);
  f.editor.selectEdge(coupleEdge->id);
  const auto edgeQuestion = f.editor.edgeDeletion();
  ASSERT_TRUE(edgeQuestion);
  // Here the count is the other partner's line, beyond the selected one.
  EXPECT_EQ(edgeQuestion->cascade, 1u);
  f.editor.deleteSelectedEdge();
  EXPECT_TRUE(f.editor.document().edges.empty());
  // Only the union is pruned: both partners stay, two nodes out of three.
  EXPECT_EQ(f.editor.document().nodes.size(), withCouple - 1);

  // Under anonymity the question does not name the person.
  f.editor.undo();
  f.editor.setAnonymityMode("codes");
  f.editor.selectPerson("patient");
  EXPECT_NE(f.editor.personDeletion()->text.find(i18n::translate("canevas.supprimer.cettePersonne")),
            std::string::npos);
}

TEST(DossierEditor, GenderCycleAndUnionClickSelectTheCoupleLine) {
  EXPECT_EQ(nextGender("homme"), "femme");
  EXPECT_EQ(nextGender("femme"), "");
  EXPECT_EQ(nextGender(""), "homme");
  // A value outside the cycle starts it again at "homme".
  EXPECT_EQ(nextGender("non-binaire"), "homme");

  Fixture f;
  f.editor.selectPerson("patient");
  f.editor.addRelative("conjoint", {.gender = "homme"});
  std::string unionId;
  for (const doc::Node& n : f.editor.document().nodes)
    if (doc::isUnion(n)) unionId = n.id;
  f.editor.selectUnion(unionId);
  ASSERT_TRUE(f.editor.selectedEdgeId());
  const doc::Edge* selected = doc::findEdge(f.editor.document().edges, *f.editor.selectedEdgeId());
  // A couple has two lines, one per partner. A click on the union settles on the one attached to
  // its right side.
  EXPECT_EQ(doc::textOf(selected->targetHandle), "union-right");
  EXPECT_FALSE(f.editor.selectedPersonId());
}

TEST(DossierEditor, FoldingAPartnersFamilyHidesItFromTheDisplayOnly) {
  Fixture f;
  f.editor.selectPerson("patient");
  const std::string bob = *f.editor.addRelative("conjoint", {.firstName = "Bob", .gender = "homme"}).newPersonId;
  f.editor.selectPerson(bob);
  f.editor.addRelative("pere", {.gender = "homme"});
  f.editor.addRelative("mere", {.gender = "femme"});
  f.editor.selectPerson(bob);
  const auto layer = f.editor.selectedLayer();
  ASSERT_TRUE(layer);
  // Bob's father and mother; their union is a node but not counted as a person.
  EXPECT_EQ(layer->nbPersonnes, 2);

  const doc::Document stored = f.editor.document();
  f.editor.toggleSelectedLayer();
  EXPECT_EQ(f.editor.document(), stored);  // folding is no edit
  const DisplayLists shown = displayLists(f.editor.document(), {"aucun", {}, f.editor.hiddenNodes()});
  // Anne, Bob and their union stay; Bob's parents, their union and their lines go.
  EXPECT_EQ(shown.nodes.size(), 3u);
  for (const doc::Edge& e : shown.edges) {
    // A line left with a hidden end would have nothing to attach to, so both ends must be in the
    // shown list.
    EXPECT_TRUE(doc::findNode(shown.nodes, e.source) && doc::findNode(shown.nodes, e.target));
  }
  f.editor.toggleSelectedLayer();
  // Unfolding brings back every stored node.
  EXPECT_EQ(displayLists(f.editor.document(), {"aucun", {}, f.editor.hiddenNodes()}).nodes.size(), stored.nodes.size());
}

TEST(DossierEditor, HalfSiblingsWithoutAnyDrawNothing) {
  Fixture f;
  EXPECT_TRUE(f.editor.planHalfSiblings().newEdges.empty());
}

TEST(DossierEditor, OnePlaceDecidesWhichSidePanelsShow) {
  doc::Node anne = person("patient", "Anne", "Martin", "femme");
  // The trailing space is deliberate: the household is selected below as "Foyer" and must still
  // find Anne as a member.
  doc::metadataFor(anne).household = "Foyer ";
  Fixture f({anne, person("p2", "Paul", "Roy", "homme")});
  // Asks the editor afresh at each call, since every action below may change the panels.
  const auto shown = [&] { return f.editor.shownPanels(); };

  f.editor.selectPerson("patient");
  f.editor.openInspector();
  EXPECT_EQ(shown().overlay, OverlayPanel::Person);
  // Opening the analysis panel closes the inspector; the layers panel then
  // replaces the analysis panel.
  f.editor.setAnalysisOpen(true);
  EXPECT_EQ(shown().overlay, OverlayPanel::None);
  EXPECT_EQ(shown().column, ColumnPanel::Analysis);
  f.editor.setLayersOpen(true);
  EXPECT_EQ(shown().column, ColumnPanel::Layers);
  // And the inspector closes both columns.
  f.editor.openInspector();
  EXPECT_EQ(shown().overlay, OverlayPanel::Person);
  EXPECT_EQ(shown().column, ColumnPanel::None);
  // Another person keeps the inspector open on that person.
  f.editor.selectPerson("p2");
  EXPECT_EQ(shown().overlay, OverlayPanel::Person);

  ASSERT_TRUE(f.editor.linkAsCouple("patient").changed);
  // The search result is dereferenced directly; the assertion above ensures that a couple line
  // exists.
  const doc::Edge& line = *std::find_if(f.editor.document().edges.begin(), f.editor.document().edges.end(),
                                        [](const doc::Edge& e) { return doc::isCoupleEdge(e); });
  f.editor.selectEdge(line.id);
  EXPECT_EQ(shown().overlay, OverlayPanel::Link);
  // The link panel depends on the selected line, not on the inspector being open.
  EXPECT_FALSE(f.editor.inspectorOpen());

  f.editor.selectHousehold("Foyer");
  EXPECT_EQ(shown().overlay, OverlayPanel::Household);
  // Selecting a household drops the selected line, so the two overlays cannot compete.
  EXPECT_FALSE(f.editor.selectedEdgeId());
  f.editor.clearSelection();
  EXPECT_EQ(shown().overlay, OverlayPanel::None);
  // A household without members shows no panel.
  f.editor.selectHousehold("Ailleurs");
  EXPECT_EQ(shown().overlay, OverlayPanel::None);
}

}  // namespace
}  // namespace geno::app::editor
