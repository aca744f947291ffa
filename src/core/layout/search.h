#pragma once

// The automatic layout's entry point: places the genogram by generation,
// scores placements by their line crossings and other faults, searches
// within fixed budgets for an order that lowers the score, and prefers the
// order remembered in the document unless a clearly better one is found.

#include <optional>
#include <string>
#include <vector>

#include "core/document/model.h"
#include "core/layout/crossings.h"
#include "core/layout/placement.h"
#include "core/layout/remembered_order.h"
#include "core/layout/structure.h"

namespace geno::layout {

// Faults of one placement. fil: crossings between lines none of which is a
// couple line; conj: crossings involving a couple line; enj: persons standing
// inside a couple's span; fra: outsiders standing inside a sibship; etr:
// sibship stretch; larg: width; inv: pairs of persons whose left-to-right
// order changed against the positions before the run.
struct LayoutScore {
  long long fil = 0;
  long long conj = 0;
  long long enj = 0;
  long long fra = 0;
  double etr = 0;
  double larg = 0;
  long long inv = 0;
  // Lower is better.
  double value() const;
};

struct LayoutResult {
  std::vector<doc::Node> places;  // the nodes with their new positions; pinned persons unchanged
  doc::OrdreDisposition ordre;    // the order to remember
  LayoutScore score;              // of the returned placement
};

struct LayoutOptions {
  // Candidate orders built over the whole genogram (crossing_reduction.h),
  // each completed by the local search and kept only when its score is
  // strictly better. Off: the written search alone.
  bool reduceCrossings = true;
  // Couples whose label needs it stand further apart (placement.h).
  bool roomForCoupleLabels = true;
  // Every order also placed with parents and children drawn toward each
  // other (balanced_placement.h); the better placement wins. Off: the
  // written placement alone.
  bool balancedPlacement = true;
};

// A remembered order stays unless the written search alone gains at least a
// point over it, so that a dossier opens as it was saved; when it gives way,
// the best order found by any means replaces it.
LayoutResult layoutGenogram(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                            const std::optional<doc::OrdreDisposition>& remembered, const LayoutOptions& options = {});

// The score of given positions (in node order) against the positions before
// the run; exposed for tests and tools that check a layout independently.
LayoutScore scorePlacement(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                           const std::vector<doc::Position>& positions);

// The lines the score counts, for the nodes at their own positions.
std::vector<CountedLine> scoredLines(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

}  // namespace geno::layout
