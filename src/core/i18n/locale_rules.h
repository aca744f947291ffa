#pragma once

// The language-dependent rules the catalogue texts rely on, and the few
// Unicode case and normalisation rules the core needs. The desktop takes
// them from ICU (locale_rules.cpp); the browser module from the browser's
// own Intl and String functions (locale_rules_intl.cpp), so that it carries
// no copy of ICU's data. The pseudo-language follows French throughout.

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

// Language-independent (root locale) case mappings of UTF-8 text.
std::string lowerCase(std::string_view utf8);
std::string upperCase(std::string_view utf8);
// Simple (one code point to one) case folding.
char32_t simpleCaseFold(char32_t codePoint);
// Canonical decomposition (NFD) of UTF-8 text.
std::string canonicalDecomposition(std::string_view utf8);

}  // namespace geno::i18n
