#pragma once

// Placement of an order: the coordinates a left-to-right order of every
// generation row gives. Persons of generation g stand at y = 230·g; children
// are centred under their parents' union point; the patient stands at x = 0
// with their own family mirrored to one side; other families slide toward
// the patient; pinned persons keep their place and the others keep clear of
// them; a person's successive union points are raised one above the other
// where their couple lines would run over each other.
//
// Pure: the same nodes, structure and order give the same positions.

#include <vector>

#include "core/document/model.h"
#include "core/layout/structure.h"

namespace geno::layout {

inline constexpr double kRowHeight = 230;
inline constexpr double kUnionRowOffset = 34;
inline constexpr double kUnionLevelStep = 16;

// Couples whose label would not fit on one line between the partners at the
// usual spacing get the room it needs (Structure::partnerSpacing): the label's
// width as the images paint it, a margin on each side and a symbol's width
// between the partners' centres, up to a width past which the label wraps.
void makeRoomForCoupleLabels(Structure& structure, const std::vector<doc::Node>& nodes,
                             const std::vector<doc::Edge>& edges);

// Positions for every node, in node order. Pinned persons keep their own
// position; a node the order does not hold gets x = 0. Without gathering
// strays, an unmarried sibling the order puts away from its sibship stays
// where the order put it (the balanced placement starts from that, so that
// a sibling beside a sister's husband is not sent past the patient);
// `straysMoved` tells whether gathering moved anyone (when not, both ways
// give the same positions).
std::vector<doc::Position> placeOrder(const std::vector<doc::Node>& nodes, const Structure& structure,
                                      const RowOrder& order, bool gatherStrays = true, bool* straysMoved = nullptr);

}  // namespace geno::layout
