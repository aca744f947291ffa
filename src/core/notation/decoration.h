#pragma once

// The display-only values of the lines, computed from the current positions
// before every drawing and never stored: sibling staggers (overlapping
// sibling bars of one row at distinct heights), filiation staggers (the
// children's runs of different unions in one band at distinct heights,
// ordered to cross less), couple mark positions (slashes and labels kept off
// the persons a couple line runs over) and parallel offsets (several direct
// lines between the same two persons drawn side by side).
//
// The couple harmonisation and the kinship flags of the full decoration pass
// come first and are applied by the caller (doc::reconcileCoupleData, the
// kinship marks); these functions read the scene as given.

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/notation/line_routes.h"

namespace geno::notation {

using EdgeDisplays = std::vector<EdgeDisplay>;  // indexed like scene.edges

// Sibling lines between side handles: levels by overlap within each row; a
// bar at level k > 0 is raised by min(16·k, 41).
void applySiblingStaggers(const LineScene& scene, EdgeDisplays& displays);

// The levels found for each band's sibships, kept for a caller that draws one
// scene at many positions (the layout's search): a band whose sibships stand
// exactly where they stood before takes its levels back instead of searching
// them again. Most bands of a large genogram do not move from one candidate
// placement to the next.
class FiliationLevels {
 public:
  struct Sibship {
    std::string_view unionId;
    double trunk = 0;
    long long row = 0;
    std::vector<double> pipes;
    friend bool operator==(const Sibship&, const Sibship&) = default;
  };
  const std::vector<int>* find(const std::vector<Sibship>& band) const;
  void keep(std::vector<Sibship> band, std::vector<int> levels);

 private:
  static std::size_t hashOf(const std::vector<Sibship>& band);
  std::unordered_multimap<std::size_t, std::pair<std::vector<Sibship>, std::vector<int>>> known_;
};

// Filiation lines from unions: levels by overlap within each band, the order
// improved by at most 3 passes of neighbour swaps; level k > 0 (at most 3)
// moves the run down by 16·k.
void applyFiliationStaggers(const LineScene& scene, EdgeDisplays& displays, FiliationLevels* known = nullptr);

// Emotional and sibling lines grouped by their two end nodes: the line at
// rank r of n ≥ 2 is offset by (r − (n − 1)/2)·9.
void applyParallelOffsets(const LineScene& scene, EdgeDisplays& displays);

// Lines between two persons of one row (emotional links, sibling lines) whose
// straight segment runs through another person's symbol box: routed under
// the row instead (geometry.h, RowDetour). Within a row, overlapping detours
// take lanes, shorter spans nearer the row, so that they nest. Reads the
// sibling staggers and parallel offsets already set.
void applyRowDetours(const LineScene& scene, EdgeDisplays& displays);

// The couple mark of every union with couple edges: the free point of its
// couple strokes' horizontal runs nearest to the default position (the
// middle of the gap between the partners at the standard level, else the
// union point), set on each of its couple edges.
void applyCoupleMarks(const LineScene& scene, EdgeDisplays& displays);

// Everything above. Couple marks cost a pass over every person per union:
// callers that only need strokes (the layout's score) use the others.
EdgeDisplays decorateLines(const LineScene& scene);
EdgeDisplays strokeDisplays(const LineScene& scene);

// The same in two steps, for callers that draw one scene at many positions
// (the layout's search): the parallel offsets depend only on the edges, the
// staggers are then laid over them for the current positions.
EdgeDisplays parallelOffsets(const LineScene& scene);
EdgeDisplays strokeDisplays(const LineScene& scene, EdgeDisplays withOffsets, FiliationLevels* known = nullptr);

}  // namespace geno::notation
