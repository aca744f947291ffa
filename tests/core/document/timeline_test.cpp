/*
 * Checks the edits made to the chronologies of persons and links, and the order in which entries
 * are shown. Each edit takes a document and an owner and gives back either nothing, when refused,
 * or a new document with an undo key. The tests load the same fixture family, apply an edit and
 * read the result back from the new document, often next to the old one. The two edges of a couple
 * must stay equal whichever of them is edited. New entries take their description from the current
 * language, so a test that changes it must set it back.
 */
#include "core/document/timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/document/normalise.h"
#include "core/i18n/messages.h"

namespace geno::doc {
namespace {

// The family of the exchange fixtures: a couple (edge-5, edge-6 on union-4)
// with a shared chronology, the patient with three entries, a plain link
// edge-13.
Document family() {
  std::ifstream in(std::string(GENOGRAMME_FIXTURES) + "/exchange/famille.json");
  std::stringstream text;
  text << in.rdbuf();
  return documentForEditing(*recordFromJson(Json::parse(text.str())));
}

// The person must exist and have a timeline, as both lookups are dereferenced untested. The
// reference points into the document, so a temporary document may only be read within the same
// expression.
const std::vector<PersonEvent>& personTimeline(const Document& d, std::string_view id) {
  return *metadataOf(*findNode(d.nodes, id)).timeline;
}

// Same conditions as for a person: edge-13, for example, can be read only after an entry has been
// added to it.
const std::vector<EdgeEvent>& edgeTimeline(const Document& d, std::string_view id) {
  return *findEdge(d.edges, id)->data.timeline;
}

// Its three entries have the indexes 0 to 2, so 3 is the first one refused.
const TimelineOwner kPatient{TimelineOwner::Kind::kPerson, "patient"};
// One of the two edges of the couple. Changes made through it must also show on edge-5.
const TimelineOwner kHalf{TimelineOwner::Kind::kEdge, "edge-6"};

// 00:30 on 15 December in UTC: the entry takes the UTC calendar date.
TimePoint justAfterMidnight() {
  using namespace std::chrono;
  // sys_days counts in UTC, so the instant is the same on every machine. Half past midnight was
  // chosen to tell the two calendars apart: in a zone five hours behind, the local date is still
  // 14 December.
  return sys_days{year{2026} / 12 / 15} + minutes{30};
}

TEST(Timeline, AddsADatedEntry) {
  const Document before = family();
  const auto person = addTimelineEvent(before, kPatient, justAfterMidnight());
  ASSERT_TRUE(person);
  // Adding gives an empty undo key, unlike an update, whose key names the owner, the entry and the
  // field.
  EXPECT_EQ(person->undoKey, "");
  const auto& entries = personTimeline(person->document, "patient");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries.back().date, "2026-12-15");
  EXPECT_EQ(entries.back().description, "Nouvel événement");
  EXPECT_EQ(entries.back().type, "autre");
  EXPECT_EQ(personTimeline(before, "patient").size(), 3u);  // the old document is untouched

  // English is needed only while the entry is added, because the description is stored in the
  // document as text: it still reads "New event" once French is back. The language is restored
  // before the assertion, so a failure there cannot leave English to the next tests.
  i18n::setLanguage("en");
  const auto link = addTimelineEvent(before, {TimelineOwner::Kind::kEdge, "edge-13"}, justAfterMidnight());
  i18n::setLanguage("fr");
  ASSERT_TRUE(link);
  const auto& linkEntries = edgeTimeline(link->document, "edge-13");
  ASSERT_EQ(linkEntries.size(), 1u);
  EXPECT_EQ(linkEntries[0].description, "New event");
  // Comparing the whole JSON object also shows that a link's entry is written without a "type"
  // key.
  EXPECT_EQ(toJson(linkEntries[0]), (Json{{"date", "2026-12-15"}, {"description", "New event"}}));
}

TEST(Timeline, CoupleEdgesShareEveryChange) {
  const Document before = family();
  const auto added = addTimelineEvent(before, kHalf, justAfterMidnight());
  ASSERT_TRUE(added);
  EXPECT_EQ(edgeTimeline(added->document, "edge-5"), edgeTimeline(added->document, "edge-6"));
  EXPECT_EQ(edgeTimeline(added->document, "edge-5").size(), 3u);

  // Typed through the other edge this time, then read on edge-6, so sharing is tested in both
  // directions. The undo key names the edge the change came through.
  const auto typed = updateTimelineEvent(added->document, {TimelineOwner::Kind::kEdge, "edge-5"}, 1, "description",
                                         "Réconciliation durable");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->undoKey, "e:edge-5:tl:1:description");
  EXPECT_EQ(edgeTimeline(typed->document, "edge-6")[1].description, "Réconciliation durable");

  // Removing entry 0 moves the entry typed at index 1 down to index 0, where it is read below.
  const auto removed = deleteTimelineEvent(typed->document, kHalf, 0);
  ASSERT_TRUE(removed);
  EXPECT_EQ(edgeTimeline(removed->document, "edge-5"), edgeTimeline(removed->document, "edge-6"));
  EXPECT_EQ(edgeTimeline(removed->document, "edge-5")[0].description, "Réconciliation durable");
  // Nothing else moved.
  EXPECT_EQ(removed->document.nodes, before.nodes);
  EXPECT_EQ(*findEdge(removed->document.edges, "edge-13"), *findEdge(before.edges, "edge-13"));
}

TEST(Timeline, UpdatesOneFieldWithItsUndoKey) {
  const Document before = family();
  struct Case {
    const char* field;
    std::string value;
  };
  // Each case starts again from the untouched document, so no case depends on the one before it.
  for (const Case& c : {Case{"date", "vers 1990"}, Case{"type", "deuil"}, Case{"description", "Décès d’un ami"}}) {
    const auto edit = updateTimelineEvent(before, kPatient, 1, c.field, c.value);
    ASSERT_TRUE(edit) << c.field;
    EXPECT_EQ(edit->undoKey, std::string("n:patient:tl:1:") + c.field);
    // Going through JSON lets the field's name pick the value, so one line serves the three
    // fields.
    EXPECT_EQ(toJson(personTimeline(edit->document, "patient")[1])[c.field], c.value);
  }
  // A date that does not read is stored as typed.
  EXPECT_EQ(personTimeline(updateTimelineEvent(before, kPatient, 0, "date", "1990s")->document, "patient")[0].date,
            "1990s");
}

TEST(Timeline, RefusesWhatDoesNotExist) {
  const Document before = family();
  EXPECT_FALSE(updateTimelineEvent(before, kPatient, 3, "date", "1990"));
  // Entry 0 exists, so the refusal can only come from the unknown field name.
  EXPECT_FALSE(updateTimelineEvent(before, kPatient, 0, "lieu", "Lyon"));
  EXPECT_FALSE(updateTimelineEvent(before, kHalf, 0, "type", "deuil"));  // a link's entries have no type
  EXPECT_FALSE(deleteTimelineEvent(before, kHalf, 2));
  // "union-4" is a node of the family but not a person, so an existing id alone is not enough.
  EXPECT_FALSE(addTimelineEvent(before, {TimelineOwner::Kind::kPerson, "union-4"}, justAfterMidnight()));
  EXPECT_FALSE(addTimelineEvent(before, {TimelineOwner::Kind::kEdge, "edge-99"}, justAfterMidnight()));
}

TEST(Timeline, DeletingRenumbersTheFollowingEntries) {
  // Removes the middle one of three entries, so the last one must move from index 2 to index 1.
  const auto edit = deleteTimelineEvent(family(), kPatient, 1);
  ASSERT_TRUE(edit);
  const auto& entries = personTimeline(edit->document, "patient");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].description, "Début du suivi");
  EXPECT_EQ(entries[1].description, "Premier déménagement 🏠");
}

TEST(Timeline, ShownInDateOrderWithUnreadDatesLast) {
  // "avant 1990" sorts with 1989; a month sorts before the bare year; ties
  // and unread dates keep their order of entry.
  const std::vector<std::string_view> dates = {"", "2001", "03/2001", "avant 1990", "1990s", "1989", "2001"};
  // The result lists positions in the input. Entries 3 and 5 tie on 1989 and keep their order;
  // then comes March 2001 (2), before the two bare 2001 (1, 6); the empty date (0) and "1990s" (4)
  // cannot be read and close the list.
  EXPECT_EQ(chronologyOrder(dates), (std::vector<std::size_t>{3, 5, 2, 1, 6, 0, 4}));
  EXPECT_TRUE(chronologyOrder({}).empty());
}

}  // namespace
}  // namespace geno::doc
