#pragma once

// The rules a pair of message catalogues must satisfy. They run when the
// catalogues are compiled in (a broken catalogue fails the build) and again in
// the tests, so a mistake never reaches a user's desk.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace geno::i18n {

using FlatCatalogue = std::map<std::string, std::string, std::less<>>;

// Reads a catalogue file: one JSON object whose members are all texts.
// On failure `error` says what is wrong and where.
std::optional<FlatCatalogue> parseCatalogue(std::string_view json, std::string& error);

// The names of the {placeholders} of a text (letters, digits, underscore).
std::set<std::string> placeholdersOf(std::string_view text);

// Everything that is wrong with the French and English catalogues taken
// together: keys in one language only, placeholders that differ, plural keys
// missing a variant or also present bare, texts with line breaks or
// non-breaking spaces. Empty when both are sound.
std::vector<std::string> catalogueProblems(const FlatCatalogue& fr, const FlatCatalogue& en);

}  // namespace geno::i18n
