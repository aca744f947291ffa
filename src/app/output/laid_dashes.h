#pragma once

// Dashes laid out along an outline by us rather than by the painter's pen.
//
// The pen lays its dash pattern out again each time it strokes, from the
// first part of the outline inside the area painted when the outline is
// curved or thinner than a device pixel: a canvas painted area by area
// (tiles, exposed strips) would show its dashes shifted at the areas' edges.
// Laid out here, each dash sits where the pattern puts it counting from the
// start of its subpath, whatever area is painted; and only the dashes that
// reach into that area are made, so that a long dashed line costs a small
// tile only its few dashes there.

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <optional>

namespace geno::app {

// The dashes of `outline` that may leave ink in `visible` (every dash when
// it is null), as open subpaths to stroke with a solid pen of the same
// width, cap and join: `pattern` alternates dash and gap lengths in the
// outline's units (an odd count is repeated, as the pen repeats it), and
// starts afresh with each subpath. `reach` is how far past a dash's ends
// its ink may go (caps and joins). Curves are followed closely enough for a
// stroke at four times the outline's size. None when the pattern has no
// length or would make more dashes than laying them out is worth (the pen's
// own dashing is then used).
std::optional<QPainterPath> laidDashes(const QPainterPath& outline, const QList<qreal>& pattern,
                                       const QRectF& visible = QRectF(), double reach = 0);

// A long open polyline cut into pieces of about `pieceLength` (never within
// `guard` of a corner), with only the pieces that may leave ink in `visible`
// (widened by `reach`): what a stroke of the whole costs the painter grows
// with its length however little of it shows. The pieces are placed from
// the outline alone, so that every area painted strokes the same ones.
// None when no subpath is longer than a piece, when the outline has curves,
// or without an area: the outline is then stroked whole.
std::optional<QPainterPath> laidPieces(const QPainterPath& outline, double pieceLength, double guard,
                                       const QRectF& visible, double reach);

}  // namespace geno::app
