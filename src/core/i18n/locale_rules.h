#pragma once

// The language-dependent rules the catalogue texts rely on, from the Unicode
// CLDR data shipped with ICU. The pseudo-language follows French throughout.

#include <string>
#include <string_view>

namespace geno::i18n {

// CLDR cardinal plural category of a number: "one", "many", "other" …
std::string pluralCategory(std::string_view language, double n);

struct CompareOptions {
  bool numeric = false;  // digit runs compare by value: "P2" before "P10"
};

// Collation order of two texts in the current language: negative, zero or
// positive. Base letters first, then accents, then case.
int compareText(std::string_view a, std::string_view b, CompareOptions options = {});
int compareText(std::string_view language, std::string_view a, std::string_view b, CompareOptions options);

// "05 mars 2026" / "March 05, 2026": two-digit day, full month, four-digit
// year, in the order and punctuation of the language's date pattern.
std::string longDate(std::string_view language, int year, unsigned month, unsigned day);
// Today's local date in the current language.
std::string longDateToday();

}  // namespace geno::i18n
