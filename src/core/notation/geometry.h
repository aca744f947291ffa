#pragma once

// Where lines meet symbols, and the routes of the structural lines: the one
// place that computes the points the canvas, the standalone drawing and the
// layout's crossing count all use. Canvas units, y downward; a person's
// position is the top-left corner of its 60 × 60 box, a union's the top-left
// corner of its 24 × 24 box.

#include <optional>
#include <string_view>
#include <vector>

#include "core/document/model.h"

namespace geno::notation {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The points of one stroke, joined by straight pieces.
using Polyline = std::vector<Point>;

enum class Side { kLeft, kRight };

inline constexpr double kPersonSize = 60;
inline constexpr double kUnionSize = 24;
inline constexpr double kOutlineHalfSize = 25;

// Rounded to 2 decimals, halves upward (as the stored drawings were computed).
double round2(double value);

// What the attach points of a person depend on.
struct PersonShape {
  doc::Position position;
  std::string_view gender;  // an unknown value draws the diamond
  bool lifeSymbol = false;  // a perinatal symbol: lines meet the box edge
};

PersonShape personShape(const doc::Node& person);

// The x at which the symbol's outline, on `side`, meets the horizontal line
// `dy` below the symbol's centre (negative dy: above). Rounded to 2 decimals.
double outlineX(const PersonShape& person, Side side, double dy);

// kLeft when `otherX` lies left of the symbol's centre line.
Side facingSide(double nodeX, double otherX);

Point topAttach(const PersonShape& person);
Point bottomAttach(const PersonShape& person);
// The side attach point of a line that is not a couple edge; a sibling
// stagger raises it (41 reaches the top of the symbol).
Point sideAttach(const PersonShape& person, Side side, double siblingStagger);
// The attach point named by a person handle ("top", "bottom", "left",
// "right"); any other name reads as `fallback`.
Point handleAttach(const PersonShape& person, std::string_view handle, std::string_view fallback,
                   double siblingStagger);

// A union's point: the centre of its box.
Point unionPoint(doc::Position unionPosition);

// Height at which a couple edge leaves its partner, for a shift s (±2.5 for
// the two strokes of a consanguineous couple, else 0).
double coupleExitHeight(const PersonShape& partner, double unionY, double shift);

// One couple stroke from the partner to the union point (shifted by `shift`
// vertically at its end): a straight segment when it runs level, else an
// elbow whose vertical run stands 12 before the union point. For a shifted
// stroke the elbow's vertical run moves sideways so that the two strokes of a
// consanguineous couple stay 5 apart round the corners.
Polyline coupleRoute(const PersonShape& partner, Point union_, double shift);
// The strokes of a couple edge: one, or two at ±2.5 for a consanguineous couple.
std::vector<Polyline> coupleRoutes(const PersonShape& partner, Point union_, bool consanguineous);

// The canvas routes a child standing above or barely below its parents round
// the side; the standalone drawing (and the layout's score) always drops.
enum class FiliationStyle { kCanvas, kStandalone };

// From the union point (or a single parent's bottom attach point) to the
// child's top attach point, with square corners. `stagger` moves the
// horizontal run down (lines from a union only).
Polyline filiationRoute(Point start, Point end, double stagger, FiliationStyle style);

// One segment, both ends moved by `offset` along the unit normal (−dy, dx)
// of the direction a → b (a zero-length segment stays).
Polyline straightLine(Point a, Point b, double offset);

// A line joining two persons of one row that would run through the symbols
// standing between them goes round them underneath: out of the side facing
// the other end (raised by `rise` above the side attach point), a short way
// out, down to `depth` below the lower of the two boxes, across, and up and
// into the other end the same way. `inset` is how far outside the end boxes
// the vertical legs stand. Several such lines of a row nest: the inner ones
// (shorter spans) run higher, with their legs farther from the ends and
// leaving higher, so that nested lines neither cross nor lie on each other.
struct RowDetour {
  double depth = 0;  // 0: no detour, the straight line
  double inset = 0;
  double rise = 0;
  friend bool operator==(const RowDetour&, const RowDetour&) = default;
};

// Whether two persons stand in one row as far as a detour goes: their boxes
// overlap in height and not in width.
bool detourableEnds(doc::Position a, doc::Position b);

// The route of a detoured line from `source` to `target`, with the sibling
// stagger of its attach points: six points, the run below the row between
// the third and the fourth.
Polyline rowDetourRoute(const PersonShape& source, const PersonShape& target, double siblingStagger,
                        const RowDetour& detour);

struct TwinBracket {
  Polyline path;                    // S → apex → T
  std::optional<Polyline> crossbar;  // identical twins
};

// The apex stands midway in x, 34 above the higher end.
TwinBracket twinBracket(Point s, Point t, bool identical);

}  // namespace geno::notation
