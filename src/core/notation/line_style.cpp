/*
 * Works out how a line looks and what its label says from the edge's data, then builds the drawing
 * elements along a route. A table gives each emotional quality its style, and lineStyle lets the
 * structural notation override part of it. lineSignature flattens the outcome to text, which
 * isMutedQuality and lookAlikeQualities compare to find qualities that are hidden or hard to tell
 * apart. On the drawing side, qualityOnRoute places cuts and zigzags on the longest segment of the
 * route and gives the arrowheads to one suitable stroke. Label wrapping relies on the flat width
 * estimate, not on the table of letter widths.
 */
#include "core/notation/line_style.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "core/base/number_text.h"
#include "core/base/utf16.h"
#include "core/base/whitespace.h"
#include "core/i18n/messages.h"

namespace geno::notation {
namespace {

struct QualityRow {
  std::string_view quality;
  QualityStyle style;
};

// Advance widths of DejaVu Sans, in its 2,048 units per em: the widest of the
// common sans fonts, and the one the images are painted with. Read from the
// font's horizontal metrics for U+0020 to U+017F (the C1 controls count one
// em) and for the punctuation and arrows the texts use.
constexpr int kUnitsPerEm = 2048;
// Entry 0 of kLatinAdvances belongs to this code point, so the constant and the table must change
// together. "A" is U+0041, hence entry 33, with an advance of 1401.
constexpr char32_t kFirstTabled = 0x20;
// clang-format off
constexpr std::uint16_t kLatinAdvances[] = {
     651,  821,  942, 1716, 1303, 1946, 1597,  563,  799,  799, 1024, 1716,  651,  739,  651,  690,  // U+0020
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303,  690,  690, 1716, 1716, 1716, 1087,  // U+0030
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540,  604,  604, 1343, 1141, 1767, 1532, 1612,  // U+0040
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403,  799,  690,  799, 1716, 1024,  // U+0050
    1024, 1255, 1300, 1126, 1300, 1260,  721, 1300, 1298,  569,  569, 1186,  569, 1995, 1298, 1253,  // U+0060
    1300, 1300,  842, 1067,  803, 1298, 1212, 1675, 1212, 1212, 1075, 1303,  690, 1303, 1716, 2048,  // U+0070
    2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048,  // U+0080
    2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048,  // U+0090
     651,  821, 1303, 1303, 1303, 1303,  690, 1024, 1024, 2048,  965, 1253, 1716,  739, 2048, 1024,  // U+00A0
    1024, 1716,  821,  821, 1024, 1303, 1303,  651, 1024,  821,  965, 1253, 1985, 1985, 1985, 1087,  // U+00B0
    1401, 1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294, 1294,  604,  604,  604,  604,  // U+00C0
    1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251, 1239, 1290,  // U+00D0
    1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260,  569,  569,  569,  569,  // U+00E0
    1253, 1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212,  // U+00F0
    1401, 1255, 1401, 1255, 1401, 1255, 1430, 1126, 1430, 1126, 1430, 1126, 1430, 1126, 1577, 1300,  // U+0100
    1587, 1300, 1294, 1260, 1294, 1260, 1294, 1260, 1294, 1260, 1294, 1260, 1587, 1300, 1587, 1300,  // U+0110
    1587, 1300, 1587, 1300, 1540, 1298, 1876, 1423,  604,  569,  604,  569,  604,  569,  604,  569,  // U+0120
     604,  569, 1208, 1138,  604,  569, 1343, 1186, 1186, 1141,  569, 1141,  569, 1141,  768, 1141,  // U+0130
     700, 1151,  582, 1532, 1298, 1532, 1298, 1532, 1298, 1666, 1532, 1298, 1612, 1253, 1612, 1253,  // U+0140
    1612, 1253, 2191, 2095, 1423,  842, 1423,  842, 1423,  842, 1300, 1067, 1300, 1067, 1300, 1067,  // U+0150
    1300, 1067, 1251,  803, 1251,  803, 1251,  803, 1499, 1298, 1499, 1298, 1499, 1298, 1499, 1298,  // U+0160
    1499, 1298, 1499, 1298, 2025, 1675, 1251, 1212, 1251, 1403, 1075, 1403, 1075, 1403, 1075,  721,  // U+0170
};
// clang-format on
constexpr std::pair<char16_t, std::uint16_t> kOtherAdvances[] = {
    {0x2009, 409},  {0x2010, 739},  {0x2011, 739},  {0x2013, 1024}, {0x2014, 2048}, {0x2018, 651},
    {0x2019, 651},  {0x201C, 1061}, {0x201D, 1061}, {0x2022, 1208}, {0x2026, 2048}, {0x202F, 409},
    {0x2190, 1716}, {0x2192, 1716}, {0x2194, 1716}, {0x2212, 1716}, {0x20AC, 1303}};

// Takes one UTF-16 unit, not a whole character. Control characters below U+0020 are outside the
// table and count one em; a surrogate pair also totals one em, all of it from its first half.
int advanceOf(char16_t unit) {
  if (unit >= kFirstTabled && unit - kFirstTabled < std::size(kLatinAdvances))
    return kLatinAdvances[unit - kFirstTabled];
  for (const auto& [c, advance] : kOtherAdvances) {
    if (c == unit) return advance;
  }
  // Anything else (another script, a symbol, a character drawn from another
  // font) counts one em, about the widest letters' advance; the second half of a
  // surrogate pair adds nothing.
  return unit >= 0xDC00 && unit <= 0xDFFF ? 0 : kUnitsPerEm;
}

// Rows fill QualityStyle by position, so a field added or moved there has to be followed in every
// row. The first row doubles as the fallback of qualityStyle and must stay the plain quality.
const std::vector<QualityRow>& qualityTable() {
  static const std::vector<QualityRow> table = {
      {doc::quality::kNormale, {"encre", 2, {}, false, 1, Cut::None, false}},
      {doc::quality::kProche, {"vert", 2, {}, false, 2, Cut::None, false}},
      {doc::quality::kProcheConflictuelle, {"rouge", 2, {}, true, 2, Cut::None, false}},
      {doc::quality::kFusionnelle, {"vert", 2, {}, false, 3, Cut::None, false}},
      {doc::quality::kFusionnelleConflictuelle, {"rouge", 2, {}, true, 3, Cut::None, false}},
      {doc::quality::kDistante, {"gris", 1.5, {3, 4}, false, 1, Cut::None, false}},
      {doc::quality::kDistanteConflictuelle, {"rouge", 2, {3, 4}, true, 1, Cut::None, false}},
      {doc::quality::kConflictuelle, {"rouge", 2, {}, true, 1, Cut::None, false}},
      {doc::quality::kRompue, {"gris", 2, {}, false, 1, Cut::Cut, false}},
      {doc::quality::kRompueReparee, {"vert", 2, {}, false, 1, Cut::CutAndBridge, false}},
      {doc::quality::kViolencePhysique, {"abus", 2.5, {}, true, 1, Cut::None, true}},
      {doc::quality::kViolencePsychologique, {"abus", 2.5, {10, 4}, false, 1, Cut::None, true}},
      {doc::quality::kViolenceSexuelle, {"abus", 3, {10, 4, 2, 4}, false, 1, Cut::None, true}},
      {doc::quality::kNegligence, {"abus", 2, {1, 6}, false, 1, Cut::None, true}},
  };
  return table;
}

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point scaled(Point a, double k) { return {a.x * k, a.y * k}; }

std::string dashText(const std::vector<double>& dash) {
  std::string out;
  for (double v : dash) out += (out.empty() ? "" : ",") + jsNumberText(v);
  return out;
}

// Empty fields are kept, so "a//b" gives three fields and an empty string gives one.
// lookAlikeQualities depends on this, because it removes the width by its position.
std::vector<std::string> splitFields(const std::string& signature) {
  std::vector<std::string> fields(1);
  for (char c : signature) {
    if (c == '/') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// ASCII whitespace only: a no-break space is not a separator, so words joined by one stay on the
// same line when a label wraps.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (isSpace(c)) {
      if (!current.empty()) out.push_back(std::move(current));
      // A moved-from string has an unspecified content; clearing it makes it a known empty word
      // again.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace

// "encre" has no test of its own: it gets the ink colour from the last return, as does any unknown
// name.
std::string_view teinteColour(std::string_view teinte) {
  if (teinte == "vert") return colour::kGreen;
  if (teinte == "gris") return colour::kGrey;
  if (teinte == "rouge") return colour::kRed;
  if (teinte == "abus") return colour::kAbuse;
  return colour::kInk;
}

// Returns a copy, which lineStyle then modifies without touching the shared table. An unknown or
// empty type gets the first row.
QualityStyle qualityStyle(std::string_view emotionalType) {
  for (const QualityRow& row : qualityTable()) {
    if (row.quality == emotionalType) return row.style;
  }
  return qualityTable().front().style;
}

// An empty result means a solid line. That covers a filiation that is neither an adoption nor a
// placement, as well as the structural types not tested here.
std::vector<double> structuralDash(std::string_view structuralType, std::string_view filiationKind) {
  if (structuralType == doc::structural::kUnionLibre) return {5, 4};
  if (structuralType == doc::structural::kFiancailles) return {2, 3};
  if (structuralType == doc::structural::kFiliation) {
    if (filiationKind == doc::filiation::kAdoption) return {7, 4};
    if (filiationKind == doc::filiation::kPlacement) return {2, 4};
  }
  return {};
}

// Colour, width and arrow always come from the quality; a structural notation replaces the dash,
// the stroke count, the zigzag and the cut. On such a type kFusionnelle stays green at width 2 but
// goes from three strokes to one.
QualityStyle lineStyle(const doc::EdgeData& data) {
  QualityStyle style = qualityStyle(doc::emotionalTypeOf(data));
  const std::string_view type = doc::structuralTypeOf(data);
  if (doc::isStructuralNotation(type)) {
    style.dash = structuralDash(type, doc::filiationKindOf(data));
    style.strokes = 1;
    style.zigzag = false;
    style.cut = Cut::None;
  }
  return style;
}

// Eight fields separated by slashes: colour, width, dash, stroke count, zigzag, cut, bridge and
// arrow. Fields that do not apply stay empty, so positions are fixed. kConflictuelle on a plain
// link gives "rouge/2//1/zig-seul///". Two edges with the same signature are treated as looking
// the same, so a new visible property of the style needs a field here.
std::string lineSignature(const doc::EdgeData& data) {
  const QualityStyle quality = qualityStyle(doc::emotionalTypeOf(data));
  const QualityStyle drawn = lineStyle(data);
  const bool structural = doc::isStructuralNotation(doc::structuralTypeOf(data));
  std::string zig;
  if (quality.zigzag && !structural) zig = drawn.strokes == 1 && drawn.dash.empty() ? "zig-seul" : "zig-sur";
  const bool cut = drawn.cut != Cut::None;
  const std::string_view direction = doc::directionOf(data);
  std::string arrow;
  // The direction counts only for qualities that carry an arrow; on the others, changing it leaves
  // the signature as it was.
  if (quality.arrow && !direction.empty()) arrow = "fleche:" + std::string(direction);
  return std::string(drawn.teinte) + "/" + jsNumberText(drawn.width) + "/" + dashText(drawn.dash) + "/" +
         std::to_string(drawn.strokes) + "/" + zig + "/" + (cut ? "coupure" : "") + "/" +
         (drawn.cut == Cut::CutAndBridge ? "passerelle" : "") + "/" + arrow;
}

// Compares the edge with a copy retyped as a plain link; a difference means the structural
// notation hides or replaces part of the quality. A structural line with kConflictuelle loses its
// zigzag, so it is reported as muted.
bool isMutedQuality(const doc::EdgeData& data) {
  if (doc::emotionalTypeOf(data) == doc::quality::kNormale) return false;
  // Already drawn as a plain link: nothing to compare it with.
  if (data.structuralType == doc::structural::kNormal) return false;
  doc::EdgeData asLink = data;
  asLink.structuralType = std::string(doc::structural::kNormal);
  return lineSignature(data) != lineSignature(asLink);
}

// Tries each candidate quality on a copy of the edge, leaving its structural type and direction
// alone, and returns those that draw the same or nearly so, in candidate order. The edge's current
// quality is skipped.
std::vector<std::string> lookAlikeQualities(const doc::EdgeData& data, std::span<const std::string_view> candidates) {
  const std::string own = lineSignature(data);
  std::vector<std::string> ownFields = splitFields(own);
  const double ownWidth = lineStyle(data).width;
  // Field 1 is the width. It is dropped here and from each candidate below, since widths are
  // compared with a tolerance instead of as text.
  ownFields.erase(ownFields.begin() + 1);
  std::vector<std::string> out;
  for (std::string_view candidate : candidates) {
    if (candidate == doc::emotionalTypeOf(data)) continue;
    doc::EdgeData other = data;
    other.emotionalType = std::string(candidate);
    const std::string signature = lineSignature(other);
    std::vector<std::string> fields = splitFields(signature);
    fields.erase(fields.begin() + 1);
    // On a structural line, whose dash no longer depends on the quality, kViolencePsychologique
    // (2.5) and kViolenceSexuelle (3) differ by 0.5 and look alike, while kNegligence (2) and
    // kViolenceSexuelle differ by exactly 1 and do not.
    const bool nearWidth = std::abs(lineStyle(other).width - ownWidth) < 1;
    if (signature == own || (fields == ownFields && nearWidth)) out.emplace_back(candidate);
  }
  return out;
}

// Collects the parts in a fixed order: union, separation, divorce, then period. The event label is
// a fallback, used only when no date gave a part.
std::string lineLabelText(const doc::EdgeData& data) {
  const std::string_view type = doc::structuralTypeOf(data);
  std::vector<std::string> parts;
  const std::string& dateUnion = doc::textOf(data.dateUnion);
  if (!dateUnion.empty()) {
    // Types other than a free union or an engagement take the marriage wording, separated and
    // divorced couples included.
    const char* key = type == doc::structural::kUnionLibre    ? "notation.union.unionLibre"
                      : type == doc::structural::kFiancailles ? "notation.union.fiancailles"
                                                              : "notation.union.mariage";
    parts.push_back(i18n::translate(key) + " " + dateUnion);
  }
  // The dereference on the next line depends on this test: a non-empty text means the optional
  // holds a value.
  if (!doc::textOf(data.dateSeparation).empty())
    parts.push_back(i18n::translate("notation.union.separation") + " " + *data.dateSeparation);
  if (!doc::textOf(data.dateDivorce).empty())
    parts.push_back(i18n::translate("notation.union.divorce") + " " + *data.dateDivorce);
  if (!doc::isSiblingOrTwinType(type)) {
    const std::string& debut = doc::textOf(data.dateDebut);
    const std::string& fin = doc::textOf(data.dateFin);
    if (!debut.empty() && !fin.empty()) {
      parts.push_back(debut + "\u2013" + fin);
    } else if (!debut.empty()) {
      parts.push_back(i18n::translate("notation.periode.depuis") + " " + debut);
    } else if (!fin.empty()) {
      parts.push_back(i18n::translate("notation.periode.jusquen") + " " + fin);
    }
  }
  if (parts.empty()) return doc::textOf(data.eventLabel);
  std::string out;
  // wrapCoupleLabel splits at this em dash, so the separator must stay the same in both places.
  // The en dash inside a period is not a breaking point.
  for (const std::string& part : parts) out += (out.empty() ? "" : " \u2014 ") + part;
  return out;
}

// kMutuelle sets both ends, and a direction that matches none of the constants sets neither.
ArrowEnds arrowEnds(const QualityStyle& style, std::string_view direction) {
  if (!style.arrow) return {};
  return {direction == doc::direction::kBToA || direction == doc::direction::kMutuelle,
          direction == doc::direction::kAToB || direction == doc::direction::kMutuelle};
}

// Gives steps - 1 inner points, shifted in turn to either side along y, or along x when the
// segment is steeper than 45 degrees. From (0,0) to (40,0) with 4 steps and amplitude 3, they are
// (10,-3), (20,3) and (30,-3). Both ends are kept exact so that the rest of the route joins on.
std::vector<Point> zigzagPoints(Point p0, Point p1, int steps, double amplitude) {
  std::vector<Point> points{p0};
  const bool vertical = std::abs(p1.y - p0.y) > std::abs(p1.x - p0.x);
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    Point p{p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t};
    const double shift = i % 2 == 0 ? amplitude : -amplitude;
    (vertical ? p.x : p.y) += shift;
    points.push_back({round2(p.x), round2(p.y)});
  }
  points.push_back(p1);
  return points;
}

// On equal lengths the first segment wins. The result is 0 for a route without segments too, so
// the caller checks the size before reading the segment's second point.
std::size_t longestSegment(const Polyline& route) {
  std::size_t longest = 0;
  double best = -1;
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const double length = std::hypot(route[i + 1].x - route[i].x, route[i + 1].y - route[i].y);
    if (length > best) {
      best = length;
      longest = i;
    }
  }
  return longest;
}

// The route needs at least two points, because the end points read a segment's normal;
// qualityOnRoute checks this first. A positive offset moves a left-to-right segment towards +y.
Polyline offsetRoute(const Polyline& route, double offset) {
  // The unit normal (−dy, dx) of each segment; a zero-length one takes its
  // neighbour's.
  std::vector<Point> normals;
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const double dx = route[i + 1].x - route[i].x;
    const double dy = route[i + 1].y - route[i].y;
    const double length = std::hypot(dx, dy);
    normals.push_back(length == 0 ? Point{} : Point{-dy / length, dx / length});
  }
  // The forward pass fills gaps from the segment before; the backward pass then covers zero-length
  // segments at the start. If all the points coincide the normals stay zero and the route does not
  // move.
  for (std::size_t i = 1; i < normals.size(); ++i) {
    if (normals[i] == Point{}) normals[i] = normals[i - 1];
  }
  for (std::size_t i = normals.size(); i-- > 1;) {
    if (normals[i - 1] == Point{}) normals[i - 1] = normals[i];
  }
  Polyline out;
  for (std::size_t i = 0; i < route.size(); ++i) {
    if (i == 0 || i + 1 == route.size()) {
      out.push_back(add(route[i], scaled(normals[i == 0 ? 0 : i - 1], offset)));
      continue;
    }
    // A mitred corner: on both neighbouring offset segments at once.
    const Point in = normals[i - 1];
    const Point outward = normals[i];
    // One plus the cosine of the turn. For (0,0), (10,0), (10,10) and an offset of 2, the normals
    // are (0,1) and (-1,0), turn is 1 and the corner lands on (8,2).
    const double turn = 1 + in.x * outward.x + in.y * outward.y;
    // When the route doubles back, the normals cancel out and turn nears 0; the incoming normal
    // alone avoids the division.
    out.push_back(turn < 1e-9 ? add(route[i], scaled(in, offset))
                              : add(route[i], scaled(add(in, outward), offset / turn)));
  }
  return out;
}

std::vector<Element> qualityOnSegment(Point p0, Point p1, const QualityStyle& style, ArrowEnds arrows,
                                      const std::string& arrowMarker, const SegmentGeometry& geometry) {
  return qualityOnRoute({p0, p1}, style, arrows, arrowMarker, geometry);
}

// Adds the base strokes first, then the zigzag, and settles the arrowheads last. Several strokes
// take precedence over a cut, and a cut over a dash. arrowsPlaced records whether a stroke already
// carries the markers, so that they are not drawn twice.
std::vector<Element> qualityOnRoute(const Polyline& route, const QualityStyle& style, ArrowEnds arrows,
                                    const std::string& arrowMarker, const SegmentGeometry& geometry) {
  if (route.size() < 2) return {};
  const std::string colour(teinteColour(style.teinte));
  // Has no dash: parallel strokes, cut halves, the bridge and zigzags are solid, and only the main
  // line is dashed.
  const Stroke plain = stroke(colour, style.width);
  const std::size_t run = longestSegment(route);
  const Point p0 = route[run];
  const Point p1 = route[run + 1];
  const double dx = p1.x - p0.x;
  const double dy = p1.y - p0.y;
  const double length = std::hypot(dx, dy);
  std::vector<Element> out;
  const auto withArrows = [&](Path path) {
    if (arrows.start) path.markerStart = arrowMarker;
    if (arrows.end) path.markerEnd = arrowMarker;
    return path;
  };
  // The longest segment has no length, so all points coincide. Returning here also keeps the unit
  // vector below from dividing by zero.
  if (length == 0) {
    // Nothing to cut or double: the line itself.
    out.push_back(element(withArrows(polyline(route, stroke(colour, style.width, style.dash)))));
    return out;
  }
  const Point u{dx / length, dy / length};
  const Point n{-u.y, u.x};
  const Point mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  // The route up to the run's start then `p`, and `p` then the route from the run's end.
  const auto upTo = [&](Point p) {
    // With four points and run 1, upTo(p) gives points 0 and 1 then p, and from(p) gives p then
    // points 2 and 3.
    Polyline part(route.begin(), route.begin() + static_cast<std::ptrdiff_t>(run) + 1);
    part.push_back(p);
    return part;
  };
  const auto from = [&](Point p) {
    Polyline part{p};
    part.insert(part.end(), route.begin() + static_cast<std::ptrdiff_t>(run) + 1, route.end());
    return part;
  };

  bool arrowsPlaced = false;
  if (style.strokes > 1) {
    // Neighbouring strokes are 4 apart in both cases. Any count above two is drawn as three.
    const std::vector<double> shifts = style.strokes == 2 ? std::vector<double>{-2, 2} : std::vector<double>{-4, 0, 4};
    for (double k : shifts) out.push_back(element(polyline(offsetRoute(route, k), plain)));
  } else if (style.cut != Cut::None) {
    // Leaves a gap of 5 around the middle: on a run from x 0 to 100 the halves stop at 47.5 and
    // 52.5, each closed by a bar.
    const Point a = add(mid, scaled(u, -2.5));
    const Point b = add(mid, scaled(u, 2.5));
    // Each half takes only the marker of its outer end; withArrows would also put arrowheads at
    // the gap.
    Path first = polyline(upTo(a), plain);
    if (arrows.start) first.markerStart = arrowMarker;
    Path second = polyline(from(b), plain);
    if (arrows.end) second.markerEnd = arrowMarker;
    out.push_back(element(std::move(first)));
    out.push_back(element(std::move(second)));
    const double half = geometry.cutBar / 2;
    for (Point c : {a, b}) out.push_back(element(line(add(c, scaled(n, -half)), add(c, scaled(n, half)), stroke(colour, 2))));
    if (style.cut == Cut::CutAndBridge) {
      Path bridge;
      // The curve rises to half of bridgeHeight, since that value places the control point and the
      // ends lie on the line.
      bridge.steps = {moveTo(add(mid, scaled(u, -geometry.bridgeReach))),
                      quadTo(add(mid, scaled(n, -geometry.bridgeHeight)), add(mid, scaled(u, geometry.bridgeReach)))};
      bridge.stroke = plain;
      out.push_back(element(std::move(bridge)));
    }
    arrowsPlaced = true;
  } else if (!style.zigzag || !style.dash.empty()) {
    // The main line; under a zigzag when a dashed quality also zigzags.
    out.push_back(element(style.zigzag ? polyline(route, stroke(colour, style.width, style.dash))
                                       : withArrows(polyline(route, stroke(colour, style.width, style.dash)))));
    // A dashed line under a zigzag leaves the arrows to the code below.
    arrowsPlaced = !style.zigzag;
  }
  if (style.zigzag) {
    // The zigzag runs along the run. Drawn alone, it carries the rest of the
    // route with it; over other strokes, those draw the rest.
    Polyline zig = zigzagPoints(p0, p1, geometry.zigzagSteps, geometry.zigzagAmplitude);
    const bool alone = style.strokes == 1 && style.dash.empty();
    // On a two-point route the zigzag ends where the line ends, so it can carry the arrows. On a
    // longer route over other strokes it covers one segment only, and the arrows go to the first
    // stroke instead.
    if (route.size() == 2 || alone) {
      if (alone) {
        // The zigzag already holds both ends of the run, so the points added stop before
        // route[run] and resume at run + 2.
        zig.insert(zig.begin(), route.begin(), route.begin() + static_cast<std::ptrdiff_t>(run));
        zig.insert(zig.end(), route.begin() + static_cast<std::ptrdiff_t>(run) + 2, route.end());
      }
      out.push_back(element(withArrows(polyline(std::move(zig), plain))));
      arrowsPlaced = true;
    } else {
      out.push_back(element(polyline(std::move(zig), plain)));
    }
  }
  // Also reached by a dashed zigzag on a route with bends. In both cases the first element is a
  // polyline, which std::get needs.
  if (!arrowsPlaced && !out.empty() && (arrows.start || arrows.end)) {
    // Parallel strokes: the arrows go on the first one.
    std::get<Path>(out.front().shape) = withArrows(std::get<Path>(out.front().shape));
  }
  return out;
}

// One slash for a separation, two for a divorce set 11 apart around the mark; other types give
// none.
std::vector<Element> coupleSlashes(Point mark, std::string_view structuralType) {
  std::vector<double> centres;
  if (structuralType == doc::structural::kSeparation) centres = {mark.x};
  if (structuralType == doc::structural::kDivorce) centres = {mark.x - 5.5, mark.x + 5.5};
  std::vector<Element> out;
  for (double x : centres) {
    out.push_back(element(line({x - 4, mark.y - 8}, {x + 4, mark.y + 8}, stroke(std::string(colour::kInk), 2))));
  }
  return out;
}

// Counts every UTF-16 unit as 5.99 wide at size 11, whatever the letter, so ten units give 59.9.
double estimatedTextWidth(std::string_view text, double size) {
  return 5.99 * static_cast<double>(utf16Length(text)) * size / 11;
}

// Adds up the advances as integers and scales once at the end: "AB" is 1401 + 1405 units, about
// 15.07 at size 11.
double renderedTextWidth(std::string_view text, double size) {
  int units = 0;
  for (char16_t unit : toUtf16(text)) units += advanceOf(unit);
  return units * size / kUnitsPerEm;
}

// A label that fits is returned whole, dashes included. Otherwise each piece between em dashes
// starts its own line and the dashes go: at width 60, "m 1990 — d 2001" (89.85) becomes "m 1990"
// and "d 2001".
std::vector<std::string> wrapCoupleLabel(std::string_view text, double availableWidth) {
  if (estimatedTextWidth(text, 11) <= availableWidth) return {std::string(text)};
  // Pieces between em dashes, whatever whitespace surrounds them.
  std::vector<std::string> pieces;
  const std::string_view dash = "\u2014";
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(dash, start);
    pieces.push_back(std::string(trimWhiteSpace(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start))));
    if (at == std::string_view::npos) break;
    start = at + dash.size();
  }
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) {
    std::string current;
    for (const std::string& word : words(piece)) {
      const std::string candidate = current.empty() ? word : current + " " + word;
      // A single word that is too wide stays whole on its own line; testing current first avoids
      // adding an empty line before it.
      if (!current.empty() && estimatedTextWidth(candidate, 11) > availableWidth) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
    }
    // Empty pieces, as from a leading dash, add no line, so the result can be empty for a text of
    // dashes and spaces.
    if (!current.empty()) lines.push_back(current);
  }
  return lines;
}

}  // namespace geno::notation
