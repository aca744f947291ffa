/*
 * Turns catalogue JSON into maps sorted by key, then compares two such maps and describes each
 * problem as a line of text. Parsing gives up at the first fault and reports it through the error
 * string, while the comparison carries on to the end, so that one run lists everything it finds.
 * Checks on a single language run once per language with the roles swapped; placeholders are
 * compared once, over the keys both maps hold.
 */
#include "core/i18n/catalogue_rules.h"

#include <nlohmann/json.hpp>

namespace geno::i18n {
namespace {

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view kPluralSuffixes[] = {"_one", "_other"};

// "foyer.compte_one" → "foyer.compte"; nothing for a key without a variant suffix.
std::optional<std::string_view> pluralBase(std::string_view key) {
  for (std::string_view suffix : kPluralSuffixes) {
    // The key must be longer than the suffix, so a key that is just "_one" is not taken for a
    // variant of an empty base.
    if (key.size() > suffix.size() && key.ends_with(suffix)) return key.substr(0, key.size() - suffix.size());
  }
  return std::nullopt;
}

void checkLanguage(std::string_view lang, const FlatCatalogue& own, const FlatCatalogue& other,
                   std::vector<std::string>& problems) {
  for (const auto& [key, text] : own) {
    if (!other.contains(key)) problems.push_back(std::string(lang) + " only: " + key);
    if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos) {
      problems.push_back(std::string(lang) + " " + key + ": the text holds a line break");
    }
    if (text.find("\u00A0") != std::string::npos || text.find("\u202F") != std::string::npos) {
      problems.push_back(std::string(lang) + " " + key + ": the text holds a non-breaking space");
    }
    if (const auto base = pluralBase(key)) {
      for (std::string_view suffix : kPluralSuffixes) {
        const std::string sibling = std::string(*base) + std::string(suffix);
        // The key's own suffix is tried too and is always found, so only the other variant can be
        // reported: "foyer.compte_one" alone gives a missing "foyer.compte_other".
        if (!own.contains(sibling)) problems.push_back(std::string(lang) + " " + key + ": missing variant " + sibling);
      }
      // Tested on the _one variant alone, so that a complete pair reports its bare key once rather
      // than twice.
      if (key.ends_with("_one") && own.contains(*base)) problems.push_back(std::string(lang) + " " + std::string(*base) + ": plural key also present bare");
    }
  }
}

}  // namespace

std::optional<FlatCatalogue> parseCatalogue(std::string_view json, std::string& error) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    error = e.what();  // names the line and column of the fault
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = "the catalogue must be one JSON object of texts";
    return std::nullopt;
  }
  FlatCatalogue out;
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      error = "the value of \"" + key + "\" is not a text";
      return std::nullopt;
    }
    out.emplace(key, value.get<std::string>());
  }
  return out;
}

std::set<std::string> placeholdersOf(std::string_view text) {
  std::set<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    std::size_t end = open + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // In "{n}" open is 0 and end is 2, which gives the name "n". Empty or unclosed braces are
    // passed over, and the search resumes just after the opening brace, so "{{n}" still yields
    // "n".
    if (end > open + 1 && end < text.size() && text[end] == '}') names.emplace(text.substr(open + 1, end - open - 1));
  }
  return names;
}

std::vector<std::string> catalogueProblems(const FlatCatalogue& fr, const FlatCatalogue& en) {
  std::vector<std::string> problems;
  checkLanguage("fr", fr, en, problems);
  checkLanguage("en", en, fr, problems);
  for (const auto& [key, text] : fr) {
    const auto english = en.find(key);
    // A key missing from the English side has already been reported by checkLanguage. Comparing
    // sets lets a translation reorder or repeat its placeholders.
    if (english != en.end() && placeholdersOf(text) != placeholdersOf(english->second)) {
      problems.push_back(key + ": the placeholders differ between fr and en");
    }
  }
  return problems;
}

}  // namespace geno::i18n
