#pragma once

// The layout of a genogram as other programs read it: the position of each
// node, the order to remember and the score of the chosen placement. The
// command line and the browser module print the same object.

#include "core/document/model.h"
#include "core/layout/search.h"

namespace geno::layout {

// {"positions": {id: [x, y]}, "ordre": {generation: [ids]}, "score": {...}}
doc::Json layoutSummary(const LayoutResult& result);

// A whole number without a fraction, as the stored records write them.
doc::Json wholeOrFraction(double value);

}  // namespace geno::layout
