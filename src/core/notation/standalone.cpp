/*
 * Assembles a whole genogram into one drawing framed to its content, and writes it as SVG.
 * standaloneDrawing draws the lines first, because their lowest point can enlarge the frame, then
 * fixes the width and stacks the legend and the wrapped mention below, each adding to the height.
 * standaloneSvg turns the result into a document, or into bare elements when only the skeleton is
 * asked for. The name of the image file is worked out separately, from the patient or the
 * anonymity mode.
 */
#include "core/notation/standalone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/base/whitespace.h"
#include "core/clinical/anonymise.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/notation/canvas_pieces.h"
#include "core/notation/legend.h"
#include "core/notation/line_routes.h"
#include "core/notation/line_style.h"
#include "core/notation/person_symbol.h"
#include "core/notation/svg_writer.h"

namespace geno::notation {
namespace {

constexpr double kMargin = 24;
constexpr double kMentionLine = 14;
constexpr double kMentionSize = 11;
constexpr double kLargestSize = std::numeric_limits<double>::max();

// Starts inside out, so the first finite box sets all four sides; minX > maxX therefore means that
// nothing was added.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  // A position a file set beyond what a double holds cannot be framed; it is
  // left out of the frame (the writers draw it at the origin).
  void add(double x, double y, double w, double h) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x + w);
    maxY = std::max(maxY, y + h);
  }
};

}  // namespace

std::string imageFileName(const std::vector<doc::Node>& nodes, std::string_view anonymityMode,
                          std::string_view utcDate) {
  std::string name;
  // Under active anonymity the nodes are not even searched, so no name can reach the file name.
  if (clinical::isActiveAnonymity(anonymityMode)) {
    name = "anonyme";
  } else {
    const auto patient = std::find_if(nodes.begin(), nodes.end(), [](const doc::Node& n) {
      return doc::isPerson(n) && doc::isPatient(n);
    });
    if (patient != nodes.end()) {
      const doc::Identity& identity = doc::identityOf(*patient);
      name = doc::textOf(identity.firstName) + "-" + doc::textOf(identity.lastName);
      if (name.starts_with('-')) name.erase(0, 1);
      if (name.ends_with('-')) name.pop_back();
    }
    if (name.empty()) name = "sans-nom";
    for (char& c : name) {
      // Replaces control characters and those that file systems reserve. Without the unsigned
      // cast, the bytes of accented UTF-8 letters could be negative and would be replaced too.
      if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
  }
  return "genogramme-" + name + "-" + std::string(utcDate) + ".png";
}

std::vector<std::string> wrapMention(const std::string& mention, double width) {
  std::vector<std::string> lines;
  std::string current;
  std::string word;
  // The estimate is raised by a quarter to leave room for wider fonts: a width of 300 takes 40
  // units at 5.99 each.
  const auto fits = [&](const std::string& text) { return estimatedTextWidth(text, kMentionSize) * 1.25 <= width; };
  const auto flushWord = [&] {
    if (word.empty()) return;
    const std::string candidate = current.empty() ? word : current + " " + word;
    // A word too long for the width still gets a line of its own, uncut, since an empty line
    // accepts anything.
    if (!current.empty() && !fits(candidate)) {
      lines.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    word.clear();
  };
  for (char c : mention) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      flushWord();
    } else {
      word += c;
    }
  }
  // The last word has no space after it to trigger the flush.
  flushWord();
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::optional<Drawing> standaloneDrawing(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                         const StandaloneOptions& options) {
  std::vector<const doc::Node*> persons;
  for (const doc::Node& node : nodes) {
    if (doc::isPerson(node)) persons.push_back(&node);
  }
  if (persons.empty()) return std::nullopt;

  // Both the lines and the legend work from these marked edges, so the legend describes what is
  // drawn.
  const std::vector<doc::Edge> marked = layout::withDisplayMarks(nodes, edges);
  const std::vector<clinical::HouseholdFrame> frames = clinical::householdFrames(nodes);

  Group lines;
  Group decorations;
  const std::optional<double> lowestLine = LineDrawing(nodes, marked).draw(lines, decorations);

  Drawing drawing;
  drawing.fontFamily = std::string(kFontFamily);
  // Leaves before any framing: the skeleton has no markers, no decorations and a size left unset.
  if (options.squeletteSeul) {
    drawing.elements.push_back(element(std::move(lines)));
    return drawing;
  }

  Bounds bounds;
  const double personHeight = options.evenements ? 98 : 80;
  // The box runs from 16 above the symbol, for stacked dates, to 64 below its top, or 82 with
  // events. The name's baseline at 74 falls in the margin, and so do its sides: 108 centred on 30
  // spans −24 to 84, just the margin of 24 each way.
  for (const doc::Node* person : persons) bounds.add(person->position.x, person->position.y - 16, 60, personHeight);
  for (const clinical::HouseholdFrame& frame : frames)
    bounds.add(frame.position.x, frame.position.y, frame.size.width, frame.size.height);
  // Only the bottom edge follows the lines, and only if some box was framed.
  if (lowestLine && std::isfinite(*lowestLine) && bounds.minX <= bounds.maxX && *lowestLine > bounds.maxY) bounds.maxY = *lowestLine;
  // With no finite position the infinities would spoil the arithmetic below; a zero frame gives 48
  // × 48, the margins alone.
  if (bounds.minX > bounds.maxX) bounds = {0, 0, 0, 0};
  drawing.left = bounds.minX - kMargin;
  drawing.top = bounds.minY - kMargin;
  // Positions at both ends of the doubles span more than a double: the size
  // stays the largest finite one, so that every size computed from it (the
  // legend's columns, an image's pixels) is a number and is refused as too big
  // where it must be.
  const double width = std::min(std::round(bounds.maxX - bounds.minX + 2 * kMargin), kLargestSize);
  const double height = std::min(std::round(bounds.maxY - bounds.minY + 2 * kMargin), kLargestSize);

  drawing.markers.push_back(abuseArrowMarker());
  // Frames lie at the back; persons come after the lines, so their white shapes hide the line
  // ends, and decorations go over both.
  for (const clinical::HouseholdFrame& frame : frames) drawing.elements.push_back(frameElement(frame));
  drawing.elements.push_back(element(std::move(lines)));
  for (const doc::Node* person : persons)
    drawing.elements.push_back(element(personDrawing(*person, {.evenements = options.evenements})));
  drawing.elements.push_back(element(std::move(decorations)));

  double total = height;
  if (options.legende) {
    LegendBlock legend = legendBlock(nodes, marked, width - 2 * kMargin, options.evenements);
    if (legend.height > 0) {
      Group block;
      block.translate = {drawing.left + kMargin, drawing.top + height + 8};
      block.children = std::move(legend.elements);
      drawing.elements.push_back(element(std::move(block)));
      for (const Marker& m : legendMarkers()) drawing.markers.push_back(m);
      // Of the 20 added, 8 separate the legend from the plan and 12 remain beneath it.
      total = std::min(total + legend.height + 20, kLargestSize);
    }
  }
  if (!options.mention.empty()) {
    const std::vector<std::string> mentionLines = wrapMention(options.mention, width - 2 * kMargin);
    if (!mentionLines.empty()) {
      total = std::min(total + static_cast<double>(mentionLines.size()) * kMentionLine + 4, kLargestSize);
      // Counts back from the new bottom so that the last baseline sits 6 above it. With a total of
      // 500, two lines raise it to 532 and stand at 512 and 526 below the top.
      double y = drawing.top + total - 6 - kMentionLine * static_cast<double>(mentionLines.size() - 1);
      for (const std::string& text : mentionLines) {
        Text t;
        t.at = {drawing.left + kMargin, y};
        t.text = text;
        t.size = kMentionSize;
        t.italic = true;
        t.fill = std::string(colour::kGrey);
        drawing.elements.push_back(element(std::move(t)));
        y += kMentionLine;
      }
    }
  }
  drawing.width = width;
  drawing.height = total;
  return drawing;
}

std::optional<StandaloneResult> standaloneSvg(const std::vector<doc::Node>& nodes,
                                              const std::vector<doc::Edge>& edges, const StandaloneOptions& options) {
  const std::optional<Drawing> drawing = standaloneDrawing(nodes, edges, options);
  if (!drawing) return std::nullopt;
  // The skeleton is a fragment without a document around it, so its size is reported as 0 × 0.
  if (options.squeletteSeul) return StandaloneResult{svgElements(drawing->elements), 0, 0};
  return StandaloneResult{svgDocument(*drawing), drawing->width, drawing->height};
}

}  // namespace geno::notation
