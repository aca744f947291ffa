/*
 * Runs anonymiseGenogram on small lists of persons and edges and checks what is replaced, what is
 * blanked and what stays. The persons helper gives its nodes the same notes and dated event, and
 * shownNames reduces the result to strings that are easy to compare. The mode is passed as text:
 * "codes", "initiales" or "aucun". The name and letter rules are also tested directly, through
 * anonymisedName and householdLetters. Household labels follow the global language, so the test
 * that changes it must set French again before it ends.
 */
#include "core/clinical/anonymise.h"

#include <gtest/gtest.h>

#include "core/document/graph.h"
#include "core/document/model_json.h"
#include "core/i18n/messages.h"

namespace geno::clinical {
namespace {

// Filled by position in the tests, so the order of the fields matters; patient and household can
// be left out.
struct Person {
  std::string id;
  std::string first;
  std::string last;
  bool patient = false;
  std::string household = {};
};

std::vector<doc::Node> persons(const std::vector<Person>& list) {
  std::vector<doc::Node> nodes;
  for (const Person& p : list) {
    doc::Node node = doc::makePersonNode(p.id, {.firstName = p.first, .lastName = p.last});
    doc::metadataFor(node).isPatient = p.patient;
    doc::metadataFor(node).household = p.household;
    doc::metadataFor(node).clinicalNotes = "notes";
    doc::PersonEvent event;
    event.date = "2019-03-02";
    event.description = "Divorce";
    event.type = "autre";
    // Each node must have an event, because the codes test reads the first one without checking
    // that a timeline exists.
    doc::metadataFor(node).timeline = std::vector<doc::PersonEvent>{event};
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The bar keeps the two names apart even when one is empty: "P2|" has no last name, while "| "
// still holds the blank last name it came with.
std::vector<std::string> shownNames(const AnonymisedGenogram& result) {
  std::vector<std::string> names;
  for (const doc::Node& node : result.nodes) {
    const doc::Identity& identity = doc::identityOf(node);
    names.push_back(doc::textOf(identity.firstName) + "|" + doc::textOf(identity.lastName));
  }
  return names;
}

// The patient zz takes 1, then the others follow by the number in their id: node-2 is 2, node-3 is
// 3, node-4 is 4 and node-10 is 5. Plain text order would put node-10 before node-2. The result
// keeps the order of the input.
TEST(Anonymise, CodesNumberTheIndexPersonFirstThenIdsInNaturalOrder) {
  const std::vector<doc::Node> nodes = persons({{"node-2", "Anne", "A"},
                                                {"node-10", "Paul", "B"},
                                                {"node-3", "", " "},
                                                {"zz", "Ève", "", true},
                                                {"node-4", "Rémi", "C"}});
  const AnonymisedGenogram result = anonymiseGenogram(nodes, {}, "codes");
  // node-3 has no name: it keeps it empty and its number 3 goes to nobody.
  EXPECT_EQ(shownNames(result), (std::vector<std::string>{"P2|", "P5|", "| ", "P1|", "P4|"}));
  EXPECT_EQ(doc::metadataOf(result.nodes[0]).clinicalNotes, "");
  const doc::PersonEvent& event = doc::metadataOf(result.nodes[0]).timeline->front();
  // The date and type of an event survive and only its free description is emptied.
  EXPECT_EQ(event.date, "2019-03-02");
  EXPECT_EQ(event.type, "autre");
  EXPECT_EQ(event.description, "");
  // The input is untouched; an inactive mode gives it back.
  EXPECT_EQ(doc::identityOf(nodes[0]).firstName, "Anne");
  EXPECT_EQ(anonymiseGenogram(nodes, {}, "aucun").nodes, nodes);
}

TEST(Anonymise, InitialsAndNames) {
  struct Case {
    std::string first;
    std::string last;
    std::string mode;
    // No value means that both names are blank and there is nothing to replace.
    std::optional<std::pair<std::string, std::string>> expected;
  };
  // Initials skip leading spaces and keep accents, and "ß" becomes the two letters "SS" in
  // capitals. A code fills the first name and leaves the last name empty. The number 7 is passed
  // in each case but shows only in "codes" mode.
  const Case cases[] = {
      {"élodie", "", "initiales", std::pair<std::string, std::string>{"É.", ""}},
      {"Jean", "Exemple", "initiales", std::pair<std::string, std::string>{"J.", "E."}},
      {"  ßophie", " ", "initiales", std::pair<std::string, std::string>{"SS.", ""}},
      {"Jean", "Exemple", "codes", std::pair<std::string, std::string>{"P7", ""}},
      {" ", "\t", "codes", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto name = anonymisedName(c.first, c.last, c.mode, 7);
    // Must stop the test on a mismatch, since the comparison below dereferences both values.
    ASSERT_EQ(name.has_value(), c.expected.has_value()) << c.first;
    if (name) {
      EXPECT_EQ(std::make_pair(name->firstName, name->lastName), *c.expected) << c.first;
    }
  }
}

TEST(Anonymise, HouseholdLetters) {
  // Letters run like spreadsheet columns, with no zero: 26 single letters take indexes 0 to 25,
  // and the 676 pairs take 26 to 701, so 702 is the first with three letters.
  const std::pair<std::size_t, std::string> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},
                                                       {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
  for (const auto& [index, letters] : cases) EXPECT_EQ(householdLetters(index), letters);

  i18n::setLanguage("fr");
  // Letters follow the sorted names and not the order of the persons: Bernard is A, Dubois B,
  // Martin C. "Dubois " and "Dubois" differ only by a space and share one letter.
  const std::vector<doc::Node> nodes = persons({{"a", "A", "", false, "Martin"},
                                                {"b", "B", "", false, "Bernard"},
                                                {"c", "C", "", false, "Dubois "},
                                                {"d", "D", "", false, "Dubois"}});
  const AnonymisedGenogram result = anonymiseGenogram(nodes, {}, "initiales");
  std::vector<std::string> labels;
  for (const doc::Node& n : result.nodes) labels.push_back(doc::textOf(doc::metadataOf(n).household));
  EXPECT_EQ(labels, (std::vector<std::string>{"Foyer C", "Foyer A", "Foyer B", "Foyer B"}));
  // The map leads from the new label back to the original one, here in the spelling of the first
  // member, trailing space included.
  EXPECT_EQ(result.households.at("Foyer B"), "Dubois ");
  i18n::setLanguage("en");
  EXPECT_EQ(doc::metadataOf(anonymiseGenogram(nodes, {}, "codes").nodes[0]).household, "Household C");
  // The language is global and would otherwise stay English for the tests that run after this one.
  i18n::setLanguage("fr");
}

TEST(Anonymise, EdgesLoseTheirFreeTextButKeepDates) {
  const auto edges = *doc::edgesFromJson(doc::Json::parse(R"([
    {"id":"free","source":"a","target":"u","targetHandle":"union-right","data":{"eventLabel":"m 87"}},
    {"id":"dated","source":"a","target":"u","targetHandle":"union-right","data":{"dateUnion":"1987","clinicalNotes":"x","timeline":[{"date":"1990","description":"y"}]}},
    {"id":"plain","source":"a","target":"b","data":{"emotionalType":"proche"}}])"));
  // The node list is empty although the edges name a, u and b: edges are handled without looking
  // up their ends.
  const AnonymisedGenogram result = anonymiseGenogram({}, edges, "codes");
  EXPECT_EQ(result.edges[0].data.eventLabel, "");
  EXPECT_EQ(result.edges[1].data.dateUnion, "1987");
  EXPECT_EQ(result.edges[1].data.clinicalNotes, "");
  EXPECT_EQ(result.edges[1].data.timeline->front().date, "1990");
  EXPECT_EQ(result.edges[1].data.timeline->front().description, "");
  // An edge without free text comes back equal, its emotional type included.
  EXPECT_EQ(result.edges[2], edges[2]);
}

}  // namespace
}  // namespace geno::clinical
