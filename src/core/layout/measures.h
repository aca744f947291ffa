#pragma once

// Measures of a finished layout that anyone can read side by side with
// another program's layout of the same family: crossings of straight
// segments, couples apart, texts over symbols or other texts.

#include <vector>

#include "core/document/model.h"
#include "core/layout/crossings.h"
#include "core/layout/invariants.h"

namespace geno::layout {

struct Centre {
  double x = 0;
  double y = 0;
};

// The centre of each node at its own position (persons 60 wide, union
// points 24).
std::vector<Centre> nodeCentres(const std::vector<doc::Node>& nodes);

// Proper crossings of straight segments between node centres: partner →
// union point for every couple edge, union point (or single parent) → child
// for every filiation edge; other lines are left out. Counted by the exact
// counter of the layout score (fil: no couple segment involved).
CrossingCount straightCrossings(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                const std::vector<Centre>& centres);

// Unions of two partners whose partners are not in one row (centres more
// than 1 apart in height), or have another person's centre strictly between
// them in their row.
int couplesApart(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                 const std::vector<Centre>& centres);

struct LayoutMeasures {
  CrossingCount straight;
  int couplesApart = 0;
  int textOverlaps = 0;  // texts over a symbol or another text in the standalone drawing
  InvariantFaults faults;
};

// The measures of the nodes at their own positions.
LayoutMeasures measureLayout(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges);

}  // namespace geno::layout
