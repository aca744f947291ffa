#include "core/clinical/search.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/base/whitespace.h"
#include "core/document/graph.h"
#include "core/i18n/accents.h"

namespace geno::clinical {

std::string foldForSearch(std::string_view text) {
  const std::string bare = i18n::withoutAccents(text);
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(bare.data(), static_cast<int32_t>(bare.size())));
  // The root locale: the same folding whatever the interface language.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::vector<SearchResult> searchPersons(const std::vector<doc::Node>& nodes, std::string_view query,
                                        std::size_t limit) {
  std::vector<SearchResult> results;
  const std::string folded = foldForSearch(trimWhiteSpace(query));
  if (folded.empty()) return results;
  for (const doc::Node& node : nodes) {
    if (results.size() >= limit) break;
    if (!doc::isPerson(node)) continue;
    std::string label = doc::personDisplayName(node);
    if (foldForSearch(label).find(folded) != std::string::npos) results.push_back({node.id, std::move(label)});
  }
  return results;
}

}  // namespace geno::clinical
