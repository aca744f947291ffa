#pragma once

// Editing a chronology: the dated life events of a person (metadata
// `timeline`) or of a link (edge data `timeline`). Entries keep the order in
// which they were added. The two couple edges of a union always carry the
// same chronology, so every change made through one is written to both.
//
// Each operation returns the changed document and the coalescing key of its
// undo step, or nothing when the person, link or entry does not exist; the
// dossier view records the step and applies the document.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/iso_time.h"
#include "core/document/model.h"

namespace geno::doc {

struct TimelineOwner {
  enum class Kind { kPerson, kEdge };
  Kind kind = Kind::kPerson;
  std::string id;  // the person node's id or the edge's id
};

struct TimelineEdit {
  Document document;
  // Steps with the same key in a quick burst are undone at once; empty for a
  // step of its own.
  std::string undoKey;
};

// Appends an entry dated today (UTC calendar), described by `evenement.nouveau`
// in the current language; a person's entry is typed "autre".
std::optional<TimelineEdit> addTimelineEvent(const Document& document, const TimelineOwner& owner, TimePoint now);

// Replaces one field ("date", "type" or "description") of the entry at
// `position`. A link's entries have no type. The undo key is
// "n:<person id>:tl:<position>:<field>", or "e:<edge id>:tl:…" for a link.
std::optional<TimelineEdit> updateTimelineEvent(const Document& document, const TimelineOwner& owner,
                                                std::size_t position, std::string_view field, std::string value);

// Removes the entry at `position`.
std::optional<TimelineEdit> deleteTimelineEvent(const Document& document, const TimelineOwner& owner,
                                                std::size_t position);

// The positions of a chronology's entries in the order the editor shows
// them: by date, earliest first; entries whose date is empty or does not read
// come last; ties keep the order of entry. Storage itself is never sorted.
std::vector<std::size_t> chronologyOrder(const std::vector<std::string_view>& dates);

}  // namespace geno::doc
