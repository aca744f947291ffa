/*
 * Builds a masked copy of a genogram and leaves the caller's lists untouched. Person numbers and
 * household letters depend on the whole document, so anonymiseGenogram settles both before it
 * rewrites anyone; one pass then masks the persons and another the edges. The person pass reads
 * each original and writes the copy at the same index, so the copied list must keep its order and
 * length until then. The naming helpers share no state.
 */
#include "core/clinical/anonymise.h"

#include <algorithm>

#include "core/base/utf16.h"
#include "core/base/whitespace.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"

namespace geno::clinical {

bool isActiveAnonymity(std::string_view mode) { return mode == anonymity::kInitiales || mode == anonymity::kCodes; }

std::string initialOf(std::string_view name) {
  const std::string_view trimmed = trimWhiteSpace(name);
  if (trimmed.empty()) return {};
  std::size_t end = 0;
  // Moves end past the first character, which may take several bytes: for "élodie" end becomes 2,
  // so the whole "é" is cut out, not half of it.
  decodeUtf8(trimmed, end);
  return i18n::upperCase(trimmed.substr(0, end)) + ".";
}

std::optional<AnonymisedName> anonymisedName(std::string_view firstName, std::string_view lastName,
                                             std::string_view mode, int code) {
  // Tested before the mode, so a person without a name shows no code either, yet still uses up a
  // number in anonymiseGenogram: if the second of three is unnamed, only P1 and P3 appear.
  if (trimWhiteSpace(firstName).empty() && trimWhiteSpace(lastName).empty()) return std::nullopt;
  if (mode == anonymity::kCodes) return AnonymisedName{"P" + std::to_string(code), ""};
  return AnonymisedName{initialOf(firstName), initialOf(lastName)};
}

std::string householdLetters(std::size_t index) {
  std::string letters;
  // Counting from 1 and decrementing before each division leaves no zero digit. For index 27, n
  // goes from 28 to 27, which gives 'B' and a quotient of 1; that drops to 0 and puts 'A' in
  // front: "AB".
  std::size_t n = index + 1;
  while (n > 0) {
    --n;
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  }
  return letters;
}

AnonymisedGenogram anonymiseGenogram(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                     std::string_view mode) {
  AnonymisedGenogram out{nodes, edges, {}};
  if (!isActiveAnonymity(mode)) return out;

  // Codes: the index person first, then the others by id in natural order.
  std::vector<const doc::Node*> persons;
  // The pointers refer to the caller's list, not to out.nodes. They become the keys of codes, so a
  // lookup must use the original node's address.
  for (const doc::Node& node : nodes) {
    if (doc::isPerson(node)) persons.push_back(&node);
  }
  std::stable_sort(persons.begin(), persons.end(), [](const doc::Node* a, const doc::Node* b) {
    if (doc::isPatient(*a) != doc::isPatient(*b)) return doc::isPatient(*a);
    // Numeric comparison puts "p2" before "p10". Ids that compare equal keep their document order,
    // thanks to the stable sort.
    return i18n::compareText(a->id, b->id, {.numeric = true}) < 0;
  });
  std::map<const doc::Node*, int> codes;
  for (std::size_t i = 0; i < persons.size(); ++i) codes[persons[i]] = static_cast<int>(i) + 1;

  std::vector<std::string> keys;
  for (const doc::Node& node : nodes) {
    const std::string key = householdKey(node);
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  // Letters follow collation order, not document order: with two households, "Martin" met before
  // "Dupont" still gets B.
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return i18n::compareText(a, b) < 0; });
  std::map<std::string, std::string> labelOfKey;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::string label = i18n::translate("notation.foyerAnonyme", {{"lettre", householdLetters(k)}});
    labelOfKey[keys[k]] = label;
  }

  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const doc::Node& original = nodes[i];
    if (!doc::isPerson(original)) continue;
    doc::Node& node = out.nodes[i];
    const doc::Identity& identity = doc::identityOf(original);
    if (auto name = anonymisedName(doc::textOf(identity.firstName), doc::textOf(identity.lastName), mode,
                                   codes[&original])) {
      doc::identityFor(node).firstName = name->firstName;
      doc::identityFor(node).lastName = name->lastName;
    }
    // The names are already replaced by now, so persons without metadata are masked too.
    if (!node.data.metadata) continue;
    doc::PersonMetadata& metadata = *node.data.metadata;
    const std::string key = householdKey(original);
    if (!key.empty()) {
      metadata.household = labelOfKey[key];
      // Labels that differ only in outer white space share a key; try_emplace keeps the text of
      // the first such member in document order.
      out.households.try_emplace(labelOfKey[key], doc::textOf(doc::metadataOf(original).household));
    }
    if (metadata.clinicalNotes) metadata.clinicalNotes = std::string();
    if (metadata.timeline) {
      for (doc::PersonEvent& event : *metadata.timeline) {
        if (event.description) event.description = std::string();
      }
    }
  }

  for (doc::Edge& edge : out.edges) {
    doc::EdgeData& data = edge.data;
    const bool identifying = !doc::textOf(data.eventLabel).empty() || !doc::textOf(data.clinicalNotes).empty() ||
                             (data.timeline && !data.timeline->empty());
    if (!identifying) continue;
    if (data.eventLabel) data.eventLabel = std::string();
    if (data.clinicalNotes) data.clinicalNotes = std::string();
    if (data.timeline) {
      for (doc::EdgeEvent& event : *data.timeline) {
        if (event.description) event.description = std::string();
      }
    }
  }
  return out;
}

}  // namespace geno::clinical
