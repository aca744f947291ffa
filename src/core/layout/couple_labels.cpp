#include "core/layout/placement.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/document/graph.h"
#include "core/notation/line_style.h"

namespace geno::layout {

namespace {

constexpr double kHalfPerson = 30;
constexpr double kLabelSize = 11;
constexpr double kLabelBoldWidening = 1.1;  // couple labels are semi-bold
constexpr double kLabelMargin = 6;          // on each side, clear of the symbols
constexpr double kLabelWidest = 320;        // a longer label wraps

}  // namespace

void makeRoomForCoupleLabels(Structure& structure, const std::vector<doc::Node>& nodes,
                             const std::vector<doc::Edge>& edges) {
  std::unordered_map<std::string_view, int> index;
  for (std::size_t i = 0; i < nodes.size(); ++i) index.try_emplace(nodes[i].id, static_cast<int>(i));
  bool any = false;
  std::vector<double> spacing(nodes.size(), kUnionSpacing);
  for (const doc::Edge& edge : edges) {
    // The label is drawn once per union, from the partner entering on its right.
    if (!doc::isCoupleEdge(edge) || edge.targetHandle != doc::handle::kUnionRight) continue;
    const auto u = index.find(edge.target);
    if (u == index.end() || !structure.isUnion[u->second] || structure.parentsByUnion[u->second].size() != 2) continue;
    const std::string label = notation::lineLabelText(edge.data);
    if (label.empty()) continue;
    const double width = notation::renderedTextWidth(label, kLabelSize) * kLabelBoldWidening;
    const double between = 2 * kUnionSpacing - 2 * kHalfPerson;  // the gap between the partners' symbols
    if (width + 2 * kLabelMargin <= between) continue;
    const double needed = std::min(width, kLabelWidest) + 2 * kLabelMargin + 2 * kHalfPerson;
    spacing[u->second] = std::max(spacing[u->second], needed / 2);
    any = true;
  }
  if (any) structure.partnerSpacing = std::move(spacing);
}

}  // namespace geno::layout
