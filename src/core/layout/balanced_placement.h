#pragma once

// A second placement of an order, beside the written one. The written
// placement goes down the rows once: a sibship is centred under its union
// only when its row has room, and whatever does not fit slides right, so
// that drop lines run slanted across the neighbouring families' bars. This
// one starts from the written placement's rows, keeps every row's
// left-to-right order, its least spacings, the couples side by side and the
// patient at 0, and chooses each x so that parents stand over the middle of
// their children and children under their parents' union point, moving
// either toward the other: the least-squares placement under those
// constraints, reached by sweeping the rows down and up, then a last
// downward sweep that centres every sibship that its row leaves room for.
//
// Pure: the same inputs give the same positions.

#include <vector>

#include "core/document/model.h"
#include "core/layout/structure.h"

namespace geno::layout {

// `written`: the written placement of the order (placement.h). Pinned
// persons and the patient keep their places.
std::vector<doc::Position> balancePlacement(const std::vector<doc::Node>& nodes, const Structure& structure,
                                            const std::vector<doc::Position>& written);

}  // namespace geno::layout
