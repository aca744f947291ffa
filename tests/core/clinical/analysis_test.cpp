/*
 * Builds genograms as JSON, parses them into node and edge lists, runs computeAnalysis on them and
 * compares the counters, patterns, notable links, timeline, missing fields and inconsistencies it
 * returns with fixed expectations. Small cases go through person, unionNode and the edge helpers
 * into lists; larger ones come from a fixture or from the example family. Results are mostly
 * picked by their cle with findItem and findCounter. The language is global state read while texts
 * are produced: InLanguage sets it for a scope and puts French back, so a test that sets nothing
 * and expects French text relies on French being current.
 */
#include "core/clinical/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/clinical/clinical_json.h"
#include "core/document/example_family.h"
#include "genogram_lists.h"

namespace geno::clinical {
namespace {

using doc::Json;
using testing::InLanguage;
using testing::Lists;

// Small genograms written in the test: persons with an identity (and, when
// given, more metadata), unions, and edges with their data.
Json person(const std::string& id, Json identity, Json metadata = Json::object()) {
  // The identity goes into a by-value copy of the metadata, so it replaces an identity key passed
  // there and leaves the caller's object as it was.
  metadata["identity"] = std::move(identity);
  return {{"id", id}, {"type", "genogram"}, {"position", {{"x", 0}, {"y", 0}}}, {"data", {{"metadata", metadata}}}};
}
Json unionNode(const std::string& id) {
  return {{"id", id}, {"type", "union"}, {"position", {{"x", 0}, {"y", 0}}}, {"data", Json::object()}};
}
// The handle tells the kinds of line apart in these tests: couple edges enter a union at
// "union-left" or "union-right", filiation edges enter a child at "top", and links between two
// persons use "left".
Json edge(const std::string& id, const std::string& source, const std::string& target, const std::string& targetHandle,
          Json data) {
  return {{"id", id},
          {"source", source},
          {"target", target},
          {"type", "relation"},
          {"targetHandle", targetHandle},
          {"data", std::move(data)}};
}
// The partner is the source and the union the target. Data passed by the caller replaces the
// default as a whole, so a caller that adds an emotional type must repeat the structural type.
Json coupleEdge(const std::string& id, const std::string& partner, const std::string& unionId, const std::string& side,
                Json data = {{"structuralType", "mariage"}}) {
  return edge(id, partner, unionId, side, std::move(data));
}
// The parent is usually a union, but the memo test also passes a person to draw a child from one
// parent alone.
Json childEdge(const std::string& id, const std::string& parent, const std::string& child) {
  return edge(id, parent, child, "top", {{"structuralType", "filiation"}});
}
// A node or edge list that fails to parse comes back empty instead of raising an error, so a
// mistake in a record shows up as an analysis with nothing in it.
Lists lists(Json nodes, Json edges = Json::array()) {
  return testing::listsFromJson({{"nodes", nodes}, {"edges", edges}});
}

// Returns the first item with that key, or null when there is none. The pointer leads into the
// vector, so the result must stay alive and unchanged while it is used.
const AnalysisItem* findItem(const std::vector<AnalysisItem>& items, const std::string& cle) {
  const auto it = std::find_if(items.begin(), items.end(), [&](const AnalysisItem& i) { return i.cle == cle; });
  return it == items.end() ? nullptr : &*it;
}
// Null means that the counter is not listed. The tests rely on this for absence, since a count of
// nothing is expected to be left out and not shown as 0. The same lifetime rule as for findItem
// applies.
const Counter* findCounter(const AnalysisResult& result, const std::string& cle) {
  const auto it =
      std::find_if(result.compteurs.begin(), result.compteurs.end(), [&](const Counter& c) { return c.cle == cle; });
  return it == result.compteurs.end() ? nullptr : &*it;
}

// A family that carries every item of the analysis: counters of each kind,
// a pattern over three generations, notable links in their order, a timeline
// with equal and approximate dates, each missing field, each inconsistency.
// The expected results were checked by hand, line by line.
TEST(Analysis, FamilyMatchesTheCheckedResultInEachLanguage) {
  // Loaded once, outside the loop: both languages analyse the same lists and only the expected
  // file changes.
  const Lists family = testing::fixtureLists("clinical/analysis-family.json");
  for (const std::string language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    // Must come before the analysis, because the result already holds finished sentences in the
    // language current at that moment. The marks are built inside the same scope.
    const InLanguage inLanguage(language);
    const AnalysisResult result = computeAnalysis(family.nodes, family.edges);
    const Json expected = Json::parse(testing::fixtureText("clinical/analysis-family." + language + ".json"));
    // The expected file is parsed and dumped again so that its own spacing does not matter.
    // Comparing indented text instead of Json values lets a failure show the lines that differ.
    EXPECT_EQ(analysisToJson(result, analysisMarks(result.compteurs, family.nodes)).dump(1), expected.dump(1));
  }
}

// The example dossier: its substance abuse pattern and its one cutoff.
TEST(Analysis, ExampleFamilyShowsItsPatternAndCutoff) {
  struct Case {
    const char* language;
    const char* pattern;
    const char* detail;
    const char* cutoff;
  };
  // Three persons make two generations here: Paul stands alone in G-2, while Jean and Marc share
  // G-1. The names and the generation marks do not change with the language; the sentences around
  // them do.
  const Case cases[] = {
      {"fr", "Abus de substances sur 2 générations", "Paul (G-2) → Jean (G-1) → Marc (G-1)",
       "Lien rompu : Jean ⇸ Éric"},
      {"en", "Substance abuse over 2 generations", "Paul (G-2) → Jean (G-1) → Marc (G-1)", "Cutoff: Jean ⇸ Éric"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const InLanguage inLanguage(c.language);
    // A new id counter for each case makes the two languages start from the same numbering.
    const auto example = doc::buildExampleFamily(doc::exampleIndexPerson(), doc::IdCounter{});
    ASSERT_TRUE(example.ok());
    const AnalysisResult result = computeAnalysis(example->nodes, example->edges);
    // An assertion and not an expectation, because the next lines index the first pattern and
    // would read past an empty vector.
    ASSERT_FALSE(result.schemas.empty());
    EXPECT_EQ(result.schemas[0].texte, c.pattern);
    EXPECT_EQ(result.schemas[0].detail, c.detail);
    ASSERT_NE(findCounter(result, "rompu"), nullptr);
    EXPECT_EQ(findCounter(result, "rompu")->n, 1);
    // Looked up by key, so this test does not fix the place of the cutoff among the other notable
    // links.
    const auto cutoff = std::find_if(result.liensMarquants.begin(), result.liensMarquants.end(),
                                     [](const NotableLink& link) { return link.cle == "rompu"; });
    ASSERT_NE(cutoff, result.liensMarquants.end());
    EXPECT_EQ(cutoff->texte, c.cutoff);
  }
}

// A lone patient with a first name and no birth date: empty parts of the result are empty lists,
// and the one gap is reported as a single item with a count of 1.
TEST(Analysis, IndexPersonAloneHasOnlyAMissingBirth) {
  const Lists alone = lists(Json::array({person("p", {{"firstName", "Tom"}}, {{"isPatient", true}})}));
  const AnalysisResult result = computeAnalysis(alone.nodes, alone.edges);
  EXPECT_TRUE(result.compteurs.empty());
  EXPECT_TRUE(result.incoherences.empty());
  EXPECT_TRUE(result.schemas.empty());
  EXPECT_TRUE(result.chronologie.empty());
  ASSERT_EQ(result.manques.size(), 1u);
  EXPECT_EQ(result.manques[0].cle, "manque-naissance");
  EXPECT_EQ(result.manques[0].libelle, "Naissance non renseignée");
  EXPECT_EQ(result.manques[0].n, 1);
}

// Rose is marked deceased in each case, so the death is counted whatever the date looks like. A
// readable date gives a timeline entry, an unreadable or empty one gives the missing field, and no
// case gives both.
TEST(Analysis, DeathDateDecidesBetweenTimelineAndMissingField) {
  struct Case {
    const char* deathDate;
    const char* timeline;  // empty: no entry
    bool missing;
  };
  const Case cases[] = {
      {"vers 2010", "~2010 Décès de Rose", false},
      {"2010-02-03", "03/02/2010 Décès de Rose", false},
      {"", "", true},
      {"l’an dernier", "", true},
      {"2010-13-45", "", true},  // the ISO shape, but no such day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deathDate);
    // The birth year is filled in but makes no timeline entry: 1950 would otherwise sort first and
    // appear in place of the death below.
    const Lists one = lists(Json::array({person(
        "r", {{"firstName", "Rose"}, {"birthDate", "1950"}, {"isDeceased", true}, {"deathDate", c.deathDate}})}));
    const AnalysisResult result = computeAnalysis(one.nodes, one.edges);
    ASSERT_NE(findCounter(result, "deces"), nullptr);
    EXPECT_EQ(findCounter(result, "deces")->n, 1);
    EXPECT_EQ(findItem(result.manques, "manque-deces") != nullptr, c.missing);
    // An empty timeline becomes an empty string, which lets one comparison cover both the shown
    // text and the absence of an entry.
    const std::string shown =
        result.chronologie.empty() ? "" : result.chronologie[0].affiche + " " + result.chronologie[0].texte;
    EXPECT_EQ(shown, c.timeline);
  }
}

// Covers both halves of timelineDate: tri, the value to sort on, and affiche, the text to show in
// the current language.
TEST(Analysis, TimelineDatesSortAndShowByTheirForm) {
  struct Case {
    const char* text;
    const char* tri;  // nullptr: left out
    const char* fr;
    const char* en;
  };
  // Only a full ISO day keeps its month and day. "12/05/1990" is cut down to its year in both the
  // sort value and the display, and a word such as "vers" or "avant" changes the display but not
  // the sort value. An impossible day like "1990-02-30" is dropped whole and does not fall back to
  // 1990; "999" is too short for a year.
  const Case cases[] = {
      {"1990-05-12", "1990-05-12", "12/05/1990", "12/05/1990"},
      {"1990", "1990", "1990", "1990"},
      {"12/05/1990", "1990", "1990", "1990"},
      {"vers 1950", "1950", "~1950", "~1950"},
      {"avant 1990", "1990", "avant 1990", "before 1990"},
      {"après 1990", "1990", "après 1990", "after 1990"},
      {"about 1950", "1950", "~1950", "~1950"},
      {"", nullptr, nullptr, nullptr},
      {"hier", nullptr, nullptr, nullptr},
      {"1990-02-30", nullptr, nullptr, nullptr},
      {"999", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TimelineDate> fr = timelineDate(c.text);
    // Checks presence first, so the cases without a date stop at the next line and the later
    // dereferences are sound.
    ASSERT_EQ(fr.has_value(), c.tri != nullptr);
    if (!fr) continue;
    EXPECT_EQ(fr->tri, c.tri);
    EXPECT_EQ(fr->affiche, c.fr);
    // Declared after the French checks and destroyed at the end of the iteration, so the next case
    // starts in French again.
    const InLanguage english("en");
    // The date has to be read a second time, since the text in fr was already written in French.
    EXPECT_EQ(timelineDate(c.text)->affiche, c.en);
  }
}

// The first argument is the person's generation and the second that of the index person; only the
// difference counts. With 5 as reference, 7 gives "G+2", 2 gives "G-3", and 5 gives "G0" without a
// sign.
TEST(Analysis, RelativeGenerationsAreWrittenFromTheIndexPerson) {
  const std::pair<int, const char*> cases[] = {{0, "G0"}, {1, "G+1"}, {2, "G+2"}, {-1, "G-1"}, {-3, "G-3"}};
  for (const auto& [relative, text] : cases) {
    EXPECT_EQ(relativeGeneration(5 + relative, 5), text);
  }
}

// The edge runs from Paul to Anne, so Paul is the A side. The names keep that order in each case
// and only the arrow turns; an empty or absent direction reads like "aToB".
TEST(Analysis, AbuseLinkArrowFollowsDirection) {
  const std::pair<Json, const char*> cases[] = {
      {"aToB", "Violence physique : Paul → Anne"},     {"bToA", "Violence physique : Paul ← Anne"},
      {"mutuelle", "Violence physique : Paul ↔ Anne"}, {"", "Violence physique : Paul → Anne"},
      {nullptr, "Violence physique : Paul → Anne"},  // no direction at all
  };
  for (const auto& [direction, text] : cases) {
    SCOPED_TRACE(direction.dump());
    Json data = {{"structuralType", "normal"}, {"emotionalType", "violence-physique"}};
    // The null in the table is a marker for this test: the key is then left out altogether and is
    // never sent as a JSON null.
    if (!direction.is_null()) data["direction"] = direction;
    const Lists two =
        lists(Json::array({person("paul", {{"firstName", "Paul"}}), person("anne", {{"firstName", "Anne"}})}),
              Json::array({edge("e", "paul", "anne", "left", data)}));
    const AnalysisResult result = computeAnalysis(two.nodes, two.edges);
    ASSERT_EQ(result.liensMarquants.size(), 1u);
    EXPECT_EQ(result.liensMarquants[0].texte, text);
    // The key names the wider group, "violence", while the text keeps the precise kind, "Violence
    // physique".
    EXPECT_EQ(result.liensMarquants[0].cle, "violence");
  }
}

TEST(Analysis, PatternNeedsTwoGenerations) {
  // Twins with the same condition: one generation, no pattern; the condition
  // in a parent as well makes two.
  Json nodes =
      Json::array({person("mere", {{"firstName", "Mila"}}), person("pere", {{"firstName", "Paul"}}), unionNode("u"),
                   person("a", {{"firstName", "Ana"}, {"clinical", {"illnessMental"}}}),
                   person("b", {{"firstName", "Bea"}, {"clinical", {"illnessMental"}}}, {{"isPatient", true}})});
  // Both partners enter the union and both children leave it, which puts Ana beside Bea at G0 and
  // the parents one step above at G-1.
  const Json edges =
      Json::array({coupleEdge("c1", "mere", "u", "union-left"), coupleEdge("c2", "pere", "u", "union-right"),
                   childEdge("f1", "u", "a"), childEdge("f2", "u", "b")});
  Lists family = lists(nodes, edges);
  EXPECT_TRUE(computeAnalysis(family.nodes, family.edges).schemas.empty());

  // Index 0 is the mother, replaced as a whole. Her addiction is carried by nobody else, so it
  // must not add a second pattern, which the size check below confirms.
  nodes[0] = person("mere", {{"firstName", "Mila"}, {"clinical", {"illnessMental", "addiction"}}});
  family = lists(nodes, edges);
  const AnalysisResult result = computeAnalysis(family.nodes, family.edges);
  ASSERT_EQ(result.schemas.size(), 1u);
  EXPECT_EQ(result.schemas[0].texte, "Trouble psychique sur 2 générations");
  // The chain runs from the oldest generation down. It names three persons, but the title counts
  // the two distinct generations, G-1 and G0.
  EXPECT_EQ(result.schemas[0].detail, "Mila (G-1) → Ana (G0) → Bea (G0)");

  // Without an index person there is no reference generation.
  nodes[4] = person("b", {{"firstName", "Bea"}, {"clinical", {"illnessMental"}}});
  // The condition still spans two generations at this point, so the empty result comes from the
  // lost patient flag alone.
  family = lists(nodes, edges);
  EXPECT_TRUE(computeAnalysis(family.nodes, family.edges).schemas.empty());
}

// One memo carried through edits of every kind gives what a fresh analysis
// gives: the generations follow the patient and the family's shape.
TEST(Analysis, MemoFollowsThePatientAndTheShape) {
  Json nodes = Json::array(
      {person("mere", {{"firstName", "Mila"}, {"clinical", {"illnessMental"}}}), person("pere", {{"firstName", "Paul"}}),
       unionNode("u"), person("a", {{"firstName", "Ana"}, {"clinical", {"illnessMental"}}}),
       person("b", {{"firstName", "Bea"}, {"clinical", {"illnessMental"}}}, {{"isPatient", true}})});
  Json edges =
      Json::array({coupleEdge("c1", "mere", "u", "union-left"), coupleEdge("c2", "pere", "u", "union-right"),
                   childEdge("f1", "u", "a"), childEdge("f2", "u", "b")});
  // The same memo goes through each call of this test, so anything it keeps from an earlier state
  // would show as a difference from the overload that takes no memo.
  AnalysisMemo memo;
  const Lists start = lists(nodes, edges);
  EXPECT_EQ(computeAnalysis(start.nodes, start.edges, memo), computeAnalysis(start.nodes, start.edges));
  // The edits add up: each starts from the state the previous one left, and the last expectation
  // depends on the sum of them. They reach nodes by index (0 Mila, 3 Ana, 4 Bea), so a new person
  // has to be appended at the end.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a first name", [&] { nodes[3]["data"]["metadata"]["identity"]["firstName"] = "Anaïs"; }},
      {"the patient", [&] {
         // Both flags change in one edit, so the family has exactly one patient before and after.
         nodes[4]["data"]["metadata"]["isPatient"] = false;
         nodes[0]["data"]["metadata"]["isPatient"] = true;
       }},
      {"a child of a child", [&] { edges[2] = childEdge("f1", "b", "a"); }},
      {"a new person", [&] { nodes.push_back(person("z", {{"firstName", "Zoé"}})); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    // The lists are parsed anew after each edit, because the edits touch only the JSON.
    const Lists changed = lists(nodes, edges);
    EXPECT_EQ(computeAnalysis(changed.nodes, changed.edges, memo), computeAnalysis(changed.nodes, changed.edges));
  }
  const Lists last = lists(nodes, edges);
  ASSERT_EQ(computeAnalysis(last.nodes, last.edges, memo).schemas.size(), 1u);
  // Mila is now the patient and so G0. Bea, her child through the union, is G+1, and the replaced
  // edge f1 makes Anaïs a child of Bea, so G+2. Zoé carries no condition and stays out.
  EXPECT_EQ(computeAnalysis(last.nodes, last.edges, memo).schemas[0].detail, "Mila (G0) → Bea (G+1) → Anaïs (G+2)");
}

// "mariage" is the default type. One side left at the default is not treated as a contradiction,
// and two equal sides agree, so only "union-libre" against "divorce" is reported.
TEST(Analysis, CoupleDisagreementOnlyWhenNeitherSideIsTheDefault) {
  struct Case {
    const char* left;
    const char* right;
    bool reported;
  };
  const Case cases[] = {{"mariage", "divorce", false}, {"union-libre", "divorce", true}, {"divorce", "divorce", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + "/" + c.right);
    const Lists couple =
        lists(Json::array({person("a", {{"firstName", "Anne"}}), person("b", {{"firstName", "Paul"}}), unionNode("u")}),
              Json::array({coupleEdge("l", "a", "u", "union-left", {{"structuralType", c.left}}),
                           coupleEdge("r", "b", "u", "union-right", {{"structuralType", c.right}})}));
    const AnalysisResult result = computeAnalysis(couple.nodes, couple.edges);
    // The key joins the union's id and the field in dispute, which keeps disagreements on
    // different unions apart.
    const AnalysisItem* item = findItem(result.incoherences, "desaccord-u-structuralType");
    ASSERT_EQ(item != nullptr, c.reported);
    if (!item) continue;
    EXPECT_EQ(item->libelle, "Anne et Paul : type de relation");
    // Only a part of the help text is compared: the value of each side and the one the drawing
    // keeps, here "divorce".
    EXPECT_NE(item->aide.find("« union-libre » d’un côté, « divorce » de l’autre. Le schéma retient « divorce »"),
              std::string::npos);
    // The union comes first, then its partners.
    EXPECT_EQ(item->noeuds, (std::vector<std::string>{"u", "a", "b"}));
  }
}

// Records a careless file may hold: persons without metadata, a union without
// partners, edges to nodes that do not exist, dates of every unreadable kind.
TEST(Analysis, OddRecordsAreReadWithoutFailing) {
  // Written by hand because the person helper would add a metadata object, and its absence is the
  // point here.
  Json bare = {{"id", "x"}, {"type", "genogram"}, {"position", {{"x", 0}, {"y", 0}}}, {"data", Json::object()}};
  // Person d has two events whose dates cannot be used: a day that does not exist, and a number
  // where text is expected.
  const Lists odd = lists(
      Json::array({bare, unionNode("u"), unionNode("v"),
                   person("d", {{"firstName", "Dan"}, {"birthDate", "???"}, {"isDeceased", true}, {"deathDate", "x"}},
                          {{"timeline", Json::array({{{"date", "31/02/1990"}, {"description", "Rien"}},
                                                     {{"date", 1990}, {"description", 12}}})}})}),
      Json::array({childEdge("f1", "u", "x"), childEdge("f2", "u", "d"), childEdge("f3", "nowhere", "d"),
                   coupleEdge("c1", "ghost", "v", "union-left", {{"structuralType", "divorce"}}),
                   coupleEdge("c2", "x", "missing-union", "union-right", {{"structuralType", "divorce"}}),
                   edge("t", "d", "ghost", "left", {{"emotionalType", "rompue"}})}));
  const AnalysisResult result = computeAnalysis(odd.nodes, odd.edges);

  ASSERT_NE(findItem(result.manques, "manque-naissance"), nullptr);
  EXPECT_EQ(findItem(result.manques, "manque-naissance")->noeuds, (std::vector<std::string>{"x", "d"}));
  ASSERT_NE(findItem(result.manques, "manque-deces"), nullptr);
  ASSERT_NE(findItem(result.manques, "manque-ordre-fratrie"), nullptr);
  // Both children of union u lack an order among siblings. The edge from "nowhere" adds nothing to
  // the count.
  EXPECT_EQ(findItem(result.manques, "manque-ordre-fratrie")->n, 2);
  const AnalysisItem* rupture = findItem(result.incoherences, "rupture-invisible-v");
  ASSERT_NE(rupture, nullptr);
  // The only partner of v does not exist, so the label falls back to "Une union" where names would
  // stand, and the item lists the union alone.
  EXPECT_EQ(rupture->libelle, "Une union : divorce non dessiné");
  EXPECT_EQ(rupture->noeuds, (std::vector<std::string>{"v"}));
  // A divorce drawn to a union that is not in the list gives no item, as there is no node to point
  // to.
  EXPECT_EQ(findItem(result.incoherences, "rupture-invisible-missing-union"), nullptr);
  EXPECT_EQ(findCounter(result, "rompu"), nullptr);  // its other end is missing
  ASSERT_NE(findCounter(result, "evenements"), nullptr);
  // The events count even without a usable date; only the timeline leaves them out.
  EXPECT_EQ(findCounter(result, "evenements")->n, 2);
  EXPECT_TRUE(result.chronologie.empty());
}

TEST(Analysis, MutedQualityIsReportedOncePerLine) {
  // "proche" on a couple: drawn as one line, so it does not show; the two
  // couple edges of the union give one item naming both partners.
  const Json proche = {{"structuralType", "mariage"}, {"emotionalType", "proche"}};
  // The third edge carries the same quality directly between the two persons and must not be
  // reported: it is a line of its own.
  const Lists couple = lists(
      Json::array({person("a", {{"firstName", "Anne"}, {"lastName", "Roy"}}), person("b", {{"firstName", "Paul"}}),
                   unionNode("u")}),
      Json::array({coupleEdge("l", "a", "u", "union-left", proche), coupleEdge("r", "b", "u", "union-right", proche),
                   edge("t", "a", "b", "left", {{"emotionalType", "proche"}})}));
  const AnalysisResult result = computeAnalysis(couple.nodes, couple.edges);
  ASSERT_EQ(result.incoherences.size(), 1u);
  EXPECT_EQ(result.incoherences[0].cle, "qualite-muette-u-proche");
  EXPECT_EQ(result.incoherences[0].libelle, "Anne Roy et Paul : « Proche » n’est pas dessinée");
  // The order matches the two couple edges read in turn: l gives a and u, then r adds b, with u
  // not repeated.
  EXPECT_EQ(result.incoherences[0].noeuds, (std::vector<std::string>{"a", "u", "b"}));
}

TEST(Analysis, MarksFollowCountersAndIsolationToggles) {
  const Lists family = testing::fixtureLists("clinical/analysis-family.json");
  const AnalysisResult result = computeAnalysis(family.nodes, family.edges);

  // Marks are built from the counters, so a person's labels match the counters that include that
  // person.
  const auto marks = analysisMarks(result.compteurs, family.nodes);
  const auto luc = std::find_if(marks.begin(), marks.end(), [](const PersonMarks& m) { return m.personId == "luc"; });
  ASSERT_NE(luc, marks.end());
  std::vector<std::string> labels;
  for (const Mark& mark : luc->marks) labels.push_back(mark.libelle);
  EXPECT_EQ(labels, (std::vector<std::string>{"Abus de substances", "Séparations / divorces", "Liens rompus",
                                              "Violences / négligence", "Événements datés"}));
  EXPECT_EQ(marks.size(), 9u);  // every person, marked or not

  // The selection is just an optional key: toggling from nothing selects "deces", and toggling the
  // same key again below clears it.
  std::optional<std::string> isolated = toggleIsolation(std::nullopt, "deces");
  const std::optional<Isolation> isolation = isolationFor(result, isolated);
  ASSERT_TRUE(isolation.has_value());
  EXPECT_TRUE(isolation->keeps("gerard"));
  EXPECT_FALSE(isolation->keeps("luc"));
  EXPECT_TRUE(isolation->fades(family.edges[0]));  // gerard → u1: the union is outside
  // Keys of missing fields and of inconsistencies can be isolated just like counters; an unknown
  // key or no key gives no isolation.
  EXPECT_TRUE(isolationFor(result, "manque-naissance").has_value());
  EXPECT_TRUE(isolationFor(result, "qualite-muette-u2-rompue").has_value());
  EXPECT_FALSE(isolationFor(result, "no-such-item").has_value());

  isolated = toggleIsolation(isolated, "deces");
  EXPECT_FALSE(isolated.has_value());
  EXPECT_FALSE(isolationFor(result, isolated).has_value());
}

}  // namespace
}  // namespace geno::clinical
