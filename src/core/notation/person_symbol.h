#pragma once

// A person drawn as the genogram notation draws it: the 60 × 60 symbol (shape
// of the gender, patient ring, gender assigned at birth, clinical fills, death
// cross, perinatal symbols), the dates above it, the age inside, the name
// below, the event badges under the name and, in the interactive view, the
// analysis dots under them.

#include <string>
#include <string_view>
#include <vector>

#include "core/document/model.h"
#include "core/notation/drawing.h"
#include "core/notation/geometry.h"

namespace geno::notation {

inline constexpr double kSymbolStroke = 2.5;
inline constexpr double kMainInset = 5;
inline constexpr double kPatientInset = 2;
inline constexpr double kBirthGenderInset = 17;
inline constexpr double kNameWidth = 108;
inline constexpr double kNameSize = 11;  // the name under the symbol

// The gender's shape at an inset, in the 60 × 60 box: square, circle, dome
// ("non-binaire") or diamond (any other value).
Path genderShape(std::string_view gender, double inset);
// The inner shape of the gender assigned at birth; nothing for other values.
std::optional<Path> birthGenderShape(std::string_view genderHistory);

// The symbol proper, in box coordinates; `nodeId` names the clip of the fills.
std::vector<Element> symbolElements(const doc::Node& person);

struct NameText {
  std::string texte;
  bool absent = false;  // "Sans nom" stands in
  std::string prenom;
  std::string nom;
};
// Empty text for a perinatal loss without a name.
NameText nameText(const doc::Identity& identity);

// The lines of the name under the symbol. On the interactive canvas
// (`twoLines`) a name longer than 16 characters that has both a first and a
// last name stands on two lines, the first name over the last name; the
// printed and exported drawing keeps one line, squeezed when too long.
inline constexpr double kNameLineHeight = kNameSize * 1.2;
std::vector<std::string> nameLines(const NameText& name, bool twoLines);
// How far what stands under the name (badges, dots) moves down for the
// lines past the first.
double nameDrop(const doc::Identity& identity, bool twoLines);

struct EventCategory {
  std::string_view key;
  std::string_view colour;
};
// The nine categories in badge order.
const std::vector<EventCategory>& eventCategories();
std::string_view eventColour(std::string_view category);

struct EventSummaryEntry {
  std::string_view category;
  int count = 0;
  std::vector<std::string> years;  // sorted, duplicates kept
};
std::vector<EventSummaryEntry> eventsSummary(const doc::PersonMetadata& metadata);
std::string eventTooltip(const EventSummaryEntry& entry);

// One rounded badge with its white letter, its top-left corner at `at`.
std::vector<Element> eventBadge(Point at, std::string_view category);

// The row of badges under a person, in the person's own coordinates: each
// summary entry with the top-left corner of its badge (the badges are 13
// square), centred under the symbol.
struct PlacedBadge {
  Point at;
  EventSummaryEntry entry;
};
inline constexpr double kEventBadgeSize = 13;
std::vector<PlacedBadge> eventBadgeRow(const doc::PersonMetadata& metadata, double drop = 0);
// How assistive technology reads the row: "Événements : {the tooltips}".
std::string eventsRowLabel(const std::vector<PlacedBadge>& row);

struct PersonDrawingOptions {
  bool evenements = false;
  // What only the interactive view adds: the colour of the glow round a
  // selected person (empty: not selected), the padlock of a pinned person,
  // and room for the field in which the first name is typed.
  std::string selectionGlow = {};
  bool pinBadge = false;
  bool withoutName = false;
  bool nameOnTwoLines = false;  // see nameLines
  // The colours of the analysis dots, in counter order (open analysis only).
  std::vector<std::string> analysisDots = {};
};

// The row of analysis dots in the person's own coordinates: under the name,
// or under the event badges when there are any.
struct DotsRow {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
DotsRow analysisDotsRow(std::size_t count, bool withBadges, double drop = 0);
// The dots themselves, one per colour, in that row.
std::vector<Element> analysisDots(const std::vector<std::string>& colours, bool withBadges, double drop = 0);

// The whole person in its own coordinates: the symbol box's top-left corner
// at the origin.
Group personPiece(const doc::Node& person, const PersonDrawingOptions& options);
// The same, translated to the person's position (the standalone drawing).
Group personDrawing(const doc::Node& person, const PersonDrawingOptions& options);

}  // namespace geno::notation
