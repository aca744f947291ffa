/*
 * Reads free date text into a ParsedDate and derives labels, sort keys and ages from it. parseDate
 * is the common entry: it trims the text, takes off a leading qualifier word and leaves the rest
 * to parseWithQualifier, which reads the numbers and checks their ranges. The functions built on
 * it parse the text afresh and treat an unreadable date as absent; only a typed manual age
 * bypasses it. The one state kept between calls is the table of qualifier words, filled from the
 * message catalogues on first use.
 */
#include "core/document/dates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

#include "core/base/number_text.h"
#include "core/base/utf16.h"
#include "core/base/whitespace.h"
#include "core/document/graph.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::doc {
namespace {

// ---------------------------------------------------------------------------
// Qualifier words.

// Simple (one-to-one) case folding keeps a folded word as long as the typed
// one, so a match on folded text tells how much of the typed text to drop.
char32_t fold(char32_t c) { return i18n::simpleCaseFold(c); }

std::u32string folded(std::string_view text) {
  std::u32string out;
  // decodeUtf8 moves the offset past the character it reads, which is what advances the loop.
  for (std::size_t offset = 0; offset < text.size();) out.push_back(fold(decodeUtf8(text, offset)));
  return out;
}

// There is no row for the exact qualifier: it is the reading left when no word matches.
struct QualifierWords {
  Qualificatif qualificatif;
  std::vector<std::u32string> words;  // folded, longest first
};

// One catalogue text may hold several words separated by bars. Blank pieces are dropped, and a
// word shared by two languages may appear twice, which is harmless because the first match
// decides.
std::vector<std::u32string> wordsOfKey(std::string_view key) {
  std::vector<std::string> words;
  for (const std::string& text : i18n::textsInAllLanguages(key)) {
    std::size_t start = 0;
    // The bound includes the end of the text so that the last piece is read too. For "a|b" the
    // starts are 0 and 2, then 4, which is past the size of 3 and ends the loop.
    while (start <= text.size()) {
      std::size_t bar = text.find('|', start);
      if (bar == std::string::npos) bar = text.size();
      const std::string_view word = trimWhiteSpace(std::string_view(text).substr(start, bar - start));
      if (!word.empty()) words.emplace_back(word);
      start = bar + 1;
    }
  }
  // Longest first, so that "environ" is not read as "env" followed by "iron".
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return utf16Length(a) > utf16Length(b); });
  std::vector<std::u32string> out;
  for (const std::string& word : words) out.push_back(folded(word));
  return out;
}

// The words of every language, read once: the catalogues are compiled in, and
// a date typed in French stays readable after switching to English.
const std::array<QualifierWords, 3>& qualifierWords() {
  // Initialised once, at the first call, even when several threads arrive together.
  static const std::array<QualifierWords, 3> table{{
      {Qualificatif::kVers, wordsOfKey("dates.saisie.vers")},
      {Qualificatif::kAvant, wordsOfKey("dates.saisie.avant")},
      {Qualificatif::kApres, wordsOfKey("dates.saisie.apres")},
  }};
  return table;
}

// Bytes of `text` that make up `word` at its start, case ignored; 0 when the
// text does not start with the word.
std::size_t matchAtStart(std::string_view text, const std::u32string& word) {
  // Counts bytes of the typed text, not of the folded word, because the caller cuts the typed text
  // at this offset.
  std::size_t offset = 0;
  for (const char32_t expected : word) {
    // Text that ends before the word does is a mismatch: "av" does not match "avant". The bound is
    // tested first so that nothing is decoded past the end.
    if (offset >= text.size() || fold(decodeUtf8(text, offset)) != expected) return 0;
  }
  return offset;
}

// ---------------------------------------------------------------------------
// The date proper.

// A run of ASCII digits of an allowed length, read as a number.
std::optional<int> number(std::string_view digits, std::size_t minLength, std::size_t maxLength) {
  // The length test also keeps the sum below from overflowing, as callers allow at most four
  // digits, and it refuses the empty part left by a trailing separator, as in "1980-".
  if (digits.size() < minLength || digits.size() > maxLength) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The parts are views into the text and must not outlive it. Even an empty text gives one part, so
// readNumbers can index the first without a check.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

struct YearMonthDay {
  int year = 0;
  std::optional<int> month;
  std::optional<int> day;
};

// YYYY, YYYY-M-D, YYYY-M, D/M/YYYY or M/YYYY, the whole text; the year has
// exactly four digits, month and day one or two.
std::optional<YearMonthDay> readNumbers(std::string_view text) {
  const bool slashed = text.find('/') != std::string_view::npos;
  // A single slash selects the slash form. "12/5/1980" is reversed to 1980, 5, 12, while
  // "12/05-1980" leaves "05-1980" as the year and is refused.
  auto parts = split(text, slashed ? '/' : '-');
  // Slashes write the day first: read the parts year first in both forms.
  if (slashed) std::reverse(parts.begin(), parts.end());
  if (parts.size() > 3) return std::nullopt;
  const auto year = number(parts[0], 4, 4);
  if (!year) return std::nullopt;
  YearMonthDay out{*year, std::nullopt, std::nullopt};
  // The negation asks whether a number was read, not whether it is zero: "00" passes here as month
  // 0 and is refused by the range check in parseWithQualifier.
  if (parts.size() >= 2 && !(out.month = number(parts[1], 1, 2))) return std::nullopt;
  if (parts.size() == 3 && !(out.day = number(parts[2], 1, 2))) return std::nullopt;
  return out;
}

// The fallback of 1 does not alter a result here: both callers have a day, and a day is read only
// after a month.
CalendarDate calendarDate(const ParsedDate& date) {
  return CalendarDate{std::chrono::year(date.annee), std::chrono::month(static_cast<unsigned>(date.mois.value_or(1))),
                      std::chrono::day(static_cast<unsigned>(date.jour.value_or(1)))};
}

std::optional<ParsedDate> parseWithQualifier(std::string_view rest, Qualificatif qualificatif) {
  const auto numbers = readNumbers(rest);
  if (!numbers) return std::nullopt;
  ParsedDate date{numbers->year, numbers->month, numbers->day, qualificatif,
                  numbers->day ? Precision::kJour : (numbers->month ? Precision::kMois : Precision::kAnnee)};
  if (date.annee < 1000 || date.annee > 2999) return std::nullopt;
  if (date.mois && (*date.mois < 1 || *date.mois > 12)) return std::nullopt;
  // Refuses days the month does not have in that year: 29/02/1980 is accepted, 29/02/1981 is not.
  if (date.jour && !calendarDate(date).ok()) return std::nullopt;
  return date;
}

bool isFullExactDate(const ParsedDate& date) {
  return date.qualificatif == Qualificatif::kExact && date.precision == Precision::kJour;
}

bool isBoundOnly(const ParsedDate& date) {
  return date.qualificatif == Qualificatif::kAvant || date.qualificatif == Qualificatif::kApres;
}

// The leading integer of a typed manual age ("45 ans" → 45), written as a
// number is written everywhere else ("-0" → "0"); nothing without digits.
std::optional<std::string> leadingInteger(std::string_view text) {
  text = trimLeadingWhiteSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // When the text is all digits the search returns npos, which the minimum turns into the text's
  // length. A lone sign or an empty text gives 0 and so no age.
  const std::size_t end = std::min(text.find_first_not_of("0123456789"), text.size());
  if (end == 0) return std::nullopt;
  // Too many digits for a double is an infinite value, as the other readers of
  // the same field see it.
  const double magnitude = parseNumber(text.substr(0, end)).value_or(std::numeric_limits<double>::infinity());
  return jsNumberText(negative ? -magnitude : magnitude);
}

}  // namespace

// spokenDate appends these names to a message key, so changing one means changing the catalogue
// keys as well.
std::string_view qualificatifName(Qualificatif qualificatif) {
  switch (qualificatif) {
    case Qualificatif::kVers:
      return "vers";
    case Qualificatif::kAvant:
      return "avant";
    case Qualificatif::kApres:
      return "apres";
    case Qualificatif::kExact:
      break;
  }
  return "exact";
}

std::string_view precisionName(Precision precision) {
  switch (precision) {
    case Precision::kMois:
      return "mois";
    case Precision::kJour:
      return "jour";
    case Precision::kAnnee:
      break;
  }
  return "annee";
}

std::optional<ParsedDate> parseDate(std::string_view text) {
  text = trimWhiteSpace(text);
  if (text.empty()) return std::nullopt;
  for (const QualifierWords& qualifier : qualifierWords()) {
    for (const std::u32string& word : qualifier.words) {
      if (const std::size_t length = matchAtStart(text, word)) {
        // The first matching word settles the reading: if no valid date follows it, the whole text
        // is refused and no other word is tried. "vers 1950" drops four bytes, trims the blank and
        // reads 1950.
        return parseWithQualifier(trimLeadingWhiteSpace(text.substr(length)), qualifier.qualificatif);
      }
    }
  }
  return parseWithQualifier(text, Qualificatif::kExact);
}

std::optional<std::string> shortDateLabel(std::string_view text) {
  const auto date = parseDate(text);
  if (!date) return std::nullopt;
  switch (date->qualificatif) {
    case Qualificatif::kVers:
      return i18n::translate("notation.date.vers", {{"annee", date->annee}});
    case Qualificatif::kAvant:
      return i18n::translate("notation.date.avant", {{"annee", date->annee}});
    case Qualificatif::kApres:
      return i18n::translate("notation.date.apres", {{"annee", date->annee}});
    case Qualificatif::kExact:
      break;
  }
  // Month and day are left out of the label: "12/05/1980" gives "1980".
  return std::to_string(date->annee);
}

std::optional<std::string> spokenDate(std::string_view text) {
  const auto date = parseDate(text);
  if (!date) return std::nullopt;
  return i18n::translate("aria.quand." + std::string(qualificatifName(date->qualificatif)), {{"annee", date->annee}});
}

std::optional<int> dateSortKey(std::string_view text) {
  const auto date = parseDate(text);
  if (!date) return std::nullopt;
  int year = date->annee;
  if (date->qualificatif == Qualificatif::kAvant) year -= 1;
  if (date->qualificatif == Qualificatif::kApres) year += 1;
  // "12/05/1980" gives 19800512, "05/1980" gives 19800599 and "1980" gives 19809999. "avant 1980"
  // gives 19799999, level with a bare 1979 and after its known months.
  return year * 10000 + date->mois.value_or(99) * 100 + date->jour.value_or(99);
}

bool isApproximate(std::string_view text) {
  const auto date = parseDate(text);
  return date && date->qualificatif != Qualificatif::kExact;
}

bool needsFormatWarning(std::string_view text) { return !text.empty() && !parseDate(text); }

CalendarDate localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the local struct rather than a buffer shared between threads. Its years count from 1900
  // and its months from 0, hence the additions below.
  localtime_r(&now, &local);
  return CalendarDate{std::chrono::year(local.tm_year + 1900),
                      std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                      std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

std::optional<int> exactAge(CalendarDate from, CalendarDate to) {
  int years = static_cast<int>(to.year()) - static_cast<int>(from.year());
  // Takes a year off while the birthday is still to come: from 12/05/1980 to 11/05/2020 is 40 less
  // 1, so 39, and the next day it is 40. Someone born on 29 February turns a year older on 1 March
  // in common years.
  if (std::pair(to.month(), to.day()) < std::pair(from.month(), from.day())) years -= 1;
  if (years < 0) return std::nullopt;
  return years;
}

std::optional<std::string> displayedAge(std::string_view birthDate, std::string_view deathDate,
                                        std::string_view manualAge, CalendarDate today) {
  // A typed age wins over the dates, even when it does not read as one.
  if (!manualAge.empty()) return leadingInteger(manualAge);

  const auto birth = parseDate(birthDate);
  if (!birth) return std::nullopt;
  std::optional<ParsedDate> death;
  // A blank death date measures the age up to today. One that is filled in but unreadable gives no
  // age, since counting on to today would treat the person as living.
  if (!trimWhiteSpace(deathDate).empty()) {
    death = parseDate(deathDate);
    if (!death) return std::nullopt;
  }

  // An exact age needs both ends known to the day; without a death date, today serves as the full
  // second end.
  if (isFullExactDate(*birth) && (!death || isFullExactDate(*death))) {
    const auto age = exactAge(calendarDate(*birth), death ? calendarDate(*death) : today);
    if (!age) return std::nullopt;
    return std::to_string(*age);
  }
  // A bound fixes only one side of the date, so not even an approximate age can be drawn from it.
  if (isBoundOnly(*birth) || (death && isBoundOnly(*death))) return std::nullopt;

  const int reference = death ? death->annee : static_cast<int>(today.year());
  // Only the years count here: "vers 1950" with a death in "05/2001" gives 51, worded as
  // approximate.
  const int age = reference - birth->annee;
  if (age < 0) return std::nullopt;
  return i18n::translate("notation.age.environ", {{"age", age}});
}

std::optional<std::string> displayedAge(std::string_view birthDate, std::string_view deathDate,
                                        std::string_view manualAge) {
  return displayedAge(birthDate, deathDate, manualAge, localToday());
}

StackedDateLabels stackedDateLabels(std::string_view birthDate, std::string_view deathDate, bool countsAsDeceased) {
  StackedDateLabels labels;
  labels.naissance = shortDateLabel(birthDate).value_or("");
  if (countsAsDeceased) labels.deces = shortDateLabel(deathDate).value_or("");
  // Approximation is read from the typed texts, not from the finished labels. A death date on a
  // person not counted as deceased leaves deces empty, so it cannot cause stacking.
  labels.empile =
      !labels.naissance.empty() && !labels.deces.empty() && (isApproximate(birthDate) || isApproximate(deathDate));
  return labels;
}

StackedDateLabels stackedDateLabels(const Identity& identity) {
  return stackedDateLabels(textOf(identity.birthDate), textOf(identity.deathDate), countsAsDeceased(identity));
}

}  // namespace geno::doc
