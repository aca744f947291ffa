/*
 * Builds the example family around its index person and checks the resulting graph. The fixture
 * builds it afresh in French for each test and indexes the named persons by first name, so that
 * the tests can speak of people and not of ids. One test checks the structure as a whole, such as
 * unique ids, edges with existing ends and totals; another checks particular people and relations.
 * The last builds in English to show that the texts are fixed at build time.
 */
#include "core/document/example_family.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/document/kinship_operations.h"
#include "core/i18n/messages.h"

namespace geno::doc {
namespace {

class ExampleFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::setLanguage(i18n::kFrench);
    auto built = buildExampleFamily(exampleIndexPerson(), IdCounter{2});
    // A fatal failure here keeps the test body from running, so no test works on a family that was
    // refused.
    ASSERT_TRUE(built) << built.refusal().key;
    // The family is moved into the member first because byName stores pointers to its nodes. They
    // hold only as long as family.nodes is not changed, so tests must treat it as read-only.
    family = std::move(built).value();
    for (const Node& node : family.nodes) {
      // Unnamed persons all share the empty key and overwrite one another, so only named persons
      // can be looked up reliably.
      if (isPerson(node)) byName[textOf(identityOf(node).firstName)] = &node;
    }
  }
  void TearDown() override { i18n::setLanguage(i18n::kFrench); }

  const std::string& id(const std::string& firstName) { return byName.at(firstName)->id; }
  const Identity& identity(const std::string& firstName) { return identityOf(*byName.at(firstName)); }
  // Finds direct edges in either direction, since which end is the source depends on how the edge
  // was drawn. Partners of a couple are joined through a union node, so their couple edges do not
  // appear here.
  std::vector<const Edge*> between(const std::string& a, const std::string& b) {
    std::vector<const Edge*> out;
    for (const Edge& e : family.edges) {
      if ((e.source == id(a) && e.target == id(b)) || (e.source == id(b) && e.target == id(a))) out.push_back(&e);
    }
    return out;
  }

  ExampleFamily family;
  std::map<std::string, const Node*> byName;
};

TEST_F(ExampleFamilyTest, IsAWellFormedGenogram) {
  std::set<std::string> nodeIds;
  int persons = 0;
  int unnamed = 0;
  for (const Node& node : family.nodes) {
    EXPECT_TRUE(nodeIds.insert(node.id).second) << node.id;
    if (!isPerson(node)) continue;
    ++persons;
    unnamed += textOf(identityOf(node).firstName).empty();
    EXPECT_EQ(identityOf(node).lastName, "Exemple") << node.id;
  }
  EXPECT_EQ(persons, 32);
  EXPECT_EQ(unnamed, 4);
  // 32 persons and 10 unions make 42 nodes.
  EXPECT_EQ(family.nodes.size(), 42u);  // and ten unions
  std::set<std::string> edgeIds;
  std::map<std::string, int> origins;
  for (const Edge& edge : family.edges) {
    EXPECT_TRUE(edgeIds.insert(edge.id).second) << edge.id;
    EXPECT_TRUE(nodeIds.contains(edge.source) && nodeIds.contains(edge.target)) << edge.id;
    // Counted by child, so a person with two filiations shows up as 2 below. Persons without a
    // known origin never enter the map.
    if (isFiliationEdge(edge)) ++origins[edge.target];
  }
  for (const auto& [person, count] : origins) EXPECT_EQ(count, 1) << person;
  EXPECT_FALSE(pruneOrphanUnions(family.nodes, family.edges).changed());
  EXPECT_EQ(family.nodes.front().id, "patient");
  EXPECT_TRUE(isPatient(family.nodes.front()));
  // The counter starts at 2 and moves by one for each node and each edge, apart from the index
  // person, who has the fixed id "patient". With 42 nodes that is 2 + 41 + the number of edges.
  EXPECT_EQ(family.counter.value, 2 + static_cast<std::int64_t>(family.nodes.size() - 1 + family.edges.size()));
}

TEST_F(ExampleFamilyTest, FollowsTheScript) {
  // The first steps draw their ids in order from 2.
  EXPECT_EQ(id("Jean"), "node-2");
  EXPECT_EQ(id("Marie"), "node-6");
  // Nodes, unions and edges draw from one counter, which is why the numbers here have gaps. An
  // extra step early in the script shifts all the later ids.
  EXPECT_EQ(unionPartners(family.edges, "union-3"), (std::vector<std::string>{"node-2", "node-6"}));
  EXPECT_EQ(id("Henri"), "node-8");

  EXPECT_EQ(identity("Renée").birthDate, "vers 1933");
  EXPECT_EQ(identity("Sasha").gender, "non-binaire");
  EXPECT_EQ(identity("Sasha").genderHistory, "assignee-femme");
  EXPECT_EQ(identity("Alice").manualAge, "89");
  EXPECT_TRUE(countsAsDeceased(identity("Jean")));
  EXPECT_EQ(identity("Jean").deathDate, "2020-04-15");
  EXPECT_EQ(metadataOf(*byName.at("Jean")).timeline->size(), 3u);
  EXPECT_EQ(metadataOf(*byName.at("Noa")).household, "Foyer de Camille");
  EXPECT_EQ(metadataOf(*byName.at("Henri")).clinicalNotes, "Grand-père paternel. Maladie cardiaque de longue date.");

  // Couples: both couple edges carry the couple's data.
  const std::vector<std::string> sylvie = personUnions(family.edges, id("Sylvie"));
  ASSERT_EQ(sylvie.size(), 1u);
  int coupleEdges = 0;
  for (const Edge& e : family.edges) {
    // Couple edges run from a partner to the union, so filtering on the target finds both halves.
    if (e.target != sylvie[0] || !isCoupleEdge(e)) continue;
    ++coupleEdges;
    EXPECT_EQ(e.data.structuralType, "divorce");
    EXPECT_EQ(e.data.dateDivorce, "1980-11-20");
  }
  EXPECT_EQ(coupleEdges, 2);
  EXPECT_EQ(personUnions(family.edges, id("Jean")).size(), 2u);
  const std::optional<std::string> cousins = sharedUnion(family.edges, id("Théo"), id("Zoé"));
  ASSERT_TRUE(cousins);
  for (const Edge& e : family.edges) {
    // The marriage between cousins stores "force" and does not leave consanguinity to be worked
    // out from the graph.
    if (e.target == *cousins && isCoupleEdge(e)) {
      EXPECT_EQ(consanguinityOf(e.data), "force");
    }
  }
  EXPECT_EQ(filiationKindOf(originEdge(family.edges, id("Iris"))->data), "adoption");
  EXPECT_EQ(filiationKindOf(originEdge(family.edges, id("Malo"))->data), "placement");

  // Twins, qualities and abuse directions as read from the first person's side.
  ASSERT_EQ(between("Théo", "Hugo").size(), 1u);
  EXPECT_EQ(between("Théo", "Hugo")[0]->data.structuralType, "jumeaux-mono");
  EXPECT_EQ(between("Zoé", "Louis")[0]->data.structuralType, "jumeaux");
  ASSERT_EQ(between("Paul", "Marie").size(), 1u);
  const Edge& paul = *between("Paul", "Marie")[0];
  EXPECT_EQ(paul.data.emotionalType, "violence-physique");
  // aToB runs from source to target. If the edge is stored with Marie as its source, the same act
  // by Paul must read bToA.
  EXPECT_EQ(paul.source == id("Paul") ? "aToB" : "bToA", directionOf(paul.data));
  const Edge& hugo = *between("Hugo", "Sasha")[0];
  // A mutual direction reads the same from both ends, so the order of storage does not matter
  // here.
  EXPECT_EQ(directionOf(hugo.data), "mutuelle");
  // A set, so a quality used on several links counts once.
  std::set<std::string> qualities;
  for (const Edge& e : family.edges) {
    if (e.data.structuralType == "normal") qualities.insert(textOf(e.data.emotionalType));
  }
  EXPECT_EQ(qualities.size(), 14u);

  // The half-brother is joined to Jean's other children by one connector.
  std::vector<const Edge*> connectors;
  for (const Edge& e : family.edges) {
    if (e.data.siblingClass) connectors.push_back(&e);
  }
  ASSERT_EQ(connectors.size(), 1u);
  // The connector's siblingClass holds the id of the parent the half-siblings share, here Jean,
  // who has two unions.
  EXPECT_EQ(connectors[0]->data.siblingClass, id("Jean"));
  EXPECT_EQ(connectors[0]->data.structuralType, "germain");
  EXPECT_EQ(connectors[0]->target, id("Éric"));
  // Asking for connectors again yields none: the one already present is recognised and not
  // doubled.
  EXPECT_TRUE(halfSiblingConnectors(family.nodes, family.edges, family.counter).newEdges.empty());
}

TEST(ExampleFamily, KeepsTheLanguageItWasBuiltIn) {
  i18n::setLanguage(i18n::kEnglish);
  auto built = buildExampleFamily(exampleIndexPerson(), IdCounter{2});
  // French is restored before the first assertion, so a failure cannot leave English set for later
  // tests. The note is also read under French, which shows that the English text was stored and is
  // not translated on reading.
  i18n::setLanguage(i18n::kFrench);
  ASSERT_TRUE(built);
  const Node* henri = nullptr;
  for (const Node& node : built->nodes) {
    if (identityOf(node).firstName == "Henri") henri = &node;
  }
  ASSERT_TRUE(henri);
  EXPECT_EQ(metadataOf(*henri).clinicalNotes, "Paternal grandfather. Long-standing heart disease.");
}

}  // namespace
}  // namespace geno::doc
