#pragma once

// Finding a person by name, whatever the accents and the case: the quickest
// way to reach someone in a large genogram.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/model.h"

namespace geno::clinical {

// The text decomposed (NFD), without the combining marks U+0300–U+036F,
// lower-cased: "Hélène" → "helene".
std::string foldForSearch(std::string_view text);

struct SearchResult {
  std::string id;
  std::string label;  // first and last name, or "Sans nom"
  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

inline constexpr std::size_t kSearchResultLimit = 8;

// The first persons, in node order, whose folded label contains the folded,
// trimmed query; none for a blank query.
std::vector<SearchResult> searchPersons(const std::vector<doc::Node>& nodes, std::string_view query,
                                        std::size_t limit = kSearchResultLimit);

}  // namespace geno::clinical
