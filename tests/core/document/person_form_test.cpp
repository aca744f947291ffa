// The record form's fields and the transversal menu's plan.

#include "core/document/person_form.h"

#include <gtest/gtest.h>

#include "core/i18n/messages.h"
#include "family_builder.h"

namespace geno::doc {
namespace {

using test::Family;

// Sets only the two fields the form tests vary; everything else in the Identity keeps its default.
Identity identity(std::string lifeSymbol, bool deceased = false) {
  Identity id;
  id.lifeSymbol = std::move(lifeSymbol);
  id.isDeceased = deceased;
  return id;
}

// Each row pairs a life symbol with the whole form it must give. The empty symbol stands for an
// ordinary person and gets the deceased box, both ages and the conditions. The other four symbols
// drop these and share the perinatal date label, and only "grossesse" keeps a manual age field,
// relabelled as the term, along with the pregnancy help.
TEST(PersonForm, TheLifeSymbolDecidesTheFields) {
  struct Row {
    const char* symbol;
    const char* dateLabel;
    bool deceasedBox;
    std::optional<std::string> ageLabel;
    bool computedAge, conditions, pregnancyHelp;
  };
  const Row rows[] = {
      {"", "fiche.membre.naissance", true, "fiche.membre.ageManuel", true, true, false},
      {"grossesse", "fiche.membre.naissancePerinatale", false, "fiche.membre.terme", false, false, true},
      {"fausse-couche", "fiche.membre.naissancePerinatale", false, std::nullopt, false, false, false},
      {"ivg", "fiche.membre.naissancePerinatale", false, std::nullopt, false, false, false},
      {"mort-ne", "fiche.membre.naissancePerinatale", false, std::nullopt, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.symbol);
    const PersonFormShape shape = personFormShape(identity(row.symbol));
    EXPECT_STREQ(shape.dateLabelKey, row.dateLabel);
    EXPECT_EQ(shape.deceasedBox, row.deceasedBox);
    // Rebuilt as an optional string so that the label compares by its text, and so that an absent
    // field differs from a field with another label.
    EXPECT_EQ(shape.manualAgeLabelKey ? std::optional<std::string>(*shape.manualAgeLabelKey) : std::nullopt,
              row.ageLabel);
    EXPECT_EQ(shape.computedAge, row.computedAge);
    EXPECT_EQ(shape.conditions, row.conditions);
    EXPECT_EQ(shape.pregnancyHelp, row.pregnancyHelp);
  }
  // A deceased person given a life symbol no longer counts as deceased.
  EXPECT_TRUE(personFormShape(identity("", true)).deceasedTicked);
  EXPECT_FALSE(personFormShape(identity("fausse-couche", true)).deceasedTicked);
}

TEST(PersonForm, ComputedAgeAndConditions) {
  // The expected texts depend on the language, which is shared by the tests in the process, so
  // each test that reads such texts sets it first.
  i18n::setLanguage("fr");
  Identity id;
  EXPECT_EQ(computedAgeText(id), "N/A");
  // The death falls one day before the fortieth birthday, so the age is 39, not 2020 - 1980 = 40.
  // Having a death date also keeps the result independent of today's date.
  id.birthDate = "12/05/1980";
  id.deathDate = "11/05/2020";
  EXPECT_EQ(computedAgeText(id), "39");
  // A typed age wins over the dates, which would still give 39, and only its number is shown.
  id.manualAge = "45 ans";
  EXPECT_EQ(computedAgeText(id), "45");

  // The result follows a fixed order, not the order of ticking: "addiction" is added last yet
  // comes before "recovery". The unknown "xyz" is dropped on the way.
  EXPECT_EQ(toggledCondition({"recovery", "xyz"}, "addiction", true), (std::vector<std::string>{"addiction", "recovery"}));
  EXPECT_EQ(toggledCondition({"addiction", "recovery"}, "addiction", false), (std::vector<std::string>{"recovery"}));
  // Ticking a condition that is already there must not list it twice.
  EXPECT_EQ(toggledCondition({"illnessMental"}, "illnessMental", true), (std::vector<std::string>{"illnessMental"}));
}

// f + m → u1 → k (with a sister s); x alone with a childless union u2 of one partner; t unrelated.
Family family() {
  Family f;
  f.person("f", "Paul").person("m", "Marie").person("k", "Kim").person("s", "Sara").person("x", "Xavier")
      .person("t", "Téo");
  f.couple("u1", {"f", "m"}).child("u1", "k").child("u1", "s");
  // A union with one partner is enough to give "x" exactly one existing union to offer in the
  // attachment test.
  f.couple("u2", {"x"});
  return f;
}

TEST(TransversalPlan, EachNatureAsksItsOwnGuard) {
  i18n::setLanguage("fr");
  const Family f = family();
  // A row reads as "inspected, nature, chosen". So {"parent-de", "k", "f"} would make "k" a parent
  // of "f", who is already a parent of "k", and is refused as a cycle. Having parents is no
  // obstacle in itself: "x" may still become a parent of "k".
  struct Row {
    const char* nature;
    const char* inspected;
    const char* chosen;
    const char* quality;
    std::optional<std::string> refusal;
  };
  const Row rows[] = {
      {"union", "f", "m", "", "lien.garde.dejaEnCouple"},
      {"union", "k", "t", "", std::nullopt},
      {"enfant-de", "k", "f", "", "lien.garde.dejaSonEnfant"},
      {"parent-de", "k", "f", "", "lien.garde.cycle"},
      {"enfant-de", "k", "k", "", "lien.garde.sonPropreEnfant"},
      {"parent-de", "x", "k", "", std::nullopt},
      {"jumeaux", "k", "s", "", std::nullopt},
      {"normal", "k", "t", "proche", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.nature) + " " + row.inspected + "→" + row.chosen);
    const TransversalPlan plan = transversalPlan(row.nature, row.inspected, row.chosen, row.quality, f.nodes, f.edges);
    // Compares the message key, not the translated sentence, so rewording a translation does not
    // break the test.
    EXPECT_EQ(plan.refusal ? std::optional<std::string>(plan.refusal->key) : std::nullopt, row.refusal);
  }
}

TEST(TransversalPlan, AttachingOffersTheParentsUnionsAndNamesTheFormerParents) {
  i18n::setLanguage("fr");
  const Family f = family();
  // Kim is made the child of Xavier: Xavier's union first, then another partner;
  // Kim will leave Paul and Marie.
  const TransversalPlan plan = transversalPlan("enfant-de", "k", "x", "", f.nodes, f.edges);
  EXPECT_FALSE(plan.refusal);
  EXPECT_EQ(plan.parentId, "x");
  EXPECT_EQ(plan.childId, "k");
  // Must stop the test on failure, because the lines below dereference the choice and index its
  // options.
  ASSERT_TRUE(plan.unionChoice);
  ASSERT_EQ(plan.unionChoice->options.size(), 2u);
  EXPECT_EQ(plan.unionChoice->options[0].id, "u2");
  // The last option carries a constant instead of the id of a union, so code that reads the chosen
  // id has to test for it before looking up a union.
  EXPECT_EQ(plan.unionChoice->options[1].id, kNewUnionChoice);
  EXPECT_EQ(plan.detachedFrom, "Paul et Marie");

  // Téo, without unions or parents, takes Kim as parent: nothing to choose, nothing to detach.
  const TransversalPlan plain = transversalPlan("parent-de", "k", "t", "", f.nodes, f.edges);
  EXPECT_FALSE(plain.refusal);
  EXPECT_FALSE(plain.unionChoice);
  EXPECT_EQ(plain.detachedFrom, "");
}

TEST(TransversalPlan, OtherPersonsInTheLanguagesOrder) {
  i18n::setLanguage("fr");
  Family f;
  // "b" starts with an accented small letter, which a plain byte comparison would sort after every
  // unaccented name; the expected list puts it second. "d" has no name and is sorted under its
  // fallback label.
  f.person("a", "Zoé").person("b", "élodie").person("c", "Adam").person("d");
  // Brings a union into the family. The expected labels leave room neither for it nor for "a", the
  // person being asked about.
  f.couple("u", {"a"});
  std::vector<std::string> labels;
  for (const ChoiceOption& option : otherPersons("a", f.nodes)) labels.push_back(option.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Adam", "élodie", "Sans nom"}));
}

}  // namespace
}  // namespace geno::doc
