#pragma once

// Exact count of the proper crossings between the lines of a placement: two
// segments of two different lines cross when each one's end points lie
// strictly on opposite sides of the other's line (touching or collinear
// pieces do not count). A filiation line and a couple line entering the
// union it leaves never count; a crossing that involves a couple line counts
// in `conj`, the others in `fil`.

#include <vector>

#include "core/notation/geometry.h"

namespace geno::layout {

struct CountedLine {
  std::vector<notation::Polyline> strokes;
  bool couple = false;
  bool filiation = false;
  int unionNode = -1;  // couple: the union it enters; filiation: the union it leaves
};

struct CrossingCount {
  long long fil = 0;
  long long conj = 0;
  friend bool operator==(const CrossingCount&, const CrossingCount&) = default;
};

// A sweep down the drawing looks only at the pairs that may cross (never at
// two horizontal or two vertical pieces, nor at pieces that only touch end
// to end), each once, and decides each as the all-pairs count does.
CrossingCount countCrossings(const std::vector<CountedLine>& lines);

// Every pair of segments: the reference the fast count must equal.
CrossingCount countCrossingsAllPairs(const std::vector<CountedLine>& lines);

// Pairs i < j with values[i] > values[j] (lines whose ends, taken in the
// order of one end, run the other way at the other), counted while sorting
// `values` by merging; `buffer` is scratch space.
long long strictInversions(std::vector<double>& values, std::vector<double>& buffer);

}  // namespace geno::layout
