// The line operations of the editing state: a couple's values written to
// both halves in one undo step, typed fields coalesced under their keys, the
// fields that stay on one line, the chronology of a link, and the emotional
// link made from a line.

#include <gtest/gtest.h>

#include <chrono>

#include "editing/dossier_editor.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"

namespace geno::editing {
namespace {

using namespace std::chrono_literals;

// Anne and Paul married (union u1: c-left, c-right), their son Léo (f1).
struct Couple {
  TimePoint now = TimePoint{} + 1000h;
  DossierEditor editor;
  Couple() : editor(record(), [this] { return now; }) {
    i18n::setLanguage("fr");
    editor.reconcileLayout();
  }
  static doc::DossierRecord record() {
    doc::DossierRecord r;
    r.id = "d1";
    doc::Node anne = doc::makePersonNode("patient", {.firstName = "Anne", .gender = "femme"});
    doc::metadataFor(anne).isPatient = true;
    r.nodes = {anne, doc::makePersonNode("paul", {.firstName = "Paul", .gender = "homme"}),
               doc::makePersonNode("leo", {.firstName = "Léo", .gender = "homme"}), doc::makeUnionNode("u1")};
    r.edges = {doc::makeCoupleEdge("c-left", "patient", "right", "u1", "union-left"),
               doc::makeCoupleEdge("c-right", "paul", "left", "u1", "union-right"),
               doc::makeFiliationEdge("f1", "u1", "union-children", "leo")};
    return r;
  }
  const doc::EdgeData& data(const std::string& id) const { return doc::findEdge(editor.document().edges, id)->data; }
  std::size_t steps() const { return editor.history().pastSize(); }
  // Types a text one character at a time, 100 ms apart.
  void type(std::string_view field, const std::string& text) {
    for (std::size_t n = 1; n <= text.size(); ++n) {
      now += 100ms;
      editor.setEdgeField(field, text.substr(0, n));
    }
  }
};

TEST(DossierEditorLines, CoupleValuesGoToBothHalvesInOneStep) {
  Couple c;
  c.editor.selectEdge("c-left");
  c.type("dateUnion", "1985");
  EXPECT_EQ(c.data("c-left").dateUnion, "1985");
  EXPECT_EQ(c.data("c-right").dateUnion, "1985");
  EXPECT_EQ(c.steps(), 1u);

  // From the other half, a choice is a step of its own.
  c.now += 100ms;
  c.editor.selectEdge("c-right");
  c.editor.setEdgeField("emotionalType", "proche");
  EXPECT_EQ(c.data("c-left").emotionalType, "proche");
  EXPECT_EQ(c.data("c-right").emotionalType, "proche");
  EXPECT_EQ(c.steps(), 2u);
  c.editor.undo();
  EXPECT_EQ(c.data("c-left").emotionalType, "normale");
  EXPECT_EQ(c.data("c-right").emotionalType, "normale");
  c.editor.undo();
  EXPECT_EQ(doc::textOf(c.data("c-left").dateUnion), "");
  EXPECT_EQ(doc::textOf(c.data("c-right").dateUnion), "");
}

TEST(DossierEditorLines, EachTypedFieldHasItsOwnKey) {
  Couple c;
  c.editor.selectEdge("c-left");
  c.type("dateUnion", "1985");
  c.type("dateDivorce", "1996");
  c.type("eventLabel", "m 85");
  c.type("clinicalNotes", "Ok");
  EXPECT_EQ(c.steps(), 4u);
  c.editor.undo();
  EXPECT_EQ(c.data("c-right").clinicalNotes, "");
  EXPECT_EQ(c.data("c-right").eventLabel, "m 85");
  // The same field typed again after a pause is a new step.
  c.now += 2s;
  c.type("dateDivorce", "1997");
  EXPECT_EQ(c.steps(), 4u);
  c.editor.undo();
  EXPECT_EQ(c.data("c-right").dateDivorce, "1996");
}

TEST(DossierEditorLines, KindAndDirectionStayOnTheirLine) {
  Couple c;
  c.editor.selectEdge("c-left");
  c.editor.setEdgeField("direction", "aToB");
  EXPECT_EQ(c.data("c-left").direction, "aToB");
  EXPECT_EQ(c.data("c-right").direction, "");
  c.editor.selectEdge("f1");
  c.editor.setEdgeField("filiationKind", "adoption");
  c.editor.setEdgeField("emotionalType", "distante");
  EXPECT_EQ(c.data("f1").filiationKind, "adoption");
  EXPECT_EQ(c.data("f1").emotionalType, "distante");
  EXPECT_EQ(c.data("c-left").emotionalType, "normale");

  // Nothing to write, or a field no line has: no step.
  const std::size_t before = c.steps();
  c.editor.setEdgeField("filiationKind", "adoption");
  c.editor.setEdgeField("siblingClass", "x");
  c.editor.setEdgeField("source", "paul");
  EXPECT_EQ(c.steps(), before);
}

TEST(DossierEditorLines, ALinkChronologyLivesOnBothHalves) {
  Couple c;
  const doc::TimelineOwner half{doc::TimelineOwner::Kind::kEdge, "c-right"};
  c.editor.addTimelineEvent(half);
  c.editor.addTimelineEvent(half);
  ASSERT_EQ(c.data("c-left").timeline->size(), 2u);
  for (const char* text : {"R", "Re", "Ren"}) {
    c.now += 100ms;
    c.editor.updateTimelineEvent(half, 1, "description", text);
  }
  EXPECT_EQ((*c.data("c-left").timeline)[1].description, "Ren");
  EXPECT_EQ(c.steps(), 3u);
  c.editor.deleteTimelineEvent({doc::TimelineOwner::Kind::kEdge, "c-left"}, 0);
  ASSERT_EQ(c.data("c-right").timeline->size(), 1u);
  EXPECT_EQ((*c.data("c-right").timeline)[0].description, "Ren");
  c.editor.undo();
  c.editor.undo();
  EXPECT_EQ((*c.data("c-right").timeline)[1].description, "Nouvel événement");
}

TEST(DossierEditorLines, TheEmotionalLinkMadeFromALineIsSelected) {
  Couple c;
  c.editor.selectEdge("c-right");
  const EditResult made = c.editor.addAffectiveLink("patient", "paul", "proche");
  ASSERT_TRUE(made.changed);
  const doc::Edge& link = c.editor.document().edges.back();
  EXPECT_EQ(c.editor.selectedEdgeId(), link.id);
  EXPECT_EQ(doc::structuralTypeOf(link.data), "normal");
  EXPECT_EQ(doc::emotionalTypeOf(link.data), "proche");

  // The same link again is refused: nothing changes, the selection stays.
  const std::size_t edges = c.editor.document().edges.size();
  const EditResult again = c.editor.addAffectiveLink("patient", "paul", "proche");
  EXPECT_FALSE(again.changed);
  ASSERT_TRUE(again.alert);
  EXPECT_NE(again.alert->find("Impossible de créer ce lien"), std::string::npos);
  EXPECT_EQ(c.editor.document().edges.size(), edges);
  EXPECT_EQ(c.editor.selectedEdgeId(), link.id);
}

}  // namespace
}  // namespace geno::editing
