// The shipped catalogues: sound as a pair, and the texts that the rest of the
// program builds on behave as the interface expects.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/i18n/catalogue.h"
#include "core/i18n/catalogue_rules.h"
#include "core/i18n/messages.h"

namespace geno::i18n {
namespace {

// A catalogue that does not parse records a non-fatal failure with the parser's message and comes
// back empty, so the calling test runs on. Mismatches reported after such a failure may only be
// its consequence.
FlatCatalogue load(const char* language) {
  std::ifstream in(std::string(GENOGRAMME_CATALOGUE_DIR) + "/" + language + ".json");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string error;
  auto catalogue = parseCatalogue(buffer.str(), error);
  EXPECT_TRUE(catalogue) << language << ": " << error;
  return catalogue.value_or(FlatCatalogue{});
}

TEST(Catalogue, FrenchAndEnglishMatchKeyForKey) {
  const FlatCatalogue fr = load("fr");
  const FlatCatalogue en = load("en");
  // Each problem becomes a failure of its own, so one run lists them all instead of stopping at
  // the first.
  for (const std::string& problem : catalogueProblems(fr, en)) ADD_FAILURE() << problem;
  // Only the number of keys is compared here, so a built-in catalogue with the same count but
  // different texts would still pass.
  EXPECT_EQ(builtInCatalogue().size(), fr.size());
}

TEST(Catalogue, RulesCatchEachKindOfFault) {
  const struct {
    FlatCatalogue fr, en;
    const char* problem;
  } cases[] = {
      {{{"a", "x"}}, {}, "fr only: a"},
      {{}, {{"b", "y"}}, "en only: b"},
      {{{"a", "{n} x"}}, {{"a", "{m} y"}}, "a: the placeholders differ between fr and en"},
      {{{"p_one", "x"}}, {{"p_one", "y"}}, "fr p_one: missing variant p_other"},
      {{{"p_one", "x"}, {"p_other", "x"}, {"p", "x"}},
       {{"p_one", "y"}, {"p_other", "y"}, {"p", "y"}},
       "fr p: plural key also present bare"},
      {{{"a", "x\ny"}}, {{"a", "y"}}, "fr a: the text holds a line break"},
      {{{"a", "x\u00A0:"}}, {{"a", "y"}}, "fr a: the text holds a non-breaking space"},
  };
  for (const auto& c : cases) {
    const auto problems = catalogueProblems(c.fr, c.en);
    // The expected message only has to be among the problems found; others do not fail the case.
    // The lone p_one, for example, lacks p_other in both languages, yet only the fr message is
    // looked for.
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end()) << c.problem;
  }
  std::string error;
  EXPECT_FALSE(parseCatalogue("{\"a\": 1}", error));
  EXPECT_EQ(error, "the value of \"a\" is not a text");
  // The trailing comma is a fault of syntax, not of value type. Only a fragment of the message is
  // compared, so its wording around that may change.
  EXPECT_FALSE(parseCatalogue("{\"a\": \"x\",}", error));
  EXPECT_NE(error.find("parse error"), std::string::npos);
}

class ShippedTexts : public ::testing::Test {
 protected:
  // The language set by the free function outlives the test that sets it. Restoring French here,
  // rather than at the end of the test body, also covers a test that stops early.
  void TearDown() override { setLanguage("fr"); }
};

TEST_F(ShippedTexts, PluralsPlaceholdersAndPseudo) {
  setLanguage("fr");
  EXPECT_EQ(translate("foyer.compte", {{"n", 0}}), "0 personne sous le même toit.");
  EXPECT_EQ(translate("accueil.dossiers.age", {{"age", 42}}), "42 ans");
  EXPECT_EQ(translate("accueil.dossiers.age"), "{age} ans");
  EXPECT_EQ(joinList({"Anne", "Paul", "Marie"}), "Anne, Paul et Marie");
  EXPECT_EQ(joinWithAnd({"Anne", "Paul", "Marie"}), "Anne et Paul et Marie");
  EXPECT_EQ(joinList({"Anne"}), "Anne");
  // This pins the shipped number of texts: adding or removing one, or leaving a gap in the
  // numbering, means changing the 10.
  EXPECT_EQ(numberedTexts("aide.prise").size(), 10u);
  setLanguage("en");
  EXPECT_EQ(translate("foyer.compte", {{"n", 0}}), "0 people under the same roof.");
  EXPECT_EQ(translate("foyer.compte", {{"n", 1}}), "1 person under the same roof.");
  setLanguage("pseudo");
  // The inserted B keeps its plain form because only the catalogue text is transformed. The two
  // dots are padding for the six characters of "Foyer " outside the placeholder.
  EXPECT_EQ(translate("notation.foyerAnonyme", {{"lettre", "B"}}), "⟦Ƒøýéŕ B··⟧");
  // Qualifier words are read in every language, whatever the interface shows.
  EXPECT_EQ(textsInAllLanguages("dates.saisie.vers"),
            (std::vector<std::string>{"vers|environ|env.|env|~", "about|around|circa|c.|~"}));
}

}  // namespace
}  // namespace geno::i18n
