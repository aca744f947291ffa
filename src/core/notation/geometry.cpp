/*
 * Turns the places of people and unions into attach points and polylines. outlineX finds the
 * symbol's edge at a given height; sideAttach and coupleRoute build on it, and rowDetourRoute gets
 * its ends from sideAttach. filiationRoute, straightLine and twinBracket take plain points and
 * know nothing of symbols, so their callers pick the attach points first. The functions keep no
 * state between calls.
 */
#include "core/notation/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/document/graph.h"

namespace geno::notation {

namespace {

constexpr double kCoupleBaseDrop = 46;      // a union at the standard level: point 46 below the row
constexpr double kCoupleLevelLimit = 115;   // farther than this, the line leaves at the standard height
constexpr double kElbowInset = 12;          // vertical run of an elbow, before the union point
constexpr double kFiliationDrop = 40;       // below this, the canvas routes round the side
constexpr double kFiliationStub = 20;
constexpr double kTwinApexRise = 34;
constexpr double kCrossbarRatio = 0.55;

double sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

// Using floor rather than std::round sends negative halves upward too: -0.125 becomes -0.12, where
// std::round would give -0.13.
double round2(double value) { return std::floor(value * 100 + 0.5) / 100; }

// The shape's gender is a string_view, so the shape must not outlive the text it points to.
PersonShape personShape(const doc::Node& person) {
  const doc::Identity& identity = doc::identityOf(person);
  return {person.position, doc::textOf(identity.gender), doc::hasLifeSymbol(identity)};
}

double outlineX(const PersonShape& person, Side side, double dy) {
  const double x = person.position.x;
  const double h = std::abs(dy);
  // Beyond 25 from the centre there is no outline to meet, and the root below would be taken of a
  // negative number.
  if (person.lifeSymbol || h > kOutlineHalfSize) return side == Side::kLeft ? x : x + kPersonSize;
  // Half-widths at dy = 16: the square gives 25, the circle sqrt(625 - 256) = 19.21, the diamond
  // 25 - 16 = 9. For a person at x = 100, the right side then lies at 155, 149.21 or 139.
  const double circle = std::sqrt(kOutlineHalfSize * kOutlineHalfSize - dy * dy);
  double w = 0;
  if (person.gender == doc::gender::kHomme) {
    w = kOutlineHalfSize;
  } else if (person.gender == doc::gender::kFemme) {
    w = circle;
  } else if (person.gender == doc::gender::kNonBinaire) {
    w = dy >= 0 ? kOutlineHalfSize : circle;
  } else {
    w = kOutlineHalfSize - h;
  }
  w = round2(w);
  return round2(side == Side::kLeft ? x + 30 - w : x + 30 + w);
}

Side facingSide(double nodeX, double otherX) { return otherX < nodeX + 30 ? Side::kLeft : Side::kRight; }

Point topAttach(const PersonShape& person) {
  const doc::Position& p = person.position;
  return {p.x + 30, person.lifeSymbol ? p.y : p.y + 5};
}

Point bottomAttach(const PersonShape& person) {
  const doc::Position& p = person.position;
  return {p.x + 30, person.lifeSymbol ? p.y + 60 : p.y + 55};
}

Point sideAttach(const PersonShape& person, Side side, double siblingStagger) {
  // The centre is 30 below the box top, so the attach height of 46 is dy = 16. The stagger is
  // taken from both values so that the point stays on the outline.
  return {outlineX(person, side, 16 - siblingStagger), person.position.y + kCoupleBaseDrop - siblingStagger};
}

Point handleAttach(const PersonShape& person, std::string_view handle, std::string_view fallback,
                   double siblingStagger) {
  namespace h = doc::handle;
  // The fallback is not checked in turn: one that is not top, bottom or left ends up on the right
  // side.
  if (handle != h::kTop && handle != h::kBottom && handle != h::kLeft && handle != h::kRight) handle = fallback;
  if (handle == h::kTop) return topAttach(person);
  if (handle == h::kBottom) return bottomAttach(person);
  return sideAttach(person, handle == h::kLeft ? Side::kLeft : Side::kRight, siblingStagger);
}

Point unionPoint(doc::Position unionPosition) {
  return {unionPosition.x + kUnionSize / 2, unionPosition.y + kUnionSize / 2};
}

double coupleExitHeight(const PersonShape& partner, double unionY, double shift) {
  const double base = partner.position.y + kCoupleBaseDrop;
  const double d = std::abs(unionY - base);
  // With the partner at y = 0 the base is 46. A union at 26 gives 46 - 20 = 26, a level line; one
  // at 66 also leaves at 26 and then drops. The floor of 5 below keeps the exit on the symbol.
  const double e = d >= kCoupleLevelLimit ? base + shift : base - d + shift;
  return std::max(e, partner.position.y + 5);
}

Polyline coupleRoute(const PersonShape& partner, Point union_, double shift) {
  const double e = coupleExitHeight(partner, union_.y, shift);
  const Side side = facingSide(partner.position.x, union_.x);
  const double exitX = outlineX(partner, side, e - (partner.position.y + 30));
  const double endY = union_.y + shift;
  if (e == endY) return {{exitX, e}, {union_.x, endY}};
  double k = 0;
  // This close to the union, a run standing 12 before it would fall at or behind the exit, so the
  // elbow turns halfway.
  if (std::abs(union_.x - exitX) <= kElbowInset) {
    k = (exitX + union_.x) / 2;
  } else {
    k = exitX < union_.x ? union_.x - kElbowInset : union_.x + kElbowInset;
  }
  if (shift != 0) {
    double sx = sign(k - exitX);
    if (sx == 0) sx = sign(union_.x - k);
    if (sx == 0) sx = 1;
    double sy = sign(endY - e);
    if (sy == 0) sy = 1;
    // Going right and down to a union at x = 200, k is 188: the upper stroke (-2.5) turns at 190.5
    // and the lower one at 185.5, so they do not cross at the corners.
    k += -sx * sy * shift;
  }
  return {{exitX, e}, {k, e}, {k, endY}, {union_.x, endY}};
}

std::vector<Polyline> coupleRoutes(const PersonShape& partner, Point union_, bool consanguineous) {
  if (!consanguineous) return {coupleRoute(partner, union_, 0)};
  return {coupleRoute(partner, union_, -2.5), coupleRoute(partner, union_, 2.5)};
}

Polyline filiationRoute(Point start, Point end, double stagger, FiliationStyle style) {
  if (style == FiliationStyle::kStandalone || end.y - start.y > kFiliationDrop) {
    const double m = (start.y + end.y) / 2 + stagger;
    return {start, {start.x, m}, {end.x, m}, end};
  }
  // At a drop of exactly 40 the two stubs of 20 end at one height; with less, the middle run
  // climbs. The stagger has no effect on this route.
  const double midX = (start.x + end.x) / 2;
  return {start,
          {start.x, start.y + kFiliationStub},
          {midX, start.y + kFiliationStub},
          {midX, end.y - kFiliationStub},
          {end.x, end.y - kFiliationStub},
          end};
}

Polyline straightLine(Point a, Point b, double offset) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Returning early on a zero length also avoids dividing by it below.
  if (offset == 0 || length == 0) return {a, b};
  const Point n{-dy / length * offset, dx / length * offset};
  return {{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}};
}

bool detourableEnds(doc::Position a, doc::Position b) {
  return std::abs(a.y - b.y) < kPersonSize && std::abs(a.x - b.x) >= kPersonSize;
}

Polyline rowDetourRoute(const PersonShape& source, const PersonShape& target, double siblingStagger,
                        const RowDetour& detour) {
  // For people at (0, 0) and (240, 0) with depth 14, inset 8 and rise 5, the line leaves at height
  // 41, its legs stand at x = 68 and 232, and the run lies at y = 74.
  const double run = std::max(source.position.y, target.position.y) + kPersonSize + detour.depth;
  const auto end = [&](const PersonShape& person, const PersonShape& other) {
    const Side side = facingSide(person.position.x, other.position.x + kPersonSize / 2);
    const Point exit = sideAttach(person, side, siblingStagger + detour.rise);
    const double leg = side == Side::kRight ? person.position.x + kPersonSize + detour.inset
                                            : person.position.x - detour.inset;
    return std::pair{exit, leg};
  };
  const auto [from, fromLeg] = end(source, target);
  const auto [to, toLeg] = end(target, source);
  return {from, {fromLeg, from.y}, {fromLeg, run}, {toLeg, run}, {toLeg, to.y}, to};
}

TwinBracket twinBracket(Point s, Point t, bool identical) {
  const Point apex{(s.x + t.x) / 2, std::min(s.y, t.y) - kTwinApexRise};
  TwinBracket bracket{{s, apex, t}, std::nullopt};
  if (identical) {
    // Both bar ends lie 55% of the way down their arms. With ends at (0, 100) and (100, 100) the
    // apex is (50, 66) and the bar runs from x = 22.5 to 77.5 at y = 84.7.
    bracket.crossbar = Polyline{{apex.x + kCrossbarRatio * (s.x - apex.x), apex.y + kCrossbarRatio * (s.y - apex.y)},
                                {apex.x + kCrossbarRatio * (t.x - apex.x), apex.y + kCrossbarRatio * (t.y - apex.y)}};
  }
  return bracket;
}

}  // namespace geno::notation
