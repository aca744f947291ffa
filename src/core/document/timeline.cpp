/*
 * Changes a chronology by copying the document, running a callback on a copy of the owner's
 * entries, and storing the list only if the callback accepts. The three public edits supply one
 * callback for a person's entries and one for a link's; a shared helper finds the owner and writes
 * the result. The input document stays untouched, so a refused edit needs no rollback. Sorting by
 * date is separate and yields positions in the list it was given.
 */
#include "core/document/timeline.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "core/document/dates.h"

#include "core/document/graph.h"
#include "core/i18n/messages.h"

namespace geno::doc {
namespace {

// The document with the owner's chronology changed by `change`; nothing when
// the owner is missing or `change` refuses (an entry that does not exist).
std::optional<Document> editTimeline(const Document& document, const TimelineOwner& owner,
                                     const std::function<bool(std::vector<PersonEvent>&)>& changePerson,
                                     const std::function<bool(std::vector<EdgeEvent>&)>& changeEdge) {
  Document out = document;
  if (owner.kind == TimelineOwner::Kind::kPerson) {
    for (Node& node : out.nodes) {
      // A node with the right id that is not a person is passed over, so the edit ends with no
      // result.
      if (node.id != owner.id || !isPerson(node)) continue;
      auto& timeline = metadataFor(node).timeline;
      // An absent chronology is edited as an empty list. Adding therefore creates it, while
      // updating or deleting refuses, since position 0 is already out of range.
      std::vector<PersonEvent> entries = timeline.value_or(std::vector<PersonEvent>{});
      if (!changePerson(entries)) return std::nullopt;
      timeline = std::move(entries);
      return out;
    }
    return std::nullopt;
  }
  const Edge* edge = findEdge(document.edges, owner.id);
  if (!edge) return std::nullopt;
  // Only the addressed edge's entries are read; the partner edge receives this whole list in place
  // of whatever it held.
  std::vector<EdgeEvent> entries = edge->data.timeline.value_or(std::vector<EdgeEvent>{});
  if (!changeEdge(entries)) return std::nullopt;
  // A couple's chronology lives on both its couple edges.
  const Edge* partner = isCoupleEdge(*edge) ? partnerEdge(document.edges, *edge) : nullptr;
  for (const Edge* written : {edge, partner}) {
    // The pointers refer to the input's edges, and the copy has the same order, so the distance
    // from the start is the index in both. For the third edge it is 2, and out.edges[2] is
    // written.
    if (written) out.edges[static_cast<std::size_t>(written - document.edges.data())].data.timeline = entries;
  }
  return out;
}

// Repeated changes to one field of one entry share a key; another field or position gives a
// different one.
std::string undoKey(const TimelineOwner& owner, std::size_t position, std::string_view field) {
  return (owner.kind == TimelineOwner::Kind::kPerson ? "n:" : "e:") + owner.id + ":tl:" + std::to_string(position) +
         ":" + std::string(field);
}

}  // namespace

// Both callbacks accept, so a missing owner is what yields nothing. The description is stored as
// translated text and does not follow a later change of language.
std::optional<TimelineEdit> addTimelineEvent(const Document& document, const TimelineOwner& owner, TimePoint now) {
  const std::string date = utcDate(now);
  const std::string description = i18n::translate("evenement.nouveau");
  auto changed = editTimeline(
      document, owner,
      [&](std::vector<PersonEvent>& entries) {
        PersonEvent entry;
        entry.date = date;
        entry.description = description;
        entry.type = std::string(event_type::kAutre);
        entries.push_back(std::move(entry));
        return true;
      },
      [&](std::vector<EdgeEvent>& entries) {
        EdgeEvent entry;
        entry.date = date;
        entry.description = description;
        entries.push_back(std::move(entry));
        return true;
      });
  if (!changed) return std::nullopt;
  return TimelineEdit{std::move(*changed), {}};
}

std::optional<TimelineEdit> updateTimelineEvent(const Document& document, const TimelineOwner& owner,
                                                std::size_t position, std::string_view field, std::string value) {
  auto changed = editTimeline(
      document, owner,
      [&](std::vector<PersonEvent>& entries) {
        if (position >= entries.size()) return false;
        PersonEvent& entry = entries[position];
        if (field == "date") {
          entry.date = value;
        } else if (field == "type") {
          entry.type = value;
        } else if (field == "description") {
          entry.description = value;
        } else {
          return false;
        }
        return true;
      },
      [&](std::vector<EdgeEvent>& entries) {
        if (position >= entries.size()) return false;
        EdgeEvent& entry = entries[position];
        if (field == "date") {
          entry.date = value;
        } else if (field == "description") {
          entry.description = value;
        } else {
          // "type" ends here for a link and refuses the edit, as does an unknown field name.
          return false;
        }
        return true;
      });
  if (!changed) return std::nullopt;
  return TimelineEdit{std::move(*changed), undoKey(owner, position, field)};
}

std::optional<TimelineEdit> deleteTimelineEvent(const Document& document, const TimelineOwner& owner,
                                                std::size_t position) {
  const auto removeAt = [position](auto& entries) {
    // The check must come first, because erasing at or past the end is undefined. Later entries
    // move down by one: removing position 1 of four turns 2 and 3 into 1 and 2, so positions taken
    // earlier no longer fit.
    if (position >= entries.size()) return false;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
  };
  auto changed = editTimeline(
      document, owner, [&](std::vector<PersonEvent>& entries) { return removeAt(entries); },
      [&](std::vector<EdgeEvent>& entries) { return removeAt(entries); });
  if (!changed) return std::nullopt;
  return TimelineEdit{std::move(*changed), {}};
}

std::vector<std::size_t> chronologyOrder(const std::vector<std::string_view>& dates) {
  std::vector<std::optional<int>> keys;
  keys.reserve(dates.size());
  for (std::string_view date : dates) keys.push_back(dateSortKey(date));
  std::vector<std::size_t> order(dates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Two undated entries compare false both ways, which makes them equal, and the stable sort keeps
  // their order. For "1990", "" and "1985" the result is 2, 0, 1.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (!keys[b]) return keys[a].has_value();
    return keys[a] && *keys[a] < *keys[b];
  });
  return order;
}

}  // namespace geno::doc
