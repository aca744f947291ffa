#pragma once

// Households: the persons who live under one roof. A household is not a node
// of the genogram but the label in each member's metadata; the canvas frames
// the members of each label, and the household panel renames, empties or
// dissolves it. All grouping and comparison goes through the key: the label
// with its surrounding white space removed, empty meaning no household.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/document/model.h"

namespace geno::clinical {

// The person's household key; empty for none (and for any node that is not a
// person).
std::string householdKey(const doc::Node& node);

// The distinct keys of the document, in collation order of the current
// language: the person inspector's suggestions.
std::vector<std::string> householdLabelsInUse(const std::vector<doc::Node>& nodes);

// The persons of a household, in document order.
std::vector<const doc::Node*> householdMembers(const std::vector<doc::Node>& nodes, std::string_view key);

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A person's size before the canvas has measured it.
inline constexpr Size kUnmeasuredPersonSize{80, 95};
inline constexpr double kFrameMargin = 30;

// Sizes the canvas measured, by person id.
using MeasuredSizes = std::unordered_map<std::string, Size>;

// A frame drawn around one household, for display only (never stored).
struct HouseholdFrame {
  std::string id;     // "foyer:" + key
  std::string label;  // the key
  doc::Position position;
  Size size;
  friend bool operator==(const HouseholdFrame&, const HouseholdFrame&) = default;
};

inline constexpr std::string_view kFrameIdPrefix = "foyer:";
inline constexpr std::string_view kFrameType = "household";

// One frame per key, in order of the key's first appearance among the
// persons: the members' boxes, widened by the margin on every side.
std::vector<HouseholdFrame> householdFrames(const std::vector<doc::Node>& nodes, const MeasuredSizes& measured = {});

// The undo coalescing key of renaming: a burst of typing in the name field is
// one step.
std::string renameCoalescingKey(std::string_view oldKey);

struct HouseholdRename {
  std::vector<doc::Node> nodes;
  std::optional<std::string> selected;  // the new key; none (panel closed) when the new text is blank
};

// Every person whose key is the old key gets the new text as typed. Naming a
// household like another one merges them. An empty old key names no
// household: nothing changes.
HouseholdRename renameHousehold(const std::vector<doc::Node>& nodes, std::string_view oldKey, std::string_view newText);

// The person leaves its household.
std::vector<doc::Node> removeFromHousehold(const std::vector<doc::Node>& nodes, std::string_view personId);

// Every member leaves the household; no person is removed.
std::vector<doc::Node> dissolveHousehold(const std::vector<doc::Node>& nodes, std::string_view key);

}  // namespace geno::clinical
