/*
 * Turns a finished layout into one JSON object, passing coordinates and two of the score's values
 * through wholeOrFraction so that whole values print as integers.
 */
#include "core/layout/layout_json.h"

#include <cmath>

namespace geno::layout {

doc::Json wholeOrFraction(double value) {
  // The bound lies just under 2^53, so the cast loses nothing: 12.0 becomes 12, while 12.5, NaN
  // and infinities stay doubles.
  if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9e15) {
    return static_cast<long long>(value);
  }
  return value;
}

doc::Json layoutSummary(const LayoutResult& result) {
  doc::Json positions = doc::Json::object();
  for (const doc::Node& node : result.places) {
    // With duplicate ids, the first place listed is kept.
    if (positions.contains(node.id)) continue;
    positions[node.id] = doc::Json::array({wholeOrFraction(node.position.x), wholeOrFraction(node.position.y)});
  }
  doc::Json ordre = doc::Json::object();
  for (const doc::GenerationOrder& row : result.ordre) ordre[row.generation] = row.ids;
  const LayoutScore& s = result.score;
  const doc::Json score = {{"fil", s.fil},
                           {"conj", s.conj},
                           {"enj", s.enj},
                           {"fra", s.fra},
                           {"etr", wholeOrFraction(s.etr)},
                           {"larg", wholeOrFraction(s.larg)},
                           {"inv", s.inv}};
  return {{"positions", positions}, {"ordre", ordre}, {"score", score}};
}

}  // namespace geno::layout
