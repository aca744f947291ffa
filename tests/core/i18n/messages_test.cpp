// The lookup rules, on small catalogues made for the purpose.

#include <gtest/gtest.h>

#include "core/i18n/messages.h"
#include "core/i18n/pseudo.h"

namespace geno::i18n {
namespace {

// The first catalogue is French, the second English, and they differ on purpose: "liste" has no 3,
// "francais" exists only in French, "pareil" is the same in both and "vide" is empty. Each test
// gets its own object, so switching its language does not touch the program-wide setting.
Messages sample() {
  return Messages(
      {{"foyer.compte_one", "{n} personne sous le même toit."},
       {"foyer.compte_other", "{n} personnes sous le même toit."},
       {"age", "{age} ans"},
       {"deux", "{a} puis {b} puis {a}"},
       {"brace", "{pas fermé et {n}"},
       {"liste.1", "un"},
       {"liste.2", "deux"},
       {"liste.4", "quatre"},
       {"vers", "vers|environ"},
       {"pareil", "OK"},
       {"vide", ""},
       {"francais", "seulement"}},
      {{"foyer.compte_one", "{n} person under the same roof."},
       {"foyer.compte_other", "{n} people under the same roof."},
       {"age", "{age} years"},
       {"liste.1", "one"},
       {"vers", "about|around"},
       {"pareil", "OK"},
       {"vide", ""}});
}

// French uses the singular for 0, 1 and 1.5, English only for 1. Numbers go in without grouping,
// and a fraction keeps its decimal point.
TEST(Translate, PicksThePluralVariantByTheLanguageRule) {
  Messages m = sample();
  const struct {
    const char* language;
    double n;
    const char* expected;
  } cases[] = {
      {"fr", 0, "0 personne sous le même toit."},     {"fr", 1, "1 personne sous le même toit."},
      {"fr", 1.5, "1.5 personne sous le même toit."}, {"fr", 2, "2 personnes sous le même toit."},
      {"fr", 12345, "12345 personnes sous le même toit."},
      {"en", 0, "0 people under the same roof."},     {"en", 1, "1 person under the same roof."},
      {"en", 1.5, "1.5 people under the same roof."}, {"en", 2, "2 people under the same roof."},
      {"en", 12345, "12345 people under the same roof."},
      // French "many" has no variant and the key has no bare form: the key shows.
      {"fr", 1000000, "foyer.compte"},
      // Pseudo follows French; the value goes in after the transformation.
      {"pseudo", 0, "⟦0 þéŕšøññé šøúš łé ɱêɱé ŧøíŧ.·········⟧"},
  };
  for (const auto& c : cases) {
    // One object serves all rows, so the language must be set for each row before translating.
    m.setLanguage(c.language);
    EXPECT_EQ(m.translate("foyer.compte", {{"n", c.n}}), c.expected) << c.language << " " << c.n;
  }
}

TEST(Translate, FallsBackAndSubstitutesAsDocumented) {
  Messages m = sample();
  // French is in force on a new object until setLanguage is called.
  EXPECT_EQ(m.translate("age", {{"age", 42}}), "42 ans");
  EXPECT_EQ(m.translate("age"), "{age} ans");                        // no parameters: unchanged
  EXPECT_EQ(m.translate("age", {{"autre", 1}}), "{age} ans");        // missing parameter stays
  EXPECT_EQ(m.translate("deux", {{"a", "x"}}), "x puis {b} puis x");  // every occurrence
  // The unclosed first brace does not swallow the rest: the complete {n} after it is still found
  // and replaced.
  EXPECT_EQ(m.translate("brace", {{"n", 3}}), "{pas fermé et 3");
  EXPECT_EQ(m.translate("foyer.compte", {{"n", "2"}}), "foyer.compte");  // n as text: no variant
  EXPECT_EQ(m.translate("inconnue.cle", {{"n", 2}}), "inconnue.cle");    // missing key: verbatim
  EXPECT_EQ(m.translate("foyer.compte"), "foyer.compte");
  m.setLanguage("en");
  EXPECT_EQ(m.translate("francais"), "francais");  // no per-key fallback to French
}

TEST(Translate, ListsAndAllLanguageTexts) {
  Messages m = sample();
  EXPECT_EQ(m.numberedTexts("liste"), (std::vector<std::string>{"un", "deux"}));  // stops at the gap
  EXPECT_TRUE(m.numberedTexts("absente").empty());
  m.setLanguage("pseudo");
  // The texts come in French then English order even with pseudo in force, and pseudo adds no
  // third entry. A text identical in both languages is listed once, and empty ones are left out.
  EXPECT_EQ(m.textsInAllLanguages("vers"), (std::vector<std::string>{"vers|environ", "about|around"}));
  EXPECT_EQ(m.textsInAllLanguages("pareil"), (std::vector<std::string>{"OK"}));
  EXPECT_TRUE(m.textsInAllLanguages("vide").empty());
}

// The padding fits 30 % of the characters outside placeholders, rounded up: "Sans nom" has 8,
// giving 2.4 and so 3 dots, while "{a}" alone gets none.
TEST(Pseudo, TransformsLettersKeepsPlaceholdersAndPads) {
  EXPECT_EQ(pseudoLocalise("Sans nom"), "⟦Šáñš ñøɱ···⟧");
  EXPECT_EQ(pseudoLocalise("Foyer {lettre}"), "⟦Ƒøýéŕ {lettre}··⟧");
  EXPECT_EQ(pseudoLocalise("Âge : 3 ans, **ok**"), "⟦Âĝé : 3 áñš, **øĸ**······⟧");
  EXPECT_EQ(pseudoLocalise(""), "⟦⟧");
  EXPECT_EQ(pseudoLocalise("{a}"), "⟦{a}⟧");
  // Without a closing brace there is no placeholder, so "sans fin" is transformed too and all 16
  // characters count: 4.8, hence 5 dots.
  EXPECT_EQ(pseudoLocalise("ouvert {sans fin"), "⟦øúṽéŕŧ {šáñš ƒíñ·····⟧");
}

// A stored choice wins only if it is a known language: "de" is passed over and the system's "EN"
// decides, whatever its case or region suffix. An unknown or empty system language ends in French.
TEST(InitialLanguage, StoredThenSystemThenFrench) {
  const struct {
    std::optional<std::string> stored;
    const char* system;
    const char* expected;
  } cases[] = {
      {std::nullopt, "en-GB", "en"}, {std::nullopt, "de-DE", "fr"}, {std::string("pseudo"), "en-US", "pseudo"},
      {std::string("de"), "EN", "en"}, {std::string("en"), "fr-FR", "en"}, {std::nullopt, "", "fr"},
  };
  for (const auto& c : cases) EXPECT_EQ(initialLanguage(c.stored, c.system), c.expected) << c.system;
}

TEST(LanguageSetting, NotifiesOnlyRealChanges) {
  // Starting from a known language makes the next setLanguage("fr") a repeat, whichever test ran
  // before.
  setLanguage("fr");
  int calls = 0;
  {
    // The callback is dropped when the subscription goes out of scope. It holds a reference to
    // calls, so it must not outlive that variable.
    Subscription subscription = onLanguageChange([&] { ++calls; });
    setLanguage("fr");      // already in force
    setLanguage("klingon");  // no catalogue
    EXPECT_EQ(calls, 0);
    setLanguage("en");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(currentLanguage(), "en");
  }
  // This is a real change, so an unchanged count proves the unsubscription; it also puts French
  // back for later tests.
  setLanguage("fr");  // the subscription is gone
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace geno::i18n
