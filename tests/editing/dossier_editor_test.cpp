/*
 * Drives the dossier editor through its public calls and checks the document, selection, undo
 * history, panels and alerts that result. Most tests build a fixture that holds an editor and the
 * clock it reads, select something, make an edit, then read the state back. Selection is shared
 * state: edits to a relative, a field or a line act on what was selected before them, so the order
 * of calls matters. The clock decides whether edits merge into one undo step, and tests move it
 * explicitly. The last tests feed the editor's reported changes to the display cache and compare
 * its lists with ones built from scratch.
 */
#include "editing/dossier_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>
#include <unordered_set>

#include "editing/display_lists.h"
#include "core/layout/kinship.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"

namespace geno::editing {
namespace {

using namespace std::chrono_literals;

// The id "patient" is special: it sets the patient flag as well, so a test that wants a marked
// patient must use exactly that id.
doc::Node person(const std::string& id, const std::string& first, const std::string& last,
                 const std::string& gender) {
  doc::Node n = doc::makePersonNode(id, {first, last, gender});
  if (id == "patient") doc::metadataFor(n).isPatient = true;
  return n;
}

// A dossier holding Anne alone, on a clock the test moves by hand.
struct Fixture {
  // Members are initialised in declaration order, so the clock has to stay above the editor, which
  // may read it while being constructed. The callback captures this: a copied or moved fixture
  // would leave its editor reading the first object's clock, so build it in place.
  TimePoint now = TimePoint{} + 1000h;
  DossierEditor editor;
  explicit Fixture(std::vector<doc::Node> nodes = {person("patient", "Anne", "Martin", "femme")},
                   std::vector<doc::Edge> edges = {})
      : editor(record(std::move(nodes), std::move(edges)), [this] { return now; }) {
    // The language is global and the expected texts are French, so it is set here instead of
    // relying on what an earlier test left behind.
    i18n::setLanguage("fr");
    editor.reconcileLayout();
  }
  // Static, because it runs in the initialiser list before the editor exists and needs nothing
  // from the fixture.
  static doc::DossierRecord record(std::vector<doc::Node> nodes, std::vector<doc::Edge> edges) {
    doc::DossierRecord r;
    r.id = "d1";
    r.nodes = std::move(nodes);
    r.edges = std::move(edges);
    return r;
  }
  // The id must exist, since the lookup result is dereferenced unchecked. An edit or undo may
  // replace what the reference points at, so tests fetch the node again after changing the
  // document.
  const doc::Node& node(const std::string& id) const { return *doc::findNode(editor.document().nodes, id); }
  std::string firstName(const std::string& id) const { return doc::textOf(doc::identityOf(node(id)).firstName); }
};

// What the canvas shows, as the dossier view asks for it.
DisplayLists shownLists(const Fixture& f) {
  // Folding, analysis and isolation are kept by the editor and not by the document, so they travel
  // in the options. The analysis pointer is null while its panel is closed.
  DisplayOptions options;
  options.hidden = f.editor.hiddenNodes();
  options.analysis = f.editor.analysis();
  options.isolatedKey = f.editor.isolatedItem();
  return displayLists(f.editor.document(), options);
}

TEST(DossierEditor, QuickAddedSisterTakesTheNameAndOpensHerFirstNameForTyping) {
  Fixture f;
  f.editor.selectPerson("patient");
  // No first name is passed, which is why the new person is left in renaming mode with an empty
  // one.
  const EditResult added = f.editor.quickAdd("soeur", {.lastName = "Martin", .gender = "femme"});
  ASSERT_TRUE(added.changed);
  ASSERT_TRUE(added.newPersonId);
  const doc::Node& sister = f.node(*added.newPersonId);
  EXPECT_EQ(doc::textOf(doc::identityOf(sister).lastName), "Martin");
  EXPECT_EQ(doc::textOf(doc::identityOf(sister).gender), "femme");
  EXPECT_EQ(f.editor.selectedPersonId(), added.newPersonId);
  EXPECT_EQ(f.editor.renamingPersonId(), added.newPersonId);
  // The layout placed her beside Anne, not on top of her at (0, 0).
  EXPECT_NE(sister.position, f.node("patient").position);
  // The order found by the layout is stored in the document itself, so it is undone and compared
  // along with the rest.
  EXPECT_TRUE(f.editor.document().ordreDisposition.has_value());

  // Cancelling ends the renaming but keeps the sister: the last check reads her node, which would
  // not be there if cancelling also took back the addition.
  f.editor.cancelName();
  EXPECT_FALSE(f.editor.renamingPersonId());
  EXPECT_EQ(f.firstName(*added.newPersonId), "");
}

TEST(DossierEditor, ARefusedAdditionIsAnAlertAndChangesNothing) {
  Fixture f;
  f.editor.selectPerson("patient");
  // Both parents go to Anne without selecting her again, so adding a relative here leaves the
  // selection on her, whereas a quick add moves it to the new person. The refusal below depends on
  // this, as it concerns the person who already has two parents.
  ASSERT_TRUE(f.editor.addRelative("pere", {.gender = "homme"}).changed);
  ASSERT_TRUE(f.editor.addRelative("mere", {.gender = "femme"}).changed);
  // A full copy, so the later comparison covers every field of the document and not just the
  // number of nodes.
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

// A genogram file takes at most 2,000 nodes and 6,000 lines: an addition
// that would pass either is refused, naming the limit, and a document
// already past one may still shrink.
TEST(DossierEditor, AnAdditionPastTheCountLimitsIsRefusedNamingThem) {
  std::vector<doc::Node> nodes = {person("patient", "Anne", "Martin", "femme")};
  // Anne plus p1 to p1998 makes 1,999 nodes, one short of the limit. Adding a single node would
  // still fit, so the refusal proves that the union is counted with the parent.
  for (int i = 1; i < 1'999; ++i) nodes.push_back(person("p" + std::to_string(i), "P", "", ""));
  // The editor reads this variable by reference, so it is declared first and outlives it. The
  // shared fixture is bypassed, and with it the initial layout of almost two thousand people.
  TimePoint now{};
  DossierEditor editor(Fixture::record(nodes, {}), [&] { return now; });
  i18n::setLanguage("fr");
  editor.selectPerson("patient");
  // A parent brings its union along: 2,001 nodes.
  const EditResult refused = editor.addRelative("pere", {.gender = "homme"});
  EXPECT_FALSE(refused.changed);
  ASSERT_TRUE(refused.alert);
  EXPECT_EQ(*refused.alert, "Impossible d’ajouter cette relation : le génogramme a atteint sa taille maximale de 2000 "
                            "éléments (personnes et points d’union).");
  // The count is still 1,999: the addition is refused as a whole, and neither the parent nor the
  // union is left behind.
  EXPECT_EQ(editor.document().nodes.size(), 1'999u);

  // The check compares the document before and after an edit, so bare documents with default nodes
  // and lines are enough. From 0 to 6,001 lines is growth past the limit and is refused.
  doc::Document small;
  small.nodes.resize(3);
  doc::Document full = small;
  full.edges.resize(6'001);
  EXPECT_EQ(countLimitRefusal(small, full),
            "le génogramme a atteint son nombre maximal de 6000 traits.");
  // One line is removed and one added, so the count goes from 6,001 to 6,001. The total is over
  // the limit but has not grown, and that is what lets the edit through.
  doc::Document fewer = full;
  fewer.edges.pop_back();
  fewer.edges.push_back({});
  EXPECT_FALSE(countLimitRefusal(full, fewer));  // past the limit already, not growing
  EXPECT_FALSE(countLimitRefusal(small, small));
}

// Each pause is measured from the previous edit, not from the start of the burst: "Ann" comes
// 1,000 ms after "A" yet joins its step, because the last gap was 500 ms. The 2 s pause then opens
// a second step.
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
  // A committed name is trimmed, unlike the record fields tested further down, which keep their
  // trailing space.
  EXPECT_EQ(f.firstName("patient"), "Anna");
  EXPECT_EQ(f.editor.history().pastSize(), 2u);

  f.editor.undo();
  EXPECT_EQ(f.firstName("patient"), "Ann");
  f.editor.undo();
  // The first undo removes "Anna" alone and the second the whole burst, so the intermediate "A"
  // and "An" are never seen again.
  EXPECT_EQ(f.firstName("patient"), "Anne");
  EXPECT_FALSE(f.editor.history().canUndo());
  f.editor.redo();
  EXPECT_EQ(f.firstName("patient"), "Ann");
  // A new change after an undo empties the redo side.
  f.editor.setGender("homme");
  // The redo side still held the step to "Anna" before the gender changed.
  EXPECT_FALSE(f.editor.history().canRedo());
}

TEST(DossierEditor, HistoryKeepsTheLastHundredSteps) {
  Fixture f;
  f.editor.selectPerson("patient");
  // One more toggle than the history holds, each 1 s apart so that no two could merge as a burst.
  // The odd total matters: Anne starts unpinned, the oldest state is dropped, and a hundred undos
  // lead back to the state after the first toggle, which is pinned.
  for (int i = 0; i < 101; ++i) {
    f.now += 1s;
    f.editor.togglePin();
  }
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

  // Opens the undo step that the moves then share. The clock stands still during the moves, and
  // one undo takes back all ten.
  f.editor.beginDrag();
  for (int step = 1; step <= 10; ++step) f.editor.moveNode("patient", {step * 10.0, 3.0});
  EXPECT_EQ(f.node("patient").position, (doc::Position{100, 3}));
  f.editor.undo();
  EXPECT_EQ(f.editor.document(), afterAdd);
  f.editor.undo();
  EXPECT_EQ(f.editor.document().nodes.size(), 1u);
  // The id counter belongs to the document, so undoing the addition also gives back the numbers it
  // used. The comparison with the copy above covers the layout order in the same way.
  EXPECT_EQ(f.editor.document().nextId, 2);
}

TEST(DossierEditor, LinkModeRefusesTheStartPersonThenMakesTheLink) {
  Fixture f;
  f.editor.selectPerson("patient");
  // The new id is dereferenced directly, so both additions have to succeed for the test to go on.
  // The ids are kept as copies, which later edits cannot invalidate.
  const std::string bob = *f.editor.addRelative("conjoint", {.gender = "homme"}).newPersonId;
  const std::string carl = *f.editor.addRelative("frere", {.gender = "homme"}).newPersonId;

  // The person selected when the link mode starts is the departure of the link, so Anne must be
  // selected again after the additions.
  f.editor.selectPerson("patient");
  f.editor.startLink({"", "violence-physique", "aToB", "Violence physique"});
  // Choosing the departure person is a recoverable mistake: the message explains it and the mode
  // stays on, so the next choice can still succeed without starting over.
  EXPECT_FALSE(f.editor.designate("patient").changed);
  EXPECT_EQ(f.editor.linkingMessage(), i18n::translate("lien.garde.autreQueDepart"));
  EXPECT_TRUE(f.editor.linking());

  ASSERT_TRUE(f.editor.designate(carl).changed);
  EXPECT_FALSE(f.editor.linking());
  const doc::Edge& abuse = f.editor.document().edges.back();
  EXPECT_EQ(doc::emotionalTypeOf(abuse.data), "violence-physique");
  // The arrow goes from Anne to Carl whichever end the edge stores them at.
  const bool anneIsSource = abuse.source == "patient";
  EXPECT_EQ(doc::directionOf(abuse.data), anneIsSource ? "aToB" : "bToA");

  // A couple that already exists is refused in the banner, the mode stays on.
  f.editor.startLink({"union", "", "", "Mise en couple"});
  EXPECT_FALSE(f.editor.designate(bob).changed);
  EXPECT_TRUE(f.editor.linkingMessage());
  EXPECT_TRUE(f.editor.linking());
}

// A union needs more than one person to hold. With three nodes at the start, deleting Bob removes
// him and the union and leaves one, while deleting a couple line removes the union alone and
// leaves both people.
TEST(DossierEditor, DeletionAsksWithTheLinesThatGoAndPrunesOrphanUnions) {
  Fixture f;
  f.editor.selectPerson("patient");
  const std::string bob = *f.editor.addRelative("conjoint", {.firstName = "Bob", .gender = "homme"}).newPersonId;
  const std::size_t withCouple = f.editor.document().nodes.size();  // Anne, Bob, their union

  // Bob's own line only; the union that held through him goes too.
  f.editor.selectPerson(bob);
  const auto personQuestion = f.editor.personDeletion();
  ASSERT_TRUE(personQuestion);
  // The question counts Bob's line alone, although Anne's half disappears too, along with the
  // union.
  EXPECT_EQ(personQuestion->cascade, 1u);
  EXPECT_EQ(personQuestion->text, i18n::translate("canevas.supprimer.confirmeAvecLiens", {{"nom", "Bob"}, {"n", 1}}));
  f.editor.deleteSelectedPerson();
  EXPECT_EQ(f.editor.document().nodes.size(), withCouple - 2);
  EXPECT_TRUE(f.editor.document().edges.empty());
  EXPECT_FALSE(f.editor.selectedPersonId());

  // One couple edge of a childless couple: the other one goes with it.
  f.editor.undo();
  // Looked up after the undo, because the deletion had removed the lines. A couple line runs from
  // the person to the union, so comparing the source with "patient" finds Anne's half.
  const doc::Edge* coupleEdge = nullptr;
  for (const doc::Edge& e : f.editor.document().edges)
    if (doc::isCoupleEdge(e) && e.source == "patient") coupleEdge = &e;
  ASSERT_NE(coupleEdge, nullptr);
  f.editor.selectEdge(coupleEdge->id);
  const auto edgeQuestion = f.editor.edgeDeletion();
  ASSERT_TRUE(edgeQuestion);
  // The count leaves out the selected line itself: the 1 is the other half of the couple.
  EXPECT_EQ(edgeQuestion->cascade, 1u);
  f.editor.deleteSelectedEdge();
  EXPECT_TRUE(f.editor.document().edges.empty());
  EXPECT_EQ(f.editor.document().nodes.size(), withCouple - 1);

  // Under anonymity the question does not name the person.
  f.editor.undo();
  // The mode changes the wording of the question, so it must be set before the question is asked.
  f.editor.setAnonymityMode("codes");
  f.editor.selectPerson("patient");
  EXPECT_NE(f.editor.personDeletion()->text.find(i18n::translate("canevas.supprimer.cettePersonne")),
            std::string::npos);
}

// The cycle has three values, and one outside it, such as "non-binaire", restarts at "homme". A
// union cannot be selected by itself: clicking it selects a couple line, so the link panel has
// something to show.
TEST(DossierEditor, GenderCycleAndUnionClickSelectTheCoupleLine) {
  EXPECT_EQ(nextGender("homme"), "femme");
  EXPECT_EQ(nextGender("femme"), "");
  EXPECT_EQ(nextGender(""), "homme");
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
  // Two lines meet at this union, and the one attached to its right handle is chosen, so the
  // result does not depend on the order of the lines.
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
  // The layer counts people only: the parents' union is hidden with them but not included in the
  // 2.
  EXPECT_EQ(layer->nbPersonnes, 2);

  const doc::Document stored = f.editor.document();
  f.editor.toggleSelectedLayer();
  EXPECT_EQ(f.editor.document(), stored);  // folding is no edit
  const DisplayLists shown = shownLists(f);
  // Anne, Bob and their union stay; Bob's parents, their union and their lines go.
  EXPECT_EQ(shown.nodes.size(), 3u);
  // A line with a hidden end would have nothing to attach to, so both ends are looked up among the
  // nodes shown and not in the document.
  for (const doc::Edge& e : shown.edges) {
    EXPECT_TRUE(doc::findNode(shown.nodes, e.source) && doc::findNode(shown.nodes, e.target));
  }
  f.editor.toggleSelectedLayer();
  EXPECT_EQ(shownLists(f).nodes.size(), stored.nodes.size());
}

// Anne (patient) and Bob with Bob's parents: a branch to fold.
void addBobsFamily(Fixture& f) {
  f.editor.selectPerson("patient");
  const std::string bob = *f.editor.addRelative("conjoint", {.firstName = "Bob", .gender = "homme"}).newPersonId;
  // Relatives are added to the selected person, so without this line the parents would become
  // Anne's.
  f.editor.selectPerson(bob);
  f.editor.addRelative("pere", {.firstName = "Paul", .gender = "homme"});
  f.editor.addRelative("mere", {.firstName = "Rose", .gender = "femme"});
}

// Returns the first match, so it suits families whose first names differ. Unions are skipped
// before their identity is read, and an unknown name gives an empty id.
std::string idOf(const Fixture& f, const std::string& firstName) {
  for (const doc::Node& n : f.editor.document().nodes)
    if (doc::isPerson(n) && doc::textOf(doc::identityOf(n).firstName) == firstName) return n.id;
  return {};
}

// The same call folds and unfolds, so the second toggle reopens the branch before the case with
// Anne selected. Paul is hidden by the fold, and a selected person who is not on screen could
// otherwise still be edited.
TEST(DossierEditor, FoldingFromThePanelClearsASelectionInsideAndUnfoldAllBringsEverythingBack) {
  Fixture f;
  addBobsFamily(f);
  const std::string bob = idOf(f, "Bob");
  f.editor.selectPerson(idOf(f, "Paul"));
  f.editor.toggleLayer(bob);
  EXPECT_EQ(f.editor.foldedCount(), 1u);
  EXPECT_FALSE(f.editor.selectedPersonId());  // Paul went with the branch
  // A selection outside the branch stays.
  f.editor.toggleLayer(bob);
  f.editor.selectPerson("patient");
  f.editor.toggleLayer(bob);
  EXPECT_EQ(f.editor.selectedPersonId(), "patient");
  // A folded id whose branch is gone is not counted.
  f.editor.unfoldAll();
  EXPECT_EQ(f.editor.foldedCount(), 0u);
  EXPECT_TRUE(f.editor.hiddenNodes().empty());
}

// People and lines are identical to those already open; only the positions differ. Unchanged
// structure must therefore not be taken as a reason to skip the layout on import, or everyone
// would stay stacked at the origin.
TEST(DossierEditor, AnImportedFileIsLaidOutEvenWithTheStructureAlreadyOpen) {
  Fixture f;
  addBobsFamily(f);
  const doc::Document laidOut = f.editor.document();
  // The same family from a file whose positions are all at the origin.
  doc::Document imported = laidOut;
  for (doc::Node& n : imported.nodes) n.position = {0, 0};
  f.editor.replaceDocument(imported);
  for (const doc::Node& n : f.editor.document().nodes) {
    // Comparing with the first layout also shows that the same family gives the same positions
    // again.
    const doc::Node* before = doc::findNode(laidOut.nodes, n.id);
    ASSERT_TRUE(before);
    EXPECT_EQ(n.position.x, before->position.x) << n.id;
    EXPECT_EQ(n.position.y, before->position.y) << n.id;
  }
}

TEST(DossierEditor, AnalysisIsWorkedOutOnlyWhileItsPanelIsOpenAndIsolationDimsTheRest) {
  Fixture f;
  addBobsFamily(f);
  EXPECT_EQ(f.editor.analysis(), nullptr);
  f.editor.setAnalysisOpen(true);
  const clinical::AnalysisResult* result = f.editor.analysis();
  ASSERT_TRUE(result);
  // The same address twice means the result is kept between calls and not computed again while the
  // document is unchanged.
  EXPECT_EQ(f.editor.analysis(), result);  // once per change
  ASSERT_FALSE(result->manques.empty());
  // Copied by value, because the document is replaced below and the result this item came from may
  // go with it. Its key is still needed for the isolation checks at the end.
  const clinical::AnalysisItem missing = result->manques.front();  // births not given

  // Paul is deceased: a counter, a dot under him.
  f.editor.selectPerson(idOf(f, "Paul"));
  // The change is made on a copy and put back as a whole document. The analysis panel stays open
  // across the replacement, so the next call already reflects the death.
  doc::Document changed = f.editor.document();
  for (doc::Node& n : changed.nodes)
    if (n.id == idOf(f, "Paul")) doc::identityFor(n).isDeceased = true;
  f.editor.replaceDocument(changed);
  ASSERT_EQ(f.editor.analysis()->compteurs.size(), 1u);
  EXPECT_EQ(f.editor.analysis()->compteurs[0].cle, "deces");

  DisplayLists shown = shownLists(f);
  ASSERT_EQ(shown.marks.size(), 1u);
  EXPECT_EQ(shown.marks.at(idOf(f, "Paul"))[0].libelle, "Décès");
  EXPECT_NE(shown.labels.at(idOf(f, "Paul")).find("Analyse : Décès"), std::string::npos);
  // Marks come from the analysis alone, while dimming needs an isolated item, so nothing is dimmed
  // yet.
  EXPECT_TRUE(shown.dimmed.empty());

  f.editor.toggleIsolation("deces");
  shown = shownLists(f);
  // Everyone but Paul, and every line with an end outside, is dimmed.
  EXPECT_FALSE(shown.dimmed.contains(idOf(f, "Paul")));
  EXPECT_TRUE(shown.dimmed.contains("patient"));
  // Paul is the only one left undimmed, and no line has him at both ends, so all of them are
  // dimmed.
  for (const doc::Edge& e : shown.edges) EXPECT_TRUE(shown.dimmed.contains(e.id));

  // Clicking the isolated item again releases it; closing the panel too.
  f.editor.toggleIsolation("deces");
  EXPECT_FALSE(f.editor.isolatedItem());
  f.editor.toggleIsolation(missing.cle);
  // The return value tells whether something was isolated: true the first time, false once there
  // is nothing left to release.
  EXPECT_TRUE(f.editor.releaseIsolation());
  EXPECT_FALSE(f.editor.releaseIsolation());
  // Isolated again so that closing the panel has something to clear.
  f.editor.toggleIsolation(missing.cle);
  f.editor.setAnalysisOpen(false);
  EXPECT_FALSE(f.editor.isolatedItem());
  EXPECT_EQ(f.editor.analysis(), nullptr);
}

TEST(DossierEditor, RenamingAHouseholdKeystrokeByKeystrokeIsOneUndoStepAndCanMergeOrEmptyIt) {
  std::vector<doc::Node> nodes = {person("patient", "Anne", "Martin", "femme"), person("b", "Bob", "Roy", "homme"),
                                  person("c", "Cléo", "Roy", "femme")};
  doc::metadataFor(nodes[0]).household = "Nord";
  // Household names are matched without their outer spaces, so selecting "Nord" takes in Bob as
  // well, while his stored text keeps its space.
  doc::metadataFor(nodes[1]).household = "Nord ";  // the same household
  doc::metadataFor(nodes[2]).household = "Sud";
  Fixture f(nodes);
  const auto households = [&f] {
    std::vector<std::string> out;
    for (const doc::Node& n : f.editor.document().nodes) out.push_back(doc::textOf(doc::metadataOf(n).household));
    return out;
  };
  f.editor.selectHousehold("Nord");
  const std::size_t steps = f.editor.history().pastSize();
  // The call receives only the new name, so the selected household has to follow each keystroke.
  // If it stayed at "Nord", the second keystroke would look for members who are already in
  // "Nord-".
  for (const char* typed : {"Nord-", "Nord-E", "Nord-Es", "Nord-Est"}) {
    f.now += 300ms;
    f.editor.renameHousehold(typed);
  }
  EXPECT_EQ(households(), (std::vector<std::string>{"Nord-Est", "Nord-Est", "Sud"}));
  EXPECT_EQ(f.editor.selectedHousehold(), "Nord-Est");
  EXPECT_EQ(f.editor.history().pastSize(), steps + 1);
  f.editor.undo();
  // Undo restores what each person had stored, including the trailing space of "Nord ", and not
  // one common spelling.
  EXPECT_EQ(households(), (std::vector<std::string>{"Nord", "Nord ", "Sud"}));
  f.editor.redo();

  // The name of another household merges the two.
  f.now += 2s;
  // The 2 s pause keeps the merge out of the typing burst. Afterwards nothing tells former members
  // of the two households apart, so only undo can separate them.
  f.editor.renameHousehold("Sud");
  EXPECT_EQ(households(), (std::vector<std::string>{"Sud", "Sud", "Sud"}));
  EXPECT_EQ(f.editor.shownPanels().overlay, OverlayPanel::Household);

  // A member leaves; dissolving empties the rest and deletes nobody.
  f.editor.removeFromHousehold("b");
  EXPECT_EQ(households(), (std::vector<std::string>{"Sud", "", "Sud"}));
  f.editor.dissolveHousehold();
  EXPECT_EQ(households(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(f.editor.document().nodes.size(), 3u);
  EXPECT_EQ(f.editor.shownPanels().overlay, OverlayPanel::None);
  f.editor.undo();
  // Dissolving emptied two people at once, and a single undo brings both back. Bob stays out,
  // since his departure was an earlier step.
  EXPECT_EQ(households(), (std::vector<std::string>{"Sud", "", "Sud"}));

  // A blank name empties the household and closes its panel.
  f.editor.selectHousehold("Sud");
  f.now += 2s;
  f.editor.renameHousehold("  ");
  EXPECT_FALSE(f.editor.selectedHousehold());
  EXPECT_EQ(f.editor.shownPanels().overlay, OverlayPanel::None);
}

// With Anne alone there is no half-sibling to link, and the plan comes back empty.
TEST(DossierEditor, HalfSiblingsWithoutAnyDrawNothing) {
  Fixture f;
  EXPECT_TRUE(f.editor.planHalfSiblings().newEdges.empty());
}

// Two slots are decided together: an overlay for the person, link or household, and a column for
// the analysis or the layers. Opening the inspector empties the column and opening a column panel
// hides the inspector, so the order of the calls below is what is being tested.
TEST(DossierEditor, OnePlaceDecidesWhichSidePanelsShow) {
  doc::Node anne = person("patient", "Anne", "Martin", "femme");
  // Stored with a trailing space and selected further down without it, so the panel appears only
  // if the comparison ignores outer spaces.
  doc::metadataFor(anne).household = "Foyer ";
  Fixture f({anne, person("p2", "Paul", "Roy", "homme")});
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
  // The search result is dereferenced at once, which holds because the assertion above stops the
  // test unless the couple was made.
  const doc::Edge& line = *std::find_if(f.editor.document().edges.begin(), f.editor.document().edges.end(),
                                        [](const doc::Edge& e) { return doc::isCoupleEdge(e); });
  f.editor.selectEdge(line.id);
  EXPECT_EQ(shown().overlay, OverlayPanel::Link);
  EXPECT_FALSE(f.editor.inspectorOpen());

  f.editor.selectHousehold("Foyer");
  EXPECT_EQ(shown().overlay, OverlayPanel::Household);
  EXPECT_FALSE(f.editor.selectedEdgeId());
  f.editor.clearSelection();
  EXPECT_EQ(shown().overlay, OverlayPanel::None);
  // A household without members shows no panel.
  f.editor.selectHousehold("Ailleurs");
  // The panel depends on the household having members, not merely on a name being selected.
  EXPECT_EQ(shown().overlay, OverlayPanel::None);
}

TEST(DossierEditor, TheRecordsFieldsAreStoredAsTypedEachUnderItsOwnUndoKey) {
  Fixture f;
  f.editor.selectPerson("patient");
  // Reading the changes also empties them. Without this call, those left from opening the dossier
  // would mix with the edits below and hide that only Anne was touched.
  f.editor.takeChanges();
  // Letters typed within 800 ms in one field: one step; another field: another step.
  for (const char* typed : {"v", "ve", "vers", "vers 19", "vers 1950 "}) {
    f.editor.updatePersonField("identity", "birthDate", std::string(typed));
    f.now += 300ms;
  }
  f.editor.updatePersonField("identity", "isDeceased", true);
  // The list is normalised on the way in: the unknown "xyz" is dropped and the two others come
  // back in a different order from the one given.
  f.editor.updatePersonField("identity", "clinical", std::vector<std::string>{"recovery", "xyz", "addiction"});
  // Markup is kept as plain text, and the 20,000 characters below are stored uncut: the editor
  // neither strips nor shortens what is typed.
  f.editor.updatePersonField("household", "", std::string("Foyer <b>maternel</b>"));
  f.editor.updatePersonField("clinicalNotes", "", std::string(20000, 'n'));
  const doc::Node& anne = f.node("patient");
  const doc::Identity& identity = doc::identityOf(anne);
  EXPECT_EQ(doc::textOf(identity.birthDate), "vers 1950 ");  // not trimmed
  EXPECT_EQ(identity.isDeceased, true);
  EXPECT_EQ(identity.clinical, (std::vector<std::string>{"addiction", "recovery"}));
  EXPECT_EQ(doc::textOf(doc::metadataOf(anne).household), "Foyer <b>maternel</b>");
  EXPECT_EQ(doc::textOf(doc::metadataOf(anne).clinicalNotes).size(), 20000u);
  // Five steps: the birth date burst, the death, the clinical list, the household and the notes.
  // The last four follow without a long pause, so it is their different keys that keep them apart.
  EXPECT_EQ(f.editor.history().pastSize(), 5u);
  // Only Anne's record changed: the view redraws her alone.
  const ChangeScope changes = f.editor.takeChanges();
  EXPECT_FALSE(changes.whole);
  EXPECT_EQ(changes.persons, (std::unordered_set<std::string>{"patient"}));

  // Four undos remove everything but the birth date, and the fifth removes its whole burst, back
  // to an empty field.
  for (int i = 0; i < 4; ++i) f.editor.undo();
  EXPECT_EQ(doc::textOf(doc::identityOf(f.node("patient")).birthDate), "vers 1950 ");
  f.editor.undo();
  EXPECT_EQ(doc::textOf(doc::identityOf(f.node("patient")).birthDate), "");
  // An undo can touch anything in the document, so it reports a whole change and not a list of
  // people.
  EXPECT_TRUE(f.editor.takeChanges().whole);
}

TEST(DossierEditor, OnePatientAtATimeAndThePersonsChronology) {
  Fixture f({person("patient", "Anne", "Martin", "femme"), person("p2", "Paul", "Martin", "homme")});
  f.editor.selectPerson("p2");
  const doc::TimelineOwner p2{doc::TimelineOwner::Kind::kPerson, "p2"};
  // Marking Paul takes the flag from Anne, which keeps a single patient. Clearing it does not give
  // it back to her, so a dossier may have no patient at all.
  f.editor.setPatient(true);
  EXPECT_TRUE(doc::isPatient(f.node("p2")));
  EXPECT_FALSE(doc::isPatient(f.node("patient")));
  f.editor.setPatient(false);
  EXPECT_FALSE(doc::isPatient(f.node("p2")));
  EXPECT_FALSE(doc::isPatient(f.node("patient")));

  // The chronology calls name their owner, so they do not depend on the selection. Events are
  // addressed by position, and deleting event 0 moves the next one into its place.
  f.editor.addTimelineEvent(p2);
  f.editor.addTimelineEvent(p2);
  f.editor.updateTimelineEvent(p2, 1, "description", "Déménagement");
  f.now += 100ms;
  f.editor.updateTimelineEvent(p2, 1, "description", "Déménagement à Lyon");
  // Another event and another field, so this is a step of its own even though the clock has not
  // moved since the description.
  f.editor.updateTimelineEvent(p2, 0, "type", "deuil");
  const auto& timeline = *doc::metadataOf(f.node("p2")).timeline;
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_EQ(doc::textOf(timeline[1].description), "Déménagement à Lyon");
  EXPECT_EQ(doc::eventTypeOf(timeline[0]), "deuil");
  const std::size_t steps = f.editor.history().pastSize();
  f.editor.deleteTimelineEvent(p2, 0);
  ASSERT_EQ(doc::metadataOf(f.node("p2")).timeline->size(), 1u);
  EXPECT_EQ(f.editor.history().pastSize(), steps + 1);
  f.editor.undo();
  f.editor.undo();  // the type
  f.editor.undo();  // the whole burst of typing
  // The first undo put the deleted event back, which makes position 1 valid again. The default
  // text shows that the typing did not merge with the step that added the event.
  EXPECT_EQ(doc::textOf((*doc::metadataOf(f.node("p2")).timeline)[1].description), "Nouvel événement");
}

TEST(DossierEditor, AttachingAnExistingPersonAsAChildPrunesTheUnionLeftEmpty) {
  // Paul and Léa's only child Kim is attached to Xavier: their union, left
  // childless, stays (two partners); Zoé's single-parent union, left without
  // its child, goes.
  std::vector<doc::Node> nodes{person("patient", "Xavier", "", "homme"), person("p", "Paul", "", "homme"),
                               person("l", "Léa", "", "femme"), person("k", "Kim", "", ""),
                               person("z", "Zoé", "", "femme"), person("c", "Chloé", "", "")};
  nodes.push_back(doc::makeUnionNode("u1"));
  nodes.push_back(doc::makeUnionNode("u2"));
  std::vector<doc::Edge> edges{doc::makeCoupleEdge("c1", "p", "right", "u1", "union-left"),
                               doc::makeCoupleEdge("c2", "l", "left", "u1", "union-right"),
                               doc::makeFiliationEdge("f1", "u1", "union-children", "k"),
                               doc::makeCoupleEdge("c3", "z", "right", "u2", "union-left"),
                               doc::makeFiliationEdge("f2", "u2", "union-children", "c")};
  Fixture f(nodes, edges);
  f.editor.selectPerson("c");
  // Chloé leaves Zoé's union u2 for Xavier. No union is given, and the final check shows him as
  // her only parent, so the former filiation is replaced and not added to.
  const EditResult attached = f.editor.attachChild("patient", "c", std::nullopt);
  ASSERT_TRUE(attached.changed);
  // Without Chloé, u2 holds Zoé alone and has no reason to stay, so it goes and takes her line c3
  // with it. The union u1 still has two partners and is kept.
  EXPECT_FALSE(doc::findNode(f.editor.document().nodes, "u2"));
  EXPECT_FALSE(doc::findEdge(f.editor.document().edges, "c3"));
  EXPECT_TRUE(doc::findNode(f.editor.document().nodes, "u1"));
  EXPECT_EQ(doc::personParents(f.editor.document().nodes, f.editor.document().edges, "c"),
            (std::vector<std::string>{"patient"}));
}

// The lists built from scratch serve as the reference. The cache is told only which person
// changed, so it has to find for itself the labels and household frames that depend on that
// person.
TEST(DisplayCache, TypingInARecordGivesTheListsAFullTurnWouldGive) {
  std::vector<doc::Node> nodes{person("patient", "Anne", "Martin", "femme"), person("p", "Paul", "Martin", "homme"),
                               person("k", "Kim", "Martin", "")};
  nodes.push_back(doc::makeUnionNode("u1"));
  std::vector<doc::Edge> edges{doc::makeCoupleEdge("c1", "p", "right", "u1", "union-left"),
                               doc::makeCoupleEdge("c2", "patient", "left", "u1", "union-right"),
                               doc::makeFiliationEdge("f1", "u1", "union-children", "k")};
  Fixture f(nodes, edges);
  DisplayCache cache;
  // The first update starts from an empty cache and must be a whole one. It also consumes the
  // pending changes, so the loop below sees just its own edits.
  EXPECT_TRUE(cache.update(f.editor.document(), {}, f.editor.takeChanges().whole, {}).whole);
  f.editor.selectPerson("p");
  for (const auto& [group, field, value] :
       std::vector<std::tuple<std::string, std::string, std::string>>{{"identity", "firstName", "Pierre"},
                                                                      {"household", "", "Foyer paternel"},
                                                                      {"identity", "birthDate", "vers 1950"}}) {
    f.editor.updatePersonField(group, field, value);
    const ChangeScope changes = f.editor.takeChanges();
    const DisplayChange change = cache.update(f.editor.document(), {}, changes.whole, changes.persons);
    EXPECT_FALSE(change.whole);
    const DisplayLists full = displayLists(f.editor.document(), {});
    EXPECT_EQ(cache.lists().nodes, full.nodes);
    EXPECT_EQ(cache.lists().labels, full.labels);
    EXPECT_EQ(cache.lists().frames, full.frames);
    EXPECT_EQ(cache.lists().householdLabels, full.householdLabels);
    // Only the name is checked for the exact set of lines, since lines are labelled with the names
    // of the people they join. Reporting too few would leave an old name on screen.
    if (field == "firstName") {
      // The couple line and the child's line are named after Paul.
      EXPECT_EQ(change.lineLabels, (std::unordered_set<std::string>{"c1", "c2", "f1"}));
    }
  }
}

TEST(DisplayCache, QualifyingALineGivesTheListsAFullTurnWouldGive) {
  // Paul and Anne's couple; Anne's brother Marc with a link to Paul; Kim,
  // Paul and Anne's child, and Anne's father Jean.
  std::vector<doc::Node> nodes{person("patient", "Anne", "Martin", "femme"), person("p", "Paul", "Martin", "homme"),
                               person("k", "Kim", "Martin", ""),         person("j", "Jean", "Roy", "homme"),
                               person("m", "Marc", "Roy", "homme")};
  nodes.push_back(doc::makeUnionNode("u1"));
  nodes.push_back(doc::makeUnionNode("u0"));
  std::vector<doc::Edge> edges{doc::makeCoupleEdge("c1", "p", "right", "u1", "union-left"),
                               doc::makeCoupleEdge("c2", "patient", "left", "u1", "union-right"),
                               doc::makeFiliationEdge("f1", "u1", "union-children", "k"),
                               doc::makeCoupleEdge("c0", "j", "right", "u0", "union-left"),
                               doc::makeFiliationEdge("f2", "u0", "union-children", "patient"),
                               doc::makeFiliationEdge("f3", "u0", "union-children", "m")};
  // The link runs from Marc to Anne, who are brother and sister because both descend from u0
  // through f2 and f3. That kinship is what gives the link its incest mark once its type becomes
  // sexual violence.
  doc::Edge link;
  link.id = "l1";
  link.source = "m";
  link.target = "patient";
  link.data.structuralType = "normal";
  link.data.emotionalType = "proche";
  edges.push_back(link);
  Fixture f(nodes, edges);
  DisplayCache cache;
  cache.update(f.editor.document(), {}, f.editor.takeChanges().whole, {});
  struct Edit {
    std::string line, field, value;
  };
  // A couple's notes, dates and consanguinity (both halves); a link
  // turned into abuse between blood relatives (its incest mark); a type that
  // keeps the link where it is.
  for (const Edit& edit : std::vector<Edit>{{"c1", "clinicalNotes", "Se sont rencontrés en 1980"},
                                            {"c2", "dateUnion", "vers 1982"},
                                            {"c2", "consanguinity", "force"},
                                            {"l1", "emotionalType", "violence-sexuelle"},
                                            {"l1", "direction", "aToB"},
                                            {"l1", "structuralType", "germain"}}) {
    // A failure inside the loop then names the line and field being edited, which the assertions
    // alone would not show.
    SCOPED_TRACE(edit.line + " " + edit.field);
    f.editor.selectEdge(edit.line);
    f.editor.setEdgeField(edit.field, edit.value);
    const ChangeScope changes = f.editor.takeChanges();
    EXPECT_FALSE(changes.whole);
    EXPECT_TRUE(changes.lines.contains(edit.line));
    // The edits accumulate in the same cache, so an update that left something stale would also
    // show up in the comparisons of later turns.
    const DisplayChange change = cache.update(f.editor.document(), {}, changes.whole, changes.persons, changes.lines);
    EXPECT_FALSE(change.whole);
    EXPECT_TRUE(change.lines.contains(edit.line));
    const DisplayLists full = displayLists(f.editor.document(), {});
    EXPECT_EQ(cache.lists().edges, full.edges);
    EXPECT_EQ(cache.lists().labels, full.labels);
  }
  // Checked after the loop, so the mark set by the fourth edit has also survived the change of
  // direction and of structural type.
  EXPECT_TRUE(layout::hasMark(*doc::findEdge(cache.lists().edges, "l1"), "incest"));
  // A filiation that stops being one changes the family tree: all again.
  f.editor.selectEdge("f3");
  // Marc loses his tie to his parents' union, which can affect the kinship of others as well, so a
  // list of changed lines is not enough.
  f.editor.setEdgeField("structuralType", "normal");
  EXPECT_TRUE(f.editor.takeChanges().whole);
}

}  // namespace
}  // namespace geno::editing
