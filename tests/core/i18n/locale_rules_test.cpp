/*
 * Checks text ordering, long dates, plural categories and the cutting of text into emphasis runs
 * against literal expected values. The first three take the language as an argument, so nothing
 * here sets the current language or has to restore it. The emphasis cases pass text alone and
 * compare the complete list of runs, kinds and order included.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/i18n/emphasis.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::i18n {
namespace {

// Emile comes before émile although it has the capital, because the accent is weighed before case;
// between émile and Émile only case is left, and lowercase goes first. A plain byte comparison
// would put both accented names after Zoé.
TEST(CompareText, OrdersByBaseLetterThenAccentThenCase) {
  std::vector<std::string> names = {"Zoé", "Fanny", "émile", "Émile", "Emile", "P10", "P2", "anne"};
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return compareText("fr", a, b, {.numeric = true}) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"anne", "Emile", "émile", "Émile", "Fanny", "P2", "P10", "Zoé"}));
  EXPECT_GT(compareText("fr", "P2", "P10", {}), 0);  // without the option digits compare as text
  EXPECT_EQ(compareText("en", "abc", "abc", {}), 0);
}

TEST(LongDate, FollowsTheLanguagePattern) {
  EXPECT_EQ(longDate("fr", 2026, 3, 5), "05 mars 2026");
  EXPECT_EQ(longDate("en", 2026, 3, 5), "March 05, 2026");
  EXPECT_EQ(longDate("pseudo", 2026, 12, 31), "31 décembre 2026");
}

// French takes 1.5 as "one" because its integer part is 1, and an exact multiple of a million as
// "many".
TEST(PluralCategory, FollowsCldr) {
  EXPECT_EQ(pluralCategory("fr", 1.5), "one");
  EXPECT_EQ(pluralCategory("fr", 2000000), "many");
  EXPECT_EQ(pluralCategory("en", 1), "one");
  EXPECT_EQ(pluralCategory("en", 0), "other");
}

TEST(WithEmphasis, CutsTextIntoRuns) {
  using K = TextRun::Kind;
  const struct {
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"a **b** *c* d", {{K::Plain, "a "}, {K::Strong, "b"}, {K::Plain, " "}, {K::Emphasis, "c"}, {K::Plain, " d"}}},
      {"**Sélectionnez** : **+**", {{K::Strong, "Sélectionnez"}, {K::Plain, " : "}, {K::Strong, "+"}}},
      {"2 * 3 = 6", {{K::Plain, "2 * 3 = 6"}}},
      {"****", {{K::Plain, "****"}}},
      {"***b***", {{K::Plain, "*"}, {K::Strong, "b"}, {K::Plain, "*"}}},
      {"*a", {{K::Plain, "*a"}}},
      {"", {}},
  };
  // A marker needs a partner with text between: "****" encloses nothing and "*a" never closes, so
  // both stay plain. In "***b***" the inner pairs make the strong run and one asterisk is left
  // over on each side.
  for (const auto& c : cases) EXPECT_EQ(withEmphasis(c.text), c.runs) << c.text;
}

}  // namespace
}  // namespace geno::i18n
