/*
 * Works out households from the persons' metadata on each call and keeps no table of them.
 * householdKey is the single reading of a label, and listing, framing and renaming all compare its
 * result. The editing functions go through withHousehold and return a changed copy of the list, so
 * the caller must take over the returned nodes for an edit to count.
 */
#include "core/clinical/households.h"

#include <algorithm>
#include <unordered_set>

#include "core/base/whitespace.h"
#include "core/i18n/locale_rules.h"

namespace geno::clinical {
namespace {

// Copies the list, giving every person the predicate picks the household text.
template <typename Pick>
std::vector<doc::Node> withHousehold(const std::vector<doc::Node>& nodes, Pick pick, std::string_view text) {
  std::vector<doc::Node> out = nodes;
  for (doc::Node& node : out) {
    // pick is asked about persons only, so an id belonging to another kind of node changes
    // nothing.
    if (doc::isPerson(node) && pick(node)) doc::metadataFor(node).household = std::string(text);
  }
  return out;
}

}  // namespace

std::string householdKey(const doc::Node& node) {
  if (!doc::isPerson(node)) return {};
  return std::string(trimWhiteSpace(doc::textOf(doc::metadataOf(node).household)));
}

std::vector<std::string> householdLabelsInUse(const std::vector<doc::Node>& nodes) {
  std::vector<std::string> labels;
  std::unordered_set<std::string> seen;
  for (const doc::Node& node : nodes) {
    std::string key = householdKey(node);
    // insert copies the key and must come first, since the move into labels gives the string away.
    if (!key.empty() && seen.insert(key).second) labels.push_back(std::move(key));
  }
  std::sort(labels.begin(), labels.end(),
            [](const std::string& a, const std::string& b) { return i18n::compareText(a, b) < 0; });
  return labels;
}

std::vector<const doc::Node*> householdMembers(const std::vector<doc::Node>& nodes, std::string_view key) {
  std::vector<const doc::Node*> members;
  // Without this test an empty key would match every node that has no household, even those that
  // are not persons.
  if (key.empty()) return members;
  for (const doc::Node& node : nodes) {
    if (householdKey(node) == key) members.push_back(&node);
  }
  return members;
}

std::vector<HouseholdFrame> householdFrames(const std::vector<doc::Node>& nodes, const MeasuredSizes& measured) {
  struct Box {
    double left, top, right, bottom;
  };
  // The map has no dependable iteration order, so the keys' first appearances are recorded
  // separately.
  std::vector<std::string> order;
  std::unordered_map<std::string, Box> boxes;
  for (const doc::Node& node : nodes) {
    const std::string key = householdKey(node);
    if (key.empty()) continue;
    const auto size = measured.find(node.id);
    const Size s = size == measured.end() ? kUnmeasuredPersonSize : size->second;
    // The position is the top left corner. An unmeasured person at (100, 50) spans 100 to 180 and
    // 50 to 145; alone in a household, it gets a frame at (70, 20) measuring 140 by 155.
    const Box box{node.position.x, node.position.y, node.position.x + s.width, node.position.y + s.height};
    // emplace leaves an existing box as it is and returns it, to be widened below.
    auto [it, inserted] = boxes.emplace(key, box);
    if (inserted) {
      order.push_back(key);
      continue;
    }
    Box& b = it->second;
    b = {std::min(b.left, box.left), std::min(b.top, box.top), std::max(b.right, box.right),
         std::max(b.bottom, box.bottom)};
  }
  std::vector<HouseholdFrame> frames;
  for (const std::string& key : order) {
    const Box& b = boxes.at(key);
    frames.push_back({std::string(kFrameIdPrefix) + key,
                      key,
                      {b.left - kFrameMargin, b.top - kFrameMargin},
                      {b.right - b.left + 2 * kFrameMargin, b.bottom - b.top + 2 * kFrameMargin}});
  }
  return frames;
}

std::string renameCoalescingKey(std::string_view oldKey) { return "household:rename:" + std::string(oldKey); }

HouseholdRename renameHousehold(const std::vector<doc::Node>& nodes, std::string_view oldKey,
                                std::string_view newText) {
  // The selection holds the trimmed key while the members get the text as typed. Typing " Martin "
  // selects "Martin", which is also what householdKey then reads from them.
  const std::string newKey(trimWhiteSpace(newText));
  HouseholdRename out{nodes, newKey.empty() ? std::nullopt : std::optional<std::string>(newKey)};
  // An empty old key would match every person without a household and move them all into the new
  // one.
  if (oldKey.empty()) return out;
  // Blank new text is written as well; it reads back as an empty key, so the household ceases to
  // exist.
  out.nodes = withHousehold(
      nodes, [oldKey](const doc::Node& node) { return householdKey(node) == oldKey; }, newText);
  return out;
}

std::vector<doc::Node> removeFromHousehold(const std::vector<doc::Node>& nodes, std::string_view personId) {
  return withHousehold(
      nodes, [personId](const doc::Node& node) { return node.id == personId; }, "");
}

std::vector<doc::Node> dissolveHousehold(const std::vector<doc::Node>& nodes, std::string_view key) {
  // As in renameHousehold, an empty key would pick the persons who have no household and write to
  // their metadata for nothing.
  if (key.empty()) return nodes;
  return withHousehold(
      nodes, [key](const doc::Node& node) { return householdKey(node) == key; }, "");
}

}  // namespace geno::clinical
