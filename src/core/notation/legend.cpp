/*
 * Gathers the notation keys a genogram uses, picks the matching entries from a fixed table and
 * lays them out in columns of small drawings with texts. The key string ties the steps together:
 * usedLegendKeys collects keys, legendFor filters legendTable by them, and drawingOf and
 * legendEntryText turn an entry's key into its picture and words. A key must therefore be spelled
 * alike in all of these. A LegendBlock carries no markers, so the drawing that takes in its
 * elements also has to define those of legendMarkers. legendEntryMarkup is a separate way out,
 * which wraps a single entry as its own SVG.
 */
#include "core/notation/legend.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/notation/line_style.h"
#include "core/notation/person_symbol.h"
#include "core/notation/svg_writer.h"

namespace geno::notation {
namespace {

// What follows the prefix is the event category. legendTable and usedLegendKeys add the prefix;
// drawingOf and legendEntryText cut it off again.
constexpr std::string_view kEventPrefix = "evt:";
constexpr double kColumnWidth = 250;
constexpr double kRowHeight = 30;
// Leaves room for the title above the entries. It is counted once in the block's height: two rows
// take 26 + 2 * 30 = 86.
constexpr double kFirstRow = 26;
// The room kept clear between a column's text and the next column.
constexpr double kColumnGap = 8;
constexpr double kTextSize = 12;
// A text too long for one line of its column goes on two smaller lines.
constexpr double kTwoLineSize = 10.5;
// The two baselines lie 12 apart around the single-line baseline of 17, and inside the row height
// of 30, so a two-line entry stays clear of the next row's text.
constexpr double kTwoLineBaselines[] = {11.5, 23.5};

std::string ink() { return std::string(colour::kInk); }

Stroke inkStroke(double width) { return stroke(ink(), width); }

// The default span from 2 to 32 leaves a margin of 2 at both ends of an entry 34 wide.
Element hline(double y, std::string colour, double width, std::vector<double> dash = {}, double x0 = 2,
              double x1 = 32) {
  return element(line({x0, y}, {x1, y}, stroke(std::move(colour), width, std::move(dash))));
}

// Its centre is (14, 13), the same as that of circle(), so the two can be laid over each other, as
// for "historique-genre".
Element square() { return element(Rect{4, 3, 20, 20, 0, inkStroke(2.2), {}, 1}); }
Element circle(double r, double width) { return element(Circle{{14, 13}, r, inkStroke(width), {}}); }

// Swings 8 to either side of the middle line at 13, and so reaches past the straight lines at 9 to
// 17 that it is drawn over.
std::vector<Point> zigzag39() { return {{2, 13}, {7, 5}, {12, 21}, {17, 5}, {22, 21}, {27, 5}, {32, 13}}; }

// The gap from 14.5 to 19.5 is centred on 17, the middle of an entry 34 wide, with an upright bar
// closing each broken end.
std::vector<Element> cutDrawing(const std::string& c) {
  return {hline(13, c, 2, {}, 2, 14.5), hline(13, c, 2, {}, 19.5, 32),
          element(line({14.5, 8.5}, {14.5, 17.5}, stroke(c, 2))),
          element(line({19.5, 8.5}, {19.5, 17.5}, stroke(c, 2)))};
}

// The marker must be one of the ids in legendMarkers, since the path refers to it by name and does
// not carry the arrowhead itself.
Element arrowed(Path path, const char* marker) {
  path.markerEnd = marker;
  return element(std::move(path));
}

// Elements are painted in list order, later ones on top. A key that matches no branch gives an
// empty list rather than an error, so a new table entry needs its branch here to show a picture.
std::vector<Element> drawingOf(std::string_view key) {
  const std::string red(colour::kRed);
  const std::string abuse(colour::kAbuse);
  const std::string green(colour::kGreen);
  const std::string grey(colour::kGrey);
  if (key.starts_with(kEventPrefix)) {
    const std::string_view category = key.substr(kEventPrefix.size());
    Text letter;
    letter.at = {14, 18};
    // The letter is a message of its own, looked up on each call, so it follows the current
    // language.
    letter.text = i18n::translate("notation.evt." + std::string(category) + ".lettre");
    letter.size = 13;
    letter.weight = 700;
    letter.anchor = Anchor::Middle;
    letter.fill = std::string(colour::kWhite);
    return {element(Rect{4, 3, 20, 20, 5.5, {}, std::string(eventColour(category)), 1}), element(std::move(letter))};
  }
  if (key == "homme") return {square()};
  if (key == "femme") return {circle(10, 2.2)};
  if (key == "indetermine") return {element(polygon({{14, 2}, {25, 13}, {14, 24}, {3, 13}}, inkStroke(2.2), {}))};
  if (key == "non-binaire") {
    Path dome;
    // Starts at the left end of the diameter. Closing the path draws the left wall from (4, 23)
    // back up to (4, 13), so there is no step for it.
    dome.steps = {moveTo({4, 13}), arcAbout({14, 13}, 10, 180, -180), lineTo({24, 23}), lineTo({4, 23})};
    dome.closed = true;
    dome.stroke = inkStroke(2.2);
    return {element(std::move(dome))};
  }
  if (key == "historique-genre") return {square(), circle(5, 2)};
  if (key == "patient") return {circle(12, 1.5), circle(8, 2.2)};
  if (key == "deces")
    return {circle(10, 2.2), element(line({6, 5}, {22, 21}, inkStroke(2.2))),
            element(line({22, 5}, {6, 21}, inkStroke(2.2)))};
  if (key == "grossesse") return {element(polygon({{14, 4}, {24, 22}, {4, 22}}, inkStroke(2), {}))};
  if (key == "fausse-couche") return {element(Circle{{14, 13}, 5, {}, ink()})};
  if (key == "ivg")
    return {element(line({8, 7}, {20, 19}, inkStroke(2.6))), element(line({20, 7}, {8, 19}, inkStroke(2.6)))};
  if (key == "mort-ne")
    return {element(Rect{8, 7, 12, 12, 0, inkStroke(2), {}, 1}), element(line({10, 9}, {18, 17}, inkStroke(1.6))),
            element(line({18, 9}, {10, 17}, inkStroke(1.6)))};
  // In this and the next two branches a half-transparent fill covers one half of the symbol: the
  // lower, right and left half in turn. The square comes last so that its outline is not tinted by
  // the fill.
  if (key == "addiction") return {element(Rect{4, 13, 20, 10, 0, {}, "#b45309", 0.5}), square()};
  if (key == "illnessPhysical") return {element(Rect{14, 3, 10, 20, 0, {}, "#dc2626", 0.5}), square()};
  if (key == "illnessMental") return {element(Rect{4, 3, 10, 20, 0, {}, "#6d28d9", 0.5}), square()};
  if (key == "recovery") return {square(), element(polygon({{14, 12}, {9, 22}, {19, 22}}, {}, "#047857"))};
  if (key == "union-filiation") return {hline(13, ink(), 2)};
  if (key == "union-libre") return {hline(13, ink(), 2, {5, 4})};
  if (key == "fiancailles") return {hline(13, ink(), 2, {2, 3})};
  if (key == "separation") return {hline(13, ink(), 2), element(line({15, 6}, {21, 20}, inkStroke(2)))};
  if (key == "divorce")
    return {hline(13, ink(), 2), element(line({13, 6}, {19, 20}, inkStroke(2))),
            element(line({17, 6}, {23, 20}, inkStroke(2)))};
  if (key == "adoption") return {hline(13, ink(), 2, {7, 4})};
  if (key == "placement") return {hline(13, ink(), 2, {2, 4})};
  if (key == "jumeaux") return {element(polyline({{4, 22}, {17, 5}, {30, 22}}, inkStroke(2)))};
  if (key == "jumeaux-mono")
    return {element(polyline({{4, 22}, {17, 5}, {30, 22}}, inkStroke(2))),
            element(line({10, 13.5}, {24, 13.5}, inkStroke(2)))};
  if (key == "foyer")
    return {element(Rect{2, 4, 30, 18, 6, stroke(std::string(colour::kTeal), 2, {6, 5}), {}, 1})};
  if (key == "proche") return {hline(11, green, 2), hline(15, green, 2)};
  if (key == "fusionnelle") return {hline(9, green, 2), hline(13, green, 2), hline(17, green, 2)};
  if (key == "distante") return {hline(13, grey, 1.5, {3, 4})};
  if (key == "conflictuelle")
    return {element(polyline({{2, 13}, {7, 7}, {12, 19}, {17, 7}, {22, 19}, {27, 7}, {32, 13}}, stroke(red, 2)))};
  if (key == "fusionnelle-conflictuelle")
    return {hline(9, red, 2), hline(13, red, 2), hline(17, red, 2), element(polyline(zigzag39(), stroke(red, 2)))};
  if (key == "proche-conflictuelle")
    return {hline(11, red, 2), hline(15, red, 2), element(polyline(zigzag39(), stroke(red, 2)))};
  if (key == "distante-conflictuelle")
    return {hline(13, red, 2, {3, 4}), element(polyline(zigzag39(), stroke(red, 2)))};
  if (key == "rompue") return cutDrawing(grey);
  if (key == "rompue-reparee") {
    std::vector<Element> out = cutDrawing(green);
    Path bridge;
    // The control point lies above the box, but the curve does not reach it: at its middle it is
    // at 0.5 * 13 + 0.5 * -1 = 6, just over the bars, whose tops are at 8.5.
    bridge.steps = {moveTo({12.5, 13}), quadTo({17, -1}, {21.5, 13})};
    bridge.stroke = stroke(green, 2);
    out.push_back(element(std::move(bridge)));
    return out;
  }
  if (key == "consanguine") return {hline(10.5, ink(), 2), hline(15.5, ink(), 2)};
  // This stroke ends at 22 and the other marked lines at 26, short of the usual 32, which leaves
  // room for the arrowhead within the entry's 34.
  if (key == "violence-physique")
    return {arrowed(polyline({{2, 13}, {6, 7}, {10, 19}, {14, 7}, {18, 19}, {22, 10}}, stroke(abuse, 2.2)), "lg-vph")};
  if (key == "violence-psychologique") return {arrowed(line({2, 13}, {26, 13}, stroke(abuse, 2.2, {10, 4})), "lg-vps")};
  if (key == "violence-sexuelle")
    return {arrowed(line({2, 13}, {26, 13}, stroke(abuse, 2.6, {10, 4, 2, 4})), "lg-vsx")};
  if (key == "negligence") return {arrowed(line({2, 13}, {26, 13}, stroke(abuse, 2, {1, 6})), "lg-neg")};
  // This entry's picture is itself a translated word, which is why the table gives it a width of
  // 46.
  if (key == "inceste") {
    Text word;
    word.at = {0, 17};
    word.text = i18n::translate("notation.inceste");
    word.size = 10.5;
    word.weight = 700;
    word.fill = abuse;
    return {element(std::move(word))};
  }
  return {};
}

// A missing value or one that is not a boolean, such as the text "true" or the number 1, reads as
// not set. The type is tested before the value is read.
bool flagged(const doc::Edge& edge, const char* name) {
  const auto it = edge.data.extra.find(name);
  return it != edge.data.extra.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

const std::vector<LegendEntry>& legendTable() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. It holds keys and widths but no translated text, and so need not be rebuilt when the
  // language changes.
  static const std::vector<LegendEntry> table = [] {
    std::vector<LegendEntry> t;
    for (const char* key : {"homme", "femme", "indetermine", "non-binaire", "historique-genre", "patient", "deces",
                            "grossesse", "fausse-couche", "ivg", "mort-ne", "addiction", "illnessPhysical",
                            "illnessMental", "recovery"})
      t.push_back({key, 30});
    for (const EventCategory& c : eventCategories()) t.push_back({std::string(kEventPrefix) + std::string(c.key), 30});
    for (const char* key : {"union-filiation", "union-libre", "fiancailles", "separation", "divorce", "adoption",
                            "placement", "jumeaux", "jumeaux-mono", "foyer", "proche", "fusionnelle", "distante",
                            "conflictuelle", "fusionnelle-conflictuelle", "proche-conflictuelle",
                            "distante-conflictuelle", "rompue", "rompue-reparee", "consanguine", "violence-physique",
                            "violence-psychologique", "violence-sexuelle", "negligence"})
      t.push_back({key, 34});
    t.push_back({"inceste", 46});
    return t;
  }();
  return table;
}

// Chooses among three families of messages. An event's own label is first translated and then
// placed in a common sentence; clinical conditions and the remaining keys each have a message
// prefix of their own.
std::string legendEntryText(const LegendEntry& entry) {
  const std::string_view key = entry.key;
  if (key.starts_with(kEventPrefix)) {
    return i18n::translate("notation.legende.evenement",
                           {{"libelle", i18n::translate("notation.evt." + std::string(key.substr(kEventPrefix.size())))}});
  }
  if (doc::isOneOf(key, doc::kConditions)) return i18n::translate("notation.clinique." + entry.key);
  return i18n::translate("notation.legende." + entry.key);
}

std::vector<Element> legendEntryDrawing(const LegendEntry& entry) { return drawingOf(entry.key); }

std::vector<Marker> legendMarkers() {
  std::vector<Marker> out;
  for (const char* id : {"lg-vph", "lg-vps", "lg-vsx", "lg-neg"}) out.push_back({id, 4.5, std::string(colour::kAbuse)});
  return out;
}

std::string legendEntryMarkup(const LegendEntry& entry) {
  Drawing drawing;
  drawing.width = entry.width;
  drawing.height = kLegendEntryHeight;
  for (const Marker& m : legendMarkers()) {
    // Finds out which markers are needed by writing the entry as SVG and searching for the
    // reference, so "violence-physique" defines "lg-vph" alone and "homme" defines none. The
    // closing bracket in the search text keeps an id from matching a longer one that begins with
    // it.
    if (svgElements(legendEntryDrawing(entry)).find("url(#" + m.id + ")") != std::string::npos)
      drawing.markers.push_back(m);
  }
  drawing.elements = legendEntryDrawing(entry);
  return svgDocument(drawing);
}

// Collects into a set, so a key shared by many people or lines is kept once. Values read from the
// document serve directly as keys; the table decides later which of them can be shown.
std::set<std::string> usedLegendKeys(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                     bool includeEvents) {
  std::set<std::string> used;
  for (const doc::Node& node : nodes) {
    if (!doc::isPerson(node)) continue;
    const doc::PersonMetadata& metadata = doc::metadataOf(node);
    const doc::Identity& identity = doc::identityOf(node);
    if (includeEvents) {
      for (const EventSummaryEntry& entry : eventsSummary(metadata))
        used.insert(std::string(kEventPrefix) + std::string(entry.category));
    }
    // A life symbol takes the place of the gender symbol, so gender, gender history, death and
    // clinical keys are passed over. The patient and household keys are still added further down.
    if (doc::hasLifeSymbol(identity)) {
      used.insert(doc::textOf(identity.lifeSymbol));
    } else {
      const std::string& gender = doc::textOf(identity.gender);
      const bool known = gender == doc::gender::kHomme || gender == doc::gender::kFemme ||
                         gender == doc::gender::kNonBinaire;
      // An empty or unrecognised gender counts as "indetermine", in line with outlineX, which
      // gives such a person the diamond.
      used.insert(known ? gender : "indetermine");
      if (!doc::textOf(identity.genderHistory).empty()) used.insert("historique-genre");
      if (doc::countsAsDeceased(identity)) used.insert("deces");
      if (identity.clinical) {
        for (const std::string& key : doc::canonicalClinical(*identity.clinical)) used.insert(key);
      }
    }
    if (doc::isPatient(node)) used.insert("patient");
    if (!doc::textOf(metadata.household).empty()) used.insert("foyer");
  }
  for (const doc::Edge& edge : edges) {
    const std::string_view type = doc::structuralTypeOf(edge.data);
    const bool ownKey = type == doc::structural::kUnionLibre || type == doc::structural::kFiancailles ||
                        type == doc::structural::kSeparation || type == doc::structural::kDivorce ||
                        doc::isTwinType(type);
    // Structural types without a key of their own share the plain line's entry.
    used.insert(ownKey ? std::string(type) : "union-filiation");
    // This key comes on top of the one just added: an adopted child's line asks for both
    // "union-filiation" and "adoption".
    if (type == doc::structural::kFiliation && edge.data.filiationKind &&
        doc::filiationKindOf(edge.data) != doc::filiation::kBiologique)
      used.insert(std::string(doc::filiationKindOf(edge.data)));
    const std::string_view quality = doc::emotionalTypeOf(edge.data);
    if (quality != doc::quality::kNormale && !isMutedQuality(edge.data)) used.insert(std::string(quality));
    // Consanguinity counts on couple edges alone, while the incest flag counts on an edge of
    // whatever kind.
    if (doc::isCoupleEdge(edge) && flagged(edge, "consanguineous")) used.insert("consanguine");
    if (flagged(edge, "incest")) used.insert("inceste");
  }
  return used;
}

std::vector<LegendEntry> legendFor(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                   bool includeEvents) {
  const std::set<std::string> used = usedLegendKeys(nodes, edges, includeEvents);
  std::vector<LegendEntry> out;
  // Walking the table instead of the set gives display order rather than alphabetical order, and
  // drops used keys that have no entry.
  for (const LegendEntry& entry : legendTable()) {
    if (used.contains(entry.key)) out.push_back(entry);
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> twoLines(std::string_view text, double size, double room) {
  std::optional<std::pair<std::string, std::string>> best;
  // Starting from the room means that a cut whose longer line does not fit can never become the
  // best one. With no space, or no cut that fits, the result stays empty.
  double bestWidth = room;
  for (std::size_t space = text.find(' '); space != std::string_view::npos; space = text.find(' ', space + 1)) {
    const std::string_view first = text.substr(0, space);
    const std::string_view second = text.substr(space + 1);
    // An arrow stays with the word it points to (« → victime »).
    if (first.ends_with("\u2192")) continue;
    const double width = std::max(renderedTextWidth(first, size), renderedTextWidth(second, size));
    // If the cuts give longest lines of 90, 70 and 100 in a room of 80, the second wins. Because
    // equality is accepted, a line may fill the room exactly, and of two equal cuts the later is
    // kept.
    if (width <= bestWidth) {
      bestWidth = width;
      best = std::pair{std::string(first), std::string(second)};
    }
  }
  return best;
}

LegendBlock legendBlock(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                        double availableWidth, bool includeEvents) {
  const std::vector<LegendEntry> entries = legendFor(nodes, edges, includeEvents);
  LegendBlock block;
  // With nothing to show, the height, columns and rows all stay 0 and no title is made.
  if (entries.empty()) return block;
  const int n = static_cast<int>(entries.size());
  // The width follows the persons' positions, which a file can set as far
  // apart as a double allows (even to an infinite distance): count the columns
  // in floating point and keep them between one and one more than the entries,
  // which lays the block out as any wider count would.
  const double fitting = std::floor(availableWidth / kColumnWidth);
  // The bounds are tested before the cast, as converting a double too large for an int is
  // undefined; a NaN fails both tests and gives one column. The limit is n + 1 rather than n
  // because with n columns the last entry would stand in the last column and get the wider room
  // described below. A width under 250 still gets one full column.
  block.columns = fitting >= n + 1 ? n + 1 : fitting >= 1 ? static_cast<int>(fitting) : 1;
  // Rounds up: 5 entries in 3 columns need (5 + 2) / 3 = 2 rows.
  block.rows = (n + block.columns - 1) / block.columns;
  block.height = kFirstRow + block.rows * kRowHeight;

  Text title;
  title.at = {0, 10};
  title.text = i18n::translate("notation.legende.titre");
  title.size = 11;
  title.weight = 700;
  title.fill = "#64748b";
  title.letterSpacing = 1.2;
  block.elements.push_back(element(std::move(title)));
  for (int i = 0; i < n; ++i) {
    const int column = i % block.columns;
    Group entry;
    // Entries fill a row from left to right before starting the next: with 3 columns, entry 4 goes
    // to column 1 of row 1, at (250, 56).
    entry.translate = {column * kColumnWidth, kFirstRow + (i / block.columns) * kRowHeight};
    entry.children = legendEntryDrawing(entries[i]);
    Text text;
    text.at = {entries[i].width + 8, 17};
    text.text = legendEntryText(entries[i]);
    text.size = kTextSize;
    text.fill = "#182737";
    // A text too long for its column is written smaller to end short of the
    // next column; in the last column it may run on to the block's width.
    // Smaller rather than squeezed: every renderer honours a font size, while
    // some (librsvg) ignore a text length and would let it overrun.
    const double right = column + 1 < block.columns
                             ? kColumnWidth - kColumnGap
                             : std::max(kColumnWidth - kColumnGap, availableWidth - entry.translate.x);
    // Both ends are measured from the entry's own origin. For a drawing 30 wide the text starts at
    // 38, which leaves 242 - 38 = 204. In the last of 3 columns, with 800 available, the right end
    // is 800 - 500 = 300 and the room 262.
    const double room = right - text.at.x;
    const double width = renderedTextWidth(text.text, kTextSize);
    if (width > room) {
      // Two lines are tried before shrinking, so the text drops below 10.5 only when no cut fits
      // at that size or the shrunk single line needs it.
      if (const auto lines = twoLines(text.text, kTwoLineSize, room)) {
        for (int k = 0; k < 2; ++k) {
          // The copy keeps the x position and colour of the single-line text; just the baseline,
          // size and words differ.
          Text line = text;
          line.at.y = kTwoLineBaselines[k];
          line.size = kTwoLineSize;
          line.text = k == 0 ? lines->first : lines->second;
          entry.children.push_back(element(std::move(line)));
        }
        block.elements.push_back(element(std::move(entry)));
        // The group has been moved into the block, so falling through would add a second, emptied
        // entry.
        continue;
      }
      // Scales in proportion to the width: a text 306 wide in a room of 204 goes from size 12 to
      // 8.
      text.size = kTextSize * room / width;
    }
    entry.children.push_back(element(std::move(text)));
    block.elements.push_back(element(std::move(entry)));
  }
  return block;
}

}  // namespace geno::notation
