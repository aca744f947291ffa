/*
 * Finds persons by display name with one pass over the nodes. The query and each label tried go
 * through the same folding, so the substring test compares like with like.
 */
#include "core/clinical/search.h"

#include "core/base/whitespace.h"
#include "core/document/graph.h"
#include "core/i18n/accents.h"
#include "core/i18n/locale_rules.h"

namespace geno::clinical {

std::string foldForSearch(std::string_view text) {
  // The root locale: the same folding whatever the interface language.
  return i18n::lowerCase(i18n::withoutAccents(text));
}

std::vector<SearchResult> searchPersons(const std::vector<doc::Node>& nodes, std::string_view query,
                                        std::size_t limit) {
  std::vector<SearchResult> results;
  const std::string folded = foldForSearch(trimWhiteSpace(query));
  // An empty needle would be found in every label, so a blank query has to stop here.
  if (folded.empty()) return results;
  for (const doc::Node& node : nodes) {
    // Checked before a node is looked at, so a limit of 0 gives no results.
    if (results.size() >= limit) break;
    if (!doc::isPerson(node)) continue;
    std::string label = doc::personDisplayName(node);
    if (foldForSearch(label).find(folded) != std::string::npos) results.push_back({node.id, std::move(label)});
  }
  return results;
}

}  // namespace geno::clinical
