// Typed dates as clinicians write them: qualifiers of either language, partial
// dates, and everything that must not be taken for a date.

#include "core/document/dates.h"

#include <gtest/gtest.h>

#include "core/i18n/messages.h"

namespace geno::doc {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using Q = Qualificatif;
using P = Precision;

// The language is global state. Setting it to French before and after each test keeps a test that
// switches to English from affecting the next one, even when it fails midway.
class Dates : public ::testing::Test {
 protected:
  void SetUp() override { i18n::setLanguage(i18n::kFrench); }
  void TearDown() override { i18n::setLanguage(i18n::kFrench); }
};

// Expected value for a bare year: month and day are empty and the precision is the year, whatever
// the qualifier.
ParsedDate yearOnly(int annee, Q q = Q::kExact) { return {annee, std::nullopt, std::nullopt, q, P::kAnnee}; }

TEST_F(Dates, ReadsQualifierWordsOfEveryLanguageWhateverTheirCase) {
  // The space after the qualifier is optional, as in "environ1980" and "env.1980", and a tab or a
  // no-break space counts as one.
  const struct {
    const char* text;
    Q qualificatif;
  } cases[] = {
      // The last one has a no-break space after the word.
      {"1980", Q::kExact},        {"vers 1980", Q::kVers},   {"~1980", Q::kVers},          {"~ 1980", Q::kVers},
      {"Environ 1980", Q::kVers}, {"environ1980", Q::kVers}, {"env 1980", Q::kVers},       {"env. 1980", Q::kVers},
      {"env.1980", Q::kVers},     {"c. 1980", Q::kVers},     {"about 1980", Q::kVers},     {"AROUND 1980", Q::kVers},
      {"Circa 1980", Q::kVers},   {"VERS\t1980", Q::kVers},  {"avant 1980", Q::kAvant},    {"av. 1980", Q::kAvant},
      {"av.1980", Q::kAvant},     {"AV 1980", Q::kAvant},    {"before 1980", Q::kAvant},   {"bef. 1980", Q::kAvant},
      {"Bef 1980", Q::kAvant},    {"après 1980", Q::kApres}, {"APRÈS 1980", Q::kApres},    {"Après1980", Q::kApres},
      {"apres 1980", Q::kApres},  {"ap. 1980", Q::kApres},   {"ap 1980", Q::kApres},       {"after 1980", Q::kApres},
      {"aft. 1980", Q::kApres},   {"AFT 1980", Q::kApres},   {"vers\u00a01980", Q::kVers},
  };
  // Each spelling is read under both languages with the same result: the interface language must
  // not decide which words are understood, so "about 1980" parses in French and "vers 1980" in
  // English.
  for (const char* language : {"fr", "en"}) {
    i18n::setLanguage(language);
    for (const auto& c : cases) {
      EXPECT_EQ(parseDate(c.text), yearOnly(1980, c.qualificatif)) << c.text << " in " << language;
    }
  }
}

TEST_F(Dates, ReadsFullAndPartialDatesDayFirst) {
  // Slashes go with day-first order and dashes with year-first order, so "1/2/1980" is 1 February.
  // Leading zeros on day and month are optional. The rows "1000" and "31/12/2999" sit on the edges
  // of the accepted years; 0999 and 3000 are refused in the next test.
  const struct {
    const char* text;
    ParsedDate date;
  } cases[] = {
      {"12/05/1980", {1980, 5, 12, Q::kExact, P::kJour}},
      {"1980-5-12", {1980, 5, 12, Q::kExact, P::kJour}},
      {"1980-05-12", {1980, 5, 12, Q::kExact, P::kJour}},
      {"1/2/1980", {1980, 2, 1, Q::kExact, P::kJour}},
      {"05/1980", {1980, 5, std::nullopt, Q::kExact, P::kMois}},
      {"5/1980", {1980, 5, std::nullopt, Q::kExact, P::kMois}},
      {"1980-05", {1980, 5, std::nullopt, Q::kExact, P::kMois}},
      {"vers 05/1980", {1980, 5, std::nullopt, Q::kVers, P::kMois}},
      {"avant 12/05/1980", {1980, 5, 12, Q::kAvant, P::kJour}},
      {"29/02/2000", {2000, 2, 29, Q::kExact, P::kJour}},
      {"29/02/2024", {2024, 2, 29, Q::kExact, P::kJour}},
      {"1000", {1000, std::nullopt, std::nullopt, Q::kExact, P::kAnnee}},
      {"31/12/2999", {2999, 12, 31, Q::kExact, P::kJour}},
      {"  1980  ", {1980, std::nullopt, std::nullopt, Q::kExact, P::kAnnee}},
      {"\t\u00a01980\n", {1980, std::nullopt, std::nullopt, Q::kExact, P::kAnnee}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDate(c.text), c.date) << c.text;
}

TEST_F(Dates, RefusesWhatIsNotADate) {
  // Several entries differ from an accepted form by one detail: "1980/05" has the wrong separator
  // for its order, "c 1980" lacks the dot that "c. 1980" has, and 29/02/1900 falls in a century
  // year that is not a leap year. The digits of the last row's "1980" are full-width characters,
  // which do not count as digits here.
  for (const char* text :
       {"",        "   ",          "31/02/1980", "29/02/1900",  "29/02/2023", "0999",       "999",   "3000",
        "1980-13", "1980-00",      "00/05/1980", "1980-02-30",  "12.05.1980", "12/05/80",   "19800", "123/05/1980",
        "1980-",   "/1980",        "1980/05",    "1980-5-12-1", "1980-05/12", "12/05-1980", "vers",  "version 1980",
        "c 1980",  "1980 environ", "~~1980",     "１９８０",    "abc",        "- 1980"}) {
    EXPECT_EQ(parseDate(text), std::nullopt) << text;
    // The functions built on the reading must agree with it: no sort key, no label, and not
    // approximate, as opposed to some fallback value.
    EXPECT_EQ(dateSortKey(text), std::nullopt) << text;
    EXPECT_EQ(shortDateLabel(text), std::nullopt) << text;
    EXPECT_FALSE(isApproximate(text)) << text;
  }
}

TEST_F(Dates, LabelsAndSpokenFormsFollowTheLanguage) {
  // The language applies to the output, not to the input: "before 1980" under French gives "av.
  // 1980" and "avant 1980". Both forms keep the year alone, so "après 05/1980" loses its month and
  // becomes "ap. 1980".
  const struct {
    const char* language;
    const char* text;
    const char* label;
    const char* spoken;
  } cases[] = {
      {"fr", "12/05/1980", "1980", "en 1980"},
      {"fr", "vers 1980", "~1980", "vers 1980"},
      {"fr", "before 1980", "av. 1980", "avant 1980"},
      {"fr", "après 05/1980", "ap. 1980", "après 1980"},
      {"en", "1980-05", "1980", "in 1980"},
      {"en", "environ 1980", "~1980", "around 1980"},
      {"en", "avant 1980", "bef. 1980", "before 1980"},
      {"en", "ap. 1980", "aft. 1980", "after 1980"},
  };
  for (const auto& c : cases) {
    i18n::setLanguage(c.language);
    EXPECT_EQ(shortDateLabel(c.text), c.label) << c.text;
    EXPECT_EQ(spokenDate(c.text), c.spoken) << c.text;
  }
  EXPECT_EQ(spokenDate("n'importe quoi"), std::nullopt);
}

TEST_F(Dates, SortKeysPutKnownMonthsFirstAndBoundsBesideTheirYear) {
  // A key is the digits of year, month and day, with 99 for an unknown part: 05/1980 gives
  // 19800599, after every day of that May and before a bare 1980 at 19809999. "avant" takes one
  // year off and "après" adds one, so "avant 12/05/1980" gives 19790512. "vers" changes nothing.
  const struct {
    const char* text;
    int key;
  } cases[] = {
      {"1980", 19809999},       {"vers 1980", 19809999},  {"05/1980", 19800599},          {"12/05/1980", 19800512},
      {"avant 1980", 19799999}, {"après 1980", 19819999}, {"avant 12/05/1980", 19790512},
  };
  for (const auto& c : cases) EXPECT_EQ(dateSortKey(c.text), c.key) << c.text;
}

TEST_F(Dates, ApproximateAndWarningFollowTheReading) {
  EXPECT_FALSE(isApproximate("12/05/1980"));
  EXPECT_TRUE(isApproximate("~1980"));
  EXPECT_TRUE(isApproximate("bef 1980"));
  // The warning appears for any typed text that is not a date, blanks included,
  // and never for an empty field.
  EXPECT_FALSE(needsFormatWarning(""));
  // The trailing space is trimmed before reading, so this still counts as a date and raises no
  // warning.
  EXPECT_FALSE(needsFormatWarning("1980 "));
  EXPECT_TRUE(needsFormatWarning(" "));
  EXPECT_TRUE(needsFormatWarning("12.05.1980"));
}

TEST_F(Dates, DisplayedAge) {
  // A fixed today keeps the expected ages the same whatever day the tests run.
  const CalendarDate june15{year(2024), month(6), day(15)};
  const struct {
    // A 29 February birth gains its year on 1 March in a common year: born in 2000, the person is
    // 22 on 28/02/2023 and 23 the day after. A birth later than the end date gives no age, not a
    // negative one.
    const char* birth;
    // Blanks count as no death, so the age runs to today: 2024 - 1950 gives "~74". Text that
    // cannot be read, such as "bientôt", gives no age at all, because the person may have died at
    // an unknown time.
    const char* death;
    // Even a single space counts as typed and hides the age the dates would give. A sign is read
    // and the number is written afresh, so "+7" gives "7", "-0" gives "0" and "007" gives "7".
    const char* manual;
    CalendarDate today;
    std::optional<std::string> age;
  } cases[] = {
      // Two full exact dates: whole years, the birthday counted on the day.
      {"12/05/1980", "11/05/2020", "", june15, "39"},
      {"12/05/1980", "12/05/2020", "", june15, "40"},
      {"15/06/1980", "", "", june15, "44"},
      {"16/06/1980", "", "", june15, "43"},
      {"29/02/2000", "", "", {year(2023), month(2), day(28)}, "22"},
      {"29/02/2000", "", "", {year(2023), month(3), day(1)}, "23"},
      {"29/02/2000", "", "", {year(2024), month(2), day(29)}, "24"},
      {"29/02/2000", "28/02/2001", "", june15, "0"},
      {"16/06/2024", "", "", june15, std::nullopt},
      {"12/05/1980", "11/05/1970", "", june15, std::nullopt},
      // Anything less than two full exact dates: an approximate age from the years.
      {"1950", "", "", june15, "~74"},
      {"1950", "vers 2000", "", june15, "~50"},
      {"vers 1950", "", "", june15, "~74"},
      {"05/1950", "12/03/2000", "", june15, "~50"},
      {"12/05/1980", "vers 2000", "", june15, "~20"},
      {"12/05/1980", "2000", "", june15, "~20"},
      {"1950", "   ", "", june15, "~74"},
      {"2025", "", "", june15, std::nullopt},
      // Bounds give no age; neither does a death that is typed but unreadable.
      {"avant 1950", "", "", june15, std::nullopt},
      {"après 1950", "2000", "", june15, std::nullopt},
      {"1950", "avant 2000", "", june15, std::nullopt},
      {"1950", "bientôt", "", june15, std::nullopt},
      {"", "", "", june15, std::nullopt},
      // A typed age replaces the dates: its leading integer, or nothing.
      {"1950", "", "45 ans", june15, "45"},
      {"n'importe quoi", "", "45", june15, "45"},
      {"1950", "", "abc", june15, std::nullopt},
      {"1950", "", " ", june15, std::nullopt},
      {"", "", "  -3 mois", june15, "-3"},
      {"", "", "+7", june15, "7"},
      {"", "", "-0", june15, "0"},
      {"", "", "007", june15, "7"},
      {"", "", "12 SA", june15, "12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayedAge(c.birth, c.death, c.manual, c.today), c.age)
        << c.birth << " / " << c.death << " / " << c.manual;
  }
}

TEST_F(Dates, DisplayedAgeCountsToTheLocalToday) {
  // A bare birth year makes the age a plain difference of years, so the expected text needs just
  // the current year and not the day.
  const int thisYear = static_cast<int>(localToday().year());
  EXPECT_EQ(displayedAge("1950", "", ""), "~" + std::to_string(thisYear - 1950));
}

TEST_F(Dates, StackedLabels) {
  // The flag that closes the labels is true when both dates are shown and at least one carries a
  // qualifier: "~1950" with "2000" sets it, "1950" with "2000" does not, and a missing or
  // unreadable birth clears it. A death date on a person not marked deceased is left out.
  const struct {
    const char* birth;
    const char* death;
    bool deceased;
    StackedDateLabels labels;
  } cases[] = {
      {"vers 1950", "2000", true, {"~1950", "2000", true}},  {"1950", "après 2000", true, {"1950", "ap. 2000", true}},
      {"1950", "12/05/2000", true, {"1950", "2000", false}}, {"vers 1950", "2000", false, {"~1950", "", false}},
      {"", "vers 2000", true, {"", "~2000", false}},         {"inconnue", "avant 2000", true, {"", "av. 2000", false}},
  };
  for (const auto& c : cases) EXPECT_EQ(stackedDateLabels(c.birth, c.death, c.deceased), c.labels) << c.birth;

  // A stillborn child marked deceased does not count as deceased: no death label.
  Identity stillborn;
  stillborn.birthDate = "vers 2001";
  stillborn.deathDate = "2001";
  stillborn.isDeceased = true;
  stillborn.lifeSymbol = "mort-ne";
  EXPECT_EQ(stackedDateLabels(stillborn), (StackedDateLabels{"~2001", "", false}));
  // Without the symbol the same identity counts as deceased: the death label returns, and with
  // "~2001" beside it the flag turns true.
  stillborn.lifeSymbol.reset();
  EXPECT_EQ(stackedDateLabels(stillborn), (StackedDateLabels{"~2001", "2001", true}));
}

}  // namespace
}  // namespace geno::doc
