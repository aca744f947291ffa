/*
 * Turns the x of each node into a full position: unions of one person whose horizontal spans
 * overlap get rising levels, and a second pass over the nodes then sets each y, lifting a union
 * further when its spot is already taken.
 */
#include "core/layout/union_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/layout/placement.h"

namespace geno::layout {

namespace {

constexpr int kUnionLevelBumps = 8;
constexpr double kHalfPerson = 30;
constexpr double kHalfUnion = 12;

}  // namespace

std::vector<doc::Position> withUnionRows(const std::vector<doc::Node>& nodes, const Structure& s,
                                         const std::vector<double>& x) {
  const std::size_t n = x.size();
  const auto centre = [&](int node) { return x[node] + (s.isUnion[node] ? kHalfUnion : kHalfPerson); };
  std::vector<int> level(n, 0);
  for (std::size_t p = 0; p < n; ++p) {
    if (s.isUnion[p]) continue;
    const std::vector<int>& unions = s.unionsByPerson[p];
    std::vector<std::pair<double, double>> spans;
    for (int u : unions) {
      double lo = std::min(centre(static_cast<int>(p)), centre(u));
      double hi = std::max(centre(static_cast<int>(p)), centre(u));
      for (int partner : s.parentsByUnion[u]) {
        lo = std::min(lo, centre(partner));
        hi = std::max(hi, centre(partner));
      }
      spans.emplace_back(lo, hi);
    }
    // Earlier unions come first and stay low. Spans 0–100, 50–200 and 150–300 get levels 0, 1 and
    // 2; spans that merely touch do not count as overlapping. The maximum keeps a level another
    // partner already asked for from being lowered.
    for (std::size_t k = 0; k < unions.size(); ++k) {
      for (std::size_t j = 0; j < k; ++j) {
        if (spans[j].first < spans[k].second && spans[k].first < spans[j].second) {
          level[unions[k]] = std::max(level[unions[k]], level[unions[j]] + 1);
        }
      }
    }
  }
  std::vector<doc::Position> positions(n);
  std::map<std::pair<double, double>, char> taken;
  for (std::size_t i = 0; i < n; ++i) {
    if (s.pinned[i]) {
      const doc::Position& own = nodes[i].position;
      positions[i] = {std::isfinite(own.x) ? own.x : 0, std::isfinite(own.y) ? own.y : 0};
      continue;
    }
    const double rowY = kRowHeight * s.generation[i];
    if (!s.isUnion[i]) {
      positions[i] = {x[i], rowY};
      continue;
    }
    double y = rowY + kUnionRowOffset - kUnionLevelStep * level[i];
    // After this many lifts the search ends and the height reached is used.
    for (int bump = 0; bump < kUnionLevelBumps && taken.count({x[i], y}); ++bump) y -= kUnionLevelStep;
    taken[{x[i], y}] = 1;
    positions[i] = {x[i], y};
  }
  return positions;
}

}  // namespace geno::layout
