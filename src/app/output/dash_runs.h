#pragma once

// Dashes laid out along an outline by us rather than by the painter's pen.
//
// The pen lays its dash pattern out again each time it strokes, and where a
// stroke is thinner than a device pixel it starts the pattern from the first
// part of the outline inside the area painted: a canvas painted area by
// area (tiles, exposed strips) would show its dashes shifted at the areas'
// edges. Laid out here once, from the start of each subpath whatever is
// painted, the dashes are the same in every area; they come in runs of whole
// patterns, each run a path of its own, so that a run far outside the area
// painted costs the painter only a look at its bounds.

#include <QList>
#include <QPainterPath>
#include <vector>

namespace geno::app {

// The dashes of `outline` as open subpaths, to stroke with a solid pen of
// the same width, cap and join: `pattern` alternates dash and gap lengths in
// the outline's units (an odd count is repeated, as the pen repeats it),
// starting afresh at each subpath. Curves are followed closely enough for a
// stroke at four times the outline's size. Empty when the pattern has no
// length or would make so many dashes that laying them out is no help (the
// pen's own dashing is then used).
std::vector<QPainterPath> dashRuns(const QPainterPath& outline, const QList<qreal>& pattern);

}  // namespace geno::app
