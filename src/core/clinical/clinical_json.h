#pragma once

// The clinical results as JSON, for the command-line tool and the tests:
// member names as the result types name them.

#include <vector>

#include "core/clinical/analysis.h"
#include "core/clinical/layers.h"
#include "core/document/model.h"

namespace geno::clinical {

// The result, then "marques": the marks of every person that has any.
doc::Json analysisToJson(const AnalysisResult& result, const std::vector<PersonMarks>& marks);

// [{attacheId, nom, nbPersonnes, membres, enfants}], in tree order, as
// compact JSON text. Written with a stack of its own: layers nest as deep as
// a line of descent is long, and so would a recursive writer.
std::string layerTreeText(const LayerTree& tree);

}  // namespace geno::clinical
