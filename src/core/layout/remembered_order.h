#pragma once

// The order remembered in the document: applied to a fresh order so that a
// dossier opens as it was left, completed with the nodes an edit added, and
// written back.

#include <functional>
#include <vector>

#include "core/document/model.h"
#include "core/layout/structure.h"

namespace geno::layout {

// The remembered order applied to an order: each row that has a remembered
// list is sorted stably by each id's first place in it, unknown ids after.
RowOrder applyRememberedOrder(const RowOrder& order, const std::vector<doc::Node>& nodes,
                              const doc::OrdreDisposition& remembered);

// Per row, the nodes its remembered list does not hold (added since, or
// moved from another generation), in the order's order.
RowOrder unrememberedNodes(const RowOrder& order, const std::vector<doc::Node>& nodes,
                           const doc::OrdreDisposition& remembered);

// The remembered rows put in the order the reader saw them in: the
// placement mirrors the patient's own side and moves some persons past
// others (a stray sibling back to its sibship), so a row's stored order may
// differ from its drawing. Before an edit's new nodes enter, every node that
// had a place is sorted by it (the patient's own side the other way, as the
// placement mirrors it), each keeping to the places of its kind, so that
// the persons the edit did not touch stay where they were seen.
RowOrder orderAsDrawn(const RowOrder& applied, const RowOrder& unremembered, const Structure& structure,
                      const std::vector<doc::Node>& nodes);

// The remembered order completed with the nodes it does not hold. Everyone
// it holds keeps its order; each run of new nodes (as `reference`, the
// search's own order, places them together) enters beside the persons it is
// tied to — a partner, a sibling, a union's partners — at whichever of the
// nearby places `judge` finds best: the fewest faults a reader would take
// for a tie, then the lowest score. A couple made between two persons
// already drawn may also bring one of them beside the other.
struct OrderJudgement {
  int faults = 0;
  double value = 0;
  friend auto operator<=>(const OrderJudgement&, const OrderJudgement&) = default;
};
RowOrder completeRememberedOrder(const RowOrder& applied, const RowOrder& unremembered, const RowOrder& reference,
                                 const Structure& structure,
                                 const std::function<OrderJudgement(const RowOrder&)>& judge);

// The order as it is remembered: generation numbers as decimal text, the
// non-negative ones first in ascending order, then the negative ones
// ascending (the member order of the stored object).
doc::OrdreDisposition serialiseOrder(const RowOrder& order, const std::vector<doc::Node>& nodes);

}  // namespace geno::layout
