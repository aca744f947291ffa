/*
 * Builds the vector elements for one person, in coordinates whose origin is the symbol box's
 * top-left corner. personPiece composes them in painting order, from the glow up to the analysis
 * dots, and personDrawing adds the move to the person's place in the plan. The symbol comes from
 * symbolElements, which layers genderShape at several insets; the text and badges come from
 * helpers that can also be called alone. One vertical shift, the drop caused by a second name
 * line, must reach both the badge row and the dots row, or they would run into the name.
 */
#include "core/notation/person_symbol.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/base/utf16.h"
#include "core/base/whitespace.h"
#include "core/document/dates.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/notation/line_style.h"

namespace geno::notation {
namespace {

constexpr std::string_view kSoftInk = "#6b7280";
constexpr double kBadgeSize = kEventBadgeSize;
constexpr double kBadgeGap = 3;
// Top of the badge row when the name has one line; analysisDotsRow measures from it too, so the
// dots follow if it moves.
constexpr double kBadgesTop = 81;
constexpr double kDotSize = 8;
constexpr double kDotGap = 3;

Stroke inkStroke(double width = kSymbolStroke) { return stroke(std::string(colour::kInk), width); }

// The white fill hides whatever was painted before it inside the shape, such as a household frame
// or the end of a relation line.
Path filled(Path shape) {
  shape.stroke = inkStroke();
  shape.fill = std::string(colour::kWhite);
  return shape;
}

// Without a fill, what was painted earlier stays visible inside the contour: the birth gender
// shape lies over the clinical fills this way.
Path outlined(Path shape) {
  shape.stroke = inkStroke();
  shape.fill.reset();
  return shape;
}

// Two diagonals mirrored about the centre (30, 30). For the square, t equals the main inset, so
// the strokes run from corner to corner, (5, 5) to (55, 55); the other shapes do not reach the
// corners, and their cross is shorter, (9, 9) to (51, 51).
std::vector<Element> deathCross(std::string_view gender) {
  const double t = gender == doc::gender::kHomme ? 5 : 9;
  return {element(line({t, t}, {60 - t, 60 - t}, inkStroke())),
          element(line({60 - t, t}, {t, 60 - t}, inkStroke()))};
}

std::vector<Element> lifeSymbolElements(std::string_view symbol, const doc::Identity& identity) {
  std::vector<Element> out;
  if (symbol == doc::life_symbol::kGrossesse) {
    out.push_back(element(filled(polygon({{30, 12}, {48, 46}, {12, 46}}, {}, {}))));
  } else if (symbol == doc::life_symbol::kFausseCouche) {
    out.push_back(element(Circle{{30, 30}, 7, inkStroke(), std::string(colour::kInk)}));
  } else if (symbol == doc::life_symbol::kIvg) {
    out.push_back(element(line({20, 20}, {40, 40}, inkStroke(3))));
    out.push_back(element(line({40, 20}, {20, 40}, inkStroke(3))));
  } else {
    // Stillbirth, and any other value: the reduced symbol with its cross.
    const std::string& gender = doc::textOf(identity.gender);
    // Scaling pulls the shape towards the origin and the shift brings its centre back: 30 × 0.62 +
    // 30 × 0.38 = 30. If the scale changes, the shift must stay 30 × (1 − scale).
    Group reduced;
    reduced.translate = {30 * 0.38, 30 * 0.38};
    reduced.scale = 0.62;
    reduced.children.push_back(element(filled(genderShape(gender, kMainInset))));
    for (Element& e : deathCross(gender)) reduced.children.push_back(std::move(e));
    out.push_back(element(std::move(reduced)));
  }
  return out;
}

// A soft halo round the symbol's outline: two wide, faint strokes of the
// glow's colour under the symbol.
Element selectionGlow(const doc::Identity& identity, const std::string& colour) {
  // Perinatal symbols have differing outlines, so they share a square glow at the main inset; the
  // others glow along their own gender shape.
  Path outline = doc::hasLifeSymbol(identity)
                     ? polygon({{kMainInset, kMainInset}, {60 - kMainInset, kMainInset},
                                {60 - kMainInset, 60 - kMainInset}, {kMainInset, 60 - kMainInset}}, {}, {})
                     : genderShape(doc::textOf(identity.gender), kMainInset);
  Group glow;
  // The wider, fainter ring goes first and the narrower one over it, so the glow deepens towards
  // the symbol. The widths are 12.5 and 7.5, and as a stroke is centred on its path they reach 5
  // and 2.5 past the symbol's own 2.5 stroke.
  for (const auto& [width, opacity] : {std::pair{kSymbolStroke + 10, 0.18}, std::pair{kSymbolStroke + 5, 0.3}}) {
    Group layer;
    layer.opacity = opacity;
    Path ring = outline;
    ring.stroke = stroke(colour, width);
    layer.children.push_back(element(std::move(ring)));
    glow.children.push_back(element(std::move(layer)));
  }
  return element(std::move(glow));
}

// A 13 × 13 padlock over the box's top-right corner, 6 outside it.
std::vector<Element> pinBadge() {
  constexpr double x = kPersonSize + 6 - 13;
  constexpr double y = -6;
  Path shackle;
  // The half circle of radius 2.5 joins the two legs, at x + 4 and x + 9. The legs end at y + 7,
  // half a unit inside the body that starts at y + 6.5; the body is painted last and covers their
  // ends.
  shackle.steps = {moveTo({x + 4, y + 7}), lineTo({x + 4, y + 4.5}), arcAbout({x + 6.5, y + 4.5}, 2.5, 180, -180),
                   lineTo({x + 9, y + 7})};
  shackle.stroke = inkStroke(1.4);
  return {element(Rect{x, y, 13, 13, 3, stroke(std::string(kSoftInk), 1), std::string(colour::kWhite), 1}),
          element(std::move(shackle)),
          element(Rect{x + 2.5, y + 6.5, 8, 5, 1, {}, std::string(colour::kInk), 1})};
}

}  // namespace

// Each shape is built about (30, 30), so calls with different insets give nested contours; the
// inset must stay under 30 for the radius to be positive. At inset 5 the square runs from 5 to 55
// and the circle has radius 25.
Path genderShape(std::string_view gender, double inset) {
  const double far = 60 - inset;
  const double r = 30 - inset;
  if (gender == doc::gender::kHomme) return polygon({{inset, inset}, {far, inset}, {far, far}, {inset, far}}, {}, {});
  if (gender == doc::gender::kFemme) {
    Path circle;
    // Two half turns, because an SVG arc whose end is its start draws nothing.
    circle.steps = {moveTo({far, 30}), arcAbout({30, 30}, r, 0, 180), arcAbout({30, 30}, r, 180, 180)};
    circle.closed = true;
    return circle;
  }
  if (gender == doc::gender::kNonBinaire) {
    Path dome;
    dome.steps = {moveTo({inset, 30}), arcAbout({30, 30}, r, 180, -180), lineTo({far, far}), lineTo({inset, far})};
    dome.closed = true;
    return dome;
  }
  return polygon({{30, inset}, {far, 30}, {30, far}, {inset, 30}}, {}, {});
}

// Reuses the circle and the square at inset 17, that is a radius of 13 or a side of 26, small
// enough to sit inside the main shape.
std::optional<Path> birthGenderShape(std::string_view genderHistory) {
  if (genderHistory == doc::gender_history::kAssigneeFemme) return genderShape(doc::gender::kFemme, kBirthGenderInset);
  if (genderHistory == doc::gender_history::kAssigneHomme) return genderShape(doc::gender::kHomme, kBirthGenderInset);
  return std::nullopt;
}

// The order of the elements is their stacking: patient ring, white shape, clinical fills, birth
// gender, death cross. A life symbol replaces the whole stack, so neither the ring nor the
// clinical fills appear with it.
std::vector<Element> symbolElements(const doc::Node& person) {
  const doc::Identity& identity = doc::identityOf(person);
  if (doc::hasLifeSymbol(identity)) return lifeSymbolElements(doc::textOf(identity.lifeSymbol), identity);

  const std::string& gender = doc::textOf(identity.gender);
  std::vector<Element> out;
  // Insets 2 and 5 put the two contours of a square or circle 3 apart; with strokes of 2.5 this
  // leaves a gap of 0.5, so a thicker stroke would merge them.
  if (doc::isPatient(person)) out.push_back(element(outlined(genderShape(gender, kPatientInset))));
  out.push_back(element(filled(genderShape(gender, kMainInset))));

  const std::vector<std::string> clinical =
      identity.clinical ? doc::canonicalClinical(*identity.clinical) : std::vector<std::string>{};
  if (!clinical.empty()) {
    // The fills are plain half-box rectangles, cut to the gender's shape by the clip. The clip's
    // name carries the person's id so that several persons in one drawing do not share a clip.
    Group fills;
    fills.clipId = "clin-" + person.id;
    fills.clipShape = genderShape(gender, kMainInset);
    for (const std::string& key : clinical) {
      // Lower half, right half and left half at half opacity: where two conditions overlap, both
      // colours show through.
      if (key == doc::condition::kAddiction) {
        fills.children.push_back(element(Rect{0, 30, 60, 30, 0, {}, "#b45309", 0.5}));
      } else if (key == doc::condition::kIllnessPhysical) {
        fills.children.push_back(element(Rect{30, 0, 30, 60, 0, {}, "#dc2626", 0.5}));
      } else if (key == doc::condition::kIllnessMental) {
        fills.children.push_back(element(Rect{0, 0, 30, 60, 0, {}, "#6d28d9", 0.5}));
      } else if (key == doc::condition::kRecovery) {
        Path triangle = polygon({{30, 38}, {21, 51}, {39, 51}}, {}, "#047857");
        triangle.fillOpacity = 0.92;
        fills.children.push_back(element(std::move(triangle)));
      }
    }
    out.push_back(element(std::move(fills)));
  }
  // Comes after the fills so that they do not tint its contour.
  if (auto inner = birthGenderShape(doc::textOf(identity.genderHistory))) out.push_back(element(outlined(*inner)));
  if (doc::countsAsDeceased(identity)) {
    for (Element& e : deathCross(gender)) out.push_back(std::move(e));
  }
  return out;
}

NameText nameText(const doc::Identity& identity) {
  NameText out;
  out.prenom = std::string(trimWhiteSpace(doc::textOf(identity.firstName)));
  out.nom = std::string(trimWhiteSpace(doc::textOf(identity.lastName)));
  out.texte = doc::fullName(identity);
  if (out.texte.empty() && !doc::isPerinatalLoss(doc::textOf(identity.lifeSymbol))) {
    out.texte = i18n::translate("notation.sansNom");
    out.absent = true;
  }
  return out;
}

// The order here is the order of the badges, and the last entry doubles as the fallback of
// eventColour, so a new category must go before it. The table is static, so references to it stay
// valid.
const std::vector<EventCategory>& eventCategories() {
  static const std::vector<EventCategory> table = {
      {doc::event_type::kDeuil, "#182737"},     {doc::event_type::kSante, "#dc2626"},
      {doc::event_type::kPsy, "#6d28d9"},       {doc::event_type::kMigration, "#0369a1"},
      {doc::event_type::kTravail, "#b45309"},   {doc::event_type::kScolarite, "#0891b2"},
      {doc::event_type::kJustice, "#4b5563"},   {doc::event_type::kViolence, "#991b1b"},
      {doc::event_type::kAutre, "#64748b"},
  };
  return table;
}

std::string_view eventColour(std::string_view category) {
  for (const EventCategory& c : eventCategories()) {
    if (c.key == category) return c.colour;
  }
  return eventCategories().back().colour;
}

// Going through the categories first and the events second gives the result the table's order,
// whatever the order of the timeline. Categories without events are dropped, and an event whose
// type matches no key is not counted.
std::vector<EventSummaryEntry> eventsSummary(const doc::PersonMetadata& metadata) {
  std::vector<EventSummaryEntry> out;
  if (!metadata.timeline) return out;
  for (const EventCategory& category : eventCategories()) {
    EventSummaryEntry entry{category.key, 0, {}};
    for (const doc::PersonEvent& event : *metadata.timeline) {
      if (doc::eventTypeOf(event) != category.key) continue;
      ++entry.count;
      const std::string& date = doc::textOf(event.date);
      // Only a date that begins with four digits yields a year: "2014-03" gives "2014". An undated
      // event still counts, so `count` can exceed the number of years.
      if (date.size() >= 4 && std::all_of(date.begin(), date.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        entry.years.push_back(date.substr(0, 4));
    }
    // Four-digit strings sort by text as they do by number, and equal years become neighbours,
    // which eventTooltip relies on.
    std::sort(entry.years.begin(), entry.years.end());
    if (entry.count > 0) out.push_back(std::move(entry));
  }
  return out;
}

// std::unique drops only neighbouring duplicates, so the years must come in sorted: 2010, 2010,
// 2014 reads "2010, 2014". The count is written from two events up, and the years part is left
// empty when no date gave one.
std::string eventTooltip(const EventSummaryEntry& entry) {
  std::vector<std::string> distinct = entry.years;
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::string years;
  for (const std::string& y : distinct) years += (years.empty() ? "" : ", ") + y;
  const std::string category(entry.category);
  return i18n::translate("notation.evt.infobulle",
                         {{"libelle", i18n::translate("notation.evt." + category)},
                          {"compte", entry.count > 1 ? i18n::translate("notation.evt.compte", {{"n", entry.count}}) : ""},
                          {"annees", years.empty() ? "" : i18n::translate("notation.evt.annees", {{"annees", years}})}});
}

std::vector<Element> eventBadge(Point at, std::string_view category) {
  Text letter;
  // The letter is centred 6.5 from the left edge, with its baseline 9.5 below the badge's top.
  letter.at = {at.x + kBadgeSize / 2, at.y + kBadgeSize - 3.5};
  letter.text = i18n::translate("notation.evt." + std::string(category) + ".lettre");
  letter.size = 9;
  letter.weight = 700;
  letter.anchor = Anchor::Middle;
  letter.fill = std::string(colour::kWhite);
  return {element(Rect{at.x, at.y, kBadgeSize, kBadgeSize, 3.5, {}, std::string(eventColour(category)), 1}),
          element(std::move(letter))};
}

std::vector<std::string> nameLines(const NameText& name, bool twoLines) {
  if (name.texte.empty()) return {};
  // The length is that of the full text in UTF-16 units: 16 stay on one line, 17 are split.
  if (twoLines && !name.absent && !name.prenom.empty() && !name.nom.empty() && utf16Length(name.texte) > 16)
    return {name.prenom, name.nom};
  return {name.texte};
}

namespace {
// Zero or one line gives no shift; two lines give 13.2. The test also keeps the unsigned
// subtraction from wrapping round at zero lines.
double dropUnder(std::size_t lines) { return lines > 1 ? static_cast<double>(lines - 1) * kNameLineHeight : 0; }
}  // namespace

// Goes through the same nameLines as personPiece, so both agree on the shift. It knows nothing of
// `withoutName`, under which personPiece uses no shift.
double nameDrop(const doc::Identity& identity, bool twoLines) {
  return dropUnder(nameLines(nameText(identity), twoLines).size());
}

std::vector<PlacedBadge> eventBadgeRow(const doc::PersonMetadata& metadata, double drop) {
  std::vector<PlacedBadge> row;
  std::vector<EventSummaryEntry> summary = eventsSummary(metadata);
  const double count = static_cast<double>(summary.size());
  // Centres the row on x = 30. Three badges take 3 × 13 + 2 × 3 = 45, so they start at 7.5, 23.5
  // and 39.5. With no badge the value goes unused.
  double x = 30 - (count * kBadgeSize + (count - 1) * kBadgeGap) / 2;
  for (EventSummaryEntry& entry : summary) {
    row.push_back({{x, kBadgesTop + drop}, std::move(entry)});
    x += kBadgeSize + kBadgeGap;
  }
  return row;
}

std::string eventsRowLabel(const std::vector<PlacedBadge>& row) {
  std::string list;
  for (const PlacedBadge& badge : row) list += (list.empty() ? "" : " ; ") + eventTooltip(badge.entry);
  return i18n::translate("noeud.evenementsAria", {{"liste", list}});
}

// Later children cover earlier ones: the glow must come first to lie under the symbol, and the
// padlock after the symbol to stay visible over its corner.
Group personPiece(const doc::Node& person, const PersonDrawingOptions& options) {
  const doc::Identity& identity = doc::identityOf(person);
  Group group;
  if (!options.selectionGlow.empty()) group.children.push_back(selectionGlow(identity, options.selectionGlow));
  for (Element& e : symbolElements(person)) group.children.push_back(std::move(e));
  if (options.pinBadge && doc::isPinned(person)) {
    for (Element& e : pinBadge()) group.children.push_back(std::move(e));
  }

  const doc::StackedDateLabels dates = doc::stackedDateLabels(
      doc::textOf(identity.birthDate), doc::textOf(identity.deathDate), doc::countsAsDeceased(identity));
  const auto dateText = [](Point at, const std::string& text, Anchor anchor) {
    Text t;
    t.at = at;
    t.text = text;
    t.size = 10;
    t.weight = 600;
    t.anchor = anchor;
    t.fill = std::string(colour::kInk);
    return t;
  };
  // The birth date starts at the left edge and the death date ends at the right one. When the two
  // are to be stacked, the birth date rises 12, from −4 to −16, to clear the death date's line.
  if (!dates.naissance.empty()) group.children.push_back(element(dateText({0, dates.empile ? -16.0 : -4.0}, dates.naissance, Anchor::Start)));
  if (!dates.deces.empty()) group.children.push_back(element(dateText({60, -4}, dates.deces, Anchor::End)));

  // The perinatal symbols carry no age. Elsewhere the halo keeps the digits legible over the fills
  // and the death cross, which were painted before.
  if (!doc::hasLifeSymbol(identity)) {
    const std::optional<std::string> age = doc::displayedAge(
        doc::textOf(identity.birthDate), doc::textOf(identity.deathDate), doc::textOf(identity.manualAge));
    if (age) {
      Text t;
      t.at = {30, 34};
      t.text = *age;
      t.size = 12;
      t.weight = 700;
      t.anchor = Anchor::Middle;
      t.fill = std::string(colour::kInk);
      t.haloWidth = 3;
      group.children.push_back(element(std::move(t)));
    }
  }

  const NameText name = nameText(identity);
  const std::vector<std::string> lines = options.withoutName ? std::vector<std::string>{}
                                                             : nameLines(name, options.nameOnTwoLines);
  double baseline = 74;
  for (const std::string& line : lines) {
    Text t;
    t.at = {30, baseline};
    t.text = line;
    t.size = kNameSize;
    t.weight = name.absent ? 400 : 600;
    t.italic = name.absent;
    t.anchor = Anchor::Middle;
    t.fill = std::string(name.absent ? kSoftInk : colour::kInk);
    // Each line is measured alone. At 5.99 per unit, 18 units make 107.82 and keep their natural
    // width; 19 make 113.81 and are squeezed to 108.
    if (estimatedTextWidth(line, kNameSize) > kNameWidth) t.compressTo = kNameWidth;
    group.children.push_back(element(std::move(t)));
    baseline += kNameLineHeight;
  }
  // The field that stands for the name while it is typed is one line high.
  const double drop = dropUnder(lines.size());

  // Tells the dots which row to take. It stays false when badges are switched off or the person
  // has no events, and the dots then move up under the name.
  bool badges = false;
  if (options.evenements) {
    const std::vector<PlacedBadge> row = eventBadgeRow(doc::metadataOf(person), drop);
    badges = !row.empty();
    for (const PlacedBadge& badge : row) {
      for (Element& e : eventBadge(badge.at, badge.entry.category)) group.children.push_back(std::move(e));
    }
  }
  for (Element& e : analysisDots(options.analysisDots, badges, drop)) group.children.push_back(std::move(e));
  return group;
}

std::vector<Element> analysisDots(const std::vector<std::string>& colours, bool withBadges, double drop) {
  std::vector<Element> dots;
  if (colours.empty()) return dots;
  const DotsRow row = analysisDotsRow(colours.size(), withBadges, drop);
  double x = row.x + row.height / 2;
  for (const std::string& colour : colours) {
    // An 8-wide disc with a white border of 1.
    dots.push_back(
        element(Circle{{x, row.y + row.height / 2}, kDotSize / 2 - 0.5, stroke(std::string(colour::kWhite), 1), colour}));
    x += kDotSize + kDotGap;
  }
  return dots;
}

// Four dots take 4 × 8 + 3 × 3 = 41 and start at x = 9.5. Before the drop, the row's top is 97
// under badges and 80 without them. No dots give a width of 0 at x = 30.
DotsRow analysisDotsRow(std::size_t count, bool withBadges, double drop) {
  const double n = static_cast<double>(count);
  const double width = count == 0 ? 0 : n * kDotSize + (n - 1) * kDotGap;
  // 3 under the name (whose box ends 4 above the badges), or under the badges.
  const double top = withBadges ? kBadgesTop + kBadgeSize + 3 : kBadgesTop - 1;
  return {30 - width / 2, top + drop, width, kDotSize};
}

// The pieces keep their own coordinates; the group's shift alone places them, so the person's
// position is the symbol box's corner, not its centre.
Group personDrawing(const doc::Node& person, const PersonDrawingOptions& options) {
  Group group = personPiece(person, options);
  group.translate = {person.position.x, person.position.y};
  return group;
}

}  // namespace geno::notation
