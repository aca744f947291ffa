/*
 * Follows a dossier's events from the document to the exported file: collected, filtered, sorted,
 * then written for those the user has checked. The tests start from the same fixture family and
 * mostly compare lists of event keys, which shows missing, extra and misplaced events at once.
 * Filtering keeps the order it is given, and the file follows the order of the list handed to it,
 * not that of the checked keys. Labels depend on the current language, which the tests share; keys
 * and categories do not.
 */
#include "core/exchange/events_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/normalise.h"
#include "core/i18n/messages.h"
#include "exchange_fixtures.h"

namespace geno::exchange {
namespace {

// Goes through documentForEditing first, so the events are collected from the document in its
// editing form and not from the record as stored.
std::vector<DossierEvent> familyEvents() {
  const doc::Document document = doc::documentForEditing(test::fixtureRecord("famille.json"));
  return collectDossierEvents(document.nodes, document.edges);
}

// Keeps the order and any duplicates, so comparing two lists of keys checks both.
std::vector<std::string> keys(const std::vector<DossierEvent>& events) {
  std::vector<std::string> out;
  for (const DossierEvent& event : events) out.push_back(event.cle);
  return out;
}

// Gives the checked keys as a set. Losing the order here is harmless, since the file takes its
// order from the events.
std::set<std::string> allKeys(const std::vector<DossierEvent>& events) {
  const auto list = keys(events);
  return {list.begin(), list.end()};
}

// A key names the owner and then the event: "p:node-2:tl:0" is the first chronology entry of a
// person, "u:union-4:tl:edge-5:0" that of a union, with the edge it was read from. A date such as
// 12/05/1980 sorts by its year alone, as "1980", and so comes before 1980-01-01.
TEST(DossierEvents, CollectedInDateOrder) {
  // Years sort before full dates of the same year; the union's dates come from
  // its first dated half only; its chronology counts an entry once; undated
  // entries come last.
  EXPECT_EQ(keys(familyEvents()), (std::vector<std::string>{
                                      "p:node-2:naissance",     // vers 1950
                                      "p:node-3:naissance",     // 1952
                                      "p:node-2:tl:0",          // 1975
                                      "u:union-4:union",        // 1978
                                      "p:node-9:naissance",     // 12/05/1980
                                      "p:node-7:naissance",     // 1980-01-01
                                      "p:patient:tl:2",         // 1985
                                      "p:patient:naissance",    // 1985-06-15
                                      "u:union-4:tl:edge-5:0",  // 1990, on both halves
                                      "u:union-4:divorce",      // 1995
                                      "u:union-4:tl:edge-6:1",  // avant 2000
                                      "u:union-10:union",       // 2005; the other half's divorce is not read
                                      "p:node-2:deces",         // 12/05/2010
                                      "p:patient:tl:0",         // 2021-01-10
                                      "p:patient:tl:1",         // cleared date
                                  }));
}

TEST(DossierEvents, FieldsOfEachKind) {
  const auto events = familyEvents();
  // Throws on an unknown key, so a mistyped key stops the test instead of comparing an empty
  // event. The event is returned as a copy.
  const auto find = [&](const std::string& cle) {
    for (const DossierEvent& e : events) {
      if (e.cle == cle) return e;
    }
    throw std::runtime_error("no event " + cle);
  };
  const DossierEvent birth = find("p:node-2:naissance");
  // The date keeps the wording as typed, while the sort key and the year are derived from it:
  // "vers 1950" gives "1950" and 1950.
  EXPECT_EQ(birth.date, "vers 1950");
  EXPECT_EQ(birth.tri, "1950");
  EXPECT_EQ(birth.annee, 1950);
  EXPECT_EQ(birth.personnes, (std::vector<EventPerson>{{"node-2", "Paul Martin"}}));
  // A birth has no wording or type of its own; those two fields are filled for chronology entries.
  EXPECT_EQ(birth.libelle, "");
  EXPECT_EQ(birth.type, "");

  EXPECT_EQ(find("p:node-7:naissance").personnes, (std::vector<EventPerson>{{"node-7", "Sans nom"}}));
  // The day and month of 12/05/1980 do not enter the sort key.
  EXPECT_EQ(find("p:node-9:naissance").tri, "1980");

  const DossierEvent entry = find("p:patient:tl:2");
  EXPECT_EQ(entry.categorie, "chronologie");
  EXPECT_EQ(entry.type, "autre");  // an unknown type reads as "autre"
  EXPECT_EQ(entry.libelle, "Premier déménagement 🏠");

  const DossierEvent cleared = find("p:patient:tl:1");
  // A cleared date leaves both derived fields empty instead of giving a zero, which would sort
  // first and pass an upper bound on the year.
  EXPECT_EQ(cleared.tri, std::nullopt);
  EXPECT_EQ(cleared.annee, std::nullopt);

  const DossierEvent couple = find("u:union-4:tl:edge-6:1");
  // Entries of a link carry no type, so they are collected as "autre".
  EXPECT_EQ(couple.type, "autre");
  // "avant 2000" sorts as 2000 itself here, whereas chronologyOrder places "avant 1990" together
  // with 1989. The two orders are separate rules and should not be merged without checking both
  // tests.
  EXPECT_EQ(couple.tri, "2000");
  EXPECT_EQ(couple.personnes, (std::vector<EventPerson>{{"node-2", "Paul Martin"}, {"node-3", "Anne Durand"}}));
}

TEST(DossierEvents, Filters) {
  const auto events = familyEvents();
  struct Case {
    const char* name;
    // Its four parts are the categories, a person, the first year and the last year. An empty part
    // restricts nothing, and the parts add up: the fourth case wants chronology entries, of the
    // patient, dated up to 3000.
    EventFilter filter;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"births",
       {{"naissance"}, {}, {}, {}},
       {"p:node-2:naissance", "p:node-3:naissance", "p:node-9:naissance", "p:node-7:naissance", "p:patient:naissance"}},
      {"one person, unions included",
       {{}, "node-2", {}, {}},
       {"p:node-2:naissance", "p:node-2:tl:0", "u:union-4:union", "u:union-4:tl:edge-5:0", "u:union-4:divorce",
        "u:union-4:tl:edge-6:1", "p:node-2:deces"}},
      {"years, bounds included",
       {{}, {}, 1980, 1990},
       {"p:node-9:naissance", "p:node-7:naissance", "p:patient:tl:2", "p:patient:naissance", "u:union-4:tl:edge-5:0"}},
      {"an upper bound leaves undated events out",
       {{"chronologie"}, "patient", {}, 3000},
       {"p:patient:tl:2", "p:patient:tl:0"}},
      {"no filter", {}, keys(events)},
  };
  for (const Case& c : cases) EXPECT_EQ(keys(filterDossierEvents(events, c.filter)), c.expected) << c.name;
}

TEST(DossierEvents, Orderings) {
  const auto events = familyEvents();
  // Sorts by the displayed name, first name first, and keeps the date order within a person. A
  // union's events go with the first of its two persons: those of union-4 stand with node-2, not
  // with node-3.
  const auto byPerson = keys(sortDossierEvents(events, EventOrder::kPersonne));
  EXPECT_EQ(byPerson, (std::vector<std::string>{
                          "p:node-3:naissance",                                                   // Anne Durand
                          "p:patient:tl:2", "p:patient:naissance", "u:union-10:union",            // Camille Martin
                          "p:patient:tl:0", "p:patient:tl:1",                                     //
                          "p:node-9:naissance",                                                   // Léo Petit
                          "p:node-2:naissance", "p:node-2:tl:0", "u:union-4:union",               // Paul Martin
                          "u:union-4:tl:edge-5:0", "u:union-4:divorce", "u:union-4:tl:edge-6:1",  //
                          "p:node-2:deces",                                                       //
                          "p:node-7:naissance",                                                   // Sans nom
                      }));
  // The categories follow a set order that is not alphabetical: births, deaths, unions, divorces,
  // then chronology entries. Within each one the date order holds, with the undated entry last.
  const auto byCategory = keys(sortDossierEvents(events, EventOrder::kCategorie));
  EXPECT_EQ(byCategory, (std::vector<std::string>{"p:node-2:naissance", "p:node-3:naissance", "p:node-9:naissance",
                                                  "p:node-7:naissance", "p:patient:naissance", "p:node-2:deces",
                                                  "u:union-4:union", "u:union-10:union", "u:union-4:divorce",
                                                  "p:node-2:tl:0", "p:patient:tl:2", "u:union-4:tl:edge-5:0",
                                                  "u:union-4:tl:edge-6:1", "p:patient:tl:0", "p:patient:tl:1"}));
  EXPECT_EQ(eventOrderFromName("personne"), EventOrder::kPersonne);
  // An unknown name gives nothing instead of a default order, so the caller decides what to fall
  // back on.
  EXPECT_EQ(eventOrderFromName("nom"), std::nullopt);
}

TEST(EventsFile, RecordOfTheCheckedEvents) {
  const auto events = familyEvents();
  // The last value is the anonymised flag, written to the file under "dossier".
  const EventsFileContext context{test::fixedNow(), "Camille Martin", false};
  // Compared as text with a fixture read in binary mode, so a change of indentation, key order or
  // line ending fails as well.
  EXPECT_EQ(eventsFileText(buildEventsFile(events, allKeys(events), context)),
            test::readFixture("famille-evenements.json"));
  EXPECT_EQ(eventsFileName(context.exportedAt), "evenements-2026-03-05.json");

  // Only checked events, in the displayed order.
  const auto displayed = sortDossierEvents(events, EventOrder::kCategorie);
  // Three keys are checked but "nowhere" belongs to no event and is skipped, which leaves two. The
  // union of 1978 precedes the migration of 1975 because the list was sorted by category.
  const auto record = buildEventsFile(displayed, {"p:node-2:tl:0", "u:union-4:union", "nowhere"}, context);
  ASSERT_EQ(record["evenements"].size(), 2u);
  EXPECT_EQ(record["evenements"][0]["categorie"], "union");
  EXPECT_EQ(record["evenements"][1]["typeLibelle"], "Migration, déménagement");
}

TEST(EventsFile, EnglishLabelsFrenchKeys) {
  i18n::setLanguage("en");
  const auto events = familyEvents();
  const auto record = buildEventsFile(events, {"p:node-2:tl:0"}, {test::fixedNow(), "Anonymised case file", true});
  // Set back before the record is examined: the labels below are still English, so they were fixed
  // when the record was built.
  i18n::setLanguage("fr");
  EXPECT_EQ(record["langue"], "en");
  EXPECT_EQ(record["dossier"]["anonymise"], true);
  // The type and the category keep the same keys in both languages; only the label beside them is
  // translated.
  EXPECT_EQ(record["evenements"][0]["type"], "migration");
  EXPECT_EQ(record["evenements"][0]["typeLibelle"], "Migration, relocation");
  EXPECT_EQ(record["evenements"][0]["categorie"], "chronologie");
}

}  // namespace
}  // namespace geno::exchange
