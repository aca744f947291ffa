#pragma once

// Candidate orders built over the whole genogram at once, for the layout
// search to complete and judge: the search's own moves change one row at a
// time and stop in the first local minimum, far from the orders in which
// families stand over their parents.
//
// Each row is split into family units (a couple with its union point, a
// person remarried between the partners of its unions in the order of the
// unions' dates, or a single person). Units are ordered by the barycentre of
// their parents' places (sweeping down) or of their children's places
// (sweeping up, whole sibships at a time, so that a sibship stays together
// and in birth order), then sifted (each sibship run, then each unit, put
// back where its lines cross the fewest others), turned round when a couple's
// or a remarried person's own lines cross less so, and neighbouring groups
// exchanged while that removes crossings between the rows. Rounds go on
// while they remove crossings, within a budget of comparisons; the round
// with the fewest is a candidate too. The patient's own side, which the
// placement mirrors, is ordered apart from the rest of its rows, each side
// keeping the places its units had among the row's units; the patient and
// its unions stay first, where the placement measures everything from.
//
// Deterministic: the same structure and start order give the same orders.

#include <vector>

#include "core/layout/structure.h"

namespace geno::layout {

// The start order with every family unit laid out in one piece: a couple's
// partners beside their union point, a remarried person between its
// partners, earlier union on the left as drawn.
RowOrder unitOrder(const Structure& structure, const RowOrder& start);

// Twins side by side: a twin without a union stands next to a co-twin of
// its row, on the side away from the co-twin's union, when a sibling stood
// between them (a twin's line over a sibling's is read as another birth).
RowOrder twinsTogether(const Structure& structure, RowOrder order);

// Candidate orders from the start order, the most swept last: one downward
// sweep, then down-up-down, each followed by the neighbouring exchanges,
// then the round with the fewest crossings between rows; with
// `medianOrder`, also the order dot would reach (median sweeps and
// exchanges of neighbours, the best of a few rounds).
std::vector<RowOrder> reducedCrossingOrders(const Structure& structure, const RowOrder& start, bool medianOrder);

}  // namespace geno::layout
