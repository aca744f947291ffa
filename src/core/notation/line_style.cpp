#include "core/notation/line_style.h"

#include <cmath>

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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (isSpace(c)) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace

std::string_view teinteColour(std::string_view teinte) {
  if (teinte == "vert") return colour::kGreen;
  if (teinte == "gris") return colour::kGrey;
  if (teinte == "rouge") return colour::kRed;
  if (teinte == "abus") return colour::kAbuse;
  return colour::kInk;
}

QualityStyle qualityStyle(std::string_view emotionalType) {
  for (const QualityRow& row : qualityTable()) {
    if (row.quality == emotionalType) return row.style;
  }
  return qualityTable().front().style;
}

std::vector<double> structuralDash(std::string_view structuralType, std::string_view filiationKind) {
  if (structuralType == doc::structural::kUnionLibre) return {5, 4};
  if (structuralType == doc::structural::kFiancailles) return {2, 3};
  if (structuralType == doc::structural::kFiliation) {
    if (filiationKind == doc::filiation::kAdoption) return {7, 4};
    if (filiationKind == doc::filiation::kPlacement) return {2, 4};
  }
  return {};
}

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

std::string lineSignature(const doc::EdgeData& data) {
  const QualityStyle quality = qualityStyle(doc::emotionalTypeOf(data));
  const QualityStyle drawn = lineStyle(data);
  const bool structural = doc::isStructuralNotation(doc::structuralTypeOf(data));
  std::string zig;
  if (quality.zigzag && !structural) zig = drawn.strokes == 1 && drawn.dash.empty() ? "zig-seul" : "zig-sur";
  const bool cut = drawn.cut != Cut::None;
  const std::string_view direction = doc::directionOf(data);
  std::string arrow;
  if (quality.arrow && !direction.empty()) arrow = "fleche:" + std::string(direction);
  return std::string(drawn.teinte) + "/" + jsNumberText(drawn.width) + "/" + dashText(drawn.dash) + "/" +
         std::to_string(drawn.strokes) + "/" + zig + "/" + (cut ? "coupure" : "") + "/" +
         (drawn.cut == Cut::CutAndBridge ? "passerelle" : "") + "/" + arrow;
}

bool isMutedQuality(const doc::EdgeData& data) {
  if (doc::emotionalTypeOf(data) == doc::quality::kNormale) return false;
  doc::EdgeData asLink = data;
  asLink.structuralType = std::string(doc::structural::kNormal);
  return lineSignature(data) != lineSignature(asLink);
}

std::vector<std::string> lookAlikeQualities(const doc::EdgeData& data, std::span<const std::string_view> candidates) {
  const std::string own = lineSignature(data);
  std::vector<std::string> ownFields = splitFields(own);
  const double ownWidth = lineStyle(data).width;
  ownFields.erase(ownFields.begin() + 1);
  std::vector<std::string> out;
  for (std::string_view candidate : candidates) {
    if (candidate == doc::emotionalTypeOf(data)) continue;
    doc::EdgeData other = data;
    other.emotionalType = std::string(candidate);
    const std::string signature = lineSignature(other);
    std::vector<std::string> fields = splitFields(signature);
    fields.erase(fields.begin() + 1);
    const bool nearWidth = std::abs(lineStyle(other).width - ownWidth) < 1;
    if (signature == own || (fields == ownFields && nearWidth)) out.emplace_back(candidate);
  }
  return out;
}

std::string lineLabelText(const doc::EdgeData& data) {
  const std::string_view type = doc::structuralTypeOf(data);
  std::vector<std::string> parts;
  const std::string& dateUnion = doc::textOf(data.dateUnion);
  if (!dateUnion.empty()) {
    const char* key = type == doc::structural::kUnionLibre    ? "notation.union.unionLibre"
                      : type == doc::structural::kFiancailles ? "notation.union.fiancailles"
                                                              : "notation.union.mariage";
    parts.push_back(i18n::translate(key) + " " + dateUnion);
  }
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
  for (const std::string& part : parts) out += (out.empty() ? "" : " \u2014 ") + part;
  return out;
}

ArrowEnds arrowEnds(const QualityStyle& style, std::string_view direction) {
  if (!style.arrow) return {};
  return {direction == doc::direction::kBToA || direction == doc::direction::kMutuelle,
          direction == doc::direction::kAToB || direction == doc::direction::kMutuelle};
}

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

std::vector<Element> qualityOnSegment(Point p0, Point p1, const QualityStyle& style, ArrowEnds arrows,
                                      const std::string& arrowMarker, const SegmentGeometry& geometry) {
  const std::string colour(teinteColour(style.teinte));
  const Stroke plain = stroke(colour, style.width);
  const double dx = p1.x - p0.x;
  const double dy = p1.y - p0.y;
  const double length = std::hypot(dx, dy);
  std::vector<Element> out;
  const auto withArrows = [&](Path path) {
    if (arrows.start) path.markerStart = arrowMarker;
    if (arrows.end) path.markerEnd = arrowMarker;
    return path;
  };
  if (length == 0) {
    // Nothing to cut or double: the segment itself.
    out.push_back(element(withArrows(line(p0, p1, stroke(colour, style.width, style.dash)))));
    return out;
  }
  const Point u{dx / length, dy / length};
  const Point n{-u.y, u.x};
  const Point mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  const auto offset = [&](double k) {
    return line(add(p0, scaled(n, k)), add(p1, scaled(n, k)), plain);
  };

  bool arrowsPlaced = false;
  if (style.strokes > 1) {
    const std::vector<double> shifts = style.strokes == 2 ? std::vector<double>{-2, 2} : std::vector<double>{-4, 0, 4};
    for (double k : shifts) out.push_back(element(offset(k)));
  } else if (style.cut != Cut::None) {
    const Point a = add(mid, scaled(u, -2.5));
    const Point b = add(mid, scaled(u, 2.5));
    Path first = line(p0, a, plain);
    if (arrows.start) first.markerStart = arrowMarker;
    Path second = line(b, p1, plain);
    if (arrows.end) second.markerEnd = arrowMarker;
    out.push_back(element(std::move(first)));
    out.push_back(element(std::move(second)));
    const double half = geometry.cutBar / 2;
    for (Point c : {a, b}) out.push_back(element(line(add(c, scaled(n, -half)), add(c, scaled(n, half)), stroke(colour, 2))));
    if (style.cut == Cut::CutAndBridge) {
      Path bridge;
      bridge.steps = {moveTo(add(mid, scaled(u, -geometry.bridgeReach))),
                      quadTo(add(mid, scaled(n, -geometry.bridgeHeight)), add(mid, scaled(u, geometry.bridgeReach)))};
      bridge.stroke = plain;
      out.push_back(element(std::move(bridge)));
    }
    arrowsPlaced = true;
  } else if (!style.zigzag || !style.dash.empty()) {
    // The main line; under a zigzag when a dashed quality also zigzags.
    out.push_back(element(style.zigzag ? line(p0, p1, stroke(colour, style.width, style.dash))
                                       : withArrows(line(p0, p1, stroke(colour, style.width, style.dash)))));
    arrowsPlaced = !style.zigzag;
  }
  if (style.zigzag) {
    Path zig = polyline(zigzagPoints(p0, p1, geometry.zigzagSteps, geometry.zigzagAmplitude), plain);
    out.push_back(element(withArrows(std::move(zig))));
    arrowsPlaced = true;
  }
  if (!arrowsPlaced && !out.empty() && (arrows.start || arrows.end)) {
    // Parallel strokes: the arrows go on the first one.
    std::get<Path>(out.front().shape) = withArrows(std::get<Path>(out.front().shape));
  }
  return out;
}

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

double estimatedTextWidth(std::string_view text, double size) {
  return 5.99 * static_cast<double>(utf16Length(text)) * size / 11;
}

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
      if (!current.empty() && estimatedTextWidth(candidate, 11) > availableWidth) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
    }
    if (!current.empty()) lines.push_back(current);
  }
  return lines;
}

}  // namespace geno::notation
