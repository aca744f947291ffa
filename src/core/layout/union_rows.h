#pragma once

// The last step of every placement: persons on their generation's row,
// pinned persons at their own place, and each union point at its height —
// a person's later union whose couple lines would run along an earlier one
// is raised a level, and two union points never take the same spot.

#include <vector>

#include "core/document/model.h"
#include "core/layout/structure.h"

namespace geno::layout {

// `x` holds a finite x for every node (pinned persons: their own).
std::vector<doc::Position> withUnionRows(const std::vector<doc::Node>& nodes, const Structure& s,
                                         const std::vector<double>& x);

}  // namespace geno::layout
