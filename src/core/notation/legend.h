#pragma once

// The notation legend: one fixed table of entries, each a small drawing and a
// text. The help shows all of it; the standalone drawing and the print show
// the entries a genogram uses.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/model.h"
#include "core/notation/drawing.h"

namespace geno::notation {

inline constexpr double kLegendEntryHeight = 26;

struct LegendEntry {
  std::string key;  // "homme" … "inceste"; events as "evt:" + category
  double width = 30;
};

// The 49 entries in display order.
const std::vector<LegendEntry>& legendTable();

// The entry's text in the current language.
std::string legendEntryText(const LegendEntry& entry);
// Its drawing in the w × 26 box; abuse entries refer to their own marker.
std::vector<Element> legendEntryDrawing(const LegendEntry& entry);
// The markers legend drawings refer to ("lg-vph", "lg-vps", "lg-vsx", "lg-neg").
std::vector<Marker> legendMarkers();
// The drawing as a standalone SVG of w × 26, markers included.
std::string legendEntryMarkup(const LegendEntry& entry);

// Keys the genogram uses.
std::set<std::string> usedLegendKeys(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                     bool includeEvents);
// The used entries, in table order.
std::vector<LegendEntry> legendFor(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                   bool includeEvents);

// A text too long for one line cut at the space that leaves the shorter
// longest line, when both lines then fit in `room` at `size`.
std::optional<std::pair<std::string, std::string>> twoLines(std::string_view text, double size, double room);

struct LegendBlock {
  std::vector<Element> elements;  // origin at the block's top left
  double height = 0;
  int columns = 0;
  int rows = 0;
};
LegendBlock legendBlock(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                        double availableWidth, bool includeEvents);

}  // namespace geno::notation
